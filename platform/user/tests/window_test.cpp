// Windows: creation, showing, placement, destruction, subclassing, window
// longs, geometry and bad handles.
#include <windows.h>
#include <winplat/test/user.h>

#include <string>

#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "user/user_internal.h"

namespace {

using namespace winplat::testing;

// Creates no window itself, since many tests check the creation messages. Each test calls
// make_main or make_child and flushes the recorder when it wants to start afresh.
class WindowTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        // The 8 gives every window of the class eight extra bytes, which the window long and word
        // test reads and writes up to their end.
        ASSERT_NE(register_recording_class("Recorded", 0, 8), 0);
    }

    // Without WS_VISIBLE in the style the window stays hidden. The fixed place, 400 by 300 at (10,
    // 20), is what the sizes and positions in the expected lists are worked out from.
    HWND make_main(DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return CreateWindowA("Recorded", "Main", style, 10, 20, 400, 300, nullptr, nullptr, nullptr, nullptr);
    }

    // The rectangle holds edges, not sizes: the default {5, 5, 105, 55} gives a child of 100 by
    // 50. For a child window the menu argument carries its id.
    HWND make_child(HWND parent, int id, DWORD style = WS_CHILD | WS_VISIBLE, RECT r = {5, 5, 105, 55})
    {
        return CreateWindowA("Recorded", "", style, r.left, r.top, r.right - r.left, r.bottom - r.top, parent,
                             reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }

    MessageRecorder rec;
};

// ---------------------------------------------------------------------------
// Message sequences
// ---------------------------------------------------------------------------
constexpr ExpectedMessage kCreateOverlapped[] = {
    {WM_GETMINMAXINFO, kSent},
    {WM_NCCREATE, kSent},
    {WM_NCCALCSIZE, kSent | kWparam, FALSE},
    {WM_CREATE, kSent},
};

// Activation and focus fall between the two position messages. WM_SIZE and WM_MOVE come out of the
// default handling of WM_WINDOWPOSCHANGED and give the client area: with a frame of 4 and a
// caption of 20, 400 - 8 = 392 by 300 - 8 - 20 = 272, at (10 + 4, 20 + 4 + 20) = (14, 44).
constexpr ExpectedMessage kShowOverlapped[] = {
    {WM_SHOWWINDOW, kSent | kWparam, TRUE},
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_ACTIVATEAPP, kSent | kWparam, TRUE},
    {WM_NCACTIVATE, kSent | kWparam, TRUE},
    {WM_ACTIVATE, kSent | kWparam, WA_ACTIVE},
    {WM_SETFOCUS, kSent | kDefWinProc},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_SIZE, kSent | kDefWinProc | kWparam | kLparam, SIZE_RESTORED, MAKELPARAM(392, 272)},
    {WM_MOVE, kSent | kDefWinProc | kLparam, 0, MAKELPARAM(14, 44)},
};

// UpdateWindow sends WM_PAINT past the queue, so it is marked as sent here, not posted. The frame
// and background messages follow from its default handling.
constexpr ExpectedMessage kUpdateOverlapped[] = {
    {WM_PAINT, kSent},
    {WM_NCPAINT, kSent | kDefWinProc},
    {WM_ERASEBKGND, kSent | kDefWinProc},
};

TEST_F(WindowTest, CreationShowingAndFirstPaintComeInWindowsOrder)
{
    HWND main = make_main();
    ASSERT_TRUE(main);
    EXPECT_TRUE(rec.matches(kCreateOverlapped));
    // Created without WS_VISIBLE, so it exists but has had no show, activation or size messages
    // yet.
    EXPECT_FALSE(IsWindowVisible(main));

    rec.flush();
    EXPECT_FALSE(ShowWindow(main, SW_SHOW));  // it was hidden
    EXPECT_TRUE(rec.matches(kShowOverlapped));
    EXPECT_EQ(GetActiveWindow(), main);
    EXPECT_EQ(GetFocus(), main);

    rec.flush();
    UpdateWindow(main);
    EXPECT_TRUE(rec.matches(kUpdateOverlapped));
    rec.flush();
    MSG msg;
    // The direct paint validated the window, so the queue has no WM_PAINT to make up.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // nothing left to paint
}

// Being visible from the start, the child is shown within CreateWindowA. Its position (5, 5) is
// relative to the parent's client area, and without a border its client size is the full 100 by
// 50. The last message goes to the parent, hence no child mark; its high word holds the child's id
// 7.
constexpr ExpectedMessage kCreateVisibleChild[] = {
    {WM_NCCREATE, kSent | kChild},
    {WM_NCCALCSIZE, kSent | kChild},
    {WM_CREATE, kSent | kChild},
    {WM_SHOWWINDOW, kSent | kChild | kWparam, TRUE},
    {WM_WINDOWPOSCHANGING, kSent | kChild},
    {WM_WINDOWPOSCHANGED, kSent | kChild},
    {WM_SIZE, kSent | kChild | kDefWinProc | kLparam, 0, MAKELPARAM(100, 50)},
    {WM_MOVE, kSent | kChild | kDefWinProc | kLparam, 0, MAKELPARAM(5, 5)},
    {WM_PARENTNOTIFY, kSent | kWparam, MAKEWPARAM(WM_CREATE, 7)},
};

