// The list box control: sorted insertion (strings and WM_COMPAREITEM), owner
// drawing, selection in its three kinds, notifications in both packings, the
// keyboard and mouse, scrolling, LB_DIR, and bad input.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "tests/window/screenshot.h"

namespace {

using namespace winplat::testing;
namespace t = winplat::test;

constexpr int kId = 100;
constexpr int kItemHeight = 14;

// What the parent saw of the owner-draw messages.
struct ParentLog {
    std::vector<COMPAREITEMSTRUCT> compares;
    std::vector<RECT> draw_clips;  // clip box of the DC during each WM_DRAWITEM
    std::vector<MEASUREITEMSTRUCT> measures;
    std::vector<DELETEITEMSTRUCT> deletes;
};
ParentLog* g_log = nullptr;

// The parent: records into the current recorder, answers the owner-draw
// messages (items compare by their data, signed), and draws items plainly.
LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (MessageRecorder* r = MessageRecorder::current())
        r->record(hwnd, msg, wp, lp);
    switch (msg) {
    case WM_MEASUREITEM: {
        auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lp);
        if (g_log)
            g_log->measures.push_back(*mis);
        mis->itemHeight = kItemHeight;
        return TRUE;
    }
    case WM_COMPAREITEM: {
        auto* cis = reinterpret_cast<COMPAREITEMSTRUCT*>(lp);
        if (g_log)
            g_log->compares.push_back(*cis);
        auto a = static_cast<long>(cis->itemData1 >> 8), b = static_cast<long>(cis->itemData2 >> 8);
        return a < b ? -1 : a > b ? 1 : 0;
    }
    case WM_DRAWITEM: {
        auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        RECT clip{};
        GetClipBox(dis->hDC, &clip);
        if (g_log)
            g_log->draw_clips.push_back(clip);
        if (dis->itemID != static_cast<UINT>(-1)) {
            bool sel = dis->itemState & ODS_SELECTED;
            FillRect(dis->hDC, &dis->rcItem, GetSysColorBrush(sel ? COLOR_HIGHLIGHT : COLOR_WINDOW));
            char text[32];
            wsprintfA(text, "Item %lu", static_cast<unsigned long>(dis->itemData >> 8));
            SetBkMode(dis->hDC, TRANSPARENT);
            SetTextColor(dis->hDC, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
            TextOutA(dis->hDC, dis->rcItem.left + 2, dis->rcItem.top, text, lstrlenA(text));
        }
        if (dis->itemState & ODS_FOCUS)
            DrawFocusRect(dis->hDC, &dis->rcItem);
        return TRUE;
    }
    case WM_DELETEITEM:
        if (g_log)
            g_log->deletes.push_back(*reinterpret_cast<DELETEITEMSTRUCT*>(lp));
        return TRUE;
    case WM_COMMAND: return 0;
    default: return DefWindowProcA(hwnd, msg, wp, lp);
    }
}

class ListBoxTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        g_log = &log;
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_proc;
        wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
        wc.lpszClassName = "LbParent";
        ASSERT_TRUE(RegisterClassA(&wc));
        main = CreateWindowA("LbParent", "Lists", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 400, 300, nullptr, nullptr,
                             nullptr, nullptr);
        ASSERT_TRUE(main);
        pump();
    }
    void TearDown() override
    {
        g_log = nullptr;
        UserTest::TearDown();
    }

    HWND make_list(DWORD style, int height = 10 * kItemHeight, int width = 200)
    {
        HWND lb = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | style, 10, 10, width, height, main,
                                reinterpret_cast<HMENU>(kId), nullptr, nullptr);
        rec.set_role(lb, kChild);
        return lb;
    }

    static LRESULT lb(HWND list, UINT msg, WPARAM wp = 0, LPARAM lp = 0) { return SendMessageA(list, msg, wp, lp); }

    static LRESULT add(HWND list, const char* text) { return lb(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }

    static std::string text_of(HWND list, int i)
    {
        char buf[256] = {};
        LRESULT n = lb(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(buf));
        return n < 0 ? "<err>" : std::string(buf, static_cast<size_t>(n));
    }

    static std::vector<int> selected_items(HWND list)
    {
        int buf[64];
        LRESULT n = lb(list, LB_GETSELITEMS, 64, reinterpret_cast<LPARAM>(buf));
        return n < 0 ? std::vector<int>{-99} : std::vector<int>(buf, buf + n);
    }

    void pump() { winplat::testing::pump_messages(); }

    // The notification codes the parent got through WM_COMMAND from the list
    // since the last flush.
    std::vector<int> notifications(HWND list) const
    {
        std::vector<int> codes;
        for (const RecordedMessage& r : rec.seen())
            if (r.message == WM_COMMAND && r.notify.control == list && r.notify.id == kId)
                codes.push_back(r.notify.code);
        return codes;
    }

    HWND main = nullptr;
    ParentLog log;
    MessageRecorder rec;
};

