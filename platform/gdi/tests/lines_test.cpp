/*
 * Draws lines and polylines with pens of several kinds onto a canvas and reads single pixels, rows
 * and counts back to fix exactly which ones are set. The current position carries data between
 * calls: MoveToEx sets the start, LineTo draws from there and leaves its end as the next start.
 * Tests that create a pen select it, draw, put the old one back and only then delete it, since a
 * selected pen cannot be deleted. The expected counts rest on the end point being left out, so a
 * line's length equals its pixel count.
 */
#include <cmath>
#include <cstdlib>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using LinesTest = GdiTest;

TEST_F(LinesTest, HorizontalLineLeavesOutItsEndPoint)
{
    Canvas c(20, 20);
    MoveToEx(c.dc(), 0, 9, nullptr);
    LineTo(c.dc(), 10, 9);
    EXPECT_EQ(c.row(9, 0, 20), "##########..........");
    EXPECT_EQ(c.count(kBlack), 10);
    // The position moves to the end point even though that pixel stays unset, so a LineTo that
    // follows begins by setting it and joined lines have no gap.
    POINT pos;
    GetCurrentPositionEx(c.dc(), &pos);
    EXPECT_EQ(pos.x, 10);
    EXPECT_EQ(pos.y, 9);
}

// Every one-pixel line sets one pixel per step along its longer axis, from the start
// point up to but not including the end point, each the ideal line's nearest pixel.
TEST_F(LinesTest, OnePixelLinesOfAnySlopeSetBresenhamPixels)
{
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {100, 10, 160, 40},  // the slope Cairo gets wrong
        {10, 10, 50, 90},   {150, 90, 20, 5},  {5, 95, 180, 60},
        {30, 30, 70, 70},   {70, 20, 30, 60},  {10, 50, 11, 90},
    };
    for (const Case& k : cases) {
        Canvas c(200, 100);
        MoveToEx(c.dc(), k.x0, k.y0, nullptr);
        LineTo(c.dc(), k.x1, k.y1);
        int dx = k.x1 - k.x0, dy = k.y1 - k.y0;
        // A tie counts as x-major: (30, 30) to (70, 70) has 40 for both and is walked by columns.
        bool x_major = std::abs(dx) >= std::abs(dy);
        int steps = std::max(std::abs(dx), std::abs(dy));
        SCOPED_TRACE(::testing::Message() << "line (" << k.x0 << ", " << k.y0 << ") to (" << k.x1 << ", " << k.y1
                                          << ")");
        // Together with the one hit per step below, this total rules out stray pixels before the
        // start or past the end.
        EXPECT_EQ(c.count(kBlack), steps);
        EXPECT_EQ(c.at(k.x0, k.y0), kBlack);
        EXPECT_EQ(c.at(k.x1, k.y1), kWhite);
        for (int i = 0; i < steps; ++i) {
            // Walks from the start towards the end, backwards if the difference is negative. For
            // (150, 90) to (20, 5), step 1 is column 149 with an ideal row of 90 - 85/130, about
            // 89.35, so row 89 passes.
            int major = (x_major ? k.x0 : k.y0) + (x_major ? (dx > 0 ? i : -i) : (dy > 0 ? i : -i));
            double t = double(i) / steps;
            double ideal = x_major ? k.y0 + t * dy : k.x0 + t * dx;
            int hits = 0;
            // The scan covers the whole column or row, so a second pixel far from the line is
            // found too.
            for (int m = 0; m < (x_major ? c.height() : c.width()); ++m) {
                COLORREF p = x_major ? c.at(major, m) : c.at(m, major);
                if (p == kBlack) {
                    ++hits;
                    // An ideal exactly halfway lets either neighbour pass: step 1 of (100, 10) to
                    // (160, 40) is 10.5, so row 10 or 11 will do. The small extra absorbs rounding
                    // in the division.
                    EXPECT_LE(std::fabs(m - ideal), 0.5 + 1e-9) << "step " << i;
                }
            }
            EXPECT_EQ(hits, 1) << "step " << i;
        }
    }
}

