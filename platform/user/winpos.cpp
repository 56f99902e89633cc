// Window placement: system metrics, the non-client geometry, SetWindowPos and
// ShowWindow with the minimised and maximised states, coordinate conversions.
//
// Geometry: a top-level window with a caption is framed by the desktop; its
// native window shows the content, which is the window rectangle less the
// frame and caption (SM_CXFRAME/SM_CYFRAME or a border, and SM_CYCAPTION).
// The menu bar and scroll bars lie inside the content and are drawn by the
// platform. A window without a caption is drawn wholly by the platform.
#include <algorithm>

#include "user/user_internal.h"

namespace winplat::user {

namespace {

// The platform's non-client metrics, in pixels, of the Windows 3.1 look.
constexpr int kBorder = 1;
constexpr int kFrame = 4;
constexpr int kDlgFrame = 4;
constexpr int kCaption = 20;
constexpr int kMenu = 18;
constexpr int kScroll = 17;
constexpr int kMinimizedWidth = 160;
constexpr int kMinimizedHeight = 24;
constexpr int kMaxExtent = 16384;  // no window surface grows beyond this

// The tests run from the widest frame to the narrowest and the first match wins. WS_CAPTION is
// WS_BORDER and WS_DLGFRAME together, so the second test holds only when the dialog frame bit
// stands without the border bit. A plain captioned window without a sizing frame therefore falls
// through to the one-pixel border.
RECT border_insets(DWORD style, DWORD ex_style)
{
    if (style & WS_THICKFRAME)
        return RECT{kFrame, kFrame, kFrame, kFrame};
    if ((ex_style & WS_EX_DLGMODALFRAME) || (style & WS_CAPTION) == WS_DLGFRAME)
        return RECT{kDlgFrame, kDlgFrame, kDlgFrame, kDlgFrame};
    if (style & WS_BORDER)
        return RECT{kBorder, kBorder, kBorder, kBorder};
    return RECT{0, 0, 0, 0};
}

int width(const RECT& r) { return r.right - r.left; }
int height(const RECT& r) { return r.bottom - r.top; }

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

// Rectangles that only touch count as empty, and every empty result becomes all zeros, so no
// caller meets a negative width or height.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{0, 0, 0, 0};
    return r;
}

// Visibility is tested before the placement: a hidden window that is also maximised is reported as
// Hidden.
backend::ShowState native_state(const Window* w)
{
    if (!(w->style & WS_VISIBLE))
        return backend::ShowState::Hidden;
    switch (w->placement) {
    case Placement::Minimized: return backend::ShowState::Minimized;
    case Placement::Maximized: return backend::ShowState::Maximized;
    default: return backend::ShowState::Normal;
    }
}

// The front of the list is the top of the z-order. Taking the handle out before looking for its
// neighbour keeps the insert position valid: with A, B, C and C moved after A, the list becomes A,
// B and then A, C, B. A neighbour that is not in the list puts the window at the front.
void move_in_z_order(Window* w, HWND after)
{
    std::vector<HWND>* list;
    Window* parent = (w->style & WS_CHILD) ? window_from(w->parent) : nullptr;
    if (parent)
        list = &parent->children;
    else
        list = const_cast<std::vector<HWND>*>(&top_level_windows());
    auto it = std::find(list->begin(), list->end(), w->handle);
    if (it == list->end())
        return;
    list->erase(it);
    if (after == HWND_BOTTOM) {
        list->push_back(w->handle);
        return;
    }
    auto pos = list->begin();
    // These three special values all mean the front here; no separate topmost group is kept.
    if (after != HWND_TOP && after != HWND_TOPMOST && after != HWND_NOTOPMOST) {
        auto a = std::find(list->begin(), list->end(), after);
        if (a != list->end())
            pos = a + 1;
    }
    list->insert(pos, w->handle);
}

// Tells the native window where its content now is.
void sync_native(Window* w, UINT flags)
{
    // A change that came from the desktop is not sent back to it, as the native window already has
    // that geometry.
    if (!w->top || !w->top->native || (flags & kSwpFromDesktop))
        return;
    // Minimised and maximised windows keep the native rectangle they have; enter_placement changes
    // their native state through show_window instead.
    if (w->placement == Placement::Normal) {
        // content_rect may come out with zero width or height, so the size handed to the driver is
        // raised to at least one pixel each way.
        RECT c = content_rect(w);
        driver().set_window_rect(w->top->native, c.left, c.top, std::max(width(c), 1), std::max(height(c), 1));
    }
}

}  // namespace

RECT screen_rect()
{
    const backend::ScreenInfo& s = screen();
    return RECT{0, 0, s.width, s.height};
}

