// The one dispatcher of the platform's own controls: state made without
// throwing (no memory fails the creation), a stale handle or a window of
// another kind answered with the Windows failure result.
#include <windows.h>
#include <winplat/test/kernel.h>

#include "tests/window/message_recorder.h"

namespace {

using namespace winplat::testing;

class ControlProcTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        register_recording_class("CpParent");
        parent = CreateWindowA("CpParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr,
                               nullptr, nullptr, nullptr);
        ASSERT_TRUE(parent);
    }

    HWND make(const char* cls, DWORD style = 0)
    {
        return CreateWindowA(cls, "x", WS_CHILD | WS_VISIBLE | style, 10, 10, 80, 40, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    }

    HWND parent = nullptr;
};

constexpr const char* kClassesWithState[] = {"Button", "Static", "ListBox"};

TEST_F(ControlProcTest, NoMemoryForTheStateFailsTheCreationAndNothingIsLeft)
{
    for (const char* cls : kClassesWithState) {
        SCOPED_TRACE(cls);
        HWND before = GetWindow(parent, GW_CHILD);
        winplat::test::fail_nth_allocation(1);
        EXPECT_EQ(make(cls), nullptr);
        winplat::test::fail_nth_allocation(0);
        EXPECT_EQ(GetWindow(parent, GW_CHILD), before);
        HWND made = make(cls);
        ASSERT_TRUE(made);
        DestroyWindow(made);
    }
}

// The list box's procedure called for a button finds no list state: the
// message goes to DefWindowProc only, and the button keeps its own state.
TEST_F(ControlProcTest, AProcedureOfAnotherKindOrAStaleHandleAnswersNothing)
{
    WNDCLASSA list_class{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "ListBox", &list_class));
    HWND button = make("Button", BS_AUTOCHECKBOX);
    ASSERT_TRUE(button);
    SendMessageA(button, BM_SETCHECK, BST_CHECKED, 0);
    EXPECT_EQ(CallWindowProcA(list_class.lpfnWndProc, button, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
    EXPECT_EQ(CallWindowProcA(list_class.lpfnWndProc, button, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessageA(button, BM_GETCHECK, 0, 0), BST_CHECKED);

    HWND list = make("ListBox");
    ASSERT_TRUE(list);
    SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("a"));
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 1);
    DestroyWindow(list);
    EXPECT_EQ(SendMessageA(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(CallWindowProcA(list_class.lpfnWndProc, list, LB_GETCOUNT, 0, 0), 0);
}

}  // namespace
