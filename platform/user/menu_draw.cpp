// Layout and drawing of menu bars and popup menus in the Windows 3.1 look:
// menu colour, the System font, the highlighted item in the highlight colours,
// grayed text, check marks, '&' mnemonics underlined, a tab's right part
// right-aligned, an arrow for items that open a popup.
#include <algorithm>
#include <cctype>

#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Measures menu items in the System font and paints bars and popups from the resulting rectangles.
// bar_layout and popup_layout return one rectangle per item in item order, so an index into the
// rectangles is also the item's position and can be compared with the menu's hilite. The painters
// call the layout functions afresh each time, so no geometry is stored. Measuring and painting
// must use the same font, or text would no longer fit its rectangle.
struct Metrics {
    // These values stand when no screen DC or text metrics can be had.
    int text_height = 16;
    int char_width = 8;
};

// The System font's metrics on the screen.
Metrics metrics()
{
    Metrics m;
    HDC dc = GetDC(nullptr);
    if (!dc)
        return m;
    HGDIOBJ old = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm;
    if (GetTextMetricsA(dc, &tm)) {
        m.text_height = tm.tmHeight;
        // At least 1, so the margins derived from it do not vanish.
        m.char_width = std::max<int>(tm.tmAveCharWidth, 1);
    }
    // The old font goes back before the DC is released.
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return m;
}

// The text of an item before and after its tab.
std::string label_of(const std::string& text) { return text.substr(0, text.find('\t')); }
std::string accel_of(const std::string& text)
{
    // Splits at the first tab: "Save\tCtrl+S" gives "Ctrl+S" here and "Save" from label_of. Text
    // without a tab has an empty right part.
    size_t tab = text.find('\t');
    return tab == std::string::npos ? std::string() : text.substr(tab + 1);
}

// Width of a text as DrawText shows it (prefixes removed).
int text_width(HDC dc, const std::string& text)
{
    if (text.empty())
        return 0;
    RECT r{0, 0, 0, 0};
    // DT_CALCRECT only sizes the rectangle and draws nothing.
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    return r.right - r.left;
}

// A screen DC with the System font selected; the caller releases it.
HDC measuring_dc()
{
    HDC dc = GetDC(nullptr);
    if (dc)
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
    return dc;
}

void draw_text(HDC dc, const std::string& text, RECT r, UINT align)
{
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | align);
}

void line(HDC dc, int x1, int y1, int x2, int y2)
{
    MoveToEx(dc, x1, y1, nullptr);
    LineTo(dc, x2, y2);
}

void draw_check(HDC dc, const RECT& item, int width, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    // With a 16-pixel column the mark starts 4 pixels from the item's left edge and is 9 wide.
    int cx = item.left + width / 2 - 4, cy = (item.top + item.bottom) / 2;
    // The same two strokes are drawn twice, one row apart, to make the mark thicker.
    for (int d = 0; d < 2; ++d) {
        line(dc, cx, cy - 1 + d, cx + 3, cy + 2 + d);
        line(dc, cx + 3, cy + 2 + d, cx + 9, cy - 4 + d);
    }
    SelectObject(dc, old);
    // The pen can be deleted only after the old one is selected again.
    DeleteObject(pen);
}

void draw_arrow(HDC dc, const RECT& item, int width, COLORREF color)
{
    HPEN pen = CreatePen(PS_SOLID, 1, color);
    HGDIOBJ old = SelectObject(dc, pen);
    int x = item.right - width / 2 - 2, cy = (item.top + item.bottom) / 2;
    // LineTo leaves out its end point, so the four columns are 7, 5, 3 and 1 pixels high and form
    // a triangle pointing right.
    for (int i = 0; i < 4; ++i)
        line(dc, x + i, cy - 3 + i, x + i, cy + 4 - i);
    SelectObject(dc, old);
    DeleteObject(pen);
}

}  // namespace