TEST_F(ListBoxTest, SystemClassUnderAnyCaseSortsStringsWithoutRegardToCase)
{
    WNDCLASSA info{};
    ASSERT_TRUE(GetClassInfoA(nullptr, "LISTBOX", &info));
    EXPECT_TRUE(info.style & CS_DBLCLKS);
    HWND list = make_list(LBS_SORT);
    ASSERT_TRUE(list);

    // Each add returns the index where the string went.
    const struct {
        const char* text;
        LRESULT index;
    } adds[] = {{"pear", 0}, {"Apple", 0}, {"banana", 1}, {"apple", 1}, {"Zebra", 4}, {"cherry", 3}};
    for (const auto& a : adds)
        EXPECT_EQ(add(list, a.text), a.index) << a.text;
    const char* order[] = {"Apple", "apple", "banana", "cherry", "pear", "Zebra"};
    ASSERT_EQ(lb(list, LB_GETCOUNT), 6);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(text_of(list, i), order[i]);
        EXPECT_EQ(lb(list, LB_GETTEXTLEN, i), static_cast<LRESULT>(strlen(order[i])));
    }
    // Item data set at the index LB_ADDSTRING returned stays with its item.
    EXPECT_EQ(lb(list, LB_SETITEMDATA, 2, 0x8123), LB_OKAY);
    EXPECT_EQ(add(list, "aardvark"), 0);
    EXPECT_EQ(lb(list, LB_GETITEMDATA, 3), 0x8123);
    // Unsorted insertion where asked; prefix and exact search wrap around.
    EXPECT_EQ(lb(list, LB_INSERTSTRING, 1, reinterpret_cast<LPARAM>("Middle")), 1);
    EXPECT_EQ(text_of(list, 1), "Middle");
    EXPECT_EQ(lb(list, LB_FINDSTRING, -1, reinterpret_cast<LPARAM>("APP")), 2);
    EXPECT_EQ(lb(list, LB_FINDSTRING, 2, reinterpret_cast<LPARAM>("app")), 3);
    EXPECT_EQ(lb(list, LB_FINDSTRING, 3, reinterpret_cast<LPARAM>("app")), 2);
    EXPECT_EQ(lb(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("BANANA")), 4);
    EXPECT_EQ(lb(list, LB_FINDSTRINGEXACT, -1, reinterpret_cast<LPARAM>("ban")), LB_ERR);
    EXPECT_EQ(lb(list, LB_DELETESTRING, 1), 7);
    EXPECT_EQ(text_of(list, 1), "Apple");
}

// Owner-drawn sorted lists ask the parent; items filled in random order end in
// compare order, equal keys in the order they came, at about log2(n)
// comparisons an item.
TEST_F(ListBoxTest, OwnerDrawnSortedListFilledInRandomOrderEndsInCompareOrder)
{
    for (int convention : {WINPLAT_MESSAGES_16, WINPLAT_MESSAGES_32}) {
        SCOPED_TRACE(convention);
        winplat_set_message_convention(convention);
        HWND list = make_list(LBS_OWNERDRAWFIXED | LBS_SORT | LBS_NOTIFY | WS_VSCROLL);
        ASSERT_TRUE(list);
        lb(list, WM_SETREDRAW, FALSE);
        constexpr int kCount = 2000;
        std::vector<ULONG_PTR> data;
        std::mt19937 random(7);
        for (int i = 0; i < kCount; ++i)
            data.push_back((static_cast<ULONG_PTR>(random() % 700) << 8) | static_cast<ULONG_PTR>(i % 256));
        size_t worst = 0;
        LRESULT at = 0;
        for (int i = 0; i < kCount; ++i) {
            size_t before = log.compares.size();
            at = lb(list, LB_ADDSTRING, 0, static_cast<LPARAM>(data[static_cast<size_t>(i)]));
            ASSERT_GE(at, 0);
            ASSERT_EQ(static_cast<ULONG_PTR>(lb(list, LB_GETITEMDATA, at)), data[static_cast<size_t>(i)]);
            worst = std::max(worst, log.compares.size() - before);
        }
        EXPECT_LE(worst, static_cast<size_t>(std::ceil(std::log2(kCount + 1))));
        std::vector<ULONG_PTR> expected = data;
        std::stable_sort(expected.begin(), expected.end(), [](ULONG_PTR a, ULONG_PTR b) { return (a >> 8) < (b >> 8); });
        for (int i = 0; i < kCount; ++i)
            ASSERT_EQ(static_cast<ULONG_PTR>(lb(list, LB_GETITEMDATA, i)), expected[static_cast<size_t>(i)]) << i;

        const COMPAREITEMSTRUCT& c = log.compares.back();
        EXPECT_EQ(c.CtlType, static_cast<UINT>(ODT_LISTBOX));
        EXPECT_EQ(c.CtlID, static_cast<UINT>(kId));
        EXPECT_EQ(c.hwndItem, list);
        EXPECT_EQ(c.itemID1, static_cast<UINT>(-1));
        EXPECT_EQ(c.itemData1, data.back());
        WPARAM second = c.itemID2 + (at <= static_cast<LRESULT>(c.itemID2) ? 1 : 0);  // moved by the insertion
        EXPECT_EQ(static_cast<ULONG_PTR>(lb(list, LB_GETITEMDATA, second)), c.itemData2);
        // The list keeps no strings: LB_GETTEXT gives the item data.
        ULONG_PTR got = 0;
        EXPECT_EQ(lb(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(&got)), static_cast<LRESULT>(sizeof(ULONG_PTR)));
        EXPECT_EQ(got, expected[0]);
        DestroyWindow(list);
        log = ParentLog{};
    }
}

