// The 16-bit and 32-bit packings of the messages whose parameters differ.
#include <windows.h>
#include <winplat/test/user.h>

#include "tests/window/message_recorder.h"
#include "user/user_internal.h"

namespace {

using namespace winplat::testing;
namespace u = winplat::user;

// Checks that messages are packed as the chosen convention wants, first on the pack functions
// alone and then on a real activation. The first test runs one set of inputs through each function
// under both conventions and compares the result with a table. The second makes two windows, moves
// the activation between them and reads the recorded message, then checks that a reset brings back
// the 32-bit convention.
class ConventionTest : public UserTest {};

TEST_F(ConventionTest, PackingsOfBothConventions)
{
    // Made-up handles that are only packed, never used as windows or menus. They fit in 16 bits,
    // so the 16-bit packing can give them back whole.
    HWND ctl = reinterpret_cast<HWND>(0x1234);
    HMENU menu = reinterpret_cast<HMENU>(0x0567);
    struct Case {
        int convention;
        WPARAM command_wp;
        LPARAM command_lp;
        WPARAM menu_wp;
        LPARAM menu_lp;
        WPARAM activate_wp;
        LPARAM activate_lp;
        WPARAM scroll_wp;
        LPARAM scroll_lp;
        WPARAM notify_wp;
        LPARAM notify_lp;
    };
    // For command 100 with code 2 from control 0x1234, the 16-bit form is wParam 100 and lParam
    // 0x00021234; the 32-bit form is wParam 0x00020064 and lParam 0x1234.
    const Case cases[] = {
        {WINPLAT_MESSAGES_16, 100, MAKELPARAM(0x1234, 2), 200, MAKELPARAM(0x2010, 0x0567), WA_ACTIVE,
         MAKELPARAM(0x1234, 1), 5, MAKELPARAM(77, 0x1234), WM_CREATE, MAKELPARAM(0x1234, 9)},
        {WINPLAT_MESSAGES_32, MAKEWPARAM(100, 2), 0x1234, MAKEWPARAM(200, 0x2010), 0x0567, MAKEWPARAM(WA_ACTIVE, 1),
         0x1234, MAKEWPARAM(5, 77), 0x1234, MAKEWPARAM(WM_CREATE, 9), 0x1234},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.convention);
        winplat_set_message_convention(c.convention);
        EXPECT_EQ(winplat_message_convention(), c.convention);
        WPARAM wp;
        LPARAM lp;
        u::pack_command(100, ctl, 2, &wp, &lp);
        EXPECT_EQ(wp, c.command_wp);
        EXPECT_EQ(lp, c.command_lp);
        int id, code;
        HWND back;
        u::unpack_command(wp, lp, &id, &back, &code);
        EXPECT_EQ(id, 100);
        EXPECT_EQ(back, ctl);
        EXPECT_EQ(code, 2);
        u::pack_menuselect(200, 0x2010, menu, &wp, &lp);
        EXPECT_EQ(wp, c.menu_wp);
        EXPECT_EQ(lp, c.menu_lp);
        u::pack_activate(WA_ACTIVE, TRUE, ctl, &wp, &lp);
        EXPECT_EQ(wp, c.activate_wp);
        EXPECT_EQ(lp, c.activate_lp);
        // The minimized flag must not leak into the state: the 32-bit wParam is 0x00010001 here,
        // and the answer is still 1.
        EXPECT_EQ(u::activate_state(wp, lp), static_cast<UINT>(WA_ACTIVE));
        u::pack_scroll(5, 77, ctl, &wp, &lp);
        EXPECT_EQ(wp, c.scroll_wp);
        EXPECT_EQ(lp, c.scroll_lp);
        u::pack_parentnotify(WM_CREATE, ctl, 9, &wp, &lp);
        EXPECT_EQ(wp, c.notify_wp);
        EXPECT_EQ(lp, c.notify_lp);
    }
}

TEST_F(ConventionTest, A16BitProgramGetsItsActivationPackedAsItExpects)
{
    winplat_set_message_convention(WINPLAT_MESSAGES_16);
    ASSERT_TRUE(register_recording_class("Recorded"));
    MessageRecorder rec;
    HWND first = CreateWindowA("Recorded", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr,
                               nullptr, nullptr);
    HWND second = CreateWindowA("Recorded", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                nullptr);
    // Creating the first window visible has its own activation messages; dropping them leaves only
    // those caused by showing the second.
    rec.flush();
    ShowWindow(second, SW_SHOW);
    bool seen = false;
    for (const auto& m : rec.seen())
        if (m.message == WM_ACTIVATE && m.hwnd == first) {
            seen = true;
            EXPECT_EQ(m.wParam, static_cast<WPARAM>(WA_INACTIVE));
            // The 16-bit form has room for only the low word of the other window's handle, so only
            // that part is compared.
            EXPECT_EQ(LOWORD(m.lParam), LOWORD(reinterpret_cast<uintptr_t>(second)));
        }
    EXPECT_TRUE(seen);
    winplat::test::reset_user();
    EXPECT_EQ(winplat_message_convention(), WINPLAT_MESSAGES_32);  // reset with the user layer
}

}  // namespace
