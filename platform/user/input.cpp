// Input and focus: activation, the focus window, mouse capture, the keyboard
// state, TranslateMessage, and the translation of backend events into the
// messages a Windows program gets.
//
// Disabled windows get no input: a mouse or key event for a window that is
// disabled, or whose top-level window is (the owner of a modal loop), is
// dropped before any message is made.
#include <algorithm>
#include <cstring>

#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Turns backend events into Windows messages in two stages that share g_input.
// translate_backend_event finds the window an event belongs to and passes mouse, wheel and key
// events to handlers that choose a target and queue a message. retrieve_input then decides whether
// a queued message is still delivered, and handles the cursor, click activation and parent
// notices. Sending a message runs window procedures that may destroy windows or move the focus, so
// handles are looked up again after many sends. Windows that go away have to be reported through
// input_forget_window.
struct InputState {
    HWND focus = nullptr;      // the window that gets the keys
    HWND active = nullptr;     // the active top-level window
    HWND capture = nullptr;    // the window that gets all mouse input
    SHORT keys[256] = {};      // key state as GetKeyState reports it (0x8000 down, 1 toggled)
    // Changed by handle_key as events arrive, whereas keys changes only when a message is
    // retrieved, so the two can differ while input waits in the queue.
    SHORT async_keys[256] = {};
    POINT cursor{};            // last mouse position, screen coordinates
    HWND last_down_window = nullptr;  // for double clicks
    int last_down_button = 0;
};

InputState g_input;

