// Dialogs: templates laid out in dialog units, the modal loop with its owner,
// WM_INITDIALOG and the first focus, the dialog keyboard, nesting with a
// message box on top, and bad input.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "backend/headless/headless.h"
#include "user/tests/dialog_fixture.h"
#include "user/user_internal.h"
#include "tests/window/screenshot.h"

namespace winplat::testing {
namespace {

using namespace winplat::kernel;
using winplat::test::press_key;
using winplat::test::queue_steps;

constexpr uint32_t kVisibleTab = WS_VISIBLE | WS_TABSTOP;

// A dialog with a label, an edit-less form of three buttons and a group box.
DialogSpec sample_dialog()
{
    DialogSpec d;
    d.caption = "Sample";
    // The order of this list matters. Tab walks it, and the mnemonic of the static label moves on
    // to the control after it, so 301 must stay directly before IDOK. 301 and 304 have no
    // WS_TABSTOP, which makes IDOK the first tab stop. 303 is a tab stop without WS_VISIBLE, so
    // Tab has something to skip.
    d.controls = {
        {5, 5, 80, 20, 301, WS_VISIBLE | SS_LEFT, kClassStatic, "&Label"},
        {100, 5, 50, 14, IDOK, kVisibleTab | BS_DEFPUSHBUTTON, kClassButton, "&Go"},
        {100, 22, 50, 14, IDCANCEL, kVisibleTab | BS_PUSHBUTTON, kClassButton, "Cancel"},
        {100, 39, 50, 14, 302, kVisibleTab | BS_PUSHBUTTON, kClassButton, "&More"},
        {100, 56, 50, 14, 303, WS_TABSTOP | BS_PUSHBUTTON, kClassButton, "Hidden"},
        {5, 40, 80, 40, 304, WS_VISIBLE | BS_GROUPBOX, kClassButton, "Group"},
    };
    return d;
}

// What the dialog procedures of these tests saw and do. Every message the
// procedure sees goes to the current recorder, the dialog in the parent role.
struct Script {
    LPARAM init = 0;
    // Set when WM_INITDIALOG arrives and not cleared when the dialog goes. Tests use the old value
    // after the modal call to check the behaviour of a stale handle. A nested dialog run by the
    // same procedure overwrites it, so nesting tests keep the outer handle in a local.
    HWND dialog = nullptr;
    HWND offered_focus = nullptr;  // wParam of WM_INITDIALOG
    BOOL init_answer = TRUE;
    int focus_in_init = 0;          // a control the procedure focuses itself
    bool end_in_init = false;
    std::function<void(HWND, int)> on_command;  // default: EndDialog(id) for IDOK/IDCANCEL
};
// Global because a dialog procedure is a plain callback and the tests use lParam as a value to
// check. SetUp resets it, and tests that run several dialogs reset it between runs where the
// earlier settings must not carry over.
Script g_script;

// Records the message first, then acts on g_script. WM_INITDIALOG stores what the test will
// compare, and WM_COMMAND goes to the test's hook or ends the dialog for IDOK and IDCANCEL.
INT_PTR CALLBACK script_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    if (MessageRecorder* r = MessageRecorder::current()) {
        // The role is given on each message because the handle is not known to the test before the
        // dialog exists. It must come before record, so that the message is already filed under
        // kParent.
        r->set_role(dlg, kParent);
        r->record(dlg, msg, wp, lp);
    }
    switch (msg) {
    case WM_INITDIALOG:
        g_script.dialog = dlg;
        g_script.init = lp;
        g_script.offered_focus = reinterpret_cast<HWND>(wp);
        // Done before the return, because the answer to WM_INITDIALOG decides whether the dialog
        // manager then moves the focus: TRUE overrides this SetFocus, FALSE leaves it.
        if (g_script.focus_in_init)
            SetFocus(GetDlgItem(dlg, g_script.focus_in_init));
        if (g_script.end_in_init)
            EndDialog(dlg, 42);
        return g_script.init_answer;
    case WM_COMMAND: {
        int id = LOWORD(wp);
        if (g_script.on_command)
            g_script.on_command(dlg, id);
        else if (id == IDOK || id == IDCANCEL)
            EndDialog(dlg, id);
        // Every WM_COMMAND counts as handled, also when no branch above acted on it. A test with
        // an empty on_command therefore keeps its dialog open whatever button is pressed.
        return TRUE;
    }
    default: return FALSE;
    }
}

class DialogBoxTest : public DialogTest {
protected:
    // The resources are registered before any dialog is asked for, and the main window is visible
    // and active, so tests can check that the activation comes back to it.
    void SetUp() override
    {
        DialogTest::SetUp();
        g_script = Script{};
        use_resources({{5, "SAMPLE", dialog_bytes(sample_dialog())}});
        main_ = make_main();
    }
    HWND main_ = nullptr;
    MessageRecorder rec;
};

TEST_F(DialogBoxTest, InitValueArrivesEscGivesIdCancelOwnerDisabledThenActive)
{
    bool owner_enabled_inside = true;
    HWND seen_dialog = nullptr;
    // Steps are queued before the modal call, because DialogBoxParamA returns only once the dialog
    // has ended. They run inside its loop, and one of them has to end the dialog or the call would
    // not come back.
    queue_steps({[&] {
        owner_enabled_inside = IsWindowEnabled(main_);
        seen_dialog = GetActiveWindow();
        press_key(VK_ESCAPE);
    }});
    // The lower case name finds the set's "SAMPLE", as resource names are compared without regard
    // to case.
    INT_PTR r = DialogBoxParamA(nullptr, "sample", main_, script_proc, 0x12345678);
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(g_script.init, 0x12345678);
    EXPECT_FALSE(owner_enabled_inside);
    EXPECT_EQ(seen_dialog, g_script.dialog);
    EXPECT_FALSE(IsWindow(g_script.dialog));  // destroyed before DialogBoxParam returned
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(GetActiveWindow(), main_);
}

// Tries an unknown name, an unknown ordinal and a null name. SetUp cleared g_script, so a dialog
// handle that is still null shows that no WM_INITDIALOG reached the procedure.
TEST_F(DialogBoxTest, MissingTemplateGivesMinusOneAndLeavesTheOwnerAlone)
{
    EXPECT_EQ(DialogBoxParamA(nullptr, "NOSUCH", main_, script_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(77), main_, script_proc, 0), -1);
    EXPECT_EQ(DialogBoxParamA(nullptr, nullptr, main_, script_proc, 0), -1);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(g_script.dialog, nullptr);
}

TEST_F(DialogBoxTest, LaidOutInDialogUnitsOfItsFontRelativeToTheOwner)
{
    queue_steps({[&] {
        HWND dlg = g_script.dialog;
        RECT client;
        GetClientRect(dlg, &client);
        // 160 by 90 is the default size in DialogSpec, which the sample keeps. MapDialogRect
        // scales x by a quarter and y by an eighth of the base units: with base units of 6 by 13,
        // for example, this would be 240 by 146 pixels.
        RECT want{0, 0, 160, 90};
        MapDialogRect(dlg, &want);
        EXPECT_EQ(client.right, want.right);
        EXPECT_EQ(client.bottom, want.bottom);
        // The template's position is the client origin, from the owner's client origin.
        POINT origin{0, 0}, owner{0, 0};
        ClientToScreen(dlg, &origin);
        ClientToScreen(main_, &owner);
        RECT at{10, 10, 0, 0};
        MapDialogRect(dlg, &at);
        EXPECT_EQ(origin.x, owner.x + at.left);
        EXPECT_EQ(origin.y, owner.y + at.top);
        // Each control at its dialog-unit rectangle.
        for (const ControlSpec& c : sample_dialog().controls) {
            HWND ctl = GetDlgItem(dlg, c.id);
            ASSERT_TRUE(ctl) << c.id;
            RECT r;
            GetWindowRect(ctl, &r);
            // A null source window means screen coordinates, and the count of 2 treats the RECT as
            // its two corner points. That brings the control's rectangle into the client
            // coordinates that MapDialogRect's result is in.
            MapWindowPoints(nullptr, dlg, reinterpret_cast<POINT*>(&r), 2);
            // MapDialogRect takes edges, not sizes, so the far corner is added up in dialog units
            // first. For IDOK this is 100, 5, 150, 19.
            RECT expect{c.x, c.y, c.x + c.cx, c.y + c.cy};
            MapDialogRect(dlg, &expect);
            EXPECT_TRUE(EqualRect(&r, &expect)) << c.id << ": " << r.left << "," << r.top << "," << r.right << ","
                                                << r.bottom;
            // The template's font reached every control.
            EXPECT_EQ(SendMessageA(ctl, WM_GETFONT, 0, 0), SendMessageA(dlg, WM_GETFONT, 0, 0));
        }
        EndDialog(dlg, 7);
    }});
    EXPECT_EQ(DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0), 7);
}

