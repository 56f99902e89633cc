// Menu objects: creating, filling, changing and destroying menus, finding
// items, window menus (GetMenu, SetMenu, class menus) and LoadMenu.
#include <algorithm>
#include <cstring>

#include "kernel/handle_table.h"
#include "kernel/resources.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Keeps menus as records in one handle table and carries out the menu calls on them. A call turns
// its handle into a record with menu_from, finds the item through find_item, changes the entry and
// then has menu_changed repaint whatever shows that menu. Items refer to popups by handle, so a
// nested menu is a separate record that destroy_menu follows. New items from append, insert and
// modify go through make_entry, which checks them before a menu is altered. An ItemRef points into
// a live record, so it must be used before that record's items change.
constexpr size_t kMaxItems = 0x7FFF;  // items in one menu
constexpr int kMaxDepth = 32;         // popups nested in popups

HandleTable<Menu> g_menus;
HMENU handle_of(uint32_t value) { return make_handle<HMENU>(value); }

// Flags an item keeps; the rest of uFlags says how to find or insert it.
constexpr UINT kItemFlags =
    MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_POPUP | MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP;

// Walks down from outer through its popups, and a menu counts as containing itself. make_entry
// relies on this to refuse cycles: with A holding B, putting A into B finds B below A and fails.
bool contains(HMENU outer, HMENU inner, int depth)
{
    if (outer == inner)
        return true;
    Menu* m = menu_from(outer);
    if (!m || depth > kMaxDepth)
        return false;
    for (const MenuEntry& e : m->items)
        if (e.popup && contains(e.popup, inner, depth + 1))
            return true;
    return false;
}

// An item made from AppendMenu's arguments; false when they are not acceptable.
bool make_entry(HMENU into, UINT flags, UINT_PTR id_or_popup, LPCSTR text, MenuEntry* out)
{
    if (flags & (MF_BITMAP | MF_OWNERDRAW))
        return false;  // only text items are drawn
    MenuEntry e;
    e.flags = flags & kItemFlags;
    if (flags & MF_SEPARATOR) {
        // A separator keeps only its break bits, so a check mark, gray state, text or id passed
        // with it is dropped.
        e.flags = MF_SEPARATOR | (flags & (MF_MENUBARBREAK | MF_MENUBREAK));
        *out = e;
        return true;
    }
    if (flags & MF_POPUP) {
        auto popup = reinterpret_cast<HMENU>(id_or_popup);
        Menu* p = menu_from(popup);
        if (!p || contains(popup, into, 0))
            return false;  // a popup may not hold the menu it is put into
        // A menu made by CreateMenu becomes a popup once an item refers to it.
        p->popup = true;
        e.popup = popup;
    } else {
        // Commands are 16 bits wide. find_item and path_to_command mask what they look for in the
        // same way, so 0x10005 is stored and found as 5.
        e.id = static_cast<UINT>(id_or_popup & 0xFFFF);
    }
    e.text = text ? text : "";
    *out = e;
    return true;
}

// Destroys a menu and the popups below it. A handle that no longer resolves is skipped, so a popup
// reached a second time does no harm.
void destroy_menu(HMENU menu, int depth)
{
    Menu* m = menu_from(menu);
    if (!m)
        return;
    // The items are moved out first because removing the record ends its life, and the loop below
    // still needs their popup handles.
    std::vector<MenuEntry> items = std::move(m->items);
    g_menus.remove(handle_value(menu));
    if (depth > kMaxDepth)
        return;
    for (const MenuEntry& e : items)
        if (e.popup)
            destroy_menu(e.popup, depth + 1);
}

// Searches depth first and fills out with the menu that directly holds the item, which may be a
// popup far below the one passed in. When path is given, it ends up as the popups opened on the
// way to that menu, and stays as it was if nothing is found.
bool find_in(HMENU menu, UINT id, int depth, std::vector<PopupStep>* path, ItemRef* out)
{
    Menu* m = menu_from(menu);
    if (!m || depth > kMaxDepth)
        return false;
    for (size_t i = 0; i < m->items.size(); ++i) {
        MenuEntry& e = m->items[i];
        // Separators and popup items carry id 0, so without these tests a search for command 0
        // would stop at one of them.
        if (!e.popup && !(e.flags & MF_SEPARATOR) && e.id == id) {
            *out = ItemRef{menu, m, static_cast<int>(i)};
            return true;
        }
        if (e.popup) {
            // The step is pushed before going down and popped when that branch fails, so only the
            // successful branch remains.
            if (path)
                path->push_back(PopupStep{e.popup, static_cast<int>(i)});
            if (find_in(e.popup, id, depth + 1, path, out))
                return true;
            if (path)
                path->pop_back();
        }
    }
    // A popup item is found by its handle as the command, as 16-bit programs pass it.
    for (size_t i = 0; i < m->items.size(); ++i) {
        if (m->items[i].popup && handle_value(m->items[i].popup) == id) {
            *out = ItemRef{menu, m, static_cast<int>(i)};
            return true;
        }
    }
    return false;
}

