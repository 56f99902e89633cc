// Menu tracking: the modal loop that runs while a menu bar, the system menu or
// a TrackPopupMenu popup is in use, with its mouse and keyboard handling, the
// popup windows, and DefWindowProc's part (the menu keys, clicks on the bar).
//
// Tracking runs as a modal loop of the window layer that takes every mouse and
// keyboard message for itself and dispatches the rest. Mouse messages are
// judged by their screen point, whichever window they were addressed to.
// While it runs:
//  - the bar level holds the bar's items and, in front of the first one, the
//    system menu (when the window has one); Left and Right move along it,
//    wrapping, and open the new item's popup when one was open;
//  - each open popup is an undecorated top-level window owned by the menu's
//    window; keyboard opening highlights its first item, mouse opening none;
//  - a grayed or disabled item can be highlighted but not chosen, and its
//    popup does not open; choosing one leaves the menu open;
//  - a chosen item ends tracking; its WM_COMMAND (or WM_SYSCOMMAND from the
//    system menu) is posted after the closing WM_MENUSELECT and WM_EXITMENULOOP.
#include <algorithm>
#include <cctype>

#include "kernel/handle_table.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// register_popup_class ties this name to popup_proc, and show_popup creates its windows from it,
// so the class has to be registered before a popup can open.
constexpr const char* kPopupClass = "#32768";
constexpr int kNone = -1;
// Differs from -1 and from the item positions, which start at 0, so bar_sel can hold any of them.
constexpr int kSysItem = -2;  // the bar level's system-menu entry
constexpr int kBarLevel = -1;

enum class Source { Mouse, Keyboard };

// Holds handles instead of pointers: the program can destroy a menu or window while it handles a
// message, so each use looks the handle up again.
struct Level {
    HMENU menu = nullptr;
    HWND window = nullptr;  // the popup window showing it
    bool sys = false;       // the system menu
};

// The state of one run of tracking. It lives on the stack of track, which fills it in, lets the
// loop's handlers change it and acts on the choice once the loop is over.
struct Tracker {
    HWND owner = nullptr;
    bool has_bar = false;     // the window's menu bar is tracked (else one popup)
    HMENU bar = nullptr;
    HMENU sys = nullptr;      // the system menu, when the window has one
    int bar_sel = kNone;      // index on the bar level, or kSysItem
    // Outermost popup first; each further level was opened from an item of the level before it.
    std::vector<Level> popups;
    ModalLoop loop;
    bool chosen = false;
    UINT chosen_id = 0;
    bool chosen_sys = false;
    POINT chosen_pt{};
    bool by_mouse = false;    // the choice was a click
    UINT tpm_flags = 0;
    bool popup_mode = false;  // TrackPopupMenu: no bar level
};

// Points at the Tracker on the stack of the running track call, and is null otherwise. The
// functions that start tracking test it, so two menus are never tracked at once.
Tracker* g_tracker = nullptr;
bool g_alt_alone = false;  // Alt went down and nothing else since
bool g_f10_down = false;

// Asked again after messages are sent to the owner, because its handler may have destroyed the
// window.
bool owner_alive(Tracker& t) { return IsWindow(t.owner) != FALSE; }

// Only asks the loop to finish. Popups, highlight and closing messages are dealt with in track
// after the loop, so handlers should return soon after calling this.
void end(Tracker& t) { end_modal_loop(t.loop, 0); }

// Builds the flags for WM_MENUSELECT. MF_HILITE is always in: a grayed item picked with the mouse
// gives MF_GRAYED, MF_HILITE and MF_MOUSESELECT together.
UINT item_flags(const MenuEntry& e, bool sys, Source source)
{
    UINT f = (e.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK |
                         MF_MENUBREAK | MF_HELP)) |
             MF_HILITE;
    if (sys)
        f |= MF_SYSMENU;
    if (source == Source::Mouse)
        f |= MF_MOUSESELECT;
    return f;
}

// Selectable items can be highlighted, usable ones can also be chosen or opened. A grayed item is
// the first but not the second.
bool selectable(const MenuEntry& e) { return !(e.flags & MF_SEPARATOR); }
bool usable(const MenuEntry& e) { return !(e.flags & (MF_SEPARATOR | MF_GRAYED | MF_DISABLED)); }

void repaint_popup(const Level& l)
{
    if (IsWindow(l.window)) {
        InvalidateRect(l.window, nullptr, TRUE);
        // Paints at once instead of when the queue runs empty, so the highlight keeps up with the
        // pointer.
        UpdateWindow(l.window);
    }
}

// Closes from the innermost popup outwards until level popups are left: level 0 closes all, level
// 1 keeps the first.
void close_popups_from(Tracker& t, size_t level)
{
    while (t.popups.size() > level) {
        Level l = t.popups.back();
        // The level leaves the stack before its window is destroyed, so code that runs during the
        // destruction no longer finds it there.
        t.popups.pop_back();
        if (Menu* m = menu_from(l.menu)) {
            m->hilite = -1;
            m->shown_in = nullptr;
        }
        if (IsWindow(l.window))
            DestroyWindow(l.window);
    }
}

