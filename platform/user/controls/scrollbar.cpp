// Scroll bars: the standard bars a window gets from WS_VSCROLL and WS_HSCROLL,
// drawn in its non-client area, and the "scrollbar" control class. Both are
// drawn and tracked by the same code: arrows at the ends, a fixed-size thumb
// (the Windows 3.1 look), page areas between them.
//
// A click on a bar runs a tracking loop with the mouse captured until the button
// is released. The bar only reports: WM_VSCROLL or WM_HSCROLL go to the window
// (for a standard bar) or to the control's parent, packed for the program's
// convention, and the program moves the position itself with SetScrollPos.
// Arrows and page areas report once per press (there are no timers to repeat
// them); the thumb reports SB_THUMBTRACK for each new position while it is
// dragged and SB_THUMBPOSITION where it is let go; every press ends with
// SB_ENDSCROLL.
#include <algorithm>
#include <cstdint>

#include "user/controls/scrollbar.h"
#include "user/control_proc.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// ---------------------------------------------------------------------------
// State and geometry
// ---------------------------------------------------------------------------
enum class Part { None, LineUp, PageUp, Thumb, PageDown, LineDown };

// The bar being dragged by its thumb: drawn at the mouse, not at its position.
struct Tracking {
    HWND window = nullptr;
    int bar = -1;
    int thumb_at = 0;  // pixels from the start of the bar
    Part pressed = Part::None;
};
Tracking g_tracking;

bool is_control(const Window* w);

// The range and position of a bar; nullptr when the window has no such bar.
Window::ScrollBar* bar_state(Window* w, int bar)
{
    if (!w)
        return nullptr;
    if (bar == SB_CTL)
        return is_control(w) ? &w->scroll[SB_HORZ] : nullptr;
    if (bar != SB_HORZ && bar != SB_VERT)
        return nullptr;
    return &w->scroll[bar];
}

bool control_vertical(const Window* w) { return (w->style & SBS_VERT) != 0; }

// Lengths along the bar: the arrows, the track between them, the thumb.
struct Layout {
    int length = 0;       // whole bar
    int arrow = 0;        // each arrow box
    int thumb = 0;        // thumb size, 0 when the bar shows no thumb
    int thumb_start = 0;  // from the start of the bar
    int travel = 0;       // pixels the thumb can move
};

Layout layout(int length, int thickness, const Window::ScrollBar& s)
{
    Layout l;
    l.length = std::max(length, 0);
    l.arrow = std::min(thickness, l.length / 2);
    int track = l.length - 2 * l.arrow;
    if (s.max > s.min && track >= thickness && thickness > 0) {
        l.thumb = thickness;
        l.travel = track - l.thumb;
        int64_t span = int64_t(s.max) - s.min;
        int64_t at = std::clamp<int64_t>(int64_t(s.pos) - s.min, 0, span);
        l.thumb_start = l.arrow + static_cast<int>(at * l.travel / span);
    }
    return l;
}

// The position a thumb start (in pixels from the bar's start) stands for.
int position_at(const Layout& l, const Window::ScrollBar& s, int thumb_start)
{
    if (l.travel <= 0)
        return s.min;
    int64_t off = std::clamp(thumb_start - l.arrow, 0, l.travel);
    int64_t span = int64_t(s.max) - s.min;
    return static_cast<int>(s.min + (off * span + l.travel / 2) / l.travel);
}

Part part_at(const Layout& l, int at)
{
    if (at < 0 || at >= l.length)
        return Part::None;
    if (at < l.arrow)
        return Part::LineUp;
    if (at >= l.length - l.arrow)
        return Part::LineDown;
    if (!l.thumb)
        return at < l.length / 2 ? Part::PageUp : Part::PageDown;
    if (at < l.thumb_start)
        return Part::PageUp;
    if (at < l.thumb_start + l.thumb)
        return Part::Thumb;
    return Part::PageDown;
}

