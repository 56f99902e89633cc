// The About dialog: the version line from programVersion, and the sunken
// frame it draws two pixels outside the client area of its framed notice.
#include "dialog_fixture.h"

namespace kelvane_testing {
namespace {

using AboutDialogTest = KelvaneDialogTest;

// programVersion counts tenths: the last decimal digit goes behind the point and the rest before
// it, so 9 needs a leading zero and 120 gives 12.0, with two digits before the point and the zero
// kept.
TEST_F(AboutDialogTest, VersionLineShowsTenthsAsUnitsAndTenths)
{
    struct Case {
        short version;
        const char* text;
    };
    for (const Case& c : {Case{9, "Kelvane 0.9"}, Case{15, "Kelvane 1.5"}, Case{120, "Kelvane 12.0"}}) {
        programVersion = c.version;
        std::string shown, caption;
        // Queued before the command because AboutCommand returns only once the dialog has closed.
        // The texts are copied out while the dialog is open and compared afterwards.
        winplat::test::queue_steps({[&] {
            caption = text_of(active());
            shown = item_text(IDC_ABOUTNAME);
            click_control(IDOK);
        }});
        EXPECT_EQ(AboutCommand(mainWindow, IDM_ABOUT, nullptr, 0), 0);
        EXPECT_EQ(shown, c.text);
        EXPECT_EQ(caption, "About Kelvane");
        EXPECT_EQ(active(), mainWindow) << "closed";
    }
}

TEST_F(AboutDialogTest, FrameIsSunkenTwoPixelsOutsideTheFramedNotice)
{
    struct Edge {
        const char* what;
        int x, y;  // relative to the notice's client area: w, h its size
        bool shadow;
    };
    winplat::test::queue_steps({[&] {
        HWND dialog = active();
        HWND framed = GetDlgItem(dialog, IDC_ABOUTFRAMED);
        ASSERT_TRUE(framed);
        RECT r;
        GetClientRect(framed, &r);
        // The notice's client origin in dialog coordinates; the pixels are read from the dialog,
        // so each offset below is added to it.
        POINT o = {0, 0};
        MapWindowPoints(framed, dialog, &o, 1);
        const int w = r.right, h = r.bottom;
        const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), highlight = GetSysColor(COLOR_BTNHIGHLIGHT);
        // Background sample two pixels left of the frame line; if it equalled the shadow colour,
        // the checks further out could not tell frame from background.
        const COLORREF face = winplat::test::window_pixel(dialog, o.x - 4, o.y + h / 2);
        ASSERT_NE(face, shadow);
        // The far lines lie at w + 2 and h + 2, so a notice 100 wide has its vertical lines at -2
        // and 102. The top-right and bottom-left corners belong to the shadow lines.
        const Edge edges[] = {
            {"left edge", -2, h / 2, true},          {"top-left corner", -2, -2, true},
            {"top edge", w / 2, -2, true},           {"top-right corner", w + 2, -2, true},
            {"right edge", w + 2, h / 2, false},     {"bottom-right corner", w + 2, h + 2, false},
            {"bottom edge", w / 2, h + 2, false},    {"bottom-left corner", -2, h + 2, true},
        };
        for (const Edge& e : edges)
            EXPECT_EQ(winplat::test::window_pixel(dialog, o.x + e.x, o.y + e.y), e.shadow ? shadow : highlight)
                << e.what;
        // Nothing one pixel further out, nor one pixel further in on the left.
        EXPECT_EQ(winplat::test::window_pixel(dialog, o.x - 3, o.y + h / 2), face);
        EXPECT_EQ(winplat::test::window_pixel(dialog, o.x + w / 2, o.y + h + 3), face);
        // Only the shadow colour is ruled out here, which keeps the left line one pixel thick.
        EXPECT_NE(winplat::test::window_pixel(dialog, o.x - 1, o.y + h / 2), shadow);
        // Escape must end the dialog too, or AboutCommand would not return.
        winplat::test::press_key(VK_ESCAPE);
    }});
    AboutCommand(mainWindow, IDM_ABOUT, nullptr, 0);
    EXPECT_EQ(active(), mainWindow);
}

}  // namespace
}  // namespace kelvane_testing