// Adds up everything between the window rectangle and the client area. A sizing frame with caption
// and menu gives a top of 4 + 20 + 18 = 42 and 4 on the other sides; a vertical scroll bar makes
// the right side 4 + 17 = 21. A child gets no menu row, whatever the menu argument says.
RECT nonclient_insets(DWORD style, DWORD ex_style, bool menu, bool child)
{
    RECT r = border_insets(style, ex_style);
    // WS_CAPTION has two bits, so the full mask is compared; a window with only WS_BORDER must not
    // gain a caption row.
    if ((style & WS_CAPTION) == WS_CAPTION)
        r.top += kCaption;
    if (menu && !child)
        r.top += kMenu;
    if (style & WS_VSCROLL)
        r.right += kScroll;
    if (style & WS_HSCROLL)
        r.bottom += kScroll;
    return r;
}

bool is_decorated(const Window* w) { return is_top_level(w) && (w->style & WS_CAPTION) == WS_CAPTION; }

bool is_dialog_frame(const Window* w)
{
    return (w->ex_style & WS_EX_DLGMODALFRAME) || (w->cls && w->cls->name == "#32770");
}

// Only the frame and the caption count here. Without a caption the insets are zero, so
// content_rect then covers the whole window rectangle.
RECT desktop_frame_insets(const Window* w)
{
    if (!is_decorated(w))
        return RECT{0, 0, 0, 0};
    RECT r = border_insets(w->style, w->ex_style);
    r.top += kCaption;
    return r;
}

// A child's client_rect is relative to its parent's client area, a top-level one's is in screen
// coordinates, so the origins are added up the parent chain. A child at (10, 20) in a client area
// at (104, 124) comes to (114, 144). The walk stops at the first window that is not a child, or
// when a parent no longer resolves.
POINT client_origin_on_screen(const Window* w)
{
    POINT p{w->client_rect.left, w->client_rect.top};
    while ((w->style & WS_CHILD) && (w = window_from(w->parent))) {
        p.x += w->client_rect.left;
        p.y += w->client_rect.top;
    }
    return p;
}

// A child's window_rect is relative to the parent's client origin, not the parent's window origin,
// hence the mixed use of the two rectangles.
POINT window_origin_on_screen(const Window* w)
{
    POINT p{w->window_rect.left, w->window_rect.top};
    if ((w->style & WS_CHILD))
        if (Window* parent = window_from(w->parent)) {
            POINT o = client_origin_on_screen(parent);
            p.x += o.x;
            p.y += o.y;
        }
    return p;
}

// In the coordinates of window_rect, so on the screen for a top-level window. With a sizing frame
// and a caption, (100, 100, 500, 400) becomes (104, 124, 496, 396).
RECT content_rect(const Window* top)
{
    RECT f = desktop_frame_insets(top);
    RECT r = top->window_rect;
    r.left += f.left;
    r.top += f.top;
    r.right -= f.right;
    r.bottom -= f.bottom;
    // A window smaller than its own frame would turn inside out; it is collapsed to an empty
    // rectangle at the left or top edge instead.
    if (r.right < r.left)
        r.right = r.left;
    if (r.bottom < r.top)
        r.bottom = r.top;
    return r;
}

// The surface starts at the content's top left corner, so the screen position less that corner
// gives the surface position. A client area at (104, 142) in content at (104, 124) lies at (0,
// 18), just below a menu bar.
POINT client_origin_in_surface(const Window* w)
{
    const Window* top = top_level_of(const_cast<Window*>(w));
    POINT p = client_origin_on_screen(w);
    RECT c = content_rect(top);
    return POINT{p.x - c.left, p.y - c.top};
}

POINT window_origin_in_surface(const Window* w)
{
    const Window* top = top_level_of(const_cast<Window*>(w));
    POINT p = window_origin_on_screen(w);
    RECT c = content_rect(top);
    return POINT{p.x - c.left, p.y - c.top};
}

// Works in screen coordinates, clips there, and shifts into the surface only at the end. The
// result is empty for a window that is not really visible or whose top-level window is minimised.
// Siblings lying above the window are not cut out.
RECT visible_rect_in_surface(const Window* w, bool whole_window)
{
    const Window* top = top_level_of(const_cast<Window*>(w));
    if (!top || !top->top || !really_visible(w) || top->placement == Placement::Minimized)
        return RECT{0, 0, 0, 0};
    RECT r;
    if (whole_window) {
        POINT o = window_origin_on_screen(w);
        // Shifting by the difference between the screen origin and the rectangle's own origin
        // keeps the size and changes only the coordinate system.
        r = offset(w->window_rect, o.x - w->window_rect.left, o.y - w->window_rect.top);
    } else {
        POINT o = client_origin_on_screen(w);
        r = offset(w->client_rect, o.x - w->client_rect.left, o.y - w->client_rect.top);
    }
    // Each ancestor's client area clips the window, so a child that hangs out of its grandparent
    // is cut even where its direct parent would show it.
    for (const Window* a = w; (a->style & WS_CHILD);) {
        a = window_from(a->parent);
        if (!a)
            break;
        POINT o = client_origin_on_screen(a);
        r = intersect(r, offset(a->client_rect, o.x - a->client_rect.left, o.y - a->client_rect.top));
    }
    RECT c = content_rect(top);
    r = intersect(r, c);
    // An empty intersection is shifted too, so callers must test for emptiness by width and height
    // and not by comparing with all zeros.
    return offset(r, -c.left, -c.top);
}