Window* top_for_native(uint32_t native)
{
    for (HWND t : top_level_windows())
        if (Window* w = window_from(t); w && w->top && w->top->native == native)
            return w;
    return nullptr;
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

// Descends from the top-level window to the deepest visible child under the point. Disabled
// children are found too, so the caller has to test accepts_input itself.
HWND window_under(Window* top, POINT pt)
{
    Window* w = top;
    for (;;) {
        // A point on the frame, outside the client area, belongs to this window, and its children
        // are not searched.
        POINT co = client_origin_on_screen(w);
        if (pt.x < co.x || pt.y < co.y || pt.x >= co.x + width(w->client_rect) || pt.y >= co.y + height(w->client_rect))
            return w->handle;
        Window* next = nullptr;
        // The first child in list order that contains the point and does not answer HTTRANSPARENT
        // wins, so the order of children decides between overlapping siblings. Right and bottom
        // edges are exclusive.
        for (HWND c : w->children) {
            Window* cw = window_from(c);
            if (!cw || !(cw->style & WS_VISIBLE))
                continue;
            POINT o = window_origin_on_screen(cw);
            if (pt.x >= o.x && pt.y >= o.y && pt.x < o.x + width(cw->window_rect) && pt.y < o.y + height(cw->window_rect)) {
                // A child that answers HTTRANSPARENT (a group box) lets the
                // mouse through to the windows beneath it.
                if (send(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTTRANSPARENT || !window_from(c))
                    continue;
                next = window_from(c);
                break;
            }
        }
        if (!next)
            return w->handle;
        w = next;
    }
}

// Tells handle_mouse whether it can assume HTCLIENT or has to ask the window which part of its
// frame was hit.
bool in_client(Window* w, POINT pt)
{
    POINT co = client_origin_on_screen(w);
    return pt.x >= co.x && pt.y >= co.y && pt.x < co.x + width(w->client_rect) && pt.y < co.y + height(w->client_rect);
}

// Translates the backend's button bits, where 1 is left, 2 middle and 4 right, into MK_ flags,
// which are ordered differently. Buttons 5 with Shift give MK_LBUTTON, MK_RBUTTON and MK_SHIFT,
// which is 7.
WPARAM mouse_keys(unsigned buttons, unsigned mods)
{
    WPARAM k = 0;
    if (buttons & 1)
        k |= MK_LBUTTON;
    if (buttons & 2)
        k |= MK_MBUTTON;
    if (buttons & 4)
        k |= MK_RBUTTON;
    if (mods & backend::kModShift)
        k |= MK_SHIFT;
    if (mods & backend::kModCtrl)
        k |= MK_CONTROL;
    return k;
}

UINT button_message(int button, bool down, bool dbl)
{
    switch (button) {
    case 1: return down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
    case 2: return down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
    default: return down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
    }
}

// Gives the bit that mouse_keys tests for a button number: 1, 2 and 3 become 1, 2 and 4.
unsigned button_bit(int button) { return button == 1 ? 1u : button == 2 ? 2u : 4u; }

void handle_mouse(Window* top, const backend::Event& e)
{
    RECT content = content_rect(top);
    POINT pt{content.left + e.x, content.top + e.y};
    // Stored before any drop test, so GetCursorPos follows the mouse even over a disabled window.
    g_input.cursor = pt;
    // The flags in a message describe the state after the event: a press includes its own button
    // and a release excludes it, whichever way the backend reported the mask.
    unsigned buttons = e.buttons;
    if (e.kind == backend::EventKind::ButtonDown)
        buttons |= button_bit(e.button);
    if (e.kind == backend::EventKind::ButtonUp)
        buttons &= ~button_bit(e.button);

    // A capture window takes the event wherever the pointer is, even over another top-level
    // window.
    HWND target = g_input.capture ? g_input.capture : window_under(top, pt);
    Window* w = window_from(target);
    if (!w || !accepts_input(w))
        return;
    bool captured = g_input.capture != nullptr;
    LRESULT hit = HTCLIENT;
    // Captured input is always treated as client input, so the hit test is left out for it.
    if (!captured && !in_client(w, pt))
        hit = send(target, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y));
    if (!(w = window_from(target)))
        return;

    UINT msg = WM_MOUSEMOVE;
    if (e.kind == backend::EventKind::ButtonDown) {
        // A double click needs a class with CS_DBLCLKS and the previous press in the same window
        // with the same button. If one condition fails, the second press goes out as an ordinary
        // button-down.
        bool dbl = e.clicks >= 2 && w->cls && (w->cls->style & CS_DBLCLKS) && g_input.last_down_window == target &&
                   g_input.last_down_button == e.button;
        msg = button_message(e.button, true, dbl);
        g_input.last_down_window = target;
        g_input.last_down_button = e.button;
    } else if (e.kind == backend::EventKind::ButtonUp) {
        msg = button_message(e.button, false, false);
    }

    WPARAM keys = mouse_keys(buttons, e.mods);
    if (hit == HTCLIENT) {
        // Client messages carry client coordinates: with the client origin at (100, 50), screen
        // point (130, 90) becomes (30, 40).
        POINT local = pt;
        ScreenToClient(target, &local);
        post_input(target, msg, keys, MAKELPARAM(local.x, local.y), pt, e.time_ms, QueuedInput{e.mods, 0});
    } else {
        // The nonclient messages run in the same order as the client ones, so a fixed offset
        // converts them: 0x201 becomes 0xA1. They carry the hit code instead of key flags, and
        // screen coordinates.
        UINT nc = msg - WM_MOUSEMOVE + WM_NCMOUSEMOVE;
        post_input(target, nc, static_cast<WPARAM>(hit), MAKELPARAM(pt.x, pt.y), pt, e.time_ms, QueuedInput{e.mods, 0});
    }
}

void handle_wheel(Window* top, const backend::Event& e)
{
    RECT content = content_rect(top);
    POINT pt{content.left + e.x, content.top + e.y};
    // The wheel follows the focus, not the pointer, and falls back to the active window.
    HWND target = g_input.focus ? g_input.focus : g_input.active;
    Window* w = window_from(target);
    if (!w || !accepts_input(w))
        return;
    // The delta goes into the high word as a signed 16-bit value, so scrolling towards the user
    // stays negative. The position stays in screen coordinates.
    WPARAM wp = MAKEWPARAM(mouse_keys(e.buttons, e.mods), static_cast<short>(e.wheel));
    post_input(target, WM_MOUSEWHEEL, wp, MAKELPARAM(pt.x, pt.y), pt, e.time_ms, QueuedInput{e.mods, 0});
}

void handle_key(const backend::Event& e)
{
    bool down = e.kind == backend::EventKind::KeyDown;
    int vk = e.vk & 0xFF;
    bool alt = (e.mods & backend::kModAlt) != 0;
    HWND target = g_input.focus;
    bool sys = alt || vk == VK_F10 || vk == VK_MENU;
    // With no focus window, keys go to the active window and always as system keys.
    if (!target) {
        target = g_input.active;
        sys = true;
    }
    Window* w = window_from(target);
    // The old state is read before it is overwritten, since it feeds the previous-state bit below.
    // The update comes before the drop test, so a release over a disabled window does not leave
    // the key marked as down.
    bool was_down = (g_input.async_keys[vk] & 0x8000) != 0;
    g_input.async_keys[vk] = down ? static_cast<SHORT>(0x8000) : 0;
    if (!w || !accepts_input(w))
        return;
    // The low word is a repeat count of 1, and the virtual key stands in the scan code bits.
    // Pressing 'A' without Alt gives 0x00410001, and releasing it sets bits 30 and 31 as well,
    // giving 0xC0410001.
    LPARAM lp = 1 | (static_cast<LPARAM>(vk & 0xFF) << 16);
    if (alt)
        lp |= 1L << 29;
    // Bit 30 says the key was down before: true for a repeat, and set for every release.
    if (down ? (was_down || e.repeat) : true)
        lp |= 1L << 30;
    if (!down)
        lp |= 1L << 31;
    UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    post_input(target, msg, static_cast<WPARAM>(vk), lp, g_input.cursor, e.time_ms,
               QueuedInput{e.mods, down ? e.ch : 0});
}

// The enabled top-level window to activate for top: top itself, or the
// visible enabled window it owns (a modal dialog) when top is disabled.
Window* activation_target(Window* top)
{
    if (accepts_input(top))
        return top;
    // Only windows owned directly by top are considered. If none is visible and enabled, the
    // result is null and the caller activates nothing.
    for (HWND t : top_level_windows())
        if (Window* o = window_from(t); o && o->owner == top->handle && (o->style & WS_VISIBLE) && accepts_input(o))
            return o;
    return nullptr;
}

}  // namespace

