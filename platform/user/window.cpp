// Windows: the window table, creation and destruction, the window tree, window
// longs and words, window text.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "kernel/handle_table.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Keeps the window records in a handle table and links them into a tree through parent, owner and
// z-order lists that hold handles, not pointers. Creation adds a record, links it, then sends the
// creation messages; destruction sends WM_DESTROY down the tree and frees from the leaves up. A
// window procedure may destroy windows while it handles a message, so a Window pointer held across
// send() has to be looked up again with window_from before further use. The remaining functions
// answer queries and edit the same records, and window text travels as messages to the window's
// procedure.
HandleTable<Window> g_windows;     // every window, the desktop included
std::vector<HWND> g_top_levels;    // top-level windows, topmost first
HWND g_desktop = nullptr;          // the desktop window, made by ensure_started
int g_default_places = 0;          // CW_USEDEFAULT placements handed out, for cascading

// The z-order list that holds w: its parent's children, or the top-level list when it has no live
// parent. The desktop is in neither list but would get the top-level one, so GetWindow turns it
// away first.
std::vector<HWND>& siblings_of(Window* w)
{
    if (w->parent)
        if (Window* p = window_from(w->parent))
            return p->children;
    return g_top_levels;
}

// Erasing a handle that is not in the list does nothing. The parent must still be in the table
// here, or the child would be looked for among the top-level windows.
void unlink(Window* w)
{
    auto& list = siblings_of(w);
    list.erase(std::remove(list.begin(), list.end(), w->handle), list.end());
}

// An owner is stored as a top-level window even when a child was named: a popup created with a
// button as its parent is owned by the window that contains the button. The desktop and dead
// handles give no owner.
HWND owner_top_level(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || w->handle == g_desktop)
        return nullptr;
    return top_level_of(w)->handle;
}

// Default placement of an overlapped window: cascaded from the top left, three
// quarters of the screen.
void default_placement(bool pos, bool size, int* x, int* y, int* cx, int* cy)
{
    // On a 1024 by 768 screen the default size is 768 by 576. Position and size are filled in
    // separately, so a caller's own value for one of them survives.
    RECT s = screen_rect();
    int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    if (pos) {
        // Steps 0 to 7, then back to the corner: the ninth default placement lands where the first
        // did. Windows with an explicit x do not advance the cascade.
        int n = g_default_places++ % 8;
        *x = s.left + step * n;
        *y = s.top + step * n;
    }
    if (size) {
        *cx = (s.right - s.left) * 3 / 4;
        *cy = (s.bottom - s.top) * 3 / 4;
    }
}

// Tells each ancestor in turn: for a button in a panel in a frame, the panel hears first, then the
// frame. Every message names the original child, not the one just below the receiver.
void send_parent_notify(Window* child, UINT event)
{
    if (!(child->style & WS_CHILD) || (child->ex_style & WS_EX_NOPARENTNOTIFY))
        return;
    // Copied out before the first send, since a handler may free the child while the climb goes
    // on.
    HWND hchild = child->handle;
    int id = static_cast<int>(child->id);
    HWND p = child->parent;
    while (Window* pw = window_from(p)) {
        WPARAM wp;
        LPARAM lp;
        pack_parentnotify(event, hchild, id, &wp, &lp);
        send(p, WM_PARENTNOTIFY, wp, lp);
        // The climb ends at an ancestor that is not itself a child, that has WS_EX_NOPARENTNOTIFY,
        // or that went away during the send.
        pw = window_from(p);
        if (!pw || !(pw->style & WS_CHILD) || (pw->ex_style & WS_EX_NOPARENTNOTIFY))
            break;
        p = pw->parent;
    }
}

void free_window(HWND hwnd);

// WM_DESTROY to the window, then to its children, parents before children.
void send_destroy(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    // Marks descendants too, so DestroyWindow on one of them from a WM_DESTROY handler returns
    // FALSE instead of starting a second teardown.
    w->destroying = true;
    send(hwnd, WM_DESTROY, 0, 0);
    w = window_from(hwnd);
    if (!w)
        return;
    // A copy, because handlers may add or remove children during the walk; a handle that has died
    // meanwhile is skipped by the lookup at the top.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        send_destroy(c);
}