TEST_F(DialogBoxTest, BaseUnitsComeFromTheRealFont)
{
    queue_steps({[&] {
        HWND dlg = g_script.dialog;
        HDC dc = GetDC(dlg);
        // A fresh DC holds the system's default font, so the dialog's own font has to be selected
        // before measuring. The old one goes back in before the DC is released.
        HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(dlg, WM_GETFONT, 0, 0)));
        TEXTMETRICA tm;
        GetTextMetricsA(dc, &tm);
        SIZE s;
        GetTextExtentPoint32A(dc, "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz", 52, &s);
        SelectObject(dc, old);
        ReleaseDC(dlg, dc);
        // Four horizontal and eight vertical dialog units make exactly one base unit each, so the
        // mapped rectangle gives the base units themselves.
        RECT r{0, 0, 4, 8};
        MapDialogRect(dlg, &r);
        // The average width of the 52 letters, rounded to the nearest pixel in whole numbers. The
        // extent divided by 26 is twice the average, and adding 1 before halving rounds up. An
        // extent of 338 gives 13, then 14 / 2 = 7 for an average of 6.5.
        EXPECT_EQ(r.right, (s.cx / 26 + 1) / 2);
        EXPECT_EQ(r.bottom, tm.tmHeight);
        EndDialog(dlg, 0);
    }});
    DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0);
}

// Runs the sample dialog; steps act inside it with the dialog handle.
INT_PTR run_with(HWND owner, std::vector<std::function<void(HWND)>> steps)
{
    // The wrapper reads g_script.dialog when the step runs, not when it is queued, since the
    // dialog does not exist yet at that point. Each step is copied into its wrapper, so the
    // caller's vector need not outlive the queueing.
    std::vector<std::function<void()>> wrapped;
    for (auto& s : steps)
        wrapped.push_back([s] { s(g_script.dialog); });
    queue_steps(std::move(wrapped));
    return DialogBoxParamA(nullptr, "SAMPLE", owner, script_proc, 0);
}

