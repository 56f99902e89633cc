// Message boxes: a modal dialog made by code, sized to its text (wrapped at a
// width of five eighths of the screen, "\n" honoured) and its buttons, centred
// on the screen, with the standard icon its style names.
#include <algorithm>
#include <string>

#include "user/dialog_internal.h"

namespace winplat::user {

namespace {

// Ids well away from those of the buttons, so looking up a button by id cannot find the text or
// the icon.
constexpr int kTextId = 0xFFFF;
constexpr int kIconId = 0xFFFE;

struct ButtonSpec {
    int id;
    const char* label;
};

// Lives on the stack of MessageBoxA. g_open and the dialog hold plain pointers to it, which are
// good until that call returns.
struct Box {
    std::string text;
    UINT type = 0;
    std::vector<ButtonSpec> buttons;
};

// The boxes open now, innermost last.
std::vector<std::pair<HWND, const Box*>> g_open;

// Null for a box that has not yet had its WM_INITDIALOG.
const Box* box_spec(HWND box)
{
    for (auto& [h, desc] : g_open)
        if (h == box)
            return desc;
    return nullptr;
}

// Buttons in order from left to right; the default-button bits of the style count along this list.
// An unknown type gets a lone OK.
std::vector<ButtonSpec> buttons_of(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, "&Abort"}, {IDRETRY, "&Retry"}, {IDIGNORE, "&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, "&Yes"}, {IDNO, "&No"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, "&Retry"}, {IDCANCEL, "Cancel"}};
    default: return {{IDOK, "OK"}};
    }
}

// A result of 0 means no icon, and lay_out then reserves no room for one.
WORD icon_of(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return 32513;
    case MB_ICONQUESTION: return 32514;
    case MB_ICONEXCLAMATION: return 32515;
    case MB_ICONASTERISK: return 32516;
    default: return 0;
    }
}