// WM_NCDESTROY and freeing, children before parents. Every reference to the
// window is dropped here, in one place.
void free_window(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    // Each recursive call unlinks the child it frees, which is what shortens the list. The look-up
    // afterwards guards against a WM_NCDESTROY handler that freed this window as well.
    while (!w->children.empty()) {
        free_window(w->children.front());
        w = window_from(hwnd);
        if (!w)
            return;
        // A dead handle at the front would make free_window return without unlinking anything, and
        // the loop would not end; it is dropped here.
        if (!w->children.empty() && !window_from(w->children.front()))
            w->children.erase(w->children.begin());
    }
    send(hwnd, WM_NCDESTROY, 0, 0);
    w = window_from(hwnd);
    if (!w)
        return;
    // The window is still in the table while the other modules let go of it, so they can look it
    // up. The record itself goes last.
    input_forget_window(hwnd);
    queue_forget_window(hwnd);
    forget_window_dcs(hwnd);
    validate_all(w);
    menus_forget_window(hwnd);
    if (w->top) {
        release_surface(w);
        if (w->top->native)
            driver().destroy_window(w->top->native);
    }
    unlink(w);
    // Windows that still name this one as owner survive without an owner, rather than keeping a
    // dead handle.
    for (HWND t : std::vector<HWND>(g_top_levels))
        if (Window* o = window_from(t); o && o->owner == hwnd)
            o->owner = nullptr;
    // The desktop has no class. For the others this balances the increment in CreateWindowExA, on
    // which unregistering the class depends.
    if (w->cls)
        --w->cls->windows;
    g_windows.remove(handle_value(hwnd));
}

}  // namespace

Window* window_from(HWND hwnd) { return g_windows.get(handle_value(hwnd)); }

const std::vector<HWND>& top_level_windows() { return g_top_levels; }

HWND desktop_window() { return g_desktop; }

// Stops at the first window without WS_CHILD. If a parent handle is dead, the result is the
// highest window that could be reached.
Window* top_level_of(Window* w)
{
    while (w && (w->style & WS_CHILD) && w->parent) {
        Window* p = window_from(w->parent);
        if (!p)
            break;
        w = p;
    }
    return w;
}

// The desktop is excluded by handle because its WS_POPUP style would otherwise pass the test.
bool is_top_level(const Window* w) { return w && w->handle != g_desktop && !(w->style & WS_CHILD); }

// The climb ends at the top-level window, so a hidden owner does not count. A child whose parent
// is gone is not visible.
bool really_visible(const Window* w)
{
    while (w) {
        if (!(w->style & WS_VISIBLE))
            return false;
        if (!(w->style & WS_CHILD))
            return true;
        w = window_from(w->parent);
    }
    return false;
}

// Checks every level on the way up, so a disabled panel between a button and its top-level window
// also blocks the button.
bool accepts_input(const Window* w)
{
    while (w) {
        if (w->style & WS_DISABLED)
            return false;
        if (!(w->style & WS_CHILD))
            return true;
        w = window_from(w->parent);
    }
    return false;
}

void for_each_in_tree(HWND hwnd, void (*fn)(Window*, void*), void* ctx)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    fn(w, ctx);
    // fn may destroy the window it was given, which also ends the walk below it. The children are
    // copied for the same reason.
    w = window_from(hwnd);
    if (!w)
        return;
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        for_each_in_tree(c, fn, ctx);
}

// The desktop: a window of the screen's size that owns no native window.
void make_desktop()
{
    // Has no class, no procedure and no TopLevel, and is not entered in g_top_levels, so
    // enumeration and FindWindowA do not meet it.
    auto w = std::make_unique<Window>();
    w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
    w->window_rect = w->client_rect = screen_rect();
    w->need_size = false;
    w->text = "";
    uint32_t value = g_windows.add(std::move(w));
    g_desktop = make_handle<HWND>(value);
    // The handle is known only once the table has taken the record, so it is written back
    // afterwards.
    window_from(g_desktop)->handle = g_desktop;
}

