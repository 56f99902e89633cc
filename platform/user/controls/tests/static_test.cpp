// Static controls and icons: text alignment, line breaks and prefixes,
// repainting on WM_SETTEXT, icon controls named by the template, LoadIcon and
// DrawIcon; and the screenshot of a dialog with every control kind.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/window/screenshot.h"
#include "user/tests/dialog_fixture.h"

namespace winplat::testing {
namespace {

using namespace winplat::kernel;

// The columns and rows of a client area holding pixels of a colour.
struct Ink {
    // Columns and rows count from 0 in client coordinates, so -1 can never be a real edge. A test
    // that expects a small left edge has to rule out -1 first, or a blank control would pass.
    int left = -1, right = -1, top = -1, bottom = -1;  // inclusive; -1 when none
    int rows = 0;                                       // rows with ink
};

// Scans a snapshot of the client area and counts only pixels that equal the colour exactly; a
// blended shade is not ink. Pixels at (3,2), (7,2) and (5,4) give left 3, right 7, top 2, bottom 4
// and rows 2, since the empty row 3 adds nothing.
Ink ink_of(HWND hwnd, COLORREF colour)
{
    ClientPixels px = capture_client(hwnd);
    Ink ink;
    for (int y = 0; y < px.height; ++y) {
        bool row = false;
        for (int x = 0; x < px.width; ++x) {
            if (px.at(x, y) != colour)
                continue;
            row = true;
            // The sign test takes the first hit whatever its column; later rows can then only move
            // the edge further left.
            if (ink.left < 0 || x < ink.left)
                ink.left = x;
            ink.right = std::max(ink.right, x);
            if (ink.top < 0)
                ink.top = y;
            // Rows are visited from the top down, so the last row with a hit is the bottom one and
            // needs no comparison, just as the first hit fixes the top.
            ink.bottom = y;
        }
        // The flag adds 1 however many pixels matched in the row, so this counts rows and not
        // pixels.
        ink.rows += row;
    }
    return ink;
}

// Gives each test a main window to hold the controls. The tests read real pixels from that
// window's children, so every change has to be painted before it is measured.
class StaticTest : public DialogTest {
protected:
    void SetUp() override
    {
        // The base fixture has to be set up before the main window can be made.
        DialogTest::SetUp();
        main_ = make_main();
    }
    // Every control gets the same corner, (10, 10), and the same id, 5. A test that compares
    // several of them destroys one before making the next, so that they do not lie on top of each
    // other.
    HWND make_static(const char* text, DWORD style, int cx = 200, int cy = 60)
    {
        HWND s = CreateWindowExA(0, "STATIC", text, WS_CHILD | WS_VISIBLE | style, 10, 10, cx, cy, main_,
                                 reinterpret_cast<HMENU>(5), nullptr, nullptr);
        // Updating the parent paints at once, without a message loop, so the caller can read
        // pixels as soon as this returns.
        UpdateWindow(main_);
        return s;
    }
    HWND main_ = nullptr;
};

// Draws one word in three controls 200 pixels wide and compares where its ink starts and ends.
TEST_F(StaticTest, AlignmentPutsTheTextLeftCentredOrRight)
{
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    HWND left = make_static("Text", SS_LEFT);
    Ink l = ink_of(left, text);
    DestroyWindow(left);
    HWND centre = make_static("Text", SS_CENTER);
    Ink c = ink_of(centre, text);
    DestroyWindow(centre);
    HWND right = make_static("Text", SS_RIGHT);
    Ink r = ink_of(right, text);
    // Stops here if nothing was drawn: a left edge of -1 would satisfy the "less than 3" check
    // below.
    ASSERT_GE(l.left, 0);
    EXPECT_LT(l.left, 3);
    EXPECT_GT(r.right, 200 - 4);
    // The midpoint of the ink should be the midpoint of the control, 200 / 2 = 100. The tolerance
    // of 3 leaves room for rounding and for the blank columns around the letters.
    int middle = (c.left + c.right) / 2;
    EXPECT_NEAR(middle, 100, 3);
    EXPECT_EQ(r.right - r.left, l.right - l.left);  // the same word, moved
}

// Compares ink extents with those of a single line, so the test does not depend on the font's
// exact height.
TEST_F(StaticTest, LineBreaksWordWrapAndPrefixes)
{
    const COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    HWND one = make_static("Line", SS_LEFT);
    Ink single = ink_of(one, text);
    SetWindowTextA(one, "Line\nLine");  // WM_SETTEXT repaints
    UpdateWindow(main_);
    Ink two = ink_of(one, text);
    // The second line adds a whole line height, including the gap between lines. If the ink of one
    // line spans 9 rows and lines are 16 apart, two lines span 25, which is more than 18.
    EXPECT_GT(two.bottom - two.top, 2 * (single.bottom - single.top));
    SetWindowTextA(one, "several words that need more than one line of this narrow control");
    UpdateWindow(main_);
    Ink wrapped = ink_of(one, text);
    EXPECT_LT(wrapped.right, 200);
    EXPECT_GT(wrapped.bottom - wrapped.top, 2 * (single.bottom - single.top));
    DestroyWindow(one);

    // "&x" underlines x: more ink rows below the letters than "x" alone; SS_NOPREFIX shows the '&'.
    HWND plain = make_static("&x", SS_LEFT | SS_NOPREFIX);
    // With SS_NOPREFIX the ampersand is an ordinary character, so this is the widest of the three
    // texts and serves as the measure for the prefixed one.
    Ink p = ink_of(plain, text);
    DestroyWindow(plain);
    HWND prefixed = make_static("&x", SS_LEFT);
    Ink u = ink_of(prefixed, text);
    DestroyWindow(prefixed);
    HWND bare = make_static("x", SS_LEFT);
    Ink b = ink_of(bare, text);
    // The bare "x" has no descender, so any ink lower than its bottom row has to come from the
    // underline.
    EXPECT_GT(u.bottom, b.bottom);           // the underline below the x
    EXPECT_LT(u.right - u.left, p.right - p.left);  // no '&' drawn
}

// Both checks are needed: gray ink shows that the text is still drawn, and the absence of the
// normal colour shows that no part of it kept the enabled look.
TEST_F(StaticTest, DisabledTextIsGray)
{
    HWND s = make_static("Gray", SS_LEFT);
    EnableWindow(s, FALSE);
    UpdateWindow(main_);
    EXPECT_GT(ink_of(s, GetSysColor(COLOR_GRAYTEXT)).rows, 3);
    EXPECT_EQ(ink_of(s, GetSysColor(COLOR_WINDOWTEXT)).rows, 0);
}

// Loads each system icon twice, compares the handles, then shows one of them in a control.
TEST_F(StaticTest, StandardIconsAreDistinctSharedAndDrawn)
{
    LPCSTR ids[] = {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK};
    std::vector<HICON> icons;
    for (LPCSTR id : ids) {
        HICON h = LoadIconA(nullptr, id);
        ASSERT_TRUE(h);
        EXPECT_EQ(LoadIconA(nullptr, id), h);  // the same handle each time
        for (HICON other : icons)
            EXPECT_NE(other, h);
        icons.push_back(h);
        // SetCursor returns the previous cursor and refuses icon handles, so two calls in a row
        // return the same value. Had the icon been accepted, one of the calls would have returned
        // the icon itself.
        EXPECT_EQ(SetCursor(reinterpret_cast<HCURSOR>(h)), SetCursor(reinterpret_cast<HCURSOR>(h)))
            << "an icon is no cursor";
    }
    // IDI_ERROR is another name for the number of IDI_HAND, so both have to lead to one shared
    // handle.
    EXPECT_EQ(LoadIconA(nullptr, IDI_ERROR), LoadIconA(nullptr, IDI_HAND));
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(1)), nullptr);
    EXPECT_EQ(LoadIconA(nullptr, "NoSuchIcon"), nullptr);