TEST_F(DialogBoxTest, InitialFocusByAnswer)
{
    struct Case {
        BOOL answer;
        int focus_in_init;
        int expect;  // control id; 0 means the dialog window itself
    };
    // With TRUE the first tab stop gets the focus, even if the procedure had set it to 302 (last
    // case). With FALSE the procedure's choice stands, and without a choice the dialog window
    // itself holds the focus.
    const Case cases[] = {{TRUE, 0, IDOK}, {FALSE, 302, 302}, {FALSE, 0, 0}, {TRUE, 302, IDOK}};
    for (const Case& c : cases) {
        g_script = Script{};
        g_script.init_answer = c.answer;
        g_script.focus_in_init = c.focus_in_init;
        // Starts at -1, which none of the cases expects, so a step that did not run cannot pass
        // for a control id.
        int focus_id = -1;
        bool on_dialog = false;
        run_with(main_, {[&](HWND dlg) {
                     focus_id = GetDlgCtrlID(GetFocus());
                     on_dialog = GetFocus() == dlg;
                     EndDialog(dlg, 0);
                 }});
        if (c.expect)
            EXPECT_EQ(focus_id, c.expect) << c.answer << " " << c.focus_in_init;
        else
            EXPECT_TRUE(on_dialog) << "FALSE without a focus of its own leaves the keys with the dialog";
    }
}

TEST_F(DialogBoxTest, TabAndShiftTabVisitVisibleEnabledTabStops)
{
    std::vector<int> order;
    // Each step notes the focus left by the key pressed in the step before, so the list has one
    // entry more than there are key presses.
    auto note = [&](HWND) { order.push_back(GetDlgCtrlID(GetFocus())); };
    run_with(main_, {
                        [&](HWND dlg) {
                            EnableWindow(GetDlgItem(dlg, IDCANCEL), FALSE);
                            note(dlg);
                            press_key(VK_TAB);
                        },
                        [&](HWND dlg) {
                            note(dlg);
                            press_key(VK_TAB);
                        },
                        [&](HWND dlg) {
                            note(dlg);
                            press_key(VK_TAB, winplat::test::kShift);
                        },
                        [&](HWND dlg) {
                            note(dlg);
                            EndDialog(dlg, 0);
                        },
                    });
    // IDOK, then 302 (Cancel is disabled, 303 hidden), round to IDOK, back to 302.
    EXPECT_EQ(order, (std::vector<int>{IDOK, 302, IDOK, 302}));
}

TEST_F(DialogBoxTest, EnterPressesTheDefaultOrFocusedPushButton)
{
    // The empty hook replaces the default handling. Otherwise the first Enter would end the dialog
    // through IDOK and the later steps would have no dialog to act on.
    g_script.on_command = [](HWND, int) {};
    rec.record_only({WM_COMMAND});
    rec.flush();
    run_with(main_, {
                        [](HWND) { press_key(VK_RETURN); },                          // IDOK has the focus
                        [](HWND dlg) { SetFocus(GetDlgItem(dlg, 302)); },
                        [](HWND) { press_key(VK_RETURN); },                          // the focused push button
                        [](HWND dlg) { SetFocus(dlg); },
                        [](HWND) { press_key(VK_RETURN); },                          // back to the default id
                        [](HWND dlg) { SendMessageA(dlg, DM_SETDEFID, IDCANCEL, 0); },
                        [](HWND) { press_key(VK_RETURN); },
                        [](HWND dlg) { EndDialog(dlg, 0); },
                    });
    // The third entry shows that the focus on 302 did not change the stored default id: with the
    // focus on the dialog itself, Enter gives IDOK again. Only DM_SETDEFID changes it, which the
    // fourth entry shows.
    static constexpr ExpectedMessage kPressed[] = {
        notified(kSent | kParent, IDOK, BN_CLICKED),
        notified(kSent | kParent, 302, BN_CLICKED),
        notified(kSent | kParent, IDOK, BN_CLICKED),
        notified(kSent | kParent, IDCANCEL, BN_CLICKED),
    };
    EXPECT_TRUE(rec.matches(kPressed));
}

