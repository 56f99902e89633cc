#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using EllipsesTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

struct Selected {
    Selected(HDC dc, COLORREF pen_color, int width, COLORREF brush_color) : dc_(dc)
    {
        pen_ = CreatePen(PS_SOLID, width, pen_color);
        brush_ = CreateSolidBrush(brush_color);
        old_pen_ = SelectObject(dc, pen_);
        old_brush_ = SelectObject(dc, brush_);
    }
    ~Selected()
    {
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        DeleteObject(pen_);
        DeleteObject(brush_);
    }
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_, old_brush_;
};

// The box's right and bottom edges are left out, except under GM_ADVANCED.
TEST_F(EllipsesTest, EllipseReachesTheEdgesOfItsBox)
{
    struct Case {
        int mode;
        RECT ink;
    };
    const Case cases[] = {{GM_COMPATIBLE, {10, 5, 30, 17}}, {GM_ADVANCED, {10, 5, 31, 18}}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.mode);
        Canvas c(40, 30);
        SetGraphicsMode(c.dc(), t.mode);
        Selected s(c.dc(), kBlack, 1, kRed);
        EXPECT_TRUE(Ellipse(c.dc(), 10, 5, 30, 17));
        EXPECT_EQ(describe(c.ink()), describe(t.ink));
        // Extreme pixels in the middle of each side are the pen's; the centre is the brush's.
        int cx = (t.ink.left + t.ink.right) / 2, cy = (t.ink.top + t.ink.bottom) / 2;
        EXPECT_EQ(c.at(t.ink.left, cy), kBlack);
        EXPECT_EQ(c.at(t.ink.right - 1, cy), kBlack);
        EXPECT_EQ(c.at(cx, t.ink.top), kBlack);
        EXPECT_EQ(c.at(cx, t.ink.bottom - 1), kBlack);
        EXPECT_EQ(c.at(cx, cy), kRed);
        EXPECT_EQ(c.at(t.ink.left, t.ink.top), kWhite) << "corners stay clear";
        // The outline is one closed ring: each row has black at its ends only.
        EXPECT_EQ(c.row(cy, t.ink.left, t.ink.right, kRed).find('.', 1), size_t(t.ink.right - t.ink.left - 1));
    }
}

// A one-pixel outline picks, column by column where the curve is flat and row by
// row where it is steep, the pixel nearest the curve: these rows are the reference
// GDI's for the box (2, 2, 22, 14).
TEST_F(EllipsesTest, OnePixelOutlineIsSymmetricAndNearestTheCurve)
{
    Canvas c(24, 16);
    SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
    EXPECT_TRUE(Ellipse(c.dc(), 2, 2, 22, 14));
    const char* rows[] = {
        "........########........", "......##........##......", "....##............##....",
        "...#................#...", "..#..................#..", "..#..................#..",
        "..#..................#..", "..#..................#..", "...#................#...",
        "....##............##....", "......##........##......", "........########........",
    };
    for (int y = 0; y < 12; ++y)
        EXPECT_EQ(c.row(y + 2, 0, 24), rows[y]) << "row " << y + 2;
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_F(EllipsesTest, OutlineAndInteriorDoNotOverlapUnderXor)
{
    // Each pixel is touched once: XOR with black brush and pen over white gives
    // black everywhere inside the box's ellipse, nothing white left in the middle.
    Canvas c(30, 30);
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    SetROP2(c.dc(), R2_XORPEN);
    HPEN white = CreatePen(PS_SOLID, 1, kWhite);
    SelectObject(c.dc(), white);
    Ellipse(c.dc(), 3, 3, 27, 20);
    EXPECT_EQ(c.at(15, 11), kBlack);
    EXPECT_EQ(c.at(3, 11), kBlack);
    EXPECT_EQ(c.at(15, 3), kBlack);
    EXPECT_EQ(c.row(11, 3, 27, kBlack), std::string(24, '#'));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(white);
}

TEST_F(EllipsesTest, ArcsRunCounterClockwiseUnlessTurned)
{
    // From the right (3 o'clock) to the top (12 o'clock) of a circle: counter-
    // clockwise is the upper right quarter, clockwise the other three.
    struct Case {
        int direction;
        bool upper_right, lower_left;
    };
    const Case cases[] = {{AD_COUNTERCLOCKWISE, true, false}, {AD_CLOCKWISE, false, true}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.direction);
        Canvas c(40, 40);
        SetArcDirection(c.dc(), t.direction);
        EXPECT_TRUE(Arc(c.dc(), 0, 0, 41, 41, 40, 20, 20, 0));
        EXPECT_EQ(c.count(kBlack, RECT{22, 0, 40, 18}) > 10, t.upper_right);
        EXPECT_EQ(c.count(kBlack, RECT{0, 22, 18, 40}) > 10, t.lower_left);
    }
}