// Returns false when the message must not reach the program. The target is tested again here
// because it may have been disabled or destroyed while the message was queued.
bool retrieve_input(const MSG& msg, unsigned mods)
{
    HWND target = msg.hwnd;
    Window* w = window_from(target);
    if (!w)
        return false;
    // The range ends at the middle double click, so a wheel message is handled like a key message
    // and takes the early return below.
    bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MBUTTONDBLCLK) ||
                 (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONDBLCLK);
    // The capture window keeps getting mouse messages even after it has been disabled.
    bool captured = mouse && g_input.capture == target;
    if (!captured && !accepts_input(w))
        return false;
    // The key state is updated before anything is sent, so handlers called from here see the state
    // that belongs to this message.
    note_retrieved_input(msg, mods);
    if (!mouse)
        return true;
    bool client = msg.message >= WM_MOUSEFIRST;
    // For a nonclient message handle_mouse stored the hit code in wParam. Such messages are
    // numbered below WM_MOUSEFIRST, which is how the two kinds are told apart.
    LRESULT hit = client ? HTCLIENT : static_cast<LRESULT>(msg.wParam);
    UINT mouse_msg = client ? msg.message : msg.message - WM_NCMOUSEMOVE + WM_MOUSEMOVE;
    if (!g_input.capture) {
        send(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target), MAKELPARAM(hit, mouse_msg));
        if (!(w = window_from(target)))
            return false;
    }
    bool down = mouse_msg == WM_LBUTTONDOWN || mouse_msg == WM_RBUTTONDOWN || mouse_msg == WM_MBUTTONDOWN ||
                mouse_msg == WM_LBUTTONDBLCLK || mouse_msg == WM_RBUTTONDBLCLK || mouse_msg == WM_MBUTTONDBLCLK;
    if (!down)
        return true;
    Window* t = top_level_of(w);
    // A press in an inactive top-level window first asks the target. The NOACTIVATE answers leave
    // activation alone, and the EAT answers drop the click afterwards, with or without activation.
    if (t && t->handle != g_input.active) {
        LRESULT r = send(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(t->handle), MAKELPARAM(hit, mouse_msg));
        if (r != MA_NOACTIVATE && r != MA_NOACTIVATEANDEAT && window_from(t->handle))
            activate(t->handle, WA_CLICKACTIVE);
        if (r == MA_ACTIVATEANDEAT || r == MA_NOACTIVATEANDEAT)
            return false;
        if (!(w = window_from(target)))
            return false;
    }
    if (client && (w->style & WS_CHILD) && !(w->ex_style & WS_EX_NOPARENTNOTIFY)) {
        // Button events tell the parents the point in their client area.
        for (Window* c = w; c && (c->style & WS_CHILD) && !(c->ex_style & WS_EX_NOPARENTNOTIFY);) {
            // The walk goes up one parent at a time and converts the original screen point afresh
            // for each. It stops at a window that is not a child or has WS_EX_NOPARENTNOTIFY, or
            // when a parent no longer exists.
            HWND parent = c->parent;
            if (!window_from(parent))
                break;
            POINT local = msg.pt;
            ScreenToClient(parent, &local);
            send(parent, WM_PARENTNOTIFY, mouse_msg, MAKELPARAM(local.x, local.y));
            c = window_from(parent);
        }
    }
    return window_from(target) != nullptr;
}