void windows_reset()
{
    // Destroy what a test left behind, quietly: no messages, only the native windows.
    g_windows.for_each([](uint32_t, Window& w) {
        if (w.top) {
            release_surface(&w);
            if (w.top->native)
                driver().destroy_window(w.top->native);
        }
    });
    // Comes after the loop because the records own the TopLevel data from which the surfaces and
    // native windows are released.
    g_windows.clear();
    g_top_levels.clear();
    g_desktop = nullptr;
    g_default_places = 0;
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

// The messages go out in a fixed order: WM_GETMINMAXINFO for sizeable windows, WM_NCCREATE,
// WM_NCCALCSIZE, WM_CREATE, then whatever showing sends, and WM_PARENTNOTIFY last. Any handler may
// destroy the window, so w is fetched again after each send and creation returns nullptr if it is
// gone.
HWND WINAPI CreateWindowExA(DWORD ex_style, LPCSTR class_name, LPCSTR title, DWORD style, int x, int y, int cx,
                            int cy, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    ensure_started();
    WindowClass* cls = find_class(class_name);
    if (!cls)
        return nullptr;

    bool child = (style & WS_CHILD) != 0;
    // The desktop counts as no parent: a top-level window then gets no owner, and a WS_CHILD
    // window is refused just below.
    if (parent == g_desktop)
        parent = nullptr;
    if (parent && !window_from(parent))
        return nullptr;
    if (child && !parent)
        return nullptr;

    bool overlapped = !child && !(style & WS_POPUP);
    // Changes the local style, so both the record and the CREATESTRUCT show the added bits.
    if (overlapped)
        style |= WS_CLIPSIBLINGS | WS_CAPTION;
    // Only x and cx ask for a default, and each takes its partner along: with x at CW_USEDEFAULT
    // the given y is ignored. Popups and children get 0 instead of a cascade. CW_USEDEFAULT in y
    // or cy alone becomes 0 further down.
    if (x == CW_USEDEFAULT || cx == CW_USEDEFAULT) {
        if (overlapped) {
            bool pos = x == CW_USEDEFAULT, size = cx == CW_USEDEFAULT;
            default_placement(pos, size, &x, &y, &cx, &cy);
        } else {
            if (x == CW_USEDEFAULT)
                x = y = 0;
            if (cx == CW_USEDEFAULT)
                cx = cy = 0;
        }
    }
    if (y == CW_USEDEFAULT)
        y = 0;
    if (cy == CW_USEDEFAULT)
        cy = 0;

    // The class menu applies only when the caller passed none. For a child the menu argument is
    // its id, so nothing is loaded.
    if (!child && !menu && (cls->menu_id || !cls->menu_name.empty()))
        menu = LoadMenuA(cls->instance ? cls->instance : instance,
                         cls->menu_name.empty() ? MAKEINTRESOURCE(cls->menu_id) : cls->menu_name.c_str());

    auto owned = std::make_unique<Window>();
    owned->cls = cls;
    owned->proc = cls->proc;
    // Visibility is held back until ShowWindow at the end, so the window is not shown half built.
    // The CREATESTRUCT still carries the caller's WS_VISIBLE.
    owned->style = style & ~WS_VISIBLE;
    owned->ex_style = ex_style;
    owned->instance = instance;
    owned->extra.assign(static_cast<size_t>(cls->wnd_extra), 0);
    if (child) {
        owned->parent = parent;
        owned->id = static_cast<LONG_PTR>(reinterpret_cast<uintptr_t>(menu));
    } else {
        owned->owner = owner_top_level(parent);
        owned->menu = menu;
        owned->top = std::make_unique<TopLevel>();
    }
    // A value of 0 means the table took no record; nothing has been linked or counted yet, so
    // there is nothing to undo.
    uint32_t value = g_windows.add(std::move(owned));
    if (!value)
        return nullptr;
    HWND hwnd = make_handle<HWND>(value);
    Window* w = window_from(hwnd);
    w->handle = hwnd;
    ++cls->windows;
    if (child)
        window_from(parent)->children.push_back(hwnd);  // new children go to the bottom
    else
        g_top_levels.insert(g_top_levels.begin(), hwnd);

    if (cx < 0)
        cx = 0;
    if (cy < 0)
        cy = 0;
    if (overlapped || (style & WS_THICKFRAME)) {
        MINMAXINFO info;
        fill_minmax_info(w, &info);
        send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (!(w = window_from(hwnd)))
            return nullptr;
        // The lower bound is the smaller of the request and the minimum, so a small request is not
        // enlarged: with limits 112 and 1000, a width of 50 stays 50 and 2000 becomes 1000.
        cx = std::clamp<int>(cx, std::min<int>(cx, info.ptMinTrackSize.x), info.ptMaxTrackSize.x);
        cy = std::clamp<int>(cy, std::min<int>(cy, info.ptMinTrackSize.y), info.ptMaxTrackSize.y);
    }
    clamp_window_size(w, &cx, &cy);
    // Positions are kept within the signed 16-bit range, which also keeps the sums below from
    // overflowing.
    x = std::clamp(x, -32768, 32767);
    y = std::clamp(y, -32768, 32767);
    w->window_rect = RECT{x, y, x + cx, y + cy};
    // Provisional: until WM_NCCALCSIZE is answered the client area equals the whole window.
    w->client_rect = w->window_rect;
    w->normal_rect = w->window_rect;

    CREATESTRUCTA cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = menu;
    cs.hwndParent = parent;
    cs.cy = cy;
    cs.cx = cx;
    cs.y = y;
    cs.x = x;
    cs.style = static_cast<LONG>(style);
    cs.lpszName = title;
    cs.lpszClass = class_name;
    cs.dwExStyle = ex_style;

    // A refusal frees the window directly, so it gets WM_NCDESTROY but no WM_DESTROY.
    if (!send(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs))) {
        if (window_from(hwnd))
            free_window(hwnd);
        return nullptr;
    }
    if (!(w = window_from(hwnd)))
        return nullptr;

    // With wParam FALSE the message carries a plain RECT: the window rectangle goes in and the
    // client rectangle, in the same coordinates, comes out.
    RECT client = w->window_rect;
    send(hwnd, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&client));
    if (!(w = window_from(hwnd)))
        return nullptr;
    w->client_rect = client;

    // The native window waits for the client rectangle to be settled, and comes before WM_CREATE
    // so that the handler already has a surface to work with. Width and height are at least 1 even
    // for an empty window.
    if (w->top) {
        backend::WindowSpec desc;
        desc.title = w->text.c_str();
        RECT content = content_rect(w);
        desc.x = content.left;
        desc.y = content.top;
        desc.width = std::max<int>(content.right - content.left, 1);
        desc.height = std::max<int>(content.bottom - content.top, 1);
        desc.decorated = is_decorated(w);
        desc.resizable = (w->style & WS_THICKFRAME) != 0;
        // The frame's buttons, as the style asks for them: only with a system menu.
        desc.minimize_box = (w->style & WS_SYSMENU) && (w->style & WS_MINIMIZEBOX);
        desc.maximize_box = (w->style & WS_SYSMENU) && (w->style & WS_MAXIMIZEBOX);
        desc.kind = is_dialog_frame(w) ? backend::WindowKind::Dialog : backend::WindowKind::Normal;
        if (Window* o = window_from(w->owner); o && o->top)
            desc.owner = o->top->native;
        w->top->native = driver().create_window(desc);
        sync_surface(w);
    }

    // Here the window is complete, so failure takes the full DestroyWindow path, WM_DESTROY
    // included.
    if (send(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        DestroyWindow(hwnd);
        return nullptr;
    }
    if (!(w = window_from(hwnd)))
        return nullptr;

    // WS_MINIMIZE wins over WS_MAXIMIZE when both are set.
    if (style & WS_MINIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINIMIZED : SW_MINIMIZE);
    else if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, SW_SHOW);
    // The parent hears of a new child just before CreateWindow returns.
    if (!(w = window_from(hwnd)))
        return nullptr;
    send_parent_notify(w, WM_CREATE);
    return window_from(hwnd) ? hwnd : nullptr;
}

