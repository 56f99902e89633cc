// Using menus: the messages of opening a menu with the mouse and with the
// keyboard, mnemonics, grayed items, moving along the bar, the system menu,
// and how an open menu looks.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/user.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <vector>

#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "user/menu_internal.h"

namespace {

namespace t = winplat::test;
using namespace winplat::testing;

// Gives the handle as a number for the 16-bit message layout, where it stands in wParam or is
// packed into the high word of lParam. MAKELPARAM keeps only the low 16 bits of it.
WPARAM hv(HMENU m) { return static_cast<WPARAM>(reinterpret_cast<uintptr_t>(m)); }
WPARAM wpm(HMENU m) { return reinterpret_cast<WPARAM>(m); }
LPARAM lpm(HMENU m) { return reinterpret_cast<LPARAM>(m); }

// For messages sent from within DefWindowProc whose two parameters are both compared.
constexpr unsigned kMenuMsg = kSent | kDefWinProc | kWparam | kLparam;

// A test first calls make_main with the message convention it wants; until then the handles are
// null. It then passes run() a list of steps, which act while the menu is open, and afterwards
// compares rec. The geometry helpers turn item positions into points to click, and positions count
// separators.
class MenuTrackTest : public UserTest {
protected:
    // File: 200 Scan Disks, 201 Select Disks, -, 203 Get Information (grayed), -, 204 Exit
    // View: 221 Both (checked), 222 EXE files only, 223 DLL files only (grayed)
    // Help: 260 About
    void make_main(int convention)
    {
        // Chosen before the window exists, because it decides how WM_MENUSELECT is packed. For
        // item 201 the 16-bit form has 201 in wParam and flags plus menu handle in lParam; the
        // 32-bit form has 201 plus flags in wParam and the handle alone in lParam.
        winplat_set_message_convention(convention);
        register_recording_class("MenuMain");
        bar = CreateMenu();
        file = CreatePopupMenu();
        view = CreatePopupMenu();
        HMENU help = CreatePopupMenu();
        // Positions run from 0 and include the separators: 200 is 0, 201 is 1, the grayed 203 is 3
        // and 204 is 5. Inserting an item shifts the positions that click_popup_item receives in
        // the tests.
        AppendMenuA(file, MF_STRING, 200, "&Scan Disks");
        AppendMenuA(file, MF_STRING, 201, "&Select Disks");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        // The tab separates the label from the shortcut text, which is display only: nothing here
        // binds Enter to this item.
        AppendMenuA(file, MF_STRING | MF_GRAYED, 203, "Get &Information\tEnter");
        AppendMenuA(file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(file, MF_STRING, 204, "E&xit");
        AppendMenuA(view, MF_STRING | MF_CHECKED, 221, "&Both EXE and DLL files");
        AppendMenuA(view, MF_STRING, 222, "&EXE files only");
        AppendMenuA(view, MF_STRING | MF_GRAYED, 223, "&DLL files only");
        AppendMenuA(help, MF_STRING, 260, "&About");
        // The order on the bar fixes the positions used later: File 0, View 1, Help 2. The same
        // numbers appear in the low word of WM_INITMENUPOPUP's lParam.
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(view), "&View");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(help), "&Help");
        // Passing bar as the menu attaches it to the window, which then destroys it and its popups
        // along with itself.
        main = CreateWindowA("MenuMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 420, 300, nullptr, bar,
                             nullptr, nullptr);
        ASSERT_TRUE(main);
        // Plain key releases are left out of the log, so expected lists show only presses.
        // WM_SYSKEYUP is still recorded, and the test that presses Alt alone relies on it.
        rec.ignore(WM_KEYUP);
        pump();
        rec.flush();
    }

    void pump() { winplat::testing::pump_messages(); }

