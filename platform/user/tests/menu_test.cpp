// Menu objects: building, querying and changing menus, window menus, LoadMenu
// and class menus, and what bad handles, missing items and absurd positions give.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/resfmt/encode.h>
#include <winplat/test/user.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/resources.h"
#include "tests/resource_bytes.h"
#include "tests/window/message_recorder.h"

namespace {

using winplat::testing::UserTest;

class MenuTest : public UserTest {};

// File: 200 "&Scan", 201 "&Select", separator; Sort: a popup holding 230, 231.
HMENU make_sample()
{
    // Callers get only the bar and reach the popups through GetSubMenu. One DestroyMenu on the bar
    // frees file and sort as well, unless a test has detached one of them first.
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    HMENU sort = CreatePopupMenu();
    // The order of these calls fixes the positions the tests rely on: in File, 0 is 200, 1 is 201,
    // 2 the separator and 3 the Sort popup; on the bar, 0 is File and 1 is Help (260).
    AppendMenuA(file, MF_STRING, 200, "&Scan");
    AppendMenuA(file, MF_STRING, 201, "&Select");
    AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
    AppendMenuA(sort, MF_STRING, 230, "By &Name");
    AppendMenuA(sort, MF_STRING, 231, "By &Size");
    AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(sort), "S&ort");
    AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
    AppendMenuA(bar, MF_STRING, 260, "&Help");
    return bar;
}

// Passes id on as a command or as a position, depending on flags. The buffer starts zeroed, so a
// lookup that writes nothing comes back as an empty string, and longer text is cut at 63
// characters.
std::string item_text(HMENU menu, UINT id, UINT flags)
{
    char buf[64] = {};
    GetMenuStringA(menu, id, buf, sizeof buf, flags);
    return buf;
}