RECT bar_rect_on_screen(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !is_top_level(w) || !w->menu)
        return RECT{0, 0, 0, 0};
    POINT co = client_origin_on_screen(w);
    POINT wo = window_origin_on_screen(w);
    int ww = w->window_rect.right - w->window_rect.left;
    int side = co.x - wo.x;  // the frame is as wide on both sides
    // The bar lies directly above the client area. For a window at x 100, 300 wide, with its
    // client area at 104, side is 4 and the bar runs from 104 to 396.
    return RECT{co.x, co.y - GetSystemMetrics(SM_CYMENU), wo.x + ww - side, co.y};
}

std::vector<RECT> bar_layout(HMENU bar, int bar_width)
{
    std::vector<RECT> rects;
    Menu* m = menu_from(bar);
    if (!m)
        return rects;
    Metrics mt = metrics();
    HDC dc = measuring_dc();
    int height = GetSystemMetrics(SM_CYMENU) - 1;  // the bottom row is the line under the bar
    int x = 0;
    for (const MenuEntry& e : m->items) {
        // Only the part before the tab is shown in a bar, with one character width of space on
        // each side: a 30-pixel label at width 8 takes 46.
        int w = text_width(dc, label_of(e.text)) + 2 * mt.char_width;
        rects.push_back(RECT{x, 0, x + w, height});
        x += w;
    }
    if (dc)
        ReleaseDC(nullptr, dc);
    // An MF_HELP item and those after it sit at the right end.
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (!(m->items[i].flags & MF_HELP))
            continue;
        // The last item is brought to the bar's right edge: in a bar of 400 with items ending at
        // 250, the group moves by 150. When the items already fill the bar they stay where they
        // are.
        int shift = bar_width - rects.back().right;
        if (shift > 0)
            for (size_t j = i; j < rects.size(); ++j)
                OffsetRect(&rects[j], shift, 0);
        // Later MF_HELP items have moved with the first one, so a second shift is not needed.
        break;
    }
    return rects;
}

std::vector<RECT> popup_layout(HMENU popup, SIZE* window_size)
{
    std::vector<RECT> rects;
    Menu* m = menu_from(popup);
    if (!m) {
        if (window_size)
            *window_size = SIZE{0, 0};
        return rects;
    }
    Metrics mt = metrics();
    HDC dc = measuring_dc();
    int label_w = 0, accel_w = 0;
    for (const MenuEntry& e : m->items) {
        if (e.flags & MF_SEPARATOR)
            continue;
        label_w = std::max(label_w, text_width(dc, label_of(e.text)));
        accel_w = std::max(accel_w, text_width(dc, accel_of(e.text)));
    }
    if (dc)
        ReleaseDC(nullptr, dc);
    int margin = 2 * mt.char_width;  // check mark column on the left, arrow column on the right
    // With margins of 16, labels of 60 and right parts of 40, the width is 16 + 60 + 16 + 40 + 16
    // = 148. If no item has a right part, its column and the gap before it are left out, giving
    // 92.
    int width = margin + label_w + (accel_w ? margin + accel_w : 0) + margin;
    int y = 0;
    for (const MenuEntry& e : m->items) {
        // At a text height of 16 an item takes 18 rows and a separator 8.
        int h = (e.flags & MF_SEPARATOR) ? mt.text_height / 2 : mt.text_height + 2;
        rects.push_back(RECT{0, y, width, y + h});
        y += h;
    }
    // The border adds one pixel on each side, so 148 becomes 150. A popup without items still gets
    // a height of 3.
    if (window_size)
        *window_size = SIZE{width + 2, std::max(y, 1) + 2};  // and a one-pixel border
    return rects;
}

void paint_menu_bar(HWND hwnd, HDC dc, const RECT& bar)
{
    // The background is filled before the menu is looked up, so the strip is painted even if the
    // handle no longer resolves.
    FillRect(dc, &bar, GetSysColorBrush(COLOR_MENU));
    Window* w = window_from(hwnd);
    Menu* m = w ? menu_from(w->menu) : nullptr;
    if (!m)
        return;
    RECT under{bar.left, bar.bottom - 1, bar.right, bar.bottom};
    FillRect(dc, &under, GetSysColorBrush(COLOR_WINDOWFRAME));
    std::vector<RECT> rects = bar_layout(w->menu, bar.right - bar.left);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuEntry& e = m->items[i];
        RECT r = rects[i];
        // The layout starts at 0,0 and is moved to where the bar lies in this DC.
        OffsetRect(&r, bar.left, bar.top);
        bool hilite = m->hilite == static_cast<int>(i);
        if (hilite)
            FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Gray takes precedence over the highlight text colour, so a grayed item stays gray on the
        // highlight background.
        COLORREF color = (e.flags & (MF_GRAYED | MF_DISABLED)) ? GetSysColor(COLOR_GRAYTEXT)
                         : hilite                             ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                              : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        draw_text(dc, label_of(e.text), r, DT_CENTER);
    }
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