// The focus going from push button to push button hands the default look on
// without asking the dialog; leaving the push buttons asks the dialog for its
// default id (DM_GETDEFID) before the new focus window hears of it.
TEST_F(DialogBoxTest, DefaultLookFollowsTheFocusedPushButton)
{
    static constexpr ExpectedMessage kToMore[] = {
        {WM_KILLFOCUS, kSent | kChild},
        {WM_SETFOCUS, kSent | kOther},
    };
    static constexpr ExpectedMessage kToDialog[] = {
        {WM_KILLFOCUS, kSent | kOther},
        {DM_GETDEFID, kSent | kParent},
        {WM_SETFOCUS, kSent | kParent},
    };
    DWORD ok_style = 0, more_style = 0, ok_after = 0;
    // DM_GETDEFID and DM_SETDEFID are recorded for both moves, so their absence from kToMore is
    // checked as well as the presence of DM_GETDEFID in kToDialog.
    rec.record_only({WM_SETFOCUS, WM_KILLFOCUS, DM_GETDEFID, DM_SETDEFID, WM_COMMAND});
    run_with(main_, {
                        [&](HWND dlg) {
                            // The buttons exist only once the dialog is open, so they are watched
                            // from inside a step. The flush afterwards drops what opening the
                            // dialog recorded, and the comparison starts at the SetFocus below.
                            rec.watch(GetDlgItem(dlg, IDOK), kChild);
                            rec.watch(GetDlgItem(dlg, 302), kOther);
                            rec.flush();
                            SetFocus(GetDlgItem(dlg, 302));
                            EXPECT_TRUE(rec.matches(kToMore));
                        },
                        [&](HWND dlg) {
                            // The low four bits of a button's style hold its type, and the mask
                            // drops WS_VISIBLE, WS_TABSTOP and the rest. IDOK was made as
                            // BS_DEFPUSHBUTTON (1), so reading BS_PUSHBUTTON (0) here means the
                            // look was taken from it.
                            ok_style = GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0x0F;
                            more_style = GetWindowLongA(GetDlgItem(dlg, 302), GWL_STYLE) & 0x0F;
                            rec.flush();
                            SetFocus(dlg);
                            EXPECT_TRUE(rec.matches(kToDialog));
                        },
                        [&](HWND dlg) {
                            ok_after = GetWindowLongA(GetDlgItem(dlg, IDOK), GWL_STYLE) & 0x0F;
                            EndDialog(dlg, 0);
                        },
                    });
    EXPECT_EQ(ok_style, static_cast<DWORD>(BS_PUSHBUTTON));
    EXPECT_EQ(more_style, static_cast<DWORD>(BS_DEFPUSHBUTTON));
    EXPECT_EQ(ok_after, static_cast<DWORD>(BS_DEFPUSHBUTTON));
}

TEST_F(DialogBoxTest, MnemonicsWithAndWithoutAlt)
{
    g_script.on_command = [](HWND, int) {};
    rec.record_only({WM_COMMAND});
    rec.flush();
    int focus_after_label = 0;
    run_with(main_, {
                        [](HWND) { press_key('M', winplat::test::kAlt); },  // &More
                        [](HWND) { press_key('G'); },                       // &Go, the bare letter
                        [](HWND) { press_key('L', winplat::test::kAlt); },  // &Label: the control after it
                        [&](HWND dlg) {
                            focus_after_label = GetDlgCtrlID(GetFocus());
                            EndDialog(dlg, 0);
                        },
                    });
    // Two commands for three keys: Alt+L belongs to a static label, which moves the focus and
    // presses nothing. The bare G works because the focus is on a button, which does not want
    // characters for itself as an edit control would.
    static constexpr ExpectedMessage kPressed[] = {
        notified(kSent | kParent, 302, BN_CLICKED),
        notified(kSent | kParent, IDOK, BN_CLICKED),
    };
    EXPECT_TRUE(rec.matches(kPressed));
    EXPECT_EQ(focus_after_label, IDOK);
}

// Covers two ways to close: the desktop's request, and SC_CLOSE posted as the system menu would
// send it. Both must arrive as a WM_COMMAND with IDCANCEL, as script_proc ends the dialog on that
// and has no case for WM_CLOSE.
TEST_F(DialogBoxTest, SystemCloseGivesIdCancel)
{
    EXPECT_EQ(run_with(main_, {[](HWND dlg) { winplat::test::desktop_close(dlg); }}), IDCANCEL);
    g_script = Script{};
    EXPECT_EQ(run_with(main_, {[](HWND dlg) { PostMessageA(dlg, WM_SYSCOMMAND, SC_CLOSE, 0); }}), IDCANCEL);
}

TEST_F(DialogBoxTest, ClickGivesBnClickedInTheProgramsPacking)
{
    static constexpr ExpectedMessage kClicked[] = {notified(kSent | kParent, 302, BN_CLICKED)};
    // Runs the same click under both packings. The hook ends the dialog at the first command, so
    // the convention changes while no dialog is open.
    for (int convention : {WINPLAT_MESSAGES_16, WINPLAT_MESSAGES_32}) {
        SCOPED_TRACE(convention);
        winplat_set_message_convention(convention);
        HWND more = nullptr;
        g_script.on_command = [](HWND dlg, int) { EndDialog(dlg, 0); };
        rec.record_only({WM_COMMAND});
        rec.flush();
        queue_steps({[&] {
            more = GetDlgItem(g_script.dialog, 302);
            RECT r;
            GetClientRect(more, &r);
            winplat::test::click(more, r.right / 2, r.bottom / 2);
        }});
        DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0);
        EXPECT_TRUE(rec.matches(kClicked));
        // An assertion that stops the test, because the next line takes element 0.
        ASSERT_EQ(rec.seen().size(), 1u);
        const RecordedMessage& command = rec.seen()[0];
        EXPECT_EQ(command.notify.control, more);
        // In the 16-bit packing wParam is the id alone, and lParam carries the control in its low
        // word and the code in its high word. In the 32-bit packing the code moves to the high
        // word of wParam and lParam is the whole handle.
        if (convention == WINPLAT_MESSAGES_16) {
            EXPECT_EQ(command.wParam, 302u);
            EXPECT_EQ(command.lParam, MAKELONG(reinterpret_cast<uintptr_t>(more), BN_CLICKED));
        } else {
            EXPECT_EQ(command.wParam, MAKEWPARAM(302, BN_CLICKED));
            EXPECT_EQ(command.lParam, reinterpret_cast<LPARAM>(more));
        }
    }
}

// ---------------------------------------------------------------------------
// Nesting
// ---------------------------------------------------------------------------

