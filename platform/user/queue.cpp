// The message queue and the modal loops.
//
// The rules of the queue (one queue, one thread):
//  - A sent message is a direct call of the window procedure; it never waits
//    in the queue. Messages the platform sends while translating input or
//    desktop events (WM_SETCURSOR, WM_SIZE after the desktop resized a window,
//    activation) are sent from inside GetMessage/PeekMessage.
//  - Posted messages and input wait in one queue and come out in the order in
//    which they were posted or arrived. A mouse move replaces a mouse move for
//    the same window with the same buttons that still waits at the end of the
//    queue. TranslateMessage puts its WM_CHAR at the front, so that it comes
//    next. Input is checked again as it leaves the queue: input for a window
//    destroyed or disabled meanwhile is dropped; WM_SETCURSOR, the click
//    activation (WM_MOUSEACTIVATE) and WM_PARENTNOTIFY are sent then.
//  - When no posted message or input matches, WM_QUIT comes next if
//    PostQuitMessage was called: GetMessage returns 0 for it, PeekMessage
//    returns it (and forgets it only with PM_REMOVE). WM_QUIT passes every
//    filter.
//  - WM_PAINT comes only when nothing else waits: it is made from the first
//    window, in z-order with parents before children, whose update region is
//    not empty. It leaves the queue only when the window is validated
//    (BeginPaint), whatever PM_REMOVE says.
//  - Window filters take the window itself (and its children for WM_PAINT);
//    the window value -1 takes only messages posted without a window. Range
//    filters take messages from min to max; 0, 0 takes all.
//  - Whenever the queue runs empty the surfaces changed since the last look
//    are presented, and the test hook (winplat::test::set_idle_hook) runs, so
//    that a test can act while a loop of the code under test waits.
//  - Modal loops nest: each runs its own message loop with its owner
//    disabled; WM_QUIT ends every loop it reaches, and each loop posts it
//    again for the loop outside.
#include <algorithm>
#include <deque>
#include <functional>

#include "user/user_internal.h"
#include <winplat/test/user.h>

namespace winplat::user {

namespace {

struct Entry {
    MSG msg;
    bool input = false;
    QueuedInput extra;
};

struct QueueState {
    std::deque<Entry> entries;          // posted messages and input, in order
    bool quit = false;                  // PostQuitMessage was called
    int quit_code = 0;
    MSG last_key{};                     // the last key press taken out of the queue...
    int last_key_char = 0;              // ...and the character it gave
    DWORD last_time = 0;                // time and position of the last message retrieved
    POINT last_pos{};
    int modal_depth = 0;                // modal loops running
    std::function<bool()> idle_hook;    // test hook for an empty queue
    bool in_idle_hook = false;
};

QueueState g_queue;

bool in_range(UINT msg, UINT min, UINT max) { return (min == 0 && max == 0) || (msg >= min && msg <= max); }

bool window_matches(HWND msg_hwnd, HWND filter)
{
    if (!filter)
        return true;
    if (filter == reinterpret_cast<HWND>(-1))
        return msg_hwnd == nullptr;
    return msg_hwnd == filter;
}

void poll_backend()
{
    backend::Event e;
    while (driver().poll(&e))
        translate_backend_event(e);
}

// Whether a message could come out of the queue: something posted or input,
// a quit or a window to paint.
bool anything_waits() { return !g_queue.entries.empty() || g_queue.quit || paint_pending(); }

// The next message that passes the filters, from what is waiting.
bool find_waiting(MSG* out, HWND filter, UINT min, UINT max, UINT remove)
{
    for (auto it = g_queue.entries.begin(); it != g_queue.entries.end();) {
        if (!window_matches(it->msg.hwnd, filter) || !in_range(it->msg.message, min, max)) {
            ++it;
            continue;
        }
        if (!(remove & PM_REMOVE)) {
            *out = it->msg;
            return true;
        }
        Entry e = *it;
        g_queue.entries.erase(it);
        // Input is checked and its side effects (cursor, activation, parent
        // notification) happen as it leaves the queue; dropped input is skipped.
        if (e.input && !retrieve_input(e.msg, e.extra.mods)) {
            it = g_queue.entries.begin();
            continue;
        }
        if (e.input && (e.msg.message == WM_KEYDOWN || e.msg.message == WM_SYSKEYDOWN)) {
            g_queue.last_key = e.msg;
            g_queue.last_key_char = e.extra.ch;
        }
        g_queue.last_time = e.msg.time;
        g_queue.last_pos = e.msg.pt;
        *out = e.msg;
        return true;
    }
    if (g_queue.quit) {
        *out = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(g_queue.quit_code), 0, message_time(), g_queue.last_pos};
        if (remove & PM_REMOVE)
            g_queue.quit = false;
        return true;
    }
    if (paint_pending() && in_range(WM_PAINT, min, max) && filter != reinterpret_cast<HWND>(-1)) {
        if (HWND h = next_window_to_paint(filter)) {
            *out = MSG{h, WM_PAINT, 0, 0, message_time(), g_queue.last_pos};
            return true;
        }
    }
    return false;
}

bool find_message(MSG* out, HWND filter, UINT min, UINT max, UINT remove)
{
    poll_backend();
    return find_waiting(out, filter, min, max, remove);
}

// Runs the test hook for an empty queue; it stays unless it answers false.
void run_idle_hook()
{
    g_queue.in_idle_hook = true;
    std::function<bool()> hook = g_queue.idle_hook;
    bool keep = true;
    try {
        keep = hook();
    } catch (...) {
        keep = false;
    }
    g_queue.in_idle_hook = false;
    if (!keep)
        g_queue.idle_hook = nullptr;
}

// The queue is empty: show what was drawn, then let a test act. True when the
// hook ran (it may have queued something).
bool on_empty_queue()
{
    present_dirty();
    if (!g_queue.idle_hook || g_queue.in_idle_hook)
        return false;
    run_idle_hook();
    return true;
}

}  // namespace

