// The message queue: send against post order, WM_QUIT, WM_PAINT last, filters,
// mouse moves merging, modal loops and acting while they wait.
#include <windows.h>
#include <winplat/test/user.h>

#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "user/user_internal.h"

namespace {

using namespace winplat::testing;
using winplat::user::ModalLoop;

// Every test starts with one visible top-level window, an empty queue and an empty record, so
// whatever is recorded afterwards was caused by the test itself.
class QueueTest : public UserTest {
protected:
    // The order matters: the class must be registered before the window can be created from it,
    // and an ASSERT that fails leaves this function at once, with main still null.
    void SetUp() override
    {
        UserTest::SetUp();
        ASSERT_NE(register_recording_class("Recorded"), 0);
        main = CreateWindowA("Recorded", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(main);
        // UpdateWindow paints directly, pump() takes what activation and showing left in the
        // queue, and flush() then forgets all of it. Without these three, the first paint would
        // turn up in a test's expected list.
        UpdateWindow(main);
        pump();
        rec.flush();
    }

    // Dispatches everything waiting, as a program's pump does.
    void pump() { winplat::testing::pump_messages(); }

    HWND main = nullptr;
    MessageRecorder rec;
};

TEST_F(QueueTest, SentMessagesArriveAtOncePostedOnesInOrderPaintLast)
{
    // Invalidating posts nothing. WM_PAINT is made up from the update region once no other message
    // waits, which is why it comes last although it was asked for first.
    InvalidateRect(main, nullptr, FALSE);
    PostMessageA(main, WM_USER + 1, 1, 0);
    SendMessageA(main, WM_USER + 2, 2, 0);
    PostMessageA(main, WM_USER + 3, 3, 0);
    const ExpectedMessage sent_only[] = {{WM_USER + 2, kSent}};
    // Nothing has been pumped yet, so just the sent message can have reached the procedure. Both
    // posted ones still wait, even the one posted before the send.
    EXPECT_TRUE(rec.matches(sent_only));
    pump();
    // The record is not flushed after the first check, so the sent message heads this list too.
    // The posted ones follow in posting order, 1 and then 3.
    const ExpectedMessage expected[] = {
        {WM_USER + 2, kSent},
        {WM_USER + 1, kPosted | kWparam, 1},
        {WM_USER + 3, kPosted | kWparam, 3},
        {WM_PAINT, kPosted},
    };
    EXPECT_TRUE(rec.matches(expected));
}

TEST_F(QueueTest, PeekMessageSeesQuitAndGetMessageReturnsZeroForIt)
{
    PostMessageA(main, WM_USER, 0, 0);
    // The quit is posted second and reported second: WM_QUIT shows up when no posted message is
    // left, so the peek below still gets WM_USER.
    PostQuitMessage(3);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER));  // posted messages first
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER, PM_NOREMOVE));  // WM_QUIT passes every filter
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(msg.hwnd, nullptr);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // still there
    // GetMessageA returns 0 for WM_QUIT but still fills in msg, so the exit code 3 can be read
    // from wParam. It also takes the quit out of the queue, unlike the two PM_NOREMOVE peeks
    // before it.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // gone
}

TEST_F(QueueTest, FiltersTakeTheirWindowAndRange)
{
    // The queue will hold +1 for main, +2 for other, +3 for no window and +4 for main. Each
    // filtered peek below has to pass over the older +1, which leaves it for the unfiltered peek
    // at the end.
    HWND other = CreateWindowA("Recorded", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    PostMessageA(main, WM_USER + 1, 0, 0);
    PostMessageA(other, WM_USER + 2, 0, 0);
    PostMessageA(nullptr, WM_USER + 3, 0, 0);
    PostMessageA(main, WM_USER + 4, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, other, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 2));
    // A window filter of -1 selects messages posted to the thread with a null window, so +3 is
    // taken although +1 is older.
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 3));
    EXPECT_EQ(msg.hwnd, nullptr);
    // The range runs from +4 to +10 inclusive, so +1 falls below it and stays queued.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER + 4, WM_USER + 10, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 1));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    // A null message pointer gives 0 and must not crash.
    EXPECT_EQ(DispatchMessageA(nullptr), 0);
}

TEST_F(QueueTest, PaintStaysQueuedUntilTheWindowIsValidated)
{
    // Peeking with PM_REMOVE does not clear the update region, and the message is never dispatched
    // here, so nothing validates the window until ValidateRect does.
    InvalidateRect(main, nullptr, TRUE);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // not validated: still there
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_PAINT));
    ValidateRect(main, nullptr);
    // With an empty update region there is nothing left to make a WM_PAINT from.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
}

