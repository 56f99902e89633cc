/*
 * Records figures into a DC's path and checks what the calls that take a path make of it. The
 * sequence is BeginPath, drawing calls, EndPath, and then a consumer such as StrokePath, FillPath,
 * PathToRegion or SelectClipPath, which uses the path up so that a second consumer fails.
 * FlattenPath and WidenPath instead replace the path with another that can still be read or
 * filled. Results are read back through GetPath, region queries and canvas pixels. The nested
 * squares are shared by several tests because their centre tells the two fill modes apart.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using PathsTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

// Two squares in the same direction, recorded as one path.
void record_nested_squares(HDC dc)
{
    BeginPath(dc);
    const POINT outer[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}};
    // The centre (10, 10) lies inside both squares. Both run the same way round, so its winding
    // number is 2, inside under WINDING, while ALTERNATE counts two crossings and leaves it out.
    // Reversing one square would make a hole in both modes.
    const POINT inner[] = {{5, 5}, {15, 5}, {15, 15}, {5, 15}};
    Polygon(dc, outer, 4);
    Polygon(dc, inner, 4);
    EndPath(dc);
}

TEST_F(PathsTest, FiguresGoIntoTheOpenPathNotOntoTheDevice)
{
    Canvas c(30, 30);
    EXPECT_TRUE(BeginPath(c.dc()));
    MoveToEx(c.dc(), 2, 2, nullptr);
    LineTo(c.dc(), 20, 2);
    LineTo(c.dc(), 20, 20);
    EXPECT_TRUE(CloseFigure(c.dc()));
    Rectangle(c.dc(), 0, 0, 10, 10);
    Ellipse(c.dc(), 0, 0, 10, 10);
    EXPECT_EQ(c.count(kBlack), 0) << "nothing drawn while the path is open";
    EXPECT_EQ(GetPath(c.dc(), nullptr, nullptr, 0), -1) << "the path is still open";
    EXPECT_TRUE(EndPath(c.dc()));
    EXPECT_FALSE(EndPath(c.dc()));

    int n = GetPath(c.dc(), nullptr, nullptr, 0);
    // The triangle gives points 0 to 2 and the rectangle points 3 to 6, so more than 7 means that
    // the ellipse was recorded too.
    ASSERT_GT(n, 7);
    std::vector<POINT> pts(static_cast<size_t>(n));
    std::vector<BYTE> types(static_cast<size_t>(n));
    // A buffer one point too small is refused with -1 instead of being filled in part.
    EXPECT_EQ(GetPath(c.dc(), pts.data(), types.data(), n - 1), -1);
    EXPECT_EQ(GetPath(c.dc(), pts.data(), types.data(), n), n);
    EXPECT_EQ(types[0], PT_MOVETO);
    EXPECT_EQ(types[2], PT_LINETO | PT_CLOSEFIGURE);
    EXPECT_EQ(pts[2].x, 20);
    EXPECT_EQ(pts[2].y, 20);
    // The rectangle: four corners, right and bottom edges left out, closed.
    EXPECT_EQ(types[3], PT_MOVETO);
    // Index 5 is the rectangle's third corner, opposite its start at index 3. Rectangle(0, 0, 10,
    // 10) covers pixels 0 to 9, hence 9 and not 10.
    EXPECT_EQ(pts[5].x, 9);
    EXPECT_EQ(pts[5].y, 9);
    EXPECT_EQ(types[6], PT_LINETO | PT_CLOSEFIGURE);

    EXPECT_TRUE(StrokePath(c.dc()));
    // Both probes lie beyond the rectangle and ellipse, which end at 9, so only the triangle can
    // blacken them. The diagonal from (20, 20) back to (2, 2) exists only because of CloseFigure.
    EXPECT_EQ(c.at(10, 2), kBlack);
    EXPECT_EQ(c.at(11, 11), kBlack) << "the closing diagonal";
    EXPECT_FALSE(StrokePath(c.dc())) << "the path was used up";
}

TEST_F(PathsTest, FillPathUsesThePolygonFillMode)
{
    struct Case {
        int mode;
        COLORREF centre;
    };
    const Case cases[] = {{ALTERNATE, kWhite}, {WINDING, kRed}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.mode);
        Canvas c(30, 30);
        HBRUSH red = CreateSolidBrush(kRed);
        SelectObject(c.dc(), red);
        SetPolyFillMode(c.dc(), t.mode);
        record_nested_squares(c.dc());
        EXPECT_TRUE(FillPath(c.dc()));
        EXPECT_EQ(c.at(10, 10), t.centre);
        // Between the two squares the winding number is 1, so this pixel is filled in both modes.
        EXPECT_EQ(c.at(2, 2), kRed);
        EXPECT_EQ(c.at(20, 10), kWhite) << "filling leaves out the right edge";
        EXPECT_EQ(c.count(kBlack), 0) << "FillPath draws no outline";
        // GDI does not delete a brush that is still selected into a DC, so a stock brush takes its
        // place first.
        SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
    }
}

TEST_F(PathsTest, StrokeAndFillPathDoesBoth)
{
    Canvas c(30, 30);
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(c.dc(), red);
    record_nested_squares(c.dc());
    EXPECT_TRUE(StrokeAndFillPath(c.dc()));
    EXPECT_EQ(c.at(2, 2), kRed);
    // The right edge that a fill alone leaves white is black here, because the outline runs along
    // x = 20.
    EXPECT_EQ(c.at(20, 10), kBlack);
    EXPECT_EQ(c.at(5, 10), kBlack);
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
}

TEST_F(PathsTest, PathsBecomeRegionsAndClips)
{
    Canvas c(30, 30, kWhite, POINT{3, 3});
    record_nested_squares(c.dc());
    HRGN rgn = PathToRegion(c.dc());
    ASSERT_NE(rgn, nullptr);
    // The DC still has its default mode, ALTERNATE, so the region has a hole at the centre.
    EXPECT_FALSE(PtInRegion(rgn, 10, 10));
    EXPECT_TRUE(PtInRegion(rgn, 2, 2));
    RECT box;
    EXPECT_EQ(GetRgnBox(rgn, &box), COMPLEXREGION);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 20, 20})) << "device pixels, the DC origin taken off";
    EXPECT_EQ(PathToRegion(c.dc()), nullptr);

    record_nested_squares(c.dc());
    EXPECT_TRUE(SelectClipPath(c.dc(), RGN_COPY));
    // The rectangle reaches past the squares on all sides, so the clip alone decides what turns
    // black: 20 x 20 less the 10 x 10 hole, 300 pixels. The DC origin shifts them by 3 on the
    // canvas.
    RECT all{-10, -10, 40, 40};
    FillRect(c.dc(), &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.at(3 + 2, 3 + 2), kBlack);
    EXPECT_EQ(c.at(3 + 10, 3 + 10), kWhite);
    EXPECT_EQ(c.count(kBlack), 400 - 100);
    EXPECT_FALSE(SelectClipPath(c.dc(), RGN_AND)) << "no path left";
    DeleteObject(rgn);
}

TEST_F(PathsTest, FlattenAndWiden)
{
    Canvas c(40, 40);
    BeginPath(c.dc());
    const POINT arch[] = {{5, 35}, {5, 5}, {35, 5}, {35, 35}};
    PolyBezier(c.dc(), arch, 4);
    EndPath(c.dc());
    std::vector<POINT> pts(4);
    std::vector<BYTE> types(4);
    EXPECT_EQ(GetPath(c.dc(), pts.data(), types.data(), 4), 4);
    EXPECT_EQ(types[1], PT_BEZIERTO);
    EXPECT_TRUE(FlattenPath(c.dc()));
    // Halved as a Windows GDI halves it: pieces within about a pixel of the curve.
    int n = GetPath(c.dc(), nullptr, nullptr, 0);
    EXPECT_GE(n, 8);
    pts.resize(size_t(n));
    types.resize(size_t(n));
    GetPath(c.dc(), pts.data(), types.data(), n);
    for (int i = 1; i < n; ++i) {
        EXPECT_EQ(types[size_t(i)], PT_LINETO) << i;
        double nearest = 1e9;
        for (int k = 0; k <= 1000; ++k) {
            // The cubic Bézier formula with the arch's control points: t = 0.5 gives (160 / 8, 100
            // / 8) = (20, 12.5). Neighbouring samples are less than 0.1 pixel apart, so the
            // nearest one stands in for the true distance to the curve.
            double t = k / 1000.0, u = 1 - t;
            double x = u * u * u * 5 + 3 * u * u * t * 5 + 3 * u * t * t * 35 + t * t * t * 35;
            double y = u * u * u * 35 + 3 * u * u * t * 5 + 3 * u * t * t * 5 + t * t * t * 35;
            nearest = std::min(nearest, std::hypot(x - pts[size_t(i)].x, y - pts[size_t(i)].y));
        }
        EXPECT_LE(nearest, 1.5) << "point " << i;
    }

    // A widened line fills as the area a wide pen covers.
    AbortPath(c.dc());
    // Six pixels centred on y = 20 reach from about 17 to 23, so rows 18 and 22 are covered and
    // row 25 is not. WidenPath takes this width from the selected pen.
    HPEN wide = CreatePen(PS_SOLID, 6, kBlack);
    SelectObject(c.dc(), wide);
    BeginPath(c.dc());
    MoveToEx(c.dc(), 5, 20, nullptr);
    LineTo(c.dc(), 35, 20);
    EndPath(c.dc());
    EXPECT_TRUE(WidenPath(c.dc()));
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(c.dc(), WINDING);
    EXPECT_TRUE(FillPath(c.dc()));
    EXPECT_EQ(c.at(20, 18), kBlack);
    EXPECT_EQ(c.at(20, 22), kBlack);
    EXPECT_EQ(c.at(20, 25), kWhite);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(wide);
}

TEST_F(PathsTest, SaveDcKeepsThePath)
{
    Canvas c(30, 30);
    // The state is saved while there is no path, so RestoreDC goes back to having none and the
    // squares recorded in between are lost.
    int level = SaveDC(c.dc());
    record_nested_squares(c.dc());
    RestoreDC(c.dc(), level);
    EXPECT_FALSE(FillPath(c.dc()));
    record_nested_squares(c.dc());
    EXPECT_TRUE(AbortPath(c.dc()));
    EXPECT_FALSE(FillPath(c.dc()));
}

}  // namespace
}  // namespace winplat::gdi::testing

namespace winplat::gdi::testing {
namespace {

TEST_F(PathsTest, TextGoesIntoThePathAsOutlines)
{
    Canvas c(80, 50);
    HFONT font = CreateFontA(-40, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(c.dc(), font);
    // An opaque red background would show at once if TextOutA still painted the canvas while the
    // path is open.
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), RGB(255, 0, 0));
    BeginPath(c.dc());
    TextOutA(c.dc(), 5, 2, "IO", 2);
    EndPath(c.dc());
    EXPECT_EQ(c.count(kWhite), 80 * 50) << "nothing drawn, not even the background";
    int n = GetPath(c.dc(), nullptr, nullptr, 0);
    EXPECT_GT(n, 8);
    SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    EXPECT_TRUE(FillPath(c.dc()));
    // The I's stem is filled; the O's counter stays clear under ALTERNATE.
    RECT ink = c.ink();
    EXPECT_GT(ink.right - ink.left, 30);
    EXPECT_GT(c.count(kBlack), 200);
    // The O fills more than the right half of the ink, so the middle of that half falls in its
    // counter. With ink from 8 to 48, o_left is 28 and the probe is at x = 39.
    int o_left = ink.left + (ink.right - ink.left) / 2;
    int mid_y = (ink.top + ink.bottom) / 2;
    EXPECT_EQ(c.at((o_left + ink.right) / 2 + 1, mid_y), kWhite) << "inside the O";
    SelectObject(c.dc(), old);
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(font);
}

}  // namespace
}  // namespace winplat::gdi::testing