// For a window P with child C the order is WM_DESTROY to P, then C, then WM_NCDESTROY to C, then
// P. Before that come the parent's notice, hiding, the owned windows and the change of activation,
// all while the window is intact. If a handler frees the window on the way, the call still reports
// TRUE.
BOOL WINAPI DestroyWindow(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || hwnd == g_desktop || w->destroying)
        return FALSE;
    // From here on a second DestroyWindow (from any message below) does nothing.
    w->destroying = true;
    send_parent_notify(w, WM_DESTROY);
    if (!(w = window_from(hwnd)))
        return TRUE;
    if (w->style & WS_VISIBLE) {
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        if (!(w = window_from(hwnd)))
            return TRUE;
    }
    if (is_top_level(w)) {
        // Owned windows go first, as Windows destroys them before their owner.
        for (HWND t : std::vector<HWND>(g_top_levels))
            if (Window* o = window_from(t); o && o->owner == hwnd && !o->destroying)
                DestroyWindow(t);
        // Comes after the owned windows have been destroyed, so activation cannot land on one of
        // them.
        if (active_window() == hwnd)
            activate_next_after(hwnd);
    }
    if (!window_from(hwnd))
        return TRUE;
    send_destroy(hwnd);
    free_window(hwnd);
    return TRUE;
}

