/*
 * Draws text with DrawText on small in-memory canvases and checks the result three ways: pixel for
 * pixel against a second canvas, by the bounds of the ink, and by the returned height. Expected
 * positions are worked out from the measured width and height of the text, so the font must be
 * selected into a DC before anything is measured there. The fixture owns one font for the whole
 * test, and each canvas has to give it up before the fixture deletes it.
 */
#include <cstring>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

// DrawText is checked against TextOut: each layout must give the pixels TextOut
// gives at the place the layout rule names.
class DrawTextTest : public GdiTest {
protected:
    void SetUp() override
    {
        // The base class counts live objects here, so the font is created afterwards and stays out
        // of the baseline.
        GdiTest::SetUp();
        font_ = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, "Helv");
    }
    void TearDown() override
    {
        // Must come before the base TearDown, which would otherwise count the font as left behind.
        DeleteObject(font_);
        GdiTest::TearDown();
    }

    // Both canvases have the same size because same_pixels returns false for differing sizes.
    struct Pair {
        Canvas drawn{240, 80};
        Canvas expected{240, 80};
    };

    // Transparent mode keeps the background untouched, so that only glyph pixels can differ from
    // white.
    void prepare(const Canvas& c)
    {
        SelectObject(c.dc(), font_);
        SetBkMode(c.dc(), TRANSPARENT);
    }
    // Selecting a stock font frees font_ from this DC, so that TearDown can delete it.
    void release(const Canvas& c) { SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)); }

    // Measures in whatever font the DC holds, so prepare must have run first.
    int width(const Canvas& c, const char* s)
    {
        SIZE size;
        GetTextExtentPoint32(c.dc(), s, int(strlen(s)), &size);
        return size.cx;
    }
    TEXTMETRIC metrics(const Canvas& c)
    {
        TEXTMETRIC tm;
        GetTextMetrics(c.dc(), &tm);
        return tm;
    }

    HFONT font_ = 0;
};

TEST_F(DrawTextTest, AlignmentPlacesTheLineInTheRectangle)
{
    const RECT r{20, 10, 200, 60};
    struct Case {
        UINT format;
        const char* name;
    };
    const Case cases[] = {
        {DT_LEFT | DT_SINGLELINE, "left"},
        {DT_RIGHT | DT_SINGLELINE, "right"},
        {DT_CENTER | DT_SINGLELINE, "centre"},
        {DT_LEFT | DT_SINGLELINE | DT_VCENTER, "vertical centre"},
        {DT_RIGHT | DT_SINGLELINE | DT_BOTTOM, "bottom right"},
    };
    for (const Case& k : cases) {
        Pair p;
        prepare(p.drawn);
        prepare(p.expected);
        const char* text = "1,048,576";
        int w = width(p.drawn, text), h = metrics(p.drawn).tmHeight;
        int x = r.left, y = r.top;
        // DT_LEFT is zero and can't be tested as a bit; left is what remains when neither other
        // flag is set.
        if (k.format & DT_RIGHT)
            x = r.right - w;
        else if (k.format & DT_CENTER)
            x = r.left + (r.right - r.left - w) / 2;
        // With a 15-pixel line in this 50-pixel-high box, centring gives y = 10 + 35 / 2 = 27, the
        // half pixel being dropped, and bottom alignment gives 60 - 15 = 45.
        if (k.format & DT_VCENTER)
            y = r.top + (r.bottom - r.top - h) / 2;
        else if (k.format & DT_BOTTOM)
            y = r.bottom - h;
        RECT box = r;
        DrawText(p.drawn.dc(), text, -1, &box, k.format);
        TextOut(p.expected.dc(), x, y, text, int(strlen(text)));
        EXPECT_TRUE(p.drawn.same_pixels(p.expected)) << k.name;
        // ink().right is one past the last inked column, so equality with r.right still means the
        // text is inside.
        EXPECT_LE(p.drawn.ink().right, r.right) << k.name;
        release(p.drawn);
        release(p.expected);
    }
}

TEST_F(DrawTextTest, RightAlignedTextEndsAtTheRightEdge)
{
    Canvas c(240, 40);
    prepare(c);
    RECT r{100, 0, 235, 20};
    DrawText(c.dc(), "1,234", -1, &r, DT_RIGHT | DT_SINGLELINE);
    // The last digit's ink ends within its right bearing of the edge.
    EXPECT_LE(c.ink().right, 235);
    EXPECT_GE(c.ink().right, 233);
    release(c);
}

TEST_F(DrawTextTest, PrefixesUnderlineTheNextCharacter)
{
    Pair p;
    prepare(p.drawn);
    prepare(p.expected);
    RECT r{10, 10, 200, 40};
    DrawText(p.drawn.dc(), "&File", -1, &r, DT_SINGLELINE);
    TextOut(p.expected.dc(), 10, 10, "File", 4);
    TEXTMETRIC tm = metrics(p.drawn);
    int f = width(p.drawn, "F");
    // Everything but the underline row below the F equals the plain text.
    int underline_y = -1;
    // Looks through the descent rows, 22 to 24 for ascent 12 and height 15. An F has no descender,
    // so a solid black run as wide as its advance can only be the underline.
    for (int y = 10 + tm.tmAscent; y < 10 + tm.tmHeight; ++y)
        if (p.drawn.row(y, 10, 10 + f) == std::string(size_t(f), '#'))
            underline_y = y;
    // Stops the test here, because the next check would read row -1 if no underline was found.
    ASSERT_GE(underline_y, 10 + tm.tmAscent) << "no underline under the F";
    // The underline ends with the F: the three pixels after it match the plain text.
    EXPECT_EQ(p.drawn.row(underline_y, 10 + f, 10 + f + 3), p.expected.row(underline_y, 10 + f, 10 + f + 3));
    RECT r2 = r;
    Pair q;
    prepare(q.drawn);
    prepare(q.expected);
    // A doubled ampersand draws one literal ampersand and underlines nothing.
    DrawText(q.drawn.dc(), "A&&B", -1, &r2, DT_SINGLELINE);
    TextOut(q.expected.dc(), 10, 10, "A&B", 3);
    EXPECT_TRUE(q.drawn.same_pixels(q.expected));
    Pair n;
    prepare(n.drawn);
    prepare(n.expected);
    RECT r3 = r;
    // With DT_NOPREFIX the ampersand is ordinary text and is drawn as it stands.
    DrawText(n.drawn.dc(), "&File", -1, &r3, DT_SINGLELINE | DT_NOPREFIX);
    TextOut(n.expected.dc(), 10, 10, "&File", 5);
    EXPECT_TRUE(n.drawn.same_pixels(n.expected));
    for (Pair* x : {&p, &q, &n}) {
        release(x->drawn);
        release(x->expected);
    }
}

TEST_F(DrawTextTest, CalcRectMeasuresWithoutDrawing)
{
    Canvas c(240, 80);
    prepare(c);
    int h = metrics(c).tmHeight;
    struct Case {
        const char* text;
        UINT format;
        int lines;
        const char* widest;
    };
    // A carriage return with line feed counts as one break. Under DT_SINGLELINE a line feed breaks
    // nothing and is measured with the rest of the string.
    const Case cases[] = {
        {"Reference Count", DT_SINGLELINE, 1, "Reference Count"},
        {"one\ntwo lines", 0, 2, "two lines"},
        {"one\r\ntwo\nthree", 0, 3, "three"},
        {"a\nb", DT_SINGLELINE, 1, "a\nb"},
        {"alpha beta gamma", DT_WORDBREAK, 2, "alpha beta"},
    };
    for (const Case& k : cases) {
        // The width has room for the g but not for the whole of "gamma", so the word moves down
        // and the space before it is not measured.
        RECT r{5, 5, 5 + width(c, "alpha beta g"), 50};
        int got = DrawText(c.dc(), k.text, -1, &r, k.format | DT_CALCRECT);
        // Two lines of 15 return 30 and put the bottom at 5 + 30 = 35.
        EXPECT_EQ(got, k.lines * h) << k.text;
        EXPECT_EQ(r.bottom, 5 + k.lines * h) << k.text;
        EXPECT_EQ(r.right, 5 + width(c, k.widest)) << k.text;
    }
    EXPECT_EQ(c.count(kBlack), 0);
    release(c);
}