void set_bar_hilite(Tracker& t, int index)
{
    if (!t.has_bar)
        return;
    if (Menu* m = menu_from(t.bar)) {
        m->hilite = index;
        DrawMenuBar(t.owner);
    }
}

// Shows popup at a screen point (moved to stay on the screen) as level t.popups.size().
bool show_popup(Tracker& t, HMENU popup, bool sys, POINT at, int avoid_left)
{
    SIZE size;
    popup_layout(popup, &size);
    RECT screen = screen_rect();
    // A submenu that would cross the right edge goes to the left of its parent, others are only
    // pushed back. On a screen 640 wide, a popup of width 100 at x 600 moves to 400 when
    // avoid_left is 500, and to 540 when it is -1.
    if (at.x + size.cx > screen.right)
        at.x = avoid_left >= 0 ? std::max<int>(0, avoid_left - size.cx) : std::max<int>(0, screen.right - size.cx);
    if (at.y + size.cy > screen.bottom)
        at.y = std::max<int>(0, screen.bottom - size.cy);
    at.x = std::max<int>(at.x, 0);
    at.y = std::max<int>(at.y, 0);
    HWND w = CreateWindowExA(WS_EX_TOPMOST, kPopupClass, "", WS_POPUP | WS_BORDER, at.x, at.y, size.cx, size.cy,
                             t.owner, nullptr, nullptr, nullptr);
    if (!w)
        return false;
    // Has to be set before the window is shown: UpdateWindow paints at once, and popup_proc reads
    // the menu to draw from here.
    SetWindowLongPtrA(w, GWLP_USERDATA, static_cast<LONG_PTR>(handle_value(popup)));
    if (Menu* m = menu_from(popup)) {
        m->hilite = -1;
        m->shown_in = w;
    }
    t.popups.push_back(Level{popup, w, sys});
    // Shown without activation, so the owner stays the active window while its menu is open.
    ShowWindow(w, SW_SHOWNOACTIVATE);
    UpdateWindow(w);
    return true;
}