// The maximised size is the screen plus the borders, placed so that the borders fall outside it.
// On a 1920 by 1080 screen with a sizing frame this gives 1928 by 1088 at (-4, -4).
void fill_minmax_info(const Window* w, MINMAXINFO* info)
{
    RECT s = screen_rect();
    RECT b = border_insets(w->style, w->ex_style);
    *info = MINMAXINFO{};
    info->ptMaxSize = POINT{width(s) + b.left + b.right, height(s) + b.top + b.bottom};
    info->ptMaxPosition = POINT{s.left - b.left, s.top - b.top};
    info->ptMinTrackSize = POINT{GetSystemMetrics(SM_CXMINTRACK), GetSystemMetrics(SM_CYMINTRACK)};
    info->ptMaxTrackSize = POINT{GetSystemMetrics(SM_CXMAXTRACK), GetSystemMetrics(SM_CYMAXTRACK)};
}

// Negative sizes become 0. Top-level windows are held to the maximum tracking size from
// GetSystemMetrics, other windows only to kMaxExtent.
void clamp_window_size(const Window* w, int* cx, int* cy)
{
    int max_x = kMaxExtent, max_y = kMaxExtent;
    if (is_top_level(w)) {
        max_x = GetSystemMetrics(SM_CXMAXTRACK);
        max_y = GetSystemMetrics(SM_CYMAXTRACK);
    }
    *cx = std::clamp(*cx, 0, max_x);
    *cy = std::clamp(*cy, 0, max_y);
}

namespace {

// Where a SetWindowPos starts from.
struct PosStart {
    // Both rectangles are copies taken before any message is sent, in the window's own coordinate
    // system: the parent's client area for a child, the screen otherwise.
    RECT window;
    RECT client;
    bool visible;
    UINT internal;  // kSwpFromDesktop when the desktop made the change
};

// What the change came to: the flags after WM_WINDOWPOSCHANGING, and what it did
// to the client area.
struct PosDone {
    UINT flags;
    bool client_sized;
    bool client_moved;
};

// Compute: the flags the call comes to once what it would not change is taken
// out; *x, *y, *cx, *cy filled in from the window for SWP_NOMOVE and SWP_NOSIZE.
UINT effective_flags(const Window* w, HWND hwnd, HWND after, const PosStart& from, int* x, int* y, int* cx, int* cy,
                     UINT flags)
{
    // Filling in the current values lets the comparisons below treat "not given" and "given but
    // equal" alike, and puts real numbers into the WINDOWPOS that the window procedure receives.
    if (flags & SWP_NOMOVE) {
        *x = from.window.left;
        *y = from.window.top;
    }
    if (flags & SWP_NOSIZE) {
        *cx = width(from.window);
        *cy = height(from.window);
    }
    if (*x == from.window.left && *y == from.window.top)
        flags |= SWP_NOMOVE;
    if (*cx == width(from.window) && *cy == height(from.window))
        flags |= SWP_NOSIZE;
    // Dropping a show request for a window already visible also keeps notify_window_pos from
    // activating it, since activation there depends on this flag.
    if ((flags & SWP_SHOWWINDOW) && from.visible)
        flags &= ~SWP_SHOWWINDOW;
    if ((flags & SWP_HIDEWINDOW) && !from.visible)
        flags &= ~SWP_HIDEWINDOW;
    if (!(flags & SWP_NOZORDER)) {
        // Already in place: nothing to do for the z-order.
        const std::vector<HWND>* list = (w->style & WS_CHILD) ? &window_from(w->parent)->children : &top_level_windows();
        // Only a request for the top with the window already in front is recognised as no change.
        // Any other insert position leaves the z-order step in, even if it ends in the same order.
        if (after == HWND_TOP && !list->empty() && list->front() == hwnd)
            flags |= SWP_NOZORDER;
    }
    return flags;
}

// Whether flags leave everything as it is: setters return early then.
bool changes_nothing(UINT flags)
{
    // All three "no" flags must be set and nothing else asked for. SWP_FRAMECHANGED alone still
    // goes through, because it has the client area calculated again.
    return (flags & (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER)) == (SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER) &&
           !(flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW | SWP_FRAMECHANGED));
}

