// Painting: update regions, erasing, BeginPaint clipping, child windows
// clipped to their parents, window and screen DCs.
#include <windows.h>
#include <winplat/test/user.h>

#include "tests/window/message_recorder.h"
#include "tests/window/screenshot.h"

namespace {

using namespace winplat::testing;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Paints its whole client area in the colour stored in GWL_USERDATA (0 paints
// nothing) and remembers the last PAINTSTRUCT.
PAINTSTRUCT g_last_paint;

// Records each message before handling it, so a WM_PAINT is logged ahead of the WM_ERASEBKGND that
// BeginPaint sends from inside it. Everything but WM_PAINT goes to DefWindowProcA, which does the
// erasing with the class brush.
LRESULT CALLBACK painter_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (MessageRecorder* r = MessageRecorder::current())
        r->record(h, m, w, l);
    if (m != WM_PAINT)
        return DefWindowProcA(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    // Copied because ps is local and the tests look at it after the paint is over.
    g_last_paint = ps;
    // Zero means no painting, yet black is also zero as a COLORREF. Callers therefore set bit
    // 0x01000000 and the mask removes it again: kBlue is 0xFF0000, is stored as 0x1FF0000 and
    // comes back as 0xFF0000.
    if (LONG colour = GetWindowLongA(h, GWL_USERDATA)) {
        RECT all;
        GetClientRect(h, &all);
        HBRUSH b = CreateSolidBrush(static_cast<COLORREF>(colour) & 0xFFFFFF);
        FillRect(dc, &all, b);
        DeleteObject(b);
    }
    EndPaint(h, &ps);
    return 0;
}

class PaintTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        red = CreateSolidBrush(kRed);
        WNDCLASSA wc{};
        wc.lpfnWndProc = painter_proc;
        wc.hbrBackground = red;
        wc.lpszClassName = "Painter";
        ASSERT_TRUE(RegisterClassA(&wc));
        // The outer size of 208 by 148 leaves a client area of 200 by 120, and the pixel counts in
        // the tests rest on that.
        main = CreateWindowA("Painter", "Paint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 208, 148, nullptr,
                             nullptr, nullptr, nullptr);
        ASSERT_TRUE(main);
        // Does the first paint now, so that each test starts with nothing left to update. The
        // flush then drops the messages of creation and first paint.
        UpdateWindow(main);
        rec.flush();
    }
    void TearDown() override
    {
        // The window goes before the brush because its class erases with that brush.
        DestroyWindow(main);
        DeleteObject(red);
        UserTest::TearDown();
    }

    // Takes r in client coordinates of main and turns its edges into a position and a size: {180,
    // 10, 240, 30} becomes a child 60 wide and 20 high at (180, 10). The child is destroyed along
    // with main.
    HWND child(RECT r, COLORREF colour)
    {
        HWND c = CreateWindowA("Painter", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, main, nullptr, nullptr, nullptr);
        SetWindowLongA(c, GWL_USERDATA, static_cast<LONG>(colour | 0x01000000));
        return c;
    }

    HBRUSH red = nullptr;
    HWND main = nullptr;
    MessageRecorder rec;
};

TEST_F(PaintTest, EraseFillsWithTheClassBrushAndFirstPaintCoversTheClient)
{
    RECT r;
    GetClientRect(main, &r);
    ASSERT_EQ(r.right, 200);
    ASSERT_EQ(r.bottom, 120);
    ClientPixels p = capture_client(main);
    EXPECT_EQ(p.count(r, kRed), 200 * 120);
}

TEST_F(PaintTest, InvalidateWithAndWithoutErase)
{
    struct Case {
        BOOL erase;
        bool expect_erase;
    };
    for (Case c : {Case{FALSE, false}, Case{TRUE, true}}) {
        SCOPED_TRACE(c.erase);
        rec.flush();
        RECT area{10, 20, 30, 40};
        // Only the erase flag differs between the two rounds. With TRUE, BeginPaint sends one
        // WM_ERASEBKGND; with FALSE it sends none, but the paint itself still happens.
        InvalidateRect(main, &area, c.erase);
        UpdateWindow(main);
        EXPECT_EQ(rec.count(WM_ERASEBKGND), c.expect_erase ? 1 : 0);
        EXPECT_EQ(rec.count(WM_PAINT), 1);
        EXPECT_TRUE(EqualRect(&g_last_paint.rcPaint, &area));
        EXPECT_FALSE(g_last_paint.fErase);  // erased by DefWindowProc, or not asked for
    }
    // Two invalidations make one paint of their union.
    rec.flush();
    RECT a{0, 0, 10, 10}, b{50, 60, 70, 80};
    InvalidateRect(main, &a, FALSE);
    InvalidateRect(main, &b, FALSE);
    UpdateWindow(main);
    EXPECT_EQ(rec.count(WM_PAINT), 1);
    // rcPaint is the box around the whole update region, so it also spans the gap between a and b:
    // from (0, 0) to (70, 80).
    RECT both{0, 0, 70, 80};
    EXPECT_TRUE(EqualRect(&g_last_paint.rcPaint, &both));
}