// Builds the menu from the leaves up: each popup is complete before it is appended to its parent.
// Any failure destroys what was built so far and gives nullptr, so the caller gets a whole menu or
// none.
HMENU build_from_template(const std::vector<kernel::MenuItem>& items, bool popup, int depth)
{
    HMENU menu = popup ? CreatePopupMenu() : CreateMenu();
    if (!menu)
        return nullptr;
    for (const kernel::MenuItem& item : items) {
        BOOL ok;
        UINT flags = item.flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_MENUBARBREAK | MF_MENUBREAK | MF_HELP);
        if (item.is_separator()) {
            ok = AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
        } else if (item.is_popup()) {
            HMENU sub = depth < kMaxDepth ? build_from_template(item.children, true, depth + 1) : nullptr;
            // Once the append succeeds the parent refers to sub and destroying the parent covers
            // it. Before that nothing refers to it, so a failed append has to destroy it
            // separately.
            ok = sub && AppendMenuA(menu, flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), item.text.c_str());
            if (!ok && sub)
                DestroyMenu(sub);
        } else {
            ok = AppendMenuA(menu, flags, item.id, item.text.c_str());
        }
        if (!ok) {
            DestroyMenu(menu);
            return nullptr;
        }
    }
    return menu;
}

}  // namespace

Menu* menu_from(HMENU menu) { return g_menus.get(handle_value(menu)); }

// With MF_BYPOSITION only this menu's own items count; otherwise position is a command and nested
// popups are searched too. The unsigned comparison also turns away a position of -1.
bool find_item(HMENU menu, UINT position, UINT flags, ItemRef* out)
{
    Menu* m = menu_from(menu);
    if (!m)
        return false;
    if (flags & MF_BYPOSITION) {
        if (position >= m->items.size())
            return false;
        *out = ItemRef{menu, m, static_cast<int>(position)};
        return true;
    }
    return find_in(menu, position & 0xFFFF, 0, nullptr, out);
}

bool path_to_command(HMENU menu, UINT id, std::vector<PopupStep>* path, ItemRef* item)
{
    path->clear();
    return find_in(menu, id & 0xFFFF, 0, path, item);
}

HWND window_with_bar(HMENU menu)
{
    // Windows without a bar hold a null menu, so a null argument would otherwise match the first
    // of them.
    if (!menu)
        return nullptr;
    for (HWND t : top_level_windows())
        if (Window* w = window_from(t); w && w->menu == menu)
            return t;
    return nullptr;
}

void menu_changed(HMENU menu)
{
    // Only a bar itself matches here. A change inside a closed popup repaints nothing, since it is
    // drawn afresh when shown.
    if (HWND w = window_with_bar(menu))
        DrawMenuBar(w);
    Menu* m = menu_from(menu);
    if (m && m->shown_in && IsWindow(m->shown_in)) {
        InvalidateRect(m->shown_in, nullptr, TRUE);
        UpdateWindow(m->shown_in);
    }
}

void menus_forget_window(HWND hwnd)
{
    menu_tracking_forget(hwnd);
    system_menu_forget(hwnd);
    // A window takes its menu bar with it.
    if (Window* w = window_from(hwnd); w && is_top_level(w) && menu_from(w->menu)) {
        // The window drops its handle before the menu is destroyed, so it does not refer to a dead
        // menu meanwhile.
        HMENU bar = w->menu;
        w->menu = nullptr;
        destroy_menu(bar, 0);
    }
}

void menus_reset() { g_menus.clear(); }

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

HMENU WINAPI CreateMenu(void)
{
    return handle_of(g_menus.add(std::make_unique<Menu>()));
}

HMENU WINAPI CreatePopupMenu(void)
{
    auto m = std::make_unique<Menu>();
    m->popup = true;
    return handle_of(g_menus.add(std::move(m)));
}

BOOL WINAPI DestroyMenu(HMENU menu)
{
    if (!menu_from(menu))
        return FALSE;
    destroy_menu(menu, 0);
    return TRUE;
}

