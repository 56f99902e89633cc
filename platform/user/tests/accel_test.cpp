// Accelerators: which key messages a table turns into commands, how they are
// packed, and what a grayed menu item, a disabled window and bad handles give.
#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/user.h>

#include <vector>

#include "tests/window/message_recorder.h"

namespace {

namespace t = winplat::test;
using namespace winplat::testing;

// Sends synthetic keys through a real message loop and compares what the main window records with
// what the accelerator table should give. make_main() must come first in a test: it picks the
// message convention, builds a window with a menu and the table, and empties the recorder. After
// that a test posts keys, calls pump() to handle them, and reads the result with commands() or the
// recorder's matches(). The last test skips the queue and hands its messages straight to
// TranslateAcceleratorA.
class AccelTest : public UserTest {
protected:
    void make_main(int convention)
    {
        // Chosen before the window exists, so that its creation messages already follow it.
        winplat_set_message_convention(convention);
        register_recording_class("AccelMain");
        bar = CreateMenu();
        file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 203, "Get &Information");
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        main = CreateWindowA("AccelMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, bar,
                             nullptr, nullptr);
        ACCEL keys[] = {
            {FVIRTKEY, VK_F1, 260},
            {FVIRTKEY, VK_RETURN, 203},
            {FVIRTKEY | FCONTROL, 'S', 300},
            {FVIRTKEY | FSHIFT, VK_F2, 301},
            {FVIRTKEY | FALT, 'X', 302},
            {0, 'q', 303},
        };
        // The count must match the entries of keys.
        table = CreateAcceleratorTableA(keys, 6);
        // Handles what the creation left in the queue, so that the flush below gives the test an
        // empty record.
        pump();
        rec.flush();
    }

    // The program's loop: the accelerators first, then the usual translation.
    int pump()
    {
        int translated = 0;
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            // A translated message goes no further; otherwise the same key would also reach the
            // window as WM_KEYDOWN.
            if (table && TranslateAcceleratorA(main, table, &m)) {
                ++translated;
                continue;
            }
            // For a key that gives a character this posts a WM_CHAR, which a later round of the
            // loop offers to the table. The entry for 'q' depends on it.
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        return translated;
    }

    // The whole wParam of each recorded WM_COMMAND in order of arrival. Under the 32-bit
    // convention the notification code is in its high word.
    std::vector<WPARAM> commands() const
    {
        std::vector<WPARAM> v;
        for (const auto& m : rec.seen())
            if (m.message == WM_COMMAND)
                v.push_back(m.wParam);
        return v;
    }

    MessageRecorder rec;
    HWND main = nullptr;
    HMENU bar = nullptr, file = nullptr;
    // Null until make_main() has built it.
    HACCEL table = nullptr;
};

TEST_F(AccelTest, KeysOfTheTableBecomeCommands)
{
    make_main(WINPLAT_MESSAGES_32);
    struct Case {
        int vk;
        unsigned mods;
        int command;  // 0: no command
    };
    const Case cases[] = {
        {VK_F1, 0, 260},
        {VK_F1, t::kShift, 0},  // modifiers must be exactly as the entry says
        {'S', t::kCtrl, 300},
        {'S', 0, 0},
        {'S', t::kCtrl | t::kShift, 0},
        {VK_F2, t::kShift, 301},
        {VK_F2, 0, 0},
        {'X', t::kAlt, 302},
        {'Q', 0, 303},         // a character entry: the WM_CHAR 'q'
        {'Q', t::kShift, 0},   // 'Q' is another character
    };
    for (const Case& c : cases) {
        rec.flush();
        t::press_key(c.vk, c.mods);
        pump();
        std::vector<WPARAM> expected;
        // The high word is 1 for an accelerator: Ctrl+S expects 300 + 0x10000, that is 0x0001012C.
        // A case with command 0 expects an empty list.
        if (c.command)
            expected.push_back(MAKEWPARAM(c.command, 1));
        EXPECT_EQ(commands(), expected) << "key " << c.vk << " mods " << c.mods;
    }
}