TEST_F(ListBoxTest, MeasuredOnceThenDrawnPerItemClippedToIt)
{
    HWND list = make_list(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL, 5 * kItemHeight + 3);
    ASSERT_EQ(log.measures.size(), 1u);
    EXPECT_EQ(log.measures[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    EXPECT_EQ(log.measures[0].CtlID, static_cast<UINT>(kId));
    EXPECT_GT(log.measures[0].itemHeight, 0u);  // the font's height, before the parent's answer
    EXPECT_EQ(lb(list, LB_GETITEMHEIGHT), kItemHeight);
    RECT client;
    GetClientRect(list, &client);
    EXPECT_EQ(client.bottom, 5 * kItemHeight);  // kept to whole items

    for (int i = 0; i < 8; ++i)
        lb(list, LB_ADDSTRING, 0, static_cast<LPARAM>((i + 1) << 8));
    lb(list, LB_SETCURSEL, 1);
    rec.flush();
    log.draw_clips.clear();
    UpdateWindow(list);
    GetClientRect(list, &client);  // narrower now: the scroll bar came with the items
    std::vector<DrawItem> draws;
    for (const RecordedMessage& m : rec.seen())
        if (m.message == WM_DRAWITEM)
            draws.push_back(m.draw);
    ASSERT_EQ(draws.size(), 5u);  // only the visible items
    for (size_t i = 0; i < draws.size(); ++i) {
        const DrawItem& d = draws[i];
        EXPECT_EQ(d.itemID, i);
        EXPECT_EQ(d.itemAction, static_cast<UINT>(ODA_DRAWENTIRE));
        EXPECT_EQ(d.itemState, i == 1 ? static_cast<UINT>(ODS_SELECTED) : 0u);
        EXPECT_EQ(d.itemData, (i + 1) << 8);
        EXPECT_EQ(d.hwndItem, list);
        RECT r{0, static_cast<LONG>(i) * kItemHeight, client.right, static_cast<LONG>(i + 1) * kItemHeight};
        EXPECT_TRUE(EqualRect(&d.rcItem, &r)) << i;
        EXPECT_TRUE(EqualRect(&log.draw_clips[i], &r)) << i;
    }
    RECT r;
    EXPECT_EQ(lb(list, LB_GETITEMRECT, 7, reinterpret_cast<LPARAM>(&r)), LB_OKAY);
    EXPECT_EQ(r.top, 7 * kItemHeight);
}

// Focus and keyboard in a single-selection owner-drawn list: the focus moves and
// the selection follows, drawn item by item, with LBN_SELCHANGE in the 16-bit packing.
TEST_F(ListBoxTest, KeyboardMovesSelectionDrawnWithSelectAndFocusActions)
{
    winplat_set_message_convention(WINPLAT_MESSAGES_16);
    HWND list = make_list(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL, 4 * kItemHeight);
    for (int i = 0; i < 10; ++i)
        lb(list, LB_ADDSTRING, 0, static_cast<LPARAM>(i << 8));
    pump();
    rec.record_only({WM_DRAWITEM, WM_COMMAND});
    rec.flush();
    SetFocus(list);
    // The focus is drawn first, then the parent hears of it.
    static constexpr ExpectedMessage kFocused[] = {
        drawn(kSent, 0, ODA_FOCUS, ODS_FOCUS),
        notified(kSent, kId, LBN_SETFOCUS),
    };
    EXPECT_TRUE(rec.matches(kFocused));

    // No selection yet: the first Down selects the focus item.
    t::press_key(VK_DOWN);
    pump();
    EXPECT_EQ(lb(list, LB_GETCURSEL), 0);
    rec.flush();
    t::press_key(VK_DOWN);
    pump();
    EXPECT_EQ(lb(list, LB_GETCURSEL), 1);
    // The old item loses focus and selection, the new one gains both, and only
    // then comes LBN_SELCHANGE.
    static constexpr ExpectedMessage kMovedDown[] = {
        drawn(kSent, 0, ODA_FOCUS, ODS_SELECTED),
        drawn(kSent, 0, ODA_SELECT, 0),
        drawn(kSent, 1, ODA_SELECT, ODS_SELECTED | ODS_FOCUS),
        drawn(kSent, 1, ODA_FOCUS, ODS_SELECTED | ODS_FOCUS),
        notified(kSent, kId, LBN_SELCHANGE),
    };
    EXPECT_TRUE(rec.matches(kMovedDown));
    // In the 16-bit packing: the id in wParam, the list and the code in lParam.
    ASSERT_FALSE(rec.seen().empty());
    EXPECT_EQ(rec.seen().back().wParam, static_cast<WPARAM>(kId));
    EXPECT_EQ(rec.seen().back().lParam, MAKELPARAM(reinterpret_cast<uintptr_t>(list), LBN_SELCHANGE));

    // Paging and the ends scroll the selection into view.
    const struct {
        int vk;
        int cursel, top;
    } keys[] = {{VK_NEXT, 4, 1}, {VK_END, 9, 6}, {VK_PRIOR, 6, 6}, {VK_HOME, 0, 0}, {VK_UP, 0, 0}};
    for (const auto& k : keys) {
        t::press_key(k.vk);
        pump();
        EXPECT_EQ(lb(list, LB_GETCURSEL), k.cursel) << k.vk;
        EXPECT_EQ(lb(list, LB_GETTOPINDEX), k.top) << k.vk;
    }
    // Messages change the selection silently.
    rec.flush();
    EXPECT_EQ(lb(list, LB_SETCURSEL, 5), 5);
    EXPECT_EQ(lb(list, LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(lb(list, LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(rec.count(WM_COMMAND), 0);
    rec.flush();
    SetFocus(main);
    // The caret stayed on item 5 when the selection went.
    static constexpr ExpectedMessage kFocusLeft[] = {
        drawn(kSent, 5, ODA_FOCUS, 0),
        notified(kSent, kId, LBN_KILLFOCUS),
    };
    EXPECT_TRUE(rec.matches(kFocusLeft));
}

TEST_F(ListBoxTest, ClicksSelectAndNotifyInBothPackings)
{
    for (int convention : {WINPLAT_MESSAGES_16, WINPLAT_MESSAGES_32}) {
        SCOPED_TRACE(convention);
        winplat_set_message_convention(convention);
        HWND list = make_list(LBS_NOTIFY);
        HWND quiet = CreateWindowA("ListBox", "", WS_CHILD | WS_VISIBLE, 250, 10, 100, 100, main,
                                   reinterpret_cast<HMENU>(kId), nullptr, nullptr);
        for (const char* s : {"one", "two", "three"}) {
            add(list, s);
            add(quiet, s);
        }
        int h = static_cast<int>(lb(list, LB_GETITEMHEIGHT));
        rec.record_only({WM_COMMAND});
        rec.flush();
        t::click(list, 5, h + 2);
        t::double_click(list, 5, 2 * h + 2);
        t::click(quiet, 5, 2);
        t::click(list, 5, 10 * h);  // below the items: nothing changes
        pump();
        EXPECT_EQ(lb(list, LB_GETCURSEL), 2);
        EXPECT_EQ(lb(quiet, LB_GETCURSEL), 0);
        EXPECT_EQ(notifications(list),
                  (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_DBLCLK, LBN_KILLFOCUS}));
        EXPECT_EQ(notifications(quiet), (std::vector<int>{LBN_SETFOCUS}));  // no LBS_NOTIFY: focus only
        // The same codes in either packing, the quiet list's focus after the other lost it.
        static constexpr ExpectedMessage kNotified[] = {
            notified(kSent, kId, LBN_SETFOCUS), notified(kSent, kId, LBN_SELCHANGE),
            notified(kSent, kId, LBN_SELCHANGE), notified(kSent, kId, LBN_DBLCLK),
            notified(kSent, kId, LBN_KILLFOCUS), notified(kSent, kId, LBN_SETFOCUS),
        };
        EXPECT_TRUE(rec.matches(kNotified));
        DestroyWindow(list);
        DestroyWindow(quiet);
        rec.flush();
    }
}

TEST_F(ListBoxTest, MultipleSelectionTogglesAndReportsSelectedItems)
{
    HWND list = make_list(LBS_MULTIPLESEL | LBS_NOTIFY | WS_VSCROLL | WS_BORDER);
    for (const char* s : {"[-a-]", "[-c-]", "[-d-]", "[-e-]", "[-f-]"})
        add(list, s);
    EXPECT_EQ(lb(list, LB_SETCURSEL, 1), LB_ERR);  // not for multiple selection
    EXPECT_EQ(lb(list, LB_SETSEL, TRUE, 3), LB_OKAY);
    EXPECT_EQ(lb(list, LB_SETSEL, TRUE, 1), LB_OKAY);
    EXPECT_EQ(lb(list, LB_GETSELCOUNT), 2);
    EXPECT_EQ(selected_items(list), (std::vector<int>{1, 3}));  // ascending, whatever the order of selecting

    int h = static_cast<int>(lb(list, LB_GETITEMHEIGHT));
    t::click(list, 5, 3 * h + 1);  // toggles 3 off
    t::click(list, 5, 0 * h + 1);  // toggles 0 on
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{0, 1}));
    // The caret moves alone; Space toggles the item under it.
    t::press_key(VK_DOWN);
    t::press_key(VK_DOWN);
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{0, 1}));
    EXPECT_EQ(lb(list, LB_GETCARETINDEX), 2);
    t::press_key(VK_SPACE);
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(lb(list, LB_GETSEL, 2), 1);
    EXPECT_EQ(notifications(list), (std::vector<int>{LBN_SETFOCUS, LBN_SELCHANGE, LBN_SELCHANGE, LBN_SELCHANGE}));
    EXPECT_EQ(lb(list, LB_SETSEL, FALSE, -1), LB_OKAY);
    EXPECT_EQ(lb(list, LB_GETSELCOUNT), 0);
    EXPECT_EQ(lb(list, LB_SETSEL, TRUE, -1), LB_OKAY);
    EXPECT_EQ(lb(list, LB_GETSELCOUNT), 5);
}

TEST_F(ListBoxTest, ExtendedSelectionByClickShiftAndControl)
{
    HWND list = make_list(LBS_EXTENDEDSEL);
    for (const char* s : {"a", "b", "c", "d", "e", "f"})
        add(list, s);
    int h = static_cast<int>(lb(list, LB_GETITEMHEIGHT));
    t::click(list, 5, 1 * h + 1);
    t::click(list, 5, 3 * h + 1, t::Button::Left, t::kShift);
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{1, 2, 3}));
    t::click(list, 5, 5 * h + 1, t::Button::Left, t::kCtrl);
    t::click(list, 5, 2 * h + 1, t::Button::Left, t::kCtrl);
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{1, 3, 5}));
    t::click(list, 5, 4 * h + 1);
    pump();
    EXPECT_EQ(selected_items(list), (std::vector<int>{4}));
}

