// Scroll bars: ranges and positions, showing and hiding with the client area
// following, and the mouse on arrows, page areas and the thumb reported in both
// packings; a list box scrolled by its bar; the scroll bar control.
#include <windows.h>
#include <winplat/test/user.h>

#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"

namespace {

using namespace winplat::testing;
namespace t = winplat::test;

class ScrollBarTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        ASSERT_TRUE(register_recording_class("Scrolled"));
    }

    HWND make(DWORD style)
    {
        HWND w = CreateWindowA("Scrolled", "", WS_POPUP | WS_VISIBLE | style, 20, 20, 200, 217, nullptr, nullptr,
                               nullptr, nullptr);
        pump();
        rec.flush();
        return w;
    }

    void pump() { winplat::testing::pump_messages(); }

    // The scroll codes (and positions) of the WM_VSCROLL messages recorded, unpacked.
    std::vector<std::pair<int, int>> vscrolls() const
    {
        std::vector<std::pair<int, int>> out;
        bool sixteen = winplat_message_convention() == WINPLAT_MESSAGES_16;
        for (const RecordedMessage& m : rec.seen())
            if (m.message == WM_VSCROLL)
                out.emplace_back(sixteen ? static_cast<int>(m.wParam) : LOWORD(m.wParam),
                                 sixteen ? LOWORD(m.lParam) : HIWORD(m.wParam));
        return out;
    }

    MessageRecorder rec;
};

TEST_F(ScrollBarTest, RangeAndPositionAreClampedAndAnEmptyRangeHidesTheBar)
{
    HWND w = make(WS_VSCROLL);
    int min = -1, max = -1;
    EXPECT_TRUE(GetScrollRange(w, SB_VERT, &min, &max));
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 100);  // the default of a standard bar
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 10, 50, TRUE));
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 30, TRUE), 10);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, 99, TRUE), 30);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 50);
    EXPECT_EQ(SetScrollPos(w, SB_VERT, -5, FALSE), 50);
    EXPECT_EQ(GetScrollPos(w, SB_VERT), 10);
    EXPECT_FALSE(SetScrollRange(w, SB_VERT, 5, 4, TRUE));
    EXPECT_FALSE(SetScrollRange(w, SB_VERT, -2000000000, 2000000000, TRUE));
    EXPECT_FALSE(SetScrollRange(w, 7, 0, 1, TRUE));
    EXPECT_EQ(GetScrollPos(nullptr, SB_VERT), 0);

    RECT with, without;
    GetClientRect(w, &with);
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 3, 3, TRUE));
    EXPECT_FALSE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    GetClientRect(w, &without);
    EXPECT_EQ(without.right, with.right + GetSystemMetrics(SM_CXVSCROLL));
    EXPECT_TRUE(SetScrollRange(w, SB_VERT, 0, 8, FALSE));  // a real range shows it again
    EXPECT_TRUE(GetWindowLongA(w, GWL_STYLE) & WS_VSCROLL);
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, TRUE));
    RECT both;
    GetClientRect(w, &both);
    EXPECT_EQ(both.bottom, with.bottom - GetSystemMetrics(SM_CYHSCROLL));
    EXPECT_TRUE(ShowScrollBar(w, SB_BOTH, FALSE));
    GetClientRect(w, &both);
    EXPECT_TRUE(EqualRect(&both, &without));
}