TEST_F(WindowTest, VisibleChildIsShownDuringCreationAndTellsItsParent)
{
    HWND main = make_main();
    rec.flush();
    // The recorder learns the child's role as soon as it exists.
    struct Hook {
        static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            // The role is set on the first message the child gets, before that message is
            // recorded. Setting it after CreateWindowA returns would be too late, as the whole
            // sequence would already be recorded without it.
            if (m == WM_NCCREATE)
                MessageRecorder::current()->set_role(h, kChild);
            return recording_proc(h, m, w, l);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = Hook::proc;
    wc.lpszClassName = "RoleChild";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND child = CreateWindowA("RoleChild", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 50, main,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(child);
    EXPECT_TRUE(rec.matches(kCreateVisibleChild));
    EXPECT_EQ(GetParent(child), main);
    EXPECT_EQ(GetDlgItem(main, 7), child);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetWindow(main, GW_CHILD), child);
}

// WM_DESTROY goes down from parent to child, WM_NCDESTROY comes back up. A parent can therefore
// still reach its children in WM_DESTROY, and they are gone by its WM_NCDESTROY.
constexpr ExpectedMessage kDestroyTree[] = {
    {WM_DESTROY, kSent},
    {WM_DESTROY, kSent | kChild},
    {WM_NCDESTROY, kSent | kChild},
    {WM_NCDESTROY, kSent},
};

TEST_F(WindowTest, DestroyingSendsWmDestroyToTheWindowBeforeItsChildren)
{
    // The main window is never shown, so the sequence has no position messages for hiding it.
    HWND main = make_main();
    HWND child = make_child(main, 1);
    rec.set_role(child, kChild);
    rec.flush();
    EXPECT_TRUE(DestroyWindow(main));
    EXPECT_TRUE(rec.matches(kDestroyTree));
    EXPECT_FALSE(IsWindow(main));
    // The child was not destroyed by name: it goes with its parent, and its handle dies too.
    EXPECT_FALSE(IsWindow(child));
}

TEST_F(WindowTest, DestroyingAChildTellsTheParentAndRepaintsWhereItWas)
{
    HWND main = make_main(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    HWND child = make_child(main, 3);
    // Empties the update region first, so that whatever is found in it at the end comes from the
    // child's removal.
    UpdateWindow(main);
    rec.set_role(child, kChild);
    rec.flush();
    EXPECT_TRUE(DestroyWindow(child));
    // The parent hears first, with the id 3 in the high word. Then the child is hidden, which
    // gives the two position messages, and destroyed after that.
    const ExpectedMessage expected[] = {
        {WM_PARENTNOTIFY, kSent | kWparam, MAKEWPARAM(WM_DESTROY, 3)},
        {WM_WINDOWPOSCHANGING, kSent | kChild},
        {WM_WINDOWPOSCHANGED, kSent | kChild},
        {WM_DESTROY, kSent | kChild},
        {WM_NCDESTROY, kSent | kChild},
    };
    EXPECT_TRUE(rec.matches(expected));
    RECT update;
    EXPECT_TRUE(GetUpdateRect(main, &update, FALSE));
    // The child covered 5 to 105 across the parent's client area, and just that strip needs
    // painting again.
    EXPECT_EQ(update.left, 5);
    EXPECT_EQ(update.right, 105);
}

// The window becomes 500 by 200, so the client area is 500 - 8 = 492 by 200 - 8 - 20 = 172. There
// is no WM_MOVE because the position stays as it was.
constexpr ExpectedMessage kResize[] = {
    {WM_WINDOWPOSCHANGING, kSent},
    {WM_GETMINMAXINFO, kSent | kDefWinProc},
    {WM_NCCALCSIZE, kSent | kWparam, TRUE},
    {WM_WINDOWPOSCHANGED, kSent},
    {WM_SIZE, kSent | kDefWinProc | kWparam | kLparam, SIZE_RESTORED, MAKELPARAM(492, 172)},
};

TEST_F(WindowTest, ResizingByProgramAndByDesktopSendTheSameSequence)
{
    HWND main = make_main(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    rec.flush();
    EXPECT_TRUE(SetWindowPos(main, nullptr, 0, 0, 500, 200, SWP_NOMOVE | SWP_NOZORDER));
    EXPECT_TRUE(rec.matches(kResize));

    // Back, then the same change from the desktop's frame.
    SetWindowPos(main, nullptr, 0, 0, 400, 300, SWP_NOMOVE | SWP_NOZORDER);
    rec.flush();
    // The desktop speaks of the client size: 492 by 172 inside the frame is the same window of 500
    // by 200 that SetWindowPos asked for above.
    ASSERT_TRUE(winplat::test::desktop_resize(main, 492, 172));
    MSG msg;
    // The resize is handled when the queue is next looked at, so a peek that removes nothing is
    // enough to bring it in.
    PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);
    EXPECT_TRUE(rec.matches(kResize));
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_EQ(r.right - r.left, 500);
    EXPECT_EQ(r.bottom - r.top, 200);

    // No change, no messages.
    rec.flush();
    // Same place and same size, so not even WM_WINDOWPOSCHANGING may be sent, although a repaint
    // was asked for.
    EXPECT_TRUE(MoveWindow(main, r.left, r.top, 500, 200, TRUE));
    EXPECT_TRUE(rec.seen().empty());
}

TEST_F(WindowTest, MinimisingMaximisingAndRestoringReportTheirSizeKinds)
{
    HWND main = make_main(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    // Kept to prove at the end that minimising and maximising did not lose the normal position.
    RECT normal;
    GetWindowRect(main, &normal);

    rec.flush();
    ShowWindow(main, SW_MINIMIZE);
    EXPECT_TRUE(IsIconic(main));
    EXPECT_FALSE(IsZoomed(main));
    // Size and position change first, and the window is deactivated after that. The client size is
    // reported as 0 by 0.
    const ExpectedMessage minimized[] = {
        {WM_WINDOWPOSCHANGING, kSent},
        {WM_NCCALCSIZE, kSent | kWparam, TRUE},
        {WM_WINDOWPOSCHANGED, kSent},
        {WM_SIZE, kSent | kDefWinProc | kWparam | kLparam, SIZE_MINIMIZED, 0},
        {WM_MOVE, kSent | kDefWinProc},
        {WM_NCACTIVATE, kSent | kWparam, FALSE},
        {WM_ACTIVATE, kSent | kWparam, MAKEWPARAM(WA_INACTIVE, TRUE)},  // and minimised
        {WM_ACTIVATEAPP, kSent | kWparam, FALSE},
        {WM_KILLFOCUS, kSent},
    };
    EXPECT_TRUE(rec.matches(minimized));

    rec.flush();
    ShowWindow(main, SW_SHOWMAXIMIZED);
    EXPECT_TRUE(IsZoomed(main));
    EXPECT_FALSE(IsIconic(main));
    // The client area fills the screen's width, but its height lacks the caption: on a 1024 by 768
    // screen with a caption of 20 that is 1024 by 748.
    int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    const ExpectedMessage maximized[] = {
        {WM_GETMINMAXINFO, kSent},
        {WM_WINDOWPOSCHANGING, kSent},
        {WM_GETMINMAXINFO, kSent | kDefWinProc},
        {WM_NCCALCSIZE, kSent | kWparam, TRUE},
        {WM_WINDOWPOSCHANGED, kSent},
        {WM_SIZE, kSent | kDefWinProc | kWparam | kLparam, SIZE_MAXIMIZED,
         MAKELPARAM(w, h - GetSystemMetrics(SM_CYCAPTION))},
        {WM_MOVE, kSent | kDefWinProc},
        {WM_ACTIVATEAPP, kSent | kWparam, TRUE},
        {WM_NCACTIVATE, kSent | kWparam, TRUE},
        {WM_ACTIVATE, kSent | kWparam, WA_ACTIVE},
        {WM_SETFOCUS, kSent | kDefWinProc},
    };
    EXPECT_TRUE(rec.matches(maximized));
    RECT r;
    GetWindowRect(main, &r);
    // A maximised window hangs its frame over the screen's edges. With a frame of 4 on a 1024 wide
    // screen it runs from -4 to 1028.
    EXPECT_EQ(r.left, -GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(r.right, w + GetSystemMetrics(SM_CXFRAME));

    // Minimised from maximised, a restore goes back to maximised; a second one to normal.
    ShowWindow(main, SW_MINIMIZE);
    // The window remembers that it was maximised before it was minimised, so this restore brings
    // back the maximised state. The next one has only the normal place to go to.
    ShowWindow(main, SW_RESTORE);
    EXPECT_TRUE(IsZoomed(main));
    rec.flush();
    ShowWindow(main, SW_RESTORE);
    EXPECT_FALSE(IsZoomed(main));
    ASSERT_FALSE(rec.seen().empty());
    // Only the presence of a WM_SIZE with SIZE_RESTORED matters here, not its place in the
    // sequence.
    bool restored = false;
    for (const auto& m : rec.seen())
        restored = restored || (m.message == WM_SIZE && m.wParam == SIZE_RESTORED);
    EXPECT_TRUE(restored);
    GetWindowRect(main, &r);
    EXPECT_TRUE(EqualRect(&r, &normal));
}

TEST_F(WindowTest, EveryShowCommandLeavesTheStateWindowsGives)
{
    struct Case {
        int cmd;
        bool visible, iconic, zoomed, active;
    };
    // The pairs differ in activation: SW_SHOWMINIMIZED leaves the window active though minimised,
    // SW_MINIMIZE does not; SW_SHOW activates, SW_SHOWNA does not.
    const Case cases[] = {
        {SW_HIDE, false, false, false, false},          {SW_SHOWNORMAL, true, false, false, true},
        {SW_SHOWMINIMIZED, true, true, false, true},    {SW_SHOWMAXIMIZED, true, false, true, true},
        {SW_SHOWNOACTIVATE, true, false, false, false}, {SW_SHOW, true, false, false, true},
        {SW_MINIMIZE, true, true, false, false},        {SW_SHOWMINNOACTIVE, true, true, false, false},
        {SW_SHOWNA, true, false, false, false},         {SW_RESTORE, true, false, false, true},
        {SW_SHOWDEFAULT, true, false, false, true},     {SW_FORCEMINIMIZE, true, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cmd);
        // A new hidden window for each command, because the outcome of commands such as SW_RESTORE
        // depends on the state before.
        HWND w = make_main();
        ShowWindow(w, c.cmd);
        EXPECT_EQ(IsWindowVisible(w) != 0, c.visible);
        EXPECT_EQ(IsIconic(w) != 0, c.iconic);
        EXPECT_EQ(IsZoomed(w) != 0, c.zoomed);
        EXPECT_EQ(GetActiveWindow() == w, c.active);
        // ShowWindow returns whether the window was visible before the call, not whether it
        // worked. A minimised window counts as visible.
        EXPECT_EQ(ShowWindow(w, SW_HIDE) != 0, c.visible);  // the previous visibility
        DestroyWindow(w);
    }
}

// ---------------------------------------------------------------------------
// Subclassing through the 32-bit window longs
// ---------------------------------------------------------------------------
std::vector<UINT> g_subclass_seen;
// Holds the class procedure in the 32-bit form that GetWindowLongA returns. It is handed to
// CallWindowProcA and not called directly, as such a value need not be a real address.
LONG g_previous_proc = 0;

LRESULT CALLBACK subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // Noted before the choice below, so the list also has the messages that are not passed on.
    g_subclass_seen.push_back(m);
    if (m == WM_USER + 1)
        return 77;  // handled here, never reaches the class procedure
    return CallWindowProcA(reinterpret_cast<WNDPROC>(static_cast<LONG_PTR>(g_previous_proc)), h, m, w, l);
}

TEST_F(WindowTest, SubclassingAndUnsubclassingThroughGetWindowLong)
{
    HWND main = make_main();
    // The list is a global that outlives a test, so it is emptied before the window is subclassed.
    g_subclass_seen.clear();
    FARPROC instance = MakeProcInstance((FARPROC)subclass_proc, nullptr);
    g_previous_proc = GetWindowLongA(main, GWL_WNDPROC);
    ASSERT_NE(g_previous_proc, 0);
    // LONG has 32 bits, so the value from MakeProcInstance must still lead to the procedure after
    // this cast. SetWindowLongA returns the procedure it replaced.
    LONG returned = SetWindowLongA(main, GWL_WNDPROC, static_cast<LONG>(reinterpret_cast<LONG_PTR>(instance)));
    EXPECT_EQ(returned, g_previous_proc);

    rec.flush();
    EXPECT_EQ(SendMessageA(main, WM_USER + 1, 0, 0), 77);
    SendMessageA(main, WM_USER + 2, 0, 0);
    // The subclass saw both messages, the recorder below just the second: the first was answered
    // with 77 and went no further.
    EXPECT_EQ(g_subclass_seen, (std::vector<UINT>{WM_USER + 1, WM_USER + 2}));
    const ExpectedMessage through[] = {{WM_USER + 2, kSent}};
    EXPECT_TRUE(rec.matches(through));

    // Putting the old procedure back: the subclass sees nothing more.
    LONG current = SetWindowLongA(main, GWL_WNDPROC, g_previous_proc);
    EXPECT_EQ(current, static_cast<LONG>(reinterpret_cast<LONG_PTR>(instance)));
    rec.flush();
    g_subclass_seen.clear();
    SendMessageA(main, WM_USER + 3, 0, 0);
    EXPECT_TRUE(g_subclass_seen.empty());
    const ExpectedMessage direct[] = {{WM_USER + 3, kSent}};
    EXPECT_TRUE(rec.matches(direct));
    // Freed after the old procedure is back in place. Until then the window would still call
    // through the instance.
    FreeProcInstance(instance);
    EXPECT_EQ(GetWindowLongPtrA(main, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(recording_proc));
}

TEST_F(WindowTest, WindowLongsWordsAndExtraBytes)
{
    HWND main = make_main();
    HWND child = make_child(main, 42);
    EXPECT_EQ(GetWindowLongA(child, GWL_ID), 42);
    // Compared as DWORD because GetWindowLongA returns a signed value and style bits may reach the
    // top bit.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(main, GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
              static_cast<DWORD>(WS_OVERLAPPEDWINDOW));
    EXPECT_EQ(GetWindowLongA(main, GWL_USERDATA), 0);
    // The set functions return the value they replace, so 0 here means the old user data and not
    // success or failure.
    EXPECT_EQ(SetWindowLongA(main, GWL_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongA(main, GWL_USERDATA), 1234);

    // Eight extra bytes: words at 0..6, longs at 0..4, nothing beyond.
    EXPECT_EQ(SetWindowWord(main, 0, 0xBEEF), 0);
    EXPECT_EQ(GetWindowWord(main, 0), 0xBEEF);
    EXPECT_EQ(SetWindowWord(main, 6, 0x1234), 0);
    EXPECT_EQ(GetWindowWord(main, 6), 0x1234);
    // A word at 7 would need bytes 7 and 8, but the last byte is 7. The write fails with 0 and
    // touches nothing.
    EXPECT_EQ(SetWindowWord(main, 7, 1), 0);
    EXPECT_EQ(GetWindowWord(main, 8), 0);
    // The long at 4 covers bytes 4 to 7. Bytes 4 and 5 are still zero and 6 and 7 hold 0x1234,
    // which is the upper half in little-endian order, so the old value is 0x12340000.
    EXPECT_EQ(SetWindowLongA(main, 4, 0x11223344), 0x12340000);
    // Bytes 5 to 8 would go one past the end, so the read gives 0 and no part of the value just
    // stored.
    EXPECT_EQ(GetWindowLongA(main, 5), 0);
    EXPECT_EQ(GetWindowWord(child, GWW_ID), 42);

    char text[16];
    EXPECT_EQ(GetWindowTextA(main, text, sizeof text), 4);
    EXPECT_STREQ(text, "Main");
    EXPECT_TRUE(SetWindowTextA(main, "Renamed window"));
    EXPECT_EQ(GetWindowTextLengthA(main), 14);
    // The size counts the terminator: room for five gives four letters, "Rena", and the text still
    // ends properly.
    EXPECT_EQ(GetWindowTextA(main, text, 5), 4);
    EXPECT_STREQ(text, "Rena");
}

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
TEST_F(WindowTest, ClientAreaLiesInsideFrameAndCaption)
{
    HWND main = make_main();
    RECT wr, cr;
    GetWindowRect(main, &wr);
    GetClientRect(main, &cr);
    EXPECT_EQ(wr.left, 10);
    EXPECT_EQ(wr.top, 20);
    int frame = GetSystemMetrics(SM_CXFRAME), caption = GetSystemMetrics(SM_CYCAPTION);
    // The frame is taken off both sides, the caption once: 400 - 8 = 392 and, with a caption of
    // 20, 300 - 8 - 20 = 272.
    EXPECT_EQ(cr.right, 400 - 2 * frame);
    EXPECT_EQ(cr.bottom, 300 - 2 * frame - caption);
    // The client origin lies one frame in from the left and one frame plus the caption down, and
    // converting back must give (0, 0) again.
    POINT p{0, 0};
    ClientToScreen(main, &p);
    EXPECT_EQ(p.x, 10 + frame);
    EXPECT_EQ(p.y, 20 + frame + caption);
    ScreenToClient(main, &p);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 0);

    RECT adjusted = cr;
    // AdjustWindowRect goes the other way, from client to window size, and must agree with what
    // creation did.
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, FALSE);
    EXPECT_EQ(adjusted.right - adjusted.left, 400);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 300);

    // A scroll bar takes its width off a child's client area; a border one pixel each side.
    HWND list = make_child(main, 100, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, RECT{0, 16, 200, 116});
    GetClientRect(list, &cr);
    // The border takes one pixel on each side, so 200 - 2, less the scroll bar. The height has no
    // horizontal bar to lose: 116 - 16 = 100, less 2, is 98.
    EXPECT_EQ(cr.right, 200 - 2 - GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_EQ(cr.bottom, 98);
    GetWindowRect(list, &wr);
    // Window rectangles are in screen coordinates even for a child, so the client origin of the
    // parent is added to the child's own (0, 16).
    EXPECT_EQ(wr.left, 10 + frame);
    EXPECT_EQ(wr.top, 20 + frame + caption + 16);
}

TEST_F(WindowTest, AMenuBarSitsBetweenCaptionAndClientArea)
{
    // A handle that names no menu still takes the bar's room, drawn plainly.
    HMENU not_a_menu = reinterpret_cast<HMENU>(0x77);
    // Makes sure that the made-up value is not a real menu by chance, which would be drawn with
    // its items.
    ASSERT_FALSE(IsMenu(not_a_menu));
    WNDCLASSA wc{};
    wc.lpfnWndProc = recording_proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "WithMenu";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND main = CreateWindowA("WithMenu", "M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, not_a_menu,
                              nullptr, nullptr);
    ASSERT_TRUE(main);
    // The menu argument shares its place with a child's id, so the value reads back through
    // GWL_ID.
    EXPECT_EQ(GetWindowLongA(main, GWL_ID), 0x77);
    RECT cr;
    GetClientRect(main, &cr);
    int frame = GetSystemMetrics(SM_CYFRAME), caption = GetSystemMetrics(SM_CYCAPTION), bar = GetSystemMetrics(SM_CYMENU);
    // The menu bar comes off the height in addition to both frame edges and the caption.
    EXPECT_EQ(cr.bottom, 200 - 2 * frame - caption - bar);
    RECT adjusted = cr;
    AdjustWindowRect(&adjusted, WS_OVERLAPPEDWINDOW, TRUE);
    // With TRUE for the menu, AdjustWindowRect must add the bar back and arrive at the full 200.
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
    UpdateWindow(main);
    // The bar is plain menu colour, right above the client area.
    POINT client{0, 0};
    ClientToScreen(main, &client);
    // The first row of the bar, then its last one, then the first row of the client area, which
    // has the class's white brush. Together they fix the bar's edges to the pixel.
    EXPECT_EQ(winplat::test::screen_pixel(client.x + 5, client.y - bar), GetSysColor(COLOR_MENU));
    EXPECT_EQ(winplat::test::screen_pixel(client.x + 5, client.y - 1), GetSysColor(COLOR_MENU));
    EXPECT_EQ(winplat::test::screen_pixel(client.x + 5, client.y), RGB(255, 255, 255));
    POINT on_bar{client.x + 5, client.y - 3};
    // Hit tests take screen coordinates. Three pixels above the client area is on the bar, and
    // three above the bar is on the caption.
    EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(on_bar.x, on_bar.y)), HTMENU);
    EXPECT_EQ(SendMessageA(main, WM_NCHITTEST, 0, MAKELPARAM(client.x + 5, client.y - bar - 3)), HTCAPTION);
}

