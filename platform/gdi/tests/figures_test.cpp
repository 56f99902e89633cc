/*
 * Draws filled, outlined, inverted and dotted rectangles and single pixels on small in-memory
 * canvases, then checks exact pixel counts, row patterns and ink bounds. Most checks rest on the
 * rule that a rectangle's right and bottom edges lie outside it. Brushes made by a test are taken
 * out of the DC, if they were selected, and then deleted, since the fixture compares the number of
 * live objects at the end.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using FiguresTest = GdiTest;

// Neither colour is the canvas's white or the outline's black, so filled pixels can be counted
// apart from both.
const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kGrey = RGB(128, 128, 128);

TEST_F(FiguresTest, FillRectLeavesOutTheRightAndBottomEdges)
{
    Canvas c(10, 10);
    HBRUSH red = CreateSolidBrush(kRed);
    RECT r{2, 2, 5, 5};
    EXPECT_TRUE(FillRect(c.dc(), &r, red));
    // Columns and rows 2 to 4 are filled, 3 * 3 = 9 pixels.
    EXPECT_EQ(c.count(kRed), 9);
    EXPECT_EQ(describe(c.ink()), describe(RECT{2, 2, 5, 5}));
    DeleteObject(red);
}

TEST_F(FiguresTest, FillRectTakesSystemColourValuesAndStockBrushes)
{
    Canvas c(10, 10);
    RECT r{0, 0, 4, 4};
    // A system colour index plus one may stand in for a brush handle; the added one keeps index 0
    // from looking like a null handle.
    EXPECT_TRUE(FillRect(c.dc(), &r, (HBRUSH)(COLOR_HIGHLIGHT + 1)));
    EXPECT_EQ(c.at(0, 0), GetSysColor(COLOR_HIGHLIGHT));
    r = RECT{4, 4, 8, 8};
    EXPECT_TRUE(FillRect(c.dc(), &r, (HBRUSH)GetStockObject(LTGRAY_BRUSH)));
    EXPECT_EQ(c.at(5, 5), RGB(192, 192, 192));
    // A null brush paints nothing; a pen is no brush.
    r = RECT{0, 0, 10, 10};
    EXPECT_TRUE(FillRect(c.dc(), &r, (HBRUSH)GetStockObject(NULL_BRUSH)));
    EXPECT_FALSE(FillRect(c.dc(), &r, (HBRUSH)GetStockObject(BLACK_PEN)));
    // This pixel lies outside both earlier fills, so white shows that neither of the last two
    // calls painted.
    EXPECT_EQ(c.at(9, 9), kWhite);
}

TEST_F(FiguresTest, RectangleOutlinesWithThePenAndFillsWithTheBrush)
{
    Canvas c(20, 20);
    HBRUSH grey = CreateSolidBrush(kGrey);
    HGDIOBJ old = SelectObject(c.dc(), grey);
    EXPECT_TRUE(Rectangle(c.dc(), 2, 3, 8, 9));
    EXPECT_EQ(describe(c.ink()), describe(RECT{2, 3, 8, 9}));
    EXPECT_EQ(c.row(3, 2, 8), "######");
    EXPECT_EQ(c.row(8, 2, 8), "######");
    // row() marks only black, so the grey interior shows as dots.
    EXPECT_EQ(c.row(5, 2, 8), "#....#");
    // The 6 by 6 box loses one pixel on each side to the outline, leaving 4 by 4.
    EXPECT_EQ(c.count(kGrey), 4 * 4);

    // Without a pen the filled area is one pixel smaller in both directions.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    // The first outline reached column 7 and row 8 and would spoil the smaller bounds expected
    // next.
    c.clear(kWhite);
    Rectangle(c.dc(), 2, 3, 8, 9);
    EXPECT_EQ(describe(c.ink()), describe(RECT{2, 3, 7, 8}));
    EXPECT_EQ(c.count(kGrey), 5 * 5);

    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    // The grey brush has to leave the DC before it is deleted.
    SelectObject(c.dc(), old);
    DeleteObject(grey);
}

TEST_F(FiguresTest, FrameRectDrawsAOnePixelBorder)
{
    Canvas c(10, 10);
    RECT r{1, 1, 6, 5};
    EXPECT_TRUE(FrameRect(c.dc(), &r, (HBRUSH)GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(c.row(1, 0, 7), ".#####.");
    EXPECT_EQ(c.row(2, 0, 7), ".#...#.");
    // Row 4 is the last one inside a bottom of 5, so it closes the frame.
    EXPECT_EQ(c.row(4, 0, 7), ".#####.");
    EXPECT_EQ(c.row(5, 0, 7), ".......");
}

TEST_F(FiguresTest, InvertAndFocusRectanglesUndoThemselves)
{
    Canvas c(12, 12);
    RECT r{1, 1, 9, 7};
    InvertRect(c.dc(), &r);
    // All 48 white pixels of the 8 by 6 area turn black, and a second inversion brings them back.
    EXPECT_EQ(c.count(kBlack), 8 * 6);
    InvertRect(c.dc(), &r);
    EXPECT_EQ(c.count(kBlack), 0);

    DrawFocusRect(c.dc(), &r);
    // The border alternates by pixel: on the left side (1, 1) and (1, 3) are black and (1, 2)
    // stays white.
    EXPECT_EQ(c.row(1, 1, 9), "#.#.#.#.");
    EXPECT_EQ(c.at(1, 2), kWhite);
    EXPECT_EQ(c.at(1, 3), kBlack);
    // This rectangle is the interior without its one-pixel border.
    EXPECT_EQ(c.count(kBlack, RECT{2, 2, 8, 6}), 0);
    DrawFocusRect(c.dc(), &r);
    EXPECT_EQ(c.count(kBlack), 0);
}

TEST_F(FiguresTest, SetPixelAndGetPixelRespectTheClip)
{
    Canvas c(10, 10);
    EXPECT_EQ(SetPixel(c.dc(), 3, 4, kRed), kRed);
    EXPECT_EQ(GetPixel(c.dc(), 3, 4), kRed);
    EXPECT_EQ(c.at(3, 4), kRed);
    // Palette flags are not part of the colour.
    EXPECT_EQ(SetPixel(c.dc(), 5, 5, PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
    IntersectClipRect(c.dc(), 0, 0, 3, 3);
    EXPECT_EQ(SetPixel(c.dc(), 4, 4, kRed), CLR_INVALID);
    // The pixel was set to red earlier, but reading through the DC fails once the clip excludes
    // it.
    EXPECT_EQ(GetPixel(c.dc(), 3, 4), CLR_INVALID);
    EXPECT_EQ(SetPixel(c.dc(), -1, 0, kRed), CLR_INVALID);
    // at() reads the surface memory and ignores the clip, so it shows that the rejected write
    // changed nothing.
    EXPECT_EQ(c.at(4, 4), kWhite);
}

// Empty, inverted and huge rectangles: defined results, nothing outside the surface.
TEST_F(FiguresTest, AbsurdRectanglesHaveDefinedResults)
{
    struct Case {
        RECT r;
        int filled;
    };
    // The counts are for a 20 by 20 surface: 400 is all of it, and a box starting at (15, 15)
    // leaves 5 * 5 = 25.
    const Case cases[] = {
        {{3, 3, 3, 8}, 0},                        // no width
        {{5, 5, 2, 2}, 9},                        // inverted: filled as (2, 2, 5, 5)
        {{-100000, -100000, 100000, 100000}, 400},  // covers the surface
        {{15, 15, 100000, 100000}, 25},
        {{-5, -5, -1, -1}, 0},                    // wholly outside
    };
    for (const Case& k : cases) {
        Canvas c(20, 20);
        HBRUSH red = CreateSolidBrush(kRed);
        FillRect(c.dc(), &k.r, red);
        EXPECT_EQ(c.count(kRed), k.filled) << describe(k.r);
        c.clear(kWhite);
        HGDIOBJ old = SelectObject(c.dc(), red);
        // Only success is checked here, even for rectangles that are empty or wholly outside.
        EXPECT_TRUE(Rectangle(c.dc(), k.r.left, k.r.top, k.r.right, k.r.bottom));
        SelectObject(c.dc(), old);
        DeleteObject(red);
    }
}

TEST_F(FiguresTest, NullRectanglePointersFail)
{
    Canvas c;
    // The brush is valid, so the null rectangle alone must cause the failure.
    EXPECT_FALSE(FillRect(c.dc(), nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH)));
    EXPECT_FALSE(FrameRect(c.dc(), nullptr, (HBRUSH)GetStockObject(BLACK_BRUSH)));
    EXPECT_FALSE(InvertRect(c.dc(), nullptr));
    EXPECT_FALSE(DrawFocusRect(c.dc(), nullptr));
}

}  // namespace
}  // namespace winplat::gdi::testing
