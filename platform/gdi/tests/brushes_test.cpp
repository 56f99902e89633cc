/*
 * Checks hatched, solid and hollow brushes by painting on a small Canvas through its DC and then
 * comparing single pixels, rows or pixel counts. The expected values rest on the hatch cell: a
 * vertical line is column 4 and a horizontal line is row 3 of each 8 x 8 cell, counted from the
 * anchor. The last test draws on a Cairo recording surface instead and replays it into a Canvas,
 * since pixels can be read only there.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using BrushesTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);
const COLORREF kBlue = RGB(0, 0, 255);

// One 8 x 8 cell of each hatch at the device origin, '#' for the hatch colour:
// the cells the reference GDI paints.
TEST_F(BrushesTest, HatchStylesRepeatEveryEightPixels)
{
    struct Case {
        int style;
        const char* cell[8];
    };
    const Case cases[] = {
        {HS_HORIZONTAL, {"........", "........", "........", "########", "........", "........", "........", "........"}},
        {HS_VERTICAL, {"....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#...", "....#..."}},
        {HS_FDIAGONAL, {"#.......", ".#......", "..#.....", "...#....", "....#...", ".....#..", "......#.", ".......#"}},
        {HS_BDIAGONAL, {".......#", "......#.", ".....#..", "....#...", "...#....", "..#.....", ".#......", "#......."}},
        {HS_CROSS, {"....#...", "....#...", "....#...", "########", "....#...", "....#...", "....#...", "....#..."}},
        {HS_DIAGCROSS, {"#......#", ".#....#.", "..#..#..", "...##...", "...##...", "..#..#..", ".#....#.", "#......#"}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.style);
        // Three cells each way, so the loop sees the repeat and not just one cell: row 11 must
        // equal cell[3] written three times.
        Canvas c(24, 24);
        HBRUSH hatch = CreateHatchBrush(t.style, kRed);
        RECT all{0, 0, 24, 24};
        FillRect(c.dc(), &all, hatch);
        for (int y = 0; y < 24; ++y)
            EXPECT_EQ(c.row(y, 0, 24, kRed), std::string(t.cell[y % 8]) + t.cell[y % 8] + t.cell[y % 8]) << y;
        DeleteObject(hatch);
    }
    // Style 6 lies one past HS_DIAGCROSS and must give a null handle, not some default hatch.
    EXPECT_EQ(CreateHatchBrush(6, kRed), nullptr);
}

TEST_F(BrushesTest, HatchGapsFollowTheBackgroundMode)
{
    // Blue is neither the hatch colour nor the background colour, so a painted gap can be told
    // from one left alone.
    Canvas c(16, 16, kBlue);
    HBRUSH hatch = CreateHatchBrush(HS_HORIZONTAL, kRed);
    RECT all{0, 0, 16, 16};
    SetBkColor(c.dc(), kBlack);
    FillRect(c.dc(), &all, hatch);
    EXPECT_EQ(c.at(0, 3), kRed);
    EXPECT_EQ(c.at(0, 0), kBlack) << "OPAQUE paints the gaps in the background colour";
    // Wipes the black gaps of the first fill, which a transparent fill would leave showing at (0,
    // 0).
    c.clear(kBlue);
    SetBkMode(c.dc(), TRANSPARENT);
    FillRect(c.dc(), &all, hatch);
    EXPECT_EQ(c.at(0, 3), kRed);
    EXPECT_EQ(c.at(0, 0), kBlue) << "TRANSPARENT leaves them";
    DeleteObject(hatch);
}

TEST_F(BrushesTest, HatchIsAnchoredAtTheDeviceOriginAndBrushOrigin)
{
    HBRUSH hatch = CreateHatchBrush(HS_VERTICAL, kRed);
    {
        // Logical coordinates move the rectangle, not the pattern.
        Canvas c(24, 8);
        SetWindowOrgEx(c.dc(), 3, 0, nullptr);
        // Logical x 3 is device 0 here, so the fill covers the whole canvas while the lines stay
        // at device columns 4 and 12.
        RECT r{3, 0, 27, 8};
        FillRect(c.dc(), &r, hatch);
        EXPECT_EQ(c.row(0, 0, 16, kRed), "....#.......#...");
    }
    {
        Canvas c(24, 8);
        // Starts at -1 so that the 0 expected below can only come from the call.
        POINT old{-1, -1};
        EXPECT_TRUE(SetBrushOrgEx(c.dc(), 2, 0, &old));
        EXPECT_EQ(old.x, 0);
        POINT now;
        EXPECT_TRUE(GetBrushOrgEx(c.dc(), &now));
        EXPECT_EQ(now.x, 2);
        RECT r{0, 0, 24, 8};
        FillRect(c.dc(), &r, hatch);
        // A brush origin of 2 moves the lines from columns 4 and 12 to 6 and 14.
        EXPECT_EQ(c.row(0, 0, 16, kRed), "......#.......#.");
    }
    {
        // A child window's DC: device (0, 0) is surface (3, 0).
        Canvas c(24, 8, kWhite, POINT{3, 0});
        RECT r{0, 0, 20, 8};
        FillRect(c.dc(), &r, hatch);
        // The anchor is device 0, not surface 0, so device columns 4 and 12 show up at surface
        // columns 7 and 15.
        EXPECT_EQ(c.row(0, 0, 16, kRed), ".......#.......#");
    }
    DeleteObject(hatch);
}

TEST_F(BrushesTest, HatchedBrushesFillFiguresAndRegions)
{
    Canvas c(32, 32);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    SelectObject(c.dc(), hatch);
    // With no outline, the pixels tested below come from the brush alone.
    SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 0, 0, 17, 17);
    EXPECT_EQ(c.at(4, 0), kRed);
    // Row 11 is row 3 of the second cell (11 % 8), so the horizontal line passes here.
    EXPECT_EQ(c.at(0, 11), kRed);
    EXPECT_EQ(c.at(1, 1), kWhite);
    EXPECT_EQ(c.at(4, 20), kWhite) << "outside the rectangle";
    c.clear(kWhite);
    Ellipse(c.dc(), 0, 0, 33, 33);
    EXPECT_EQ(c.at(12, 16), kRed);
    // (4, 3) lies on both lines of the cross, so only the shape keeps it white: it is about 17.7
    // pixels from the centre, and the radius is about 16.
    EXPECT_EQ(c.at(4, 3), kWhite) << "outside the ellipse";
    // GDI does not delete an object that is still selected, so the hatch leaves the DC before
    // DeleteObject.
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(hatch);
}

TEST_F(BrushesTest, CreateBrushIndirectStyles)
{
    LOGBRUSH solid{BS_SOLID, kRed, 0}, hollow{BS_HOLLOW, kRed, 0}, hatched{BS_HATCHED, kRed, HS_VERTICAL};
    HBRUSH s = CreateBrushIndirect(&solid), n = CreateBrushIndirect(&hollow), h = CreateBrushIndirect(&hatched);
    ASSERT_NE(h, nullptr);
    Canvas c(8, 8);
    RECT all{0, 0, 8, 8};
    // The order matters on this one canvas: the hollow brush must leave all 64 pixels white, the
    // hatch then adds one column of 8, and the solid brush covers everything last.
    FillRect(c.dc(), &all, n);
    EXPECT_EQ(c.count(kWhite), 64);
    FillRect(c.dc(), &all, h);
    EXPECT_EQ(c.count(kRed), 8);
    FillRect(c.dc(), &all, s);
    EXPECT_EQ(c.count(kRed), 64);
    LOGBRUSH back;
    EXPECT_EQ(GetObject(h, sizeof back, &back), int(sizeof back));
    EXPECT_EQ(back.lbHatch, ULONG_PTR(HS_VERTICAL));
    for (HBRUSH b : {s, n, h})
        DeleteObject(b);
}

}  // namespace
}  // namespace winplat::gdi::testing

namespace winplat::gdi::testing {
namespace {

// A printer-like device draws brushes through Cairo: a recording surface stands in
// for one and is replayed into pixels.
TEST_F(BrushesTest, DevicesWithoutPixelAccessPaintHatchesClipsAndInversions)
{
    cairo_rectangle_t extents{0, 0, 24, 24};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.width = caps.height = 24;
    HDC dc = create_dc(recording, POINT{0, 0}, RECT{0, 0, 24, 24}, 0, caps);
    ASSERT_TRUE(dc);
    RECT all{0, 0, 24, 24};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    HRGN ring = CreateRectRgn(0, 0, 24, 24);
    HRGN hole = CreateRectRgn(8, 8, 16, 16);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    SelectClipRgn(dc, ring);
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kRed);
    FillRect(dc, &all, hatch);
    SelectClipRgn(dc, nullptr);
    // Covers one gap row and one line row of the hatch, so the inversion is checked on white (row
    // 2) and on red (row 3).
    HRGN corner = CreateRectRgn(0, 2, 2, 4);
    InvertRgn(dc, corner);
    EXPECT_TRUE(DeleteDC(dc));

    Canvas c(24, 24);
    c.replay(recording);
    cairo_surface_destroy(recording);
    // Starts at column 2 because the inversion changed the first two pixels of this row.
    EXPECT_EQ(c.row(3, 2, 24, kRed), std::string(22, '#'));
    EXPECT_EQ(c.row(5, 0, 8, kRed), "....#...");
    // Column 12 and row 11 are both hatch lines, so this pixel would be red if the clip were
    // ignored.
    EXPECT_EQ(c.at(12, 11), kWhite) << "the hole of the clip";
    EXPECT_EQ(c.at(0, 2), kBlack) << "white inverted";
    EXPECT_EQ(c.at(0, 3), RGB(0, 255, 255)) << "red inverted";
    for (HGDIOBJ h : {(HGDIOBJ)ring, (HGDIOBJ)hole, (HGDIOBJ)corner, (HGDIOBJ)hatch})
        DeleteObject(h);
}

}  // namespace
}  // namespace winplat::gdi::testing
