/*
 * Checks pens made by ExtCreatePen and CreatePen through the pixels they leave and through what
 * GetObject reports. A drawing test selects a new pen into a canvas, strokes a line or polyline,
 * and probes pixels whose colour depends on the cap, join, dash or width in question. A stock pen
 * is selected back before a used pen is deleted, because GDI does not delete a pen that is still
 * selected into a DC.
 */
#include <cstddef>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using PensExtTest = GdiTest;

HPEN geometric(DWORD style, DWORD width)
{
    // No style entries are passed, so PS_USERSTYLE cannot go through this helper; the tests that
    // need it call ExtCreatePen themselves.
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    return ExtCreatePen(PS_GEOMETRIC | style, width, &lb, 0, nullptr);
}

// A horizontal line from x 10 to 30 at y 20, eight pixels wide: how far the ink
// reaches past the ends, and whether the end's outer corner is inked.
TEST_F(PensExtTest, EndCapsOfWideLines)
{
    struct Case {
        const char* name;
        HPEN (*make)();
        bool reaches_past;  // ink at x 32, two pixels past the end
        bool corner;        // ink at (33, 17), the square cap's corner
    };
    const Case cases[] = {
        {"flat", [] { return geometric(PS_ENDCAP_FLAT, 8); }, false, false},
        {"square", [] { return geometric(PS_ENDCAP_SQUARE, 8); }, true, true},
        {"round", [] { return geometric(PS_ENDCAP_ROUND, 8); }, true, false},
        {"CreatePen", [] { return CreatePen(PS_SOLID, 8, kBlack); }, true, false},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Canvas c(50, 40);
        HPEN pen = t.make();
        ASSERT_NE(pen, nullptr);
        SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 10, 20, nullptr);
        LineTo(c.dc(), 30, 20);
        EXPECT_EQ(c.at(20, 17), kBlack);
        EXPECT_EQ(c.at(20, 23), kBlack);
        EXPECT_EQ(c.at(20, 26), kWhite);
        // The stroke covers rows 16 to 23. A square cap reaches 4 pixels on, to x 34; a round one
        // has radius 4 about (30, 20), which takes in (32, 20) but not (33, 17), about 4.24 away.
        EXPECT_EQ(c.at(32, 20) == kBlack, t.reaches_past);
        EXPECT_EQ(c.at(33, 17) == kBlack, t.corner);
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

// A right angle at (30, 10): only a miter join fills the outer corner.
TEST_F(PensExtTest, JoinsOfWidePolylines)
{
    struct Case {
        DWORD join;
        bool corner;
    };
    const Case cases[] = {{PS_JOIN_MITER, true}, {PS_JOIN_BEVEL, false}, {PS_JOIN_ROUND, false}};
    const POINT pts[] = {{5, 10}, {30, 10}, {30, 35}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.join);
        Canvas c(45, 45);
        HPEN pen = geometric(PS_ENDCAP_FLAT | t.join, 10);
        SelectObject(c.dc(), pen);
        Polyline(c.dc(), pts, 3);
        // Half the width is 5, so a miter reaches (35, 5). A bevel cuts from (30, 5) to (35, 10)
        // and a round join has radius 5, while (34, 6) lies about 5.66 from the vertex.
        EXPECT_EQ(c.at(34, 6) == kBlack, t.corner);
        EXPECT_EQ(c.at(30, 10), kBlack);
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
    // Below the miter limit's reach a miter falls back to a bevel.
    Canvas c(45, 45);
    HPEN pen = geometric(PS_ENDCAP_FLAT | PS_JOIN_MITER, 10);
    SelectObject(c.dc(), pen);
    // A right-angled miter is about 1.41 times as long as the pen is wide, which exceeds a limit
    // of 1.
    SetMiterLimit(c.dc(), 1, nullptr);
    Polyline(c.dc(), pts, 3);
    EXPECT_EQ(c.at(34, 6), kWhite);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(PensExtTest, DashStyles)
{
    // A geometric dash is three widths on, one off.
    Canvas c(60, 20);
    HPEN dash = geometric(PS_DASH | PS_ENDCAP_FLAT, 4);
    SelectObject(c.dc(), dash);
    MoveToEx(c.dc(), 0, 10, nullptr);
    LineTo(c.dc(), 60, 10);
    int black = c.count(kBlack, RECT{0, 10, 60, 11});
    // One period is 12 on and 4 off, so 60 pixels hold three periods and another dash: 3 x 12 + 12
    // = 48. The bounds leave room for rounding at the dash ends.
    EXPECT_GT(black, 40);
    EXPECT_LT(black, 50);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(dash);

    // Cosmetic pens: every other pixel, and a style of their own in pixels.
    LOGBRUSH lb{BS_SOLID, kBlack, 0};
    HPEN alternate = ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &lb, 0, nullptr);
    const DWORD two_three[] = {2, 3};
    HPEN user = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 2, two_three);
    ASSERT_NE(alternate, nullptr);
    ASSERT_NE(user, nullptr);
    c.clear(kWhite);
    SelectObject(c.dc(), alternate);
    MoveToEx(c.dc(), 0, 2, nullptr);
    LineTo(c.dc(), 10, 2);
    SelectObject(c.dc(), user);
    MoveToEx(c.dc(), 0, 4, nullptr);
    LineTo(c.dc(), 12, 4);
    // LineTo leaves out its end point, so the last column read is blank: the line to 12 stops
    // after pixel 11, having drawn 2 on, 3 off twice and then 2 on.
    EXPECT_EQ(c.row(2, 0, 11), "#.#.#.#.#..");
    EXPECT_EQ(c.row(4, 0, 13), "##...##...##.");
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(alternate);
    DeleteObject(user);
}