TEST_F(DialogBoxTest, NestedDialogWithAMessageBoxOnTop)
{
    struct States {
        bool main_enabled, first_enabled, second_enabled;
        int depth;
    };
    std::vector<States> states;
    HWND first = nullptr, second = nullptr;
    auto note = [&] {
        // The second handle is null until the second dialog opens, so its state is noted as false
        // until then instead of asking about a null window.
        states.push_back({IsWindowEnabled(main_) != 0, IsWindowEnabled(first) != 0,
                          second ? IsWindowEnabled(second) != 0 : false, winplat::test::modal_depth()});
    };
    int box_result = 0;
    INT_PTR second_result = 0;
    // One hook serves both dialogs, as they share script_proc. Command 302 opens the second dialog
    // when it comes from the first, and the message box when it comes from the second. Each of
    // these calls blocks in a modal loop of its own inside the hook.
    g_script.on_command = [&](HWND dlg, int id) {
        if (id == 302 && dlg == first) {
            // The second dialog is owned by the main window, as the programs do it.
            queue_steps({
                [&] {
                    second = GetActiveWindow();
                    note();
                    // Posted, not sent: the step can return before the command is handled. A sent
                    // command would open the message box inside this step, and the box would then
                    // wait for a step queued behind it.
                    PostMessageA(second, WM_COMMAND, 302, 0);
                },
                [&] {
                    note();
                    press_key(VK_RETURN);  // answers the message box
                },
                [&] {
                    note();
                    press_key(VK_ESCAPE);  // ends the second dialog
                },
                [&] {
                    // By now the second dialog's loop has ended, so this last step runs in the
                    // loop of the first dialog although it was queued together with the others.
                    note();
                    press_key(VK_ESCAPE);  // ends the first
                },
            });
            second_result = DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 2);
        } else if (id == 302) {
            box_result = MessageBoxA(dlg, "On top", "Box", MB_OKCANCEL);
        } else if (id == IDOK || id == IDCANCEL) {
            EndDialog(dlg, id);
        }
    };
    queue_steps({[&] {
        // Must be set before the command is handled, because the hook compares against it to tell
        // the two dialogs apart.
        first = GetActiveWindow();
        note();
        PostMessageA(first, WM_COMMAND, 302, 0);
    }});
    INT_PTR first_result = DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 1);
    EXPECT_EQ(first_result, IDCANCEL);
    EXPECT_EQ(second_result, IDCANCEL);
    EXPECT_EQ(box_result, IDOK);
    ASSERT_EQ(states.size(), 5u);
    // first open; second open; box open (the second dialog disabled); box gone; second gone.
    EXPECT_FALSE(states[0].main_enabled);
    EXPECT_EQ(states[0].depth, 1);
    EXPECT_FALSE(states[1].main_enabled);
    EXPECT_TRUE(states[1].first_enabled);  // owned by the main window: the earlier dialog stays usable
    EXPECT_EQ(states[1].depth, 2);
    EXPECT_FALSE(states[2].second_enabled);
    // Three loops are running: the two dialogs and the message box.
    EXPECT_EQ(states[2].depth, 3);
    EXPECT_TRUE(states[3].second_enabled);
    EXPECT_EQ(states[3].depth, 2);
    // The end of the second dialog must not enable the main window, which is also the owner of the
    // first dialog, and that one is still running.
    EXPECT_FALSE(states[4].main_enabled);
    EXPECT_EQ(states[4].depth, 1);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(GetActiveWindow(), main_);
}

// The first dialog's DialogBoxParamA lies further down the call stack than the second's. EndDialog
// on the first can therefore only hide it and keep the result, and the call returns after the
// inner one has come back with 9.
TEST_F(DialogBoxTest, AnOuterDialogEndedWhileAnInnerRunsReturnsAfterIt)
{
    HWND first = nullptr;
    INT_PTR inner = 0;
    bool first_visible_after_end = true;
    // This hook ends nothing for IDOK or IDCANCEL; both dialogs end through the EndDialog calls in
    // the steps.
    g_script.on_command = [&](HWND dlg, int id) {
        if (id == 302 && dlg == first) {
            queue_steps({
                [&] {
                    EndDialog(first, 5);
                    EndDialog(first, 6);  // asked again while ending: the later result counts
                    first_visible_after_end = IsWindowVisible(first);
                },
                [&] { EndDialog(GetActiveWindow(), 9); },
            });
            inner = DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0);
            EXPECT_FALSE(IsWindowEnabled(main_)) << "the outer dialog still runs";
        }
    };
    queue_steps({[&] {
        first = g_script.dialog;
        PostMessageA(first, WM_COMMAND, 302, 0);
    }});
    EXPECT_EQ(DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0), 6);
    EXPECT_EQ(inner, 9);
    EXPECT_FALSE(first_visible_after_end);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindowEnabled(main_));
}

// ---------------------------------------------------------------------------
// Default processing and bad input
// ---------------------------------------------------------------------------

INT_PTR CALLBACK coloured_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    // The dialog manager asks for the brush whenever it erases, so one is made at the first
    // request and handed out again afterwards.
    static HBRUSH brush = nullptr;
    if (msg == WM_CTLCOLORDLG) {
        if (!brush)
            brush = CreateSolidBrush(RGB(0, 128, 0));
        // For WM_CTLCOLORDLG a dialog procedure returns the brush itself and not TRUE, which is
        // why this message does not go through script_proc.
        return reinterpret_cast<INT_PTR>(brush);
    }
    return script_proc(dlg, msg, wp, lp);
}