TEST_F(DrawTextTest, WordBreakDrawsLineAfterLine)
{
    Pair p;
    prepare(p.drawn);
    prepare(p.expected);
    int h = metrics(p.drawn).tmHeight;
    // Exactly as wide as the first line, so this also checks that a line which just fits is not
    // broken early.
    RECT r{10, 5, 10 + width(p.drawn, "Select Scan"), 80};
    int got = DrawText(p.drawn.dc(), "Select Scan Disk menu", -1, &r, DT_WORDBREAK);
    EXPECT_EQ(got, 2 * h);
    TextOut(p.expected.dc(), 10, 5, "Select Scan", 11);
    // The space at the break is dropped: the second line starts at the left edge with its D.
    TextOut(p.expected.dc(), 10, 5 + h, "Disk menu", 9);
    EXPECT_TRUE(p.drawn.same_pixels(p.expected));
    release(p.drawn);
    release(p.expected);
}

TEST_F(DrawTextTest, TextIsClippedToTheRectangleUnlessNoClip)
{
    Canvas c(240, 40);
    prepare(c);
    RECT r{10, 5, 40, 20};
    DrawText(c.dc(), "Filename that is long", -1, &r, DT_SINGLELINE);
    RECT ink = c.ink();
    EXPECT_LE(ink.right, 40);
    EXPECT_LE(ink.bottom, 20);
    // Removes the clipped text, so that the next bounds describe the second call alone.
    c.clear(kWhite);
    DrawText(c.dc(), "Filename that is long", -1, &r, DT_SINGLELINE | DT_NOCLIP);
    EXPECT_GT(c.ink().right, 40);
    release(c);
}

TEST_F(DrawTextTest, OpaqueModeFillsBehindTheText)
{
    Canvas c(240, 40);
    prepare(c);
    // Overrides the transparent mode set by prepare.
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(0, 0, 128));
    SetTextColor(c.dc(), RGB(255, 255, 255));
    RECT r{0, 0, 135, 20};
    DrawText(c.dc(), "Filename", -1, &r, DT_LEFT | DT_SINGLELINE);
    EXPECT_EQ(c.at(1, 1), RGB(0, 0, 128));
    // The fill covers the text's own extent, not the rectangle, which runs on to x = 135.
    EXPECT_EQ(c.at(width(c, "Filename") + 2, 1), kWhite);
    release(c);
}

TEST_F(DrawTextTest, EmptyAndBadArguments)
{
    Canvas c;
    prepare(c);
    RECT r{0, 0, 50, 50};
    EXPECT_EQ(DrawText(c.dc(), "", -1, &r, 0), 0);
    // A count of zero wins over the characters present in the string.
    EXPECT_EQ(DrawText(c.dc(), "abc", 0, &r, 0), 0);
    EXPECT_EQ(DrawText(c.dc(), nullptr, 3, &r, 0), 0);
    EXPECT_EQ(DrawText(c.dc(), "abc", 3, nullptr, 0), 0);
    // Checked before the next call, which does draw.
    EXPECT_EQ(c.count(kBlack), 0);
    // An inverted or huge rectangle still lays out.
    RECT huge{-100000, -100000, 100000, 100000};
    EXPECT_GT(DrawText(c.dc(), "x", 1, &huge, DT_CENTER | DT_VCENTER | DT_SINGLELINE), 0);
    release(c);
}

}  // namespace
}  // namespace winplat::gdi::testing