TEST_F(ListBoxTest, ScrollBarComesWithItemsAndFollowsTheTopItem)
{
    HWND list = make_list(WS_VSCROLL | WS_BORDER | LBS_NOINTEGRALHEIGHT, 100);
    RECT before;
    GetClientRect(list, &before);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll yet
    int h = static_cast<int>(lb(list, LB_GETITEMHEIGHT));
    int rows = before.bottom / h;
    for (int i = 0; i < rows; ++i)
        add(list, "row");
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    for (int i = 0; i < 10; ++i)
        add(list, "more");
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    RECT after;
    GetClientRect(list, &after);
    EXPECT_EQ(after.right, before.right - GetSystemMetrics(SM_CXVSCROLL));
    int min = -1, max = -1;
    GetScrollRange(list, SB_VERT, &min, &max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 10);

    EXPECT_EQ(lb(list, LB_SETTOPINDEX, 4), LB_OKAY);
    EXPECT_EQ(GetScrollPos(list, SB_VERT), 4);
    EXPECT_EQ(lb(list, LB_SETTOPINDEX, rows + 9), LB_OKAY);  // clamped to the last page
    EXPECT_EQ(lb(list, LB_GETTOPINDEX), 10);
    SetFocus(list);
    t::wheel(list, 5, 5, WHEEL_DELTA);  // one notch up: three items
    pump();
    EXPECT_EQ(lb(list, LB_GETTOPINDEX), 7);
    SendMessageA(list, WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(lb(list, LB_GETTOPINDEX), 0);
    SendMessageA(list, WM_VSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(lb(list, LB_GETTOPINDEX), rows - 1);
    lb(list, LB_RESETCONTENT);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    EXPECT_EQ(lb(list, LB_GETTOPINDEX), 0);
}

// WM_SETREDRAW off: inserting draws nothing; on again: one repaint of everything.
TEST_F(ListBoxTest, NoDrawingWhileRedrawIsOffAndDeleteItemForRemovedItems)
{
    HWND list = make_list(LBS_OWNERDRAWFIXED | LBS_SORT | WS_VSCROLL);
    pump();
    lb(list, WM_SETREDRAW, FALSE);
    rec.record_only({WM_DRAWITEM, WM_COMMAND});
    rec.flush();
    for (int i = 0; i < 30; ++i)
        lb(list, LB_ADDSTRING, 0, static_cast<LPARAM>(((i * 7) % 30) << 8));
    pump();
    EXPECT_EQ(rec.count(WM_DRAWITEM), 0);
    EXPECT_FALSE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);
    lb(list, WM_SETREDRAW, TRUE);
    pump();
    // One repaint: the ten items shown, top down, each drawn whole.
    static constexpr ExpectedMessage kRepaint[] = {
        drawn(kSent, 0, ODA_DRAWENTIRE, 0), drawn(kSent, 1, ODA_DRAWENTIRE, 0), drawn(kSent, 2, ODA_DRAWENTIRE, 0),
        drawn(kSent, 3, ODA_DRAWENTIRE, 0), drawn(kSent, 4, ODA_DRAWENTIRE, 0), drawn(kSent, 5, ODA_DRAWENTIRE, 0),
        drawn(kSent, 6, ODA_DRAWENTIRE, 0), drawn(kSent, 7, ODA_DRAWENTIRE, 0), drawn(kSent, 8, ODA_DRAWENTIRE, 0),
        drawn(kSent, 9, ODA_DRAWENTIRE, 0),
    };
    EXPECT_TRUE(rec.matches(kRepaint));
    EXPECT_TRUE(GetWindowLongA(list, GWL_STYLE) & WS_VSCROLL);

    EXPECT_EQ(lb(list, LB_DELETESTRING, 2), 29);
    ASSERT_EQ(log.deletes.size(), 1u);
    EXPECT_EQ(log.deletes[0].itemID, 2u);
    EXPECT_EQ(log.deletes[0].itemData, static_cast<ULONG_PTR>(2 << 8));
    EXPECT_EQ(log.deletes[0].CtlType, static_cast<UINT>(ODT_LISTBOX));
    lb(list, LB_RESETCONTENT);
    EXPECT_EQ(log.deletes.size(), 30u);
    EXPECT_EQ(lb(list, LB_GETCOUNT), 0);
}

// LB_DIR with DDL_DRIVES | DDL_EXCLUSIVE lists each mapped drive in drive order;
// with DDL_DIRECTORY the current directory's files and folders.
TEST_F(ListBoxTest, DirListsDrivesInDriveOrderAndTheCurrentDirectory)
{
    TempDir c, d, g;
    c.write_file("README.TXT", "x");
    c.write_file("SETUP.EXE", "x");
    c.make_dir("WINDOWS");
    write_platform_ini("[Drives]\nG=" + g.path() + ",cdrom\nC=" + c.path() + ",fixed\nD=" + d.path() + ",remote\n");
    t::reset_user();
    ASSERT_TRUE(RegisterClassA([] {
        static WNDCLASSA wc{};
        wc.lpfnWndProc = parent_proc;
        wc.lpszClassName = "LbParent";
        return &wc;
    }()));
    main = CreateWindowA("LbParent", "", WS_OVERLAPPEDWINDOW, 0, 0, 300, 300, nullptr, nullptr, nullptr, nullptr);

    HWND drives = make_list(LBS_MULTIPLESEL | WS_VSCROLL);
    EXPECT_EQ(lb(drives, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*")), 2);
    ASSERT_EQ(lb(drives, LB_GETCOUNT), 3);
    EXPECT_EQ(text_of(drives, 0), "[-c-]");
    EXPECT_EQ(text_of(drives, 1), "[-d-]");
    EXPECT_EQ(text_of(drives, 2), "[-g-]");

    ASSERT_EQ(DosSelectDisk(2), DosSelectDisk(2));
    ASSERT_EQ(DosChangeDirectory("C:\\"), 0);
    HWND files = make_list(LBS_SORT);
    EXPECT_GE(lb(files, LB_DIR, DDL_DIRECTORY, reinterpret_cast<LPARAM>("*.*")), 0);
    std::vector<std::string> got;
    for (int i = 0; i < lb(files, LB_GETCOUNT); ++i)
        got.push_back(text_of(files, i));
    EXPECT_EQ(got, (std::vector<std::string>{"[WINDOWS]", "README.TXT", "SETUP.EXE"}));
    HWND exes = make_list(0);
    EXPECT_EQ(lb(exes, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("C:\\*.EXE")), 0);
    EXPECT_EQ(text_of(exes, 0), "SETUP.EXE");
    EXPECT_EQ(lb(exes, LB_DIR, DDL_READWRITE, reinterpret_cast<LPARAM>("Q:\\*.*")), LB_ERR);
}

TEST_F(ListBoxTest, BadInputGivesWindowsErrorResults)
{
    HWND single = make_list(0);
    HWND multi = make_list(LBS_MULTIPLESEL);
    for (HWND l : {single, multi})
        for (const char* s : {"a", "b", "c"})
            add(l, s);
    char buf[16];
    RECT r;
    // Items asked for past the end, or before the start.
    const struct {
        UINT msg;
        WPARAM wp;
        LPARAM lp;
    } past_end[] = {
        {LB_GETTEXT, 3, reinterpret_cast<LPARAM>(buf)}, {LB_GETTEXTLEN, 3, 0},   {LB_GETITEMDATA, 3, 0},
        {LB_SETITEMDATA, 7, 1},                          {LB_GETSEL, 3, 0},       {LB_DELETESTRING, 3, 0},
        {LB_SETCURSEL, 3, 0},                            {LB_SETTOPINDEX, 3, 0},  {LB_GETITEMRECT, 3, reinterpret_cast<LPARAM>(&r)},
        {LB_GETTEXT, static_cast<WPARAM>(-2), reinterpret_cast<LPARAM>(buf)},    {LB_INSERTSTRING, 4, reinterpret_cast<LPARAM>("x")},
        {LB_GETITEMDATA, static_cast<WPARAM>(-1), 0},    {LB_GETTEXT, 0, 0},      {LB_GETITEMRECT, 0, 0},
    };
    for (const auto& c : past_end)
        EXPECT_EQ(lb(single, c.msg, c.wp, c.lp), LB_ERR) << std::hex << c.msg << " " << c.wp;
    EXPECT_EQ(lb(single, LB_GETCOUNT), 3);
    // Selection messages of the other kind of list.
    EXPECT_EQ(lb(single, LB_SETSEL, TRUE, 0), LB_ERR);
    EXPECT_EQ(lb(single, LB_GETSELCOUNT), LB_ERR);
    EXPECT_EQ(lb(single, LB_GETSELITEMS, 4, reinterpret_cast<LPARAM>(buf)), LB_ERR);
    EXPECT_EQ(lb(multi, LB_SETSEL, TRUE, 3), LB_ERR);

    // LB_GETSELITEMS never writes past the room it is given.
    lb(multi, LB_SETSEL, TRUE, -1);
    int small[3] = {-7, -7, -7};
    EXPECT_EQ(lb(multi, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(small)), 2);
    EXPECT_EQ(small[0], 0);
    EXPECT_EQ(small[1], 1);
    EXPECT_EQ(small[2], -7);
    EXPECT_EQ(lb(multi, LB_GETSELITEMS, 0, 0), 0);
    EXPECT_EQ(lb(multi, LB_GETSELITEMS, 5, 0), LB_ERR);
    EXPECT_EQ(lb(multi, LB_SETITEMHEIGHT, 0, 0), LB_ERR);
    EXPECT_EQ(lb(multi, LB_SETITEMHEIGHT, 0, 300), LB_ERR);

    // Absurd sizes: the list still answers, paints and scrolls.
    HWND huge = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL, -30000, -30000, 100000, 100000, main,
                              nullptr, nullptr, nullptr);
    HWND flat = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_BORDER, 0, 0, -50, 0, main,
                              nullptr, nullptr, nullptr);
    ASSERT_TRUE(huge && flat);
    for (HWND l : {huge, flat}) {
        for (int i = 0; i < 50; ++i)
            add(l, "item");
        SendMessageA(l, WM_VSCROLL, SB_BOTTOM, 0);
        SetFocus(l);
        t::press_key(VK_NEXT);
        pump();
        UpdateWindow(l);
        EXPECT_EQ(lb(l, LB_GETCOUNT), 50);
    }
    // A destroyed list answers nothing.
    DestroyWindow(single);
    EXPECT_EQ(lb(single, LB_GETCOUNT), 0);
}

// A 16-bit program counts items in a 16-bit int: the list takes 32767 and then
// reports no space, to the caller and to the parent.
TEST_F(ListBoxTest, SixteenBitListRunsOutOfSpaceAtThirtyTwoThousandItems)
{
    winplat_set_message_convention(WINPLAT_MESSAGES_16);
    HWND list = make_list(LBS_OWNERDRAWFIXED);
    lb(list, WM_SETREDRAW, FALSE);
    for (int i = 0; i < 32767; ++i)
        ASSERT_EQ(lb(list, LB_ADDSTRING, 0, i), i);
    rec.flush();
    EXPECT_EQ(lb(list, LB_ADDSTRING, 0, 1), LB_ERRSPACE);
    EXPECT_EQ(lb(list, LB_GETCOUNT), 32767);
    EXPECT_EQ(notifications(list), std::vector<int>{LBN_ERRSPACE});
}

// No memory is an answer: a list box whose state finds no room is not made,
// and an item that finds none (its text copy, then the item block) is
// refused with LB_ERRSPACE to the caller and the parent, the list unchanged.
TEST_F(ListBoxTest, RunningOutOfMemoryFailsCreationAndInsertionCleanly)
{
    t::fail_nth_allocation(1);
    EXPECT_EQ(make_list(0), nullptr);
    t::fail_nth_allocation(0);

    HWND list = make_list(LBS_SORT);
    ASSERT_TRUE(list);
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        rec.flush();
        t::fail_nth_allocation(n);
        EXPECT_EQ(add(list, "Alpha"), LB_ERRSPACE);
        t::fail_nth_allocation(0);
        EXPECT_EQ(lb(list, LB_GETCOUNT), 0);
        EXPECT_EQ(notifications(list), std::vector<int>{LBN_ERRSPACE});
    }
    EXPECT_EQ(add(list, "Bravo"), 0);
    EXPECT_EQ(add(list, "Alpha"), 0);
    EXPECT_EQ(text_of(list, 0), "Alpha");
    EXPECT_EQ(text_of(list, 1), "Bravo");
}