TEST_F(DialogBoxTest, FalseLeavesTheMessageToTheDialogManager)
{
    COLORREF plain = 0, coloured = 0;
    run_with(main_, {[&](HWND dlg) {
        // The pixel at 2, 2 lies outside the controls, the nearest of which starts at 5, 5 dialog
        // units, so it shows the background alone.
        plain = winplat::test::window_pixel(dlg, 2, 2);
        EndDialog(dlg, 0);
    }});
    // Queued by hand because run_with starts the dialog with script_proc, and this run needs
    // coloured_proc.
    queue_steps({[&] {
        coloured = winplat::test::window_pixel(g_script.dialog, 2, 2);
        EndDialog(g_script.dialog, 0);
    }});
    DialogBoxParamA(nullptr, "SAMPLE", main_, coloured_proc, 0);
    EXPECT_EQ(plain, GetSysColor(COLOR_WINDOW));  // erased by the dialog manager
    EXPECT_EQ(coloured, RGB(0, 128, 0));          // the procedure's brush
}

TEST_F(DialogBoxTest, EndDialogInInitDialogNeverShowsIt)
{
    g_script.end_in_init = true;
    bool hook_ran = false;
    queue_steps({[&] { hook_ran = true; }});
    // The 42 is the result script_proc passes to EndDialog during WM_INITDIALOG. It has to survive
    // although the modal loop had not started by then.
    EXPECT_EQ(DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0), 42);
    EXPECT_FALSE(IsWindow(g_script.dialog));
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(EndDialog(g_script.dialog, 1), FALSE);  // gone
    EXPECT_EQ(EndDialog(main_, 1), FALSE);            // no dialog
    (void)hook_ran;
}

// Answers to the calls that destroying_proc makes during WM_DESTROY, kept for the test to compare
// after the modal call. It is global for the same reason as g_script.
struct Destroying {
    LRESULT defid = 1;
    BOOL set_text = TRUE;
    BOOL end = FALSE;
    HWND item = nullptr;
};
Destroying g_destroying;

INT_PTR CALLBACK destroying_proc(HWND dlg, UINT msg, WPARAM wp, LPARAM lp)
{
    // WM_DESTROY reaches the dialog before its children are destroyed, so finding controls and
    // setting their text must still work here.
    if (msg == WM_DESTROY) {
        g_destroying.defid = SendMessageA(dlg, DM_GETDEFID, 0, 0);
        g_destroying.set_text = SetDlgItemTextA(dlg, 301, "late");
        g_destroying.end = EndDialog(dlg, 3);
        g_destroying.item = GetDlgItem(dlg, IDOK);
        // Becomes a WM_COMMAND with IDCANCEL, for which script_proc calls EndDialog again. That
        // replaces the 3 given above, so the modal call returns IDCANCEL.
        SendMessageA(dlg, WM_CLOSE, 0, 0);
        return FALSE;
    }
    return script_proc(dlg, msg, wp, lp);
}

TEST_F(DialogBoxTest, MessagesToADialogBeingDestroyed)
{
    g_destroying = Destroying{};
    queue_steps({[&] { DestroyWindow(g_script.dialog); }});
    // Destroyed from outside: its loop ends with the result of the last EndDialog
    // made while it went (WM_CLOSE after EndDialog(3) ended it with IDCANCEL).
    EXPECT_EQ(DialogBoxParamA(nullptr, "SAMPLE", main_, destroying_proc, 0), IDCANCEL);
    // DM_GETDEFID answers with the id in the low word and DC_HASDEFID in the high word. The start
    // value of 1 equals IDOK alone, so it cannot pass for this answer.
    EXPECT_EQ(g_destroying.defid, MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_TRUE(g_destroying.set_text);
    EXPECT_TRUE(g_destroying.end);
    EXPECT_NE(g_destroying.item, nullptr);
    EXPECT_TRUE(IsWindowEnabled(main_));
    // And after it is gone, every call on it fails quietly.
    HWND gone = g_script.dialog;
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_EQ(SendDlgItemMessageA(gone, IDOK, BM_GETSTATE, 0, 0), 0);
    EXPECT_FALSE(SetDlgItemTextA(gone, 301, "x"));
    // Filled beforehand, so that the empty string checked below must have been written by the
    // failing call.
    char buf[8] = "zz";
    EXPECT_EQ(GetDlgItemTextA(gone, 301, buf, sizeof buf), 0u);
    EXPECT_STREQ(buf, "");
    RECT r{1, 1, 1, 1};
    EXPECT_FALSE(MapDialogRect(gone, &r));
    EXPECT_FALSE(IsDialogMessageA(gone, nullptr));
}

TEST_F(DialogBoxTest, AbsurdTemplateSizesAreClampedNotFatal)
{
    // The values reach both ends of the 16-bit fields that dialog_bytes casts to: 32767 is the
    // largest and -32768 the smallest. The controls add a huge, a negative and an empty size.
    DialogSpec d;
    d.cx = 32767;
    d.cy = -5;
    d.x = -32768;
    d.y = 32767;
    d.controls = {
        {0, 0, 32767, 32767, 10, WS_VISIBLE | SS_LEFT, kClassStatic, "huge"},
        {-32768, -32768, -20, -1, 11, kVisibleTab | BS_PUSHBUTTON, kClassButton, "negative"},
        {5, 5, 0, 0, 12, kVisibleTab | BS_DEFPUSHBUTTON, kClassButton, "empty"},
    };
    // Replaces the set registered in SetUp, so "SAMPLE" cannot be found for the rest of this test.
    use_resources({{5, "ABSURD", dialog_bytes(d)}});
    RECT screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    // The client rectangle starts with ones, so the zero height expected below has to come from
    // GetClientRect.
    RECT window{}, negative{}, client{1, 1, 1, 1};
    queue_steps({[&] {
        GetWindowRect(g_script.dialog, &window);
        GetClientRect(g_script.dialog, &client);
        GetClientRect(GetDlgItem(g_script.dialog, 11), &negative);
        // Invalidating and updating makes the dialog paint at once, so drawing with these sizes is
        // part of the test too.
        InvalidateRect(g_script.dialog, nullptr, TRUE);
        UpdateWindow(g_script.dialog);
        // Escape gives IDCANCEL although this template has no control with that id.
        press_key(VK_ESCAPE);
    }});
    EXPECT_EQ(DialogBoxParamA(nullptr, "absurd", main_, script_proc, 0), IDCANCEL);
    EXPECT_GE(window.left, screen.left);  // kept on the screen where it fits...
    EXPECT_GE(window.top, screen.top);
    EXPECT_EQ(client.bottom, 0);  // a negative height is none
    EXPECT_GT(client.right, 0);
    EXPECT_EQ(negative.right, 0);  // negative sizes become empty
    EXPECT_EQ(negative.bottom, 0);
}

TEST_F(DialogBoxTest, DestroyedFromItsOwnProcedureEndsTheLoop)
{
    // The window goes away without an EndDialog, so the loop has to notice that its dialog is
    // gone. The result is 0, as none was ever set.
    g_script.on_command = [](HWND dlg, int id) {
        if (id == IDOK)
            DestroyWindow(dlg);
    };
    queue_steps({[] { press_key(VK_RETURN); }});
    EXPECT_EQ(DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0), 0);
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(winplat::test::modal_depth(), 0);
}