TEST_F(MenuTest, BuiltMenusAnswerQueries)
{
    HMENU bar = make_sample();
    ASSERT_TRUE(IsMenu(bar));
    EXPECT_EQ(GetMenuItemCount(bar), 2);
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_TRUE(file);
    EXPECT_EQ(GetSubMenu(bar, 1), nullptr);  // a command item
    EXPECT_EQ(GetMenuItemCount(file), 4);
    EXPECT_EQ(GetMenuItemID(file, 0), 200u);
    EXPECT_EQ(GetMenuItemID(file, 2), 0u);                       // separator
    EXPECT_EQ(GetMenuItemID(file, 3), static_cast<UINT>(-1));    // popup
    EXPECT_EQ(GetMenuItemID(bar, 0), static_cast<UINT>(-1));
    // An exact comparison, so the separator may carry no other flag, such as a gray or disabled
    // one.
    EXPECT_EQ(GetMenuState(file, 2, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    // A popup: its flags in the low byte, its item count in the high byte.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | (4 << 8)));
    // By command, popups are searched too.
    EXPECT_EQ(item_text(bar, 231, MF_BYCOMMAND), "By &Size");
    // Here 1 is a position, the second item of the bar, and not a command id.
    EXPECT_EQ(item_text(bar, 1, MF_BYPOSITION), "&Help");
    char small[4];
    // Four bytes hold three characters and the terminator, so "By &Name" is cut to "By " and the
    // result, 3, leaves the terminator out.
    EXPECT_EQ(GetMenuStringA(bar, 230, small, sizeof small, MF_BYCOMMAND), 3);
    EXPECT_STREQ(small, "By ");
    // With no buffer the call reports the full length instead: "By &Name" is 8 characters, the
    // ampersand included.
    EXPECT_EQ(GetMenuStringA(bar, 230, nullptr, 0, MF_BYCOMMAND), 8);

    // Insertion before a position, before a command, and past the end.
    EXPECT_TRUE(InsertMenuA(file, 0, MF_BYPOSITION | MF_STRING, 199, "&New"));
    // The call names the bar, but command 231 is found two levels down in Sort, so the new item
    // goes into that popup just before 231, at position 1.
    EXPECT_TRUE(InsertMenuA(bar, 231, MF_BYCOMMAND | MF_STRING, 229, "By &Date"));
    // As an insert position, 0xFFFFFFFF means the end. File holds five items by now, so 204
    // becomes position 5.
    EXPECT_TRUE(InsertMenuA(file, 0xFFFFFFFFu, MF_BYPOSITION | MF_STRING, 204, "E&xit"));
    EXPECT_EQ(GetMenuItemID(file, 0), 199u);
    EXPECT_EQ(GetMenuItemID(file, 5), 204u);
    // File now reads 199, 200, 201, separator, Sort, 204: the insertion at the front has moved
    // Sort from position 3 to 4.
    HMENU sort = GetSubMenu(file, 4);
    EXPECT_EQ(GetMenuItemID(sort, 1), 229u);

    EXPECT_TRUE(DeleteMenu(bar, 260, MF_BYCOMMAND));
    EXPECT_EQ(GetMenuItemCount(bar), 1);
    // RemoveMenu keeps the popup alive, DestroyMenu takes popups with it.
    EXPECT_TRUE(RemoveMenu(file, 4, MF_BYPOSITION));
    // Once removed, sort belongs to no menu, so destroying the bar below does not reach it and the
    // test has to destroy it by itself.
    EXPECT_TRUE(IsMenu(sort));
    EXPECT_TRUE(DestroyMenu(bar));
    EXPECT_FALSE(IsMenu(file));
    EXPECT_TRUE(IsMenu(sort));
    EXPECT_TRUE(DestroyMenu(sort));
}

TEST_F(MenuTest, CheckAndEnableReturnThePreviousState)
{
    HMENU bar = make_sample();
    // One call and what it must give. The rows run in order on the same menu, so each expected
    // value for item 200 depends on the rows before it; inserting or reordering rows changes them.
    struct Step {
        bool check;  // CheckMenuItem, else EnableMenuItem
        UINT id;
        UINT flags;
        // Covers only the kind of state the call changes: the first graying of 200 returns
        // MF_ENABLED although the item is checked at that moment.
        DWORD previous;
        // The whole state from GetMenuState, check mark and enabling together. Graying the checked
        // item gives MF_CHECKED | MF_GRAYED, and disabling it next replaces the gray flag rather
        // than adding to it.
        UINT state_after;
    };
    const Step steps[] = {
        {true, 200, MF_BYCOMMAND | MF_CHECKED, MF_UNCHECKED, MF_CHECKED},
        {true, 200, MF_BYCOMMAND | MF_CHECKED, MF_CHECKED, MF_CHECKED},
        {false, 200, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED, MF_CHECKED | MF_GRAYED},
        {false, 200, MF_BYCOMMAND | MF_DISABLED, MF_GRAYED, MF_CHECKED | MF_DISABLED},
        {true, 200, MF_BYCOMMAND | MF_UNCHECKED, MF_CHECKED, MF_DISABLED},
        {false, 200, MF_BYCOMMAND | MF_ENABLED, MF_DISABLED, 0},
        {false, 231, MF_BYCOMMAND | MF_GRAYED, MF_ENABLED, MF_GRAYED},   // inside a nested popup
        {false, 1, MF_BYPOSITION | MF_GRAYED, MF_ENABLED, MF_GRAYED},    // the bar's Help item
    };
    for (const Step& s : steps) {
        // EnableMenuItem returns a signed BOOL, so it is cast to give both branches the DWORD type
        // that CheckMenuItem returns.
        DWORD previous = s.check ? CheckMenuItem(bar, s.id, s.flags)
                                 : static_cast<DWORD>(EnableMenuItem(bar, s.id, s.flags));
        EXPECT_EQ(previous, s.previous) << "id " << s.id << " flags " << s.flags;
        // The mask leaves only the way of lookup. MF_BYCOMMAND is zero, so rows without
        // MF_BYPOSITION query by command, and the last row queries position 1 of the bar.
        EXPECT_EQ(GetMenuState(bar, s.id, s.flags & MF_BYPOSITION), s.state_after) << "id " << s.id;
    }
    DestroyMenu(bar);
}

TEST_F(MenuTest, ModifyMenuReplacesCommandAndText)
{
    HMENU bar = make_sample();
    HMENU file = GetSubMenu(bar, 0);
    // With no MF_BYPOSITION the number is a command id. The check mark set here is what shows,
    // further down, that the replacement does not inherit the old item's state.
    CheckMenuItem(bar, 200, MF_CHECKED);
    EXPECT_TRUE(ModifyMenuA(bar, 200, MF_BYCOMMAND | MF_STRING, 202, "&Stop"));
    EXPECT_EQ(GetMenuItemID(file, 0), 202u);
    EXPECT_EQ(item_text(bar, 202, MF_BYCOMMAND), "&Stop");
    // The old id must be gone from the whole tree, popups included, which GetMenuState reports as
    // all bits set.
    EXPECT_EQ(GetMenuState(bar, 200, MF_BYCOMMAND), static_cast<UINT>(-1));
    EXPECT_EQ(GetMenuState(bar, 202, MF_BYCOMMAND), 0u);  // the new item starts plain
    EXPECT_TRUE(ModifyMenuA(bar, 202, MF_BYCOMMAND | MF_STRING, 200, "&Scan Disks"));
    EXPECT_EQ(item_text(file, 0, MF_BYPOSITION), "&Scan Disks");
    // Replacing a popup item by a command destroys the popup.
    HMENU sort = GetSubMenu(file, 3);
    // The handle of the popup was read before this call, because afterwards position 3 is a plain
    // command and GetSubMenu could no longer supply it.
    EXPECT_TRUE(ModifyMenuA(file, 3, MF_BYPOSITION | MF_STRING, 240, "Sorted"));
    EXPECT_FALSE(IsMenu(sort));
    EXPECT_EQ(GetMenuItemID(file, 3), 240u);
    DestroyMenu(bar);
}

TEST_F(MenuTest, BadHandlesMissingItemsAndAbsurdPositions)
{
    HMENU bar = make_sample();
    HMENU file = GetSubMenu(bar, 0);
    HMENU stale = CreatePopupMenu();
    // Destroyed at once, so stale is a handle that was valid earlier, while made_up is just a
    // number and the third case in the loop is null. All three must fail alike.
    DestroyMenu(stale);
    HMENU made_up = reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x7777));
    for (HMENU bad : {stale, made_up, static_cast<HMENU>(nullptr)}) {
        EXPECT_FALSE(IsMenu(bad));
        EXPECT_FALSE(DestroyMenu(bad));
        EXPECT_FALSE(AppendMenuA(bad, MF_STRING, 1, "x"));
        EXPECT_FALSE(InsertMenuA(bad, 0, MF_BYPOSITION, 1, "x"));
        EXPECT_FALSE(ModifyMenuA(bad, 0, MF_BYPOSITION, 1, "x"));
        EXPECT_FALSE(DeleteMenu(bad, 0, MF_BYPOSITION));
        // Failure has a different value per function: FALSE for the changing calls, -1 for counts,
        // ids and states, null for a submenu and 0 for a text length.
        EXPECT_EQ(GetMenuItemCount(bad), -1);
        EXPECT_EQ(GetMenuItemID(bad, 0), static_cast<UINT>(-1));
        EXPECT_EQ(GetSubMenu(bad, 0), nullptr);
        EXPECT_EQ(GetMenuState(bad, 0, MF_BYPOSITION), static_cast<UINT>(-1));
        EXPECT_EQ(CheckMenuItem(bad, 0, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
        EXPECT_EQ(EnableMenuItem(bad, 0, MF_BYPOSITION | MF_GRAYED), -1);
        // Filled in advance so that a failing call that still wrote to the buffer, even just a
        // terminator, would show.
        char buf[8] = "keep";
        EXPECT_EQ(GetMenuStringA(bad, 0, buf, sizeof buf, MF_BYPOSITION), 0);
        EXPECT_STREQ(buf, "keep");
        // A stale popup cannot be put into a menu.
        EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(bad), "Gone"));
    }
    // Missing commands and positions far outside the menu.
    for (UINT id : {999u, 0u}) {
        // Id 0 is tried because the separator in File was added with id 0: a search by command
        // must not take it for a match.
        EXPECT_FALSE(ModifyMenuA(bar, id, MF_BYCOMMAND | MF_STRING, 5, "x"));
        EXPECT_EQ(CheckMenuItem(bar, id, MF_BYCOMMAND | MF_CHECKED), static_cast<DWORD>(-1));
        EXPECT_EQ(EnableMenuItem(bar, id, MF_BYCOMMAND | MF_GRAYED), -1);
    }
    // File has positions 0 to 3, so 4 is the first one outside. 0xFFFFFFFF means the end only when
    // inserting; here it is as invalid as the rest.
    for (UINT pos : {4u, 0xFFFFu, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        EXPECT_FALSE(ModifyMenuA(file, pos, MF_BYPOSITION | MF_STRING, 5, "x")) << pos;
        EXPECT_EQ(CheckMenuItem(file, pos, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1)) << pos;
        EXPECT_EQ(EnableMenuItem(file, pos, MF_BYPOSITION | MF_GRAYED), -1) << pos;
        EXPECT_EQ(GetMenuState(file, pos, MF_BYPOSITION), static_cast<UINT>(-1)) << pos;
        EXPECT_FALSE(DeleteMenu(file, pos, MF_BYPOSITION)) << pos;
    }
    // These two functions take a signed position, so negative values are tried too.
    for (int pos : {-1, 4, INT_MAX, INT_MIN}) {
        EXPECT_EQ(GetSubMenu(file, pos), nullptr);
        EXPECT_EQ(GetMenuItemID(file, pos), static_cast<UINT>(-1));
    }
    // Inserting before a command that does not exist fails, unlike inserting at a position past
    // the end, which appends.
    EXPECT_FALSE(InsertMenuA(bar, 999, MF_BYCOMMAND | MF_STRING, 5, "x"));
    char buf[8] = "keep";
    // A real buffer of size 0 gives 0 and stays untouched, whereas a null buffer gives the needed
    // length.
    EXPECT_EQ(GetMenuStringA(bar, 200, buf, 0, MF_BYCOMMAND), 0);
    EXPECT_STREQ(buf, "keep");
    // A popup may not hold itself or a menu it is in.
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "Me"));
    // File already hangs from the bar, so this would make each menu an ancestor of the other and
    // leave the tree without an end.
    EXPECT_FALSE(AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(bar), "Bar"));
    // Items the platform cannot draw are refused.
    EXPECT_FALSE(AppendMenuA(file, MF_OWNERDRAW, 7, nullptr));
    // File still has its original four items, so none of the refused calls above left a partial
    // change behind.
    EXPECT_EQ(GetMenuItemCount(file), 4);
    // A stale menu on a window is neither shown nor accepted.
    winplat::testing::register_recording_class("MenuHost");
    HWND w = CreateWindowA("MenuHost", "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr, nullptr);
    // The window was created without a menu, so after the refusal GetMenu must still give null and
    // not the stale handle.
    EXPECT_FALSE(SetMenu(w, stale));
    EXPECT_EQ(GetMenu(w), nullptr);
    EXPECT_FALSE(DrawMenuBar(reinterpret_cast<HWND>(static_cast<uintptr_t>(0x5555))));
    // No window ever took this menu, so the test frees it itself.
    DestroyMenu(bar);
}

