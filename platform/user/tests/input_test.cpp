// Input and focus: mouse routing and hit-testing, double clicks, capture,
// keyboard to the focus window, TranslateMessage, disabled windows, desktop
// events, cursors and icons.
#include <windows.h>
#include <winplat/test/user.h>

#include "backend/headless/headless.h"
#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"

namespace {

using namespace winplat::testing;
namespace t = winplat::test;

// Each test starts from the same two windows: main, whose class has no CS_DBLCLKS, and child,
// whose class has it. Tests inject input through the t:: helpers, pump so the posted messages are
// dispatched, then compare the log in rec and flush it before the next step. Rows flagged kChild
// belong to child; rows without it belong to main.
class InputTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        ASSERT_TRUE(register_recording_class("Recorded"));
        ASSERT_TRUE(register_recording_class("Clicky", CS_DBLCLKS));
        main = CreateWindowA("Recorded", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                             nullptr, nullptr, nullptr);
        // The child covers (50,40) to (150,100) in main's client area, so points such as (10,10)
        // or (5,5) of main fall outside it. The tests' coordinates depend on this placing. For a
        // WS_CHILD window the menu argument is its control id, here 5.
        child = CreateWindowA("Clicky", "", WS_CHILD | WS_VISIBLE, 50, 40, 100, 60, main, reinterpret_cast<HMENU>(5),
                              nullptr, nullptr);
        ASSERT_TRUE(main && child);
        rec.set_role(child, kChild);
        UpdateWindow(main);
        pump();
        // Flushing comes last so that creation, activation and painting messages, some recorded
        // before the child had its role, don't appear in a test's log.
        rec.flush();
    }

    // Needed between injecting input and checking it, because mouse and key messages are posted.
    // Messages that a call sends directly, such as those from SetFocus, are in the log without it.
    void pump() { winplat::testing::pump_messages(); }

    HWND main = nullptr, child = nullptr;
    MessageRecorder rec;
};

TEST_F(InputTest, ClickGoesToTheChildUnderThePointInItsCoordinates)
{
    ASSERT_TRUE(t::click(child, 7, 9));
    pump();
    // The parent hears of the press first, by a sent message in its own client coordinates: 50+7
    // and 40+9 give (57,49). The child then gets (7,9). The kWparam and kLparam flags select which
    // parameters are compared; rows without them check less.
    const ExpectedMessage expected[] = {
        {WM_PARENTNOTIFY, kSent | kWparam | kLparam, WM_LBUTTONDOWN, MAKELPARAM(57, 49)},
        {WM_LBUTTONDOWN, kPosted | kChild | kWparam | kLparam, MK_LBUTTON, MAKELPARAM(7, 9)},
        {WM_LBUTTONUP, kPosted | kChild | kWparam | kLparam, 0, MAKELPARAM(7, 9)},
    };
    EXPECT_TRUE(rec.matches(expected));

    rec.flush();
    t::click(main, 10, 10, t::Button::Right);  // outside the child
    pump();
    const ExpectedMessage right[] = {
        {WM_RBUTTONDOWN, kPosted | kLparam, 0, MAKELPARAM(10, 10)},
        {WM_RBUTTONUP, kPosted},
    };
    EXPECT_TRUE(rec.matches(right));
}

TEST_F(InputTest, DoubleClicksOnlyForClassesThatAskForThem)
{
    // Both windows get the same two quick clicks. The child sees DOWN, UP, DBLCLK, UP, and its
    // parent is notified of the DOWN and the DBLCLK. Main sees DOWN, UP, DOWN, UP, since its class
    // never asked for double clicks.
    t::double_click(child, 3, 3);
    t::double_click(main, 3, 3);
    pump();
    const ExpectedMessage expected[] = {
        {WM_PARENTNOTIFY, kSent | kWparam, WM_LBUTTONDOWN}, {WM_LBUTTONDOWN, kPosted | kChild},
        {WM_LBUTTONUP, kPosted | kChild}, {WM_PARENTNOTIFY, kSent | kWparam, WM_LBUTTONDBLCLK},
        {WM_LBUTTONDBLCLK, kPosted | kChild}, {WM_LBUTTONUP, kPosted | kChild},
        {WM_LBUTTONDOWN, kPosted}, {WM_LBUTTONUP, kPosted},              {WM_LBUTTONDOWN, kPosted},
        {WM_LBUTTONUP, kPosted},
    };
    EXPECT_TRUE(rec.matches(expected));
}

