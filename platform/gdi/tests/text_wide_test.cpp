/*
 * Tests text drawing with 16-bit strings, mostly by comparing a canvas with one drawn another way:
 * through the ANSI call, by glyph index or by filling a path. The remaining tests measure ink
 * against extents for spacing, justification, turned fonts and stretched widths. The fixture
 * supplies a default font, and tests with special fonts create their own and must take them out of
 * the canvas before deleting them. Glyph numbers are looked up in the realized font of a DC, so
 * the font has to be selected first.
 */
#include <cstring>
#include <string>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

class TextWideTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        // The same size, weight and face as a narrow-string font would use, but the face name is
        // passed as UTF-16.
        font_ = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    }
    void TearDown() override
    {
        DeleteObject(font_);
        GdiTest::TearDown();
    }
    // A null font means the fixture's own. The canvas only borrows whichever font is selected, and
    // the caller keeps ownership.
    void prepare(const Canvas& c, HFONT font = 0)
    {
        SelectObject(c.dc(), font ? font : font_);
        SetBkMode(c.dc(), TRANSPARENT);
    }
    void release(const Canvas& c) { SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)); }
    SIZE extent(const Canvas& c, const std::u16string& s)
    {
        SIZE size{};
        GetTextExtentPoint32W(c.dc(), s.data(), int(s.size()), &size);
        return size;
    }
    // The first and last columns with ink between x0 and x1.
    static std::pair<int, int> columns(const Canvas& c, int x0, int x1)
    {
        // Limits the scan to rows that have ink somewhere. A column is blank when its white pixels
        // equal the height of this box; on an empty canvas the height is 0 and no column
        // qualifies.
        RECT box = c.ink();
        int first = -1, last = -1;
        for (int x = x0; x < x1; ++x)
            if (c.count(kWhite, RECT{x, box.top, x + 1, box.bottom}) < box.bottom - box.top) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // Both columns are inclusive, so a stroke from 12 to 14 gives {12, 14}. Without ink the
        // result is {-1, -1}.
        return {first, last};
    }

    HFONT font_ = 0;
};

TEST_F(TextWideTest, WideTextDrawsAndMeasuresAsAnsiText)
{
    Canvas a(200, 40), w(200, 40);
    prepare(a);
    prepare(w);
    EXPECT_TRUE(TextOutA(a.dc(), 10, 10, "Hamburg \xE9t\xE9", 12));
    EXPECT_TRUE(TextOutW(w.dc(), 10, 10, u"Hamburg \u00E9t\u00E9", 12));
    // The accented letter is byte E9 in one string and U+00E9 in the other, so equal pixels show
    // that both reach the same glyph.
    EXPECT_TRUE(a.same_pixels(w));
    SIZE sa, sw;
    GetTextExtentPoint32A(a.dc(), "Hamburg \xE9t\xE9", 12, &sa);
    GetTextExtentPoint32W(w.dc(), u"Hamburg \u00E9t\u00E9", 12, &sw);
    EXPECT_EQ(sa.cx, sw.cx);
    EXPECT_EQ(sa.cy, sw.cy);
    // The euro sign is 0x80 in the ANSI code page and U+20AC in Unicode.
    a.clear(kWhite);
    w.clear(kWhite);
    TextOutA(a.dc(), 10, 10, "\x80", 1);
    TextOutW(w.dc(), 10, 10, u"\u20AC", 1);
    EXPECT_TRUE(a.same_pixels(w));
    // Guards against a match between two blank canvases.
    EXPECT_GT(w.count(kBlack), 0);
    release(a);
    release(w);
}