// The bar's rectangle in screen coordinates, and whether it runs vertically.
bool bar_on_screen(Window* w, int bar, RECT* r, bool* vertical)
{
    POINT co = client_origin_on_screen(w);
    int cw = w->client_rect.right - w->client_rect.left, ch = w->client_rect.bottom - w->client_rect.top;
    if (bar == SB_CTL) {
        *r = RECT{co.x, co.y, co.x + cw, co.y + ch};
        *vertical = control_vertical(w);
        return true;
    }
    if (bar == SB_VERT && (w->style & WS_VSCROLL)) {
        *r = RECT{co.x + cw, co.y, co.x + cw + GetSystemMetrics(SM_CXVSCROLL), co.y + ch};
        *vertical = true;
        return true;
    }
    if (bar == SB_HORZ && (w->style & WS_HSCROLL)) {
        *r = RECT{co.x, co.y + ch, co.x + cw, co.y + ch + GetSystemMetrics(SM_CYHSCROLL)};
        *vertical = false;
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------
void fill(HDC dc, int l, int t, int r, int b, int colour)
{
    RECT rc{l, t, r, b};
    if (l < r && t < b)
        FillRect(dc, &rc, GetSysColorBrush(colour));
}

// A framed button face with a raised (or, pressed, a flat sunken) edge.
void draw_box(HDC dc, RECT r, bool pressed)
{
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
    fill(dc, r.left, r.top, r.right, r.bottom, COLOR_BTNFACE);
    if (pressed) {
        fill(dc, r.left, r.top, r.right, r.top + 1, COLOR_BTNSHADOW);
        fill(dc, r.left, r.top, r.left + 1, r.bottom, COLOR_BTNSHADOW);
        return;
    }
    fill(dc, r.left, r.top, r.right - 1, r.top + 1, COLOR_BTNHIGHLIGHT);
    fill(dc, r.left, r.top, r.left + 1, r.bottom - 1, COLOR_BTNHIGHLIGHT);
    fill(dc, r.left, r.bottom - 2, r.right, r.bottom, COLOR_BTNSHADOW);
    fill(dc, r.right - 2, r.top, r.right, r.bottom, COLOR_BTNSHADOW);
    fill(dc, r.left + 1, r.bottom - 2, r.left + 2, r.bottom - 1, COLOR_BTNSHADOW);
}

// A solid triangle pointing up, down, left or right, centred in r.
enum class Direction { Up, Down, Left, Right };
void draw_arrow(HDC dc, RECT r, Direction d, bool pressed)
{
    int w = r.right - r.left, h = r.bottom - r.top;
    int size = std::max(1, std::min(w, h) / 4);  // rows of the triangle
    int cx = r.left + w / 2 - (pressed ? 0 : 1) + (pressed ? 1 : 0);
    int cy = r.top + h / 2 - (pressed ? 0 : 1) + (pressed ? 1 : 0);
    for (int i = 0; i < size; ++i) {
        int half = i;
        switch (d) {
        case Direction::Up: fill(dc, cx - half, cy - size / 2 + i, cx + half + 1, cy - size / 2 + i + 1, COLOR_BTNTEXT); break;
        case Direction::Down:
            fill(dc, cx - half, cy + size / 2 - i, cx + half + 1, cy + size / 2 - i + 1, COLOR_BTNTEXT);
            break;
        case Direction::Left:
            fill(dc, cx - size / 2 + i, cy - half, cx - size / 2 + i + 1, cy + half + 1, COLOR_BTNTEXT);
            break;
        case Direction::Right:
            fill(dc, cx + size / 2 - i, cy - half, cx + size / 2 - i + 1, cy + half + 1, COLOR_BTNTEXT);
            break;
        }
    }
}

// Draws a bar into rect r of dc.
void draw_bar(HDC dc, const RECT& r, bool vertical, const Window::ScrollBar& s, HWND window, int bar)
{
    int length = vertical ? r.bottom - r.top : r.right - r.left;
    int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    if (length <= 0 || thickness <= 0)
        return;
    Layout l = layout(length, thickness, s);
    bool tracked = g_tracking.window == window && g_tracking.bar == bar;
    if (tracked && g_tracking.pressed == Part::Thumb && l.thumb)
        l.thumb_start = std::clamp(g_tracking.thumb_at, l.arrow, l.arrow + l.travel);
    Part pressed = tracked ? g_tracking.pressed : Part::None;

    auto span = [&](int from, int to) {
        return vertical ? RECT{r.left, r.top + from, r.right, r.top + to} : RECT{r.left + from, r.top, r.left + to, r.bottom};
    };
    RECT whole = r;
    FillRect(dc, &whole, GetSysColorBrush(COLOR_SCROLLBAR));
    FrameRect(dc, &whole, GetSysColorBrush(COLOR_WINDOWFRAME));
    if (l.arrow > 0) {
        RECT first = span(0, l.arrow), last = span(l.length - l.arrow, l.length);
        draw_box(dc, first, pressed == Part::LineUp);
        draw_box(dc, last, pressed == Part::LineDown);
        draw_arrow(dc, first, vertical ? Direction::Up : Direction::Left, pressed == Part::LineUp);
        draw_arrow(dc, last, vertical ? Direction::Down : Direction::Right, pressed == Part::LineDown);
    }
    if (l.thumb) {
        if (pressed == Part::PageUp || pressed == Part::PageDown) {
            RECT page = pressed == Part::PageUp ? span(l.arrow, l.thumb_start) : span(l.thumb_start + l.thumb, l.length - l.arrow);
            if (vertical)
                InflateRect(&page, -1, 0);
            else
                InflateRect(&page, 0, -1);
            InvertRect(dc, &page);
        }
        // The thumb's frame lines lie on the arrows' when it touches them.
        int from = std::max(l.thumb_start - 1, l.arrow - 1), to = std::min(l.thumb_start + l.thumb + 1, l.length - l.arrow + 1);
        draw_box(dc, span(from, to), false);
    }
}

}  // namespace

void paint_standard_bar(HWND hwnd, HDC dc, const RECT& rect, bool vertical)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    int bar = vertical ? SB_VERT : SB_HORZ;
    // Inside a one-pixel border the bar's outer frame lies on the border.
    RECT r = rect;
    RECT in = nonclient_insets(w->style & ~(WS_VSCROLL | WS_HSCROLL), w->ex_style, false, true);
    bool thin = (w->style & WS_BORDER) && !(w->style & WS_THICKFRAME) && (w->style & WS_CAPTION) != WS_CAPTION &&
                !(w->ex_style & WS_EX_DLGMODALFRAME) && in.left == 1;
    if (thin) {
        if (vertical) {
            r.right += 1;
            r.top -= 1;
            if (!(w->style & WS_HSCROLL))
                r.bottom += 1;
        } else {
            r.bottom += 1;
            r.left -= 1;
            if (!(w->style & WS_VSCROLL))
                r.right += 1;
        }
    }
    draw_bar(dc, r, vertical, w->scroll[bar], hwnd, bar);
}