    HWND s = make_static("", SS_ICON, 40, 40);
    // The vector keeps the order of ids, so index 1 is IDI_HAND, the icon with the red disc. The
    // control was created 40 by 40 so that the change to the icon's size can be seen below.
    SendMessageA(s, STM_SETICON, reinterpret_cast<WPARAM>(icons[1]), 0);
    UpdateWindow(main_);
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessageA(s, STM_GETICON, 0, 0)), icons[1]);
    RECT r;
    GetClientRect(s, &r);
    EXPECT_EQ(r.right, 32);  // an icon control takes its icon's size
    EXPECT_EQ(winplat::test::window_pixel(s, 8, 16), RGB(255, 0, 0));  // the red disc
}

// The same image is reached in two ways, by a name and by a number written as "#7", both from
// dialog templates and, for the name, from LoadIcon directly.
TEST_F(StaticTest, ProgramIconsByNameFromTheTemplate)
{
    DialogSpec d;
    d.controls = {{5, 5, 16, 16, 600, WS_VISIBLE | SS_ICON, kClassStatic, "AppIcon"},
                  {40, 5, 16, 16, 601, WS_VISIBLE | SS_ICON, kClassStatic, "#7"}};
    // The value is laid out as 0x00RRGGBB, the order of 32-bit bitmap pixels. A COLORREF has red
    // in the low byte, so the expected colour below is built with RGB instead of reusing this
    // number.
    Bytes image = icon_image_bytes(0x00C08040);  // RGB(0xC0, 0x80, 0x40)
    // Type 5 is a dialog, 14 an icon group and 3 a single icon image. Both groups refer to image
    // 1. The group is stored as "APPICON" while the template says "AppIcon" and the call below
    // "appicon", so the lookup has to ignore case.
    use_resources({{5, "ICONS", dialog_bytes(d)},
                   {3, "#1", image},
                   {14, "APPICON", icon_group_bytes(1, image.size())},
                   {14, "#7", icon_group_bytes(1, image.size())}});
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrA(main_, GWLP_HINSTANCE));
    (void)instance;
    HICON named = LoadIconA(reinterpret_cast<HINSTANCE>(1), "appicon");
    ASSERT_TRUE(named);
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(1), "APPICON"), named);
    EXPECT_EQ(LoadIconA(reinterpret_cast<HINSTANCE>(1), "missing"), nullptr);

    COLORREF inside = 0, border = 0, numbered = 0;
    // The step has to be queued before the dialog is opened, because DialogBoxParamA does not
    // return until EndDialog is called, which happens at the end of this step. The pixels go into
    // locals and are checked afterwards.
    winplat::test::queue_steps({[&] {
        HWND dlg = GetActiveWindow();
        HWND icon = GetDlgItem(dlg, 600);
        inside = winplat::test::window_pixel(icon, 10, 10);
        border = winplat::test::window_pixel(icon, 0, 0);  // transparent: the dialog's background
        numbered = winplat::test::window_pixel(GetDlgItem(dlg, 601), 10, 10);
        EndDialog(dlg, 0);
    }});
    EXPECT_EQ(DialogBoxParamA(reinterpret_cast<HINSTANCE>(1), "ICONS", main_, nullptr, 0), 0);
    EXPECT_EQ(inside, RGB(0xC0, 0x80, 0x40));
    EXPECT_EQ(border, GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(numbered, RGB(0xC0, 0x80, 0x40));
}