HWND focus_window() { return g_input.focus; }
HWND active_window() { return g_input.active; }

// Accepts a top-level window, a child, which stands for its top-level window, or null to leave
// nothing active. The old window hears first, while it is still recorded as active, and then the
// new one is recorded, raised and told.
void activate(HWND hwnd, int how)
{
    Window* w = window_from(hwnd);
    if (w && !is_top_level(w))
        w = top_level_of(w), hwnd = w ? w->handle : nullptr;
    if (hwnd == g_input.active)
        return;
    HWND old = g_input.active;
    if (Window* o = window_from(old)) {
        send(old, WM_NCACTIVATE, FALSE, 0);
        WPARAM wp;
        LPARAM lp;
        pack_activate(WA_INACTIVE, o->placement == Placement::Minimized, hwnd, &wp, &lp);
        if (window_from(old))
            send(old, WM_ACTIVATE, wp, lp);
    } else {
        // An old window that no longer exists counts as none, so the new one is also told that the
        // application became active.
        old = nullptr;
    }
    // With no window to activate, the application as a whole goes inactive: the old window gets
    // WM_ACTIVATEAPP and the focus is given up.
    if (!window_from(hwnd)) {
        g_input.active = nullptr;
        if (old && window_from(old))
            send(old, WM_ACTIVATEAPP, FALSE, 0);
        if (g_input.focus)
            SetFocus(nullptr);
        return;
    }
    if (!old)
        send(hwnd, WM_ACTIVATEAPP, TRUE, 0);
    if (!(w = window_from(hwnd)))
        return;
    // Recorded before the new window's WM_ACTIVATE, so a handler that calls SetFocus there finds
    // its window already active and does not start another activation.
    g_input.active = hwnd;
    // The active window comes to the top.
    auto& tops = const_cast<std::vector<HWND>&>(top_level_windows());
    // Moving the handle to the front keeps the list in order of recent activation, which
    // activate_next_after relies on when it takes the first match.
    tops.erase(std::remove(tops.begin(), tops.end(), hwnd), tops.end());
    tops.insert(tops.begin(), hwnd);
    if (w->top && w->top->native)
        driver().raise_window(w->top->native);
    send(hwnd, WM_NCACTIVATE, TRUE, 0);
    if (!(w = window_from(hwnd)))
        return;
    WPARAM wp;
    LPARAM lp;
    pack_activate(static_cast<UINT>(how ? how : WA_ACTIVE), w->placement == Placement::Minimized, old, &wp, &lp);
    send(hwnd, WM_ACTIVATE, wp, lp);
    // The focus does not stay in a window that is no longer active.
    if (Window* f = window_from(g_input.focus); f && g_input.active == hwnd && top_level_of(f)->handle != hwnd)
        SetFocus(nullptr);
}

