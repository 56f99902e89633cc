/*
 * Checks the device context itself: its saved states, clip and origin, its attributes and
 * capabilities, and how calls fail on handles that are not valid. Most of the drawing goes to a
 * Canvas, but some tests build a Cairo surface, wrap it in a DC, delete the DC and only then read
 * or replay the surface, which they destroy themselves. Handles of deleted DCs are used on purpose
 * to see that they are refused.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using DcTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

TEST_F(DcTest, SaveAndRestoreWalkTheStateStack)
{
    Canvas c;
    HDC dc = c.dc();
    SetTextColor(dc, RGB(1, 1, 1));
    // SaveDC returns the new depth of the stack, so the first state is number 1.
    EXPECT_EQ(SaveDC(dc), 1);
    SetTextColor(dc, RGB(2, 2, 2));
    SetMapMode(dc, MM_LOMETRIC);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(dc, pen);
    EXPECT_EQ(SaveDC(dc), 2);
    SetTextColor(dc, RGB(3, 3, 3));
    EXPECT_EQ(SaveDC(dc), 3);

    // Relative: the latest state.
    EXPECT_TRUE(RestoreDC(dc, -1));
    // Nothing changed since the third SaveDC, so the colour stays the same; the call only takes
    // that state off the stack.
    EXPECT_EQ(GetTextColor(dc), RGB(3, 3, 3));
    // Absolute: the state SaveDC numbered 1, dropping every later one.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_EQ(GetTextColor(dc), RGB(1, 1, 1));
    EXPECT_EQ(GetMapMode(dc), MM_TEXT);
    // The restore also put the stock pen back, which frees the created pen for the DeleteObject at
    // the end.
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), GetStockObject(BLACK_PEN));
    // Restoring state 1 used it up as well, so the stack is empty, and the next SaveDC counts from
    // 1 again.
    EXPECT_FALSE(RestoreDC(dc, -1));
    EXPECT_EQ(SaveDC(dc), 1);

    // Levels that do not exist.
    for (int bad : {0, 2, -2, 100})
        EXPECT_FALSE(RestoreDC(dc, bad)) << bad;
    // The refused levels must not have disturbed the one saved state.
    EXPECT_TRUE(RestoreDC(dc, 1));
    EXPECT_TRUE(DeleteObject(pen));
}

TEST_F(DcTest, RestoredClipAndTransformTakeEffect)
{
    Canvas c(20, 20);
    HDC dc = c.dc();
    SaveDC(dc);
    IntersectClipRect(dc, 0, 0, 5, 5);
    SetViewportOrgEx(dc, 3, 0, nullptr);
    RestoreDC(dc, -1);
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // A clip left behind would allow at most 25 pixels, and an origin left at 3 would miss three
    // columns, giving 340.
    EXPECT_EQ(c.count(kBlack), 400);
}

TEST_F(DcTest, OriginAndClipPlaceAChildAreaInItsSurface)
{
    // Cairo clears a new image surface to zero, so pixels the DC never touched read as 0 below.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 40, 40);
    // The origin and the clip are both in surface pixels: the area covers columns 10 to 29 and
    // rows 5 to 24.
    HDC dc = create_surface_dc(s, POINT{10, 5}, RECT{10, 5, 30, 25}, make_handle<HWND>(77));
    ASSERT_TRUE(dc);
    EXPECT_EQ(dc_surface(dc), s);
    EXPECT_EQ(handle_value(dc_owner(dc)), 77u);
    RECT r{0, 0, 100, 100};
    FillRect(dc, &r, (HBRUSH)GetStockObject(WHITE_BRUSH));
    RECT box;
    EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
    // The same clip seen from the DC, whose device (0, 0) is surface (10, 5).
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 20, 20}));

    // Opens the clip to the whole surface, so device (-10, -5), which is surface (0, 0), can be
    // painted although it lies outside the child area.
    set_surface_clip(dc, RECT{0, 0, 40, 40});
    SetPixel(dc, -10, -5, kRed);
    EXPECT_TRUE(delete_surface_dc(dc));
    // The first call ended the handle, so a second must fail and not release anything twice.
    EXPECT_FALSE(delete_surface_dc(dc));

    // Cairo asks for a flush before the pixel memory is read directly.
    cairo_surface_flush(s);
    const uint32_t* px = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    // The stride is in bytes and each pixel takes four, so this is the row length in pixels.
    int stride = cairo_image_surface_get_stride(s) / 4;
    EXPECT_EQ(px[5 * stride + 10] & 0xFFFFFF, 0xFFFFFFu);
    // Pixel (29, 24) is the last one inside; the next two checks step one row down and one column
    // right of the area.
    EXPECT_EQ(px[24 * stride + 29] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(px[25 * stride + 29] & 0xFFFFFF, 0u);
    EXPECT_EQ(px[5 * stride + 30] & 0xFFFFFF, 0u);
    // Red sits in the high byte of a Cairo pixel, whereas a COLORREF keeps it in the low byte.
    EXPECT_EQ(px[0] & 0xFFFFFF, 0xFF0000u);
    cairo_surface_destroy(s);
}

// Devices without pixel access (a printer's PDF surface) draw everything through
// Cairo; a recording surface stands in for one here and is replayed into pixels.
TEST_F(DcTest, SurfacesWithoutPixelAccessDrawThroughCairo)
{
    cairo_rectangle_t extents{0, 0, 60, 40};
    cairo_surface_t* recording = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, &extents);
    DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.width = 60;
    caps.height = 40;
    caps.dpi_x = caps.dpi_y = 300;
    HDC dc = create_dc(recording, POINT{0, 0}, RECT{0, 0, 60, 40}, 0, caps);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    RECT all{0, 0, 60, 40};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    MoveToEx(dc, 0, 9, nullptr);
    LineTo(dc, 10, 9);
    RECT box{20, 20, 30, 30};
    FillRect(dc, &box, (HBRUSH)GetStockObject(BLACK_BRUSH));
    SetBkMode(dc, TRANSPARENT);
    TextOut(dc, 35, 2, "Ab", 2);
    EXPECT_EQ(GetPixel(dc, 0, 9), CLR_INVALID);  // no pixels to read back
    EXPECT_TRUE(DeleteDC(dc));

    Canvas c(60, 40);
    c.replay(recording);
    cairo_surface_destroy(recording);
    // The line's end point is not painted: ten pixels from 0 to 9, then two empty ones.
    EXPECT_EQ(c.row(9, 0, 12), "##########..");
    EXPECT_EQ(c.count(kBlack, RECT{20, 20, 30, 30}), 100);
    // One pixel wider on each side with the same count, so no black spills over the edge of the
    // box.
    EXPECT_EQ(c.count(kBlack, RECT{19, 19, 31, 31}), 100);
    // Counts every pixel that is not white among the 500, so smoothed glyph edges count too. The
    // limit is low because the exact shape depends on the font.
    EXPECT_GT(25 * 20 - c.count(kWhite, RECT{35, 0, 60, 20}), 10);  // the text
}

TEST_F(DcTest, UnusableSurfacesGiveNoDC)
{
    EXPECT_FALSE(create_surface_dc(nullptr, POINT{0, 0}, RECT{0, 0, 1, 1}, 0));
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 10, 10);
    EXPECT_FALSE(create_surface_dc(a8, POINT{0, 0}, RECT{0, 0, 10, 10}, 0));
    cairo_surface_destroy(a8);
    // A negative width makes Cairo return a surface in an error state rather than a null pointer,
    // so a null test alone would not catch it.
    cairo_surface_t* broken = cairo_image_surface_create(CAIRO_FORMAT_RGB24, -5, 10);
    EXPECT_FALSE(create_surface_dc(broken, POINT{0, 0}, RECT{0, 0, 10, 10}, 0));
    cairo_surface_destroy(broken);
}

TEST_F(DcTest, StaleAndInvalidDCsFailAsWindowsFails)
{
    HDC stale;
    {
        Canvas c;
        // The Canvas dies at the end of this block and its DC with it; only the handle value lives
        // on.
        stale = c.dc();
    }
    const HDC bad[] = {stale, 0, make_handle<HDC>(0x1234)};
    // The other arguments are valid, so each failure comes from the DC alone. The value that
    // signals failure differs by call: CLR_INVALID, GDI_ERROR, ERROR, zero or null.
    for (HDC dc : bad) {
        RECT r{0, 0, 1, 1};
        POINT p{0, 0};
        TEXTMETRIC tm;
        EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(dc, OPAQUE), 0);
        EXPECT_EQ(SetTextAlign(dc, TA_LEFT), GDI_ERROR);
        EXPECT_EQ(SaveDC(dc), 0);
        EXPECT_FALSE(RestoreDC(dc, -1));
        EXPECT_FALSE(LineTo(dc, 1, 1));
        EXPECT_FALSE(Rectangle(dc, 0, 0, 1, 1));
        EXPECT_FALSE(FillRect(dc, &r, (HBRUSH)GetStockObject(BLACK_BRUSH)));
        EXPECT_FALSE(TextOut(dc, 0, 0, "x", 1));
        EXPECT_FALSE(GetTextMetrics(dc, &tm));
        EXPECT_EQ(DrawText(dc, "x", 1, &r, 0), 0);
        EXPECT_FALSE(LPtoDP(dc, &p, 1));
        EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_PEN)), nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 0);
        EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);
        EXPECT_EQ(IntersectClipRect(dc, 0, 0, 1, 1), ERROR);
        EXPECT_FALSE(DeleteDC(dc));
    }
}

TEST_F(DcTest, DeviceCapsReportTheScreen)
{
    DisplayMetrics m;
    m.width = 1280;
    m.height = 1024;
    m.dpi_x = 120;
    m.dpi_y = 120;
    m.width_mm = 271;
    m.height_mm = 217;
    m.bits_per_pixel = 24;
    // Set before the Canvas exists, so its DC is created with these metrics already in place. The
    // sizes agree with each other: 1280 pixels at 120 dpi are about 271 mm.
    set_display_metrics(m);
    Canvas c;
    struct Case {
        int index;
        int value;
    };
    const Case cases[] = {
        {HORZRES, 1280}, {VERTRES, 1024}, {LOGPIXELSX, 120}, {LOGPIXELSY, 120}, {HORZSIZE, 271},
        {VERTSIZE, 217}, {BITSPIXEL, 24},  {PLANES, 1},       {NUMCOLORS, -1},  {TECHNOLOGY, DT_RASDISPLAY},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetDeviceCaps(c.dc(), k.index), k.value) << k.index;
    EXPECT_TRUE(GetDeviceCaps(c.dc(), RASTERCAPS) & RC_BITBLT);
    EXPECT_EQ(GetDeviceCaps(c.dc(), 9999), 0);
    // Surface DCs are released by their owner, never by DeleteDC.
    EXPECT_FALSE(DeleteDC(c.dc()));
}

TEST_F(DcTest, AttributesKeepTheirLastValidValue)
{
    Canvas c;
    HDC dc = c.dc();
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    // 7 is no background mode; the call returns 0 and the mode set before it stays.
    EXPECT_EQ(SetBkMode(dc, 7), 0);
    EXPECT_EQ(GetBkMode(dc), TRANSPARENT);
    EXPECT_EQ(SetBkColor(dc, kRed), RGB(255, 255, 255));
    EXPECT_EQ(GetBkColor(dc), kRed);
    EXPECT_EQ(SetTextAlign(dc, TA_RIGHT | TA_BASELINE), UINT(TA_LEFT | TA_TOP));
    EXPECT_EQ(GetTextAlign(dc), UINT(TA_RIGHT | TA_BASELINE));
}

TEST_F(DcTest, ClipRegionsAndIntersections)
{
    Canvas c(20, 20);
    HDC dc = c.dc();
    EXPECT_EQ(IntersectClipRect(dc, 2, 2, 10, 10), SIMPLEREGION);
    EXPECT_EQ(IntersectClipRect(dc, 5, 5, 15, 15), SIMPLEREGION);
    RECT box;
    GetClipBox(dc, &box);
    EXPECT_EQ(describe(box), describe(RECT{5, 5, 10, 10}));
    // The clip is (5, 5, 10, 10) by now, and this rectangle does not touch it.
    EXPECT_EQ(IntersectClipRect(dc, 12, 12, 14, 14), NULLREGION);

    HRGN rgn = CreateRectRgn(0, 0, 4, 3);
    // Selecting replaces the empty clip instead of intersecting with it, so 4 x 3 = 12 pixels can
    // be painted again.
    EXPECT_EQ(SelectClipRgn(dc, rgn), SIMPLEREGION);
    EXPECT_TRUE(DeleteObject(rgn));  // the DC keeps its own copy
    RECT all{0, 0, 20, 20};
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.count(kBlack), 12);
    EXPECT_EQ(SelectClipRgn(dc, nullptr), SIMPLEREGION);
    FillRect(dc, &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    EXPECT_EQ(c.count(kBlack), 400);
}

}  // namespace
}  // namespace winplat::gdi::testing