void select_popup_item(Tracker& t, size_t level, int index, Source source)
{
    if (level >= t.popups.size())
        return;
    // Deeper popups belong to the item highlighted before, so they close before the highlight
    // moves.
    close_popups_from(t, level + 1);
    Level l = t.popups[level];
    Menu* m = menu_from(l.menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    m->hilite = index;
    repaint_popup(l);
    const MenuEntry e = m->items[static_cast<size_t>(index)];
    // An item that opens a popup is reported by its position, a plain item by its command id.
    send_menuselect(t.owner, e.popup ? static_cast<UINT>(index) : e.id, e.popup, item_flags(e, l.sys, source),
                    l.menu);
}

// The first (or, going up, last) selectable item from index on in direction step, wrapping.
int next_selectable(HMENU menu, int from, int step)
{
    Menu* m = menu_from(menu);
    if (!m || m->items.empty())
        return -1;
    int n = static_cast<int>(m->items.size());
    int i = from;
    // At most n steps, the last of which comes back to a valid start, so a menu of separators
    // alone ends with -1 instead of looping forever.
    for (int k = 0; k < n; ++k) {
        // The double remainder keeps the index in range for negative steps: with 3 items, going up
        // from 0 gives (-1 + 3) % 3 = 2. Starting from -1 with step 1 tries item 0 first.
        i = ((i + step) % n + n) % n;
        if (selectable(m->items[static_cast<size_t>(i)]))
            return i;
    }
    return -1;
}

void open_submenu(Tracker& t, size_t level, int index, Source source)
{
    if (level >= t.popups.size())
        return;
    Level l = t.popups[level];
    Menu* m = menu_from(l.menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    // A copy, because the handler of WM_INITMENUPOPUP may change the item list, and a reference
    // into it would then dangle.
    MenuEntry e = m->items[static_cast<size_t>(index)];
    if (!e.popup || !usable(e) || !menu_from(e.popup))
        return;
    // Without this, asking again for the open submenu would close and rebuild it.
    if (t.popups.size() > level + 1 && t.popups[level + 1].menu == e.popup)
        return;  // already open
    close_popups_from(t, level + 1);
    // Sent before the popup is measured and shown, so the program can still add, gray or check
    // items in it.
    send(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(e.popup), MAKELPARAM(index, l.sys ? 1 : 0));
    if (!owner_alive(t) || !menu_from(e.popup))
        return end(t);
    RECT wr;
    GetWindowRect(l.window, &wr);
    // Laid out after the message, since the handler may have changed this menu as well.
    std::vector<RECT> rects = popup_layout(l.menu, nullptr);
    int top = static_cast<size_t>(index) < rects.size() ? rects[static_cast<size_t>(index)].top : 0;
    // The submenu overlaps its parent by one pixel and starts at the height of its item. The
    // parent's left edge is where it goes when there is no room on the right.
    if (!show_popup(t, e.popup, l.sys, POINT{wr.right - 1, wr.top + top}, wr.left))
        return;
    if (source == Source::Keyboard)
        select_popup_item(t, t.popups.size() - 1, next_selectable(e.popup, -1, 1), source);
}

// Opens the popup of the bar level's selected item (the system menu for kSysItem).
void open_bar_popup(Tracker& t, Source source)
{
    HMENU popup = nullptr;
    bool sys = t.bar_sel == kSysItem;
    int index = 0;
    POINT at{};
    if (sys) {
        popup = t.sys;
        // Brings the items in line with the window's present state before the popup is measured.
        update_system_menu(t.owner, popup);
        RECT bar = bar_rect_on_screen(t.owner);
        Window* w = window_from(t.owner);
        RECT content = w ? content_rect(w) : RECT{};
        at = t.has_bar ? POINT{bar.left, bar.top} : POINT{content.left, content.top};
    } else {
        Menu* b = menu_from(t.bar);
        if (!b || t.bar_sel < 0 || static_cast<size_t>(t.bar_sel) >= b->items.size())
            return;
        const MenuEntry& e = b->items[static_cast<size_t>(t.bar_sel)];
        if (!e.popup || !usable(e))
            return;
        // The popup and index are copied out of the entry here, because e must not be used after
        // the message below has let the program change the bar.
        popup = e.popup;
        index = t.bar_sel;
        RECT bar = bar_rect_on_screen(t.owner);
        std::vector<RECT> rects = bar_layout(t.bar, bar.right - bar.left);
        at = POINT{bar.left + rects[static_cast<size_t>(index)].left, bar.bottom};
    }
    if (!menu_from(popup))
        return;
    send(t.owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, sys ? 1 : 0));
    if (!owner_alive(t) || !menu_from(popup))
        return end(t);
    if (!show_popup(t, popup, sys, at, -1))
        return;
    // Level 0 is the popup just shown: select_bar closes the old ones first, and choose_bar_item
    // comes here only when none is open.
    if (source == Source::Keyboard)
        select_popup_item(t, 0, next_selectable(popup, -1, 1), source);
}

// Makes index the selected entry of the bar level. The old popups close first, then WM_MENUSELECT
// goes out, and only then does the new popup open with its WM_INITMENUPOPUP.
void select_bar(Tracker& t, int index, bool open, Source source)
{
    close_popups_from(t, 0);
    t.bar_sel = index;
    // The system menu entry is not an item of the bar, so selecting it clears the bar's highlight.
    set_bar_hilite(t, index >= 0 ? index : -1);
    UINT mouse = source == Source::Mouse ? MF_MOUSESELECT : 0;
    if (index == kSysItem) {
        send_menuselect(t.owner, 0, t.sys, MF_POPUP | MF_HILITE | MF_SYSMENU | mouse, t.sys);
    } else {
        Menu* b = menu_from(t.bar);
        if (!b || index < 0 || static_cast<size_t>(index) >= b->items.size())
            return;
        const MenuEntry e = b->items[static_cast<size_t>(index)];
        send_menuselect(t.owner, e.popup ? static_cast<UINT>(index) : e.id, e.popup, item_flags(e, false, source),
                        t.bar);
    }
    if (!owner_alive(t))
        return end(t);
    if (open)
        open_bar_popup(t, source);
}

// The bar level's entries in order: the system menu first, then the bar's items.
std::vector<int> bar_entries(const Tracker& t)
{
    std::vector<int> v;
    if (t.sys)
        v.push_back(kSysItem);
    // Separators are left out. With a system menu and a bar of item, separator, item the result is
    // -2, 0, 2.
    if (Menu* b = t.has_bar ? menu_from(t.bar) : nullptr)
        for (size_t i = 0; i < b->items.size(); ++i)
            if (selectable(b->items[i]))
                v.push_back(static_cast<int>(i));
    return v;
}

void move_along_bar(Tracker& t, int step)
{
    std::vector<int> v = bar_entries(t);
    // A TrackPopupMenu popup has neither bar nor system menu, so Left and Right do nothing here.
    if (v.empty())
        return;
    auto it = std::find(v.begin(), v.end(), t.bar_sel);
    int pos = it == v.end() ? 0 : static_cast<int>(it - v.begin());
    int n = static_cast<int>(v.size());
    // Wraps at both ends: with entries -2, 0, 1 and the system menu selected, a step of -1 leads
    // to position 2, which is item 1.
    int next = v[static_cast<size_t>(((pos + step) % n + n) % n)];
    // Read before select_bar, which closes the popups and would make this false.
    bool open = !t.popups.empty();
    select_bar(t, next, open, Source::Keyboard);
}

// Only notes the choice. track posts or returns the command after the menu has closed, so the
// program does not act on it while popups are still up.
void choose_command(Tracker& t, const MenuEntry& e, bool sys, Source source, POINT pt)
{
    t.chosen = true;
    t.chosen_id = e.id;
    t.chosen_sys = sys;
    t.by_mouse = source == Source::Mouse;
    t.chosen_pt = pt;
    end(t);
}

// Enter, a click or a mnemonic on an item of an open popup.
void choose_popup_item(Tracker& t, size_t level, int index, Source source, POINT pt)
{
    if (level >= t.popups.size())
        return;
    Level l = t.popups[level];
    Menu* m = menu_from(l.menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size())
        return;
    MenuEntry e = m->items[static_cast<size_t>(index)];
    // A separator, grayed or disabled item ends here without calling end, so the menu stays open.
    if (!usable(e))
        return;
    if (e.popup) {
        open_submenu(t, level, index, Source::Keyboard);
        return;
    }
    choose_command(t, e, l.sys, source, pt);
}

// Enter or a mnemonic on the bar level: open its popup, or choose a command on the bar itself.
void choose_bar_item(Tracker& t, int index)
{
    if (index == kSysItem) {
        // With a popup already open there is nothing to do, and the popup would otherwise be
        // stacked a second time.
        if (t.popups.empty())
            open_bar_popup(t, Source::Keyboard);
        return;
    }
    Menu* b = menu_from(t.bar);
    if (!b || index < 0 || static_cast<size_t>(index) >= b->items.size())
        return;
    MenuEntry e = b->items[static_cast<size_t>(index)];
    if (e.popup) {
        if (t.popups.empty())
            open_bar_popup(t, Source::Keyboard);
    } else if (usable(e)) {
        choose_command(t, e, false, Source::Keyboard, POINT{});
    }
}

// What lies under a screen point: a popup level and item, the bar and item, or nothing.
struct Hit {
    int level = kNone;  // popup level, kBarLevel for the bar, kNone outside
    int index = -1;
};

Hit hit_test(const Tracker& t, POINT pt)
{
    // Innermost first, because a submenu lies over the edge of its parent and has to win there.
    // The test before the decrement lets the unsigned counter stop after level 0.
    for (size_t k = t.popups.size(); k-- > 0;) {
        const Level& l = t.popups[k];
        RECT wr;
        if (!GetWindowRect(l.window, &wr) || !PtInRect(&wr, pt))
            continue;
        POINT c = pt;
        ScreenToClient(l.window, &c);
        std::vector<RECT> rects = popup_layout(l.menu, nullptr);
        for (size_t i = 0; i < rects.size(); ++i)
            if (PtInRect(&rects[i], c))
                return Hit{static_cast<int>(k), static_cast<int>(i)};
        // A point on the border still belongs to this popup, so the popups beneath it are not
        // tried.
        return Hit{static_cast<int>(k), -1};
    }
    if (t.has_bar) {
        RECT bar = bar_rect_on_screen(t.owner);
        if (PtInRect(&bar, pt)) {
            std::vector<RECT> rects = bar_layout(t.bar, bar.right - bar.left);
            POINT local{pt.x - bar.left, pt.y - bar.top};
            for (size_t i = 0; i < rects.size(); ++i)
                if (PtInRect(&rects[i], local))
                    return Hit{kBarLevel, static_cast<int>(i)};
            return Hit{kBarLevel, -1};
        }
    }
    return Hit{};
}

enum class MouseKind { Move, Down, Up };

void on_mouse(Tracker& t, MouseKind kind, POINT pt, bool button_held, bool right_button)
{
    Hit h = hit_test(t, pt);
    if (h.level >= 0) {
        size_t level = static_cast<size_t>(h.level);
        Menu* m = menu_from(t.popups[level].menu);
        if (!m)
            return;
        // Moves within the highlighted item do nothing, so WM_MENUSELECT is not repeated and an
        // open submenu stays when the pointer returns to its parent item.
        if (kind != MouseKind::Up && h.index >= 0 && m->hilite != h.index) {
            select_popup_item(t, level, h.index, Source::Mouse);
            open_submenu(t, level, h.index, Source::Mouse);
        }
        // A release of the right button chooses only where no bar is tracked, as in a popup of
        // TrackPopupMenu.
        if (kind == MouseKind::Up && h.index >= 0 && (!right_button || !t.has_bar))
            choose_popup_item(t, level, h.index, Source::Mouse, pt);
        return;
    }
    if (h.level == kBarLevel) {
        if (h.index < 0)
            return;
        if (kind == MouseKind::Down && h.index == t.bar_sel && !t.popups.empty()) {
            end(t);  // a click on the open item closes the menu
            return;
        }
        // Merely passing over the bar changes nothing while no popup is open and the left button
        // is up; otherwise the popup follows the pointer.
        if (kind == MouseKind::Down || (kind == MouseKind::Move && h.index != t.bar_sel &&
                                        (!t.popups.empty() || button_held)))
            select_bar(t, h.index, true, Source::Mouse);
        else if (kind == MouseKind::Up && h.index == t.bar_sel && t.popups.empty())
            choose_bar_item(t, h.index);
        return;
    }
    if (kind == MouseKind::Down)
        end(t);  // a click outside closes the menu
}

void on_char(Tracker& t, int ch)
{
    // Characters go to the innermost open popup, or to the bar when none is open.
    HMENU menu = t.popups.empty() ? t.bar : t.popups.back().menu;
    bool sys = !t.popups.empty() && t.popups.back().sys;
    Menu* m = menu_from(menu);
    int current = m ? m->hilite : -1;
    // The search starts behind the highlighted item, so pressing the same letter again goes on to
    // the next item that has it.
    int found = find_mnemonic(menu, ch, current + 1);
    if (found < 0) {
        WPARAM wp;
        LPARAM lp;
        pack_menuchar(static_cast<UINT>(ch & 0xFF), (t.popups.empty() ? 0 : MF_POPUP) | (sys ? MF_SYSMENU : 0),
                      menu, &wp, &lp);
        LRESULT r = send(t.owner, WM_MENUCHAR, wp, lp);
        if (!owner_alive(t))
            return end(t);
        switch (HIWORD(r)) {
        case MNC_CLOSE: return end(t);
        case MNC_EXECUTE:
        case MNC_SELECT: found = LOWORD(r); break;
        default: return;
        }
        // The position came from the program's answer, so it is checked before it is used as an
        // index.
        if (!m || static_cast<size_t>(found) >= m->items.size())
            return;
        if (HIWORD(r) == MNC_SELECT) {
            if (t.popups.empty())
                select_bar(t, found, false, Source::Keyboard);
            else
                select_popup_item(t, t.popups.size() - 1, found, Source::Keyboard);
            return;
        }
    }
    // A mnemonic that only one item has chooses it; with several it moves among them.
    bool unique = find_mnemonic(menu, ch, found + 1) == found;
    // The search wraps, so starting behind found it returns to found only if no other item has the
    // letter. With the letter on items 1 and 4 and found 1 it gives 4, and item 1 is only
    // selected.
    if (t.popups.empty()) {
        select_bar(t, found, false, Source::Keyboard);
        // select_bar sends messages whose handlers can end or reset tracking, so both are checked
        // before going on.
        if (unique && g_tracker == &t && !t.loop.ended)
            choose_bar_item(t, found);
        return;
    }
    size_t level = t.popups.size() - 1;
    select_popup_item(t, level, found, Source::Keyboard);
    if (unique && !t.loop.ended)
        choose_popup_item(t, level, found, Source::Keyboard, POINT{});
}

void on_key(Tracker& t, const MSG& msg)
{
    switch (msg.wParam) {
    case VK_MENU:
    case VK_F10: end(t); return;
    case VK_ESCAPE:
        // Esc closes the innermost popup; the first popup of the bar goes back
        // to its bar item, still selected; then the menu closes.
        if (t.popups.size() > 1) {
            close_popups_from(t, t.popups.size() - 1);
            // Selects the parent item again so that the program gets a WM_MENUSELECT for what is
            // now highlighted.
            if (Menu* m = menu_from(t.popups.back().menu); m && m->hilite >= 0)
                select_popup_item(t, t.popups.size() - 1, m->hilite, Source::Keyboard);
        } else if (t.popups.size() == 1 && !t.popup_mode) {
            select_bar(t, t.bar_sel, false, Source::Keyboard);
        } else {
            end(t);
        }
        return;
    case VK_LEFT:
        // In a submenu, Left goes back one level; from the first popup it moves along the bar.
        if (t.popups.size() > 1) {
            close_popups_from(t, t.popups.size() - 1);
            return;
        }
        move_along_bar(t, -1);
        return;
    case VK_RIGHT:
        if (!t.popups.empty()) {
            Level l = t.popups.back();
            Menu* m = menu_from(l.menu);
            if (m && m->hilite >= 0 && m->items[static_cast<size_t>(m->hilite)].popup &&
                usable(m->items[static_cast<size_t>(m->hilite)])) {
                open_submenu(t, t.popups.size() - 1, m->hilite, Source::Keyboard);
                return;
            }
        }
        move_along_bar(t, 1);
        return;
    case VK_UP:
    case VK_DOWN: {
        int step = msg.wParam == VK_DOWN ? 1 : -1;
        // On the bar, Up and Down do the same as Enter, which opens the selected item's popup if
        // it has one.
        if (t.popups.empty()) {
            choose_bar_item(t, t.bar_sel);
            return;
        }
        Level l = t.popups.back();
        Menu* m = menu_from(l.menu);
        // With nothing highlighted, Down starts before the first item and Up starts at 0, which
        // wraps to the last: with 5 items Up gives 4.
        int from = m && m->hilite >= 0 ? m->hilite : (step > 0 ? -1 : 0);
        int next = next_selectable(l.menu, from, step);
        if (next >= 0)
            select_popup_item(t, t.popups.size() - 1, next, Source::Keyboard);
        return;
    }
    case VK_RETURN:
        if (t.popups.empty()) {
            choose_bar_item(t, t.bar_sel);
            return;
        }
        if (Menu* m = menu_from(t.popups.back().menu); m && m->hilite >= 0)
            choose_popup_item(t, t.popups.size() - 1, m->hilite, Source::Keyboard, POINT{});
        return;
    // Turns the key into a character message, which comes back through the loop to on_char. The
    // keys handled above return before this, so they make no character.
    default: TranslateMessage(&msg); return;
    }
}

bool is_mouse(UINT m)
{
    return (m >= WM_MOUSEFIRST && m <= WM_MOUSELAST) || (m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK);
}

// The tracking loop's look at each message: true when tracking took it.
bool track_filter(MSG* msg, void* context)
{
    auto& t = *static_cast<Tracker*>(context);
    // A disabled owner ends tracking too, for example when a dialog opens over it. The message
    // itself is left for normal dispatch.
    if (!owner_alive(t) || !IsWindowEnabled(t.owner)) {
        end(t);
        return false;
    }
    UINT m = msg->message;
    if (is_mouse(m)) {
        if (m == WM_MOUSEWHEEL)
            return true;
        // Maps non-client messages to their client twins, so WM_NCLBUTTONDOWN becomes
        // WM_LBUTTONDOWN and one set of tests serves both. Double clicks fall through to Down.
        UINT base = m >= WM_NCMOUSEMOVE && m <= WM_NCRBUTTONDBLCLK ? m - WM_NCMOUSEMOVE + WM_MOUSEMOVE : m;
        MouseKind kind = base == WM_MOUSEMOVE ? MouseKind::Move
                         : (base == WM_LBUTTONUP || base == WM_RBUTTONUP || base == WM_MBUTTONUP) ? MouseKind::Up
                                                                                                   : MouseKind::Down;
        bool right = base == WM_RBUTTONDOWN || base == WM_RBUTTONUP || base == WM_RBUTTONDBLCLK;
        bool held = (GetKeyState(VK_LBUTTON) & 0x8000) != 0;
        // Uses the message's screen point, since lParam is relative to the window in some mouse
        // messages and to the screen in others.
        on_mouse(t, kind, msg->pt, held, right);
        return true;
    }
    if (m == WM_KEYDOWN || m == WM_SYSKEYDOWN) {
        // Because Alt is taken here, menu_default_proc does not set g_alt_alone for it, so letting
        // go of the Alt that closed the menu does not open it again.
        on_key(t, *msg);
        return true;
    }
    if (m == WM_CHAR || m == WM_SYSCHAR) {
        on_char(t, static_cast<int>(msg->wParam));
        return true;
    }
    // The other keyboard messages, such as key releases, are swallowed so that the focused window
    // does not see half of a key press.
    if (m >= WM_KEYFIRST && m <= WM_KEYLAST)
        return true;
    return false;
}

// Starts tracking: the messages that open a menu, then the loop, then the ones that close it.
enum class Start { Bar, BarOpen, System, Mnemonic, Popup };

// Runs one menu from start to finish and returns only when it has closed. The chosen command is
// written to returned_command when that is given, and posted to the owner otherwise.
void track(HWND owner, Start start, int index_or_char, HMENU popup, POINT at, UINT tpm_flags,
           UINT* returned_command)
{
    if (g_tracker)
        return;
    Tracker t;
    t.owner = owner;
    Window* w = window_from(owner);
    t.has_bar = start != Start::Popup && w && menu_from(w->menu);
    t.bar = t.has_bar ? w->menu : nullptr;
    t.sys = start != Start::Popup ? system_menu(owner) : nullptr;
    t.tpm_flags = tpm_flags;
    t.popup_mode = start == Start::Popup;
    // Set before the first message goes out, so a handler that tries to open another menu is
    // turned away.
    g_tracker = &t;

    send(owner, WM_ENTERMENULOOP, start == Start::Popup, 0);
    HMENU init = start == Start::Popup ? popup : (start == Start::System || !t.has_bar) ? t.sys : t.bar;
    if (owner_alive(t))
        send(owner, WM_INITMENU, reinterpret_cast<WPARAM>(init), 0);
    if (owner_alive(t)) {
        switch (start) {
        case Start::Bar: select_bar(t, index_or_char, false, Source::Keyboard); break;
        case Start::BarOpen: select_bar(t, index_or_char, true, Source::Mouse); break;
        case Start::System: select_bar(t, kSysItem, true, Source::Keyboard); break;
        case Start::Mnemonic: on_char(t, index_or_char); break;
        case Start::Popup:
            // show_popup does not send this, so the first popup needs it here; submenus get theirs
            // from open_submenu.
            send(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
            if (owner_alive(t) && menu_from(popup) && show_popup(t, popup, false, at, -1))
                break;
            end(t);
            break;
        }
    }
    if (!owner_alive(t))
        end(t);
    // A mnemonic with no item, and nothing selected, closes again at once.
    if (start == Start::Mnemonic && t.bar_sel == kNone && t.popups.empty())
        end(t);
    // The messages above may already have ended tracking, and then the loop must not start.
    if (!t.loop.ended)
        run_modal_loop(t.loop, nullptr, track_filter, &t);

    close_popups_from(t, 0);
    if (owner_alive(t) && t.has_bar)
        set_bar_hilite(t, -1);
    // Cleared before the closing messages, so their handlers can start a new menu.
    g_tracker = nullptr;
    if (owner_alive(t)) {
        // Flags of 0xFFFF with no menu tell the program that the menu has closed.
        send_menuselect(owner, 0, nullptr, 0xFFFF, nullptr);
        if (owner_alive(t))
            send(owner, WM_EXITMENULOOP, start == Start::Popup, 0);
    }
    // Without a choice there is no command, and an owner that has gone cannot receive one.
    if (!t.chosen || !owner_alive(t))
        return;
    if (returned_command) {
        *returned_command = t.chosen_id;
        return;
    }
    if (t.chosen_sys) {
        // The click position goes along only for a mouse choice; 0 stands for the keyboard.
        LPARAM lp = t.by_mouse ? MAKELPARAM(t.chosen_pt.x, t.chosen_pt.y) : 0;
        // Posted, not sent, so the command runs after track has returned and its Tracker is gone.
        PostMessageA(owner, WM_SYSCOMMAND, t.chosen_id, lp);
    } else {
        WPARAM wp;
        LPARAM lp;
        pack_command(static_cast<int>(t.chosen_id), nullptr, 0, &wp, &lp);
        PostMessageA(owner, WM_COMMAND, wp, lp);
    }
}

LRESULT CALLBACK popup_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (dc) {
            HMENU menu = make_handle<HMENU>(static_cast<uint32_t>(GetWindowLongPtrA(hwnd, GWLP_USERDATA)));
            paint_popup(hwnd, dc, menu);
        }
        // Called even without a device context, since the paint that BeginPaint started has to be
        // completed.
        EndPaint(hwnd, &ps);
        return 0;
    }
    // A click on a popup must not take activation away from the owner.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

HWND top_of(HWND hwnd)
{
    Window* w = window_from(hwnd);
    Window* t = w ? top_level_of(w) : nullptr;
    return t ? t->handle : nullptr;
}

// Here ch is what SC_KEYMENU carried: 0 for Alt or F10 alone, a space for the system menu,
// anything else a mnemonic on the bar.
void start_keyboard(HWND hwnd, int ch)
{
    Window* w = window_from(hwnd);
    if (!w || !accepts_input(w) || g_tracker)
        return;
    // A bar without items counts as no bar, so Alt alone then selects the system menu instead.
    bool bar = menu_from(w->menu) && !menu_from(w->menu)->items.empty();
    HMENU sys = system_menu(hwnd);
    if (ch == ' ') {
        if (sys)
            track(hwnd, Start::System, 0, nullptr, POINT{}, 0, nullptr);
        return;
    }
    if (ch == 0) {
        if (bar)
            track(hwnd, Start::Bar, next_selectable(w->menu, -1, 1), nullptr, POINT{}, 0, nullptr);
        else if (sys)
            track(hwnd, Start::Bar, kSysItem, nullptr, POINT{}, 0, nullptr);
        return;
    }
    if (bar)
        track(hwnd, Start::Mnemonic, ch, nullptr, POINT{}, 0, nullptr);
}

void start_mouse(HWND hwnd, POINT pt, bool system)
{
    Window* w = window_from(hwnd);
    if (!w || !accepts_input(w) || g_tracker)
        return;
    if (system) {
        if (system_menu(hwnd))
            track(hwnd, Start::System, 0, nullptr, POINT{}, 0, nullptr);
        return;
    }
    if (!menu_from(w->menu))
        return;
    RECT bar = bar_rect_on_screen(hwnd);
    std::vector<RECT> rects = bar_layout(w->menu, bar.right - bar.left);
    POINT local{pt.x - bar.left, pt.y - bar.top};
    // A press on a part of the bar that holds no item starts nothing.
    for (size_t i = 0; i < rects.size(); ++i)
        if (PtInRect(&rects[i], local)) {
            track(hwnd, Start::BarOpen, static_cast<int>(i), nullptr, POINT{}, 0, nullptr);
            return;
        }
}

}  // namespace