// The window is 217 pixels high: arrows of 17 at both ends, a thumb of 17, and
// 166 pixels of travel for a range of 0..166, one position a pixel.
TEST_F(ScrollBarTest, ArrowsPagesAndThumbDragReportInBothPackings)
{
    for (int convention : {WINPLAT_MESSAGES_16, WINPLAT_MESSAGES_32}) {
        SCOPED_TRACE(convention);
        winplat_set_message_convention(convention);
        HWND w = make(WS_VSCROLL);
        SetScrollRange(w, SB_VERT, 0, 166, TRUE);
        SetScrollPos(w, SB_VERT, 50, TRUE);
        RECT c;
        GetClientRect(w, &c);
        int x = c.right + 8;  // in the bar, in client coordinates
        t::click(w, x, 5);
        t::click(w, x, 212);
        t::click(w, x, 30);             // above the thumb (17 + 50 .. 17 + 67)
        t::click(w, x, 150);            // below it
        t::mouse_down(w, x, 17 + 50 + 4);  // the thumb
        t::move_mouse(w, x, 17 + 80 + 4);
        t::move_mouse(w, x + 40, 400);  // far below: the end of the travel
        t::mouse_up(w, x + 40, 400);
        pump();
        const std::vector<std::pair<int, int>> expected = {
            {SB_LINEUP, 0},      {SB_ENDSCROLL, 0},       {SB_LINEDOWN, 0},  {SB_ENDSCROLL, 0},
            {SB_PAGEUP, 0},      {SB_ENDSCROLL, 0},       {SB_PAGEDOWN, 0},  {SB_ENDSCROLL, 0},
            {SB_THUMBTRACK, 50}, {SB_THUMBTRACK, 80},     {SB_THUMBTRACK, 166}, {SB_THUMBPOSITION, 166},
            {SB_ENDSCROLL, 0},
        };
        EXPECT_EQ(vscrolls(), expected);
        EXPECT_EQ(GetScrollPos(w, SB_VERT), 50);  // the program moves the thumb, not the bar
        EXPECT_EQ(GetCapture(), nullptr);
        for (const RecordedMessage& m : rec.seen()) {
            if (m.message != WM_VSCROLL)
                continue;
            EXPECT_EQ(convention == WINPLAT_MESSAGES_16 ? HIWORD(m.lParam) : m.lParam, 0) << "no bar handle";
        }
        DestroyWindow(w);
        rec.flush();
    }
}

TEST_F(ScrollBarTest, ListBoxScrollsThroughItsBar)
{
    HWND parent = make(0);
    HWND list = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 0, 0, 150, 120, parent,
                              nullptr, nullptr, nullptr);
    for (int i = 0; i < 40; ++i)
        SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("line"));
    RECT c;
    GetClientRect(list, &c);
    int rows = c.bottom / static_cast<int>(SendMessageA(list, LB_GETITEMHEIGHT, 0, 0));
    int x = c.right + 8;
    t::click(list, x, c.bottom - 3);  // down arrow
    t::click(list, x, c.bottom - 3);
    pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 2);
    t::click(list, x, c.bottom - 25);  // page area below the thumb
    pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 2 + rows - 1);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 2 + rows - 1);
    t::mouse_down(list, x, 17 + (c.bottom - 51) * (1 + rows) / (40 - rows) + 3);  // on the thumb
    t::move_mouse(list, x, c.bottom + 50);
    t::mouse_up(list, x, c.bottom + 50);
    pump();
    EXPECT_EQ(SendMessageA(list, LB_GETTOPINDEX, 0, 0), 40 - rows);
}

TEST_F(ScrollBarTest, ScrollBarControlReportsToItsParentWithItsHandle)
{
    HWND parent = make(0);
    HWND bar = CreateWindowA("SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 120, parent,
                             reinterpret_cast<HMENU>(7), nullptr, nullptr);
    ASSERT_TRUE(bar);
    int min = -1, max = -1;
    GetScrollRange(bar, SB_CTL, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 0);
    EXPECT_TRUE(SetScrollRange(bar, SB_CTL, 0, 10, TRUE));
    EXPECT_EQ(SetScrollPos(bar, SB_CTL, 4, TRUE), 0);
    EXPECT_EQ(GetScrollPos(bar, SB_CTL), 4);
    EXPECT_EQ(GetScrollPos(parent, SB_CTL), 0);  // not a scroll bar control
    t::click(bar, 8, 115);
    pump();
    ASSERT_EQ(rec.count(WM_VSCROLL), 2);
    const RecordedMessage& m = rec.seen()[rec.seen().size() - 2];
    EXPECT_EQ(m.hwnd, parent);
    EXPECT_EQ(LOWORD(m.wParam), SB_LINEDOWN);
    EXPECT_EQ(reinterpret_cast<HWND>(m.lParam), bar);
    EXPECT_TRUE(ShowScrollBar(bar, SB_CTL, FALSE));
    EXPECT_FALSE(IsWindowVisible(bar));
}

}  // namespace