// What has to be painted again after the window moved, changed size or was shown
// or hidden.
void invalidate_after_move(Window* w, const PosStart& from, UINT flags, bool window_changed)
{
    bool visible = (w->style & WS_VISIBLE) != 0;
    // The parent has to repaint what the child covered at its old place. A child that was hidden
    // before covered nothing, so from.visible is required.
    if ((w->style & WS_CHILD) && from.visible && (window_changed || !visible))
        if (Window* p = window_from(w->parent))
            invalidate(p, &from.window, true, false);
    if (visible && (flags & SWP_SHOWWINDOW))
        invalidate_whole(w, true);
    else if (visible && (window_changed || (flags & SWP_FRAMECHANGED))) {
        UINT cs = w->cls ? w->cls->style : 0;
        // A child is repainted whole on any move or resize. Another window keeps its pixels unless
        // its class asks for a redraw in the direction that changed.
        bool redraw_all = (w->style & WS_CHILD) ||
                          ((cs & CS_HREDRAW) && width(w->client_rect) != width(from.client)) ||
                          ((cs & CS_VREDRAW) && height(w->client_rect) != height(from.client));
        if (redraw_all || (flags & SWP_FRAMECHANGED))
            invalidate_whole(w, true);
        else {
            w->nc_dirty = true;
            // Only what the larger size uncovers.
            int ow = width(from.client), oh = height(from.client);
            // Growing the client area from 300 by 200 to 340 by 220 gives a right strip from x =
            // 300 to 340 and a bottom strip from y = 200 to 220. When a side shrinks or stays, its
            // strip is empty and the tests below skip it.
            RECT right{ow, 0, width(w->client_rect), height(w->client_rect)};
            RECT bottom{0, oh, width(w->client_rect), height(w->client_rect)};
            if (right.left < right.right)
                invalidate(w, &right, true, true);
            if (bottom.top < bottom.bottom)
                invalidate(w, &bottom, true, true);
            if (!w->top)
                invalidate_whole(w, true);
        }
    }
}

// Apply: puts the window where pos (after WM_WINDOWPOSCHANGING) says: its window
// and client rectangles through WM_NCCALCSIZE, its z-order, its visibility, the
// native window, and what must be painted again. Null when the window went away.
Window* apply_window_pos(HWND hwnd, WINDOWPOS& pos, const PosStart& from, PosDone* done)
{
    Window* w = window_from(hwnd);
    // Flags, position and size are read from pos and not from the caller's arguments, as the
    // window procedure may have rewritten them during WM_WINDOWPOSCHANGING.
    UINT flags = done->flags = pos.flags;
    int ncx = pos.cx, ncy = pos.cy;
    // A size the desktop gave is what the screen shows: its frame may be thinner
    // than ours, so a maximised window may be taller than the largest size a
    // program may set, and cutting it would leave its last rows unpainted.
    if (from.internal) {
        ncx = std::clamp(ncx, 0, kMaxExtent);
        ncy = std::clamp(ncy, 0, kMaxExtent);
    } else {
        clamp_window_size(w, &ncx, &ncy);
    }
    // Positions are held to the signed 16-bit range; the -32000 that enter_placement uses for
    // minimised windows fits in it.
    int nx = std::clamp(pos.x, -32768, 32767), ny = std::clamp(pos.y, -32768, 32767);
    if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE) || (flags & SWP_FRAMECHANGED)) {
        RECT nw{nx, ny, nx + ncx, ny + ncy};
        // With SWP_NOMOVE or SWP_NOSIZE still set, the starting position or size replaces whatever
        // pos carries, so values a handler wrote there without clearing the flag have no effect.
        if (flags & SWP_NOMOVE) {
            nw = RECT{from.window.left, from.window.top, from.window.left + ncx, from.window.top + ncy};
        }
        if (flags & SWP_NOSIZE)
            nw = RECT{nw.left, nw.top, nw.left + width(from.window), nw.top + height(from.window)};
        // WM_NCCALCSIZE receives the new window rectangle, the old window rectangle and the old
        // client rectangle, in that order. The procedure replaces the first with the new client
        // rectangle, which is read back below.
        NCCALCSIZE_PARAMS params{};
        params.rgrc[0] = nw;
        params.rgrc[1] = from.window;
        params.rgrc[2] = from.client;
        params.lppos = &pos;
        // Stored before the message goes out, so a handler that calls GetWindowRect sees the new
        // rectangle. The client rectangle stays the old one until the message returns.
        w->window_rect = nw;
        send(hwnd, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&params));
        // The window procedure may destroy the window, which makes the old pointer invalid, so it
        // is looked up again by handle.
        if (!(w = window_from(hwnd)))
            return nullptr;
        w->client_rect = params.rgrc[0];
    }
    if (!(flags & SWP_NOZORDER))
        move_in_z_order(w, pos.hwndInsertAfter);
    if (flags & SWP_SHOWWINDOW)
        w->style |= WS_VISIBLE;
    if (flags & SWP_HIDEWINDOW)
        w->style &= ~WS_VISIBLE;
    bool visible = (w->style & WS_VISIBLE) != 0;

    done->client_sized = width(w->client_rect) != width(from.client) || height(w->client_rect) != height(from.client);
    // client_rect is in parent or screen coordinates, so moving a window without resizing it
    // counts as a moved client area.
    done->client_moved = w->client_rect.left != from.client.left || w->client_rect.top != from.client.top;
    bool window_changed = w->window_rect.left != from.window.left || w->window_rect.top != from.window.top ||
                          width(w->window_rect) != width(from.window) || height(w->window_rect) != height(from.window);

    if (w->top) {
        // Comes after the rectangles and the visibility bit are settled, because the native calls
        // that follow are worked out from them.
        sync_surface(w);
        sync_native(w, from.internal);
        if (w->top->native && !(from.internal) && (flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW)))
            driver().show_window(w->top->native, native_state(w));
        if (w->top->native && !(flags & SWP_NOZORDER) && visible && !(from.internal))
            driver().raise_window(w->top->native);
    }
    // SWP_NOREDRAW suppresses only the repainting; geometry, z-order and messages go on as usual.
    if (!(flags & SWP_NOREDRAW))
        invalidate_after_move(w, from, flags, window_changed);
    return w;
}

