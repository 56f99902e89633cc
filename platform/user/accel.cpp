// Accelerator tables and TranslateAccelerator.
//
// A virtual-key entry matches WM_KEYDOWN or WM_SYSKEYDOWN of its key when
// Shift, Ctrl and Alt are held exactly as its flags say; a character entry
// matches WM_CHAR (WM_SYSCHAR with FALT) of its character. When the command
// is an item of the window's menu or system menu, the window first gets
// WM_INITMENU and WM_INITMENUPOPUP for the popups down to the item, as if the
// menu were being opened, and a grayed or disabled item then gives no command
// (the key still counts as translated). A disabled window gets nothing.
#include "kernel/handle_table.h"
#include "kernel/resources.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

struct AcceleratorTable {
    std::vector<ACCEL> entries;
};

HandleTable<AcceleratorTable> g_tables;

constexpr int kMaxEntries = 0x7FFF;

HACCEL add_table(std::vector<ACCEL> entries)
{
    auto t = std::make_unique<AcceleratorTable>();
    t->entries = std::move(entries);
    return make_handle<HACCEL>(g_tables.add(std::move(t)));
}

bool held(int vk) { return (GetKeyState(vk) & 0x8000) != 0; }

bool matches(const ACCEL& a, const MSG& msg)
{
    if (a.fVirt & FVIRTKEY) {
        if (msg.message != WM_KEYDOWN && msg.message != WM_SYSKEYDOWN)
            return false;
        if ((msg.wParam & 0xFF) != (a.key & 0xFF))
            return false;
        bool alt = msg.message == WM_SYSKEYDOWN ? (msg.lParam & (1L << 29)) != 0 : held(VK_MENU);
        return held(VK_SHIFT) == ((a.fVirt & FSHIFT) != 0) && held(VK_CONTROL) == ((a.fVirt & FCONTROL) != 0) &&
               alt == ((a.fVirt & FALT) != 0);
    }
    if (msg.message != WM_CHAR && msg.message != WM_SYSCHAR)
        return false;
    if ((msg.wParam & 0xFF) != (a.key & 0xFF))
        return false;
    return (msg.message == WM_SYSCHAR) == ((a.fVirt & FALT) != 0);
}

// The menu check before a command: true when the command may be sent.
bool menu_allows(HWND hwnd, UINT id, bool* sys)
{
    *sys = false;
    Window* w = window_from(hwnd);
    if (!w)
        return false;
    std::vector<PopupStep> path;
    ItemRef item;
    HMENU root = nullptr;
    if (is_top_level(w) && menu_from(w->menu) && path_to_command(w->menu, id, &path, &item)) {
        root = w->menu;
    } else if (HMENU s = system_menu(hwnd); s && path_to_command(s, id, &path, &item)) {
        root = s;
        *sys = true;
        update_system_menu(hwnd, s);
    } else {
        return true;  // not a menu command: nothing to check
    }
    // A minimised window's menu is not opened for a command outside its system menu.
    if (!(w->placement == Placement::Minimized && !*sys) && GetCapture() == nullptr) {
        send(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(root), 0);
        if (*sys) {
            if (IsWindow(hwnd))
                send(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(root), MAKELPARAM(0, 1));
        } else {
            for (const PopupStep& step : path)
                if (IsWindow(hwnd))
                    send(hwnd, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(step.popup), MAKELPARAM(step.index, 0));
        }
        if (!IsWindow(hwnd))
            return false;
    }
    // The item is looked up again: the messages may have changed the menu.
    if (!path_to_command(root, id, &path, &item))
        return true;
    return !(item.entry()->flags & (MF_GRAYED | MF_DISABLED));
}

}  // namespace

void accelerators_reset() { g_tables.clear(); }

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE, LPCSTR name)
{
    if (!name)
        return nullptr;
    auto table = kernel::load_accelerator_table(kernel::resource_name_from(name));
    if (!table)
        return nullptr;
    std::vector<ACCEL> entries;
    for (const kernel::Accelerator& a : table.value())
        entries.push_back(ACCEL{a.flags, a.key, a.command});
    return add_table(std::move(entries));
}

HACCEL WINAPI CreateAcceleratorTableA(LPACCEL entries, int count)
{
    if (!entries || count <= 0 || count > kMaxEntries)
        return nullptr;
    return add_table(std::vector<ACCEL>(entries, entries + count));
}

BOOL WINAPI DestroyAcceleratorTable(HACCEL table) { return g_tables.remove(handle_value(table)) ? TRUE : FALSE; }

int WINAPI TranslateAcceleratorA(HWND hwnd, HACCEL table, LPMSG msg)
{
    AcceleratorTable* t = g_tables.get(handle_value(table));
    Window* w = window_from(hwnd);
    if (!t || !w || !msg)
        return 0;
    UINT m = msg->message;
    if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN && m != WM_CHAR && m != WM_SYSCHAR)
        return 0;
    for (const ACCEL& a : t->entries) {
        if (!matches(a, *msg))
            continue;
        if (!IsWindowEnabled(hwnd) || !accepts_input(w))
            return 0;
        bool sys = false;
        UINT id = a.cmd;
        if (!menu_allows(hwnd, id, &sys))
            return 1;
        if (!IsWindow(hwnd))
            return 1;
        if (sys) {
            send(hwnd, WM_SYSCOMMAND, speaks_16bit() ? id : MAKEWPARAM(id, 1), 0);
        } else {
            WPARAM wp;
            LPARAM lp;
            pack_command(static_cast<int>(id), nullptr, 1, &wp, &lp);
            send(hwnd, WM_COMMAND, wp, lp);
        }
        return 1;
    }
    return 0;
}