TEST_F(DialogBoxTest, QuitEndsTheDialogAndReachesTheOuterLoop)
{
    queue_steps({[] { PostQuitMessage(3); }});
    DialogBoxParamA(nullptr, "SAMPLE", main_, script_proc, 0);
    EXPECT_TRUE(IsWindowEnabled(main_));
    MSG msg;
    // The modal loop took WM_QUIT to end itself and has to post it again, or a program's main loop
    // would never hear of it. The exit code 3 must come through unchanged in wParam.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 3u);
}

// ---------------------------------------------------------------------------
// Control helpers
// ---------------------------------------------------------------------------

TEST_F(DialogBoxTest, DlgItemTextAndNumbers)
{
    struct Case {
        const char* text;
        BOOL is_signed;
        UINT value;
        BOOL ok;
    };
    // Spaces around the number are accepted, a minus sign only when signed. 4294967295 is the
    // largest 32-bit unsigned value, so 4294967296 fails, and 2147483648 is one more than the
    // largest signed value. A failure gives 0 and FALSE.
    const Case cases[] = {
        {"123", FALSE, 123, TRUE},       {"  -45 ", TRUE, static_cast<UINT>(-45), TRUE},
        {"-45", FALSE, 0, FALSE},        {"", FALSE, 0, FALSE},
        {"12x", FALSE, 0, FALSE},        {"4294967295", FALSE, 4294967295u, TRUE},
        {"4294967296", FALSE, 0, FALSE}, {"2147483648", TRUE, 0, FALSE},
    };
    run_with(main_, {[&](HWND dlg) {
        for (const Case& c : cases) {
            SetDlgItemTextA(dlg, 301, c.text);
            // Neither TRUE nor FALSE, so the call has to write the flag in the good cases as well
            // as in the bad ones.
            BOOL ok = 7;
            EXPECT_EQ(GetDlgItemInt(dlg, 301, &ok, c.is_signed), c.value) << c.text;
            EXPECT_EQ(ok, c.ok) << c.text;
        }
        SetDlgItemInt(dlg, 301, static_cast<UINT>(-12), TRUE);
        // Just large enough for "-12" and its terminating null. The count returned leaves the null
        // out: 3 here, and 1 when only two bytes are offered.
        char buf[4];
        EXPECT_EQ(GetDlgItemTextA(dlg, 301, buf, sizeof buf), 3u);
        EXPECT_STREQ(buf, "-12");
        EXPECT_EQ(GetDlgItemTextA(dlg, 301, buf, 2), 1u);  // cut to the buffer
        EXPECT_STREQ(buf, "-");
        EXPECT_EQ(GetDlgItemTextA(dlg, 999, buf, sizeof buf), 0u);
        EXPECT_EQ(SendDlgItemMessageA(dlg, 999, WM_GETTEXTLENGTH, 0, 0), 0);
        EXPECT_EQ(SendDlgItemMessageA(dlg, 301, WM_GETTEXTLENGTH, 0, 0), 3);
        EndDialog(dlg, 0);
    }});
}