void send_menuselect(HWND owner, UINT item, HMENU popup, UINT flags, HMENU menu)
{
    // In the 16-bit packing a popup item is named by its popup handle instead of its position.
    if (speaks_16bit() && popup)
        item = handle_value(popup);
    WPARAM wp;
    LPARAM lp;
    pack_menuselect(item, flags, menu, &wp, &lp);
    send(owner, WM_MENUSELECT, wp, lp);
}

// Turns clicks and menu keys into WM_SYSCOMMAND, which goes through the window's own procedure
// first and starts tracking only when it arrives back here. A false result leaves the message to
// the caller.
bool menu_default_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result)
{
    *result = 0;
    switch (msg) {
    case WM_NCLBUTTONDOWN:
        if (wp != HTMENU && wp != HTSYSMENU)
            return false;
        // The hit code fits in the low four bits, which the switch below masks off: SC_MOUSEMENU
        // 0xF090 with HTMENU 5 travels as 0xF095.
        send(hwnd, WM_SYSCOMMAND, SC_MOUSEMENU | wp, lp);
        return true;
    case WM_SYSCOMMAND:
        switch (wp & 0xFFF0) {
        case SC_MOUSEMENU:
            start_mouse(hwnd, POINT{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)}, (wp & 0x0F) == HTSYSMENU);
            return true;
        case SC_KEYMENU:
            // The menu keys of a child act on its top-level window.
            if (HWND top = top_of(hwnd); top && top != hwnd)
                send(top, WM_SYSCOMMAND, wp, lp);
            else
                start_keyboard(hwnd, static_cast<int>(lp & 0xFF));
            return true;
        default: return false;
        }
    case WM_KEYDOWN:
        g_alt_alone = g_f10_down = false;
        return false;
    case WM_SYSKEYDOWN:
        // Bit 30 is set when the key was already down, so only the first press counts and a repeat
        // clears the flag. Another key pressed with Alt clears it as well, so Alt+letter does not
        // also act as Alt alone.
        g_alt_alone = wp == VK_MENU && !(lp & (1L << 30));
        g_f10_down = wp == VK_F10;
        return false;
    case WM_SYSKEYUP:
        if ((wp == VK_MENU && g_alt_alone) || (wp == VK_F10 && g_f10_down)) {
            // Cleared before the send, which does not return until the menu has closed.
            g_alt_alone = g_f10_down = false;
            if (HWND top = top_of(hwnd))
                send(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
            return true;
        }
        return false;
    case WM_SYSCHAR:
        // Alt+letter opens that popup of the bar, Alt+Space the system menu.
        if (!(lp & (1L << 29)) || wp == '\r' || wp == 27 || wp == '\t')
            return false;
        if (HWND top = top_of(hwnd))
            send(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(wp & 0xFF));
        return true;
    default: return false;
    }
}