// Prefers the owner, so closing a dialog returns to the window that opened it. Otherwise it takes
// the first other window that is visible, enabled and not minimised. If there is none, activate
// gets null and nothing stays active.
void activate_next_after(HWND hwnd)
{
    Window* w = window_from(hwnd);
    HWND next = nullptr;
    if (w && w->owner)
        if (Window* o = window_from(w->owner); o && (o->style & WS_VISIBLE) && accepts_input(o))
            next = w->owner;
    if (!next)
        for (HWND t : top_level_windows())
            if (Window* c = window_from(t); c && t != hwnd && (c->style & WS_VISIBLE) && accepts_input(c) &&
                                            c->placement != Placement::Minimized) {
                next = t;
                break;
            }
    activate(next, WA_ACTIVE);
}

void translate_backend_event(const backend::Event& e)
{
    Window* top = top_for_native(e.window);
    using K = backend::EventKind;
    // Keys are handled before the check on top because they follow the focus, not the native
    // window that reported them.
    if (e.kind == K::KeyDown || e.kind == K::KeyUp) {
        handle_key(e);
        return;
    }
    if (!top)
        return;
    HWND hwnd = top->handle;
    switch (e.kind) {
    case K::MouseMove:
    case K::ButtonDown:
    case K::ButtonUp: handle_mouse(top, e); break;
    case K::Wheel: handle_wheel(top, e); break;
    case K::Resized: {
        if (top->placement == Placement::Minimized)
            break;
        // The backend reports the content size, and the frame insets are added to get the window
        // size: 400 by 300 with insets of 4 left, right and bottom and 23 on top becomes 408 by
        // 327. A minimised window is skipped, so its size is not overwritten.
        RECT f = desktop_frame_insets(top);
        set_window_pos(hwnd, nullptr, 0, 0, e.width + f.left + f.right, e.height + f.top + f.bottom,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | kSwpFromDesktop);
        break;
    }
    case K::Moved: {
        if (top->placement == Placement::Minimized)
            break;
        // Here the reported position is that of the content, so the left and top insets are
        // subtracted to get the window's corner.
        RECT f = desktop_frame_insets(top);
        set_window_pos(hwnd, nullptr, e.x - f.left, e.y - f.top, 0, 0,
                       SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | kSwpFromDesktop);
        break;
    }
    case K::CloseRequest:
        // The request is posted as a system command, so the program's own window procedure decides
        // what closing means. A disabled window or a CS_NOCLOSE class ignores it.
        if (accepts_input(top) && !(top->cls && (top->cls->style & CS_NOCLOSE)))
            PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, 0);
        break;
    case K::Minimized:
        // A window without a minimise box, or one disabled while its modal dialog
        // runs, cannot be minimised by the user: the desktop's minimise is undone.
        if (!(top->style & WS_MINIMIZEBOX) || (top->style & WS_DISABLED)) {
            if (top->top && top->top->native)
                driver().show_window(top->top->native, top->placement == Placement::Maximized
                                                           ? backend::ShowState::Maximized
                                                           : backend::ShowState::Normal);
            break;
        }
        placement_from_desktop(hwnd, Placement::Minimized);
        break;
    case K::Maximized: placement_from_desktop(hwnd, Placement::Maximized); break;
    case K::Restored: placement_from_desktop(hwnd, Placement::Normal); break;
    case K::FocusGained:
        // When the desktop focuses a window disabled by a modal dialog, the dialog is raised and
        // activated in its place.
        if (Window* t = activation_target(top)) {
            if (t != top && t->top && t->top->native)
                driver().raise_window(t->top->native);
            activate(t->handle, WA_ACTIVE);
        }
        break;
    case K::FocusLost:
        // A late loss report from a window that is no longer active must not deactivate the one
        // that took over.
        if (g_input.active == hwnd)
            activate(nullptr, 0);
        break;
    case K::Exposed:
        if (top->top)
            mark_dirty(top, RECT{0, 0, top->top->width, top->top->height});
        break;
    default: break;
    }
}