TEST_F(TextWideTest, CharactersBeyondTheCodePageHaveTheirOwnGlyphs)
{
    Canvas c(200, 40);
    prepare(c);
    // Takes the font as realized for this DC, so it describes the face that TextOutW will draw
    // with.
    const RealizedFont& font = dc_font(*get_dc(c.dc()));
    unsigned zhe = glyph_of_code_point(font, 0x0416), alpha = glyph_of_code_point(font, 0x03B1);
    // Glyph 0 stands for a missing character. Requiring different numbers as well rules out one
    // shared substitute for both letters.
    EXPECT_NE(zhe, 0u);
    EXPECT_NE(alpha, 0u);
    EXPECT_NE(zhe, alpha);
    TextOutW(c.dc(), 10, 10, u"\u0416", 1);
    RECT ink = c.ink();
    SIZE size = extent(c, u"\u0416");
    EXPECT_GT(size.cx, 8);
    EXPECT_GE(ink.left, 10);
    EXPECT_LE(ink.right, 10 + size.cx + 1);
    release(c);
}

TEST_F(TextWideTest, StepsPlaceEachCharacter)
{
    Canvas c(200, 60);
    prepare(c);
    const INT dx[] = {30, 30, 30};
    ExtTextOutW(c.dc(), 10, 10, 0, nullptr, u"III", 3, dx);
    // The same letter is drawn three times, so the first and last strokes differ only by the two
    // steps of 30. The small tolerance covers the width of a stroke.
    auto [first, last] = columns(c, 0, 200);
    // Three strokes, each 30 pixels from the last.
    EXPECT_NEAR(last - first, 60, 2);
    // The second stroke begins near first + 30. The 20 columns from first + 5 to first + 24 must
    // therefore be white over all 60 rows.
    EXPECT_EQ(c.count(kWhite, RECT{first + 5, 0, first + 25, 60}), 20 * 60);

    // With ETO_PDY each pair also moves the next character up.
    c.clear(kWhite);
    // The entries are read as x and y steps in turn. The first pair places the second letter 30 to
    // the right and 10 up; the last pair only affects what would come after it.
    const INT pairs[] = {30, 10, 30, 10};
    ExtTextOutW(c.dc(), 10, 30, ETO_PDY, nullptr, u"II", 2, pairs);
    // Both start as the whole ink box and are then cut to one letter each. The text begins at x =
    // 10 again, so first still marks the left stroke.
    RECT left = c.ink(), right = c.ink();
    left.right = first + 10;
    right.left = first + 20;
    // The row counterpart of columns: the first and last rows with ink within the given columns,
    // or -1 for both when there are none.
    auto ink_rows = [&](RECT r) {
        int top = -1, bottom = -1;
        for (int y = 0; y < 60; ++y)
            if (c.count(kWhite, RECT{r.left, y, r.right, y + 1}) < r.right - r.left) {
                if (top < 0)
                    top = y;
                bottom = y;
            }
        return std::make_pair(top, bottom);
    };
    // Device y grows downward, so the raised second letter has the smaller top.
    EXPECT_EQ(ink_rows(left).first - ink_rows(right).first, 10);

    // Steps are logical units: a mapping mode that doubles them doubles the gaps.
    c.clear(kWhite);
    // Extents can be changed only in a scalable mapping mode, so the mode is set before the
    // viewport extent.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetViewportExtEx(c.dc(), 2, 1, nullptr);
    // Steps of 15 units at two pixels per unit give the same 30-pixel gap as before.
    const INT small[] = {15, 15};
    ExtTextOutW(c.dc(), 5, 10, 0, nullptr, u"II", 2, small);
    auto [f2, l2] = columns(c, 0, 200);
    EXPECT_NEAR(l2 - f2, 30, 2);
    release(c);
}

TEST_F(TextWideTest, GlyphIndexesDrawTheGlyphsThemselves)
{
    Canvas by_char(100, 40), by_glyph(100, 40);
    prepare(by_char);
    prepare(by_glyph);
    const RealizedFont& font = dc_font(*get_dc(by_char.dc()));
    // Glyph numbers mean something only within one font. They are read from by_char and used on
    // by_glyph, which works because both canvases have the same font selected.
    WCHAR glyphs[2] = {WCHAR(glyph_of_code_point(font, 'A')), WCHAR(glyph_of_code_point(font, 0x0416))};
    ExtTextOutW(by_char.dc(), 5, 5, 0, nullptr, u"A\u0416", 2, nullptr);
    // With ETO_GLYPH_INDEX the values skip the character lookup and select glyphs directly.
    ExtTextOutW(by_glyph.dc(), 5, 5, ETO_GLYPH_INDEX, nullptr, glyphs, 2, nullptr);
    EXPECT_TRUE(by_char.same_pixels(by_glyph));
    EXPECT_GT(by_glyph.count(kBlack), 0);
    release(by_char);
    release(by_glyph);
}