BOOL WINAPI IsWindow(HWND hwnd) { return window_from(hwnd) != nullptr; }

BOOL WINAPI IsWindowVisible(HWND hwnd)
{
    Window* w = window_from(hwnd);
    return w && really_visible(w);
}

BOOL WINAPI IsWindowEnabled(HWND hwnd)
{
    Window* w = window_from(hwnd);
    return w && !(w->style & WS_DISABLED);
}

// Returns the former disabled state, not success: TRUE means the window was disabled. WM_ENABLE is
// sent only when the state changes.
BOOL WINAPI EnableWindow(HWND hwnd, BOOL enable)
{
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    BOOL was_disabled = (w->style & WS_DISABLED) != 0;
    if (enable && was_disabled) {
        w->style &= ~WS_DISABLED;
        send(hwnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !was_disabled) {
        // Set before the focus and capture are given up, so handlers that run meanwhile already
        // see the window as disabled.
        w->style |= WS_DISABLED;
        // A disabled window loses the focus and the capture.
        if (HWND f = focus_window(); f == hwnd || IsChild(hwnd, f))
            SetFocus(nullptr);
        if (GetCapture() == hwnd)
            ReleaseCapture();
        if (window_from(hwnd))
            send(hwnd, WM_ENABLE, FALSE, 0);
    }
    return was_disabled;
}

// Follows parent links upwards from hwnd. A window is not its own child, and owned popups do not
// count.
BOOL WINAPI IsChild(HWND parent, HWND hwnd)
{
    Window* w = window_from(hwnd);
    while (w && (w->style & WS_CHILD) && w->parent) {
        if (w->parent == parent)
            return TRUE;
        w = window_from(w->parent);
    }
    return FALSE;
}

BOOL WINAPI IsIconic(HWND hwnd)
{
    Window* w = window_from(hwnd);
    return w && w->placement == Placement::Minimized;
}

BOOL WINAPI IsZoomed(HWND hwnd)
{
    Window* w = window_from(hwnd);
    return w && w->placement == Placement::Maximized;
}

HWND WINAPI GetParent(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return nullptr;
    if (w->style & WS_CHILD)
        return w->parent;
    // An overlapped window reports no parent even when it has an owner; GW_OWNER in GetWindow does
    // give it.
    if (w->style & WS_POPUP)
        return w->owner;
    return nullptr;
}

HWND WINAPI GetWindow(HWND hwnd, UINT cmd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return nullptr;
    if (cmd == GW_CHILD) {
        // Top-level windows are kept in g_top_levels, not in the desktop's own child list.
        if (hwnd == g_desktop)
            return g_top_levels.empty() ? nullptr : g_top_levels.front();
        return w->children.empty() ? nullptr : w->children.front();
    }
    if (cmd == GW_OWNER)
        return (w->style & WS_CHILD) ? nullptr : w->owner;
    if (hwnd == g_desktop)
        return nullptr;
    auto& list = siblings_of(w);
    auto it = std::find(list.begin(), list.end(), hwnd);
    if (it == list.end())
        return nullptr;
    switch (cmd) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return (it + 1 == list.end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == list.begin()) ? nullptr : *(it - 1);
    default: return nullptr;
    }
}

HWND WINAPI GetDesktopWindow(void)
{
    ensure_started();
    return g_desktop;
}