TEST_F(PensExtTest, ExtLogPenThroughGetObject)
{
    LOGBRUSH lb{BS_HATCHED, RGB(1, 2, 3), HS_CROSS};
    const DWORD style[] = {5, 2, 1};
    HPEN pen = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL, 7, &lb, 3, style);
    ASSERT_NE(pen, nullptr);
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_EXTPEN));
    // With no buffer GetObject returns the size needed. EXTLOGPEN is declared with one style
    // entry, so the size is the array's offset plus the entries in use and not its sizeof.
    int size = GetObject(pen, 0, nullptr);
    EXPECT_EQ(size, int(offsetof(EXTLOGPEN, elpStyleEntry) + 3 * sizeof(DWORD)));
    std::vector<unsigned char> buf(static_cast<size_t>(size));
    EXPECT_EQ(GetObject(pen, size, buf.data()), size);
    const auto* log = reinterpret_cast<const EXTLOGPEN*>(buf.data());
    EXPECT_EQ(log->elpPenStyle, DWORD(PS_GEOMETRIC | PS_USERSTYLE | PS_ENDCAP_SQUARE | PS_JOIN_BEVEL));
    EXPECT_EQ(log->elpWidth, 7u);
    EXPECT_EQ(log->elpBrushStyle, UINT(BS_HATCHED));
    EXPECT_EQ(log->elpColor, RGB(1, 2, 3));
    EXPECT_EQ(log->elpHatch, ULONG_PTR(HS_CROSS));
    EXPECT_EQ(log->elpNumEntries, 3u);
    EXPECT_EQ(log->elpStyleEntry[2], 1u);
    DeleteObject(pen);
    HPEN plain = CreatePen(PS_SOLID, 1, 0);
    EXPECT_EQ(GetObjectType(plain), DWORD(OBJ_PEN));
    DeleteObject(plain);
}