TEST_F(WindowTest, DefaultPlacementAndDesktop)
{
    HWND desktop = GetDesktopWindow();
    RECT d;
    ASSERT_TRUE(GetWindowRect(desktop, &d));
    EXPECT_EQ(d.right, 1024);
    EXPECT_EQ(d.bottom, 768);
    // With CW_USEDEFAULT for place and size the system chooses both. The test asks just that the
    // window has a width and does not pass the right or bottom edge of the screen.
    HWND main = CreateWindowA("Recorded", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT r;
    GetWindowRect(main, &r);
    EXPECT_GT(r.right - r.left, 0);
    EXPECT_LE(r.right, 1024);
    EXPECT_LE(r.bottom, 768);
}

TEST_F(WindowTest, ScreenSizeComesFromTheSettings)
{
    write_platform_ini("[Display]\nWidth=800\nHeight=600\nDPI=120\n");
    // The user state is started again so that it takes up the settings just written.
    winplat::test::reset_user();
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 800);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 600);
    HDC dc = GetDC(nullptr);
    ASSERT_TRUE(dc);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 120);
    EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
    EXPECT_STREQ(winplat::test::backend_name(), "headless");
}

TEST_F(WindowTest, DpiSettingThatIsNoResolutionIsSaidOnceAndTheDisplaysIsUsed)
{
    // The limits 48 and 960 are themselves accepted, while 47 and 961 just miss. "96dpi" gives the
    // same 96 as the display does, so only the message shows that it was refused and not read up
    // to the letters.
    const struct {
        const char* value;
        int dpi;  // the headless display's own is 96
        bool said;
    } cases[] = {
        {"144", 144, false}, {"48", 48, false},  {"960", 960, false}, {"47", 96, true},
        {"961", 96, true},   {"abc", 96, true},  {"96dpi", 96, true}, {"0", 96, true},
        {"-120", 96, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        write_platform_ini(std::string("[Display]\nDPI=") + c.value + "\n");
        ::testing::internal::CaptureStderr();
        // Three restarts with the same setting: the value must hold each time, but standard error
        // may have the message once, not three times.
        int seen[3] = {};
        for (int& dpi : seen) {
            winplat::test::reset_user();
            HDC dc = GetDC(nullptr);
            dpi = GetDeviceCaps(dc, LOGPIXELSX);
            ReleaseDC(nullptr, dc);
        }
        std::string said = ::testing::internal::GetCapturedStderr();
        // The first and last of the three are checked, so the fallback must also work when nothing
        // more is said.
        EXPECT_EQ(seen[0], c.dpi);
        EXPECT_EQ(seen[2], c.dpi);
        EXPECT_EQ(said, c.said ? std::string("winplat: [Display] DPI=") + c.value +
                                     " in winplat.ini is not a number from 48 to 960; the display's resolution "
                                     "is used\n"
                               : "");
    }
}

// ---------------------------------------------------------------------------
// Bad input
// ---------------------------------------------------------------------------
TEST_F(WindowTest, DestroyedAndInvalidHandlesGiveWindowsFailureResults)
{
    HWND main = make_main();
    HWND child = make_child(main, 1);
    // Posted to the child but never pumped, so it still waits when the parent's destruction takes
    // the child along.
    PostMessageA(child, WM_USER, 0, 0);
    DestroyWindow(main);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // the posted message went with its window

    // Three kinds of bad handle go through the same checks: a window destroyed by name, a child
    // destroyed with its parent, and a number that no window was given.
    HWND invalid = reinterpret_cast<HWND>(0x7FF3);
    for (HWND h : {main, child, invalid}) {
        EXPECT_FALSE(IsWindow(h));
        EXPECT_EQ(SendMessageA(h, WM_USER, 1, 2), 0);
        EXPECT_FALSE(PostMessageA(h, WM_USER, 1, 2));
        EXPECT_FALSE(DestroyWindow(h));
        EXPECT_FALSE(ShowWindow(h, SW_SHOW));
        EXPECT_FALSE(SetWindowPos(h, nullptr, 0, 0, 10, 10, SWP_NOZORDER));
        EXPECT_EQ(GetWindowLongA(h, GWL_STYLE), 0);
        EXPECT_EQ(SetWindowLongA(h, GWL_USERDATA, 5), 0);
        RECT r{1, 2, 3, 4};
        EXPECT_FALSE(GetClientRect(h, &r));
        EXPECT_FALSE(InvalidateRect(h, nullptr, TRUE));
        EXPECT_EQ(GetDC(h), nullptr);
        EXPECT_EQ(GetParent(h), nullptr);
        EXPECT_EQ(SetFocus(h), nullptr);
        EXPECT_EQ(DefWindowProcA(h, WM_CLOSE, 0, 0), 0);
    }
    // The slot is used again with a new generation: the old handle stays dead.
    HWND again = make_main();
    // A program that kept the old handle must not reach the new window by accident, so the two
    // values have to differ.
    EXPECT_NE(again, main);
    EXPECT_FALSE(IsWindow(main));
    // Handles stay within 16 bits, so one can be kept in a WORD and widened again without loss.
    EXPECT_LE(reinterpret_cast<uintptr_t>(again), 0xFFFFu);
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow)
{
    struct Refuse {
        static LRESULT CALLBACK nccreate(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            // Refuses at the first step with FALSE, so CreateWindowA has to return null.
            return m == WM_NCCREATE ? FALSE : DefWindowProcA(h, m, w, l);
        }
        static LRESULT CALLBACK create(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            if (MessageRecorder::current())
                MessageRecorder::current()->record(h, m, w, l);
            // Refuses later, with -1 from WM_CREATE. By then WM_NCCREATE has succeeded, so the
            // window has to be taken down with WM_DESTROY and WM_NCDESTROY.
            return m == WM_CREATE ? -1 : DefWindowProcA(h, m, w, l);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = Refuse::nccreate;
    wc.lpszClassName = "NoNc";
    RegisterClassA(&wc);
    wc.lpfnWndProc = Refuse::create;
    wc.lpszClassName = "NoCreate";
    RegisterClassA(&wc);
    EXPECT_EQ(CreateWindowA("NoNc", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // Drops whatever the first attempt left, so the list below is that of the second alone.
    rec.flush();
    EXPECT_EQ(CreateWindowA("NoCreate", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    const ExpectedMessage refused[] = {
        {WM_NCCREATE, kSent}, {WM_NCCALCSIZE, kSent}, {WM_CREATE, kSent}, {WM_DESTROY, kSent}, {WM_NCDESTROY, kSent},
    };
    EXPECT_TRUE(rec.matches(refused));
    EXPECT_EQ(CreateWindowA("NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    // The class exists, but a child window without a parent cannot be created.
    EXPECT_EQ(CreateWindowA("Recorded", "", WS_CHILD, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(winplat::test::modal_depth(), 0);
    EXPECT_FALSE(UnregisterClassA("NoSuchClass", nullptr));
    EXPECT_TRUE(UnregisterClassA("NoNc", nullptr));
    // wc still has the name and procedure of the second registration, so this is a plain duplicate
    // and gives 0.
    EXPECT_EQ(RegisterClassA(&wc), 0);  // "NoCreate" exists already
}

TEST_F(WindowTest, AbsurdSizesAreClampedAndDrawable)
{
    HWND main = make_main(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
    struct Case {
        int cx, cy;
        int want_cx, want_cy;
    };
    // Negative sizes become 0 and large ones stop at 16384, each direction by itself: 1 by 100000
    // becomes 1 by 16384.
    const Case child_cases[] = {{0, 0, 0, 0}, {-5, -100, 0, 0}, {100000, 100000, 16384, 16384}, {1, 100000, 1, 16384}};
    for (const Case& c : child_cases) {
        SCOPED_TRACE(c.cx);
        HWND child = CreateWindowA("Recorded", "", WS_CHILD | WS_VISIBLE | WS_BORDER, -50, -50, c.cx, c.cy, main,
                                   nullptr, nullptr, nullptr);
        ASSERT_TRUE(child);
        RECT r;
        GetWindowRect(child, &r);
        EXPECT_EQ(r.right - r.left, c.want_cx);
        EXPECT_EQ(r.bottom - r.top, c.want_cy);
        // A border on a window of no width could push the client size to -2, so it must stop at
        // zero.
        GetClientRect(child, &r);
        EXPECT_GE(r.right, 0);
        EXPECT_GE(r.bottom, 0);
        InvalidateRect(child, nullptr, TRUE);
        UpdateWindow(main);
        HDC dc = GetDC(child);
        ASSERT_TRUE(dc);
        // Far larger than any window here, so the fill has to be clipped. For the empty windows
        // nothing is left to draw, but the device context must still work.
        RECT all{0, 0, 100000, 100000};
        FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        EXPECT_EQ(ReleaseDC(child, dc), 1);
        // Sizes given later must get through as well as those at creation: the width is negative
        // and the height above the limit.
        EXPECT_TRUE(SetWindowPos(child, nullptr, 0, 0, -1, 200000, SWP_NOZORDER | SWP_NOMOVE));
        DestroyWindow(child);
    }
    // Top-level windows have a tighter limit, the screen plus a frame of 4 on each side: 1024 + 8
    // by 768 + 8.
    const Case top_cases[] = {{0, 0, 0, 0}, {-1, -1, 0, 0}, {100000, 100000, 1024 + 8, 768 + 8}};
    for (const Case& c : top_cases) {
        SCOPED_TRACE(c.cx);
        HWND popup = CreateWindowA("Recorded", "", WS_POPUP | WS_VISIBLE, 0, 0, c.cx, c.cy, nullptr, nullptr,
                                   nullptr, nullptr);
        ASSERT_TRUE(popup);
        RECT r;
        GetWindowRect(popup, &r);
        EXPECT_EQ(r.right - r.left, c.want_cx);
        EXPECT_EQ(r.bottom - r.top, c.want_cy);
        UpdateWindow(popup);
        DestroyWindow(popup);
    }
}

// The message on which the window destroys itself. At 0 the procedure does so for none of the
// messages tested.
UINT g_destroy_on = 0;

// Destroys the window in the middle of its own message. DestroyWindow sends further messages to
// this procedure before it returns, and with WM_DESTROY chosen it is called again from inside
// itself.
LRESULT CALLBACK self_destroying_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == g_destroy_on) {
        DestroyWindow(h);
        // Creation must be refused here as well, since the window is already gone. For the other
        // messages the dead handle goes on to DefWindowProcA.
        if (m == WM_NCCREATE)
            return FALSE;
    }
    return DefWindowProcA(h, m, w, l);
}

TEST_F(WindowTest, AWindowDestroyedInsideAnyOfItsMessagesLeavesNothingBroken)
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = self_destroying_proc;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "SelfDestroying";
    ASSERT_TRUE(RegisterClassA(&wc));
    const UINT messages[] = {WM_GETMINMAXINFO, WM_NCCREATE,     WM_NCCALCSIZE,       WM_CREATE,
                             WM_SHOWWINDOW,    WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                             WM_ACTIVATE,      WM_SETFOCUS,     WM_WINDOWPOSCHANGED, WM_SIZE,
                             WM_MOVE,          WM_PAINT,        WM_NCPAINT,          WM_ERASEBKGND,
                             WM_SETCURSOR,     WM_MOUSEACTIVATE, WM_LBUTTONDOWN,     WM_PARENTNOTIFY,
                             WM_KILLFOCUS,     WM_KEYDOWN,      WM_CHAR,             WM_DESTROY};
    for (UINT m : messages) {
        SCOPED_TRACE(message_name(m));
        g_destroy_on = m;
        // A bystander that must survive each round, and another window for activation and focus to
        // move to.
        HWND other = make_main(WS_OVERLAPPEDWINDOW | WS_VISIBLE);
        HWND w = CreateWindowA("SelfDestroying", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 150, nullptr,
                               nullptr, nullptr, nullptr);
        // The window may have died while being created, so it is tested before a child is made in
        // it. The child has the same class and so can destroy itself on the same message.
        HWND child = IsWindow(w) ? CreateWindowA("SelfDestroying", "", WS_CHILD | WS_VISIBLE, 5, 5, 50, 50, w,
                                                 nullptr, nullptr, nullptr)
                                 : nullptr;
        if (IsWindow(w)) {
            // Drives paint, mouse, focus, keyboard, resize and minimise in turn so that the chosen
            // message has a chance to arrive. The window may vanish at any step, and the remaining
            // calls then work on a dead handle.
            UpdateWindow(w);
            winplat::test::click(w, 100, 100);
            if (IsWindow(child))
                winplat::test::click(child, 5, 5);
            SetFocus(w);
            winplat::test::type_text("x");
            winplat::test::desktop_resize(w, 300, 200);
            winplat::test::desktop_minimize(w);
        }
        winplat::testing::pump_messages();
        // Cleans up what is still alive. For a window that has already destroyed itself the call
        // just fails.
        DestroyWindow(child);
        DestroyWindow(w);
        EXPECT_FALSE(IsWindow(w));
        EXPECT_FALSE(IsWindow(child));
        EXPECT_TRUE(IsWindow(other));
        // Focus and activation must not keep pointing at a window that is gone, whichever message
        // it died in.
        EXPECT_NE(GetFocus(), w);
        EXPECT_NE(GetActiveWindow(), w);
        DestroyWindow(other);
    }
    // The variable is global, so it is put back to keep a later window of this class from
    // destroying itself.
    g_destroy_on = 0;
}

}  // namespace