BOOL WINAPI IsMenu(HMENU menu) { return menu_from(menu) != nullptr; }

HMENU WINAPI LoadMenuA(HINSTANCE, LPCSTR name)
{
    if (!name)
        return nullptr;
    auto t = kernel::load_menu_template(kernel::resource_name_from(name));
    if (!t)
        return nullptr;
    return build_from_template(t.value().items, false, 0);
}

BOOL WINAPI AppendMenuA(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text)
{
    Menu* m = menu_from(menu);
    MenuEntry e;
    // The item limit is tested before make_entry, which may mark the popup as such, so a full menu
    // leaves the popup untouched.
    if (!m || m->items.size() >= kMaxItems || !make_entry(menu, flags, id, text, &e))
        return FALSE;
    m = menu_from(menu);
    m->items.push_back(std::move(e));
    menu_changed(menu);
    return TRUE;
}

BOOL WINAPI InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    Menu* m = menu_from(menu);
    if (!m)
        return FALSE;
    HMENU into = menu;
    size_t at = m->items.size();
    if (flags & MF_BYPOSITION) {
        if (position < m->items.size())
            at = position;  // past the end (or -1) appends
    } else {
        // By command, the new item goes in front of the one found and into the menu that holds it,
        // which can be a popup of the menu passed in. An unknown command fails instead of
        // appending.
        ItemRef ref;
        if (!find_item(menu, position, MF_BYCOMMAND, &ref))
            return FALSE;
        into = ref.menu;
        at = static_cast<size_t>(ref.index);
    }
    Menu* target = menu_from(into);
    MenuEntry e;
    if (target->items.size() >= kMaxItems || !make_entry(into, flags, id, text, &e))
        return FALSE;
    target = menu_from(into);
    target->items.insert(target->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(e));
    // The highlight is a position, so it moves along with its item: with item 2 highlighted, an
    // insert at 1 makes it 3, while an insert at 3 leaves it alone.
    if (target->hilite >= static_cast<int>(at))
        ++target->hilite;
    menu_changed(into);
    return TRUE;
}

BOOL WINAPI ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR id, LPCSTR text)
{
    ItemRef ref;
    if (!find_item(menu, position, flags & MF_BYPOSITION, &ref))
        return FALSE;
    MenuEntry e;
    // Arguments that are refused leave the old item as it was, because it is overwritten only
    // after this succeeds.
    if (!make_entry(ref.menu, flags, id, text, &e))
        return FALSE;
    MenuEntry* old = ref.entry();
    // A popup that the item held and no longer holds goes with it.
    HMENU old_popup = old->popup != e.popup ? old->popup : nullptr;
    *old = std::move(e);
    if (old_popup)
        destroy_menu(old_popup, 0);
    menu_changed(ref.menu);
    return TRUE;
}

// Shared by DeleteMenu, which also destroys the item's popup, and RemoveMenu, which leaves the
// popup alive for the caller to reuse or destroy.
static BOOL remove_item(HMENU menu, UINT position, UINT flags, bool destroy)
{
    ItemRef ref;
    if (!find_item(menu, position, flags & MF_BYPOSITION, &ref))
        return FALSE;
    // Read before the erase, after which ref.index names the following item or lies past the end.
    HMENU popup = ref.entry()->popup;
    ref.record->items.erase(ref.record->items.begin() + ref.index);
    // Removing the highlighted item clears the highlight; removing one before it shifts it, so 3
    // becomes 2 when item 1 goes.
    if (ref.record->hilite == ref.index)
        ref.record->hilite = -1;
    else if (ref.record->hilite > ref.index)
        --ref.record->hilite;
    if (destroy && popup)
        destroy_menu(popup, 0);
    menu_changed(ref.menu);
    return TRUE;
}

BOOL WINAPI DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, true); }
BOOL WINAPI RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, false); }

HMENU WINAPI GetMenu(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !is_top_level(w))
        return nullptr;
    return w->menu;
}

BOOL WINAPI SetMenu(HWND hwnd, HMENU menu)
{
    Window* w = window_from(hwnd);
    if (!w || !is_top_level(w) || hwnd == desktop_window() || (menu && !menu_from(menu)))
        return FALSE;
    // Setting the same menu again skips the frame change. A menu that is replaced is not destroyed
    // here, so it stays with the caller.
    if (w->menu == menu)
        return TRUE;
    w->menu = menu;
    if (Menu* m = menu_from(menu))
        m->hilite = -1;
    // The client area moves to make room for the bar, or takes its place.
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    return TRUE;
}