// Draws in the popup's client coordinates, which popup_layout already uses, so nothing is shifted
// here.
void paint_popup(HWND, HDC dc, HMENU menu)
{
    Menu* m = menu_from(menu);
    if (!m)
        return;
    Metrics mt = metrics();
    std::vector<RECT> rects = popup_layout(menu, nullptr);
    HGDIOBJ old_font = SelectObject(dc, GetStockObject(SYSTEM_FONT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    int margin = 2 * mt.char_width;
    for (size_t i = 0; i < rects.size(); ++i) {
        const MenuEntry& e = m->items[i];
        RECT r = rects[i];
        if (e.flags & MF_SEPARATOR) {
            FillRect(dc, &r, GetSysColorBrush(COLOR_MENU));
            // A line one pixel high in the middle of the separator: one from 18 to 26 has it in
            // row 22.
            RECT l{r.left, (r.top + r.bottom) / 2, r.right, (r.top + r.bottom) / 2 + 1};
            FillRect(dc, &l, GetSysColorBrush(COLOR_WINDOWFRAME));
            continue;
        }
        bool hilite = m->hilite == static_cast<int>(i);
        FillRect(dc, &r, GetSysColorBrush(hilite ? COLOR_HIGHLIGHT : COLOR_MENU));
        COLORREF color = (e.flags & (MF_GRAYED | MF_DISABLED)) ? GetSysColor(COLOR_GRAYTEXT)
                         : hilite                             ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                                              : GetSysColor(COLOR_MENUTEXT);
        SetTextColor(dc, color);
        if (e.flags & MF_CHECKED)
            draw_check(dc, r, margin, color);
        // Label and right part share this rectangle, one aligned left and the other right. The
        // layout's widest-column sums keep them from overlapping.
        RECT text{r.left + margin, r.top, r.right - margin, r.bottom};
        draw_text(dc, label_of(e.text), text, DT_LEFT);
        std::string accel = accel_of(e.text);
        if (!accel.empty())
            draw_text(dc, accel, text, DT_RIGHT);
        if (e.popup)
            draw_arrow(dc, r, margin, color);
    }
    SetBkMode(dc, old_mode);
    SelectObject(dc, old_font);
}

// Grayed items are matched like any others, so the caller must look at the item's flags before
// acting on it.
int find_mnemonic(HMENU menu, int ch, int start)
{
    Menu* m = menu_from(menu);
    if (!m || m->items.empty() || ch <= 0)
        return -1;
    int n = static_cast<int>(m->items.size());
    int want = tolower(ch & 0xFF);
    for (int k = 0; k < n; ++k) {
        // Each item is tried once, wrapping at the end: with 3 items and start 2 the order is 2,
        // 0, 1. A negative start counts as 0.
        int i = ((start < 0 ? 0 : start) + k) % n;
        const std::string& t = m->items[static_cast<size_t>(i)].text;
        // Stops one short of the end, so a trailing '&' with nothing after it is no mnemonic.
        for (size_t p = 0; p + 1 < t.size(); ++p) {
            if (t[p] != '&')
                continue;
            // A doubled '&' stands for a literal one and both are skipped: "A&&B &C" has the
            // mnemonic C.
            if (t[p + 1] == '&') {
                ++p;
                continue;
            }
            if (tolower(static_cast<unsigned char>(t[p + 1])) == want)
                return i;
            // Only the first single '&' counts, so a mismatch ends the search in this item.
            break;
        }
    }
    return -1;
}

}  // namespace winplat::user
