// Which backend the user layer starts on: WINPLAT_BACKEND, then [Display]
// Backend= of winplat.ini, then SDL when it can open; headless otherwise.
#include <cstdlib>
#include <optional>
#include <string>

#include <windows.h>
#include <winplat/test/user.h>

#include "backend/headless/headless.h"
#include "tests/scoped_env.h"
#include "tests/window/message_recorder.h"

namespace {

using namespace winplat::testing;

using EnvVar = ScopedEnv;

// Checks the start of the user layer from outside: which backend it ends up on for several
// settings, and that window state reaches that backend. The first test resets the layer for each
// case and lets the next query start it again. The second shows and paints a window, then compares
// the backend's record with what the window functions report.
class BackendChoiceTest : public UserTest {};

TEST_F(BackendChoiceTest, WithoutADisplayEveryChoiceEndsHeadless)
{
    EnvVar display("DISPLAY", nullptr), wayland("WAYLAND_DISPLAY", nullptr), sdl("SDL_VIDEODRIVER", nullptr);
    struct Case {
        const char* env;
        const char* ini;
    };
    const Case cases[] = {
        {"headless", ""}, {"sdl", ""}, {nullptr, "[Display]\nBackend=headless\n"}, {nullptr, "[Display]\nBackend=sdl\n"},
        {nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.env ? c.env : c.ini);
        EnvVar backend("WINPLAT_BACKEND", c.env);
        write_platform_ini(c.ini);
        // The backend is chosen when the layer starts, so the reset must follow the new settings.
        // backend_name() then starts it again under them.
        winplat::test::reset_user();
        EXPECT_STREQ(winplat::test::backend_name(), "headless");
        EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);
    }
    winplat::test::reset_user();
}

TEST_F(BackendChoiceTest, PaintedWindowsArePresentedToTheBackend)
{
    ASSERT_TRUE(register_recording_class("Recorded"));
    HWND w = CreateWindowA("Recorded", "Shown", WS_OVERLAPPEDWINDOW, 10, 10, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
    ShowWindow(w, SW_SHOWNORMAL);
    UpdateWindow(w);
    // The native window follows the window: content position and size, title, state.
    winplat::backend::HeadlessWindow native;
    bool found = false;
    // The native id is not known here, so ids 1 to 15 are tried until the title fits. The loop
    // stops at the match, which leaves that window's data in native.
    for (uint32_t id = 1; id < 16 && !found; ++id)
        found = winplat::backend::headless_window(id, &native) && std::string(native.desc.title) == "Shown";
    ASSERT_TRUE(found);
    EXPECT_GT(native.presents, 0);
    EXPECT_EQ(native.state, winplat::backend::ShowState::Normal);
    POINT origin{0, 0};
    ClientToScreen(w, &origin);
    EXPECT_EQ(native.desc.x, origin.x);
    EXPECT_EQ(native.desc.y, origin.y);
    RECT client;
    GetClientRect(w, &client);
    // A client rectangle starts at (0, 0), so right and bottom are its width and height.
    EXPECT_EQ(native.desc.width, client.right);
    EXPECT_EQ(native.desc.height, client.bottom);
}

}  // namespace