TEST_F(LinesTest, PolylineSetsEachVertexOnceAndLeavesOutTheLast)
{
    Canvas c(20, 20);
    // Three segments of five pixels: a vertex two segments share is set once.
    const POINT pts[] = {{2, 2}, {7, 2}, {7, 7}, {2, 7}};
    EXPECT_TRUE(Polyline(c.dc(), pts, 4));
    EXPECT_EQ(c.count(kBlack), 15);
    EXPECT_EQ(c.at(7, 2), kBlack);
    EXPECT_EQ(c.at(2, 7), kWhite);
    // A single point makes no segment, so it fails just as a null array does.
    EXPECT_FALSE(Polyline(c.dc(), pts, 1));
    EXPECT_FALSE(Polyline(c.dc(), nullptr, 4));
}

TEST_F(LinesTest, DottedPenAlternatesAndFillsGapsOnlyWhenOpaque)
{
    Canvas c(40, 20);
    HPEN dot = CreatePen(PS_DOT, 1, kBlack);
    HGDIOBJ old_pen = SelectObject(c.dc(), dot);
    HGDIOBJ old_brush = SelectObject(c.dc(), GetStockObject(NULL_BRUSH));

    SetBkMode(c.dc(), TRANSPARENT);
    // The right and bottom edges are left out, so the outline runs over columns 2 to 21 and rows 2
    // to 11.
    Rectangle(c.dc(), 2, 2, 22, 12);
    EXPECT_EQ(c.row(2, 2, 22), "#.#.#.#.#.#.#.#.#.#.");
    // The right edge goes on with the pattern where the top edge stopped.
    std::string right;
    for (int y = 2; y < 12; ++y)
        right += c.at(21, y) == kBlack ? '#' : '.';
    // The corner (21, 2) is pixel 19 of the outline, an odd one and so a gap; (21, 3) is pixel 20
    // and black. Restarting the pattern at the corner would turn this string round.
    EXPECT_EQ(right, ".#.#.#.#.#");

    const COLORREF gap = RGB(0, 200, 0);
    SetBkMode(c.dc(), OPAQUE);
    SetBkColor(c.dc(), gap);
    MoveToEx(c.dc(), 0, 16, nullptr);
    LineTo(c.dc(), 8, 16);
    EXPECT_EQ(c.row(16, 0, 8), "#.#.#.#.");
    // Reads the same row again for the gap colour: the two strings are complements, so each pixel
    // is either dot or background.
    EXPECT_EQ(c.row(16, 0, 8, gap), ".#.#.#.#");

    SelectObject(c.dc(), old_pen);
    SelectObject(c.dc(), old_brush);
    EXPECT_TRUE(DeleteObject(dot));
}

TEST_F(LinesTest, WidePensAreCentredOnTheLine)
{
    Canvas c(30, 20);
    HPEN wide = CreatePen(PS_SOLID, 3, kBlack);
    HGDIOBJ old = SelectObject(c.dc(), wide);
    MoveToEx(c.dc(), 5, 9, nullptr);
    LineTo(c.dc(), 20, 9);
    // Three rows centred on row 9 are 8 to 10. Column 12 lies well between the ends, where the
    // shape of the line's caps has no effect.
    EXPECT_EQ(c.at(12, 7), kWhite);
    EXPECT_EQ(c.at(12, 8), kBlack);
    EXPECT_EQ(c.at(12, 9), kBlack);
    EXPECT_EQ(c.at(12, 10), kBlack);
    EXPECT_EQ(c.at(12, 11), kWhite);
    SelectObject(c.dc(), old);
    DeleteObject(wide);
}

TEST_F(LinesTest, NullPenDrawsNothingButMoves)
{
    Canvas c(20, 20);
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(NULL_PEN));
    MoveToEx(c.dc(), 0, 5, nullptr);
    EXPECT_TRUE(LineTo(c.dc(), 15, 5));
    EXPECT_EQ(c.count(kBlack), 0);
    POINT p;
    GetCurrentPositionEx(c.dc(), &p);
    EXPECT_EQ(p.x, 15);
    SelectObject(c.dc(), old);
}

