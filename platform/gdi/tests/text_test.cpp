/*
 * Draws short strings on small canvases and checks where the ink falls, using the metrics and
 * extents reported by the same device context as the yardstick. Where an exact picture is wanted,
 * a second canvas is drawn by a simpler route and the pixels are compared. The fixture makes one
 * font per test; prepare selects it into a canvas and release puts a stock font back. Measurements
 * depend on the selected font and mapping mode, so they follow prepare.
 */
#include <cmath>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

const COLORREF kYellow = RGB(255, 255, 0);
const COLORREF kBlue = RGB(0, 0, 255);

class TextTest : public GdiTest {
protected:
    void SetUp() override
    {
        GdiTest::SetUp();
        // A negative height asks for a character height of 16 units, not counting internal
        // leading. The cell reported as tmHeight can therefore be taller than 16.
        font_ = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    }
    void TearDown() override
    {
        // The font goes before the base fixture is torn down, the reverse of the order in SetUp.
        DeleteObject(font_);
        GdiTest::TearDown();
    }
    // Selects the test font, black on white, transparent unless told otherwise.
    void prepare(const Canvas& c, int bk_mode = TRANSPARENT)
    {
        SelectObject(c.dc(), font_);
        SetBkMode(c.dc(), bk_mode);
    }
    // Frees font_ from the canvas, since a font should not be deleted while a DC still has it
    // selected.
    void release(const Canvas& c) { SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)); }

    // Measures with the font and mapping mode the DC has at that moment, in logical units.
    SIZE extent(const Canvas& c, const char* s)
    {
        SIZE size;
        GetTextExtentPoint32(c.dc(), s, int(strlen(s)), &size);
        return size;
    }

    // Owned by the fixture from SetUp to TearDown; canvases only borrow it.
    HFONT font_ = 0;
};

TEST_F(TextTest, TextInkLiesInsideItsCell)
{
    Canvas c(200, 60);
    prepare(c);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    EXPECT_TRUE(TextOut(c.dc(), 20, 10, "Hamburg", 7));
    SIZE size = extent(c, "Hamburg");
    RECT ink = c.ink();
    EXPECT_GE(ink.left, 20);
    EXPECT_LE(ink.left, 22);  // the H starts at the reference point but for its bearing
    // The width comes from the advances of the characters, and one extra column is allowed for ink
    // at the last letter.
    EXPECT_LE(ink.right, 20 + size.cx + 1);
    EXPECT_GE(ink.top, 10);
    EXPECT_LE(ink.bottom, 10 + tm.tmHeight);
    // Capitals stand on the baseline.
    c.clear(kWhite);
    // None of these letters goes below the baseline, so the exclusive bottom of the ink is exactly
    // the ascent below the top of the cell.
    TextOut(c.dc(), 20, 10, "HIH", 3);
    EXPECT_EQ(c.ink().bottom, 10 + tm.tmAscent);
    release(c);
}