// Covers the refused handles first, then clipping, then the pixels that an icon leaves alone.
TEST_F(StaticTest, DrawIconBlendsAndRejectsBadHandles)
{
    HDC dc = GetDC(main_);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
    EXPECT_FALSE(DrawIcon(nullptr, 0, 0, LoadIconA(nullptr, IDI_HAND)));
    EXPECT_TRUE(DrawIcon(dc, -16, -16, LoadIconA(nullptr, IDI_HAND)));  // partly outside: clipped
    // A known white ground makes the transparent corner testable: it must still be white after the
    // icon is drawn over it.
    RECT white{100, 100, 140, 140};
    FillRect(dc, &white, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    EXPECT_TRUE(DrawIcon(dc, 100, 100, LoadIconA(nullptr, IDI_HAND)));
    ReleaseDC(main_, dc);
    EXPECT_EQ(winplat::test::window_pixel(main_, 100, 100), RGB(255, 255, 255));  // transparent corner
    // The icon starts at (100, 100), so this is its pixel (8, 16), the same point of the disc that
    // the icon control test reads.
    EXPECT_EQ(winplat::test::window_pixel(main_, 108, 116), RGB(255, 0, 0));
}

// ---------------------------------------------------------------------------
// A dialog with every control kind, as a picture
// ---------------------------------------------------------------------------

TEST_F(StaticTest, ScreenshotOfADialogWithEveryControlKind)
{
    DialogSpec d;
    d.caption = "All Controls";
    d.cx = 200;
    d.cy = 120;
    d.controls = {
        {5, 5, 16, 16, 600, WS_VISIBLE | SS_ICON, kClassStatic, "#32516"},
        {30, 5, 120, 8, 601, WS_VISIBLE | SS_LEFT, kClassStatic, "Left &aligned text"},
        {30, 14, 120, 8, 602, WS_VISIBLE | SS_CENTER, kClassStatic, "Centred"},
        {30, 23, 120, 8, 603, WS_VISIBLE | SS_RIGHT, kClassStatic, "Right"},
        {5, 35, 95, 80, 604, WS_VISIBLE | BS_GROUPBOX, kClassButton, "Group"},
        {10, 47, 85, 10, 605, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, kClassButton, "&Check box"},
        {10, 60, 85, 10, 606, WS_VISIBLE | WS_TABSTOP | BS_AUTORADIOBUTTON, kClassButton, "&Radio"},
        {10, 73, 85, 20, 607, WS_VISIBLE | SS_LEFT, kClassStatic, "Two lines:\nsecond line"},
        {10, 97, 85, 12, 608, WS_VISIBLE | WS_DISABLED | WS_TABSTOP, kClassButton, "&Disabled"},
        {150, 35, 45, 14, IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, kClassButton, "OK"},
        {150, 52, 45, 14, IDCANCEL, WS_VISIBLE | WS_TABSTOP, kClassButton, "&Cancel"},
    };
    // The list box joins the dialog only if its class is registered; a template naming an unknown
    // class would keep the dialog from being created.
    WNDCLASSA lb;
    bool have_listbox = GetClassInfoA(nullptr, "listbox", &lb) != 0;
    if (have_listbox)
        d.controls.push_back({105, 35, 40, 60, 609, WS_VISIBLE | WS_TABSTOP | WS_BORDER | WS_VSCROLL | 0x0001,
                              kClassListBox, ""});
    use_resources({{5, "ALL", dialog_bytes(d)}});
    TempDir dir;
    std::string path;
    const char* keep = getenv("WINPLAT_KEEP_SHOTS");
    // The first step puts the controls into their states and the second looks at the result and
    // closes the dialog. Both find the dialog through GetActiveWindow, since its handle is not
    // known when they are queued.
    winplat::test::queue_steps({[&] {
                                    HWND dlg = GetActiveWindow();
                                    SendDlgItemMessageA(dlg, 605, BM_SETCHECK, BST_CHECKED, 0);
                                    SendDlgItemMessageA(dlg, 606, BM_SETCHECK, BST_CHECKED, 0);
                                    // BM_SETSTATE only gives the button its pressed look. No click
                                    // is reported, so the dialog does not take it as a cancel and
                                    // stays open for the picture.
                                    SendDlgItemMessageA(dlg, IDCANCEL, BM_SETSTATE, TRUE, 0);
                                    if (have_listbox)
                                        for (const char* item : {"alpha", "beta", "gamma"})
                                            SendDlgItemMessageA(dlg, 609, 0x0180 /* LB_ADDSTRING */, 0,
                                                                reinterpret_cast<LPARAM>(item));
                                },
                                [&] {
                                    HWND dlg = GetActiveWindow();
                                    path = save_screenshot(dir, "dialog.png", dlg);
                                    if (keep) {
                                        winplat::test::save_window_png(dlg, (std::string(keep) + "/dialog.png").c_str());
                                        winplat::test::save_screen_png((std::string(keep) + "/screen.png").c_str());
                                    }
                                    // The pressed Cancel button has its shadow inside the top-left corner.
                                    HWND cancel = GetDlgItem(dlg, IDCANCEL);
                                    EXPECT_EQ(winplat::test::window_pixel(cancel, 1, 1), GetSysColor(COLOR_BTNSHADOW));
                                    HWND ok = GetDlgItem(dlg, IDOK);
                                    EXPECT_EQ(winplat::test::window_pixel(ok, 1, 1), GetSysColor(COLOR_WINDOWFRAME))
                                        << "the default button's frame is two pixels";
                                    // Past the two-pixel frame of the raised default button comes
                                    // its light edge, whereas the pressed button above already
                                    // shows its shadow at (1, 1).
                                    EXPECT_EQ(winplat::test::window_pixel(ok, 3, 3), GetSysColor(COLOR_BTNHIGHLIGHT));
                                    EXPECT_GT(ink_of(GetDlgItem(dlg, 608), GetSysColor(COLOR_GRAYTEXT)).rows, 3);
                                    EndDialog(dlg, 0);
                                }});
    EXPECT_EQ(DialogBoxParamA(nullptr, "ALL", main_, nullptr, 0), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(path, &w, &h));
    // The template width of 200 is in dialog units, each a quarter of the font's average character
    // width. With characters 8 pixels wide that makes 400 pixels, so the picture has to be wider
    // than 200.
    EXPECT_GT(w, 200);
}

}  // namespace
}  // namespace winplat::testing
