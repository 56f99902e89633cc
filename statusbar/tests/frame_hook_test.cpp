// The hook on the bar's parent: the bar kept at the bottom, menu help in
// field 0, teardown with the parent, and everything else passed on.
#include <gtest/gtest.h>

#include <map>

#include "bar_fixture.h"

namespace statusbar_testing {
namespace {

constexpr WORD kPopup = MF_POPUP, kHilite = MF_HILITE, kSeparator = MF_SEPARATOR, kSysMenu = MF_SYSMENU;

// What the parent's own procedure saw.
struct ParentSaw {
    RECT bar_at_size{};           // the bar's place (parent client coordinates) during the last WM_SIZE
    bool destroyed = false;
    HWND bar_at_destroy = nullptr;  // the bar as the parent's own WM_DESTROY found it
    LONG_PTR proc_at_ncdestroy = 0;
};
ParentSaw g_saw;

LRESULT CALLBACK parent_proc_under_test(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (MessageRecorder* r = MessageRecorder::current())
        r->record(h, m, w, l);
    switch (m) {
    case WM_SIZE:
        if (HWND bar = GetDlgItem(h, STATUSBAR_ID)) {
            GetWindowRect(bar, &g_saw.bar_at_size);
            MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&g_saw.bar_at_size), 2);
        }
        break;
    case WM_DESTROY:
        g_saw.destroyed = true;
        g_saw.bar_at_destroy = GetDlgItem(h, STATUSBAR_ID);
        break;
    case WM_NCDESTROY: g_saw.proc_at_ncdestroy = GetWindowLongPtrA(h, GWLP_WNDPROC); break;
    case WM_USER + 1: return 1234;
    }
    return DefWindowProcA(h, m, w, l);
}

// A procedure placed on the parent before the bar, passing everything on.
WNDPROC g_subclassed_from = nullptr;
LRESULT CALLBACK subclass_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    return CallWindowProcA(g_subclassed_from, h, m, w, l);
}

class HookTest : public BarTest {
protected:
    WNDPROC parent_proc() const override { return parent_proc_under_test; }
    void SetUp() override
    {
        g_saw = ParentSaw{};
        BarTest::SetUp();
        class_proc = GetWindowLongPtrA(parent, GWLP_WNDPROC);
    }

    // The bar's place in the parent's client coordinates.
    RECT bar_place() const
    {
        RECT r;
        GetWindowRect(bar(), &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        return r;
    }

    LRESULT menu_select(WORD item, WORD flags, WORD menu)
    {
        return SendMessage(parent, WM_MENUSELECT, item, MAKELPARAM(flags, menu));
    }

    LONG_PTR class_proc = 0;
};

TEST_F(HookTest, ResizingKeepsTheBarAtTheBottomAtFullWidth)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    const LONG height = GetStatusBarHeight();
    const struct {
        int width, height;
    } sizes[] = {{400, 200}, {800, 500}, {150, 90}, {600, 300}};
    for (const auto& s : sizes) {
        SCOPED_TRACE(s.width);
        RECT outer{0, 0, s.width, s.height};
        AdjustWindowRect(&outer, WS_OVERLAPPEDWINDOW, FALSE);
        SetWindowPos(parent, nullptr, 0, 0, outer.right - outer.left, outer.bottom - outer.top,
                     SWP_NOMOVE | SWP_NOZORDER);
        RECT r = bar_place();
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, s.width);
        EXPECT_EQ(r.bottom, s.height);
        EXPECT_EQ(r.top, s.height - height);
        // The bar was in place before the parent's own WM_SIZE handling ran.
        EXPECT_TRUE(EqualRect(&g_saw.bar_at_size, &r));
    }
    // The same when the desktop resizes the window.
    ASSERT_TRUE(winplat::test::desktop_resize(parent, 520, 260));
    winplat::testing::pump_messages();
    RECT r = bar_place();
    EXPECT_EQ(r.right, 520);
    EXPECT_EQ(r.top, 260 - height);

    RECT client{0, 0, 520, 260};
    EXPECT_EQ(AdjustForStatusBar(parent, &client), 0);
    EXPECT_EQ(client.bottom, 260 - height);
    EXPECT_EQ(client.right, 520);
}

