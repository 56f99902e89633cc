// Menu help through the platform's real menus: the menu bar and the system
// menu walked with the keyboard, field 0 looked at whenever the parent's own
// procedure gets a WM_MENUSELECT (the hook has drawn the help by then).
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "bar_fixture.h"

namespace statusbar_testing {
namespace {

struct Selection {
    WORD item, flags;
    std::vector<COLORREF> field0;
};
std::vector<Selection> g_selections;
std::function<std::vector<COLORREF>()> g_look_at_field0;

LRESULT CALLBACK menu_parent_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m == WM_MENUSELECT && g_look_at_field0)
        g_selections.push_back(Selection{LOWORD(w), LOWORD(l), g_look_at_field0()});
    return DefWindowProcA(h, m, w, l);
}

class MenuHelpTest : public BarTest {
protected:
    WNDPROC parent_proc() const override { return menu_parent_proc; }
    void SetUp() override
    {
        BarTest::SetUp();
        DestroyWindow(parent);
        menu = LoadMenuA(GetModuleHandle(nullptr), "TestMenu");
        ASSERT_TRUE(menu);
        parent = make_parent(600, 300, menu);
        ASSERT_EQ(create_bar({0, 195}), 0);
        for (const char* t : {"", "Ready", "Scan disks", "Select disks to scan", "Close the window",
                              "Restore the window", "Switch to another window", kSystemMenuText}) {
            ASSERT_EQ(SetStatusText(parent, t, 0), 0);
            looks[t] = field_pixels(0);
        }
        ASSERT_EQ(SetStatusText(parent, "Ready", 0), 0);
        SetFocus(parent);
        g_selections.clear();
        g_look_at_field0 = [this] { return field_pixels(0); };
    }
    void TearDown() override
    {
        g_look_at_field0 = nullptr;
        BarTest::TearDown();
    }

    // Opens the menu with the menu key of letter and presses keys while it is open.
    void walk(char letter, std::vector<int> keys)
    {
        std::vector<std::function<void()>> steps;
        for (int vk : keys)
            steps.push_back([vk] { winplat::test::press_key(vk); });
        winplat::test::queue_steps(steps);
        SendMessage(parent, WM_SYSCOMMAND, SC_KEYMENU, letter);
        EXPECT_EQ(winplat::test::modal_depth(), 0);
    }

    // The text field 0 showed at each selection, by the look of its pixels.
    std::vector<std::string> shown() const
    {
        std::vector<std::string> out;
        for (const Selection& s : g_selections) {
            std::string name = "(other)";
            for (const auto& [text, pixels] : looks)
                if (pixels == s.field0)
                    name = text;
            out.push_back(name);
        }
        return out;
    }

    static constexpr const char* kSystemMenuText = "Move, size, minimize, maximize or close window";
    HMENU menu = nullptr;
    std::map<std::string, std::vector<COLORREF>> looks;
};

TEST_F(MenuHelpTest, WalkingTheFileMenu)
{
    // File opens with Scan Disks highlighted; Down, Down passes the separator
    // to Get Information; Esc goes back to the bar, Esc closes.
    walk('f', {VK_DOWN, VK_DOWN, VK_ESCAPE, VK_ESCAPE});
    ASSERT_FALSE(g_selections.empty());
    std::vector<WORD> items;
    for (const Selection& s : g_selections)
        items.push_back(s.flags == 0xFFFF ? 0xFFFF : s.item);
    const WORD file = static_cast<WORD>(reinterpret_cast<uintptr_t>(GetSubMenu(menu, 0)));
    EXPECT_EQ(items, (std::vector<WORD>{file, 200, 201, 203, file, 0xFFFF}));
    EXPECT_EQ(shown(), (std::vector<std::string>{"", "Scan disks", "Select disks to scan", "", "", "Ready"}));
}

TEST_F(MenuHelpTest, WalkingTheSystemMenu)
{
    // The system menu opens on its first item; Up wraps to Switch To, Up
    // again passes the separator to Close.
    walk(' ', {VK_UP, VK_UP, VK_ESCAPE, VK_ESCAPE});
    ASSERT_GE(g_selections.size(), 5u);
    EXPECT_TRUE(g_selections.front().flags & MF_SYSMENU);
    EXPECT_TRUE(g_selections.front().flags & MF_POPUP);
    EXPECT_EQ(g_selections[1].item, SC_RESTORE);
    EXPECT_EQ(g_selections[2].item, SC_TASKLIST);
    EXPECT_EQ(g_selections[3].item, SC_CLOSE);
    EXPECT_EQ(g_selections.back().flags, 0xFFFF);
    std::vector<std::string> texts = shown();
    EXPECT_EQ(texts.front(), kSystemMenuText);
    EXPECT_EQ(texts[1], "Restore the window");
    EXPECT_EQ(texts[2], "Switch to another window");
    EXPECT_EQ(texts[3], "Close the window");
    EXPECT_EQ(texts.back(), "Ready");
}

}  // namespace
}  // namespace statusbar_testing