// Plain items: selected in the highlight colours, the focus item framed with
// dots, the scroll bar at the right with its arrows.
TEST_F(ListBoxTest, PlainAndOwnerDrawnListsLookAsWindowsDrawsThem)
{
    HWND plain = make_list(WS_VSCROLL | WS_BORDER | LBS_NOTIFY, 100, 150);
    HWND drawn = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_OWNERDRAWFIXED | LBS_SORT, 190,
                               10, 180, 5 * kItemHeight, main, reinterpret_cast<HMENU>(kId + 1), nullptr, nullptr);
    for (const char* s : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot", "Golf", "Hotel"})
        add(plain, s);
    for (int i = 8; i > 0; --i)
        lb(drawn, LB_ADDSTRING, 0, static_cast<LPARAM>(i << 8));
    lb(plain, LB_SETCURSEL, 2);
    lb(drawn, LB_SETCURSEL, 1);
    SetFocus(plain);
    pump();
    UpdateWindow(main);

    ClientPixels px = capture_client(plain);
    RECT item;
    lb(plain, LB_GETITEMRECT, 2, reinterpret_cast<LPARAM>(&item));
    EXPECT_EQ(px.at(item.right / 2, item.top + item.bottom / 2 - item.top / 2 + 1), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(px.at(item.right - 3, item.top - 3), GetSysColor(COLOR_WINDOW));
    RECT text{item.left, item.top, item.left + 40, item.bottom};
    EXPECT_GT(px.count(text, GetSysColor(COLOR_HIGHLIGHTTEXT)), 5);  // the text
    int dots = 0;  // the focus frame's dotted top edge
    for (int x = 0; x < item.right; ++x)
        dots += px.at(x, item.top) != GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_GT(dots, item.right / 3);
    EXPECT_LT(dots, item.right);

    // The scroll bar lies right of the client area, in the list's window.
    ClientPixels whole = capture_client(main);
    RECT wr;
    GetWindowRect(plain, &wr);
    POINT at{wr.right - 1 - GetSystemMetrics(SM_CXVSCROLL) / 2, wr.top + GetSystemMetrics(SM_CXVSCROLL) / 2};
    ScreenToClient(main, &at);
    RECT arrow{at.x - 6, at.y - 6, at.x + 6, at.y + 6};
    EXPECT_GT(whole.count(arrow, GetSysColor(COLOR_BTNFACE)), 40);
    EXPECT_GT(whole.count(arrow, GetSysColor(COLOR_BTNTEXT)), 3);

    ClientPixels od = capture_client(drawn);
    EXPECT_EQ(od.at(100, kItemHeight + kItemHeight / 2), GetSysColor(COLOR_HIGHLIGHT));
    EXPECT_EQ(od.at(100, kItemHeight / 2), GetSysColor(COLOR_WINDOW));

    if (const char* dir = getenv("WINPLAT_LISTBOX_SHOTS"))
        t::save_window_png(main, (std::string(dir) + "/listbox.png").c_str());
}

}  // namespace
