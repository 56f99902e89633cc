// The list box control ("listbox"): items with text and/or item data, single,
// multiple and extended selection, sorted insertion (by lstrcmpi, or through
// WM_COMPAREITEM for owner-drawn lists without strings), owner drawing with a
// fixed item height, the mouse, the keyboard, and a vertical scroll bar that
// comes and goes with the items.
//
// Windows behaviour kept here:
//  - Sorted insertion is a binary search: about log2(n) comparisons an item.
//    An item comparing equal goes after the equal items already there.
//  - In a single-selection list the selection and the focus item (caret) move
//    together; in a multiple-selection list the caret moves alone and Space or
//    a click toggles the item under it.
//  - LBN_SELCHANGE and LBN_DBLCLK need LBS_NOTIFY and come only from the
//    user's mouse and keys, never from messages; LBN_SETFOCUS, LBN_KILLFOCUS
//    and LBN_ERRSPACE always come.
//  - Changes of one item's selection or focus are drawn at once (WM_DRAWITEM
//    with ODA_SELECT or ODA_FOCUS); anything that moves items invalidates.
//  - Without LBS_NOINTEGRALHEIGHT the window is kept to a whole number of items.
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "user/control_proc.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

constexpr int kMaxItems16 = 32767;     // a 16-bit program counts items in a 16-bit int
// A little below the largest int, so a count and the index after the last item still fit.
constexpr int kMaxItems32 = 0x7FFFFFF0;
constexpr int kMaxItemHeight = 255;
constexpr int kTextIndent = 2;         // pixels from the item's left edge to its text
constexpr int kWheelLines = 3;         // items scrolled per wheel notch
constexpr UINT kDlgCode = 0x0001 | 0x0080;  // DLGC_WANTARROWS | DLGC_WANTCHARS
constexpr WORD kCtlColorListBox = 2;        // CTLCOLOR_LISTBOX of the 16-bit WM_CTLCOLOR

// ItemList moves these with realloc and memmove, so the type must stay plain data without a
// destructor. The text is freed by ItemList, not by Item.
struct Item {
    ULONG_PTR data = 0;
    bool selected = false;  // multiple and extended selection only
    char* text = nullptr;   // owned copy, when the list keeps strings
    size_t length = 0;      // of text
};

// A text copy for an item, or nullptr when there is no memory for it.
char* copy_text(const char* text)
{
    if (kernel::allocation_fails())
        return nullptr;
    size_t n = strlen(text) + 1;
    auto* copy = static_cast<char*>(std::malloc(n));
    if (copy)
        memcpy(copy, text, n);
    return copy;
}

// The items in one block grown with realloc: no memory is an answer
// (LB_ERRSPACE), never an exception out of the window procedure.
class ItemList {
public:
    ItemList() = default;
    // A copy would hold the same text pointers and free them a second time.
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    ~ItemList()
    {
        clear();
        std::free(items_);
    }

    size_t size() const { return size_; }
    Item& operator[](size_t i) { return items_[i]; }
    const Item& operator[](size_t i) const { return items_[i]; }
    const Item* begin() const { return items_; }
    const Item* end() const { return items_ + size_; }

    // Inserts item at pos, taking over its text; false, with nothing changed
    // and the text still the caller's, when there is no room.
    bool insert(size_t pos, const Item& item)
    {
        // Capacity goes 16, 32, 64 and so on. The members change only after realloc succeeds,
        // because on failure the old block is still valid and in use.
        if (size_ == capacity_) {
            size_t grown = capacity_ ? capacity_ * 2 : 16;
            if (kernel::allocation_fails())
                return false;
            auto* bigger = static_cast<Item*>(std::realloc(items_, grown * sizeof(Item)));
            if (!bigger)
                return false;
            items_ = bigger;
            capacity_ = grown;
        }
        // Opens a gap at pos, which must lie between 0 and size_. Inserting at 1 in A, B, C moves
        // B and C; at 3 nothing moves.
        std::memmove(items_ + pos + 1, items_ + pos, (size_ - pos) * sizeof(Item));
        items_[pos] = item;
        ++size_;
        return true;
    }

    // pos must name an existing item: on an empty list the count below would wrap around. The
    // block is not shrunk.
    void erase(size_t pos)
    {
        std::free(items_[pos].text);
        std::memmove(items_ + pos, items_ + pos + 1, (size_ - pos - 1) * sizeof(Item));
        --size_;
    }

    // Frees every item's text; the block stays for the next items.
    void clear()
    {
        for (size_t i = 0; i < size_; ++i)
            std::free(items_[i].text);
        size_ = 0;
    }

private:
    Item* items_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Everything one list box knows, owned by its Window record. Messages to the parent can destroy
// the window and this state with it, so code below holds the HWND and calls list_of() again after
// sending instead of keeping the reference.
struct ListBox : Window::ControlState {
    HWND self = nullptr;
    HWND parent = nullptr;           // gets notifications and owner-draw messages
    UINT id = 0;
    DWORD style = 0;                 // LBS_ bits as created
    bool wants_vscroll = false;      // created with WS_VSCROLL
    ItemList items;
    // Kept between 0 and max_top() by set_top() and by the scroll bar update.
    int top = 0;                     // first item shown
    int caret = 0;                   // the focus item (meaningful while there are items)
    // Not used for multiple and extended selection, where Item::selected holds the state.
    int selected = -1;               // single selection: the selected item or -1
    int anchor = 0;                  // extended selection: where a Shift range starts
    int item_height = 16;
    HFONT font = nullptr;            // nullptr: the system font
    bool redraw = true;              // WM_SETREDRAW
    bool focused = false;
    bool tracking = false;           // the left button is held after a click in the list
    // Gathers changes made during a press and drag, so that the parent gets one LBN_SELCHANGE on
    // release.
    bool changed_while_tracking = false;
    int wheel = 0;                   // wheel delta not yet scrolled