TEST_F(InputTest, CaptureTakesEveryMouseMessage)
{
    // SetCapture returns the previous capture window, and null here shows that none was left over
    // from SetUp.
    EXPECT_EQ(SetCapture(child), nullptr);
    EXPECT_EQ(GetCapture(), child);
    // The point lies outside the child but still goes to it, converted to its coordinates: 10-50
    // is -40 and 10-40 is -30. The words of lParam therefore have to be read as signed.
    t::move_mouse(main, 10, 10);
    pump();
    const ExpectedMessage captured[] = {
        {WM_MOUSEMOVE, kPosted | kChild | kLparam, 0, MAKELPARAM(-40, -30)},
    };
    EXPECT_TRUE(rec.matches(captured));
    rec.flush();
    ReleaseCapture();
    // WM_CAPTURECHANGED is sent from within ReleaseCapture, so it can be checked without pumping
    // first.
    const ExpectedMessage released[] = {{WM_CAPTURECHANGED, kSent | kChild}};
    EXPECT_TRUE(rec.matches(released));
    rec.flush();
    // One pixel away from the earlier point, so the position really changes. With the capture
    // gone, hit-testing decides again and main gets the move.
    t::move_mouse(main, 11, 10);
    pump();
    const ExpectedMessage after[] = {{WM_MOUSEMOVE, kPosted}};
    EXPECT_TRUE(rec.matches(after));
}

TEST_F(InputTest, WheelGoesToTheFocusWindow)
{
    SetFocus(child);
    rec.flush();
    // The pointer is over main, outside the child, yet the child must get the message because it
    // has the focus. The delta of -120 travels in the high word of wParam.
    t::wheel(main, 5, 5, -120);
    pump();
    const ExpectedMessage expected[] = {
        {WM_MOUSEWHEEL, kPosted | kChild | kWparam, MAKEWPARAM(0, -120)},
        {WM_MOUSEWHEEL, kSent | kDefWinProc},  // DefWindowProc hands it to the parent
    };
    EXPECT_TRUE(rec.matches(expected));
}