// Notify: a top-level window shown is activated; WM_WINDOWPOSCHANGED says where the
// window is and, through the platform's flags, whether its client area moved or
// changed size.
void notify_window_pos(HWND hwnd, WINDOWPOS& pos, const PosDone& done)
{
    Window* w = window_from(hwnd);
    UINT flags = done.flags;
    if ((flags & SWP_SHOWWINDOW) && is_top_level(w) && !(flags & SWP_NOACTIVATE))
        activate(hwnd, WA_ACTIVE);
    // Activation may run program code that destroys the window, so the handle is resolved again
    // before its fields are read.
    if (!(w = window_from(hwnd)))
        return;

    UINT changed = flags;
    // While need_size is set, the first change that finds the window visible reports size and
    // position as changed even if they are equal, so the program hears of its initial geometry. A
    // real size or move clears the flag as well.
    bool first = w->need_size && (w->style & WS_VISIBLE);
    if (!done.client_sized && !first)
        changed |= kSwpNoClientSize;
    if (!done.client_moved && !first)
        changed |= kSwpNoClientMove;
    if (first)
        w->need_size = false;
    else if (done.client_sized || done.client_moved)
        w->need_size = false;
    // The structure is refilled with what the window really has now, since clamping or a handler
    // may have made it differ from the request.
    pos.flags = changed;
    pos.x = w->window_rect.left;
    pos.y = w->window_rect.top;
    pos.cx = width(w->window_rect);
    pos.cy = height(w->window_rect);
    send(hwnd, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
}

}  // namespace

// The steps run in a fixed order: snapshot, reduction of the flags, WM_WINDOWPOSCHANGING, apply,
// notify. A request that comes to nothing returns TRUE without sending a message. FALSE means the
// handle was invalid or the desktop, or the window was destroyed before notify_window_pos was
// reached.
BOOL set_window_pos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    Window* w = window_from(hwnd);
    if (!w || hwnd == desktop_window())
        return FALSE;
    PosStart from{w->window_rect, w->client_rect, (w->style & WS_VISIBLE) != 0, flags & kSwpFromDesktop};
    // The platform's own flags are taken out so that the window procedure does not see them as
    // input; the desktop's mark lives on in from.internal.
    flags &= ~(kSwpFromDesktop | kSwpNoClientSize | kSwpNoClientMove);
    flags = effective_flags(w, hwnd, after, from, &x, &y, &cx, &cy, flags);
    if (changes_nothing(flags))
        return TRUE;

    WINDOWPOS pos{hwnd, after, x, y, cx, cy, flags};
    if (!(flags & SWP_NOSENDCHANGING)) {
        send(hwnd, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
        if (!window_from(hwnd))
            return FALSE;
    }
    PosDone done{};
    if (!apply_window_pos(hwnd, pos, from, &done))
        return FALSE;
    notify_window_pos(hwnd, pos, done);
    return TRUE;
}

