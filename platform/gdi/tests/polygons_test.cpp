/*
 * Draws polygons, polylines and Béziers on small canvases and checks which pixels they cover. Two
 * rules explain most of the expected counts: a fill takes the left and top edges but not the right
 * and bottom ones, and an open line leaves out its last point. Tests of the fill alone select the
 * null pen, since an outline would cover those edges. The antialias mode is set without a DC and
 * so outlasts a canvas, which is why the test that changes it sets Gray again at its end.
 */
#include <winplat/output_dc.h>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using PolygonsTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

// A five-pointed star drawn in one stroke: its centre is inside under WINDING and
// outside under ALTERNATE.
const POINT kStar[] = {{20, 2}, {31, 36}, {2, 14}, {38, 14}, {9, 36}};

TEST_F(PolygonsTest, FillModeDecidesTheStarsCentre)
{
    struct Case {
        int mode;
        COLORREF centre;
    };
    const Case cases[] = {{ALTERNATE, kWhite}, {WINDING, kRed}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.mode);
        Canvas c(40, 40);
        HBRUSH red = CreateSolidBrush(kRed);
        SelectObject(c.dc(), red);
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        SetPolyFillMode(c.dc(), t.mode);
        EXPECT_TRUE(Polygon(c.dc(), kStar, 5));
        // The stroke goes round the centre twice, so WINDING sees 2 and fills it while ALTERNATE
        // sees an even count and does not. The star's tips have a count of 1 and are filled in
        // both modes.
        EXPECT_EQ(c.at(20, 20), t.centre);
        EXPECT_EQ(c.at(20, 8), kRed) << "a point of the star";
        SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(red);
    }
}

TEST_F(PolygonsTest, PolygonOutlineClosesAndFillLeavesOutRightAndBottom)
{
    Canvas c(20, 20);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc(), red);
    const POINT square[] = {{2, 2}, {10, 2}, {10, 10}, {2, 10}};
    EXPECT_TRUE(Polygon(c.dc(), square, 4));
    // The pen draws on x = 10 and y = 10 themselves, so the exclusive right and bottom of the ink
    // are 11. In row 6 the pen takes x = 2 and x = 10, leaving the seven pixels 3 to 9 red.
    EXPECT_EQ(describe(c.ink()), describe(RECT{2, 2, 11, 11}));
    EXPECT_EQ(c.row(2, 2, 11), "#########");
    EXPECT_EQ(c.row(6, 2, 11, kRed), ".#######.");
    EXPECT_FALSE(Polygon(c.dc(), square, 1));

    // Without a pen the fill alone: right and bottom edges left out.
    c.clear(kWhite);
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Polygon(c.dc(), square, 4);
    EXPECT_EQ(describe(c.ink()), describe(RECT{2, 2, 10, 10}));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

// A pixel is filled when its corner point (x, y) lies inside, left and top edges
// counting as inside: the rows the reference GDI fills for this triangle.
TEST_F(PolygonsTest, FillTakesThePixelsWhoseCornerPointIsInside)
{
    Canvas c(22, 26);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    // At y = 3 the left edge is at x = 2.26 and the top edge at x = 8, so pixels 3 to 7 are
    // filled. Rows 2 and 25 stay empty because the triangle has no width at those vertices.
    const POINT tri[] = {{2, 2}, {20, 5}, {8, 25}};
    Polygon(c.dc(), tri, 3);
    const char* rows[] = {
        "......................",
        "...#####..............",
        "...###########........",
        "...#################..",
        "....################..",
        "....###############...",
        "....###############...",
        "....##############....",
        ".....############.....",
        ".....############.....",
        ".....###########......",
        ".....###########......",
        "......#########.......",
        "......########........",
        "......########........",
        "......#######.........",
        ".......######.........",
        ".......#####..........",
        ".......####...........",
        ".......####...........",
        "........##............",
        "........##............",
        "........#.............",
        "......................",
    };
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(c.row(y + 2, 0, 22), rows[y]) << "row " << y + 2;
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
}

// Figures far larger than the surface are built only on the rows that show.
TEST_F(PolygonsTest, HugeFiguresFillWhatShows)
{
    for (winplat::Antialias mode : {winplat::Antialias::Gray, winplat::Antialias::None}) {
        SCOPED_TRACE(mode == winplat::Antialias::None ? "aliased" : "gray");
        winplat::set_antialias(mode);
        Canvas c(20, 20);
        SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
        SelectObject(c.dc(), GetStockObject(NULL_PEN));
        // The top edge is 4,000,000,000 units long, more than a 32-bit int can hold, so coordinate
        // differences need a wider type. At y = 0 the triangle reaches a thousand million units to
        // either side, far past the canvas.
        const POINT tall[] = {{-2000000000, -2000000000}, {2000000000, -2000000000}, {0, 2000000000}};
        EXPECT_TRUE(Polygon(c.dc(), tall, 3));
        EXPECT_EQ(c.count(kBlack), 400);
        c.clear(kWhite);
        EXPECT_TRUE(Ellipse(c.dc(), -100000000, -100000000, 100000000, 100000000));
        EXPECT_EQ(c.count(kBlack), 400);
        // A region keeps a bounded number of rows.
        HRGN rgn = CreatePolygonRgn(tall, 3, ALTERNATE);
        RECT box;
        EXPECT_NE(GetRgnBox(rgn, &box), NULLREGION);
        // The figure is 4,000,000,000 rows high but the region may keep at most 2,097,152 of them.
        // The rows round the origin must be among those kept, as the next check asks.
        EXPECT_LE(box.bottom - box.top, 1 << 21);
        EXPECT_TRUE(PtInRegion(rgn, 0, 0));
        DeleteObject(rgn);
        // A pen wider than the canvas round a huge ellipse, the canvas inside it.
        c.clear(kBlack);
        // The stroke covers radii from 2,950,000 to 3,050,000 and the canvas lies near the centre,
        // so it shows only the white fill. Clearing to black first makes that fill visible.
        HPEN wide = CreatePen(PS_SOLID, 100000, RGB(0, 0, 0));
        SelectObject(c.dc(), wide);
        SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
        EXPECT_TRUE(Ellipse(c.dc(), -3000000, -3000000, 3000000, 3000000));
        EXPECT_EQ(c.count(kWhite), 400);
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(wide);
    }
    winplat::set_antialias(winplat::Antialias::Gray);
}