TEST_F(InputTest, FocusMovesWithKillAndSetFocus)
{
    ASSERT_EQ(GetFocus(), main);
    // SetFocus returns the window that had the focus before. Each message names the other window
    // in wParam: the loser is told who gains the focus, the gainer who lost it.
    EXPECT_EQ(SetFocus(child), main);
    const ExpectedMessage expected[] = {
        {WM_KILLFOCUS, kSent | kWparam, reinterpret_cast<WPARAM>(child)},
        {WM_SETFOCUS, kSent | kChild | kWparam, reinterpret_cast<WPARAM>(main)},
    };
    EXPECT_TRUE(rec.matches(expected));
    rec.flush();
    EXPECT_EQ(SetFocus(child), child);  // no change, no messages
    EXPECT_TRUE(rec.seen().empty());
    // Destroying the focus window leaves no focus at all; it does not pass back to the parent.
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(InputTest, KeysGoToTheFocusWindowAndTranslateToCharacters)
{
    SetFocus(child);
    rec.flush();
    // The capital letter needs Shift, so 'B' is wrapped in a Shift press and release while 'a' is
    // not. Key messages carry the virtual key, which is the capital letter in both cases; only
    // WM_CHAR tells 'a' from 'B'.
    ASSERT_TRUE(t::type_text("aB"));
    pump();
    const ExpectedMessage expected[] = {
        {WM_KEYDOWN, kPosted | kChild | kWparam, 'A'},
        {WM_CHAR, kPosted | kChild | kWparam, 'a'},
        {WM_KEYUP, kPosted | kChild | kWparam, 'A'},
        {WM_KEYDOWN, kPosted | kChild | kWparam, VK_SHIFT},
        {WM_KEYDOWN, kPosted | kChild | kWparam, 'B'},
        {WM_CHAR, kPosted | kChild | kWparam, 'B'},
        {WM_KEYUP, kPosted | kChild | kWparam, 'B'},
        {WM_KEYUP, kPosted | kChild | kWparam, VK_SHIFT},
    };
    EXPECT_TRUE(rec.matches(expected));

    rec.flush();
    t::press_key(VK_RETURN);
    t::press_key(VK_F1);
    pump();
    // Enter produces a character, '\r', between its key messages. F1 has no character, so its
    // press and release stand alone.
    const ExpectedMessage keys[] = {
        {WM_KEYDOWN, kPosted | kChild | kWparam, VK_RETURN}, {WM_CHAR, kPosted | kChild | kWparam, '\r'},
        {WM_KEYUP, kPosted | kChild | kWparam, VK_RETURN},   {WM_KEYDOWN, kPosted | kChild | kWparam, VK_F1},
        {WM_KEYUP, kPosted | kChild | kWparam, VK_F1},
    };
    EXPECT_TRUE(rec.matches(keys));
}

TEST_F(InputTest, AltMakesSystemKeysAndAltF4Closes)
{
    rec.flush();
    t::key_down('F', t::kAlt);
    pump();
    // The character goes on to DefWindowProc's menu key: SC_KEYMENU with the letter.
    ASSERT_EQ(rec.seen().size(), 3u);
    EXPECT_EQ(rec.seen()[0].message, static_cast<UINT>(WM_SYSKEYDOWN));
    // Bit 29 of lParam is the context code, set when Alt is held during the key press.
    EXPECT_TRUE(rec.seen()[0].lParam & (1L << 29));
    EXPECT_EQ(rec.seen()[1].message, static_cast<UINT>(WM_SYSCHAR));
    EXPECT_EQ(rec.seen()[2].message, static_cast<UINT>(WM_SYSCOMMAND));
    // The low four bits of a WM_SYSCOMMAND wParam are used by the system, so they are masked off
    // before comparing.
    EXPECT_EQ(rec.seen()[2].wParam & 0xFFF0, static_cast<WPARAM>(SC_KEYMENU));
    t::key_up('F', t::kAlt);
    // WM_SYSKEYDOWN for F4 is turned into a close by default handling, so main is already
    // destroyed when the pump returns.
    t::key_down(VK_F4, t::kAlt);
    pump();
    EXPECT_FALSE(IsWindow(main));
    EXPECT_GE(rec.count(WM_CLOSE), 1);
}

TEST_F(InputTest, DisabledWindowsGetNoInput)
{
    // The child must hold the focus first, otherwise disabling it would not show that the focus is
    // taken away.
    SetFocus(child);
    EnableWindow(child, FALSE);
    EXPECT_EQ(GetFocus(), nullptr);  // a disabled window gives up the focus
    EXPECT_EQ(SetFocus(child), nullptr);
    rec.flush();
    t::click(child, 5, 5);
    pump();
    EXPECT_EQ(rec.count(WM_LBUTTONDOWN), 0);

    // With main disabled too, mouse, keyboard and the desktop's close request must all be ignored,
    // and the window has to survive the last of these.
    EnableWindow(main, FALSE);
    t::click(main, 5, 5);
    t::press_key('X');
    t::desktop_close(main);
    pump();
    EXPECT_EQ(rec.count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(rec.count(WM_KEYDOWN), 0);
    EXPECT_TRUE(IsWindow(main));

    EnableWindow(main, TRUE);
    EnableWindow(child, TRUE);
    rec.flush();
    // The same click as before now arrives once, which shows that the earlier silence came from
    // the disabled state and not from the point chosen.
    t::click(child, 5, 5);
    pump();
    EXPECT_EQ(rec.count(WM_LBUTTONDOWN), 1);
}

TEST_F(InputTest, DesktopCannotMinimiseWhatTheUserCouldNot)
{
    // A dialog-like window without a minimise box, and an owner disabled while its
    // modal dialog runs, stay as they are when the desktop minimises them.
    HWND popup = CreateWindowExA(0, "Recorded", "popup", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                                 50, 50, 200, 100, main, nullptr, nullptr, nullptr);
    ASSERT_NE(popup, nullptr);
    pump();
    rec.flush();
    // The helper returns true even though the window stays as it is, so the result to check is
    // IsIconic and the absence of WM_SIZE.
    ASSERT_TRUE(t::desktop_minimize(popup));
    pump();
    EXPECT_FALSE(IsIconic(popup));
    EXPECT_EQ(rec.count(WM_SIZE), 0);

    // Main does have a minimise box, through WS_OVERLAPPEDWINDOW, so only its disabled state can
    // hold it back here. Enabling it and repeating the request then succeeds.
    EnableWindow(main, FALSE);
    ASSERT_TRUE(t::desktop_minimize(main));
    pump();
    EXPECT_FALSE(IsIconic(main));
    EnableWindow(main, TRUE);
    ASSERT_TRUE(t::desktop_minimize(main));
    pump();
    EXPECT_TRUE(IsIconic(main));
    DestroyWindow(popup);
}

// A desktop whose title bar is thinner than the platform's caption gives a
// maximised window more rows than the largest size a program may set.
TEST_F(InputTest, MaximisedWindowTakesTheWholeSizeTheDesktopGives)
{
    // The sizes cover content shorter than the screen, exactly the screen, wider than it (1030),
    // and smaller in both directions. In each case the client area must match exactly, without
    // being clamped.
    const struct {
        int width, height;  // the content the desktop shows, on a 1024 x 768 screen
    } cases[] = {{1024, 749}, {1024, 768}, {1030, 760}, {1000, 700}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(t::desktop_maximize(main));
        pump();
        ASSERT_TRUE(t::desktop_resize(main, c.width, c.height));
        pump();
        RECT client;
        GetClientRect(main, &client);
        EXPECT_EQ(client.right, c.width);
        EXPECT_EQ(client.bottom, c.height);
        // Its last row and column are the window's own, painted with it.
        EXPECT_NE(t::window_pixel(main, c.width - 1, c.height - 1), CLR_INVALID);
        // Restoring lets the next size start from a normal window, so each pass goes through
        // maximising again.
        ASSERT_TRUE(t::desktop_restore(main));
        pump();
    }
}

TEST_F(InputTest, DesktopEventsBecomeTheMessagesAProgramExpects)
{
    struct Case {
        bool (*act)(HWND);
        UINT size_kind;
        bool iconic, zoomed;
    };
    // The order matters: each row starts from the state the row before left, so the two restores
    // undo a minimise and a maximise respectively.
    const Case cases[] = {
        {t::desktop_minimize, SIZE_MINIMIZED, true, false},
        {t::desktop_restore, SIZE_RESTORED, false, false},
        {t::desktop_maximize, SIZE_MAXIMIZED, false, true},
        {t::desktop_restore, SIZE_RESTORED, false, false},
    };
    for (const Case& c : cases) {
        rec.flush();
        ASSERT_TRUE(c.act(main));
        pump();
        // Holds the verdict of the last WM_SIZE main received, as later ones overwrite it. It
        // stays false if none came, and the child's own WM_SIZE is left out.
        bool sized = false;
        for (const auto& m : rec.seen())
            if (m.message == WM_SIZE && !(m.flags & kChild))
                sized = m.wParam == c.size_kind;
        EXPECT_TRUE(sized) << c.size_kind;
        EXPECT_EQ(IsIconic(main) != 0, c.iconic);
        EXPECT_EQ(IsZoomed(main) != 0, c.zoomed);
    }

    rec.flush();
    t::desktop_move(main, 100, 50);
    pump();
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 50);
    EXPECT_EQ(rec.count(WM_MOVE), 1);

    rec.flush();
    t::desktop_close(main);
    pump();
    // The desktop posts SC_CLOSE as a user's click would, and everything after it is sent from
    // within DefWindowProc. WM_DESTROY reaches the parent before the child, while WM_NCDESTROY
    // reaches the child first, so main's comes last.
    const ExpectedMessage close[] = {
        {WM_SYSCOMMAND, kPosted | kWparam, SC_CLOSE},
        {WM_CLOSE, kSent | kDefWinProc},
        {WM_WINDOWPOSCHANGING, kSent | kDefWinProc},
        {WM_WINDOWPOSCHANGED, kSent | kDefWinProc},
        {WM_NCACTIVATE, kSent | kDefWinProc},
        {WM_ACTIVATE, kSent | kDefWinProc},
        {WM_ACTIVATEAPP, kSent | kDefWinProc},
        {WM_KILLFOCUS, kSent | kDefWinProc},
        {WM_DESTROY, kSent | kDefWinProc},
        {WM_DESTROY, kSent | kDefWinProc | kChild},
        {WM_NCDESTROY, kSent | kDefWinProc | kChild},
        {WM_NCDESTROY, kSent | kDefWinProc},
    };
    EXPECT_TRUE(rec.matches(close));
    EXPECT_FALSE(IsWindow(main));
}

TEST_F(InputTest, CursorsAndIcons)
{
    HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
    ASSERT_TRUE(arrow && wait);
    EXPECT_NE(arrow, wait);
    // Loading the same system cursor again must give the same handle, which lets programs compare
    // cursors by handle.
    EXPECT_EQ(LoadCursorA(nullptr, IDC_ARROW), arrow);
    EXPECT_EQ(LoadCursorA(nullptr, "NoSuchCursor"), nullptr);
    SetCursor(wait);
    EXPECT_EQ(winplat::backend::headless_cursor(), winplat::backend::CursorShape::Wait);
    // ShowCursor changes a counter and returns its new value. From 0 it drops to -1 and the cursor
    // is hidden; the next call brings it back to 0 and the cursor shows again.
    EXPECT_EQ(ShowCursor(FALSE), -1);
    EXPECT_EQ(winplat::backend::headless_cursor(), winplat::backend::CursorShape::Hidden);
    EXPECT_EQ(ShowCursor(TRUE), 0);
    // The return value is the cursor set before, so wait comes back here even though it was hidden
    // and shown in between.
    EXPECT_EQ(SetCursor(arrow), wait);
    EXPECT_EQ(winplat::backend::headless_cursor(), winplat::backend::CursorShape::Arrow);

    HICON icon = LoadIconA(nullptr, IDI_APPLICATION);
    EXPECT_TRUE(icon);
    EXPECT_EQ(LoadIconA(nullptr, MAKEINTRESOURCE(5)), nullptr);
    EXPECT_EQ(SetCursor(icon), arrow);  // an icon is no cursor: nothing changes
    EXPECT_EQ(GetCursor(), arrow);
}

}  // namespace