namespace {

// Moves a window into a placement; returns the SetWindowPos flags used.
void enter_placement(HWND hwnd, Placement target, UINT extra_flags)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    // Saved only when leaving the normal state. Going from minimised to maximised must not replace
    // the restore rectangle with the off-screen one.
    if (w->placement == Placement::Normal)
        w->normal_rect = w->window_rect;
    RECT r = w->normal_rect;
    Placement from = w->placement;
    if (target == Placement::Minimized) {
        // Remembers whether the restore that follows should go back to maximised; ShowWindow and
        // placement_from_desktop both read it.
        w->restore_maximized = from == Placement::Maximized;
        // A minimised top-level window is parked far off the screen with the size of its minimised
        // form. A child is put at its parent's client origin instead.
        r = RECT{-32000, -32000, -32000 + kMinimizedWidth, -32000 + kMinimizedHeight};
        if (w->style & WS_CHILD)
            r = RECT{0, 0, kMinimizedWidth, kMinimizedHeight};
    } else if (target == Placement::Maximized) {
        MINMAXINFO info;
        fill_minmax_info(w, &info);
        // A maximised child fills its parent's client area, so the position starts at (0, 0) and
        // no borders are added.
        if (w->style & WS_CHILD) {
            Window* p = window_from(w->parent);
            info.ptMaxPosition = POINT{0, 0};
            info.ptMaxSize = p ? POINT{width(p->client_rect), height(p->client_rect)} : info.ptMaxSize;
        }
        // The program may change the proposed size and position here, so the rectangle is built
        // only after the message returns.
        send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
        if (!(w = window_from(hwnd)))
            return;
        r = RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                 info.ptMaxPosition.y + info.ptMaxSize.y};
    }
    // Set before set_window_pos runs, because sync_native reads the placement to decide whether
    // the native window gets a new rectangle.
    w->placement = target;
    w->style &= ~(WS_MINIMIZE | WS_MAXIMIZE);
    if (target == Placement::Minimized)
        w->style |= WS_MINIMIZE;
    if (target == Placement::Maximized)
        w->style |= WS_MAXIMIZE;
    if (w->top && w->top->native && !(extra_flags & kSwpFromDesktop)) {
        // Leaves the native minimised or maximised state first, so that the normal rectangle set
        // next applies to a normal native window.
        if (target == Placement::Normal && from != Placement::Normal && (w->style & WS_VISIBLE)) {
            driver().show_window(w->top->native, backend::ShowState::Normal);
        }
    }
    // SWP_FRAMECHANGED has the client area calculated again even when the rectangle is the same as
    // before.
    set_window_pos(hwnd, nullptr, r.left, r.top, width(r), height(r),
                   SWP_NOZORDER | SWP_FRAMECHANGED | extra_flags);
    // Messages sent on the way may have destroyed the window. If it is still there and visible,
    // its native state is brought in line with the new placement, which apply_window_pos does only
    // for a show or hide.
    w = window_from(hwnd);
    if (w && w->top && w->top->native && !(extra_flags & kSwpFromDesktop) && (w->style & WS_VISIBLE))
        driver().show_window(w->top->native, native_state(w));
}

}  // namespace

// Takes over a state change that already happened on the desktop. If the window has that placement
// already nothing is done, which also ends the echo of a change the platform itself asked for.
void placement_from_desktop(HWND hwnd, Placement placement)
{
    Window* w = window_from(hwnd);
    if (!w || w->placement == placement)
        return;
    // The desktop may report a plain restore for a window that was maximised before it was
    // minimised; the remembered state decides.
    if (placement == Placement::Normal && w->placement == Placement::Minimized && w->restore_maximized)
        placement = Placement::Maximized;
    enter_placement(hwnd, placement, kSwpFromDesktop | SWP_NOACTIVATE);
}

}  // namespace winplat::user

using namespace winplat::user;

int WINAPI GetSystemMetrics(int index)
{
    ensure_started();
    const winplat::backend::ScreenInfo& s = screen();
    switch (index) {
    case SM_CXSCREEN: return s.width;
    case SM_CYSCREEN: return s.height;
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVSCROLL:
    case SM_CXHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB: return kScroll;
    case SM_CYCAPTION: return kCaption;
    case SM_CXBORDER:
    case SM_CYBORDER: return kBorder;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return kDlgFrame;
    case SM_CXFRAME:
    case SM_CYFRAME: return kFrame;
    case SM_CXICON:
    case SM_CYICON:
    case SM_CXCURSOR:
    case SM_CYCURSOR: return 32;
    case SM_CYMENU: return kMenu;
    case SM_CXFULLSCREEN: return s.width;
    // The height left below a caption: 1080 gives 1060.
    case SM_CYFULLSCREEN: return s.height - kCaption;
    case SM_MOUSEPRESENT: return 1;
    case SM_CMOUSEBUTTONS: return 3;
    case SM_MOUSEWHEELPRESENT: return 1;
    case SM_CXSIZE:
    case SM_CYSIZE: return kCaption - 2;
    case SM_CXMIN:
    case SM_CXMINTRACK: return 100;
    case SM_CYMIN:
    // The caption and a frame above and below, 20 + 2 * 4 = 28, so a window at the minimum height
    // has no room for content.
    case SM_CYMINTRACK: return kCaption + 2 * kFrame;
    case SM_CXDOUBLECLK:
    case SM_CYDOUBLECLK: return 4;
    case SM_CXICONSPACING:
    case SM_CYICONSPACING: return 64;
    case SM_CXMINIMIZED: return kMinimizedWidth;
    case SM_CYMINIMIZED: return kMinimizedHeight;
    case SM_CXMAXTRACK:
    // The screen plus a sizing frame on both sides, the same sum fill_minmax_info makes for such a
    // window: 1920 gives 1928.
    case SM_CXMAXIMIZED: return s.width + 2 * kFrame;
    case SM_CYMAXTRACK:
    case SM_CYMAXIMIZED: return s.height + 2 * kFrame;
    // An index not listed yields 0, which a caller cannot tell from a metric whose value is 0.
    default: return 0;
    }
}