TEST_F(PensExtTest, InvalidCombinationsFail)
{
    LOGBRUSH solid{BS_SOLID, 0, 0};
    LOGBRUSH hatched{BS_HATCHED, 0, HS_CROSS};
    const DWORD style[] = {1, 1};
    struct Case {
        const char* name;
        DWORD pen_style, width;
        const LOGBRUSH* brush;
        DWORD count;
        const DWORD* entries;
    };
    // Each row breaks one rule. Where the count is 17 the style array has just two entries, so the
    // count has to be refused before the entries are read.
    const Case cases[] = {
        {"cosmetic wider than one", PS_COSMETIC | PS_SOLID, 2, &solid, 0, nullptr},
        {"cosmetic hatched", PS_COSMETIC | PS_SOLID, 1, &hatched, 0, nullptr},
        {"user style without entries", PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 0, nullptr},
        {"entries without user style", PS_GEOMETRIC | PS_DASH, 3, &solid, 2, style},
        {"too many entries", PS_GEOMETRIC | PS_USERSTYLE, 3, &solid, 17, style},
        {"geometric alternate", PS_GEOMETRIC | PS_ALTERNATE, 3, &solid, 0, nullptr},
        {"unknown end cap", PS_GEOMETRIC | 0x300, 3, &solid, 0, nullptr},
        {"unknown type", 0x20000, 1, &solid, 0, nullptr},
        {"no brush", PS_GEOMETRIC, 3, nullptr, 0, nullptr},
    };
    for (const Case& t : cases)
        EXPECT_EQ(ExtCreatePen(t.pen_style, t.width, t.brush, t.count, t.entries), nullptr) << t.name;
}

// A horizontal line at y 20 covers `width` rows centred on it: odd widths about
// the pixel row, even ones about the pixel edge above it, as the reference GDI.
TEST_F(PensExtTest, WidePensCoverWholeRowsSymmetrically)
{
    struct Case {
        int width;
        int top, bottom;  // rows covered, bottom excluded
    };
    // Width 7 takes three rows on either side of row 20, so 17 to 23; width 8 takes four above the
    // edge at y 20 and four below, 16 to 23.
    const Case cases[] = {{2, 19, 21}, {3, 19, 22}, {7, 17, 24}, {8, 16, 24}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.width);
        Canvas c(60, 40);
        HPEN pen = CreatePen(PS_SOLID, t.width, kBlack);
        SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 20, 20, nullptr);
        LineTo(c.dc(), 40, 20);
        // The right bound is exclusive, so an odd width counts one column more there: for width 7
        // a box from 17 to 44 balances as 3 and 4 - 1.
        RECT ink = c.ink();
        EXPECT_EQ(ink.top, t.top);
        EXPECT_EQ(ink.bottom, t.bottom);
        // The round caps reach as far left of the start as right of the end.
        EXPECT_EQ(20 - ink.left, ink.right - 40 - (t.width % 2));
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
    }
}

TEST_F(PensExtTest, WidePenUnderXorTwiceLeavesTheBackground)
{
    Canvas c(40, 40, RGB(10, 200, 30));
    Canvas before(40, 40, RGB(10, 200, 30));
    HPEN pen = CreatePen(PS_SOLID, 7, RGB(200, 100, 50));
    SelectObject(c.dc(), pen);
    // XOR cancels itself when a pixel is hit twice, so body and caps have to be painted as one
    // shape; parts that overlapped would leave gaps in the first stroke.
    SetROP2(c.dc(), R2_XORPEN);
    MoveToEx(c.dc(), 5, 5, nullptr);
    LineTo(c.dc(), 35, 30);
    // At x 20 the line's centre is at y 17.5, well inside the stroke; the result is RGB(194, 172,
    // 44).
    EXPECT_EQ(c.at(20, 17), RGB(10 ^ 200, 200 ^ 100, 30 ^ 50));
    MoveToEx(c.dc(), 5, 5, nullptr);
    LineTo(c.dc(), 35, 30);
    EXPECT_TRUE(c.same_pixels(before));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

}  // namespace
}  // namespace winplat::gdi::testing