TEST_F(LinesTest, LinesStayInsideTheClipWhateverTheirLength)
{
    Canvas c(50, 50);
    IntersectClipRect(c.dc(), 10, 10, 40, 40);
    MoveToEx(c.dc(), -100000, 20, nullptr);
    LineTo(c.dc(), 100000, 20);
    EXPECT_EQ(c.row(20, 0, 50), std::string(10, '.') + std::string(30, '#') + std::string(10, '.'));
    // A steep line millions of pixels long through the clip.
    MoveToEx(c.dc(), 25, -3000000, nullptr);
    LineTo(c.dc(), 26, 3000000);
    EXPECT_EQ(c.count(kBlack, RECT{0, 0, 50, 10}), 0);
    EXPECT_EQ(c.count(kBlack, RECT{0, 40, 50, 50}), 0);
    // Halfway down its course the line is at about x = 25.5, so rounding may pick column 25 or 26;
    // the box takes in both. One pixel in each of the 30 clip rows gives the minimum.
    EXPECT_GE(c.count(kBlack, RECT{24, 10, 27, 40}), 30);
}

// Ends far beyond any surface keep the line's slope, for one-pixel and wide pens.
TEST_F(LinesTest, FarEndPointsKeepTheSlope)
{
    for (int width : {1, 3}) {
        Canvas c(50, 50);
        HPEN pen = CreatePen(PS_SOLID, width, kBlack);
        HGDIOBJ old = SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 0, 0, nullptr);
        // Both ends fit a 32-bit int but their products do not, so the slope of one half survives
        // only with wider arithmetic. It puts row 10 at column 20 and row 20 at column 40.
        LineTo(c.dc(), 2000000000, 1000000000);
        EXPECT_EQ(c.at(20, 10), kBlack) << width;
        EXPECT_EQ(c.at(40, 20), kBlack) << width;
        EXPECT_EQ(c.at(40, 30), kWhite) << width;
        EXPECT_EQ(c.at(20, 30), kWhite) << width;
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
}

TEST_F(LinesTest, SixteenBitMoveToReturnsThePreviousPosition)
{
    Canvas c;
    MoveToEx(c.dc(), 12, 34, nullptr);
    DWORD old = MoveTo(c.dc(), -1, 7);
    // The old position comes back packed, x in the low word and y in the high word. The cast to
    // SHORT restores the sign, so that -1 does not read as 65535.
    EXPECT_EQ(SHORT(LOWORD(old)), 12);
    EXPECT_EQ(SHORT(HIWORD(old)), 34);
    old = MoveTo(c.dc(), 0, 0);
    EXPECT_EQ(SHORT(LOWORD(old)), -1);
    // A bad handle gives 0, which is also the packed form of position (0, 0).
    EXPECT_EQ(MoveTo(make_handle<HDC>(0x7777), 1, 1), 0u);
}

TEST_F(LinesTest, LinesFollowTheMappingMode)
{
    Canvas c(120, 120);
    SetMapMode(c.dc(), MM_HIMETRIC);
    SetViewportOrgEx(c.dc(), 0, 100, nullptr);
    // One inch along y upward from the origin: device rows 100 down to 5.
    MoveToEx(c.dc(), 0, 0, nullptr);
    LineTo(c.dc(), 0, 2540);
    EXPECT_EQ(c.at(0, 99), kBlack);
    EXPECT_EQ(c.at(0, 5), kBlack);
    EXPECT_EQ(c.at(0, 4), kWhite);
    // 2540 units are 96 pixels, so the line ends at row 100 - 96 = 4, which is left out; rows 5 to
    // 100 are set.
    EXPECT_EQ(c.count(kBlack), 96);
}

}  // namespace
}  // namespace winplat::gdi::testing