// Only ends the loop; track is still on the stack and unwinds by itself, seeing through
// owner_alive that the window has gone.
void menu_tracking_forget(HWND window)
{
    if (g_tracker && g_tracker->owner == window)
        end(*g_tracker);
}

// Nothing is freed, because the Tracker belongs to the stack of track.
void menu_tracking_reset()
{
    g_tracker = nullptr;
    g_alt_alone = g_f10_down = false;
}

void register_popup_class()
{
    WNDCLASSA wc{};
    wc.style = CS_SAVEBITS;
    wc.lpfnWndProc = popup_proc;
    // A class background given as a system colour is its index plus one, so that index 0 differs
    // from no brush.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_MENU + 1));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = kPopupClass;
    RegisterClassA(&wc);
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

BOOL WINAPI TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND hwnd, const RECT*)
{
    Window* w = window_from(hwnd);
    // Refused while another menu is tracked, so a handler that runs during tracking cannot nest a
    // second one.
    if (!w || !menu_from(menu) || g_tracker)
        return FALSE;
    SIZE size;
    popup_layout(menu, &size);
    // The flags say which point of the popup x and y name. For a width of 120 and x 300, centring
    // starts it at 240 and right alignment at 180.
    if (flags & TPM_CENTERALIGN)
        x -= size.cx / 2;
    else if (flags & TPM_RIGHTALIGN)
        x -= size.cx;
    if (flags & TPM_VCENTERALIGN)
        y -= size.cy / 2;
    else if (flags & TPM_BOTTOMALIGN)
        y -= size.cy;
    UINT command = 0;
    track(hwnd, Start::Popup, 0, menu, POINT{x, y}, flags, (flags & TPM_RETURNCMD) ? &command : nullptr);
    // With TPM_RETURNCMD the result is the chosen id, and 0 when the menu closed without a choice.
    // Otherwise TRUE says only that the menu was run.
    return (flags & TPM_RETURNCMD) ? static_cast<BOOL>(command) : TRUE;
}