// Grows a client rectangle to the window rectangle around it. With a sizing frame, caption and
// menu, (0, 0, 300, 200) becomes (-4, -42, 304, 204). The scroll bar styles are masked out, so a
// caller who wants them must add their size.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD ex_style)
{
    if (!rect)
        return FALSE;
    RECT in = nonclient_insets(style & ~(WS_VSCROLL | WS_HSCROLL), ex_style, menu != 0, (style & WS_CHILD) != 0);
    rect->left -= in.left;
    rect->top -= in.top;
    rect->right += in.right;
    rect->bottom += in.bottom;
    return TRUE;
}

BOOL WINAPI AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

BOOL WINAPI SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags)
{
    // Only the low eleven flag bits are taken from programs, with SWP_NOSENDCHANGING the highest
    // of them; SWP_DEFERERASE and SWP_ASYNCWINDOWPOS are dropped.
    return set_window_pos(hwnd, after, x, y, cx, cy, flags & 0x07FF);
}

BOOL WINAPI MoveWindow(HWND hwnd, int x, int y, int cx, int cy, BOOL repaint)
{
    return set_window_pos(hwnd, nullptr, x, y, cx, cy, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL WINAPI BringWindowToTop(HWND hwnd)
{
    // Raises without activating, since notify_window_pos activates only on SWP_SHOWWINDOW. If the
    // window is already in front, the call ends early with TRUE.
    return set_window_pos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}

// The result is whether the window was visible before the call, not whether the call succeeded.
BOOL WINAPI ShowWindow(HWND hwnd, int cmd)
{
    Window* w = window_from(hwnd);
    if (!w || hwnd == desktop_window())
        return FALSE;
    BOOL was_visible = (w->style & WS_VISIBLE) != 0;
    UINT no_activate = 0;
    Placement target = w->placement;
    switch (cmd) {
    case SW_HIDE:
        if (!was_visible)
            return FALSE;
        send(hwnd, WM_SHOWWINDOW, FALSE, 0);
        if (!window_from(hwnd))
            return TRUE;
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        // Activation is handed on only after the window is hidden, and only if it was the active
        // one.
        if (active_window() == hwnd)
            activate_next_after(hwnd);
        return TRUE;
    case SW_SHOWMINNOACTIVE:
    case SW_MINIMIZE:
    case SW_FORCEMINIMIZE: target = Placement::Minimized; no_activate = SWP_NOACTIVATE; break;
    case SW_SHOWMINIMIZED: target = Placement::Minimized; break;
    case SW_SHOWMAXIMIZED: target = Placement::Maximized; break;
    case SW_SHOWNOACTIVATE:
        no_activate = SWP_NOACTIVATE;
        [[fallthrough]];
    case SW_SHOWNORMAL:
    case SW_RESTORE:
    case SW_SHOWDEFAULT:
        // A minimised window that was maximised before goes back to maximised on the first
        // restore; a second one makes it normal.
        if (w->placement == Placement::Minimized && w->restore_maximized)
            target = Placement::Maximized;
        else
            target = Placement::Normal;
        break;
    case SW_SHOWNA: no_activate = SWP_NOACTIVATE; break;
    case SW_SHOW: break;
    default: return was_visible;
    }
    // Only top-level windows can be activated, so for a child every command acts as its
    // non-activating form.
    if (!is_top_level(w))
        no_activate = SWP_NOACTIVATE;

    if (!was_visible) {
        send(hwnd, WM_SHOWWINDOW, TRUE, 0);
        if (!(w = window_from(hwnd)))
            return FALSE;
    }
    if (target != w->placement) {
        // A hidden window changes placement and becomes visible in the same set_window_pos call,
        // so it does not show first in its old state.
        enter_placement(hwnd, target, no_activate | (was_visible ? 0 : SWP_SHOWWINDOW));
        if ((w = window_from(hwnd)) && !no_activate && is_top_level(w))
            activate(hwnd, WA_ACTIVE);
    } else if (!was_visible) {
        set_window_pos(hwnd, nullptr, 0, 0, 0, 0, SWP_SHOWWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | no_activate);
    } else if (!no_activate && is_top_level(w)) {
        activate(hwnd, WA_ACTIVE);
    }
    // A minimised window that was active gives the activation on.
    if ((w = window_from(hwnd)) && w->placement == Placement::Minimized && no_activate && active_window() == hwnd &&
        cmd != SW_SHOWMINNOACTIVE)
        activate_next_after(hwnd);
    return was_visible;
}

BOOL WINAPI GetClientRect(HWND hwnd, LPRECT rect)
{
    Window* w = window_from(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = RECT{0, 0, width(w->client_rect), height(w->client_rect)};
    return TRUE;
}

BOOL WINAPI GetWindowRect(HWND hwnd, LPRECT rect)
{
    Window* w = window_from(hwnd);
    if (!w || !rect)
        return FALSE;
    // A child's stored rectangle is relative to its parent, so only its size is used and the
    // corner comes from the screen origin.
    POINT o = window_origin_on_screen(w);
    *rect = RECT{o.x, o.y, o.x + width(w->window_rect), o.y + height(w->window_rect)};
    return TRUE;
}

BOOL WINAPI ClientToScreen(HWND hwnd, LPPOINT pt)
{
    Window* w = window_from(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = client_origin_on_screen(w);
    pt->x += o.x;
    pt->y += o.y;
    return TRUE;
}

BOOL WINAPI ScreenToClient(HWND hwnd, LPPOINT pt)
{
    Window* w = window_from(hwnd);
    if (!w || !pt)
        return FALSE;
    POINT o = client_origin_on_screen(w);
    pt->x -= o.x;
    pt->y -= o.y;
    return TRUE;
}

// A null handle stands for the screen, with origin (0, 0). From a client area at (100, 50) to one
// at (30, 20), every point moves by (70, 30). An unknown handle returns 0 and leaves the points
// alone, but 0 is also the result when the two origins coincide.
int WINAPI MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count)
{
    POINT a{0, 0}, b{0, 0};
    if (from) {
        Window* w = window_from(from);
        if (!w)
            return 0;
        a = client_origin_on_screen(w);
    }
    if (to) {
        Window* w = window_from(to);
        if (!w)
            return 0;
        b = client_origin_on_screen(w);
    }
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // Each offset is cut to 16 bits in the result, while the points themselves get the full
    // difference.
    return MAKELONG(dx, dy);
}

namespace {

// The deepest visible window under a screen point, starting at w.
HWND child_at(Window* w, POINT screen_pt)
{
    // Children are tried from the front of the z-order, so where siblings overlap the upper one is
    // found.
    for (HWND c : w->children) {
        Window* cw = window_from(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        POINT o = window_origin_on_screen(cw);
        RECT r{o.x, o.y, o.x + width(cw->window_rect), o.y + height(cw->window_rect)};
        if (screen_pt.x >= r.left && screen_pt.x < r.right && screen_pt.y >= r.top && screen_pt.y < r.bottom) {
            // A child may reach beyond its parent's client area but is clipped there, so the point
            // must also lie inside that area for the child to count.
            POINT co = client_origin_on_screen(w);
            RECT client{co.x, co.y, co.x + width(w->client_rect), co.y + height(w->client_rect)};
            if (screen_pt.x >= client.left && screen_pt.x < client.right && screen_pt.y >= client.top &&
                screen_pt.y < client.bottom)
                return child_at(cw, screen_pt);
        }
    }
    return w->handle;
}

}  // namespace

HWND WINAPI WindowFromPoint(POINT pt)
{
    for (HWND t : top_level_windows()) {
        Window* w = window_from(t);
        if (!w || !(w->style & WS_VISIBLE) || w->placement == Placement::Minimized)
            continue;
        // A top-level window_rect is already in screen coordinates and needs no conversion. Right
        // and bottom edges are exclusive, so a point on the line between two adjoining windows
        // belongs to just one.
        RECT r = w->window_rect;
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return child_at(w, pt);
    }
    return nullptr;
}

// The point is in the parent's client coordinates, which are also those of the children's window
// rectangles. Unlike WindowFromPoint, this looks only one level down and also finds hidden
// children. A point outside the client area gives null, one inside that hits no child gives the
// parent.
HWND WINAPI ChildWindowFromPoint(HWND parent, POINT pt)
{
    Window* w = window_from(parent);
    if (!w)
        return nullptr;
    RECT client{0, 0, width(w->client_rect), height(w->client_rect)};
    if (pt.x < client.left || pt.x >= client.right || pt.y < client.top || pt.y >= client.bottom)
        return nullptr;
    for (HWND c : w->children) {
        Window* cw = window_from(c);
        if (!cw)
            continue;
        RECT r = cw->window_rect;
        if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom)
            return c;
    }
    return parent;
}
