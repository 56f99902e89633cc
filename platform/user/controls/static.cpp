// The static control: text (left, centred, right, with word wrap, "\n" line
// breaks and '&' prefixes), icons, and filled or framed rectangles.
#include <strings.h>

#include "user/control_proc.h"
#include "user/dialog_internal.h"

namespace winplat::user {

namespace {

// The handlers below share this state through the s parameter, while text and style stay in the
// Window. Creation, WM_SETTEXT and STM_SETICON set the icon and resize the control to it; painting
// then reads the style's kind and draws a rectangle, a frame, the icon or the text. The handles
// are only stored here: replacing one does not destroy the old one.
struct StaticState : Window::ControlState {
    HFONT font = nullptr;  // WM_SETFONT; the system font when none
    HICON icon = nullptr;  // SS_ICON
};

StaticState* static_of(HWND hwnd) { return state_of<StaticState>(hwnd); }

// The low five bits hold one kind, not separate flags, so compare the result with ==. SS_RIGHT |
// SS_NOPREFIX is 0x82, which masks to 2, SS_RIGHT.
DWORD kind_of(const Window* w) { return w->style & 0x1F; }

// An icon control takes the size of its icon.
void fit_icon(HWND hwnd, HICON icon)
{
    int cx, cy;
    // cx and cy are read only after icon_size succeeds; with a null icon the control keeps its
    // size.
    if (icon && icon_size(icon, &cx, &cy))
        SetWindowPos(hwnd, nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT on_create(HWND hwnd, StaticState& s, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    // The text of an icon control is the name of its icon resource, looked up first in the
    // window's instance and then among the system's predefined icons.
    if (kind_of(w) == SS_ICON && !w->text.empty()) {
        HICON icon = LoadIconA(w->instance, w->text.c_str());
        if (!icon)
            icon = LoadIconA(nullptr, w->text.c_str());
        s.icon = icon;
        fit_icon(hwnd, icon);
    }
    return 0;
}

LRESULT on_paint(HWND hwnd, StaticState& s, UINT, WPARAM, LPARAM)
{
    Window* w = window_from(hwnd);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return 0;
    RECT r;
    GetClientRect(hwnd, &r);
    DWORD kind = kind_of(w);
    switch (kind) {
    case SS_BLACKRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYRECT: FillRect(dc, &r, GetSysColorBrush(COLOR_BACKGROUND)); break;
    case SS_WHITERECT: FillRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    // The frame kinds draw just the border; the interior keeps whatever was there, since
    // WM_ERASEBKGND paints nothing.
    case SS_BLACKFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME)); break;
    case SS_GRAYFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_BACKGROUND)); break;
    case SS_WHITEFRAME: FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOW)); break;
    case SS_ICON: {
        HBRUSH brush = control_brush(hwnd, dc, CTLCOLOR_STATIC);
        FillRect(dc, &r, brush);
        if (s.icon)
            DrawIcon(dc, 0, 0, s.icon);
        break;
    }
    // SS_LEFT and every kind without a case of its own end up here as text.
    default: {
        HBRUSH brush = control_brush(hwnd, dc, CTLCOLOR_STATIC);
        FillRect(dc, &r, brush);
        UINT format = DT_EXPANDTABS;
        switch (kind) {
        case SS_CENTER: format |= DT_CENTER | DT_WORDBREAK; break;
        case SS_RIGHT: format |= DT_RIGHT | DT_WORDBREAK; break;
        // DT_SINGLELINE makes DrawTextA ignore line breaks as well as wrapping.
        case SS_SIMPLE:
        case SS_LEFTNOWORDWRAP: format |= DT_LEFT | DT_SINGLELINE; break;
        default: format |= DT_LEFT | DT_WORDBREAK; break;
        }
        if (w->style & SS_NOPREFIX)
            format |= DT_NOPREFIX;
        HGDIOBJ old = SelectObject(dc, control_font(hwnd));
        SetBkMode(dc, TRANSPARENT);
        // Comes after control_brush, so the grey replaces any text colour set on the dc by then.
        if (w->style & WS_DISABLED)
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        std::string text = w->text;
        DrawTextA(dc, text.c_str(), -1, &r, format);
        // The font must be out of the dc before EndPaint gives the dc back.
        SelectObject(dc, old);
        break;
    }
    }
    EndPaint(hwnd, &ps);
    return 0;
}