// Each highlight in turn, in the 16-bit packing, and the text field 0 shows
// after it; kUnchanged: what it showed before.
TEST_F(HookTest, MenuHelpFollowsTheHighlightedItem)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    const char* const kUnchanged = nullptr;
    const char* const kSystemMenuText = "Move, size, minimize, maximize or close window";
    // The pixels of field 0 showing each text, drawn as a stored text.
    std::map<std::string, std::vector<COLORREF>> looks;
    for (const char* t : {"", "Ready", "Scan disks", "Close the window", "Display the About dialog",
                          "Size the window with the keyboard", "Switch to another window", kSystemMenuText}) {
        ASSERT_EQ(SetStatusText(parent, t, 0), 0);
        looks[t] = field_pixels(0);
    }
    // A text that does not fit leaves field 0 without a text of its own.
    ASSERT_EQ(SetStatusText(parent, std::string(511, 'x').c_str(), 0), 2);

    const WORD file_menu = 0x0123, bar_menu = 0x0101, system_menu = 0x0145;
    const struct {
        const char* set_before;  // stored in field 0 before the message, or null
        WORD item, flags, menu;
        const char* shows;
    } steps[] = {
        {nullptr, 200, kHilite, file_menu, "Scan disks"},
        {nullptr, 0, 0xFFFF, 0, ""},  // closing without a stored text
        {"Ready", 200, kHilite, file_menu, "Scan disks"},
        {nullptr, 0, kSeparator, file_menu, kUnchanged},
        {nullptr, file_menu, kPopup | kHilite, bar_menu, ""},
        {nullptr, 200, kHilite | 0x8000, file_menu, "Scan disks"},
        {nullptr, 203, kHilite, file_menu, ""},  // Get Information has no help text
        {nullptr, 260, kHilite, 0x0130, "Display the About dialog"},
        {nullptr, system_menu, kSysMenu | kPopup | kHilite, system_menu, kSystemMenuText},
        {nullptr, SC_CLOSE, kSysMenu | kHilite, system_menu, "Close the window"},
        {nullptr, SC_SIZE, kSysMenu | kHilite, system_menu, "Size the window with the keyboard"},
        {nullptr, SC_TASKLIST, kSysMenu | kHilite, system_menu, "Switch to another window"},
        {nullptr, 0, kSeparator | kSysMenu, system_menu, "Ready"},  // identifier 0 with the system flag: closing
        {nullptr, 260, kHilite, 0x0130, "Display the About dialog"},
        {nullptr, 0, 0xFFFF, 0, "Ready"},
    };
    std::vector<COLORREF> before = field_pixels(0);
    int index = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(index++);
        if (s.set_before) {
            ASSERT_EQ(SetStatusText(parent, s.set_before, 0), 0);
            before = field_pixels(0);
        }
        rec.flush();
        menu_select(s.item, s.flags, s.menu);
        std::vector<COLORREF> now = field_pixels(0);
        if (s.shows == kUnchanged)
            EXPECT_TRUE(now == before);
        else
            EXPECT_TRUE(now == looks[s.shows]) << "expected \"" << s.shows << "\"";
        // The parent's own procedure got the message as it was.
        const ExpectedMessage passed[] = {
            {WM_MENUSELECT, kSent | kWparam | kLparam, s.item, MAKELPARAM(s.flags, s.menu)},
        };
        EXPECT_TRUE(rec.matches(passed));
        before = now;
    }
    // Help texts are only drawn: the stored text is still "Ready".
    char buffer[16];
    EXPECT_EQ(SendMessage(bar(), WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 5);
    EXPECT_STREQ(buffer, "Ready");
}

