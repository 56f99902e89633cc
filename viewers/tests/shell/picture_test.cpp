// The picture on the screen: at its true size for the screen's resolution, centred
// in the client area and re-centred after a resize; Ostrel's turned counter-clockwise,
// Brannic's upright, as the red mark in the picture's top-left corner shows.
#include <cmath>

#include <fstream>

#include "tests/emf/emf_bytes.h"
#include "viewer_fixture.h"

namespace viewer_testing {
namespace {

using ViewerPictureTest = ViewerTest;

struct Box {
    double left = 0, top = 0, right = 0, bottom = 0;
    int count = 0;
    double sx = 0, sy = 0;  // sums, for the centroid
};

// The bounding box (and centroid) of the client pixels that pass a test.
template <typename Pred>
Box find_pixels(const ClientPixels& p, Pred pred)
{
    Box b;
    b.left = p.width;
    b.top = p.height;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            COLORREF c = p.at(x, y);
            if (!pred(GetRValue(c), GetGValue(c), GetBValue(c)))
                continue;
            b.left = std::min<double>(b.left, x);
            b.top = std::min<double>(b.top, y);
            b.right = std::max<double>(b.right, x + 1);
            b.bottom = std::max<double>(b.bottom, y + 1);
            b.sx += x + 0.5;
            b.sy += y + 0.5;
            ++b.count;
        }
    return b;
}

bool black(int r, int g, int b) { return r < 80 && g < 80 && b < 80; }
bool mark_red(int r, int g, int b) { return r > 170 && g < 70 && b < 70; }
bool bitmap_navy(int r, int g, int b) { return RGB(r, g, b) == PELLUM_BITMAP_NAVY; }

// Where a point of the picture (0.01 mm from the frame's centre, y upward) lands on
// the screen, for a client area cx by cy at dpi.
void on_screen(double x, double y, int cx, int cy, int dpi, double* px, double* py)
{
#ifdef VIEWER_ROTATED
    double c = std::cos(VIEWER_ANGLE), s = std::sin(VIEWER_ANGLE);
    double rx = x * c - y * s, ry = x * s + y * c;
#else
    double rx = x, ry = y;
#endif
    *px = cx / 2.0 + rx * dpi / 2540.0;
    *py = cy / 2.0 - ry * dpi / 2540.0;
}

// The border on the frame's edges: its four corners span the picture's extent.
void expect_frame(const ClientPixels& p, int dpi, const std::string& what)
{
    double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
    for (double sx : {-1.0, 1.0})
        for (double sy : {-1.0, 1.0}) {
            double px, py;
            on_screen(sx * PELLUM_WIDTH / 2, sy * PELLUM_HEIGHT / 2, p.width, p.height, dpi, &px, &py);
            left = std::min(left, px), right = std::max(right, px);
            top = std::min(top, py), bottom = std::max(bottom, py);
        }
    Box border = find_pixels(p, black);
    EXPECT_NEAR(border.right - border.left, right - left, 1.5) << what;
    EXPECT_NEAR(border.bottom - border.top, bottom - top, 1.5) << what;
    EXPECT_NEAR((border.left + border.right) / 2, p.width / 2.0, 1.0) << what << ": centred across";
    EXPECT_NEAR((border.top + border.bottom) / 2, p.height / 2.0, 1.0) << what << ": centred down";
#ifndef VIEWER_ROTATED
    // The border is one pixel wide: the frame runs from the left line to the right one.
    EXPECT_NEAR(border.right - 1 - border.left, PELLUM_WIDTH * dpi / 2540.0, 1.0) << what << ": the frame's width";
    EXPECT_NEAR(border.bottom - 1 - border.top, PELLUM_HEIGHT * dpi / 2540.0, 1.0) << what << ": the frame's height";
#endif
}

void expect_picture(HWND hwnd, int dpi, const std::string& what)
{
    ClientPixels p = capture_client(hwnd);
    ASSERT_GT(p.width, 0) << what;
    EXPECT_EQ(p.width, cxClient) << what;
    EXPECT_EQ(p.height, cyClient) << what;
    expect_frame(p, dpi, what);

    // The red mark, at the picture's top-left corner before any turning.
    double mx = PELLUM_MARK_INSET + PELLUM_MARK_SIDE / 2.0 - PELLUM_WIDTH / 2.0;
    double my = PELLUM_HEIGHT / 2.0 - (PELLUM_MARK_INSET + PELLUM_MARK_SIDE / 2.0);
    double ex, ey;
    on_screen(mx, my, p.width, p.height, dpi, &ex, &ey);
    Box mark = find_pixels(p, mark_red);
    ASSERT_GT(mark.count, 0) << what;
    EXPECT_NEAR(mark.sx / mark.count, ex, 1.5) << what << ": the mark across";
    EXPECT_NEAR(mark.sy / mark.count, ey, 1.5) << what << ": the mark down";

    // The small bitmap: its navy diagonals cross at its centre.
    double bx = PELLUM_BITMAP_LEFT + PELLUM_BITMAP_SIDE / 2.0 - PELLUM_WIDTH / 2.0;
    double by = PELLUM_HEIGHT / 2.0 - (PELLUM_BITMAP_TOP + PELLUM_BITMAP_SIDE / 2.0);
    on_screen(bx, by, p.width, p.height, dpi, &ex, &ey);
    Box navy = find_pixels(p, bitmap_navy);
    ASSERT_GT(navy.count, 0) << what;
    EXPECT_NEAR(navy.sx / navy.count, ex, 1.5) << what << ": the bitmap across";
    EXPECT_NEAR(navy.sy / navy.count, ey, 1.5) << what << ": the bitmap down";
    // Turned, the square's box grows by |cos| + |sin| of the angle.
#ifdef VIEWER_ROTATED
    double grow = std::fabs(std::cos(VIEWER_ANGLE)) + std::fabs(std::sin(VIEWER_ANGLE));
#else
    double grow = 1;
#endif
    EXPECT_NEAR(navy.right - navy.left, PELLUM_BITMAP_SIDE * dpi / 2540.0 * grow, 2.0) << what << ": the bitmap's width";
    EXPECT_NEAR(navy.bottom - navy.top, PELLUM_BITMAP_SIDE * dpi / 2540.0 * grow, 2.0) << what << ": its height";
}

TEST_F(ViewerPictureTest, TrueSizeCentredAtTwoResolutionsAndAfterAResize)
{
    for (int dpi : {96, 120}) {
        use_screen(dpi);
        HWND hwnd = open_window(1000, 800);
        ASSERT_TRUE(hwnd);
        expect_picture(hwnd, dpi, std::to_string(dpi) + " dpi, 1000 x 800");
        winplat::test::desktop_resize(hwnd, 780, 720);
        pump();
        expect_picture(hwnd, dpi, std::to_string(dpi) + " dpi, resized to 780 x 720");
        DestroyWindow(hwnd);
    }
}

TEST_F(ViewerPictureTest, FrameAwayFromTheOriginIsPlacedByItsSizeAlone)
{
    // A picture of the bundled one's size whose frame starts at (15 mm, 25 mm) of its
    // own coordinates, with a one-pixel border on the frame's edges.
    const RECT frame = {1500, 2500, 1500 + PELLUM_WIDTH, 2500 + PELLUM_HEIGHT};
    HDC mdc = CreateEnhMetaFileA(nullptr, "pellum.emf", &frame, nullptr);
    ASSERT_TRUE(mdc);
    SetMapMode(mdc, MM_HIMETRIC);
    HPEN pen = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(mdc, pen);
    HGDIOBJ old_brush = SelectObject(mdc, GetStockObject(NULL_BRUSH));
    Rectangle(mdc, frame.left, -frame.top, frame.right, -frame.bottom);
    SelectObject(mdc, old_pen);
    SelectObject(mdc, old_brush);
    DeleteObject(pen);
    HENHMETAFILE written = CloseEnhMetaFile(mdc);
    ASSERT_TRUE(written);
    DeleteEnhMetaFile(written);

    HWND hwnd = open_window(1000, 800);
    ASSERT_TRUE(hwnd);
    expect_frame(capture_client(hwnd), 96, "a frame at (1500, 2500)");
}

// Frames no drawing program would write: empty, or as large as a LONG allows.
// The picture is a red square filling its reference device's middle.
TEST_F(ViewerPictureTest, DegenerateFramesDrawNothingOrArePlacedWithoutOverflow)
{
    const LONG kMin = -2147483647 - 1, kMax = 2147483647;
    const struct {
        const char* what;
        winplat::testing::EmfFrame frame;
        bool centre_red;  // the picture's middle lands in the window's
    } cases[] = {
        {"empty frame", {0, 0, 0, 0}, false},
        {"no width", {0, 0, 0, 8000}, false},
        {"no height", {0, 0, 12000, 0}, false},
        {"the whole range of a LONG", {kMin, kMin, kMax, kMax}, true},
        {"near the largest LONG", {kMax - 12000, kMax - 8000, kMax, kMax}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_screen(96);
        winplat::testing::EmfBytes b(c.frame, 1000, 250, 2);
        b.record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(255, 0, 0), 0});
        b.record(EMR_SELECTOBJECT, {1});
        b.record(EMR_SELECTOBJECT, {0x80000000u | NULL_PEN});
        // The frame's middle in reference pixels, 0.04 to the 0.01 mm.
        double mx = (double(c.frame.left) + c.frame.right) / 2 * 0.04;
        double my = (double(c.frame.top) + c.frame.bottom) / 2 * 0.04;
        double side = std::max(1.0, (double(c.frame.right) - c.frame.left) * 0.04 / 4);
        b.record(EMR_RECTANGLE, {uint32_t(int32_t(mx - side)), uint32_t(int32_t(my - side)),
                                 uint32_t(int32_t(mx + side)), uint32_t(int32_t(my + side))});
        std::vector<uint8_t> bytes = b.bytes();
        std::ofstream("pellum.emf", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

        HWND hwnd = open_window(600, 400);
        ASSERT_TRUE(hwnd);
        ClientPixels p = capture_client(hwnd);
        int red = p.count(RECT{0, 0, p.width, p.height}, RGB(255, 0, 0));
        if (c.centre_red) {
            EXPECT_EQ(p.at(p.width / 2, p.height / 2), RGB(255, 0, 0));
        } else {
            EXPECT_EQ(red, 0);
        }
        DestroyWindow(hwnd);
    }
}

}  // namespace
}  // namespace viewer_testing