TEST_F(TextWideTest, CharacterExtraAndJustificationWidenTheText)
{
    Canvas c(300, 40);
    prepare(c);
    SIZE plain = extent(c, u"a b c");
    // The setter returns the previous value, which is 0 on a new canvas.
    EXPECT_EQ(SetTextCharacterExtra(c.dc(), 3), 0);
    EXPECT_EQ(GetTextCharacterExtra(c.dc()), 3);
    // The extra is added after each of the five characters, spaces and the last one included, so
    // the width grows by 15.
    EXPECT_EQ(extent(c, u"a b c").cx, plain.cx + 5 * 3);
    // Cleared first, so that the next width shows the justification alone.
    SetTextCharacterExtra(c.dc(), 0);
    // Eleven units over two spaces do not divide evenly. The remainder must still be handed out,
    // since the total has to grow by exactly 11.
    EXPECT_TRUE(SetTextJustification(c.dc(), 11, 2));
    EXPECT_EQ(extent(c, u"a b c").cx, plain.cx + 11);
    SIZE ansi;
    // Justification belongs to the DC, so the ANSI call has to measure the same added width.
    GetTextExtentPoint32A(c.dc(), "a b c", 5, &ansi);
    EXPECT_EQ(ansi.cx, plain.cx + 11);

    // The extra room goes into the breaks: "c" moves, "a" does not.
    TextOutW(c.dc(), 10, 10, u"a b c", 5);
    int right_justified = c.ink().right;
    c.clear(kWhite);
    SetTextJustification(c.dc(), 0, 0);
    TextOutW(c.dc(), 10, 10, u"a b c", 5);
    // The second drawing has no justification. Both start at x = 10, so the right edge of the "c"
    // differs by the full 11 pixels.
    EXPECT_EQ(c.ink().right + 11, right_justified);
    release(c);
}

TEST_F(TextWideTest, EscapementTurnsTheString)
{
    struct Case {
        int escapement;  // tenths of a degree
        int dx, dy;      // expected direction of the run on the device
    };
    // Angles run counterclockwise, so 900 points up, where device y falls. 2700 and -900 are the
    // same direction and must both run down.
    const Case cases[] = {{900, 0, -1}, {1800, -1, 0}, {2700, 0, 1}, {-900, 0, 1}};
    for (const Case& k : cases) {
        // Escapement and orientation are given the same value because the compatible graphics mode
        // turns the letters together with the line.
        HFONT turned = CreateFontW(-16, 0, k.escapement, k.escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                                   u"Arial");
        Canvas c(200, 200);
        prepare(c, turned);
        // Puts the reference point on the baseline, so the run starts at (100, 100) for every
        // angle and the ink can be tested on one side of it.
        SetTextAlign(c.dc(), TA_BASELINE);
        TextOutW(c.dc(), 100, 100, u"HHHHHH", 6);
        RECT ink = c.ink();
        int w = ink.right - ink.left, h = ink.bottom - ink.top;
        // The long side of the ink gives the axis and its position relative to the start gives the
        // direction. One pixel of slack is left at the start.
        if (k.dx) {
            EXPECT_GT(w, 2 * h) << k.escapement;
            EXPECT_TRUE(k.dx < 0 ? ink.right <= 101 : ink.left >= 99) << k.escapement;
        } else {
            EXPECT_GT(h, 2 * w) << k.escapement;
            EXPECT_TRUE(k.dy < 0 ? ink.bottom <= 101 : ink.top >= 99) << k.escapement;
        }
        release(c);
        DeleteObject(turned);
    }
}