    // Runs a program's message loop while the steps act, one each time the queue runs empty.
    void run(std::vector<std::function<void()>> steps)
    {
        // The quit step goes last, so the loop below ends once all the given steps have run.
        steps.push_back([] { PostQuitMessage(0); });
        // Steps must be queued before the loop starts. They also run while an open menu keeps
        // DispatchMessageA from returning, which is how a step can act on a popup.
        t::queue_steps(std::move(steps));
        MSG m;
        while (GetMessageA(&m, nullptr, 0, 0)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
    }

    // Client coordinates (of main) of the middle of bar item i.
    POINT bar_item(int i)
    {
        // The layout is relative to the bar, so the bar's screen origin is added before converting
        // to main's client area. The bar lies above that area, so y comes out negative; a click
        // there arrives as a non-client message with HTMENU.
        RECT b = winplat::user::bar_rect_on_screen(main);
        RECT r = winplat::user::bar_layout(bar, b.right - b.left)[static_cast<size_t>(i)];
        POINT p{b.left + (r.left + r.right) / 2, b.top + (r.top + r.bottom) / 2};
        ScreenToClient(main, &p);
        return p;
    }

    // The innermost open popup window and the menu it shows.
    static HWND open_popup() { return FindWindowA("#32768", nullptr); }
    // A popup window keeps the handle of the menu it shows in its user data.
    static HMENU shown_menu(HWND popup)
    {
        return reinterpret_cast<HMENU>(static_cast<uintptr_t>(GetWindowLongPtrA(popup, GWLP_USERDATA)));
    }

    // Client coordinates of the middle of item i of the innermost popup.
    static POINT popup_item(int i)
    {
        // Only valid while a popup is open, so this has to be called from inside a step and not
        // when the step list is built.
        HWND p = open_popup();
        RECT r = winplat::user::popup_layout(shown_menu(p), nullptr)[static_cast<size_t>(i)];
        return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    static void click_popup_item(int i)
    {
        POINT p = popup_item(i);
        t::click(open_popup(), p.x, p.y);
    }

    // The recorded messages up to n, compared as the recorder's checker does.
    ::testing::AssertionResult starts_with(const ExpectedMessage* e, size_t n)
    {
        // Checks a prefix only, for cases where choosing a command sets off further messages that
        // are not of interest. Extra messages after the first n are accepted.
        const auto& seen = rec.seen();
        std::ostringstream o;
        // Too few recorded messages already make the result a failure, but the loop still runs to
        // print every expected row.
        bool ok = seen.size() >= n;
        for (size_t i = 0; i < n; ++i) {
            // Whether a message was posted and whether it came through DefWindowProc must agree in
            // both directions. The parameters count only if the expected row asks for them, and
            // the index test comes first so that a short log is never read past its end.
            bool same = i < seen.size() && seen[i].message == e[i].message &&
                        ((seen[i].flags & kPosted) == (e[i].flags & kPosted)) &&
                        ((seen[i].flags & kDefWinProc) == (e[i].flags & kDefWinProc)) &&
                        (!(e[i].flags & kWparam) || seen[i].wParam == e[i].wParam) &&
                        (!(e[i].flags & kLparam) || seen[i].lParam == e[i].lParam);
            ok = ok && same;
            // Rows that differ start with "!!". The hex setting stays on for the stream, so the
            // seen values print in hex too.
            o << (same ? "   " : "!! ") << message_name(e[i].message) << " wp=0x" << std::hex << e[i].wParam
              << " lp=0x" << e[i].lParam;
            if (i < seen.size())
                o << "   |  " << message_name(seen[i].message) << " wp=0x" << seen[i].wParam << " lp=0x"
                  << seen[i].lParam << ((seen[i].flags & kPosted) ? " posted" : " sent")
                  << ((seen[i].flags & kDefWinProc) ? "|defwinproc" : "");
            o << "\n";
        }
        if (ok)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "expected | seen\n" << o.str();
    }

    MessageRecorder rec;
    HWND main = nullptr;
    HMENU bar = nullptr, file = nullptr, view = nullptr;
};

TEST_F(MenuTrackTest, MouseOpensAPopupAndChoosesAnItem16)
{
    make_main(WINPLAT_MESSAGES_16);
    POINT f = bar_item(0);
    // The first click opens File; the second, at position 1, picks 201. The second point is worked
    // out only when its step runs, since the popup must exist by then.
    run({[&] { t::click(main, f.x, f.y); }, [] { click_popup_item(1); }});
    // The press on the bar becomes SC_MOUSEMENU with the hit-test code in its low bits. Selections
    // made with the mouse carry MF_MOUSESELECT. A WM_MENUSELECT with flags 0xFFFF and no menu
    // marks the closing, and WM_COMMAND is posted only after the menu loop has ended.
    const ExpectedMessage expected[] = {
        {WM_NCLBUTTONDOWN, kPosted | kWparam, HTMENU},
        {WM_SYSCOMMAND, kSent | kDefWinProc | kWparam, SC_MOUSEMENU | HTMENU},
        {WM_ENTERMENULOOP, kSent | kDefWinProc | kWparam, FALSE},
        {WM_INITMENU, kSent | kDefWinProc | kWparam, wpm(bar)},
        {WM_MENUSELECT, kMenuMsg, hv(file), MAKELPARAM(MF_POPUP | MF_HILITE | MF_MOUSESELECT, hv(bar))},
        {WM_INITMENUPOPUP, kMenuMsg, wpm(file), MAKELPARAM(0, FALSE)},
        {WM_MENUSELECT, kMenuMsg, 201, MAKELPARAM(MF_HILITE | MF_MOUSESELECT, hv(file))},
        {WM_MENUSELECT, kMenuMsg, 0, MAKELPARAM(0xFFFF, 0)},
        {WM_EXITMENULOOP, kSent | kDefWinProc},
        {WM_COMMAND, kPosted | kWparam | kLparam, 201, 0},
    };
    EXPECT_TRUE(rec.matches(expected));
    EXPECT_EQ(open_popup(), nullptr);
    // The bar item must lose its highlight as well once the menu has closed.
    EXPECT_EQ(GetMenuState(bar, 0, MF_BYPOSITION) & MF_HILITE, 0u);
}

TEST_F(MenuTrackTest, AltArrowsAndEnterChooseAnItem32)
{
    make_main(WINPLAT_MESSAGES_32);
    // Alt pressed and released alone selects the bar. The first Down opens File with 200 selected,
    // the second moves to 201, and Enter chooses it.
    run({[] { t::press_key(VK_MENU); }, [] { t::press_key(VK_DOWN); }, [] { t::press_key(VK_DOWN); },
         [] { t::press_key(VK_RETURN); }});
    // In the 32-bit form a popup item is named by its position, here 0, where the 16-bit form
    // gives its handle. No row has MF_MOUSESELECT, as only keys were used.
    const ExpectedMessage expected[] = {
        {WM_SYSKEYDOWN, kPosted | kWparam, VK_MENU},
        {WM_SYSKEYUP, kPosted | kWparam, VK_MENU},
        {WM_SYSCOMMAND, kMenuMsg, SC_KEYMENU, 0},
        {WM_ENTERMENULOOP, kSent | kDefWinProc | kWparam, FALSE},
        {WM_INITMENU, kSent | kDefWinProc | kWparam, wpm(bar)},
        {WM_MENUSELECT, kMenuMsg, MAKEWPARAM(0, MF_POPUP | MF_HILITE), lpm(bar)},
        {WM_INITMENUPOPUP, kMenuMsg, wpm(file), MAKELPARAM(0, FALSE)},
        {WM_MENUSELECT, kMenuMsg, MAKEWPARAM(200, MF_HILITE), lpm(file)},
        {WM_MENUSELECT, kMenuMsg, MAKEWPARAM(201, MF_HILITE), lpm(file)},
        {WM_MENUSELECT, kMenuMsg, MAKEWPARAM(0, 0xFFFF), 0},
        {WM_EXITMENULOOP, kSent | kDefWinProc},
        {WM_COMMAND, kPosted | kWparam | kLparam, MAKEWPARAM(201, 0), 0},
    };
    EXPECT_TRUE(rec.matches(expected));
}

TEST_F(MenuTrackTest, AltLetterOpensItsPopupAndAMnemonicChooses)
{
    make_main(WINPLAT_MESSAGES_16);
    // Alt+V opens View directly with its first item, 221, selected. E then moves the selection to
    // 222 and chooses it at once, without Enter.
    run({[] { t::press_key('V', t::kAlt); }, [] { t::press_key('E'); }});
    // The character is a lower-case 'v' because Shift is not held, and SC_KEYMENU passes it on in
    // lParam. The 1 in WM_INITMENUPOPUP is View's position on the bar.
    const ExpectedMessage expected[] = {
        {WM_SYSKEYDOWN, kPosted | kWparam, 'V'},
        {WM_SYSCHAR, kPosted | kWparam, 'v'},
        {WM_SYSCOMMAND, kMenuMsg, SC_KEYMENU, 'v'},
        {WM_ENTERMENULOOP, kSent | kDefWinProc},
        {WM_INITMENU, kSent | kDefWinProc | kWparam, wpm(bar)},
        {WM_MENUSELECT, kMenuMsg, hv(view), MAKELPARAM(MF_POPUP | MF_HILITE, hv(bar))},
        {WM_INITMENUPOPUP, kMenuMsg, wpm(view), MAKELPARAM(1, FALSE)},
        {WM_MENUSELECT, kMenuMsg, 221, MAKELPARAM(MF_CHECKED | MF_HILITE, hv(view))},
        {WM_MENUSELECT, kMenuMsg, 222, MAKELPARAM(MF_HILITE, hv(view))},
        {WM_MENUSELECT, kMenuMsg, 0, MAKELPARAM(0xFFFF, 0)},
        {WM_EXITMENULOOP, kSent | kDefWinProc},
        {WM_COMMAND, kPosted | kWparam | kLparam, 222, 0},
    };
    EXPECT_TRUE(rec.matches(expected));

    // F10 selects the bar like Alt; a letter nothing has closes it again.
    rec.flush();
    run({[] { t::press_key(VK_F10); }, [] { t::press_key('Q'); }, [] { t::press_key(VK_ESCAPE); }});
    EXPECT_EQ(rec.count(WM_MENUCHAR), 1);
    EXPECT_EQ(rec.count(WM_COMMAND), 0);
    // One exit only: Q has already closed the menu, so the Escape after it finds nothing to close.
    EXPECT_EQ(rec.count(WM_EXITMENULOOP), 1);
}

TEST_F(MenuTrackTest, GrayedItemIsHighlightedButNeverChosen)
{
    make_main(WINPLAT_MESSAGES_16);
    POINT f = bar_item(0);
    bool still_open = false;
    // By mouse: a click on the grayed item leaves the menu open; Esc goes back to the bar, Esc again closes.
    run({[&] { t::click(main, f.x, f.y); }, [] { click_popup_item(3); },
         [&] {
             // Read before Escape is pressed, since afterwards the popup is gone and the check
             // would prove nothing.
             still_open = open_popup() != nullptr;
             t::press_key(VK_ESCAPE);
         },
         [] { t::press_key(VK_ESCAPE); }});
    EXPECT_TRUE(still_open);
    // The grayed item is reported as selected, with MF_GRAYED, but no WM_COMMAND follows. After
    // the first Escape the selection returns to the bar item without MF_MOUSESELECT, because a key
    // moved it.
    const ExpectedMessage by_mouse[] = {
        {WM_NCLBUTTONDOWN, kPosted | kWparam, HTMENU},
        {WM_SYSCOMMAND, kSent | kDefWinProc},
        {WM_ENTERMENULOOP, kSent | kDefWinProc},
        {WM_INITMENU, kSent | kDefWinProc},
        {WM_MENUSELECT, kMenuMsg, hv(file), MAKELPARAM(MF_POPUP | MF_HILITE | MF_MOUSESELECT, hv(bar))},
        {WM_INITMENUPOPUP, kMenuMsg, wpm(file), 0},
        {WM_MENUSELECT, kMenuMsg, 203, MAKELPARAM(MF_GRAYED | MF_HILITE | MF_MOUSESELECT, hv(file))},
        {WM_MENUSELECT, kMenuMsg, hv(file), MAKELPARAM(MF_POPUP | MF_HILITE, hv(bar))},
        {WM_MENUSELECT, kMenuMsg, 0, MAKELPARAM(0xFFFF, 0)},
        {WM_EXITMENULOOP, kSent | kDefWinProc},
    };
    EXPECT_TRUE(rec.matches(by_mouse));

    // By keyboard: Down skips separators and stops on the grayed item; Enter does nothing.
    rec.flush();
    // Alt+F selects 200, and the two Downs go to 201 and, past the separator, to 203. Enter
    // changes nothing there, the next Down skips to 204, and the two Escapes give the bar item and
    // then the closing 0.
    run({[] { t::press_key('F', t::kAlt); }, [] { t::press_key(VK_DOWN); }, [] { t::press_key(VK_DOWN); },
         [] { t::press_key(VK_RETURN); }, [] { t::press_key(VK_DOWN); }, [] { t::press_key(VK_ESCAPE); },
         [] { t::press_key(VK_ESCAPE); }});
    std::vector<WPARAM> selected;
    for (const auto& m : rec.seen())
        if (m.message == WM_MENUSELECT)
            selected.push_back(m.wParam);
    EXPECT_EQ(selected, (std::vector<WPARAM>{hv(file), 200, 201, 203, 204, hv(file), 0}));
    EXPECT_EQ(rec.count(WM_COMMAND), 0);
}

TEST_F(MenuTrackTest, MovingAlongTheBarSwitchesPopups)
{
    make_main(WINPLAT_MESSAGES_32);
    // Both points are taken before the loop starts; the bar's layout does not depend on which
    // popup is open.
    POINT f = bar_item(0), v = bar_item(1);
    HMENU shown_after_move = nullptr, shown_after_left = nullptr, shown_after_wrap = nullptr;
    int popups_after_move = 0;
    run({[&] { t::click(main, f.x, f.y); }, [&] { t::move_mouse(main, v.x, v.y); },
         [&] {
             shown_after_move = shown_menu(open_popup());
             // Counts the top-level windows owned by main. One means File's popup was taken away
             // when View's opened, and not just covered by it.
             for (HWND h = GetWindow(main, GW_HWNDFIRST); h; h = GetWindow(h, GW_HWNDNEXT))
                 popups_after_move += GetWindow(h, GW_OWNER) == main;
             t::press_key(VK_LEFT);
         },
         [&] {
             shown_after_left = shown_menu(open_popup());
             t::press_key(VK_LEFT);
         },
         [&] {
             shown_after_wrap = shown_menu(open_popup());
             // A click outside every menu closes it without a command.
             t::click(main, 200, 150);
         }});
    EXPECT_EQ(shown_after_move, view);
    EXPECT_EQ(popups_after_move, 1);
    EXPECT_EQ(shown_after_left, file);
    EXPECT_EQ(shown_after_wrap, GetSystemMenu(main, FALSE));  // left of the first item is the system menu
    EXPECT_EQ(open_popup(), nullptr);
    EXPECT_EQ(rec.count(WM_COMMAND), 0);
    EXPECT_EQ(rec.count(WM_SYSCOMMAND), 1);  // the click that opened the bar
    // One for each popup shown: File by the click, View by the move, File again by Left, and the
    // system menu by the second Left.
    EXPECT_EQ(rec.count(WM_INITMENUPOPUP), 4);
}

TEST_F(MenuTrackTest, SystemMenuGraysForTheStateAndActsOnTheWindow)
{
    make_main(WINPLAT_MESSAGES_16);
    // Fetched up front because the expected rows and the state checks below all compare against
    // this handle.
    HMENU sys = GetSystemMenu(main, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetMenuItemCount(sys), 9);
    run({[] { t::press_key(VK_SPACE, t::kAlt); }, [] { t::press_key('N'); }});
    // The first selection is Restore, grayed because the window is in its normal state. TRUE in
    // the high word of WM_INITMENUPOPUP's lParam marks a system menu, and the choice is posted as
    // WM_SYSCOMMAND where an ordinary menu would post WM_COMMAND.
    const ExpectedMessage expected[] = {
        {WM_SYSKEYDOWN, kPosted | kWparam, VK_SPACE},
        {WM_SYSCHAR, kPosted | kWparam, ' '},
        {WM_SYSCOMMAND, kMenuMsg, SC_KEYMENU, ' '},
        {WM_ENTERMENULOOP, kSent | kDefWinProc},
        {WM_INITMENU, kSent | kDefWinProc | kWparam, wpm(sys)},
        {WM_MENUSELECT, kMenuMsg, hv(sys), MAKELPARAM(MF_POPUP | MF_HILITE | MF_SYSMENU, hv(sys))},
        {WM_INITMENUPOPUP, kMenuMsg, wpm(sys), MAKELPARAM(0, TRUE)},
        {WM_MENUSELECT, kMenuMsg, SC_RESTORE, MAKELPARAM(MF_GRAYED | MF_HILITE | MF_SYSMENU, hv(sys))},
        {WM_MENUSELECT, kMenuMsg, SC_MINIMIZE, MAKELPARAM(MF_HILITE | MF_SYSMENU, hv(sys))},
        {WM_MENUSELECT, kMenuMsg, 0, MAKELPARAM(0xFFFF, 0)},
        {WM_EXITMENULOOP, kSent | kDefWinProc},
        {WM_SYSCOMMAND, kPosted | kWparam | kLparam, SC_MINIMIZE, 0},
    };
    // Only the start is compared, since carrying out SC_MINIMIZE adds more messages after these.
    EXPECT_TRUE(starts_with(expected, std::size(expected)));
    EXPECT_TRUE(IsIconic(main));

    // Each opening grays the items for the window's state.
    struct Case {
        int show;
        UINT grayed[3];
        UINT enabled[3];
    };
    // A 0 in the grayed list is an unused slot. The rows run in sequence on the same window, the
    // first bringing it back from the minimised state left above.
    const Case cases[] = {
        {SW_RESTORE, {SC_RESTORE, 0, 0}, {SC_MOVE, SC_SIZE, SC_MAXIMIZE}},
        {SW_MAXIMIZE, {SC_MAXIMIZE, SC_MOVE, SC_SIZE}, {SC_RESTORE, SC_MINIMIZE, SC_CLOSE}},
        {SW_MINIMIZE, {SC_MINIMIZE, SC_SIZE, 0}, {SC_RESTORE, SC_MAXIMIZE, SC_MOVE}},
    };
    for (const Case& c : cases) {
        ShowWindow(main, c.show);
        // Makes main the active window again, so that Alt+Space reaches it whatever the ShowWindow
        // call did to activation.
        SetActiveWindow(main);
        UINT states[2][3] = {};
        // The item states are read in a step while the menu is open, because it is the opening
        // that updates them.
        run({[] { t::press_key(VK_SPACE, t::kAlt); },
             [&] {
                 for (int i = 0; i < 3; ++i) {
                     // An unused slot is filled with MF_GRAYED, so the check after the loop passes
                     // for it without a special case.
                     states[0][i] = c.grayed[i] ? GetMenuState(sys, c.grayed[i], MF_BYCOMMAND) : MF_GRAYED;
                     states[1][i] = GetMenuState(sys, c.enabled[i], MF_BYCOMMAND);
                 }
                 t::press_key(VK_ESCAPE);
             },
             [] { t::press_key(VK_ESCAPE); }});
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(states[0][i] & MF_GRAYED) << "show " << c.show << " item " << c.grayed[i];
            EXPECT_FALSE(states[1][i] & MF_GRAYED) << "show " << c.show << " item " << c.enabled[i];
        }
    }

    // Close from the system menu closes the real window.
    ShowWindow(main, SW_RESTORE);
    SetActiveWindow(main);
    run({[] { t::press_key(VK_SPACE, t::kAlt); }, [] { t::press_key('C'); }});
    EXPECT_FALSE(IsWindow(main));
    // The log has not been flushed since make_main, so this counts closes over the whole test: the
    // menu commands before it must not have caused one.
    EXPECT_EQ(rec.count(WM_CLOSE), 1);
}

TEST_F(MenuTrackTest, TrackPopupMenuReturnsTheChosenCommand)
{
    make_main(WINPLAT_MESSAGES_32);
    RECT wr;
    GetWindowRect(main, &wr);
    UINT chosen = 0;
    // TrackPopupMenu runs its own loop and returns only when the menu closes, so the steps have to
    // be queued before the call. run() isn't needed, as there is no outer loop to quit.
    t::queue_steps({[] { t::press_key(VK_DOWN); }, [] { t::press_key(VK_DOWN); }, [] { t::press_key(VK_RETURN); }});
    // Nothing is selected when this menu opens, so the first Down lands on 221 and the second on
    // 222. With TPM_RETURNCMD the result is the item's id, not a success flag.
    chosen = static_cast<UINT>(TrackPopupMenu(view, TPM_RETURNCMD, wr.left + 50, wr.top + 80, 0, main, nullptr));
    EXPECT_EQ(chosen, 222u);
    EXPECT_EQ(rec.count(WM_INITMENUPOPUP), 1);
    EXPECT_EQ(rec.count(WM_ENTERMENULOOP), 1);
    // Pumping first gives a wrongly posted WM_COMMAND the chance to reach the log before the count
    // is checked.
    pump();
    EXPECT_EQ(rec.count(WM_COMMAND), 0);  // returned, not posted
    // Esc gives nothing; a stale menu is refused at once.
    t::queue_steps({[] { t::press_key(VK_ESCAPE); }});
    EXPECT_EQ(TrackPopupMenu(view, TPM_RETURNCMD, wr.left + 50, wr.top + 80, 0, main, nullptr), 0);
    HMENU gone = CreatePopupMenu();
    DestroyMenu(gone);
    EXPECT_FALSE(TrackPopupMenu(gone, 0, 0, 0, 0, main, nullptr));
    // A call without an owner window is refused too; no steps are queued for these last two calls,
    // so they must return by themselves.
    EXPECT_FALSE(TrackPopupMenu(view, 0, 0, 0, 0, nullptr, nullptr));
}

TEST_F(MenuTrackTest, OpenMenuShowsCheckedGrayedAndHighlightedItems)
{
    make_main(WINPLAT_MESSAGES_16);
    // Starts as a value no real pixel has, so the colour check fails if the step that reads it
    // never runs.
    COLORREF hilite = CLR_INVALID;
    int grayed_pixels = 0, black_in_grayed = 0, dark_in_check = 0;
    std::string png = home / "menu_open.png";
    // Down moves the highlight from 221 to 222. That leaves the checked 221 and the grayed 223 in
    // their ordinary colours, so each of the three looks can be measured on its own row.
    run({[] { t::press_key('V', t::kAlt); }, [] { t::press_key(VK_DOWN); },
         [&] {
             HWND p = open_popup();
             auto rects = winplat::user::popup_layout(view, nullptr);
             RECT wr;
             GetWindowRect(p, &wr);
             // popup_layout gives client coordinates, so the popup's client origin on the screen
             // is added to each point before reading a pixel.
             POINT o{0, 0};
             ClientToScreen(p, &o);
             auto px = [&](int x, int y) { return t::screen_pixel(o.x + x, o.y + y); };
             // x = 2 is near the left edge, inside the check mark column and before the text, at
             // half the height of 222's row.
             hilite = px(2, (rects[1].top + rects[1].bottom) / 2);
             int margin = 14;  // the check mark column
             for (int y = rects[0].top; y < rects[0].bottom; ++y)
                 for (int x = 0; x < margin; ++x)
                     dark_in_check += px(x, y) == GetSysColor(COLOR_MENUTEXT);
             // Text pixels are counted to the right of the check mark column. Grayed text must
             // show the gray colour and no pixel at all of the normal menu text colour.
             for (int y = rects[2].top; y < rects[2].bottom; ++y)
                 for (int x = margin; x < rects[2].right; ++x) {
                     grayed_pixels += px(x, y) == GetSysColor(COLOR_GRAYTEXT);
                     black_in_grayed += px(x, y) == GetSysColor(COLOR_MENUTEXT);
                 }
             // Saved before Escape, while the menu is still on the screen.
             t::save_screen_png(png.c_str());
             t::press_key(VK_ESCAPE);
         },
         [] { t::press_key(VK_ESCAPE); }});
    EXPECT_EQ(hilite, GetSysColor(COLOR_HIGHLIGHT));
    // A lower bound and not an exact count, so small changes in how the mark is drawn don't break
    // the test.
    EXPECT_GT(dark_in_check, 6);  // the check mark of 221
    EXPECT_GT(grayed_pixels, 20);
    EXPECT_EQ(black_in_grayed, 0);
    // Setting this variable to a path keeps a copy of the picture for looking at; an existing file
    // there is overwritten.
    if (const char* keep = getenv("WINPLAT_KEEP_SCREENSHOT"))
        std::filesystem::copy_file(png, keep, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace
