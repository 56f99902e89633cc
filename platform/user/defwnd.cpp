// The default window procedure.
#include <algorithm>
#include <cstring>

#include "user/control_proc.h"
#include "user/controls/scrollbar.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Lets other code ask whether a message is being sent from inside default processing. It can
// exceed 1, because handlers send messages that may come back to DefWindowProcA.
int g_defwindowproc_depth = 0;  // DefWindowProc calls under way

LRESULT on_nccreate(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    // The name may be a resource number instead of a pointer. Reading such a value as a string
    // would access an invalid address, so it is skipped.
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    if (Window* w = window_from(hwnd); w && cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
        w->text = cs->lpszName;
    return TRUE;
}

// Turns the window rectangle into the client rectangle in place by taking off the borders,
// caption, menu and scroll bars.
LRESULT on_nccalcsize(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (!w || !lp)
        return 0;
    // With wp set, lp points to a structure whose first rectangle is the one to change; otherwise
    // lp is the rectangle itself.
    RECT* r = wp ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lp)->rgrc[0] : reinterpret_cast<RECT*>(lp);
    // A minimized top-level window gets an empty client area at its top-left corner.
    if (w->placement == Placement::Minimized && !(w->style & WS_CHILD)) {
        r->right = r->left;
        r->bottom = r->top;
        return 0;
    }
    RECT in = nonclient_insets(w->style, w->ex_style, w->menu != nullptr, (w->style & WS_CHILD) != 0);
    r->left += in.left;
    r->top += in.top;
    r->right -= in.right;
    r->bottom -= in.bottom;
    // A window smaller than its own frame would come out with negative width or height; this makes
    // it empty instead.
    if (r->right < r->left)
        r->right = r->left;
    if (r->bottom < r->top)
        r->bottom = r->top;
    return 0;
}

// Works in screen coordinates and tests the areas from the inside out, so each test can rely on
// the earlier ones having failed. Right and bottom edges are exclusive.
LRESULT on_nchittest(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (!w)
        return HTNOWHERE;
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    POINT wo = window_origin_on_screen(w);
    POINT co = client_origin_on_screen(w);
    int ww = w->window_rect.right - w->window_rect.left, wh = w->window_rect.bottom - w->window_rect.top;
    int cw = w->client_rect.right - w->client_rect.left, ch = w->client_rect.bottom - w->client_rect.top;
    if (pt.x < wo.x || pt.y < wo.y || pt.x >= wo.x + ww || pt.y >= wo.y + wh)
        return HTNOWHERE;
    if (pt.x >= co.x && pt.y >= co.y && pt.x < co.x + cw && pt.y < co.y + ch)
        return HTCLIENT;
    // The vertical bar is the strip right of the client area and only as high as it, so the corner
    // between two bars belongs to neither.
    if ((w->style & WS_VSCROLL) && pt.x >= co.x + cw && pt.y >= co.y && pt.y < co.y + ch)
        return HTVSCROLL;
    if ((w->style & WS_HSCROLL) && pt.y >= co.y + ch && pt.x >= co.x && pt.x < co.x + cw)
        return HTHSCROLL;
    if (w->menu && !(w->style & WS_CHILD) && pt.y < co.y && pt.y >= co.y - GetSystemMetrics(SM_CYMENU))
        return HTMENU;
    // Asks for the insets without scroll bars and menu, which leaves the frame and the caption in
    // the top value. If that is 23 and a caption is 19 high, the caption covers rows 4 to 22 of
    // the window.
    RECT in = nonclient_insets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false, true);
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so a plain test for non-zero would
    // take a window with just a border for one with a caption.
    if ((w->style & WS_CAPTION) == WS_CAPTION && pt.y >= wo.y + (in.top - GetSystemMetrics(SM_CYCAPTION)) &&
        pt.y < wo.y + in.top)
        return HTCAPTION;
    if (w->style & WS_THICKFRAME) {
        bool left = pt.x < wo.x + GetSystemMetrics(SM_CXFRAME), right = pt.x >= wo.x + ww - GetSystemMetrics(SM_CXFRAME);
        bool top = pt.y < wo.y + GetSystemMetrics(SM_CYFRAME), bottom = pt.y >= wo.y + wh - GetSystemMetrics(SM_CYFRAME);
        // Top and bottom come before left and right so that the corners are found: a point in both
        // the top and the left strip gives HTTOPLEFT and not HTLEFT.
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    return HTBORDER;
}

LRESULT on_ncpaint(HWND hwnd, Window&, UINT, WPARAM, LPARAM)
{
    paint_nonclient(hwnd);
    return 0;
}

LRESULT on_paint(HWND hwnd, Window&, UINT, WPARAM, LPARAM)
{
    // The empty paint is needed: BeginPaint validates the update region, and without that WM_PAINT
    // would be generated again and again.
    PAINTSTRUCT ps;
    if (BeginPaint(hwnd, &ps))
        EndPaint(hwnd, &ps);
    return 0;
}

LRESULT on_erasebkgnd(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM)
{
    Window* w = window_from(hwnd);
    // Returning 0 says that nothing was erased, which leaves the background to the window's own
    // painting.
    if (!w || !w->cls || !w->cls->background || !wp)
        return 0;
    HBRUSH brush = w->cls->background;
    auto value = reinterpret_cast<uintptr_t>(brush);
    // A class may give a system colour number plus 1 in place of a brush handle. COLOR_WINDOW is
    // 5, so a value of 6 is turned back into 5 here. The added 1 keeps colour 0 apart from "no
    // brush".
    if (value >= 1 && value <= COLOR_MENUBAR + 1)
        brush = GetSysColorBrush(static_cast<int>(value - 1));
    RECT r;
    GetClientRect(hwnd, &r);
    FillRect(reinterpret_cast<HDC>(wp), &r, brush);
    return 1;
}

LRESULT on_gettext(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    auto* buffer = reinterpret_cast<char*>(lp);
    if (!w || !buffer || wp == 0)
        return 0;
    // wp is the size of the buffer including the closing zero. With "Hello" and a size of 4 this
    // copies "Hel", adds the zero and returns 3.
    size_t n = std::min<size_t>(w->text.size(), wp - 1);
    memcpy(buffer, w->text.data(), n);
    buffer[n] = 0;
    return static_cast<LRESULT>(n);
}

LRESULT on_gettextlength(HWND hwnd, Window&, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

LRESULT on_settext(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    auto* text = reinterpret_cast<const char*>(lp);
    // A null pointer clears the text.
    w->text = text ? text : "";
    if (w->top && w->top->native)
        driver().set_title(w->top->native, w->text.c_str());
    // The title of such a window is not drawn by the system, so its frame is marked for repainting
    // to show the new text.
    if (is_top_level(w) && !is_decorated(w))
        w->nc_dirty = true;
    return TRUE;
}

LRESULT on_close(HWND hwnd, Window&, UINT, WPARAM, LPARAM)
{
    DestroyWindow(hwnd);
    return 0;
}

LRESULT on_activate(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    // The state is read through activate_state and so holds in both packings. A minimized window
    // gets no focus.
    if (activate_state(wp, lp) != WA_INACTIVE && !IsIconic(hwnd))
        SetFocus(hwnd);
    return 0;
}

LRESULT on_windowposchanging(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    Window* w = window_from(hwnd);
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    // A move without a size change has nothing to limit, and a minimized window is left alone.
    if (!w || !pos || (pos->flags & SWP_NOSIZE) || w->placement == Placement::Minimized)
        return 0;
    bool overlapped = !(w->style & (WS_CHILD | WS_POPUP));
    if (!overlapped && !(w->style & WS_THICKFRAME))
        return 0;
    MINMAXINFO info;
    fill_minmax_info(w, &info);
    // The structure is filled before it is sent, so the window procedure changes only the limits
    // it cares about and the rest keep their defaults.
    send(hwnd, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
    if (w->placement == Placement::Maximized)
        return 0;
    pos->cx = std::clamp<int>(pos->cx, std::min<int>(pos->cx, info.ptMinTrackSize.x), info.ptMaxTrackSize.x);
    pos->cy = std::clamp<int>(pos->cy, std::min<int>(pos->cy, info.ptMinTrackSize.y), info.ptMaxTrackSize.y);
    return 0;
}

// WM_SIZE and WM_MOVE come from here. A window procedure that handles WM_WINDOWPOSCHANGED without
// passing it on receives neither.
LRESULT on_windowposchanged(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    Window* w = window_from(hwnd);
    auto* pos = reinterpret_cast<const WINDOWPOS*>(lp);
    if (!w || !pos)
        return 0;
    UINT flags = pos->flags;
    if (!(flags & kSwpNoClientSize)) {
        WPARAM state = w->placement == Placement::Minimized   ? SIZE_MINIMIZED
                       : w->placement == Placement::Maximized ? SIZE_MAXIMIZED
                                                              : SIZE_RESTORED;
        int cw = w->client_rect.right - w->client_rect.left, ch = w->client_rect.bottom - w->client_rect.top;
        send(hwnd, WM_SIZE, state, MAKELPARAM(cw, ch));
        // The WM_SIZE handler may have destroyed the window, so the pointer is looked up again
        // before it is used for WM_MOVE.
        if (!(w = window_from(hwnd)))
            return 0;
    }
    if (!(flags & kSwpNoClientMove))
        send(hwnd, WM_MOVE, 0, MAKELPARAM(w->client_rect.left, w->client_rect.top));
    return 0;
}

LRESULT on_syscommand(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    // The low four bits of the command are not part of its number and carry extra information such
    // as the hit-test code.
    switch (wp & 0xFFF0) {
    case SC_CLOSE: send(hwnd, WM_CLOSE, 0, 0); break;
    case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); break;
    case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); break;
    case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); break;
    case SC_VSCROLL:
    case SC_HSCROLL:
        scroll_bar_track(hwnd, (wp & 0xFFF0) == SC_VSCROLL ? SB_VERT : SB_HORZ, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)});
        break;
    default: break;
    }
    return 0;
}

// A press on a standard scroll bar becomes SC_VSCROLL or SC_HSCROLL, whose
// tracking loop runs until the button is released.
LRESULT on_nclbuttondown(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    // Adding the hit code stays within the four bits that on_syscommand masks off: 0xF070 + 7 is
    // 0xF077, which is read as 0xF070 again. The mouse position travels along in lp as the start
    // of the tracking.
    if (wp == HTVSCROLL || wp == HTHSCROLL)
        send(hwnd, WM_SYSCOMMAND, (wp == HTVSCROLL ? SC_VSCROLL : SC_HSCROLL) + wp, lp);
    return 0;
}

LRESULT on_syskeydown(HWND hwnd, Window&, UINT, WPARAM wp, LPARAM lp)
{
    // Alt+F4 closes the top-level window.
    if (wp == VK_F4 && (lp & (1L << 29)))
        if (Window* w = window_from(hwnd))
            if (Window* top = top_level_of(w); top && !(top->cls && (top->cls->style & CS_NOCLOSE)))
                send(top->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
    return 0;
}

// Because the parent's own default handling does the same, a message climbs from child to parent
// until one of them answers non-zero or the top-level window is reached. Zero means that no parent
// claimed it.
LRESULT to_parent_first(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    if (w && (w->style & WS_CHILD) && w->parent)
        return send(w->parent, msg, wp, lp);
    return 0;
}

LRESULT on_setcursor(HWND hwnd, Window&, UINT msg, WPARAM wp, LPARAM lp)
{
    if (to_parent_first(hwnd, msg, wp, lp))
        return TRUE;
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    // Hit-test codes can be negative, such as HTERROR, so the word is read as signed.
    if (static_cast<short>(LOWORD(lp)) == HTCLIENT && w->cls && w->cls->cursor) {
        SetCursor(w->cls->cursor);
        return TRUE;
    }
    if (static_cast<short>(LOWORD(lp)) != HTCLIENT)
        SetCursor(LoadCursorA(nullptr, IDC_ARROW));
    return FALSE;
}

LRESULT on_mouseactivate(HWND hwnd, Window&, UINT msg, WPARAM wp, LPARAM lp)
{
    // A non-zero answer from a parent decides for the child, so a parent can refuse activation
    // with MA_NOACTIVATE.
    if (LRESULT r = to_parent_first(hwnd, msg, wp, lp))
        return r;
    return MA_ACTIVATE;
}

LRESULT on_mousewheel(HWND hwnd, Window&, UINT msg, WPARAM wp, LPARAM lp) { return to_parent_first(hwnd, msg, wp, lp); }

LRESULT on_ctlcolor(HWND, Window&, UINT msg, WPARAM wp, LPARAM lp)
{
    auto dc = reinterpret_cast<HDC>(wp);
    // The 16-bit style has one message for all kinds of control and puts the kind in the high word
    // of lp; the 32-bit style has a message for each kind.
    bool scrollbar = msg == WM_CTLCOLORSCROLLBAR || (msg == WM_CTLCOLOR && HIWORD(lp) == 5);
    if (scrollbar)
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    // The brush belongs to the system, so the receiver must not delete it.
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT answer_true(HWND, Window&, UINT, WPARAM, LPARAM) { return TRUE; }
LRESULT answer_minus_one(HWND, Window&, UINT, WPARAM, LPARAM) { return -1; }
LRESULT on_ncactivate(HWND hwnd, Window&, UINT, WPARAM, LPARAM)
{
    if (Window* w = window_from(hwnd); w && is_top_level(w) && !is_decorated(w))
        w->nc_dirty = true;
    return TRUE;
}

// A message without a row here gets 0 from DefWindowProcA. Double clicks on the frame use the
// handler for single presses, so the second of two quick clicks on a scroll arrow also counts.
constexpr MessageRow<Window> kDefaultTable[] = {
    {WM_NCCREATE, on_nccreate},
    {WM_NCCALCSIZE, on_nccalcsize},
    {WM_NCHITTEST, on_nchittest},
    {WM_NCPAINT, on_ncpaint},
    {WM_NCACTIVATE, on_ncactivate},
    {WM_PAINT, on_paint},
    {WM_ERASEBKGND, on_erasebkgnd},
    {WM_GETTEXT, on_gettext},
    {WM_GETTEXTLENGTH, on_gettextlength},
    {WM_SETTEXT, on_settext},
    {WM_CLOSE, on_close},
    {WM_ACTIVATE, on_activate},
    {WM_WINDOWPOSCHANGING, on_windowposchanging},
    {WM_WINDOWPOSCHANGED, on_windowposchanged},
    {WM_SYSCOMMAND, on_syscommand},
    {WM_SYSKEYDOWN, on_syskeydown},
    {WM_NCLBUTTONDOWN, on_nclbuttondown},
    {WM_NCLBUTTONDBLCLK, on_nclbuttondown},
    {WM_SETCURSOR, on_setcursor},
    {WM_MOUSEACTIVATE, on_mouseactivate},
    {WM_MOUSEWHEEL, on_mousewheel},
    {WM_CTLCOLOR, on_ctlcolor},
    {WM_CTLCOLORMSGBOX, on_ctlcolor},
    {WM_CTLCOLOREDIT, on_ctlcolor},
    {WM_CTLCOLORLISTBOX, on_ctlcolor},
    {WM_CTLCOLORBTN, on_ctlcolor},
    {WM_CTLCOLORDLG, on_ctlcolor},
    {WM_CTLCOLORSCROLLBAR, on_ctlcolor},
    {WM_CTLCOLORSTATIC, on_ctlcolor},
    {WM_QUERYENDSESSION, answer_true},
    {WM_QUERYOPEN, answer_true},
    {WM_VKEYTOITEM, answer_minus_one},
    {WM_CHARTOITEM, answer_minus_one},
};

}  // namespace

int defwindowproc_depth() { return g_defwindowproc_depth; }

// Allows a caller to set the depth aside and put it back. The old value has to be restored before
// the enclosing DefWindowProcA returns: its guard subtracts 1 in any case and would take a depth
// left at 0 to -1.
int exchange_defwindowproc_depth(int depth)
{
    int old = g_defwindowproc_depth;
    g_defwindowproc_depth = depth;
    return old;
}

}  // namespace winplat::user

using namespace winplat::user;

// Offers the message to the menu code first, then to the table. The handlers get the window handle
// as well as the reference and look the window up again.
LRESULT WINAPI DefWindowProcA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!window_from(hwnd))
        return 0;
    // Counts through a guard object so that the depth is lowered on every way out, including the
    // early return for messages the menu code has handled.
    struct Depth {
        Depth() { ++g_defwindowproc_depth; }
        ~Depth() { --g_defwindowproc_depth; }
    };
    {
        Depth depth;
        LRESULT result = 0;
        if (menu_default_proc(hwnd, msg, wp, lp, &result))
            return result;
    }
    if (const MessageRow<Window>* row = find_row(kDefaultTable, msg)) {
        Depth depth;
        // The menu code may have run window procedures and destroyed the window, so it is looked
        // up again before the handler is given a reference to it.
        Window* w = window_from(hwnd);
        return w ? row->handler(hwnd, *w, msg, wp, lp) : 0;
    }
    return 0;
}
