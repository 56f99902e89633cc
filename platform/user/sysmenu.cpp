// The system menu: one per window with WS_SYSMENU, made on first use, with
// Restore, Move, Size, Minimize, Maximize, Close and Switch To, grayed for the
// window's state each time it opens.
#include <map>

#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

std::map<HWND, HMENU> g_system_menus;

struct SystemItem {
    UINT id;  // 0 for a separator
    const char* text;
};

constexpr SystemItem kSystemItems[] = {
    {SC_RESTORE, "&Restore"},
    {SC_MOVE, "&Move"},
    {SC_SIZE, "&Size"},
    {SC_MINIMIZE, "Mi&nimize"},
    {SC_MAXIMIZE, "Ma&ximize"},
    {0, nullptr},
    {SC_CLOSE, "&Close\tAlt+F4"},
    {0, nullptr},
    {SC_TASKLIST, "S&witch To...\tCtrl+Esc"},
};

HMENU make_system_menu()
{
    HMENU menu = CreatePopupMenu();
    if (!menu)
        return nullptr;
    for (const SystemItem& item : kSystemItems)
        AppendMenuA(menu, item.id ? MF_STRING : MF_SEPARATOR, item.id, item.text);
    menu_from(menu)->system = true;
    return menu;
}

}  // namespace

HMENU system_menu(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !(w->style & WS_SYSMENU) || hwnd == desktop_window())
        return nullptr;
    auto it = g_system_menus.find(hwnd);
    if (it != g_system_menus.end() && menu_from(it->second))
        return it->second;
    HMENU menu = make_system_menu();
    if (menu)
        g_system_menus[hwnd] = menu;
    return menu;
}

void update_system_menu(HWND hwnd, HMENU menu)
{
    Window* w = window_from(hwnd);
    if (!w || !menu_from(menu))
        return;
    bool minimized = w->placement == Placement::Minimized, maximized = w->placement == Placement::Maximized;
    bool sizable = (w->style & WS_THICKFRAME) != 0;
    auto state = [&](UINT id, bool enabled) {
        EnableMenuItem(menu, id, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
    };
    state(SC_RESTORE, minimized || maximized);
    state(SC_MOVE, !maximized);
    state(SC_SIZE, sizable && !minimized && !maximized);
    state(SC_MINIMIZE, (w->style & WS_MINIMIZEBOX) && !minimized);
    state(SC_MAXIMIZE, (w->style & WS_MAXIMIZEBOX) && !maximized);
    state(SC_CLOSE, !(w->cls && (w->cls->style & CS_NOCLOSE)));
}

void system_menu_forget(HWND hwnd)
{
    auto it = g_system_menus.find(hwnd);
    if (it == g_system_menus.end())
        return;
    DestroyMenu(it->second);
    g_system_menus.erase(it);
}

void system_menu_reset() { g_system_menus.clear(); }

}  // namespace winplat::user

using namespace winplat::user;

HMENU WINAPI GetSystemMenu(HWND hwnd, BOOL revert)
{
    if (revert) {
        // Back to the standard menu: the window's own copy goes, a fresh one comes on next use.
        system_menu_forget(hwnd);
        return nullptr;
    }
    return system_menu(hwnd);
}