HWND WINAPI GetDlgItem(HWND dlg, int id)
{
    Window* w = window_from(dlg);
    if (!w)
        return nullptr;
    // Looks at direct children only; when ids repeat, the topmost match wins.
    for (HWND c : w->children)
        if (Window* cw = window_from(c); cw && static_cast<int>(cw->id) == id)
            return c;
    return nullptr;
}

int WINAPI GetDlgCtrlID(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !(w->style & WS_CHILD))
        return 0;
    return static_cast<int>(w->id);
}

// A null class or title matches anything. The title is compared exactly, case included, with the
// stored text, without asking the window through WM_GETTEXT. The topmost match is returned.
HWND WINAPI FindWindowA(LPCSTR class_name, LPCSTR title)
{
    WindowClass* cls = class_name ? find_class(class_name) : nullptr;
    if (class_name && !cls)
        return nullptr;
    for (HWND t : g_top_levels) {
        Window* w = window_from(t);
        if (!w || (cls && w->cls != cls))
            continue;
        if (title && w->text != title)
            continue;
        return t;
    }
    return nullptr;
}

BOOL WINAPI EnumChildWindows(HWND parent, WNDENUMPROC fn, LPARAM lp)
{
    Window* w = window_from(parent);
    if (!w || !fn)
        return FALSE;
    std::vector<HWND> all;
    // Takes a snapshot of the whole subtree first, so the callback may create or destroy windows
    // freely.
    for_each_in_tree(parent, [](Window* x, void* ctx) { static_cast<std::vector<HWND>*>(ctx)->push_back(x->handle); },
                     &all);
    // Starts at 1 because entry 0 is the parent itself. Handles that died since the snapshot are
    // skipped, and a callback that returns FALSE ends the loop while the result stays TRUE.
    for (size_t i = 1; i < all.size(); ++i)
        if (window_from(all[i]) && !fn(all[i], lp))
            break;
    return TRUE;
}

// ---------------------------------------------------------------------------
// Window longs and words
// ---------------------------------------------------------------------------
LONG_PTR WINAPI GetWindowLongPtrA(HWND hwnd, int index)
{
    Window* w = window_from(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        // All four bytes must fit: with 8 extra bytes index 4 is accepted and 5 is refused. Extra
        // bytes are read as a LONG even through this pointer-sized call.
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size())
            return 0;
        LONG v;
        // Copied bytewise because the index need not be aligned.
        memcpy(&v, w->extra.data() + index, sizeof v);
        return v;
    }
    switch (index) {
    case GWL_WNDPROC: return reinterpret_cast<LONG_PTR>(w->proc);
    case GWL_HINSTANCE: return reinterpret_cast<LONG_PTR>(w->instance);
    case GWL_HWNDPARENT: return reinterpret_cast<LONG_PTR>((w->style & WS_CHILD) ? w->parent : w->owner);
    case GWL_ID: return (w->style & WS_CHILD) ? w->id : reinterpret_cast<LONG_PTR>(w->menu);
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->ex_style);
    case GWL_USERDATA: return w->user_data;
    default: return 0;
    }
}

LONG_PTR WINAPI SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Window* w = window_from(hwnd);
    if (!w || hwnd == g_desktop)
        return 0;
    // Read through the getter, so the returned old value has the same form a caller would have got
    // from GetWindowLongPtrA.
    LONG_PTR old = GetWindowLongPtrA(hwnd, index);
    if (index >= 0) {
        if (static_cast<size_t>(index) + sizeof(LONG) > w->extra.size())
            return 0;
        LONG v = static_cast<LONG>(value);
        memcpy(w->extra.data() + index, &v, sizeof v);
        return old;
    }
    switch (index) {
    case GWL_WNDPROC: {
        WNDPROC proc = resolve_proc(reinterpret_cast<WNDPROC>(value));
        if (!proc)
            return 0;
        // Both procedures are recorded because callers may hold them as 32-bit values:
        // SetWindowLongA cuts the returned old procedure down to a LONG.
        remember_proc(w->proc);
        remember_proc(proc);
        w->proc = proc;
        return old;
    }
    case GWL_HINSTANCE: w->instance = reinterpret_cast<HINSTANCE>(value); return old;
    case GWL_ID:
        if (w->style & WS_CHILD)
            w->id = value;
        else
            w->menu = reinterpret_cast<HMENU>(value);
        return old;
    case GWL_STYLE:
        // WS_CHILD and WS_POPUP decide what kind of window this is; they stay.
        w->style = (static_cast<DWORD>(value) & ~(WS_CHILD | WS_POPUP)) | (w->style & (WS_CHILD | WS_POPUP));
        return old;
    case GWL_EXSTYLE: w->ex_style = static_cast<DWORD>(value); return old;
    case GWL_USERDATA: w->user_data = value; return old;
    // Changes the owner of a top-level window. For a child nothing changes, and the current parent
    // is returned.
    case GWL_HWNDPARENT:
        if (!(w->style & WS_CHILD))
            w->owner = owner_top_level(reinterpret_cast<HWND>(value));
        return old;
    default: return 0;
    }
}