TEST_F(AccelTest, CommandIsSentWithNotificationOneAfterTheMenuIsInitialised16)
{
    make_main(WINPLAT_MESSAGES_16);
    t::press_key(VK_RETURN);
    // Only the key down counts as translated; the release is dispatched and ends the expected list
    // as WM_KEYUP.
    EXPECT_EQ(pump(), 1);
    const ExpectedMessage enabled[] = {
        {WM_INITMENU, kSent | kWparam, reinterpret_cast<WPARAM>(bar)},
        {WM_INITMENUPOPUP, kSent | kWparam | kLparam, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE)},
        {WM_COMMAND, kSent | kWparam | kLparam, 203, MAKELPARAM(0, 1)},
        {WM_KEYUP, kPosted | kWparam, VK_RETURN},
    };
    EXPECT_TRUE(rec.matches(enabled));

    // A grayed item gives no command, though the key still counts as translated.
    EnableMenuItem(bar, 203, MF_BYCOMMAND | MF_GRAYED);
    rec.flush();
    t::press_key(VK_RETURN);
    EXPECT_EQ(pump(), 1);
    const ExpectedMessage grayed[] = {
        {WM_INITMENU, kSent},
        {WM_INITMENUPOPUP, kSent},
        {WM_KEYUP, kPosted | kWparam, VK_RETURN},
    };
    EXPECT_TRUE(rec.matches(grayed));

    // A command that is no menu item goes without the menu messages.
    rec.flush();
    t::press_key(VK_F1);
    pump();
    const ExpectedMessage plain[] = {
        {WM_COMMAND, kSent | kWparam | kLparam, 260, MAKELPARAM(0, 1)},
        {WM_KEYUP, kPosted | kWparam, VK_F1},
    };
    EXPECT_TRUE(rec.matches(plain));
}

TEST_F(AccelTest, DisabledWindowsAndBadHandlesTranslateNothing)
{
    make_main(WINPLAT_MESSAGES_32);
    // Built by hand and passed directly, so neither the focus nor the queue decides the result.
    MSG key{main, WM_KEYDOWN, VK_F1, 1, 0, {0, 0}};
    EnableWindow(main, FALSE);
    // Clears the messages that disabling the window caused, before the call under test.
    rec.flush();
    EXPECT_EQ(TranslateAcceleratorA(main, table, &key), 0);
    EnableWindow(main, TRUE);
    rec.flush();
    EXPECT_EQ(TranslateAcceleratorA(main, table, &key), 1);
    EXPECT_EQ(commands(), (std::vector<WPARAM>{MAKEWPARAM(260, 1)}));

    MSG up{main, WM_KEYUP, VK_F1, 0xC0000001, 0, {0, 0}};
    EXPECT_EQ(TranslateAcceleratorA(main, table, &up), 0);  // only key downs and characters
    EXPECT_EQ(TranslateAcceleratorA(main, table, nullptr), 0);
    EXPECT_EQ(TranslateAcceleratorA(nullptr, table, &key), 0);
    HACCEL gone = CreateAcceleratorTableA(nullptr, 0);
    EXPECT_EQ(gone, nullptr);
    ACCEL one{FVIRTKEY, VK_F5, 1};
    gone = CreateAcceleratorTableA(&one, 1);
    ASSERT_TRUE(gone);
    EXPECT_TRUE(DestroyAcceleratorTable(gone));
    // The handle died with the first call, so destroying it again must fail, and using it below
    // must translate nothing.
    EXPECT_FALSE(DestroyAcceleratorTable(gone));
    EXPECT_EQ(TranslateAcceleratorA(main, gone, &key), 0);
    EXPECT_EQ(TranslateAcceleratorA(main, reinterpret_cast<HACCEL>(static_cast<uintptr_t>(0x4321)), &key), 0);
    EXPECT_EQ(LoadAcceleratorsA(nullptr, "NoSuchTable"), nullptr);
    // Still the one command from the enabled window: the record was not flushed since, so this
    // shows that the refused calls sent none.
    EXPECT_EQ(commands().size(), 1u);
}

}  // namespace