TEST_F(QueueTest, MouseMovesMergeButClicksDoNot)
{
    // The three moves wait with nothing between them, so they become one WM_MOUSEMOVE at the last
    // position (30, 25).
    winplat::test::move_mouse(main, 10, 10);
    winplat::test::move_mouse(main, 20, 15);
    winplat::test::move_mouse(main, 30, 25);
    winplat::test::click(main, 30, 25);
    // The button messages lie between this move and the earlier ones, so it stays a message of its
    // own at (40, 25). Merging across a click would change where the click seems to happen.
    winplat::test::move_mouse(main, 40, 25);
    pump();
    const ExpectedMessage expected[] = {
        {WM_MOUSEMOVE, kPosted | kLparam, 0, MAKELPARAM(30, 25)},
        {WM_LBUTTONDOWN, kPosted | kLparam, 0, MAKELPARAM(30, 25)},
        {WM_LBUTTONUP, kPosted},
        {WM_MOUSEMOVE, kPosted | kLparam, 0, MAKELPARAM(40, 25)},
    };
    EXPECT_TRUE(rec.matches(expected));
}

// ---------------------------------------------------------------------------
// Modal loops
// ---------------------------------------------------------------------------
struct ModalState {
    // The loops end with different results, 2 for the inner and 3 for the outer, so a mix-up
    // between them would show.
    ModalLoop outer, inner;
    std::vector<std::pair<UINT, int>> log;  // message and modal depth when it arrived
    HWND owner = nullptr;
    // Starts as true, so the false the test expects can come only from the check made inside the
    // outer loop.
    bool owner_enabled_inside = true;
};
// A window procedure is a plain function with no access to the fixture, so it reaches the state
// through this pointer. It is set only while a ModalTest runs.
ModalState* g_modal = nullptr;

// Acts out nested dialogs: WM_USER and WM_USER + 1 open loops and stay on the stack, while +2 and
// +3 arrive in deeper calls of this same procedure and end them.
LRESULT CALLBACK modal_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    // System messages leave before g_modal is touched. The window gets its creation messages
    // before the fixture sets the pointer, and may get others after it is cleared.
    if (m < WM_USER)
        return DefWindowProcA(h, m, w, l);
    // Logged before a loop is opened, so the depth is that of the loop which delivered the
    // message, not of the one it starts.
    g_modal->log.emplace_back(m, winplat::test::modal_depth());
    switch (m) {
    case WM_USER:  // opens the outer loop
        g_modal->owner_enabled_inside = true;
        // Does not return until the outer loop is ended or a quit arrives. Later messages are
        // dispatched from inside this call.
        winplat::user::run_modal_loop(g_modal->outer, g_modal->owner, nullptr, nullptr);
        return 0;
    case WM_USER + 1:  // opens the inner loop from inside the outer one
        // Read while the outer loop runs, when its owner should be disabled. The inner loop gets
        // no owner, so it has no part in this value.
        g_modal->owner_enabled_inside = IsWindowEnabled(g_modal->owner) != 0;
        winplat::user::run_modal_loop(g_modal->inner, nullptr, nullptr, nullptr);
        return 0;
    case WM_USER + 2: winplat::user::end_modal_loop(g_modal->inner, 2); return 0;
    case WM_USER + 3: winplat::user::end_modal_loop(g_modal->outer, 3); return 0;
    default: return 0;
    }
}

// Adds a window whose procedure opens and ends modal loops, with the recorded main window as the
// owner that the loops disable.
class ModalTest : public QueueTest {
protected:
    void SetUp() override
    {
        QueueTest::SetUp();
        WNDCLASSA wc{};
        wc.lpfnWndProc = modal_proc;
        wc.lpszClassName = "Modal";
        ASSERT_TRUE(RegisterClassA(&wc));
        target = CreateWindowA("Modal", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
        state.owner = main;
        // Set after the window exists, which works because modal_proc needs the pointer just for
        // messages from WM_USER up.
        g_modal = &state;
    }
    void TearDown() override
    {
        // Cleared before the base class tears down, as state belongs to this fixture and must not
        // be reached after it.
        g_modal = nullptr;
        QueueTest::TearDown();
    }
    HWND target = nullptr;
    ModalState state;
};

TEST_F(ModalTest, NestedModalLoopsEndOnPostedMessagesAndReenableTheOwner)
{
    // Everything is posted ahead; each loop takes what comes while it runs.
    PostMessageA(target, WM_USER, 0, 0);
    PostMessageA(target, WM_USER + 1, 0, 0);
    PostMessageA(target, WM_USER + 2, 0, 0);
    PostMessageA(target, WM_USER + 3, 0, 0);
    PostMessageA(target, WM_USER + 4, 0, 0);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    // One dispatch nests the rest: the outer loop delivers +1, which opens the inner loop; that
    // takes +2 and ends, and the outer loop takes +3 and ends. +4 is never taken, since no modal
    // loop is left to do so.
    DispatchMessageA(&msg);  // WM_USER: runs both loops to their end
    std::vector<std::pair<UINT, int>> expected = {
        {WM_USER, 0}, {WM_USER + 1, 1}, {WM_USER + 2, 2}, {WM_USER + 3, 1}};
    EXPECT_EQ(state.log, expected);
    EXPECT_EQ(state.inner.result, 2);
    EXPECT_EQ(state.outer.result, 3);
    EXPECT_FALSE(state.owner_enabled_inside);
    EXPECT_TRUE(IsWindowEnabled(main));
    EXPECT_EQ(winplat::test::modal_depth(), 0);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));  // left for the outside loop
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_USER + 4));
}