namespace {

void redraw(HWND hwnd, int bar)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    if (bar == SB_CTL) {
        InvalidateRect(hwnd, nullptr, FALSE);
        UpdateWindow(hwnd);
    } else {
        paint_nonclient(hwnd);
    }
}

// ---------------------------------------------------------------------------
// Tracking
// ---------------------------------------------------------------------------
void notify(HWND hwnd, int bar, UINT code, int pos)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    bool vertical = bar == SB_VERT || (bar == SB_CTL && control_vertical(w));
    HWND target = bar == SB_CTL ? w->parent : hwnd;
    WPARAM wp;
    LPARAM lp;
    pack_scroll(code, pos, bar == SB_CTL ? hwnd : nullptr, &wp, &lp);
    if (window_from(target))
        send(target, vertical ? WM_VSCROLL : WM_HSCROLL, wp, lp);
}

UINT code_of(Part p)
{
    switch (p) {
    case Part::LineUp: return SB_LINEUP;
    case Part::LineDown: return SB_LINEDOWN;
    case Part::PageUp: return SB_PAGEUP;
    default: return SB_PAGEDOWN;
    }
}

}  // namespace

void scroll_bar_track(HWND hwnd, int bar, POINT screen_pt)
{
    Window* w = window_from(hwnd);
    Window::ScrollBar* s = bar_state(w, bar);
    RECT r;
    bool vertical;
    if (!s || !bar_on_screen(w, bar, &r, &vertical) || g_tracking.window)
        return;
    auto along = [&](POINT p) { return vertical ? p.y - r.top : p.x - r.left; };
    int thickness = vertical ? r.right - r.left : r.bottom - r.top;
    Layout l = layout(vertical ? r.bottom - r.top : r.right - r.left, thickness, *s);
    Part part = part_at(l, along(screen_pt));
    if (part == Part::None)
        return;
    int grip = along(screen_pt) - l.thumb_start;  // where the thumb was taken
    int last_pos = s->pos;

    g_tracking = Tracking{hwnd, bar, l.thumb_start, part};
    SetCapture(hwnd);
    redraw(hwnd, bar);
    if (part != Part::Thumb)
        notify(hwnd, bar, code_of(part), 0);
    else
        notify(hwnd, bar, SB_THUMBTRACK, last_pos);

    for (;;) {
        if (!window_from(hwnd) || GetCapture() != hwnd)
            break;
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            WaitMessage();
            continue;
        }
        if (msg.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(msg.wParam));
            break;
        }
        bool mouse = (msg.message >= WM_MOUSEFIRST && msg.message <= WM_MOUSELAST) ||
                     (msg.message >= WM_NCMOUSEMOVE && msg.message <= WM_NCRBUTTONDBLCLK);
        if (!mouse) {
            if (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE)
                break;
            if (msg.message != WM_KEYDOWN && msg.message != WM_KEYUP && msg.message != WM_CHAR) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            continue;
        }
        bool up = msg.message == WM_LBUTTONUP || msg.message == WM_NCLBUTTONUP;
        if (part == Part::Thumb && (msg.message == WM_MOUSEMOVE || msg.message == WM_NCMOUSEMOVE || up)) {
            if (!(w = window_from(hwnd)) || !(s = bar_state(w, bar)))
                break;
            int start = std::clamp(along(msg.pt) - grip, l.arrow, l.arrow + l.travel);
            int pos = position_at(l, *s, start);
            g_tracking.thumb_at = start;
            if (up) {
                g_tracking = Tracking{};
                notify(hwnd, bar, SB_THUMBPOSITION, pos);
            } else if (pos != last_pos) {
                last_pos = pos;
                notify(hwnd, bar, SB_THUMBTRACK, pos);
                redraw(hwnd, bar);
            }
        }
        if (up)
            break;
    }
    g_tracking = Tracking{};
    if (GetCapture() == hwnd)
        ReleaseCapture();
    notify(hwnd, bar, SB_ENDSCROLL, 0);
    redraw(hwnd, bar);
}