TEST_F(PaintTest, BeginPaintClipsToTheUpdateRegion)
{
    // Changing the stored colour repaints nothing by itself. The window stays red until the
    // invalidated square is painted.
    SetWindowLongA(main, GWL_USERDATA, static_cast<LONG>(kBlue | 0x01000000));
    RECT area{10, 20, 30, 40};
    InvalidateRect(main, &area, FALSE);
    UpdateWindow(main);
    ClientPixels p = capture_client(main);
    RECT all{0, 0, p.width, p.height};
    EXPECT_EQ(p.count(area, kBlue), 20 * 20);
    // The window procedure fills the whole client area, so an equal count over all of it shows
    // that the clipping, not the fill, kept the blue to 400 pixels.
    EXPECT_EQ(p.count(all, kBlue), 20 * 20);
}

TEST_F(PaintTest, ValidateRectTakesOffWhatItCovers)
{
    struct Case {
        RECT invalid, valid;
        bool still_invalid;
        // Read only when still_invalid is true, so the first row leaves it empty.
        RECT left;
    };
    const Case cases[] = {
        {{0, 0, 100, 50}, {0, 0, 100, 50}, false, {}},
        {{0, 0, 100, 50}, {0, 0, 100, 20}, true, {0, 20, 100, 50}},
        {{0, 0, 100, 50}, {60, 0, 200, 50}, true, {0, 0, 60, 50}},
        {{0, 0, 100, 50}, {10, 10, 20, 20}, true, {0, 0, 100, 50}},  // a hole stays invalid
    };
    for (const Case& c : cases) {
        InvalidateRect(main, &c.invalid, FALSE);
        ValidateRect(main, &c.valid);
        RECT u;
        // GetUpdateRect gives the box around what is left. Taking the top 20 rows from {0, 0, 100,
        // 50} leaves {0, 20, 100, 50}, while cutting a hole in the middle doesn't change the box.
        EXPECT_EQ(GetUpdateRect(main, &u, FALSE) != 0, c.still_invalid);
        if (c.still_invalid) {
            EXPECT_TRUE(EqualRect(&u, &c.left));
        }
        // Validates the rest, so the next row starts clean. WM_PAINT exists only while something
        // is invalid, which is why the queue must now look empty.
        ValidateRect(main, nullptr);
        MSG msg;
        EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

TEST_F(PaintTest, ChildrenPaintAfterTheirParentAndStayInsideIt)
{
    // The child reaches 40 pixels past the parent's right edge.
    HWND c = child(RECT{180, 10, 240, 30}, kBlue);
    // The role makes the recorder tag this window's messages with kChild, so the list below can
    // tell them from the parent's.
    rec.set_role(c, kChild);
    // Invalidating before the flush leaves only what UpdateWindow causes in the record.
    InvalidateRect(main, nullptr, TRUE);
    rec.flush();
    UpdateWindow(main);
    const ExpectedMessage order[] = {
        {WM_PAINT, kSent},
        {WM_ERASEBKGND, kSent},
        {WM_PAINT, kSent | kChild},
        {WM_NCPAINT, kSent | kChild},
        {WM_ERASEBKGND, kSent | kChild},
    };
    EXPECT_TRUE(rec.matches(order));
    ClientPixels p = capture_client(main);
    // Only columns 180 to 199 lie inside the 200-wide parent, so 20 of the child's 60 columns
    // show.
    EXPECT_EQ(p.count(RECT{180, 10, 200, 30}, kBlue), 20 * 20);
    EXPECT_EQ(p.at(179, 10), kRed);
    // Nothing of the child outside the parent: the top-level surface ends at
    // the client edge, and the screen shows the frame there.
    EXPECT_EQ(winplat::test::window_pixel(c, 15, 5), kBlue);
    // Column 45 of the child would be column 225 of the parent, past its edge. Column 15 above is
    // 195 and still inside.
    EXPECT_EQ(winplat::test::window_pixel(c, 45, 5), CLR_INVALID);
    // Child column 19 is parent column 199, the last one in the client area; column 21 is 201 and
    // falls on the frame.
    POINT inside{19, 0}, outside{21, 0};
    ClientToScreen(c, &inside);
    ClientToScreen(c, &outside);
    EXPECT_EQ(winplat::test::screen_pixel(inside.x, inside.y), kBlue);
    EXPECT_NE(winplat::test::screen_pixel(outside.x, outside.y), kBlue);
}

TEST_F(PaintTest, WindowDcsAndTheScreenDc)
{
    HDC dc = GetDC(main);
    ASSERT_TRUE(dc);
    RECT spot{5, 5, 8, 8};
    FillRect(dc, &spot, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    EXPECT_EQ(ReleaseDC(main, dc), 1);
    EXPECT_EQ(ReleaseDC(main, dc), 0);  // twice
    ClientPixels p = capture_client(main);
    // The spot runs from 5 up to but not including 8 both ways, so 3 by 3 pixels are black.
    EXPECT_EQ(p.count(RECT{0, 0, 20, 20}, RGB(0, 0, 0)), 9);

    HDC screen = GetDC(nullptr);
    ASSERT_TRUE(screen);
    EXPECT_EQ(GetDeviceCaps(screen, HORZRES), 1024);
    EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);
    // A handle that GetDC never gave out is refused in the same way as one already released.
    EXPECT_EQ(ReleaseDC(main, reinterpret_cast<HDC>(0x1234)), 0);

    // A DC still open when its window goes is freed with it.
    HWND c = child(RECT{0, 0, 10, 10}, kBlue);
    HDC orphan = GetDC(c);
    ASSERT_TRUE(orphan);
    DestroyWindow(c);
    // Returns 0 because destroying the window has already freed the DC.
    EXPECT_EQ(ReleaseDC(c, orphan), 0);
}

TEST_F(PaintTest, HiddenWindowsCollectNoUpdateAndShowingPaintsThemWhole)
{
    // Created without WS_VISIBLE, so the invalidation that follows has no effect.
    HWND popup = CreateWindowA("Painter", "", WS_POPUP, 300, 300, 50, 50, nullptr, nullptr, nullptr, nullptr);
    InvalidateRect(popup, nullptr, TRUE);
    RECT u;
    EXPECT_FALSE(GetUpdateRect(popup, &u, FALSE));
    ShowWindow(popup, SW_SHOWNA);
    EXPECT_TRUE(GetUpdateRect(popup, &u, FALSE));
    // The popup had no update region while hidden, so this full width comes from showing it.
    EXPECT_EQ(u.right, 50);
    UpdateWindow(popup);
    EXPECT_EQ(winplat::test::window_pixel(popup, 49, 49), kRed);
    // The popup starts at (300, 300), so its last pixel (49, 49) is at (349, 349) on the screen.
    EXPECT_EQ(winplat::test::screen_pixel(349, 349), kRed);
}

TEST_F(PaintTest, ScreenshotsShowTheFrameAndTheClientArea)
{
    std::string screen = save_screenshot(home, "screen.png");
    ASSERT_FALSE(screen.empty());
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(screen, &w, &h));
    EXPECT_EQ(w, 1024);
    EXPECT_EQ(h, 768);
    // With a window given, the picture has the size of its client area, not of the 208 by 148
    // frame.
    std::string window = save_screenshot(home, "window.png", main);
    ASSERT_TRUE(png_size(window, &w, &h));
    EXPECT_EQ(w, 200);
    EXPECT_EQ(h, 120);

    POINT client{0, 0};
    ClientToScreen(main, &client);
    EXPECT_EQ(winplat::test::screen_pixel(client.x, client.y), kRed);
    // The main window sits at the screen's origin, so the frame height plus 2 is already a screen
    // coordinate just inside the caption.
    int caption_y = GetSystemMetrics(SM_CYFRAME) + 2;
    EXPECT_EQ(winplat::test::screen_pixel(client.x + 2, caption_y), GetSysColor(COLOR_ACTIVECAPTION));
    EXPECT_EQ(winplat::test::screen_pixel(0, 0), GetSysColor(COLOR_WINDOWFRAME));
    // Well outside the main window, so the desktop shows here.
    EXPECT_EQ(winplat::test::screen_pixel(600, 600), GetSysColor(COLOR_DESKTOP));
}

}  // namespace