void post_input(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, POINT pt, DWORD time, QueuedInput input)
{
    if (msg == WM_MOUSEMOVE && !g_queue.entries.empty()) {
        Entry& last = g_queue.entries.back();
        if (last.input && last.msg.message == WM_MOUSEMOVE && last.msg.hwnd == hwnd && last.msg.wParam == wp) {
            last.msg.lParam = lp;
            last.msg.pt = pt;
            last.msg.time = time;
            return;
        }
    }
    g_queue.entries.push_back(Entry{MSG{hwnd, msg, wp, lp, time, pt}, true, input});
}

void post_char_front(const MSG& msg) { g_queue.entries.push_front(Entry{msg, false, {}}); }

void queue_forget_window(HWND hwnd)
{
    auto& q = g_queue.entries;
    q.erase(std::remove_if(q.begin(), q.end(), [hwnd](const Entry& e) { return e.msg.hwnd == hwnd; }), q.end());
}

int retrieved_char(const MSG& msg)
{
    const MSG& k = g_queue.last_key;
    if (msg.hwnd == k.hwnd && msg.message == k.message && msg.wParam == k.wParam && msg.lParam == k.lParam &&
        msg.time == k.time)
        return g_queue.last_key_char;
    return -1;
}

DWORD message_time() { return driver().ticks(); }

INT_PTR run_modal_loop(ModalLoop& loop, HWND owner, ModalFilter filter, void* context)
{
    bool reenable = owner && IsWindowEnabled(owner);
    if (reenable)
        EnableWindow(owner, FALSE);
    ++g_queue.modal_depth;
    MSG msg;
    while (!loop.ended) {
        // Peek and wait rather than GetMessage, so that a loop ended from
        // outside any message (a test's idle hook) notices at once.
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (!loop.ended)
                driver().wait(-1);
            continue;
        }
        if (msg.message == WM_QUIT) {
            // WM_QUIT ends this loop and goes on to the one outside.
            loop.ended = true;
            loop.quit = true;
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        if (filter && filter(&msg, context))
            continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    --g_queue.modal_depth;
    if (reenable && IsWindow(owner))
        EnableWindow(owner, TRUE);
    return loop.result;
}

void end_modal_loop(ModalLoop& loop, INT_PTR result)
{
    loop.result = result;
    loop.ended = true;
}

int modal_depth() { return g_queue.modal_depth; }

void queue_reset() { g_queue = QueueState{}; }

}  // namespace winplat::user

namespace winplat::test {

void set_idle_hook(std::function<bool()> hook) { user::g_queue.idle_hook = std::move(hook); }

}  // namespace winplat::test

using namespace winplat::user;

BOOL WINAPI PostMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    ensure_started();
    if (hwnd == HWND_BROADCAST) {
        for (HWND t : top_level_windows())
            PostMessageA(t, msg, wp, lp);
        return TRUE;
    }
    if (hwnd && !window_from(hwnd))
        return FALSE;
    g_queue.entries.push_back(Entry{MSG{hwnd, msg, wp, lp, message_time(), g_queue.last_pos}, false, {}});
    return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (hwnd == HWND_BROADCAST) {
        for (HWND t : std::vector<HWND>(top_level_windows()))
            send(t, msg, wp, lp);
        return 0;
    }
    return send(hwnd, msg, wp, lp);
}

void WINAPI PostQuitMessage(int code)
{
    g_queue.quit = true;
    g_queue.quit_code = code;
}

BOOL WINAPI PeekMessageA(LPMSG out, HWND hwnd, UINT min, UINT max, UINT remove)
{
    ensure_started();
    MSG msg;
    poll_backend();
    // Long operations peek between their steps and nearly always find
    // nothing: then the search is left out.
    if (!anything_waits() || !find_waiting(&msg, hwnd, min, max, remove)) {
        if (!on_empty_queue() || !find_message(&msg, hwnd, min, max, remove))
            return FALSE;
    }
    if (out)
        *out = msg;
    return TRUE;
}

BOOL WINAPI GetMessageA(LPMSG out, HWND hwnd, UINT min, UINT max)
{
    ensure_started();
    MSG msg;
    while (!find_message(&msg, hwnd, min, max, PM_REMOVE)) {
        if (on_empty_queue())
            continue;
        driver().wait(-1);
    }
    if (out)
        *out = msg;
    return msg.message != WM_QUIT;
}

BOOL WINAPI WaitMessage(void)
{
    ensure_started();
    MSG msg;
    while (!find_message(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
        if (on_empty_queue())
            continue;
        driver().wait(-1);
    }
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg)
{
    if (!msg || !msg->hwnd)
        return 0;
    return deliver(msg->hwnd, msg->message, msg->wParam, msg->lParam, Via::Posted);
}

LONG WINAPI GetMessageTime(void) { return static_cast<LONG>(g_queue.last_time); }

DWORD WINAPI GetMessagePos(void)
{
    return static_cast<DWORD>(MAKELONG(g_queue.last_pos.x, g_queue.last_pos.y));
}