TEST_F(DialogBoxTest, HiddenAndDisabledControls)
{
    g_script.on_command = [](HWND, int) {};
    bool more_enabled = true;
    run_with(main_, {
                        [](HWND dlg) {
                            // The state is changed in one step and tried in the next. The click
                            // and the mnemonic both go to 302, and the empty hook keeps the dialog
                            // open if a command came through after all.
                            EnableWindow(GetDlgItem(dlg, 302), FALSE);
                            ShowWindow(GetDlgItem(dlg, IDOK), SW_HIDE);
                        },
                        [&](HWND dlg) {
                            more_enabled = IsWindowEnabled(GetDlgItem(dlg, 302));
                            RECT r;
                            GetClientRect(GetDlgItem(dlg, 302), &r);
                            winplat::test::click(GetDlgItem(dlg, 302), r.right / 2, r.bottom / 2);
                            press_key('M', winplat::test::kAlt);
                        },
                        [](HWND dlg) { EndDialog(dlg, 0); },
                    });
    EXPECT_FALSE(more_enabled);
    EXPECT_EQ(rec.count(WM_COMMAND), 0);  // a disabled button takes no click and no mnemonic
}

// What the desktop is told of a top-level window.
backend::WindowSpec native_spec(HWND hwnd)
{
    backend::HeadlessWindow native;
    user::Window* w = user::window_from(hwnd);
    // A stale handle, a window without top-level data and one the headless backend does not know
    // all give a default description, so the caller's comparisons fail instead of reading through
    // a null pointer.
    if (!w || !w->top || !backend::headless_window(w->top->native, &native))
        return {};
    return native.desc;
}

TEST_F(DialogBoxTest, DialogsAndMessageBoxesAreDialogWindowsWithTheButtonsTheirStyleAsks)
{
    struct Seen {
        backend::WindowKind kind;
        bool resizable, minimize, maximize;
        uint32_t owner;
    };
    auto seen = [](HWND hwnd) {
        backend::WindowSpec d = native_spec(hwnd);
        return Seen{d.kind, d.resizable, d.minimize_box, d.maximize_box, d.owner};
    };
    const uint32_t main_native = user::window_from(main_)->top->native;
    Seen main_seen = seen(main_);
    EXPECT_EQ(main_seen.kind, backend::WindowKind::Normal);
    EXPECT_TRUE(main_seen.resizable && main_seen.minimize && main_seen.maximize);

    // WS_THICKFRAME alone decides whether the window can be resized. The minimize and maximize
    // boxes count only together with WS_SYSMENU, so the last case asks for one and gets none.
    const struct {
        const char* what;
        uint32_t style;
        bool resizable, minimize, maximize;
    } cases[] = {
        {"a modal frame", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, false, false, false},
        {"with both boxes", WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         false, true, true},
        {"a sizing border", WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, true, false, false},
        {"boxes without a system menu", WS_POPUP | WS_CAPTION | WS_MINIMIZEBOX, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DialogSpec d = sample_dialog();
        // A modeless dialog is shown on creation only if its template says WS_VISIBLE.
        d.style = c.style | WS_VISIBLE;
        use_resources({{5, "FRAMED", dialog_bytes(d)}});
        HWND dlg = CreateDialogParamA(nullptr, "FRAMED", main_, script_proc, 0);
        ASSERT_TRUE(dlg);
        Seen s = seen(dlg);
        EXPECT_EQ(s.kind, backend::WindowKind::Dialog);
        EXPECT_EQ(s.resizable, c.resizable);
        EXPECT_EQ(s.minimize, c.minimize);
        EXPECT_EQ(s.maximize, c.maximize);
        EXPECT_EQ(s.owner, main_native);
        // Destroyed before the next round, whose use_resources unregisters the set this dialog was
        // made from.
        DestroyWindow(dlg);
    }

    Seen box{};
    // The message box exists only while MessageBoxA runs, so its description is taken from inside
    // its loop and compared after the call.
    queue_steps({[&] {
        box = seen(GetActiveWindow());
        press_key(VK_RETURN);
    }});
    MessageBoxA(main_, "Text", "Caption", MB_OK);
    EXPECT_EQ(box.kind, backend::WindowKind::Dialog);
    EXPECT_FALSE(box.resizable || box.minimize || box.maximize);
    EXPECT_EQ(box.owner, main_native);
}

TEST_F(DialogBoxTest, TemplateByOrdinalAndModeless)
{
    // The name "#120" stands for the ordinal 120, which MAKEINTRESOURCE asks for below.
    use_resources({{5, "#120", dialog_bytes(sample_dialog())}});
    queue_steps({[] { press_key(VK_RETURN); }});
    EXPECT_EQ(DialogBoxParamA(nullptr, MAKEINTRESOURCE(120), main_, script_proc, 0), IDOK);
    DialogSpec visible = sample_dialog();
    visible.style |= WS_VISIBLE;
    use_resources({{5, "MODELESS", dialog_bytes(visible)}});
    HWND dlg = CreateDialogParamA(nullptr, "modeless", main_, script_proc, 9);
    ASSERT_TRUE(dlg);
    EXPECT_TRUE(IsWindowVisible(dlg));
    // Unlike the modal call, CreateDialogParamA returns at once and leaves the owner enabled. No
    // EndDialog is involved, so the test removes the window with DestroyWindow.
    EXPECT_TRUE(IsWindowEnabled(main_));
    EXPECT_EQ(g_script.init, 9);
    // For a popup window GetParent gives the owner, here the main window.
    EXPECT_EQ(GetParent(dlg), main_);
    DestroyWindow(dlg);
}

}  // namespace
}  // namespace winplat::testing
