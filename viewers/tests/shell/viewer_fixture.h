// A fixture for the viewers' tests: its own settings directory and screen, the
// headless backend, the program's globals back at 0, and a working directory of
// its own that holds the bundled picture (written by our writer) unless a test
// takes it away. run() starts WinMain with a script of steps.
#pragma once

#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "pellum/pellum.h"
#include "tests/temp_dir.h"
#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "tests/window/screenshot.h"
#include "viewer.h"
#include "viewer_ids.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace viewer_testing {

using namespace winplat::testing;

class ViewerTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        cxClient = cyClient = 0;
        use_screen(96);
        char cwd[4096];
        old_cwd_ = getcwd(cwd, sizeof cwd) ? cwd : "/";
        ASSERT_EQ(chdir(pictures.path().c_str()), 0);
        ASSERT_TRUE(WritePellum("pellum.emf"));
    }

    void TearDown() override
    {
        winplat::test::set_idle_hook({});
        EXPECT_EQ(chdir(old_cwd_.c_str()), 0);
        UserTest::TearDown();
    }

    // A 1280 x 1024 screen at dpi pixels per inch.
    void use_screen(int dpi)
    {
        write_platform_ini("[Display]\nWidth=1280\nHeight=1024\nDPI=" + std::to_string(dpi) + "\n");
        winplat::test::reset_user();
    }

    void set_printer_line(const char* line) { WriteProfileStringA("windows", "device", line); }

    void remove_picture() { ASSERT_EQ(unlink("pellum.emf"), 0); }

    // The main window, shown and painted, with a client area of width x height.
    HWND open_window(int width, int height)
    {
        HWND hwnd = CreateViewerWindow(GetModuleHandle(nullptr), nullptr);
        if (!hwnd)
            return nullptr;
        ShowWindow(hwnd, SW_SHOWNORMAL);
        winplat::test::desktop_resize(hwnd, width, height);
        pump();
        UpdateWindow(hwnd);
        return hwnd;
    }

    // Lets the window handle what is queued (size changes, paints).
    static void pump() { winplat::testing::pump_messages(); }

    // Runs the program with the steps queued ahead and returns its exit code.
    int run(std::vector<std::function<void()>> steps)
    {
        winplat::test::queue_steps(std::move(steps));
        char command_line[] = "";
        return WinMain(GetModuleHandle(nullptr), nullptr, command_line, SW_SHOWNORMAL);
    }

    TempDir pictures;

private:
    std::string old_cwd_;
};

// The caption and the texts of the children of the active window (an open message box).
struct OpenBox {
    std::string caption;
    std::string text;
};
inline OpenBox read_open_box()
{
    OpenBox box;
    HWND hwnd = GetActiveWindow();
    char buf[512];
    GetWindowTextA(hwnd, buf, sizeof buf);
    box.caption = buf;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        GetWindowTextA(child, buf, sizeof buf);
        box.text += buf;
        box.text += '|';
    }
    return box;
}

// The main window of the running program.
inline HWND main_window() { return FindWindowA(szAppName, nullptr); }

}  // namespace viewer_testing