TEST_F(HookTest, MenuHelpInTheThirtyTwoBitPacking)
{
    winplat::test::reset_user();
    g_saw = ParentSaw{};
    ASSERT_EQ(RegisterStatusBarClass(GetModuleHandle(nullptr)), 0);
    ASSERT_TRUE(register_parent_class());
    parent = make_parent(600, 300);
    ASSERT_EQ(create_bar({0, 195}), 0);
    ASSERT_EQ(SetStatusText(parent, "Scan disks", 0), 0);
    const std::vector<COLORREF> scan = field_pixels(0);
    ASSERT_EQ(SetStatusText(parent, "Ready", 0), 0);
    SendMessage(parent, WM_MENUSELECT, MAKEWPARAM(200, kHilite), 0x0123);
    EXPECT_TRUE(field_pixels(0) == scan);
}

TEST_F(HookTest, OtherMessagesAndTheirResultsPassThrough)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(CLIENTSCPROC));
    rec.flush();
    EXPECT_EQ(SendMessage(parent, WM_USER + 1, 5, 6), 1234);
    EXPECT_EQ(SendMessage(parent, WM_USER + 2, 0, 0), 0);
    const ExpectedMessage passed[] = {
        {WM_USER + 1, kSent | kWparam | kLparam, 5, 6},
        {WM_USER + 2, kSent},
    };
    EXPECT_TRUE(rec.matches(passed));
}

TEST_F(HookTest, DestroyingTheParentTakesTheBarFirstThenUnhooks)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    HWND b = bar();
    ASSERT_TRUE(b);
    DestroyWindow(parent);
    EXPECT_TRUE(g_saw.destroyed);
    EXPECT_EQ(g_saw.bar_at_destroy, nullptr);
    EXPECT_FALSE(IsWindow(b));
    EXPECT_EQ(g_saw.proc_at_ncdestroy, class_proc);
}

TEST_F(HookTest, UnhookingRestoresAProcedurePlacedBeforeTheBar)
{
    g_subclassed_from = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(parent, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(subclass_proc)));
    ASSERT_EQ(reinterpret_cast<LONG_PTR>(g_subclassed_from), class_proc);
    ASSERT_EQ(create_bar({0, 195}), 0);
    EXPECT_EQ(SendMessage(parent, WM_USER + 1, 0, 0), 1234);

    // WM_DESTROY sent on its own: the window stays, so its procedure can be read.
    SendMessage(parent, WM_DESTROY, 0, 0);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass_proc));
    EXPECT_EQ(SendMessage(parent, WM_USER + 1, 0, 0), 1234);
}

TEST_F(HookTest, AParentWhoseBarIsGoneStaysHookedAndPassesEverythingOn)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    DestroyWindow(bar());
    rec.flush();
    SetWindowPos(parent, nullptr, 0, 0, 300, 200, SWP_NOMOVE | SWP_NOZORDER);
    EXPECT_EQ(rec.count(WM_SIZE), 1);
    menu_select(200, kHilite, 0x0123);
    EXPECT_EQ(rec.count(WM_MENUSELECT), 1);
    RECT r{0, 0, 100, 100};
    EXPECT_EQ(AdjustForStatusBar(parent, &r), 0);
    EXPECT_EQ(r.bottom, 100);

    // A new bar on the parent still hooked: hooked once, not twice.
    ASSERT_EQ(create_bar({0}), 0);
    rec.flush();
    EXPECT_EQ(SendMessage(parent, WM_USER + 1, 0, 0), 1234);
    EXPECT_EQ(rec.count(WM_USER + 1), 1);
    DestroyWindow(bar());

    // WM_DESTROY without a bar still unhooks.
    SendMessage(parent, WM_DESTROY, 0, 0);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), class_proc);
}

TEST_F(HookTest, SwapWindowProcReturnsTheFormerProcedureInItsThirtyTwoBitForm)
{
    FARPROC former = SwapWindowProc(parent, reinterpret_cast<FARPROC>(subclass_proc));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(former), static_cast<uintptr_t>(static_cast<ULONG>(class_proc)));
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(subclass_proc));
    FARPROC back = SwapWindowProc(parent, former);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), class_proc);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(back),
              static_cast<uintptr_t>(static_cast<ULONG>(reinterpret_cast<uintptr_t>(subclass_proc))));
}

}  // namespace
}  // namespace statusbar_testing