TEST_F(ModalTest, QuitEndsEveryModalLoopAndReachesTheMainLoop)
{
    PostMessageA(target, WM_USER, 0, 0);
    PostMessageA(target, WM_USER + 1, 0, 0);
    // The quit comes out after both posted messages, so it is the innermost loop, at depth two,
    // that meets it first.
    PostQuitMessage(9);
    MSG msg;
    ASSERT_TRUE(GetMessageA(&msg, nullptr, 0, 0));
    DispatchMessageA(&msg);
    EXPECT_TRUE(state.inner.quit);
    EXPECT_TRUE(state.outer.quit);
    EXPECT_TRUE(IsWindowEnabled(main));
    // Both modal loops have seen the quit, yet it must still reach the program's own loop with its
    // exit code 9. If a modal loop swallowed it, the program would never end.
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 9u);
}

TEST_F(ModalTest, ScriptedStepsAnswerAModalLoopOpenedByTheCodeUnderTest)
{
    // The "dialog" is the target window; the script clicks into it, and its
    // handler ends the loop, as a dialog's OK button would.
    struct Click {
        static LRESULT CALLBACK proc(HWND h, UINT m, WPARAM w, LPARAM l)
        {
            if (m == WM_LBUTTONUP) {
                // The result is the x position of the click, so the script's click at (17, 5) must
                // make run_modal_loop return 17.
                winplat::user::end_modal_loop(g_modal->outer, LOWORD(l));
                return 0;
            }
            return DefWindowProcA(h, m, w, l);
        }
    };
    WNDCLASSA wc{};
    wc.lpfnWndProc = Click::proc;
    wc.lpszClassName = "Answer";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND dialog = CreateWindowA("Answer", "", WS_POPUP | WS_VISIBLE, 50, 50, 100, 100, main, nullptr, nullptr,
                                nullptr);
    int steps = 0;
    // The steps are queued beforehand because run_modal_loop blocks this function. The first one
    // ends nothing, which shows that the loop goes on waiting and reaches the second. Capturing by
    // reference works as the locals outlive the loop.
    winplat::test::queue_steps({[&] { ++steps; },
                                [&] {
                                    ++steps;
                                    EXPECT_EQ(winplat::test::modal_depth(), 1);
                                    EXPECT_FALSE(IsWindowEnabled(main));
                                    winplat::test::click(dialog, 17, 5);
                                }});
    // state.outer is the object that g_modal->outer names in the click handler, so ending it there
    // releases this call.
    INT_PTR r = winplat::user::run_modal_loop(state.outer, main, nullptr, nullptr);
    EXPECT_EQ(r, 17);
    EXPECT_EQ(steps, 2);
    EXPECT_TRUE(IsWindowEnabled(main));
}

TEST_F(ModalTest, InputToTheDisabledOwnerIsDroppedWhileTheLoopRuns)
{
    int clicks_seen = 0;
    winplat::test::set_idle_hook([&] {
        // Counted before this round's click, so it shows whether an earlier one got through.
        clicks_seen = rec.count(WM_LBUTTONDOWN);
        if (!winplat::test::click(main, 5, 5))
            return false;
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE);  // lets the click arrive (and be dropped)
        // Ends the loop from within its own idle hook, after the click has had its chance to
        // arrive.
        winplat::user::end_modal_loop(state.outer, 1);
        return false;
    });
    winplat::user::run_modal_loop(state.outer, main, nullptr, nullptr);
    pump();
    // Counted after the owner is enabled again and the queue is pumped. Zero means that the click
    // was dropped, not held back until the loop ended.
    EXPECT_EQ(rec.count(WM_LBUTTONDOWN), 0);
    EXPECT_EQ(clicks_seen, 0);
}

}  // namespace