    int count() const { return static_cast<int>(items.size()); }
    bool owner_draw() const { return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
    // Lists that are not owner-drawn have text in every item; owner-drawn ones only with
    // LBS_HASSTRINGS. Without strings, Item::text stays null and the value added is kept in
    // Item::data.
    bool keeps_strings() const { return !owner_draw() || (style & LBS_HASSTRINGS); }
    bool multiple() const { return (style & LBS_MULTIPLESEL) != 0; }
    // If both style bits are set, multiple selection wins.
    bool extended() const { return !multiple() && (style & LBS_EXTENDEDSEL); }
    bool any_multi() const { return multiple() || extended(); }
    bool valid(int i) const { return i >= 0 && i < count(); }
    // Indexes the items without a check in the multiple and extended modes, so test valid(i)
    // first.
    bool is_selected(int i) const { return any_multi() ? items[static_cast<size_t>(i)].selected : i == selected; }
};

ListBox* list_of(HWND hwnd) { return state_of<ListBox>(hwnd); }

// An index in wParam or lParam: the 16-bit convention passes it in a 16-bit int.
int index_arg(uintptr_t value)
{
    // Sign-extends the low word, so 0xFFFF becomes -1; in the 32-bit convention it would be item
    // 65535.
    if (speaks_16bit())
        return static_cast<short>(LOWORD(value));
    return static_cast<int>(static_cast<intptr_t>(value));
}

int max_items() { return speaks_16bit() ? kMaxItems16 : kMaxItems32; }

// ---------------------------------------------------------------------------
// Geometry
// ---------------------------------------------------------------------------
RECT client_of(HWND hwnd)
{
    // Zeroed first, so a failed GetClientRect gives an empty area.
    RECT r{0, 0, 0, 0};
    GetClientRect(hwnd, &r);
    return r;
}

// Items that fit wholly (at least one, so that paging always moves).
int visible_rows(const ListBox& lb)
{
    RECT c = client_of(lb.self);
    // A client height of 100 with items of 16 gives 6 rows; the partly visible seventh is not
    // counted.
    return std::max(1, static_cast<int>(c.bottom / std::max(1, lb.item_height)));
}

// With 20 items and 6 rows the last top index is 14. A list that fits entirely gives 0.
int max_top(const ListBox& lb) { return std::max(0, lb.count() - visible_rows(lb)); }

// Item 5 with top 2 and height 16 lies from y 48 to 64; items above the top get negative
// positions. The product is made in 64 bits and then limited, because a long list could exceed the
// range of LONG.
RECT item_rect(const ListBox& lb, int i)
{
    RECT c = client_of(lb.self);
    int64_t top = int64_t(i - lb.top) * lb.item_height;
    top = std::clamp<int64_t>(top, -0x3FFFFFFF, 0x3FFFFFFF);
    return RECT{0, static_cast<LONG>(top), c.right, static_cast<LONG>(top + lb.item_height)};
}

// Unlike visible_rows(), this counts a partly visible row. With height 16 and a client of 100,
// item 6 starts at 96 and is shown.
bool shown(const ListBox& lb, int i)
{
    if (!lb.valid(i) || i < lb.top)
        return false;
    RECT c = client_of(lb.self);
    return int64_t(i - lb.top) * lb.item_height < c.bottom;
}

// ---------------------------------------------------------------------------
// Messages to the parent
// ---------------------------------------------------------------------------
void notify(HWND self, int code)
{
    // Sends WM_COMMAND, packed for the 16-bit or 32-bit convention by pack_command. The parent may
    // destroy the list while handling it, so callers do this as their last step.
    ListBox* lb = list_of(self);
    if (!lb || !window_from(lb->parent))
        return;
    if ((code == LBN_SELCHANGE || code == LBN_DBLCLK || code == LBN_SELCANCEL) && !(lb->style & LBS_NOTIFY))
        return;
    WPARAM wp;
    LPARAM lp;
    pack_command(static_cast<int>(lb->id), self, code, &wp, &lp);
    send(lb->parent, WM_COMMAND, wp, lp);
}

// Colours and background brush from the parent, font selected.
HBRUSH prepare_dc(ListBox& lb, HDC dc)
{
    // The defaults go into the dc before the parent is asked, so that the parent can replace the
    // colours. As this sends a message, the list may be gone on return and callers must look it up
    // again.
    SelectObject(dc, lb.font ? static_cast<HGDIOBJ>(lb.font) : GetStockObject(SYSTEM_FONT));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    LRESULT brush = 0;
    if (window_from(lb.parent)) {
        // The 16-bit convention has one message for all control kinds: the low word of lParam is
        // the window and the high word says it is a list box.
        if (speaks_16bit())
            brush = send(lb.parent, WM_CTLCOLOR, reinterpret_cast<WPARAM>(dc),
                         MAKELPARAM(static_cast<WORD>(reinterpret_cast<uintptr_t>(lb.self)), kCtlColorListBox));
        else
            brush = send(lb.parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(lb.self));
    }
    return brush ? reinterpret_cast<HBRUSH>(brush) : GetSysColorBrush(COLOR_WINDOW);
}

UINT item_state(const ListBox& lb, int i)
{
    UINT state = 0;
    // valid() comes first because the index may be -1 or past the end.
    if (lb.valid(i) && lb.is_selected(i))
        state |= ODS_SELECTED;
    if (lb.focused && i == lb.caret)
        state |= ODS_FOCUS;
    if (!IsWindowEnabled(lb.self))
        state |= ODS_DISABLED;
    return state;
}

// Asks the parent to draw item i (or the focus of an empty list, i = -1) into
// dc, clipped to the item. Returns false when the list went away meanwhile.
bool owner_draw_item(HWND self, HDC dc, int i, UINT action)
{
    ListBox* lb = list_of(self);
    if (!lb)
        return false;
    DRAWITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = lb->id;
    dis.itemID = static_cast<UINT>(i);
    dis.itemAction = action;
    dis.itemState = item_state(*lb, i);
    dis.hwndItem = self;
    dis.hDC = dc;
    // An empty list offers the area where its first item would be, so the parent can draw the
    // focus there.
    dis.rcItem = lb->valid(i) ? item_rect(*lb, i) : RECT{0, 0, client_of(self).right, lb->item_height};
    dis.itemData = lb->valid(i) ? lb->items[static_cast<size_t>(i)].data : 0;
    // Nobody can draw the item, but the list is still there, so the caller may go on.
    if (!window_from(lb->parent))
        return true;
    // Whatever the parent does to fonts, colours or clipping is undone afterwards and does not
    // reach the next item.
    int saved = SaveDC(dc);
    IntersectClipRect(dc, dis.rcItem.left, dis.rcItem.top, dis.rcItem.right, dis.rcItem.bottom);
    send(lb->parent, WM_DRAWITEM, lb->id, reinterpret_cast<LPARAM>(&dis));
    RestoreDC(dc, saved);
    return list_of(self) != nullptr;
}

void plain_draw_item(ListBox& lb, HDC dc, int i, HBRUSH background)
{
    RECT r = item_rect(lb, i);
    UINT state = item_state(lb, i);
    bool sel = (state & ODS_SELECTED) != 0;
    FillRect(dc, &r, sel ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
    // Restored at the end because on_paint uses the same dc for further rows, with colours the
    // parent may have chosen.
    COLORREF old_text = GetTextColor(dc);
    if (sel)
        SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    else if (state & ODS_DISABLED)
        SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    int old_mode = SetBkMode(dc, TRANSPARENT);
    const Item& item = lb.items[static_cast<size_t>(i)];
    RECT tr{r.left + kTextIndent, r.top, r.right, r.bottom};
    // DT_NOPREFIX shows an ampersand as itself instead of underlining the next letter.
    DrawTextA(dc, item.text, static_cast<int>(item.length), &tr, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SetBkMode(dc, old_mode);
    SetTextColor(dc, old_text);
    // Drawn last, since the focus rectangle inverts pixels and needs the finished row beneath it.
    if (state & ODS_FOCUS)
        DrawFocusRect(dc, &r);
}

// Draws item i at once (outside WM_PAINT), for a change of its selection or focus.
void redraw_item(HWND self, int i, UINT action)
{
    // Callers change the state first and then call this, because the drawing reads the current
    // selection and caret. Index -1, as used for "nothing selected", fails the shown() test and
    // draws nothing.
    ListBox* lb = list_of(self);
    if (!lb || !lb->redraw || !IsWindowVisible(self))
        return;
    // The one case where an index below 0 is drawn: the focus of an owner-drawn list without
    // items.
    bool empty_focus = i < 0 && lb->count() == 0 && lb->owner_draw();
    if (!empty_focus && !shown(*lb, i))
        return;
    HDC dc = GetDC(self);
    if (!dc)
        return;
    HBRUSH background = prepare_dc(*lb, dc);
    // prepare_dc asked the parent for colours, which may have destroyed the list. The dc must be
    // released on this path too.
    if (!(lb = list_of(self))) {
        ReleaseDC(self, dc);
        return;
    }
    if (lb->owner_draw())
        owner_draw_item(self, dc, i, action);
    else
        plain_draw_item(*lb, dc, i, background);
    ReleaseDC(self, dc);
}

// With drawing switched off nothing is marked; on_setredraw invalidates the whole list when it is
// switched on again.
void invalidate(ListBox& lb)
{
    if (lb.redraw)
        InvalidateRect(lb.self, nullptr, TRUE);
}

// ---------------------------------------------------------------------------
// Scrolling
// ---------------------------------------------------------------------------
void update_scroll_bar(ListBox& lb)
{
    // Brings the range, the position and the presence of the bar in line with the number of items.
    // Call it after a change of item count, item height or window size.
    if (!lb.wants_vscroll || !lb.redraw)
        return;
    Window* w = window_from(lb.self);
    if (!w)
        return;
    int mt = max_top(lb);
    // Fewer items or a taller window can leave top too far down; this pulls it back.
    if (lb.top > mt)
        lb.top = mt;
    bool keep = (lb.style & LBS_DISABLENOSCROLL) != 0;
    if (keep && !(w->style & WS_VSCROLL))
        ShowScrollBar(lb.self, SB_VERT, TRUE);
    if (keep || mt > 0) {
        // Looked up again because showing the bar may run other code. The position is stored
        // before the range is set, so the redraw that follows already uses it.
        if ((w = window_from(lb.self))) {
            w->scroll[SB_VERT].min = 0;
            w->scroll[SB_VERT].max = mt;
            w->scroll[SB_VERT].pos = std::min(lb.top, mt);
        }
        // SetScrollRange hides a bar whose range is empty. A list with LBS_DISABLENOSCROLL must
        // keep it, so in that case only the non-client area is repainted.
        if (mt > 0)
            SetScrollRange(lb.self, SB_VERT, 0, mt, TRUE);
        else
            paint_nonclient(lb.self);
    } else {
        // An empty range takes the bar away when everything fits.
        SetScrollRange(lb.self, SB_VERT, 0, 0, TRUE);
    }
}

// Returns true when the list scrolled (and is invalidated).
bool set_top(ListBox& lb, int top)
{
    // Callers may pass values out of range, as SB_BOTTOM does with the item count; they are
    // limited here.
    top = std::clamp(top, 0, max_top(lb));
    if (top == lb.top)
        return false;
    lb.top = top;
    if (lb.redraw && lb.wants_vscroll)
        SetScrollPos(lb.self, SB_VERT, top, TRUE);
    invalidate(lb);
    return true;
}

// Scrolls the least that brings the item wholly into view. With 6 rows from top 0, item 8 gives
// top 3, showing 3 to 8; an item above the view becomes the top one.
bool ensure_visible(ListBox& lb, int i)
{
    if (!lb.valid(i))
        return false;
    int rows = visible_rows(lb);
    if (i < lb.top)
        return set_top(lb, i);
    if (i >= lb.top + rows)
        return set_top(lb, i - rows + 1);
    return false;
}

// ---------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------
// Moves the caret to i, drawing the focus change.
void set_caret(HWND self, int i)
{
    ListBox* lb = list_of(self);
    if (!lb || !lb->valid(i) || lb->caret == i)
        return;
    int old = lb->caret;
    // Changed before drawing: the old row is then drawn without the focus and the new one with it.
    // Without the keyboard focus neither row looks different, so nothing is drawn.
    lb->caret = i;
    if (lb->focused) {
        redraw_item(self, old, ODA_FOCUS);
        redraw_item(self, i, ODA_FOCUS);
    }
}

// Single selection: selects i (or nothing for -1). True when it changed.
bool select_single(HWND self, int i)
{
    ListBox* lb = list_of(self);
    if (!lb || lb->selected == i)
        return false;
    int old = lb->selected;
    // Set before both redraws, which read it to choose the colours. An old or new value of -1
    // draws nothing.
    lb->selected = i;
    redraw_item(self, old, ODA_SELECT);
    redraw_item(self, i, ODA_SELECT);
    return true;
}

// Multiple or extended selection: sets item i. True when it changed.
bool set_item_selected(HWND self, int i, bool on)
{
    ListBox* lb = list_of(self);
    // An item already in the wanted state is neither redrawn nor reported as changed, so
    // select_range_only redraws just the rows that differ.
    if (!lb || !lb->valid(i) || lb->items[static_cast<size_t>(i)].selected == on)
        return false;
    lb->items[static_cast<size_t>(i)].selected = on;
    redraw_item(self, i, ODA_SELECT);
    return true;
}

// Extended selection: exactly the items from a to b (either order) selected.
bool select_range_only(HWND self, int a, int b)
{
    ListBox* lb = list_of(self);
    if (!lb)
        return false;
    // a = 5 and b = 2 select items 2 to 5 and clear the others.
    int lo = std::min(a, b), hi = std::max(a, b);
    bool changed = false;
    // Looks the list up on every pass, because drawing an item can call the parent, which may
    // remove items or the list itself.
    for (int i = 0; (lb = list_of(self)) && i < lb->count(); ++i)
        changed |= set_item_selected(self, i, i >= lo && i <= hi);
    return changed;
}

// The caret (and, in single selection, the selection) go to item i, scrolled
// into view. True when the selection changed.
bool move_to(HWND self, int i, unsigned keys)
{
    // Scrolls first, so the rows are drawn at their final place, then takes the focus off the old
    // row, changes the selection and draws the focus on the new row. Callers decide whether to
    // notify the parent; this function does not.
    ListBox* lb = list_of(self);
    if (!lb || !lb->valid(i))
        return false;
    ensure_visible(*lb, i);
    int old = lb->caret;
    lb->caret = i;
    bool focus_moved = lb->focused && old != i;
    if (focus_moved)
        redraw_item(self, old, ODA_FOCUS);
    bool changed = false;
    if (!(lb = list_of(self)))
        return false;
    if (lb->extended()) {
        // In extended selection Ctrl moves the caret alone. Without Shift the anchor moves along,
        // leaving one item selected; with Shift it stays, so anchor 3 and item 6 select 3 to 6.
        if (!(keys & MK_CONTROL)) {
            if (!(keys & MK_SHIFT))
                lb->anchor = i;
            changed = select_range_only(self, lb->anchor, i);
        }
    } else if (!lb->multiple()) {
        changed = select_single(self, i);
    }
    if (focus_moved)
        redraw_item(self, i, ODA_FOCUS);
    return changed;
}

// ---------------------------------------------------------------------------
// Adding and removing items
// ---------------------------------------------------------------------------
// -1 puts the new item before items[i], 1 or 0 after it. Sets *gone when the
// list was destroyed by the parent meanwhile.
int compare_with(HWND self, const char* text, ULONG_PTR data, int i, bool* gone)
{
    ListBox* lb = list_of(self);
    if (lb->keeps_strings())
        return lstrcmpiA(text, lb->items[static_cast<size_t>(i)].text);
    COMPAREITEMSTRUCT cis{};
    cis.CtlType = ODT_LISTBOX;
    cis.CtlID = lb->id;
    cis.hwndItem = self;
    // The new item has no index yet, hence -1; the parent must compare by itemData1.
    cis.itemID1 = static_cast<UINT>(-1);
    cis.itemData1 = data;
    cis.itemID2 = static_cast<UINT>(i);
    cis.itemData2 = lb->items[static_cast<size_t>(i)].data;
    // Without a parent the items count as equal, so new ones go to the end.
    LRESULT r = window_from(lb->parent) ? send(lb->parent, WM_COMPAREITEM, lb->id, reinterpret_cast<LPARAM>(&cis)) : 0;
    if (!list_of(self))
        *gone = true;
    return static_cast<int>(r);
}

// Where a new item goes in a sorted list, or -1 when the list went away.
int sorted_position(HWND self, const char* text, ULONG_PTR data)
{
    // Finds the place after equal items. Adding B to A, B, B, D compares with index 2 (equal, lo =
    // 3), then with D at 3 (less, hi = 3), and returns 3.
    int lo = 0, hi = list_of(self)->count();
    while (lo < hi) {
        int mid = lo + (hi - lo) / 2;
        bool gone = false;
        int c = compare_with(self, text, data, mid, &gone);
        if (gone)
            return -1;
        hi = std::min(hi, list_of(self)->count());  // the parent may have changed the list
        if (c < 0)
            hi = mid;
        else
            lo = mid + 1;
        // If the parent removed items during the comparison, lo must come down as well, so the
        // result is never past the end.
        lo = std::min(lo, hi);
    }
    return lo;
}

LRESULT out_of_space(HWND self)
{
    notify(self, LBN_ERRSPACE);
    return LB_ERRSPACE;
}

// Inserts at pos (-1: the end, or the sorted place when sort is set).
LRESULT insert_item(HWND self, int pos, LPARAM value, bool sort)
{
    // Shared by LB_ADDSTRING, LB_INSERTSTRING and LB_DIR. The text copy belongs to this function
    // until insert() succeeds, so the failure paths after it must free it.
    ListBox* lb = list_of(self);
    if (lb->count() >= max_items())
        return out_of_space(self);
    Item item;
    if (lb->keeps_strings()) {
        // Copied first: the parent may touch the caller's string while comparing.
        item.text = copy_text(value ? reinterpret_cast<const char*>(value) : "");
        if (!item.text)
            return out_of_space(self);
        item.length = strlen(item.text);
    } else {
        // A list without strings keeps the caller's value itself; find_item and lb_gettext use it
        // later.
        item.data = static_cast<ULONG_PTR>(value);
    }
    if (sort) {
        pos = sorted_position(self, item.text, item.data);
        // The parent destroyed the list while comparing; there is nothing left to insert into.
        if (pos < 0 || !(lb = list_of(self))) {
            std::free(item.text);
            return LB_ERR;
        }
    } else if (pos < 0) {
        pos = lb->count();
    }
    if (!lb->items.insert(static_cast<size_t>(pos), item)) {
        std::free(item.text);
        return out_of_space(self);
    }
    // Indexes at or after pos move up, so they still name the same items: caret 2 becomes 3 after
    // an insertion at 1. The very first item is left out, as the caret would otherwise go from 0
    // to 1 in a list of one.
    if (lb->count() > 1) {
        if (lb->selected >= pos)
            ++lb->selected;
        if (lb->caret >= pos)
            ++lb->caret;
        if (lb->anchor >= pos)
            ++lb->anchor;
    }
    if (lb->redraw) {
        update_scroll_bar(*lb);
        // Rows above pos do not move, so only the part from the new item to the bottom is
        // invalidated.
        RECT r = item_rect(*lb, pos), c = client_of(self);
        r.bottom = c.bottom;
        if (r.top < c.bottom)
            InvalidateRect(self, &r, TRUE);
    }
    return pos;
}

void send_delete_item(HWND self, int i)
{
    // Lets the owner release what itemData refers to. It must be sent while the item is still in
    // the list, because the data is read from there.
    ListBox* lb = list_of(self);
    if (!lb || !lb->owner_draw() || !lb->valid(i) || !window_from(lb->parent))
        return;
    DELETEITEMSTRUCT dis{};
    dis.CtlType = ODT_LISTBOX;
    dis.CtlID = lb->id;
    dis.itemID = static_cast<UINT>(i);
    dis.hwndItem = self;
    dis.itemData = lb->items[static_cast<size_t>(i)].data;
    send(lb->parent, WM_DELETEITEM, lb->id, reinterpret_cast<LPARAM>(&dis));
}

LRESULT delete_item(HWND self, int i)
{
    ListBox* lb = list_of(self);
    if (!lb->valid(i))
        return LB_ERR;
    send_delete_item(self, i);
    // The parent may have destroyed the list or removed items while handling WM_DELETEITEM, so
    // both are tested again.
    if (!(lb = list_of(self)) || !lb->valid(i))
        return LB_ERR;
    lb->items.erase(static_cast<size_t>(i));
    // Deleting the selected item leaves nothing selected; the selection does not pass to a
    // neighbour.
    if (lb->selected == i)
        lb->selected = -1;
    else if (lb->selected > i)
        --lb->selected;
    // Of 5 items, deleting 1 with the caret at 3 gives caret 2, and deleting 4 with the caret on
    // it gives 3. A caret on a deleted item that was not the last stays put and so names the next
    // one.
    if (lb->caret > i || (lb->caret == i && lb->caret >= lb->count()))
        lb->caret = std::max(0, lb->caret - 1);
    if (lb->anchor > i)
        --lb->anchor;
    lb->top = std::min(lb->top, max_top(*lb));
    update_scroll_bar(*lb);
    invalidate(*lb);
    return lb->count();
}

void reset_content(HWND self)
{
    // The parent hears about the items while they still exist; they are freed together afterwards.
    // The list is looked up on each pass because the parent may destroy it.
    for (int i = 0; list_of(self) && i < list_of(self)->count(); ++i)
        send_delete_item(self, i);
    ListBox* lb = list_of(self);
    if (!lb)
        return;
    lb->items.clear();
    lb->top = lb->caret = lb->anchor = 0;
    lb->selected = -1;
    update_scroll_bar(*lb);
    invalidate(*lb);
}

// ---------------------------------------------------------------------------
// Finding and LB_DIR
// ---------------------------------------------------------------------------
LRESULT find_item(ListBox& lb, int start, LPARAM value, bool exact)
{
    // Starts after start, wraps around and tries start itself last: with 5 items and start 2 the
    // order is 3, 4, 0, 1, 2. Start -1, or a start out of range, begins at item 0.
    int n = lb.count();
    if (n == 0)
        return LB_ERR;
    if (start < -1 || start >= n)
        start = -1;
    const char* text = reinterpret_cast<const char*>(value);
    if (lb.keeps_strings() && !text)
        return LB_ERR;
    size_t len = text ? strlen(text) : 0;
    for (int k = 1; k <= n; ++k) {
        int i = (start + k) % n;
        bool hit;
        // Without strings the value is compared with the item data, and exact makes no difference.
        if (!lb.keeps_strings())
            hit = lb.items[static_cast<size_t>(i)].data == static_cast<ULONG_PTR>(value);
        else if (exact)
            hit = lstrcmpiA(lb.items[static_cast<size_t>(i)].text, text) == 0;
        else
            hit = strncasecmp(lb.items[static_cast<size_t>(i)].text, text, len) == 0;
        if (hit)
            return i;
    }
    return LB_ERR;
}

LRESULT list_directory(HWND self, UINT attrs, const char* pattern)
{
    // The result is the index given to the last entry added, LB_ERR when nothing was added, or
    // LB_ERRSPACE when space ran out.
    LRESULT last = LB_ERR;
    // Returns false to stop the listing: the list is gone or the insertion failed.
    auto add = [&](const char* text) {
        ListBox* lb = list_of(self);
        if (!lb)
            return false;
        LRESULT r = insert_item(self, -1, reinterpret_cast<LPARAM>(text), (lb->style & LBS_SORT) != 0);
        if (r == LB_ERRSPACE) {
            last = LB_ERRSPACE;
            return false;
        }
        if (r >= 0)
            last = r;
        return r >= 0;
    };
    bool exclusive = (attrs & DDL_EXCLUSIVE) != 0;
    UINT file_bits = attrs & (DDL_READONLY | DDL_HIDDEN | DDL_SYSTEM | DDL_ARCHIVE);
    // An exclusive request that names no file attribute wants no files, only the directories or
    // drives also asked for.
    bool want_files = !exclusive || file_bits;
    if (want_files || (attrs & DDL_DIRECTORY)) {
        DOSFINDRECORD rec;
        // Asks for entries of every kind; the choice is made below.
        UINT mask = _A_SUBDIR | _A_HIDDEN | _A_SYSTEM | _A_RDONLY | _A_ARCH;
        for (int r = DosFindFirst(pattern && *pattern ? pattern : "*.*", mask, &rec); r == 0; r = DosFindNext(&rec)) {
            char name[sizeof rec.name + 1];
            // The name may fill its field without a terminator, so it is measured within the field
            // and terminated in a larger buffer.
            size_t length = strnlen(rec.name, sizeof rec.name);
            memcpy(name, rec.name, length);
            name[length] = 0;
            if (rec.attrib & _A_SUBDIR) {
                char bracketed[sizeof name + 2];
                snprintf(bracketed, sizeof bracketed, "[%s]", name);
                // A directory appears in brackets, as in [WINDOWS]. The entry "." is left out,
                // while ".." is kept as the way up.
                if ((attrs & DDL_DIRECTORY) && strcmp(name, ".") != 0 && !add(bracketed))
                    return last;
                continue;
            }
            bool special = (rec.attrib & (_A_HIDDEN | _A_SYSTEM)) != 0;
            // Without DDL_EXCLUSIVE ordinary files are taken, read-only and archive ones included,
            // and hidden or system files need their bit in attrs. With it, a file must have one of
            // the requested attributes. The test relies on the DDL_ and _A_ bits having the same
            // values.
            bool take = (!exclusive && !special) || (rec.attrib & file_bits);
            if (want_files && take && !add(name))
                return last;
        }
    }
    if (attrs & DDL_DRIVES) {
        for (int d = 0; d < 26; ++d) {
            // Skips letters that stand for no usable drive.
            if (GetDriveType(d) <= DRIVE_NO_ROOT_DIR)
                continue;
            char text[] = "[-a-]";
            // d = 2 gives "[-c-]".
            text[2] = static_cast<char>('a' + d);
            if (!add(text))
                return last;
        }
    }
    return last;
}

// ---------------------------------------------------------------------------
// Heights
// ---------------------------------------------------------------------------
int font_height(HFONT font)
{
    // Measures with a screen dc, so no window is needed. The font is put back before the dc is
    // released, and the result is limited to what an item height may be.
    HDC dc = GetDC(nullptr);
    if (!dc)
        return 16;
    HGDIOBJ old = SelectObject(dc, font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return std::clamp(static_cast<int>(tm.tmHeight), 1, kMaxItemHeight);
}

// The window height that shows a whole number of items (unchanged when not even
// one item fits, or with LBS_NOINTEGRALHEIGHT).
int integral_height(const ListBox& lb, const Window* w, int cy)
{
    if (lb.style & LBS_NOINTEGRALHEIGHT)
        return cy;
    RECT in = nonclient_insets(w->style, w->ex_style, false, true);
    // Works on the client part: for cy 104 with 1 pixel of border above and below, the client is
    // 102; with items of 16 the remainder 6 is cut off, giving 98. Applied again, 98 stays 98.
    int client = cy - in.top - in.bottom;
    int h = std::max(1, lb.item_height);
    return client > h ? cy - client % h : cy;
}

// Shrinks the window to a whole number of items after the item height changed.
void apply_integral_height(HWND self)
{
    ListBox* lb = list_of(self);
    Window* w = window_from(self);
    if (!lb || !w)
        return;
    int cy = w->window_rect.bottom - w->window_rect.top;
    int fit = integral_height(*lb, w, cy);
    // Only the size changes; the zero position is ignored because of SWP_NOMOVE.
    if (fit != cy)
        set_window_pos(self, nullptr, 0, 0, w->window_rect.right - w->window_rect.left, fit,
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// ---------------------------------------------------------------------------
// Message handlers
// ---------------------------------------------------------------------------
LRESULT on_create(HWND self, ListBox& lb, UINT, WPARAM, LPARAM lp)
{
    auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lp);
    Window* w = window_from(self);
    lb.self = self;
    lb.parent = cs ? cs->hwndParent : nullptr;
    lb.id = static_cast<UINT>(w->id);
    // The low 16 bits hold the list box styles; the general window styles above them are not
    // needed here.
    lb.style = w->style & 0xFFFF;
    if (lb.style & LBS_OWNERDRAWVARIABLE)  // drawn as fixed: one height for all
        lb.style = (lb.style & ~LBS_OWNERDRAWVARIABLE) | LBS_OWNERDRAWFIXED;
    lb.wants_vscroll = (w->style & WS_VSCROLL) != 0;
    // LBS_NOREDRAW starts the list as if WM_SETREDRAW had switched drawing off.
    lb.redraw = !(lb.style & LBS_NOREDRAW);
    lb.item_height = font_height(nullptr);
    if (lb.owner_draw() && window_from(lb.parent)) {
        // The parent gets the system font's height as a proposal and may change it. Its answer is
        // brought into 1 to 255, because zero would break the divisions by the height.
        MEASUREITEMSTRUCT mis{};
        mis.CtlType = ODT_LISTBOX;
        mis.CtlID = lb.id;
        mis.itemWidth = static_cast<UINT>(std::max<LONG>(0, client_of(self).right));
        mis.itemHeight = static_cast<UINT>(lb.item_height);
        send(lb.parent, WM_MEASUREITEM, lb.id, reinterpret_cast<LPARAM>(&mis));
        ListBox* again = list_of(self);
        // The parent destroyed the list while measuring; -1 from WM_CREATE makes the creation
        // fail.
        if (!again)
            return -1;
        again->item_height = std::clamp(static_cast<int>(mis.itemHeight), 1, kMaxItemHeight);
    }
    if (ListBox* again = list_of(self))
        update_scroll_bar(*again);
    // Comes after the item height is settled, since the rounding depends on it.
    apply_integral_height(self);
    return 0;
}

LRESULT on_destroy(HWND self, ListBox&, UINT, WPARAM, LPARAM)
{
    // Gives the owner its WM_DELETEITEM messages while the state still exists.
    reset_content(self);
    return 0;
}

LRESULT on_paint(HWND self, ListBox& lb0, UINT, WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(self, &ps);
    if (!dc)
        return 0;
    // With drawing off, BeginPaint and EndPaint still run; otherwise the area would stay invalid
    // and WM_PAINT would keep coming.
    if (lb0.redraw) {
        HBRUSH background = prepare_dc(lb0, dc);
        RECT c = client_of(self);
        int bottom = 0;
        // Looks the list up for each row, because an owner-drawn row calls the parent, which can
        // change or destroy the list.
        for (int i = list_of(self) ? list_of(self)->top : 0;; ++i) {
            ListBox* lb = list_of(self);
            if (!lb || !shown(*lb, i))
                break;
            RECT r = item_rect(*lb, i), clip;
            // Recorded for rows outside the paint area too, so that the fill below starts under
            // the last item.
            bottom = r.bottom;
            if (!IntersectRect(&clip, &r, &ps.rcPaint))
                continue;
            if (lb->owner_draw()) {
                if (!owner_draw_item(self, dc, i, ODA_DRAWENTIRE))
                    break;
            } else {
                plain_draw_item(*lb, dc, i, background);
            }
        }
        if (ListBox* lb = list_of(self)) {
            // Fills what the items leave uncovered, as WM_ERASEBKGND does not paint it.
            RECT rest{0, bottom, c.right, c.bottom};
            if (rest.top < rest.bottom)
                FillRect(dc, &rest, background);
            if (lb->count() == 0 && lb->focused && lb->owner_draw())
                owner_draw_item(self, dc, -1, ODA_FOCUS);
        }
    }
    // The window may have been destroyed by the parent during the drawing.
    if (window_from(self))
        EndPaint(self, &ps);
    return 0;
}

LRESULT on_erasebkgnd(HWND, ListBox&, UINT, WPARAM, LPARAM) { return 1; }

LRESULT on_setfocus(HWND self, ListBox& lb, UINT, WPARAM, LPARAM)
{
    // Set before the redraw, which reads it to decide whether to show the focus. An empty list
    // passes -1.
    lb.focused = true;
    redraw_item(self, lb.count() ? lb.caret : -1, ODA_FOCUS);
    notify(self, LBN_SETFOCUS);
    return 0;
}

LRESULT on_killfocus(HWND self, ListBox& lb, UINT, WPARAM, LPARAM)
{
    lb.focused = false;
    if (lb.tracking) {
        // Cleared first, so no further mouse movement is treated as a drag while the capture is
        // given up.
        lb.tracking = false;
        if (GetCapture() == self)
            ReleaseCapture();
    }
    if (ListBox* again = list_of(self))
        redraw_item(self, again->count() ? again->caret : -1, ODA_FOCUS);
    notify(self, LBN_KILLFOCUS);
    return 0;
}

// The item under a client y, clamped to the items when clamp is set; -1 for none.
int item_at(const ListBox& lb, int y, bool clamp)
{
    if (lb.count() == 0)
        return -1;
    // With top 3 and height 16, y 40 is item 5. A negative y gives the item above the top, so
    // dragging over the upper edge scrolls up one item per mouse move; plain division would round
    // -5 / 16 to 0 and stay at the top.
    int64_t i = y < 0 ? lb.top - 1 : lb.top + int64_t(y) / lb.item_height;
    if (!clamp && (y < 0 || i >= lb.count()))
        return -1;
    // Brings a point below the last item back to the last item while dragging.
    return static_cast<int>(std::clamp<int64_t>(i, 0, lb.count() - 1));
}

LRESULT on_lbuttondown(HWND self, ListBox& lb, UINT msg, WPARAM wp, LPARAM lp)
{
    if (!lb.focused)
        SetFocus(self);
    // The focus change notifies the parent, so the list may be gone.
    ListBox* l = list_of(self);
    if (!l)
        return 0;
    int i = item_at(*l, GET_Y_LPARAM(lp), false);
    bool changed = false;
    if (i >= 0) {
        // A click toggles the item in a multiple-selection list, and with Ctrl in an extended one,
        // where it also becomes the anchor. Other clicks select through move_to, with Shift
        // extending from the anchor.
        if (l->multiple()) {
            set_caret(self, i);
            changed = set_item_selected(self, i, !l->items[static_cast<size_t>(i)].selected);
        } else if (l->extended() && (wp & MK_CONTROL)) {
            set_caret(self, i);
            l->anchor = i;
            changed = set_item_selected(self, i, !l->items[static_cast<size_t>(i)].selected);
        } else {
            changed = move_to(self, i, static_cast<unsigned>(wp & MK_SHIFT));
        }
    }
    if (!(l = list_of(self)))
        return 0;
    // Starts the record for this press; on_mousemove adds to it and on_lbuttonup reports it.
    l->changed_while_tracking = changed;
    l->tracking = true;
    SetCapture(self);
    // Sent last because the parent often closes a dialog in response, destroying the list.
    if (msg == WM_LBUTTONDBLCLK)
        notify(self, LBN_DBLCLK);
    return 0;
}

LRESULT on_mousemove(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    // Dragging does nothing in a multiple-selection list, or with Ctrl in an extended one: there
    // the click has already toggled its item.
    if (!lb.tracking || lb.multiple() || (lb.extended() && (wp & MK_CONTROL)))
        return 0;
    int i = item_at(lb, GET_Y_LPARAM(lp), true);
    if (i < 0)
        return 0;
    // In extended selection a drag acts like Shift, so the range grows from the item first
    // pressed.
    bool changed = move_to(self, i, lb.extended() ? MK_SHIFT : 0);
    if (ListBox* l = list_of(self))
        l->changed_while_tracking |= changed;
    return 0;
}

LRESULT on_lbuttonup(HWND self, ListBox& lb, UINT, WPARAM, LPARAM)
{
    if (!lb.tracking)
        return 0;
    lb.tracking = false;
    // Read and cleared before the capture is released, and the parent is notified at the very end,
    // so lb is not used after code that might destroy it.
    bool changed = lb.changed_while_tracking;
    lb.changed_while_tracking = false;
    if (GetCapture() == self)
        ReleaseCapture();
    if (changed)
        notify(self, LBN_SELCHANGE);
    return 0;
}

// The press ends here without a notification, so a later button release is ignored.
LRESULT on_capturechanged(HWND, ListBox& lb, UINT, WPARAM, LPARAM)
{
    lb.tracking = false;
    return 0;
}

LRESULT on_mousewheel(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    // Collects small movements: two deltas of 80 make 160, which scrolls one notch of 120 and
    // keeps 40. A positive notch lowers the top index by 3.
    lb.wheel += GET_WHEEL_DELTA_WPARAM(wp);
    int notches = lb.wheel / WHEEL_DELTA;
    lb.wheel -= notches * WHEEL_DELTA;
    if (notches)
        set_top(lb, lb.top - notches * kWheelLines);
    return 0;
}

LRESULT on_keydown(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int n = lb.count();
    if (n == 0)
        return 0;
    int caret = std::clamp(lb.caret, 0, n - 1);
    // One row less than fits, so that a row of the old page stays in view.
    int page = std::max(1, visible_rows(lb) - 1);
    unsigned keys = (GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0) | (GetKeyState(VK_CONTROL) < 0 ? MK_CONTROL : 0);
    // In a single-selection list with nothing selected, the first arrow key selects the caret item
    // instead of stepping past it.
    bool none_selected = !lb.any_multi() && lb.selected < 0;
    int target;
    switch (wp) {
    case VK_UP: target = none_selected ? caret : caret - 1; break;
    case VK_DOWN: target = none_selected ? caret : caret + 1; break;
    case VK_PRIOR: target = caret - page; break;
    case VK_NEXT: target = caret + page; break;
    case VK_HOME: target = 0; break;
    case VK_END: target = n - 1; break;
    case VK_SPACE: {
        bool changed = false;
        // Space toggles the caret item in a multiple-selection list. In an extended one it selects
        // that item alone, or toggles it when Ctrl is down.
        if (lb.multiple())
            changed = set_item_selected(self, caret, !lb.items[static_cast<size_t>(caret)].selected);
        else if (lb.extended()) {
            lb.anchor = caret;
            changed = (keys & MK_CONTROL) ? set_item_selected(self, caret, !lb.items[static_cast<size_t>(caret)].selected)
                                          : select_range_only(self, caret, caret);
        }
        if (changed)
            notify(self, LBN_SELCHANGE);
        return 0;
    }
    default: return 0;
    }
    // Steps past either end stop at the first or last item.
    target = std::clamp(target, 0, n - 1);
    // True only when the selection changed, so moving just the caret sends no notification.
    if (move_to(self, target, keys))
        notify(self, LBN_SELCHANGE);
    return 0;
}

LRESULT on_char(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    char ch = static_cast<char>(wp);
    // Control characters and the space are left to on_keydown.
    if (!lb.keeps_strings() || lb.count() == 0 || static_cast<unsigned char>(ch) <= ' ')
        return 0;
    char text[2] = {ch, 0};
    // Searching after the caret makes a repeated letter go through its matches. With Apple,
    // Avocado, Bean and the caret on Apple, "a" goes to Avocado and a second "a" back to Apple.
    LRESULT i = find_item(lb, lb.caret, reinterpret_cast<LPARAM>(text), false);
    if (i >= 0 && move_to(self, static_cast<int>(i), 0))
        notify(self, LBN_SELCHANGE);
    return 0;
}

LRESULT on_vscroll(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    // The 16-bit convention has the code in wParam and the position in lParam; the 32-bit one
    // packs both into wParam.
    UINT code = speaks_16bit() ? static_cast<UINT>(wp) : LOWORD(wp);
    int pos = speaks_16bit() ? LOWORD(lp) : HIWORD(wp);
    int page = std::max(1, visible_rows(lb) - 1);
    int top = lb.top;
    switch (code) {
    case SB_LINEUP: top -= 1; break;
    case SB_LINEDOWN: top += 1; break;
    case SB_PAGEUP: top -= page; break;
    case SB_PAGEDOWN: top += page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: top = pos; break;
    case SB_TOP: top = 0; break;
    case SB_BOTTOM: top = lb.count(); break;
    default: return 0;
    }
    // Paints at once, so the items keep up while the thumb is dragged.
    if (set_top(lb, top))
        UpdateWindow(self);
    return 0;
}

LRESULT on_size(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    // The number of rows depends on the client height, so the range and perhaps the top index
    // change with it.
    update_scroll_bar(lb);
    invalidate(lb);
    if (window_from(self))
        DefWindowProcA(self, WM_SIZE, wp, lp);
    return 0;
}

LRESULT on_windowposchanging(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    auto* pos = reinterpret_cast<WINDOWPOS*>(lp);
    Window* w = window_from(self);
    // Rounds the proposed height before it takes effect, unless the size is not changing.
    if (pos && w && !(pos->flags & SWP_NOSIZE))
        pos->cy = integral_height(lb, w, pos->cy);
    if (window_from(self))
        DefWindowProcA(self, WM_WINDOWPOSCHANGING, wp, lp);
    return 0;
}

LRESULT on_setfont(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    lb.font = reinterpret_cast<HFONT>(wp);
    // An owner-drawn list keeps the height its parent gave it. For others a new font changes the
    // row height and so perhaps the window height.
    if (!lb.owner_draw()) {
        lb.item_height = font_height(lb.font);
        apply_integral_height(self);
    }
    if (ListBox* l = list_of(self)) {
        update_scroll_bar(*l);
        if (LOWORD(lp))
            invalidate(*l);
    }
    return 0;
}

LRESULT on_getfont(HWND, ListBox& lb, UINT, WPARAM, LPARAM) { return reinterpret_cast<LRESULT>(lb.font); }

LRESULT on_setredraw(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    bool on = wp != 0;
    if (on == lb.redraw)
        return 0;
    // Must be set before the calls below, which do nothing while drawing is off. They catch up on
    // the bar, its position and the content after changes made meanwhile.
    lb.redraw = on;
    if (on) {
        update_scroll_bar(lb);
        if (lb.wants_vscroll)
            SetScrollPos(lb.self, SB_VERT, lb.top, TRUE);
        invalidate(lb);
    }
    return 0;
}

LRESULT on_getdlgcode(HWND, ListBox&, UINT, WPARAM, LPARAM) { return kDlgCode; }

LRESULT on_enable(HWND, ListBox& lb, UINT, WPARAM, LPARAM)
{
    invalidate(lb);
    return 0;
}

// List box messages.
LRESULT lb_addstring(HWND self, ListBox& lb, UINT, WPARAM, LPARAM lp)
{
    return insert_item(self, -1, lp, (lb.style & LBS_SORT) != 0);
}

LRESULT lb_insertstring(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    // -1 appends, and an index equal to the count is allowed for the same place. The list is not
    // sorted, even with LBS_SORT.
    int i = index_arg(wp);
    if (i < -1 || i > lb.count())
        return LB_ERR;
    return insert_item(self, i, lp, false);
}

LRESULT lb_deletestring(HWND self, ListBox&, UINT, WPARAM wp, LPARAM) { return delete_item(self, index_arg(wp)); }

LRESULT lb_resetcontent(HWND self, ListBox&, UINT, WPARAM, LPARAM)
{
    reset_content(self);
    return LB_OKAY;
}

LRESULT lb_getcount(HWND, ListBox& lb, UINT, WPARAM, LPARAM) { return lb.count(); }

LRESULT lb_getcursel(HWND, ListBox& lb, UINT, WPARAM, LPARAM)
{
    // With several items selected there is no single answer, so the caret index is given.
    if (lb.any_multi())
        return lb.count() ? lb.caret : LB_ERR;
    return lb.selected >= 0 ? lb.selected : LB_ERR;
}

LRESULT lb_setcursel(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    if (lb.any_multi())
        return LB_ERR;
    int i = index_arg(wp);
    // Clearing the selection answers LB_ERR even though it worked.
    if (i == -1) {
        select_single(self, -1);
        return LB_ERR;
    }
    if (!lb.valid(i))
        return LB_ERR;
    // Scrolls the item into view and moves the caret too. The result is ignored because messages
    // cause no LBN_SELCHANGE.
    move_to(self, i, 0);
    return i;
}

LRESULT lb_getsel(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    return lb.is_selected(i) ? 1 : 0;
}

LRESULT lb_setsel(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    if (!lb.any_multi())
        return LB_ERR;
    // Here the index is in lParam and wParam says on or off. Index -1 means all items.
    int i = index_arg(static_cast<uintptr_t>(lp));
    if (i != -1 && !lb.valid(i))
        return LB_ERR;
    if (i != -1) {
        set_item_selected(self, i, wp != 0);
        return LB_OKAY;
    }
    for (int k = 0; list_of(self) && k < list_of(self)->count(); ++k)
        set_item_selected(self, k, wp != 0);
    return LB_OKAY;
}

LRESULT lb_getselcount(HWND, ListBox& lb, UINT, WPARAM, LPARAM)
{
    if (!lb.any_multi())
        return LB_ERR;
    return std::count_if(lb.items.begin(), lb.items.end(), [](const Item& it) { return it.selected; });
}

LRESULT lb_getselitems(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    if (!lb.any_multi())
        return LB_ERR;
    int room = index_arg(wp);
    auto* out = reinterpret_cast<int*>(lp);
    // A null buffer is accepted only with room for 0 items.
    if (room < 0 || (room > 0 && !out))
        return LB_ERR;
    int n = 0;
    // Stops when the buffer is full; the indexes come out in ascending order.
    for (int i = 0; i < lb.count() && n < room; ++i)
        if (lb.items[static_cast<size_t>(i)].selected)
            out[n++] = i;
    return n;
}

LRESULT lb_gettext(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    int i = index_arg(wp);
    auto* out = reinterpret_cast<char*>(lp);
    if (!lb.valid(i) || !out)
        return LB_ERR;
    if (!lb.keeps_strings()) {
        // Without strings the caller receives the item's value, so the buffer must hold a
        // ULONG_PTR.
        memcpy(out, &lb.items[static_cast<size_t>(i)].data, sizeof(ULONG_PTR));
        return sizeof(ULONG_PTR);
    }
    const Item& item = lb.items[static_cast<size_t>(i)];
    // Copies the terminator as well. The buffer size is not passed, so the caller must provide one
    // byte more than LB_GETTEXTLEN reports.
    memcpy(out, item.text, item.length + 1);
    return static_cast<LRESULT>(item.length);
}

LRESULT lb_gettextlen(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    return lb.keeps_strings() ? static_cast<LRESULT>(lb.items[static_cast<size_t>(i)].length) : sizeof(ULONG_PTR);
}

LRESULT lb_getitemdata(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    return static_cast<LRESULT>(lb.items[static_cast<size_t>(i)].data);
}

LRESULT lb_setitemdata(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    // In a list without strings this is the same field that LB_ADDSTRING filled, so it also
    // changes what LB_FINDSTRING and LB_GETTEXT see.
    lb.items[static_cast<size_t>(i)].data = static_cast<ULONG_PTR>(lp);
    return LB_OKAY;
}

LRESULT lb_gettopindex(HWND, ListBox& lb, UINT, WPARAM, LPARAM) { return lb.top; }

LRESULT lb_settopindex(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    // The index may be limited: with 20 items and 6 rows, asking for 18 shows 14 at the top.
    set_top(lb, i);
    return LB_OKAY;
}

LRESULT lb_findstring(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp) { return find_item(lb, index_arg(wp), lp, false); }
LRESULT lb_findstringexact(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp) { return find_item(lb, index_arg(wp), lp, true); }

LRESULT lb_selectstring(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    if (lb.any_multi())
        return LB_ERR;
    LRESULT i = find_item(lb, index_arg(wp), lp, false);
    // The index found is returned whether or not the selection changed.
    if (i >= 0)
        move_to(self, static_cast<int>(i), 0);
    return i;
}

LRESULT lb_getitemheight(HWND, ListBox& lb, UINT, WPARAM, LPARAM) { return lb.item_height; }

LRESULT lb_setitemheight(HWND self, ListBox& lb, UINT, WPARAM, LPARAM lp)
{
    // Only the low word counts, and a height outside 1 to 255 is refused with nothing changed.
    int h = LOWORD(lp);
    if (h <= 0 || h > kMaxItemHeight)
        return LB_ERR;
    lb.item_height = h;
    apply_integral_height(self);
    // Resizing the window may run other code, so the list is looked up before its bar and content
    // are brought up to date.
    if (ListBox* l = list_of(self)) {
        update_scroll_bar(*l);
        invalidate(*l);
    }
    return LB_OKAY;
}

LRESULT lb_getitemrect(HWND, ListBox& lb, UINT, WPARAM wp, LPARAM lp)
{
    int i = index_arg(wp);
    auto* out = reinterpret_cast<RECT*>(lp);
    if (!lb.valid(i) || !out)
        return LB_ERR;
    *out = item_rect(lb, i);
    return LB_OKAY;
}

LRESULT lb_getcaretindex(HWND, ListBox& lb, UINT, WPARAM, LPARAM) { return lb.count() ? lb.caret : LB_ERR; }

LRESULT lb_setcaretindex(HWND self, ListBox& lb, UINT, WPARAM wp, LPARAM)
{
    int i = index_arg(wp);
    if (!lb.valid(i))
        return LB_ERR;
    // Scrolls first, so set_caret draws the focus at the row's final place. The selection stays as
    // it is.
    ensure_visible(lb, i);
    set_caret(self, i);
    return LB_OKAY;
}

LRESULT lb_dir(HWND self, ListBox&, UINT, WPARAM wp, LPARAM lp)
{
    return list_directory(self, LOWORD(wp), reinterpret_cast<const char*>(lp));
}

// Handlers run only with a live window and a ListBox state, so they do not test these on entry.
// Messages without a row, including WM_NCCREATE, go on to DefWindowProcA.
constexpr MessageRow<ListBox> kListBoxTable[] = {
    {WM_CREATE, on_create},
    {WM_DESTROY, on_destroy},
    {WM_PAINT, on_paint},
    {WM_ERASEBKGND, on_erasebkgnd},
    {WM_SETFOCUS, on_setfocus},
    {WM_KILLFOCUS, on_killfocus},
    {WM_LBUTTONDOWN, on_lbuttondown},
    {WM_LBUTTONDBLCLK, on_lbuttondown},
    {WM_MOUSEMOVE, on_mousemove},
    {WM_LBUTTONUP, on_lbuttonup},
    {WM_CAPTURECHANGED, on_capturechanged},
    {WM_MOUSEWHEEL, on_mousewheel},
    {WM_KEYDOWN, on_keydown},
    {WM_CHAR, on_char},
    {WM_VSCROLL, on_vscroll},
    {WM_SIZE, on_size},
    {WM_WINDOWPOSCHANGING, on_windowposchanging},
    {WM_SETFONT, on_setfont},
    {WM_GETFONT, on_getfont},
    {WM_SETREDRAW, on_setredraw},
    {WM_GETDLGCODE, on_getdlgcode},
    {WM_ENABLE, on_enable},
    {LB_ADDSTRING, lb_addstring},
    {LB_INSERTSTRING, lb_insertstring},
    {LB_DELETESTRING, lb_deletestring},
    {LB_RESETCONTENT, lb_resetcontent},
    {LB_GETCOUNT, lb_getcount},
    {LB_GETCURSEL, lb_getcursel},
    {LB_SETCURSEL, lb_setcursel},
    {LB_GETSEL, lb_getsel},
    {LB_SETSEL, lb_setsel},
    {LB_GETSELCOUNT, lb_getselcount},
    {LB_GETSELITEMS, lb_getselitems},
    {LB_GETTEXT, lb_gettext},
    {LB_GETTEXTLEN, lb_gettextlen},
    {LB_GETITEMDATA, lb_getitemdata},
    {LB_SETITEMDATA, lb_setitemdata},
    {LB_GETTOPINDEX, lb_gettopindex},
    {LB_SETTOPINDEX, lb_settopindex},
    {LB_FINDSTRING, lb_findstring},
    {LB_FINDSTRINGEXACT, lb_findstringexact},
    {LB_SELECTSTRING, lb_selectstring},
    {LB_GETITEMHEIGHT, lb_getitemheight},
    {LB_SETITEMHEIGHT, lb_setitemheight},
    {LB_GETITEMRECT, lb_getitemrect},
    {LB_GETCARETINDEX, lb_getcaretindex},
    {LB_SETCARETINDEX, lb_setcaretindex},
    {LB_DIR, lb_dir},
};

}  // namespace

void register_listbox_class()
{
    WNDCLASSA wc{};
    // Without CS_DBLCLKS no WM_LBUTTONDBLCLK would arrive, and so no LBN_DBLCLK would be sent.
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = control_proc<ListBox, kListBoxTable>;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "ListBox";
    RegisterClassA(&wc);
}

}  // namespace winplat::user
