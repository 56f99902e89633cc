// A fixture for the inventory list: Kelvane running with a record tree built
// straight into the store (no first automatic Scan), and readers for what the
// list holds and shows: the names in list order, an item's pixels, the text of
// a status bar field.
#pragma once

#include <algorithm>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine_tree.h"
#include "kelvane_fixture.h"
#include "statusbar_internal.h"

namespace kelvane_testing {

inline COLORREF sys(int index)
{
    return static_cast<COLORREF>(GetSysColor(index));
}

inline HWND inventory_list()
{
    return GetDlgItem(mainWindow, IDC_LISTBOX);
}

// The record numbers of the items, in list order.
inline std::vector<WORD> listed_records()
{
    std::vector<WORD> out;
    LRESULT count = SendMessage(inventory_list(), LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        out.push_back(LOWORD(SendMessage(inventory_list(), LB_GETITEMDATA, static_cast<WPARAM>(i), 0)));
    return out;
}

inline std::vector<std::string> listed_names()
{
    std::vector<std::string> out;
    for (WORD n : listed_records())
        out.push_back(RecordAt(n)->name);
    return out;
}

// The position of a record's item, or -1.
inline int item_of(WORD record)
{
    std::vector<WORD> items = listed_records();
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == record)
            return static_cast<int>(i);
    return -1;
}

inline RECT item_rect(int item)
{
    RECT r{};
    SendMessage(inventory_list(), LB_GETITEMRECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(&r));
    return r;
}

// Paints whatever waits to be painted in the main window and its list.
inline void paint_now()
{
    UpdateWindow(mainWindow);
    UpdateWindow(inventory_list());
}

// What a band of a window's pixels holds: the columns with pixels other than
// the background, and whether a given colour occurs.
struct Ink {
    int left = -1, right = -1;  // first and last column with ink; -1 without ink
    int pixels = 0;
};

inline Ink ink_in(HWND window, int x0, int x1, int y0, int y1, COLORREF background)
{
    Ink ink;
    for (int x = x0; x < x1; ++x) {
        for (int y = y0; y < y1; ++y) {
            if (winplat::test::window_pixel(window, x, y) == background)
                continue;
            if (ink.left < 0)
                ink.left = x;
            ink.right = x;
            ++ink.pixels;
        }
    }
    return ink;
}

inline bool has_colour(HWND window, int x0, int x1, int y0, int y1, COLORREF colour)
{
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1; ++y)
            if (winplat::test::window_pixel(window, x, y) == colour)
                return true;
    return false;
}

// The ink of an item between two x values of the list, inside its focus frame.
inline Ink item_ink(int item, int x0, int x1, COLORREF background = sys(COLOR_WINDOW))
{
    RECT r = item_rect(item);
    return ink_in(inventory_list(), x0, std::min(x1, static_cast<int>(r.right) - 1), r.top + 1, r.bottom - 1,
                  background);
}

// The stored text of a field of the main window's status bar, or "(none)".
inline std::string status_text(int field)
{
    HWND bar = find_status_bar(mainWindow);
    StatusBarData* data = bar ? lock_bar_data(bar) : nullptr;
    if (!data)
        return "(no bar)";
    const char* text = field_table(data)[field].text;
    std::string out = text ? text : "(none)";
    unlock_bar_data(bar);
    return out;
}

// A Windows program and library kind.
constexpr WORD kProgram = KIND_WINDOWS;
constexpr WORD kLibrary = KIND_WINDOWS | KIND_LIBRARY;

// count listed files P0.EXE, P1.EXE ... in the open folder of tree: every
// third a library, the others programs.
inline void add_numbered_files(RecordTree& tree, int count)
{
    for (int i = 0; i < count; ++i) {
        char name[13];
        std::snprintf(name, sizeof name, "P%d.EXE", i);
        tree.file(name, i % 3 ? kProgram : kLibrary, "P");
    }
}

// The message box or dialog open now: the active window while a step runs.
inline HWND open_box()
{
    return GetActiveWindow();
}

// The File menu's first item: its command and text.
inline std::pair<UINT, std::string> first_file_item()
{
    HMENU file = GetSubMenu(GetMenu(mainWindow), 0);
    char text[64] = "";
    GetMenuString(file, 0, text, sizeof text, MF_BYPOSITION);
    return {GetMenuItemID(file, 0), text};
}

// No scan runs and no modal loop is open: the File menu offers Scan Disks again.
inline bool idle_after_scan()
{
    return IsWindow(mainWindow) && winplat::test::modal_depth() == 0 && first_file_item().first == IDM_SCAN;
}

// A step of a script: it acts at the first empty queue at which it is ready
// (always, without a condition).
struct Step {
    template <typename Act>
        requires std::is_invocable_r_v<void, Act>
    Step(Act a) : act(std::move(a))
    {
    }
    template <typename Ready, typename Act>
    Step(Ready r, Act a) : ready(std::move(r)), act(std::move(a))
    {
    }
    std::function<bool()> ready;
    std::function<void()> act;
};

class InventoryTest : public KelvaneTest {
protected:
    void SetUp() override
    {
        KelvaneTest::SetUp();
        autoScanPending = 0;
    }

    // Runs Kelvane through the steps, then closes it; returns its exit code.
    // The first empty queue comes inside the start-up's own refill: the steps
    // begin at the next one, in the message loop.
    int run_script(std::vector<Step> steps, bool close = true)
    {
        steps.insert(steps.begin(), Step([] {}));
        if (close) {
            steps.emplace_back([] {
                if (IsWindow(mainWindow))
                    SendMessage(mainWindow, WM_CLOSE, 0, 0);
            });
        }
        size_t next = 0;
        winplat::test::set_idle_hook([&] {
            Step& step = steps[next];
            if (step.ready && !step.ready())
                return true;
            ++next;
            step.act();
            return next < steps.size();
        });
        char command_line[] = "";
        return WinMain(GetModuleHandle(nullptr), nullptr, command_line, SW_SHOWNORMAL);
    }

    void run_kelvane(std::vector<Step> steps) { EXPECT_EQ(run_script(std::move(steps)), 0); }
};

}  // namespace kelvane_testing