TEST_F(TextTest, UnderlinedFontsDrawABarUnderTheWholeText)
{
    Canvas c(200, 40);
    prepare(c);
    HFONT underlined = CreateFont(-16, 0, 0, 0, FW_NORMAL, 0, TRUE, 0, 0, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(c.dc(), underlined);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    EXPECT_TRUE(tm.tmUnderlined);
    TextOut(c.dc(), 10, 5, "a b", 3);
    SIZE size = extent(c, "a b");
    bool found = false;
    // Looks only between the baseline and the bottom of the cell. One unbroken row over the full
    // width is enough, and it has to run under the space, where no letter could supply ink.
    for (int y = 5 + tm.tmAscent; y < 5 + tm.tmHeight; ++y)
        found |= c.row(y, 10, 10 + size.cx) == std::string(size_t(size.cx), '#');
    EXPECT_TRUE(found) << "no underline across the text";
    SelectObject(c.dc(), old);
    DeleteObject(underlined);
    release(c);
}

TEST_F(TextTest, AlignmentChoosesTheReferencePointOfTheText)
{
    Canvas c(300, 80);
    prepare(c);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SIZE size = extent(c, "Right");

    // Each alignment must produce the picture TA_LEFT | TA_TOP does from the
    // equivalent top-left point.
    struct Case {
        UINT align;
        int dx, dy;  // where TA_LEFT | TA_TOP text would start, relative to (150, 40)
    };
    // Offsets are worked out from the measured size. With a width of 33, right-aligned text would
    // start at 150 - 33 = 117 and centred text at 150 - 16 = 134, because the halved width is
    // rounded toward zero.
    const Case cases[] = {
        {TA_RIGHT | TA_TOP, -size.cx, 0},
        {TA_CENTER | TA_TOP, -size.cx / 2, 0},
        {TA_LEFT | TA_BASELINE, 0, -tm.tmAscent},
        {TA_LEFT | TA_BOTTOM, 0, -tm.tmHeight},
        {TA_RIGHT | TA_BOTTOM, -size.cx, -tm.tmHeight},
    };
    for (const Case& k : cases) {
        Canvas expected(300, 80), actual(300, 80);
        prepare(expected);
        prepare(actual);
        TextOut(expected.dc(), 150 + k.dx, 40 + k.dy, "Right", 5);
        SetTextAlign(actual.dc(), k.align);
        TextOut(actual.dc(), 150, 40, "Right", 5);
        EXPECT_TRUE(actual.same_pixels(expected)) << "align " << k.align;
        // Two blank canvases would also match, so the text must have left some ink.
        EXPECT_NE(describe(actual.ink()), describe(RECT{0, 0, 0, 0}));
        release(expected);
        release(actual);
    }
    release(c);
}

TEST_F(TextTest, OpaqueBackgroundFillsTheCellOnly)
{
    Canvas c(200, 60);
    prepare(c, OPAQUE);
    SetBkColor(c.dc(), kYellow);
    TextOut(c.dc(), 10, 5, "Cell", 4);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    SIZE size = extent(c, "Cell");
    // Yellow counts as ink because it is not white, so the box is the whole filled cell and has to
    // match the measured size exactly.
    EXPECT_EQ(describe(c.ink()), describe(RECT{10, 5, 10 + size.cx, 5 + tm.tmHeight}));
    EXPECT_GT(c.count(kYellow), size.cx * tm.tmHeight / 2);
    release(c);
}

TEST_F(TextTest, ExtTextOutOpaqueClippedFillsItsRectangleAndClipsTheText)
{
    Canvas c(200, 40);
    prepare(c);
    SetTextColor(c.dc(), kBlue);
    SetBkColor(c.dc(), kYellow);
    RECT r{10, 5, 60, 25};
    const char* text = "A text far longer than its field";
    // The background mode is still TRANSPARENT from prepare, so the fill comes from ETO_OPAQUE
    // alone.
    EXPECT_TRUE(ExtTextOut(c.dc(), r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, text, UINT(strlen(text)), nullptr));
    // One box checks both halves: the fill reaches every side of the rectangle and no letter
    // passes it.
    EXPECT_EQ(describe(c.ink()), describe(r));
    // Inside: the background colour and some text; nothing of the text outside.
    EXPECT_GT(c.count(kYellow, r), 0);
    EXPECT_GT(c.count(kBlue, r), 10);
    EXPECT_LT(c.count(kYellow, r) + c.count(kBlue, r), 50 * 20);  // antialiased edges in between

    // An empty text only fills: the status bar's way of clearing a field.
    c.clear(kWhite);
    EXPECT_TRUE(ExtTextOut(c.dc(), r.left, r.top, ETO_OPAQUE | ETO_CLIPPED, &r, "", 0, nullptr));
    EXPECT_EQ(c.count(kYellow), 50 * 20);
    // A null string is accepted when the count is zero. The next call has a count of 3 with
    // nothing to read and must fail.
    EXPECT_TRUE(ExtTextOut(c.dc(), 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr));
    EXPECT_FALSE(ExtTextOut(c.dc(), 0, 0, 0, nullptr, nullptr, 3, nullptr));
    release(c);
}

TEST_F(TextTest, WithoutClippingTextRunsOutOfTheOpaqueRectangle)
{
    Canvas c(200, 40);
    prepare(c);
    SetBkColor(c.dc(), kYellow);
    RECT r{10, 5, 30, 25};
    ExtTextOut(c.dc(), r.left, r.top, ETO_OPAQUE, &r, "Overflowing", 11, nullptr);
    // The rectangle ends at x = 30, so ink beyond 40 can only come from the letters.
    EXPECT_GT(c.ink().right, 40);
}

TEST_F(TextTest, SpacingArrayPlacesEachCharacter)
{
    Canvas spaced(300, 40), plain(300, 40);
    prepare(spaced);
    prepare(plain);
    // Each entry replaces the natural advance of its character, so the letters start at 10, 40 and
    // 70.
    const INT dx[] = {30, 30, 30};
    ExtTextOut(spaced.dc(), 10, 5, 0, nullptr, "iii", 3, dx);
    // Each i alone where the spacing puts it.
    for (int i = 0; i < 3; ++i)
        TextOut(plain.dc(), 10 + 30 * i, 5, "i", 1);
    EXPECT_TRUE(spaced.same_pixels(plain));
    release(spaced);
    release(plain);
}

TEST_F(TextTest, UpdateCpAdvancesTheCurrentPosition)
{
    Canvas c(300, 40);
    prepare(c);
    SetTextAlign(c.dc(), TA_UPDATECP);
    MoveToEx(c.dc(), 10, 5, nullptr);
    // With TA_UPDATECP the coordinates given here are ignored. Had they been used, the text would
    // lie far outside the canvas.
    TextOut(c.dc(), 999, 999, "One", 3);
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    // Only x moves, by the width of the text, so a following call would continue on the same line.
    EXPECT_EQ(p.x, 10 + extent(c, "One").cx);
    EXPECT_EQ(p.y, 5);
    release(c);
}

TEST_F(TextTest, TextFollowsTheMappingModeUpright)
{
    Canvas c(200, 100);
    prepare(c);
    SetMapMode(c.dc(), MM_HIMETRIC);
    // In MM_HIMETRIC y grows upward, so the origin is put at the bottom edge of the canvas to make
    // positive heights visible.
    SetViewportOrgEx(c.dc(), 0, 100, nullptr);
    HFONT big = CreateFont(-423, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "Arial");  // 16 pixels
    HGDIOBJ old = SelectObject(c.dc(), big);
    TEXTMETRIC tm;
    GetTextMetrics(c.dc(), &tm);
    // Metrics are in logical units of 0.01 mm. At 96 pixels per inch a 17-pixel cell is about 449
    // units, and the tolerance of 40 is about a pixel and a half.
    EXPECT_NEAR(tm.tmHeight, 17 * 2540 / 96, 40);
    // 254 units are a tenth of an inch, 9.6 pixels, rounded to 10. 2540 units are one inch, so the
    // top is 100 - 96 = 4.
    TextOut(c.dc(), 254, 2540, "Up", 2);  // top-left of the cell at device (10, 4)
    RECT ink = c.ink();
    EXPECT_GE(ink.left, 10);
    EXPECT_GE(ink.top, 4);
    EXPECT_LE(ink.bottom, 4 + 17);
    SelectObject(c.dc(), old);
    DeleteObject(big);
    release(c);
}

TEST_F(TextTest, WorldTransformTurnsText)
{
    Canvas c(200, 200);
    prepare(c);
    // The world transform can be set only in the advanced graphics mode, so this has to come
    // first.
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    const double a = 3.14159265358979 / 2;  // a quarter turn: text runs downward
    // With a sine of 1 and a cosine of 0, a point (x, y) goes to (100 - y, 20 + x). Moving along
    // the text goes down the canvas, and the height of the cell extends left from x = 100, which
    // gives the limit on the right edge below.
    XFORM turn{FLOAT(std::cos(a)), FLOAT(std::sin(a)), FLOAT(-std::sin(a)), FLOAT(std::cos(a)), 100, 20};
    SetWorldTransform(c.dc(), &turn);
    TextOut(c.dc(), 0, 0, "Downwards", 9);
    RECT ink = c.ink();
    EXPECT_GT(ink.bottom - ink.top, 3 * (ink.right - ink.left));
    EXPECT_LE(ink.right, 101);
    release(c);
}

}  // namespace
}  // namespace winplat::gdi::testing