TEST_F(TextWideTest, OrientationTurnsTheCharactersOnTheirOwnInTheAdvancedMode)
{
    // The baseline runs across; each character stands turned a quarter.
    HFONT font = CreateFontW(-32, 0, 0, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    Canvas upright(200, 100), turned(200, 100);
    prepare(upright, font);
    prepare(turned, font);
    // Only this canvas changes mode. The other one, with the same font and text, stays compatible
    // and serves as the control.
    SetGraphicsMode(turned.dc(), GM_ADVANCED);
    SetTextAlign(upright.dc(), TA_BASELINE);
    SetTextAlign(turned.dc(), TA_BASELINE);
    TextOutW(upright.dc(), 20, 60, u"I", 1);
    TextOutW(turned.dc(), 20, 60, u"I", 1);
    RECT a = upright.ink(), b = turned.ink();
    EXPECT_GT(a.bottom - a.top, 3 * (a.right - a.left)) << "GM_COMPATIBLE ignores the orientation";
    EXPECT_GT(b.right - b.left, 3 * (b.bottom - b.top)) << "the I lies on its side";
    EXPECT_LE(b.bottom, 61);
    release(upright);
    release(turned);
    DeleteObject(font);
}

TEST_F(TextWideTest, TurnedCharactersInAPathLieAsDrawn)
{
    HFONT font = CreateFontW(-32, 0, 0, 900, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Arial");
    Canvas drawn(200, 100), filled(200, 100);
    // Both canvases need identical font, mode and alignment, or the two pictures would differ for
    // reasons other than the path.
    for (Canvas* c : {&drawn, &filled}) {
        prepare(*c, font);
        SetGraphicsMode(c->dc(), GM_ADVANCED);
        SetTextAlign(c->dc(), TA_BASELINE);
    }
    TextOutW(drawn.dc(), 20, 60, u"I", 1);
    // Between BeginPath and EndPath the text is recorded as outlines instead of being drawn.
    BeginPath(filled.dc());
    TextOutW(filled.dc(), 20, 60, u"I", 1);
    EndPath(filled.dc());
    // FillPath paints with the selected brush, so black makes the result comparable with the black
    // text.
    HGDIOBJ old = SelectObject(filled.dc(), GetStockObject(BLACK_BRUSH));
    FillPath(filled.dc());
    RECT a = drawn.ink(), b = filled.ink();
    EXPECT_GT(b.right - b.left, 3 * (b.bottom - b.top)) << "the I lies on its side";
    // The edges may differ by a pixel because a drawn glyph and a filled outline are rasterized
    // separately.
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    EXPECT_NEAR(a.bottom, b.bottom, 1);
    SelectObject(filled.dc(), old);
    release(drawn);
    release(filled);
    DeleteObject(font);
}

TEST_F(TextWideTest, AWidthStretchesTheGlyphsAcross)
{
    Canvas c(400, 40);
    prepare(c);
    TEXTMETRICA natural;
    GetTextMetricsA(c.dc(), &natural);
    SIZE plain = extent(c, u"Hamburg");
    // A width other than zero sets the average character width. Doubling the measured natural
    // width stretches the glyphs across without changing the requested height.
    HFONT wide = CreateFontW(-16, 2 * natural.tmAveCharWidth, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                             u"Arial");
    SelectObject(c.dc(), wide);
    TEXTMETRICA tm;
    GetTextMetricsA(c.dc(), &tm);
    EXPECT_EQ(tm.tmAveCharWidth, 2 * natural.tmAveCharWidth);
    EXPECT_EQ(tm.tmHeight, natural.tmHeight);
    SIZE stretched = extent(c, u"Hamburg");
    // The ratio is only near 2, as advances need not scale exactly for each letter. The heights
    // before and after are compared exactly.
    EXPECT_NEAR(double(stretched.cx) / plain.cx, 2.0, 0.15);
    EXPECT_EQ(stretched.cy, plain.cy);
    TextOutW(c.dc(), 10, 10, u"Hamburg", 7);
    RECT ink = c.ink();
    // Shows that the letters themselves are wider, not just the reported extent.
    EXPECT_NEAR(ink.right - ink.left, stretched.cx, 4);
    release(c);
    DeleteObject(wide);
}

TEST_F(TextWideTest, WideTextInAPathBecomesItsOutlines)
{
    Canvas drawn(200, 40), filled(200, 40);
    prepare(drawn);
    prepare(filled);
    // The spacing has to apply to the recorded outlines too. If it were dropped, the right edges
    // of the two pictures would not agree.
    const INT dx[] = {20, 20, 20};
    ExtTextOutW(drawn.dc(), 10, 5, 0, nullptr, u"\u0416\u0416\u0416", 3, dx);
    BeginPath(filled.dc());
    ExtTextOutW(filled.dc(), 10, 5, 0, nullptr, u"\u0416\u0416\u0416", 3, dx);
    EndPath(filled.dc());
    EXPECT_EQ(filled.count(kWhite), 200 * 40) << "nothing drawn while the path is open";
    HGDIOBJ old = SelectObject(filled.dc(), GetStockObject(BLACK_BRUSH));
    FillPath(filled.dc());
    RECT a = drawn.ink(), b = filled.ink();
    EXPECT_NEAR(a.left, b.left, 1);
    EXPECT_NEAR(a.right, b.right, 1);
    EXPECT_NEAR(a.top, b.top, 1);
    SelectObject(filled.dc(), old);
    release(drawn);
    release(filled);
}

TEST_F(TextWideTest, PolyTextOutDrawsEachStringWithItsOptions)
{
    Canvas c(200, 60);
    prepare(c);
    SetBkColor(c.dc(), RGB(255, 255, 0));
    POLYTEXTW texts[2] = {};
    // No option flags are set here, so the empty rectangle has no effect and the text is drawn in
    // full.
    texts[0] = POLYTEXTW{10, 5, 2, u"Ab", 0, RECT{0, 0, 0, 0}, nullptr};
    texts[1] = POLYTEXTW{100, 30, 1, u"C", ETO_OPAQUE, RECT{90, 30, 120, 55}, nullptr};
    EXPECT_TRUE(PolyTextOutW(c.dc(), texts, 2));
    EXPECT_GT(c.count(kBlack, RECT{10, 5, 60, 25}), 0);
    // This pixel is in the bottom row of the rectangle and left of the text, which starts at x =
    // 100. Only the ETO_OPAQUE fill can have coloured it.
    EXPECT_EQ(c.at(91, 54), RGB(255, 255, 0));
    EXPECT_GT(c.count(kBlack, RECT{100, 30, 120, 55}), 0);
    // The clip rectangle is the single pixel at (0, 0) and the text starts at (10, 40), so success
    // is reported although nothing shows.
    POLYTEXTA ansi{10, 40, 1, "x", ETO_CLIPPED, RECT{0, 0, 1, 1}, nullptr};
    c.clear(kWhite);
    EXPECT_TRUE(PolyTextOutA(c.dc(), &ansi, 1));
    EXPECT_EQ(c.count(kWhite), 200 * 60) << "clipped to a rectangle far from the text";
    release(c);
}

TEST_F(TextWideTest, WideFaceNamesChooseTheFamily)
{
    HFONT serif = CreateFontW(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, u"Times New Roman");
    LOGFONTW lf{};
    lf.lfHeight = -16;
    std::u16string mono = u"Courier New";
    // Copies two bytes per UTF-16 unit, without the terminator. The zero after the name comes from
    // lf being cleared on creation.
    std::memcpy(lf.lfFaceName, mono.data(), mono.size() * 2);
    HFONT courier = CreateFontIndirectW(&lf);
    Canvas c(10, 10);
    char face[LF_FACESIZE];
    SelectObject(c.dc(), serif);
    GetTextFaceA(c.dc(), sizeof face, face);
    // GetTextFaceA reports the family actually realized, not the requested name, so this pins the
    // substitution of the serif face.
    EXPECT_STREQ(face, "Liberation Serif");
    // Selecting the second font also releases the first one, and release then frees the second, so
    // both can be deleted below.
    SelectObject(c.dc(), courier);
    GetTextFaceA(c.dc(), sizeof face, face);
    EXPECT_STREQ(face, "Liberation Mono");
    release(c);
    DeleteObject(serif);
    DeleteObject(courier);
}

}  // namespace
}  // namespace winplat::gdi::testing