TEST_F(MenuTest, SetMenuMakesRoomAndDestroyWindowTakesTheMenu)
{
    winplat::testing::register_recording_class("MenuHost");
    HWND w = CreateWindowA("MenuHost", "M", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 10, 10, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    RECT before, after;
    // The client height without a menu, the baseline both for the room the bar takes and for its
    // return once the menu is removed.
    GetClientRect(w, &before);
    HMENU bar = make_sample();
    ASSERT_TRUE(SetMenu(w, bar));
    EXPECT_EQ(GetMenu(w), bar);
    GetClientRect(w, &after);
    // A client rectangle starts at 0, so bottom is its height and the difference is exactly the
    // height of the bar.
    EXPECT_EQ(before.bottom - after.bottom, GetSystemMetrics(SM_CYMENU));
    EXPECT_TRUE(DrawMenuBar(w));
    // The bar shows its items: text pixels in the first item, the line below the bar.
    UpdateWindow(w);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    // The bar lies directly above the client area, so its top is one menu height above the client
    // origin.
    int bar_top = origin.y - GetSystemMetrics(SM_CYMENU);
    int dark = 0;
    // The scan stops one row short because the last row of the bar is the separating line, checked
    // on its own below.
    for (int y = bar_top; y < origin.y - 1; ++y)
        for (int x = origin.x; x < origin.x + 40; ++x)
            dark += winplat::test::screen_pixel(x, y) == GetSysColor(COLOR_MENUTEXT);
    // The limit is loose on purpose of shape: it asks only that some text was drawn, not for exact
    // glyphs.
    EXPECT_GT(dark, 10);
    EXPECT_EQ(winplat::test::screen_pixel(origin.x + 100, origin.y - 1), GetSysColor(COLOR_WINDOWFRAME));
    // 150 pixels along is expected to be past both short items, so this point shows the plain bar
    // background.
    EXPECT_EQ(winplat::test::screen_pixel(origin.x + 150, bar_top + 3), GetSysColor(COLOR_MENU));

    ASSERT_TRUE(SetMenu(w, nullptr));
    GetClientRect(w, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_TRUE(IsMenu(bar));  // SetMenu leaves the old menu alone
    // The menu is attached again because DestroyWindow frees only the menu the window holds at
    // that time.
    SetMenu(w, bar);
    DestroyWindow(w);
    EXPECT_FALSE(IsMenu(bar));
}

// ---------------------------------------------------------------------------
// LoadMenu and class menus, from a resource set made here.
// ---------------------------------------------------------------------------
using winplat::testing::Bytes;

// One named menu resource in a set: File (Open 10, separator, Exit 11 grayed), Help 12 checked.
Bytes menu_set(const char* name)
{
    using winplat::resfmt::MenuItem;
    // The fields are text, command id, flags and child items. The popup has id 0 because it is
    // reached through its children, and only its child list is filled.
    MenuItem file{"&File", 0, MF_POPUP,
                  {MenuItem{"&Open", 10, 0, {}}, MenuItem{"", 0, winplat::resfmt::kMenuSeparator, {}},
                   MenuItem{"E&xit", 11, MF_GRAYED, {}}}};
    winplat::resfmt::MenuTemplate menu{{file, MenuItem{"&Help", 12, MF_CHECKED, {}}}};
    return winplat::testing::resource_set({{4 /* RT_MENU */, name, winplat::resfmt::encode_menu(menu)}});
}

TEST_F(MenuTest, LoadMenuAndClassMenus)
{
    // Static storage keeps the bytes at one address while they are registered; the same pointer
    // also names the set when it is unregistered.
    static const Bytes set = menu_set("MainMenu");
    ASSERT_TRUE(winplat::kernel::register_resources(set.data(), set.size()));
    // A destructor does the cleanup so that the set is also removed when a failing ASSERT leaves
    // the test early, and later tests do not find its menu.
    struct Unregister {
        ~Unregister() { winplat::kernel::unregister_resources(set.data()); }
    } unregister;

    HMENU loaded = LoadMenuA(nullptr, "mainmenu");  // names match without regard to case
    ASSERT_TRUE(loaded);
    EXPECT_EQ(GetMenuItemCount(loaded), 2);
    HMENU file = GetSubMenu(loaded, 0);
    EXPECT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION), static_cast<UINT>(MF_SEPARATOR));
    EXPECT_EQ(GetMenuState(loaded, 11, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
    EXPECT_EQ(GetMenuState(loaded, 12, MF_BYCOMMAND), static_cast<UINT>(MF_CHECKED));
    EXPECT_EQ(item_text(loaded, 11, MF_BYCOMMAND), "E&xit");
    EXPECT_EQ(LoadMenuA(nullptr, "NoSuchMenu"), nullptr);
    // The set holds a menu under a name only, so a lookup by number finds nothing.
    EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCE(77)), nullptr);

    // A class menu by name: each window of the class gets its own copy.
    WNDCLASSA wc{};
    wc.lpfnWndProc = winplat::testing::recording_proc;
    wc.lpszMenuName = "MAINMENU";
    wc.lpszClassName = "WithClassMenu";
    ASSERT_TRUE(RegisterClassA(&wc));
    // A null hMenu makes the window fall back on the class menu.
    HWND a = CreateWindowA("WithClassMenu", "A", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    HWND b = CreateWindowA("WithClassMenu", "B", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    HMENU ma = GetMenu(a), mb = GetMenu(b);
    ASSERT_TRUE(IsMenu(ma));
    ASSERT_TRUE(IsMenu(mb));
    EXPECT_NE(ma, mb);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(ma, 0), 0), 10u);
    // The hMenu of CreateWindow wins over the class menu; a child's hMenu is its id.
    HWND c = CreateWindowA("WithClassMenu", "C", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, loaded, nullptr,
                           nullptr);
    EXPECT_EQ(GetMenu(c), loaded);
    // The class has a menu, but a child window gets none: the value 5 is kept as its control id
    // and GetMenu gives null.
    HWND child = CreateWindowA("WithClassMenu", "", WS_CHILD, 0, 0, 10, 10, a, reinterpret_cast<HMENU>(5), nullptr,
                               nullptr);
    EXPECT_EQ(GetDlgCtrlID(child), 5);
    EXPECT_EQ(GetMenu(child), nullptr);
    DestroyWindow(a);
    // Only the copy that belonged to window a goes; window b keeps its own.
    EXPECT_FALSE(IsMenu(ma));
    EXPECT_TRUE(IsMenu(mb));
}

}  // namespace
