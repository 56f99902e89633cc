// What the menu files share: menu records in their handle table, item lookup,
// the layout and drawing of bars and popups, the tracking loop and the system
// menu.
#pragma once

#include <string>
#include <vector>

#include <windows.h>

namespace winplat::user {

// ---------------------------------------------------------------------------
// Records (menu.cpp)
// ---------------------------------------------------------------------------
struct MenuEntry {
    std::string text;      // with its '&' and '\t'
    UINT id = 0;           // command; 0 for separators and popups
    UINT flags = 0;        // MF_ state and kind bits (MF_GRAYED, MF_CHECKED, MF_POPUP, MF_SEPARATOR ...)
    HMENU popup = nullptr; // the popup an MF_POPUP item opens
};

struct Menu {
    std::vector<MenuEntry> items;
    bool popup = false;          // made by CreatePopupMenu (or a template's POPUP)
    bool system = false;         // a window's system menu
    int hilite = -1;             // the highlighted item while the menu is shown
    HWND shown_in = nullptr;     // the popup window showing it, while open
};

// The validating lookup of a menu handle.
Menu* menu_from(HMENU menu);

// An item found by command (depth first into popups) or by position.
struct ItemRef {
    HMENU menu = nullptr;  // the menu that holds the item
    Menu* record = nullptr;
    int index = -1;
    MenuEntry* entry() const { return &record->items[static_cast<size_t>(index)]; }
};
bool find_item(HMENU menu, UINT position, UINT flags, ItemRef* out);
// The chain of popups from menu down to the popup that directly holds command
// id, with the position of each in its parent; false when id is not there.
struct PopupStep {
    HMENU popup;
    int index;
};
bool path_to_command(HMENU menu, UINT id, std::vector<PopupStep>* path, ItemRef* item);

// The window whose menu bar menu is, or nullptr.
HWND window_with_bar(HMENU menu);
// Repaints the menu bar of a window, or the open popup that shows a menu, after a change.
void menu_changed(HMENU menu);
// A window is being freed: its menu bar goes with it, tracking and its system
// menu forget it.
void menus_forget_window(HWND window);
void menus_reset();

// ---------------------------------------------------------------------------
// Layout and drawing (menu_draw.cpp)
// ---------------------------------------------------------------------------
// The menu bar of a top-level window in screen coordinates (empty without one).
RECT bar_rect_on_screen(HWND window);
// Item rectangles of a bar, relative to the bar's top left corner.
std::vector<RECT> bar_layout(HMENU bar, int bar_width);
// Item rectangles of a popup in its client area, and the window size it needs.
std::vector<RECT> popup_layout(HMENU popup, SIZE* window_size);
void paint_menu_bar(HWND window, HDC dc, const RECT& bar);
void paint_popup(HWND popup_window, HDC dc, HMENU menu);
// The item whose '&' mnemonic is ch (without regard to case), from position
// start on, wrapping; -1 when none.
int find_mnemonic(HMENU menu, int ch, int start);

// ---------------------------------------------------------------------------
// Tracking (menu_track.cpp)
// ---------------------------------------------------------------------------
// DefWindowProc's part in menus: true when it handled the message.
bool menu_default_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, LRESULT* result);
void menu_tracking_forget(HWND window);
void menu_tracking_reset();
// Sends WM_MENUSELECT in the program's packing; item is a command, or for a
// popup item its position (the popup's handle in the 16-bit packing).
void send_menuselect(HWND owner, UINT item, HMENU popup, UINT flags, HMENU menu);

// ---------------------------------------------------------------------------
// The system menu (sysmenu.cpp)
// ---------------------------------------------------------------------------
// The window's system menu, made on first use; nullptr without WS_SYSMENU.
HMENU system_menu(HWND window);
// Grays and enables the items for the window's state (normal, minimised, maximised).
void update_system_menu(HWND window, HMENU menu);
void system_menu_forget(HWND window);
void system_menu_reset();

// ---------------------------------------------------------------------------
// Accelerators (accel.cpp)
// ---------------------------------------------------------------------------
void accelerators_reset();

}  // namespace winplat::user