BOOL WINAPI DrawMenuBar(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !is_top_level(w))
        return FALSE;
    // A hidden window or one without a bar has nothing to paint, and that still counts as success.
    if (w->menu && really_visible(w))
        paint_nonclient(hwnd);
    return TRUE;
}

HMENU WINAPI GetSubMenu(HMENU menu, int pos)
{
    Menu* m = menu_from(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size())
        return nullptr;
    return m->items[static_cast<size_t>(pos)].popup;
}

int WINAPI GetMenuItemCount(HMENU menu)
{
    Menu* m = menu_from(menu);
    return m ? static_cast<int>(m->items.size()) : -1;
}

UINT WINAPI GetMenuItemID(HMENU menu, int pos)
{
    Menu* m = menu_from(menu);
    if (!m || pos < 0 || static_cast<size_t>(pos) >= m->items.size())
        return static_cast<UINT>(-1);
    const MenuEntry& e = m->items[static_cast<size_t>(pos)];
    // Popup items give -1, as a bad position does, while a separator gives its id of 0.
    return e.popup ? static_cast<UINT>(-1) : e.id;
}

UINT WINAPI GetMenuState(HMENU menu, UINT id, UINT flags)
{
    ItemRef ref;
    if (!find_item(menu, id, flags & MF_BYPOSITION, &ref))
        return static_cast<UINT>(-1);
    const MenuEntry& e = *ref.entry();
    UINT state = e.flags;
    if (ref.record->hilite == ref.index)
        state |= MF_HILITE;
    // For a popup item the low byte holds the state and the next byte the item count, capped at
    // 255. A plain popup with 3 items gives 0x0310. Flags above the low byte, such as MF_HELP, are
    // dropped to make room for the count.
    if (Menu* p = menu_from(e.popup))
        return (state & 0xFF) | (static_cast<UINT>(std::min<size_t>(p->items.size(), 0xFF)) << 8);
    return state;
}

int WINAPI GetMenuStringA(HMENU menu, UINT id, LPSTR buffer, int max, UINT flags)
{
    ItemRef ref;
    if (!find_item(menu, id, flags & MF_BYPOSITION, &ref))
        return 0;
    const std::string& text = ref.entry()->text;
    // Without a buffer the full length is returned, not counting the terminator.
    if (!buffer)
        return static_cast<int>(text.size());
    if (max <= 0)
        return 0;
    // One byte is kept for the terminator: max 5 copies at most 4 characters, and max 1 writes
    // just an empty string.
    size_t n = std::min(text.size(), static_cast<size_t>(max - 1));
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

DWORD WINAPI CheckMenuItem(HMENU menu, UINT id, UINT check)
{
    ItemRef ref;
    if (!find_item(menu, id, check & MF_BYPOSITION, &ref))
        return static_cast<DWORD>(-1);
    MenuEntry* e = ref.entry();
    DWORD old = e->flags & MF_CHECKED;
    // Only the check bit is replaced. The repaint is skipped when nothing changes, and the
    // returned value is the earlier check state, or -1 for an unknown item.
    UINT now = (e->flags & ~MF_CHECKED) | (check & MF_CHECKED);
    if (now != e->flags) {
        e->flags = now;
        menu_changed(ref.menu);
    }
    return old;
}

BOOL WINAPI EnableMenuItem(HMENU menu, UINT id, UINT enable)
{
    ItemRef ref;
    if (!find_item(menu, id, enable & MF_BYPOSITION, &ref))
        return -1;
    MenuEntry* e = ref.entry();
    BOOL old = static_cast<BOOL>(e->flags & (MF_GRAYED | MF_DISABLED));
    // Both bits are replaced together, so passing neither enables the item. The result is the
    // earlier pair of bits, with 0 for an enabled item and -1 for one not found.
    UINT now = (e->flags & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
    if (now != e->flags) {
        e->flags = now;
        menu_changed(ref.menu);
    }
    return old;
}

BOOL WINAPI HiliteMenuItem(HWND hwnd, HMENU menu, UINT id, UINT hilite)
{
    ItemRef ref;
    if (!window_from(hwnd) || !find_item(menu, id, hilite & MF_BYPOSITION, &ref))
        return FALSE;
    // Taking the highlight off affects only the item that has it: with item 2 highlighted,
    // clearing item 1 leaves 2 in place.
    int now = (hilite & MF_HILITE) ? ref.index : (ref.record->hilite == ref.index ? -1 : ref.record->hilite);
    if (now != ref.record->hilite) {
        ref.record->hilite = now;
        menu_changed(ref.menu);
    }
    return TRUE;
}