void note_retrieved_input(const MSG& msg, unsigned mods)
{
    // The toggle bit flips only when a key goes from up to down, so auto-repeat leaves it alone.
    // Pressing and releasing Caps Lock twice gives 0x8001, 0x0001, 0x8000 and 0.
    auto set = [](int vk, bool down) {
        SHORT& k = g_input.keys[vk & 0xFF];
        bool was = (k & 0x8000) != 0;
        if (down && !was)
            k ^= 1;
        k = static_cast<SHORT>((k & 1) | (down ? 0x8000 : 0));
    };
    set(VK_SHIFT, (mods & backend::kModShift) != 0);
    set(VK_CONTROL, (mods & backend::kModCtrl) != 0);
    set(VK_MENU, (mods & backend::kModAlt) != 0);
    // The message's own key is applied after the modifiers, so it has the last word when a Shift,
    // Ctrl or Alt message disagrees with mods.
    switch (msg.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: set(static_cast<int>(msg.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: set(static_cast<int>(msg.wParam), false); break;
    default:
        // Nonclient messages fall outside this range because their wParam is a hit code, so they
        // leave the button keys as they were.
        if (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST && msg.message != WM_MOUSEWHEEL) {
            set(VK_LBUTTON, (msg.wParam & MK_LBUTTON) != 0);
            set(VK_RBUTTON, (msg.wParam & MK_RBUTTON) != 0);
            set(VK_MBUTTON, (msg.wParam & MK_MBUTTON) != 0);
        }
        break;
    }
}

// Clears every stored reference to the window without sending messages, so no later event is aimed
// at a dead handle.
void input_forget_window(HWND hwnd)
{
    if (g_input.focus == hwnd)
        g_input.focus = nullptr;
    if (g_input.capture == hwnd)
        g_input.capture = nullptr;
    if (g_input.active == hwnd)
        g_input.active = nullptr;
    if (g_input.last_down_window == hwnd)
        g_input.last_down_window = nullptr;
}

void input_reset() { g_input = InputState{}; }

// The character a key gives on the US layout, 0 for none.
int char_for_key(int vk, bool shift, bool ctrl, bool caps)
{
    // Ctrl with a letter gives the control codes 1 to 26, whatever Shift and Caps Lock say.
    // Otherwise the two cancel each other: Shift with Caps Lock on gives lower case.
    if (vk >= 'A' && vk <= 'Z') {
        if (ctrl)
            return vk - 'A' + 1;
        return (shift != caps) ? vk : vk - 'A' + 'a';
    }
    if (ctrl)
        return 0;
    if (vk >= '0' && vk <= '9')
        return shift ? ")!@#$%^&*("[vk - '0'] : vk;
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD9)
        return '0' + (vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    default: return 0;
    }
}

// Reverses char_for_key by trying each key, first plain and then with Shift. Ctrl combinations are
// not tried, and a character no key gives returns 0.
int key_for_char(int ch, bool* shift)
{
    *shift = false;
    for (int vk = 1; vk < 256; ++vk) {
        // The numeric keypad is passed over, so '5' maps to the digit row and '*' to Shift with
        // '8'.
        if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE)
            continue;
        if (char_for_key(vk, false, false, false) == ch)
            return vk;
        if (char_for_key(vk, true, false, false) == ch) {
            *shift = true;
            return vk;
        }
    }
    return 0;
}

}  // namespace winplat::user

using namespace winplat::user;