TEST_F(PolygonsTest, PolyPolygonAndPolyPolyline)
{
    Canvas c(30, 30);
    const POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {15, 15}, {25, 15}, {25, 25}, {15, 25}};
    const INT counts[] = {4, 4};
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    EXPECT_TRUE(PolyPolygon(c.dc(), pts, counts, 2));
    EXPECT_EQ(c.count(kBlack), 200);
    c.clear(kWhite);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    // The first four points are taken in pairs: (0, 0) to (10, 0) and (10, 10) to (0, 10), ten
    // pixels each.
    const DWORD lines[] = {2, 2};
    EXPECT_TRUE(PolyPolyline(c.dc(), pts, lines, 2));
    EXPECT_EQ(c.count(kBlack), 20) << "two open segments, end points left out";
    // One polyline with a single point fails the whole call, although the first one is valid.
    const DWORD bad[] = {2, 1};
    EXPECT_FALSE(PolyPolyline(c.dc(), pts, bad, 2));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_F(PolygonsTest, ToCallsStartAtAndMoveTheCurrentPosition)
{
    Canvas c(30, 30);
    MoveToEx(c.dc(), 0, 5, nullptr);
    // From (0, 5) the first line draws x = 0 to 9 and the second y = 5 to 19, 10 + 15 = 25 pixels.
    // The end (10, 20) is not drawn, yet it becomes the current position.
    const POINT pts[] = {{10, 5}, {10, 20}};
    EXPECT_TRUE(PolylineTo(c.dc(), pts, 2));
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 10);
    EXPECT_EQ(p.y, 20);
    EXPECT_EQ(c.count(kBlack), 25);

    c.clear(kWhite);
    // A Bézier whose control points lie on its chord is that straight line.
    MoveToEx(c.dc(), 0, 10, nullptr);
    const POINT curve[] = {{10, 10}, {20, 10}, {29, 10}};
    EXPECT_TRUE(PolyBezierTo(c.dc(), curve, 3));
    EXPECT_EQ(c.row(10, 0, 30), std::string(29, '#') + ".");
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 29);
    // PolyBezierTo needs three points a curve, as the current position is the start. PolyBezier
    // needs one more for its own start, so it refuses three below.
    EXPECT_FALSE(PolyBezierTo(c.dc(), curve, 2));

    // A curved one stays inside the hull of its control points and reaches its ends.
    c.clear(kWhite);
    // The top of the arch is at t = 0.5, where y = (28 + 6 + 6 + 28) / 8 = 8.5. The ink must
    // therefore begin between rows 8 and 10, well below the control points at y = 2.
    const POINT arch[] = {{2, 28}, {2, 2}, {27, 2}, {27, 28}};
    EXPECT_TRUE(PolyBezier(c.dc(), arch, 4));
    EXPECT_EQ(c.at(2, 28), kBlack);
    RECT ink = c.ink();
    EXPECT_GE(ink.top, 8);
    EXPECT_LE(ink.top, 10);
    EXPECT_FALSE(PolyBezier(c.dc(), arch, 3));
}

TEST_F(PolygonsTest, PolyDrawFollowsPointTypes)
{
    Canvas c(30, 30);
    const POINT pts[] = {{2, 2}, {12, 2}, {12, 12}, {20, 20}, {25, 20}};
    const BYTE types[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE, PT_MOVETO, PT_LINETO};
    EXPECT_TRUE(PolyDraw(c.dc(), pts, types, 5));
    EXPECT_EQ(c.at(7, 7), kBlack) << "the closing diagonal";
    EXPECT_EQ(c.at(22, 20), kBlack);
    EXPECT_EQ(c.at(15, 15), kWhite) << "a move draws nothing";
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 25);
    // Bézier points must come in threes, so a single PT_BEZIERTO followed by lines makes the whole
    // array invalid.
    const BYTE broken[] = {PT_MOVETO, PT_BEZIERTO, PT_LINETO, PT_LINETO, PT_LINETO};
    EXPECT_FALSE(PolyDraw(c.dc(), pts, broken, 5));
    const BYTE unknown[] = {PT_MOVETO, 8};
    EXPECT_FALSE(PolyDraw(c.dc(), pts, unknown, 2));
}

}  // namespace
}  // namespace winplat::gdi::testing