// ---------------------------------------------------------------------------
// The scroll bar control
// ---------------------------------------------------------------------------
namespace {

LRESULT on_create(HWND, Window& w, UINT, WPARAM, LPARAM)
{
    w.scroll[SB_HORZ] = Window::ScrollBar{0, 0, 0};
    return 0;
}

LRESULT on_erasebkgnd(HWND, Window&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT on_paint(HWND hwnd, Window& w, UINT, WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (dc) {
        RECT r;
        GetClientRect(hwnd, &r);
        draw_bar(dc, r, control_vertical(&w), w.scroll[SB_HORZ], hwnd, SB_CTL);
        EndPaint(hwnd, &ps);
    }
    return 0;
}

LRESULT on_lbuttondown(HWND hwnd, Window&, UINT, WPARAM, LPARAM lp)
{
    POINT pt{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    ClientToScreen(hwnd, &pt);
    scroll_bar_track(hwnd, SB_CTL, pt);
    return 0;
}

// The control keeps its range and position in the window's scroll[SB_HORZ].
constexpr MessageRow<Window> kScrollBarTable[] = {
    {WM_CREATE, on_create},
    {WM_ERASEBKGND, on_erasebkgnd},
    {WM_PAINT, on_paint},
    {WM_LBUTTONDOWN, on_lbuttondown},
    {WM_LBUTTONDBLCLK, on_lbuttondown},
};

constexpr WNDPROC kControlProc = control_proc<Window, kScrollBarTable>;

bool is_control(const Window* w) { return w && w->cls && w->cls->proc == kControlProc; }

}  // namespace

void scroll_bar_reset() { g_tracking = Tracking{}; }

void register_scrollbar_class()
{
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = kControlProc;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ScrollBar";
    RegisterClassA(&wc);
}

}  // namespace winplat::user

using namespace winplat::user;

int WINAPI SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw_now)
{
    Window* w = window_from(hwnd);
    Window::ScrollBar* s = bar_state(w, bar);
    if (!s)
        return 0;
    int old = s->pos;
    s->pos = s->max > s->min ? std::clamp(pos, s->min, s->max) : s->min;
    if (redraw_now && s->pos != old)
        redraw(hwnd, bar);
    return old;
}

int WINAPI GetScrollPos(HWND hwnd, int bar)
{
    Window::ScrollBar* s = bar_state(window_from(hwnd), bar);
    return s ? s->pos : 0;
}

BOOL WINAPI SetScrollRange(HWND hwnd, int bar, int min, int max, BOOL redraw_now)
{
    Window* w = window_from(hwnd);
    Window::ScrollBar* s = bar_state(w, bar);
    if (!s || min > max || int64_t(max) - min > 0x7FFFFFFF)
        return FALSE;
    s->min = min;
    s->max = max;
    s->pos = std::clamp(s->pos, min, max);
    if (bar != SB_CTL) {
        // An empty range hides a standard bar; any other range shows it.
        DWORD style = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
        if (((w->style & style) != 0) != (min != max))
            return ShowScrollBar(hwnd, bar, min != max);
    }
    if (redraw_now)
        redraw(hwnd, bar);
    return TRUE;
}

BOOL WINAPI GetScrollRange(HWND hwnd, int bar, LPINT min, LPINT max)
{
    Window* w = window_from(hwnd);
    Window::ScrollBar* s = bar_state(w, bar);
    bool present = s && (bar == SB_CTL || (w->style & (bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)));
    if (min)
        *min = present ? s->min : 0;
    if (max)
        *max = present ? s->max : 0;
    return s != nullptr;
}

BOOL WINAPI ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    if (bar == SB_CTL) {
        if (!is_control(w))
            return FALSE;
        ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE);
        return TRUE;
    }
    DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : bar == SB_BOTH ? WS_VSCROLL | WS_HSCROLL : 0;
    if (!bits)
        return FALSE;
    DWORD style = show ? (w->style | bits) : (w->style & ~bits);
    if (style == w->style)
        return TRUE;
    w->style = style;
    set_window_pos(hwnd, nullptr, 0, 0, 0, 0,
                   SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}
