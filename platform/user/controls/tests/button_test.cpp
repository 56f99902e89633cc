// Push buttons: a click is a press and a release inside; the pressed look
// follows the mouse; Space; disabled buttons; states and styles; group boxes
// let the mouse through to the controls inside them.
#include <gtest/gtest.h>

#include "tests/window/pump.h"
#include "tests/window/screenshot.h"
#include "user/tests/dialog_fixture.h"

namespace winplat::testing {
namespace {

using winplat::test::mouse_down;
using winplat::test::mouse_up;
using winplat::test::move_mouse;

// Each test starts with one 80 by 24 push button, id 77, in a fresh parent window. Input goes to
// the button, pump() lets it be handled, and the results are read either from the button itself or
// from the WM_COMMAND messages that rec_ holds for the parent.
class ButtonTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        main_ = make_main();
        button_ = CreateWindowExA(0, "BUTTON", "&Push", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 20, 20, 80,
                                  24, main_, reinterpret_cast<HMENU>(77), nullptr, nullptr);
        rec_.set_role(button_, kChild);
        // Drains and drops what creating the windows caused, so a test counts only the messages of
        // its own input.
        pump();
        rec_.flush();
    }
    static void pump() { winplat::testing::pump_messages(); }
    // Counts the parent's BN_CLICKED notifications from id 77 since the last flush. Reading
    // consumes nothing, so without a flush the count keeps growing across the steps of a test.
    int clicks() const
    {
        int n = 0;
        for (const RecordedMessage& m : rec_.seen())
            if (m.message == WM_COMMAND && m.hwnd == main_ && m.notify.id == 77 && m.notify.code == BN_CLICKED)
                ++n;
        return n;
    }
    // Masks out one bit because BM_GETSTATE also reports others, such as BST_FOCUS, which is set
    // after a mouse press.
    bool pushed() const { return (SendMessageA(button_, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0; }

    MessageRecorder rec_;
    HWND main_ = nullptr;
    HWND button_ = nullptr;
};

TEST_F(ButtonTest, ClickIsAPressAndAReleaseInside)
{
    struct Case {
        int release_x;  // client x of the release
        bool back_inside;
        int clicks;
    };
    // The button is 80 wide, so x = 40 is inside and x = 200 outside. In the first case the last
    // move was to 200, yet the release at 40 still clicks: the release point decides, not the last
    // move.
    const Case cases[] = {{40, false, 1}, {200, false, 0}, {40, true, 1}};
    for (const Case& c : cases) {
        rec_.flush();
        mouse_down(button_, 10, 10);
        pump();
        EXPECT_TRUE(pushed());
        // Capture is what brings the button the moves and the release that happen outside its
        // rectangle.
        EXPECT_EQ(GetCapture(), button_);
        EXPECT_EQ(GetFocus(), button_);
        move_mouse(button_, 200, 10, 0);
        pump();
        EXPECT_FALSE(pushed()) << "the pressed look leaves with the mouse";
        if (c.back_inside) {
            move_mouse(button_, 30, 10, 0);
            pump();
            EXPECT_TRUE(pushed());
        }
        mouse_up(button_, c.release_x, 10);
        pump();
        EXPECT_FALSE(pushed());
        // The capture must go even when the release is outside and gives no click, or later mouse
        // input would still go to the button.
        EXPECT_EQ(GetCapture(), nullptr);
        EXPECT_EQ(clicks(), c.clicks) << c.release_x << " " << c.back_inside;
    }
}

TEST_F(ButtonTest, SpaceClicksOnRelease)
{
    SetFocus(button_);
    winplat::test::key_down(VK_SPACE);
    pump();
    // Key down only presses; the notification waits for key up.
    EXPECT_TRUE(pushed());
    EXPECT_EQ(clicks(), 0);
    winplat::test::key_up(VK_SPACE);
    pump();
    EXPECT_FALSE(pushed());
    EXPECT_EQ(clicks(), 1);
    // Losing the focus while Space is down cancels the press.
    winplat::test::key_down(VK_SPACE);
    pump();
    SetFocus(main_);
    winplat::test::key_up(VK_SPACE);
    pump();
    // Still the 1 from the first press, since nothing was flushed in between.
    EXPECT_EQ(clicks(), 1);
}

TEST_F(ButtonTest, DisabledButtonTakesNoInputAndDrawsGrayText)
{
    EnableWindow(button_, FALSE);
    winplat::test::click(button_, 10, 10);
    pump();
    // BM_CLICK is sent straight to the window procedure, past the input path that a mouse click
    // takes, so the refusal has to hold there too.
    SendMessageA(button_, BM_CLICK, 0, 0);
    EXPECT_EQ(clicks(), 0);
    // Forces the pending repaint, so that the capture shows the disabled look.
    UpdateWindow(main_);
    ClientPixels px = capture_client(button_);
    RECT all{0, 0, px.width, px.height};
    EXPECT_GT(px.count(all, GetSysColor(COLOR_GRAYTEXT)), 10);
    RECT face{3, 3, px.width - 3, px.height - 3};  // inside the black frame
    EXPECT_EQ(px.count(face, GetSysColor(COLOR_BTNTEXT)), 0);
    EnableWindow(button_, TRUE);
    SendMessageA(button_, BM_CLICK, 0, 0);
    // A total of 1 shows that the earlier mouse click and BM_CLICK were dropped, not held back
    // until the button was enabled.
    EXPECT_EQ(clicks(), 1);
}

TEST_F(ButtonTest, StatesAndStyles)
{
    EXPECT_EQ(SendMessageA(button_, BM_GETSTATE, 0, 0), 0);
    SendMessageA(button_, BM_SETSTATE, TRUE, 0);
    SetFocus(button_);
    // Compared whole, not masked: the pressed and focus bits must both be there and no other.
    EXPECT_EQ(SendMessageA(button_, BM_GETSTATE, 0, 0), BST_PUSHED | BST_FOCUS);
    UpdateWindow(main_);
    EXPECT_EQ(winplat::test::window_pixel(button_, 1, 1), GetSysColor(COLOR_BTNSHADOW));  // pressed
    SendMessageA(button_, BM_SETSTATE, FALSE, 0);
    SendMessageA(button_, BM_SETSTYLE, BS_DEFPUSHBUTTON, TRUE);
    // The low four bits of the style hold the button type; the window styles lie above them.
    EXPECT_EQ(GetWindowLongA(button_, GWL_STYLE) & 0x0F, BS_DEFPUSHBUTTON);
    EXPECT_TRUE(GetWindowLongA(button_, GWL_STYLE) & WS_VISIBLE);  // only the button style changes
    EXPECT_EQ(SendMessageA(button_, WM_GETDLGCODE, 0, 0), DLGC_BUTTON | DLGC_DEFPUSHBUTTON);
    UpdateWindow(main_);
    EXPECT_EQ(winplat::test::window_pixel(button_, 1, 1), GetSysColor(COLOR_WINDOWFRAME));  // the thick frame
    EXPECT_EQ(winplat::test::window_pixel(button_, 0, 0), GetSysColor(COLOR_WINDOW));       // a rounded corner
    // Check boxes keep their check.
    HWND check = CreateWindowExA(0, "button", "c", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, 20, 60, 80, 16, main_,
                                 reinterpret_cast<HMENU>(78), nullptr, nullptr);
    // An automatic check box flips its own check on a click, with no help from the parent, so two
    // clicks bring it back to unchecked.
    SendMessageA(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageA(check, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageA(check, BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

// A default push button little taller than its font, as dialog templates make
// them, still shows the mnemonic's underline: the label with "&" has text
// pixels that the same label without it lacks.
TEST_F(ButtonTest, ALowDefaultButtonKeepsTheMnemonicUnderline)
{
    // The heights under test depend on the system font, so it is measured first. The old font is
    // selected back before the DC is released.
    HDC dc = GetDC(main_);
    TEXTMETRICA tm{};
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(main_, dc);
    // Creates a default button with the given label, paints it, counts the pixels in the text
    // colour over its whole area and destroys it, so each call draws at the same place with no
    // earlier button in the way.
    auto text_pixels = [&](const char* text, int height) {
        HWND b = CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 20, 100, 60, height,
                                 main_, reinterpret_cast<HMENU>(79), nullptr, nullptr);
        UpdateWindow(main_);
        int n = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < 60; ++x)
                n += winplat::test::window_pixel(b, x, y) == GetSysColor(COLOR_BTNTEXT);
        DestroyWindow(b);
        return n;
    };
    // Four and five spare pixels cover both an even and an odd remainder around the text; a font
    // 16 high would give buttons of 20 and 21.
    for (int height : {static_cast<int>(tm.tmHeight) + 4, static_cast<int>(tm.tmHeight) + 5}) {
        int plain = text_pixels("Scan", height);
        int marked = text_pixels("&Scan", height);
        // Without this check, a plain label that drew no text at all would make the comparison
        // below easy to pass.
        EXPECT_GT(plain, 0) << height;
        EXPECT_GT(marked, plain) << "no underline at height " << height;
    }
}

TEST_F(ButtonTest, GroupBoxLetsClicksThroughToTheButtonsInside)
{
    // Created first, the group box lies above the button in the z-order.
    HWND group = CreateWindowExA(0, "button", "Group", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 10, 100, 200, 100, main_,
                                 reinterpret_cast<HMENU>(90), nullptr, nullptr);
    // Covers x 30 to 90 and y 130 to 154 of the parent, wholly within the group box's 10 to 210
    // and 100 to 200.
    HWND inside = CreateWindowExA(0, "button", "In", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 30, 130, 60, 24, main_,
                                  reinterpret_cast<HMENU>(91), nullptr, nullptr);
    pump();
    rec_.flush();
    // This is (40, 140) in the parent, a point that both controls cover.
    winplat::test::click(inside, 10, 10);
    pump();
    // clicks() looks only for id 77, so this button is counted here. Any notification code counts,
    // so the 1 expected below also means that the click sent nothing else.
    int inside_clicks = 0;
    for (const RecordedMessage& m : rec_.seen())
        if (m.message == WM_COMMAND && m.hwnd == main_ && m.notify.id == 91)
            ++inside_clicks;
    EXPECT_EQ(inside_clicks, 1);
    EXPECT_EQ(GetFocus(), inside);
    (void)group;
}

}  // namespace
}  // namespace winplat::testing