HWND WINAPI SetFocus(HWND hwnd)
{
    HWND old = g_input.focus;
    if (!hwnd) {
        // Cleared before the message goes out, so GetFocus already returns null inside the
        // handler.
        g_input.focus = nullptr;
        if (window_from(old))
            send(old, WM_KILLFOCUS, 0, 0);
        return old;
    }
    Window* w = window_from(hwnd);
    if (!w || hwnd == desktop_window() || !accepts_input(w))
        return nullptr;
    if (hwnd == old)
        return old;
    Window* top = top_level_of(w);
    // The focus can only be in the active top-level window, so that window is activated first. Its
    // handlers may destroy hwnd or set the focus themselves, which is why both are checked again
    // afterwards.
    if (top && top->handle != g_input.active) {
        activate(top->handle, WA_ACTIVE);
        if (!window_from(hwnd))
            return nullptr;
        old = g_input.focus;
        if (old == hwnd)
            return old;
    }
    g_input.focus = hwnd;
    if (window_from(old))
        send(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the new window or moved the focus on;
    // WM_SETFOCUS is then left out.
    if (window_from(hwnd) && g_input.focus == hwnd)
        send(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(window_from(old) ? old : nullptr), 0);
    return window_from(old) ? old : nullptr;
}

HWND WINAPI GetFocus(void) { return g_input.focus; }

// Only an enabled top-level window is accepted. The previous handle is read before activation, and
// null means either refusal or that no window was active.
HWND WINAPI SetActiveWindow(HWND hwnd)
{
    HWND old = g_input.active;
    Window* w = window_from(hwnd);
    if (!w || !is_top_level(w) || !accepts_input(w))
        return nullptr;
    activate(hwnd, WA_ACTIVE);
    return old;
}

HWND WINAPI GetActiveWindow(void) { return g_input.active; }

HWND WINAPI SetCapture(HWND hwnd)
{
    HWND old = g_input.capture;
    // An invalid or null handle leaves the current capture in place; ReleaseCapture is the way to
    // end it.
    if (!window_from(hwnd))
        return old;
    g_input.capture = hwnd;
    if (old && old != hwnd && window_from(old))
        send(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

BOOL WINAPI ReleaseCapture(void)
{
    HWND old = g_input.capture;
    // Cleared before the notice, so the handler sees no capture and may take it again.
    g_input.capture = nullptr;
    if (old && window_from(old))
        send(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

HWND WINAPI GetCapture(void) { return g_input.capture; }

SHORT WINAPI GetKeyState(int vk) { return g_input.keys[vk & 0xFF]; }

SHORT WINAPI GetAsyncKeyState(int vk) { return g_input.async_keys[vk & 0xFF]; }

BOOL WINAPI GetCursorPos(LPPOINT pt)
{
    if (!pt)
        return FALSE;
    *pt = g_input.cursor;
    return TRUE;
}

// The value is only informative within this code: handle_mouse goes by the click count the backend
// reports.
UINT WINAPI GetDoubleClickTime(void) { return 500; }

BOOL WINAPI TranslateMessage(const MSG* msg)
{
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // The character the backend saw with the key, else the US layout's.
    int ch = retrieved_char(*msg);
    // Shift and Ctrl are read from the down bit, Caps Lock from the toggle bit. All come from the
    // retrieved state, so they match the message being translated and not keys pressed since.
    if (ch <= 0)
        ch = char_for_key(static_cast<int>(msg->wParam), (GetKeyState(VK_SHIFT) & 0x8000) != 0,
                          (GetKeyState(VK_CONTROL) & 0x8000) != 0, (GetKeyState(VK_CAPITAL) & 1) != 0);
    if (ch <= 0)
        return FALSE;
    // The copy keeps the window, lParam, time and point of the key message; only the message
    // number and the character differ.
    MSG c = *msg;
    c.message = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
    c.wParam = static_cast<WPARAM>(ch & 0xFF);
    post_char_front(c);
    return TRUE;
}