// With a one-pixel pen an arc is a part of the ellipse's own outline: a full turn
// is the ellipse, and two arcs that meet make it up between them.
TEST_F(EllipsesTest, OnePixelArcsArePartsOfTheEllipseOutline)
{
    Canvas ellipse(40, 30), full(40, 30), halves(40, 30);
    SelectObject(ellipse.dc(), GetStockObject(NULL_BRUSH));
    Ellipse(ellipse.dc(), 3, 2, 37, 27);
    EXPECT_TRUE(Arc(full.dc(), 3, 2, 37, 27, 37, 14, 37, 14));
    EXPECT_TRUE(full.same_pixels(ellipse));
    Arc(halves.dc(), 3, 2, 37, 27, 37, 14, 0, 14);
    EXPECT_FALSE(halves.same_pixels(ellipse));
    EXPECT_EQ(halves.count(kBlack, RECT{0, 16, 40, 30}), 0) << "counter-clockwise from 3 o'clock: the upper half";
    Arc(halves.dc(), 3, 2, 37, 27, 0, 14, 37, 14);
    EXPECT_TRUE(halves.same_pixels(ellipse));
    SelectObject(ellipse.dc(), GetStockObject(WHITE_BRUSH));
}

TEST_F(EllipsesTest, PieAndChordFillTheirSlices)
{
    Canvas c(40, 40);
    Selected s(c.dc(), kBlack, 1, kRed);
    EXPECT_TRUE(Pie(c.dc(), 0, 0, 41, 41, 40, 20, 20, 0));
    EXPECT_EQ(c.at(28, 12), kRed) << "inside the upper right quarter";
    EXPECT_EQ(c.at(12, 28), kWhite);
    EXPECT_EQ(c.at(25, 20), kBlack) << "the radius to the centre";
    c.clear(kWhite);
    EXPECT_TRUE(Chord(c.dc(), 0, 0, 41, 41, 40, 20, 20, 0));
    EXPECT_EQ(c.at(32, 8), kRed);
    EXPECT_EQ(c.at(22, 18), kWhite) << "beyond the chord";
}

TEST_F(EllipsesTest, ArcToAndAngleArcMoveTheCurrentPosition)
{
    Canvas c(60, 60);
    MoveToEx(c.dc(), 0, 0, nullptr);
    EXPECT_TRUE(ArcTo(c.dc(), 10, 10, 51, 51, 60, 30, 30, 0));
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_NEAR(p.x, 30, 1);
    EXPECT_NEAR(p.y, 10, 1);
    EXPECT_EQ(c.at(10, 6), kBlack) << "the line from the old position";

    c.clear(kWhite);
    MoveToEx(c.dc(), 0, 30, nullptr);
    EXPECT_TRUE(AngleArc(c.dc(), 30, 30, 20, 0, 90));
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 30);
    EXPECT_EQ(p.y, 10);
    EXPECT_EQ(c.at(5, 30), kBlack);
    EXPECT_GT(c.count(kBlack, RECT{31, 10, 50, 29}), 10) << "the upper right quarter";
    EXPECT_EQ(c.count(kBlack, RECT{10, 31, 29, 50}), 0);
}

TEST_F(EllipsesTest, RoundRectRoundsItsCorners)
{
    Canvas c(40, 40);
    Selected s(c.dc(), kBlack, 1, kRed);
    EXPECT_TRUE(RoundRect(c.dc(), 5, 5, 35, 25, 10, 10));
    EXPECT_EQ(describe(c.ink()), describe(RECT{5, 5, 35, 25}));
    EXPECT_EQ(c.at(5, 5), kWhite);
    EXPECT_EQ(c.at(20, 5), kBlack);
    EXPECT_EQ(c.at(5, 15), kBlack);
    EXPECT_EQ(c.at(20, 15), kRed);
}

TEST_F(EllipsesTest, WidePenStrokesTheEllipse)
{
    Canvas c(60, 60);
    Selected s(c.dc(), kBlack, 5, kRed);
    Ellipse(c.dc(), 10, 10, 50, 50);
    RECT ink = c.ink();
    EXPECT_EQ(describe(ink), describe(RECT{8, 8, 52, 52}));
    EXPECT_EQ(c.at(30, 30), kRed);
    EXPECT_EQ(c.at(10, 30), kBlack);
}

TEST_F(EllipsesTest, InsideFramePenStaysInsideTheBox)
{
    Canvas c(60, 60);
    HPEN pen = CreatePen(PS_INSIDEFRAME, 9, kBlack);
    SelectObject(c.dc(), pen);
    Ellipse(c.dc(), 10, 10, 50, 50);
    EXPECT_EQ(describe(c.ink()), describe(RECT{10, 10, 50, 50}));
    EXPECT_EQ(c.at(10, 30), kBlack);
    EXPECT_EQ(c.at(30, 30), kWhite);
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

}  // namespace
}  // namespace winplat::gdi::testing