LONG WINAPI GetWindowLongA(HWND hwnd, int index) { return static_cast<LONG>(GetWindowLongPtrA(hwnd, index)); }

LONG WINAPI SetWindowLongA(HWND hwnd, int index, LONG value)
{
    // A LONG cannot hold a 64-bit procedure address, so the value is resolved to the full one
    // before it is stored.
    if (index == GWL_WNDPROC)
        return static_cast<LONG>(
            SetWindowLongPtrA(hwnd, index, reinterpret_cast<LONG_PTR>(resolve_proc(reinterpret_cast<WNDPROC>(
                                                 static_cast<LONG_PTR>(value))))));
    return static_cast<LONG>(SetWindowLongPtrA(hwnd, index, value));
}

WORD WINAPI GetWindowWord(HWND hwnd, int index)
{
    Window* w = window_from(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        if (static_cast<size_t>(index) + 2 > w->extra.size())
            return 0;
        WORD v;
        memcpy(&v, w->extra.data() + index, 2);
        return v;
    }
    switch (index) {
    // The GWW_ indexes equal their GWL_ counterparts, so they pass straight through; only the low
    // 16 bits of the result are kept.
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT:
    case GWW_ID: return static_cast<WORD>(GetWindowLongPtrA(hwnd, index));
    default: return 0;
    }
}

WORD WINAPI SetWindowWord(HWND hwnd, int index, WORD value)
{
    Window* w = window_from(hwnd);
    if (!w)
        return 0;
    if (index >= 0) {
        // Two bytes must fit: with 4 extra bytes index 2 is the last one accepted.
        if (static_cast<size_t>(index) + 2 > w->extra.size())
            return 0;
        WORD old;
        memcpy(&old, w->extra.data() + index, 2);
        memcpy(w->extra.data() + index, &value, 2);
        return old;
    }
    switch (index) {
    case GWW_HINSTANCE:
    case GWW_HWNDPARENT:
    case GWW_ID: return static_cast<WORD>(SetWindowLongPtrA(hwnd, index, value));
    default: return 0;
    }
}

// ---------------------------------------------------------------------------
// Window text
// ---------------------------------------------------------------------------
int WINAPI GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Leaves the caller an empty string even when the handle is dead or the procedure writes
    // nothing.
    buffer[0] = 0;
    if (!window_from(hwnd))
        return 0;
    return static_cast<int>(send(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int WINAPI GetWindowTextLengthA(HWND hwnd)
{
    if (!window_from(hwnd))
        return 0;
    return static_cast<int>(send(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

// The text is not stored here: the window's procedure handles WM_SETTEXT, and its nonzero answer
// becomes TRUE.
BOOL WINAPI SetWindowTextA(HWND hwnd, LPCSTR text)
{
    if (!window_from(hwnd))
        return FALSE;
    return send(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) != 0;
}

// Needs no thunk, so the same address comes back. It is remembered because a program may later
// pass it on in 32-bit form.
FARPROC WINAPI MakeProcInstance(FARPROC proc, HINSTANCE)
{
    remember_proc(reinterpret_cast<WNDPROC>(reinterpret_cast<uintptr_t>(proc)));
    return proc;
}

void WINAPI FreeProcInstance(FARPROC) {}