// DT_CALCRECT draws nothing; it fits the rectangle to the text, so the result is the width of the
// longest wrapped line and the height of all lines.
SIZE text_extent(HDC dc, const char* text, UINT format, int max_width)
{
    RECT r{0, 0, max_width, 0};
    DrawTextA(dc, text, -1, &r, format | DT_CALCRECT);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// Measures first, then creates the controls, and sizes the box last, when its content is known.
// Distances are multiples of the font's base units, so the box grows with the font.
void lay_out(HWND box, const Box& desc)
{
    HFONT font = reinterpret_cast<HFONT>(send(box, WM_GETFONT, 0, 0));
    SIZE base = font_base_units(font);
    int margin = base.cx * 3;
    int gap = base.cx * 2;
    RECT screen = screen_rect();
    // On a screen 1024 wide the text wraps at 640; the lower bound keeps a very small screen from
    // squeezing it to nothing.
    int max_text = std::max<int>(base.cx * 10, (screen.right - screen.left) * 5 / 8);

    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, font);
    const UINT format = DT_LEFT | DT_WORDBREAK | DT_NOPREFIX | DT_EXPANDTABS;
    SIZE text = text_extent(dc, desc.text.c_str(), format, max_text);
    int button_w = base.cx * 10;
    // All buttons share the width of the widest label plus padding, but at least ten base units.
    for (const ButtonSpec& b : desc.buttons)
        button_w = std::max<int>(button_w, text_extent(dc, b.label, DT_SINGLELINE, 1000).cx + base.cx * 3);
    // The DC's own font goes back in before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(box, dc);
    int button_h = base.cy * 14 / 8;

    WORD icon_id = icon_of(desc.type);
    int icon_space = icon_id ? kIconSize + margin : 0;
    // The row is as tall as the taller of text and icon, and each is centred in it.
    int content_h = std::max<int>(text.cy, icon_id ? kIconSize : 0);
    int text_x = margin + icon_space;
    int text_y = margin + (content_h - text.cy) / 2;
    int n = static_cast<int>(desc.buttons.size());
    // With a base width of 8, three buttons of 80 and gaps of 16 take 3 * 80 + 2 * 16 = 272, and
    // the client area is at least 320 wide with its two margins of 24.
    int buttons_w = n * button_w + (n - 1) * gap;
    int client_w = std::max<int>(text_x + text.cx + margin, buttons_w + 2 * margin);
    int buttons_y = margin + content_h + margin;
    int client_h = buttons_y + button_h + base.cy / 2 + margin / 2;

    HINSTANCE instance = nullptr;
    if (icon_id) {
        HWND icon = CreateWindowExA(0, "static", nullptr, WS_CHILD | WS_VISIBLE | SS_ICON, margin,
                                    margin + (content_h - kIconSize) / 2, kIconSize, kIconSize, box,
                                    reinterpret_cast<HMENU>(static_cast<uintptr_t>(kIconId)), instance, nullptr);
        send(icon, STM_SETICON, reinterpret_cast<WPARAM>(system_icon(icon_id)), 0);
    }
    // SS_NOPREFIX matches the DT_NOPREFIX used in measuring: an ampersand in the text is shown as
    // it is.
    HWND label = CreateWindowExA(0, "static", desc.text.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                                 text_x, text_y, text.cx + 1, text.cy, box,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(kTextId)), instance, nullptr);
    send(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    // The style's default-button bits as an index: MB_DEFBUTTON2, 0x100, gives 1. MB_DEFBUTTON3 in
    // a box of two buttons gives 2, which is out of range and falls back to the first.
    int def = static_cast<int>((desc.type & MB_DEFMASK) >> 8);
    if (def >= n)
        def = 0;
    int x = (client_w - buttons_w) / 2;
    for (int i = 0; i < n; ++i) {
        DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                      (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindowExA(0, "button", desc.buttons[i].label, style, x, buttons_y, button_w, button_h, box,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(desc.buttons[i].id)), instance,
                                 nullptr);
        send(b, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        x += button_w + gap;
    }
    send(box, DM_SETDEFID, static_cast<WPARAM>(desc.buttons[def].id), 0);

    Window* w = window_from(box);
    RECT r{0, 0, client_w, client_h};
    // Turns the client size into a window size by adding the frame and caption, so centring uses
    // the outer size.
    AdjustWindowRectEx(&r, w->style, FALSE, w->ex_style);
    int ww = r.right - r.left, wh = r.bottom - r.top;
    SetWindowPos(box, nullptr, screen.left + ((screen.right - screen.left) - ww) / 2,
                 screen.top + ((screen.bottom - screen.top) - wh) / 2, ww, wh, SWP_NOZORDER | SWP_NOACTIVATE);
    dialog_set_focus(box, GetDlgItem(box, desc.buttons[def].id));
}

INT_PTR CALLBACK box_proc(HWND box, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_INITDIALOG: {
        auto* desc = reinterpret_cast<Box*>(lp);
        // Recorded first, so WM_COMMAND can find the description from here on.
        g_open.emplace_back(box, desc);
        lay_out(box, *desc);
        // FALSE tells the dialog code to leave the focus where lay_out put it, on the default
        // button.
        return FALSE;
    }
    case WM_COMMAND: {
        int id;
        HWND control;
        int code;
        unpack_command(wp, lp, &id, &control, &code);
        const Box* desc = box_spec(box);
        if (!desc)
            return FALSE;
        // A button's own id closes the box with that id. Esc in a Yes/No box sends IDCANCEL, which
        // matches neither button, so the box stays open.
        bool has_cancel = false;
        for (const ButtonSpec& b : desc->buttons) {
            if (b.id == id) {
                EndDialog(box, id);
                return TRUE;
            }
            has_cancel |= b.id == IDCANCEL;
        }
        // Esc and Close: IDCANCEL where there is a Cancel button, IDOK for a
        // box with OK alone; otherwise nothing.
        if (id == IDCANCEL && !has_cancel && desc->buttons.size() == 1 && desc->buttons[0].id == IDOK)
            EndDialog(box, IDOK);
        return TRUE;
    }
    default: return FALSE;
    }
}

}  // namespace

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

// Returns the id of the button that closed the box, or 0 if the box could not be created or run.
int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    ensure_started();
    Box desc;
    desc.text = text ? text : "";
    desc.type = type;
    desc.buttons = buttons_of(type);
    kernel::DialogTemplate tmpl;
    tmpl.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    tmpl.caption = caption ? caption : "Error";
    Window* o = window_from(owner);
    // A child given as owner stands for its top-level window; an invalid handle or the desktop
    // means no owner.
    HWND top = o && owner != desktop_window() ? top_level_of(o)->handle : nullptr;
    HWND box = create_dialog(tmpl, nullptr, top, box_proc, reinterpret_cast<LPARAM>(&desc), true);
    INT_PTR r = box ? run_dialog(box, top) : 0;
    // Removed by the address of desc, which is about to go out of scope. If the box was never
    // created there is nothing to remove.
    g_open.erase(std::remove_if(g_open.begin(), g_open.end(), [&](auto& e) { return e.second == &desc; }),
                 g_open.end());
    return r < 0 ? 0 : static_cast<int>(r);
}

// Makes no sound and reports success for every type.
BOOL WINAPI MessageBeep(UINT) { return TRUE; }