LRESULT on_settext(HWND hwnd, StaticState&, UINT, WPARAM wp, LPARAM lp)
{
    Window* w = window_from(hwnd);
    LRESULT r = DefWindowProcA(hwnd, WM_SETTEXT, wp, lp);
    // The window is looked up again because it may be gone once the default procedure returns.
    // That call runs first so that w->text below is already the new icon name.
    if ((w = window_from(hwnd))) {
        if (kind_of(w) == SS_ICON) {
            if (StaticState* s = static_of(hwnd); s && !w->text.empty()) {
                s->icon = LoadIconA(w->instance, w->text.c_str());
                fit_icon(hwnd, s->icon);
            }
        }
        InvalidateRect(hwnd, nullptr, TRUE);
    }
    return r;
}

LRESULT on_setfont(HWND hwnd, StaticState& s, UINT, WPARAM wp, LPARAM lp)
{
    s.font = reinterpret_cast<HFONT>(wp);
    // The low word of lParam is the sender's redraw flag.
    if (LOWORD(lp))
        InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

LRESULT on_getfont(HWND, StaticState& s, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(s.font); }

LRESULT on_seticon(HWND hwnd, StaticState& s, UINT, WPARAM wp, LPARAM)
{
    Window* w = window_from(hwnd);
    HICON old = s.icon;
    // Other kinds ignore the message and return 0; an icon control returns the previous icon, so
    // the caller can dispose of it.
    if (kind_of(w) != SS_ICON)
        return 0;
    s.icon = reinterpret_cast<HICON>(wp);
    fit_icon(hwnd, s.icon);
    InvalidateRect(hwnd, nullptr, TRUE);
    return reinterpret_cast<LRESULT>(old);
}

LRESULT on_geticon(HWND, StaticState& s, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(s.icon); }

// Mouse input passes through to the window underneath, so a label never takes a click itself.
LRESULT on_nchittest(HWND, StaticState&, UINT, WPARAM, LPARAM) { return HTTRANSPARENT; }

LRESULT on_getdlgcode(HWND, StaticState&, UINT, WPARAM, LPARAM) { return DLGC_STATIC; }

// Repaints because on_paint picks the text colour from WS_DISABLED.
LRESULT on_enable(HWND hwnd, StaticState&, UINT, WPARAM, LPARAM)
{
    InvalidateRect(hwnd, nullptr, TRUE);
    return 0;
}

// Returning 1 reports the background as erased; on_paint fills it for text and icons, which avoids
// flicker.
LRESULT on_erasebkgnd(HWND, StaticState&, UINT, WPARAM, LPARAM) { return 1; }

constexpr MessageRow<StaticState> kStaticTable[] = {
    {WM_CREATE, on_create},         {WM_PAINT, on_paint},         {WM_SETTEXT, on_settext},
    {WM_SETFONT, on_setfont},       {WM_GETFONT, on_getfont},     {STM_SETICON, on_seticon},
    {STM_GETICON, on_geticon},      {WM_NCHITTEST, on_nchittest}, {WM_GETDLGCODE, on_getdlgcode},
    {WM_ENABLE, on_enable},         {WM_ERASEBKGND, on_erasebkgnd},
};

}  // namespace

void register_static_class()
{
    WNDCLASSA wc{};
    wc.style = CS_PARENTDC | CS_DBLCLKS;
    wc.lpfnWndProc = control_proc<StaticState, kStaticTable>;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "Static";
    RegisterClassA(&wc);
}

}  // namespace winplat::user
