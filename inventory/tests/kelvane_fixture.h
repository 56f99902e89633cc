// A fixture for Kelvane's tests: its own settings directory with a small
// machine (one fixed drive, a 1023 x 767 screen), the headless backend, the
// program state back at its start values, and a way to run WinMain with a
// script of steps that act while its message loop waits.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "shell/kelvane.h"
#include "tests/window/message_recorder.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace kelvane_testing {

using namespace winplat::testing;

class KelvaneTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        ResetProgramState();
        appInstance = nullptr;
        home.make_dir("c");
        write_machine("C=" + (home / "c") + ",fixed\n");
    }

    void TearDown() override
    {
        winplat::test::set_idle_hook({});
        ResetProgramState();
        appInstance = nullptr;
        UserTest::TearDown();
    }

    // winplat.ini with the given [Drives] lines and the test screen.
    void write_machine(const std::string& drives)
    {
        // The reset below takes the engine's blocks with the platform's memory:
        // the engine lets go of them first, as a new process would start.
        ForgetRecordStore();
        ForgetModuleTables();
        write_platform_ini("[Display]\nWidth=1023\nHeight=767\n[Drives]\n" + drives);
        winplat::test::reset_user();
    }

    // Runs the program with the steps queued ahead (one per empty queue) and
    // returns its exit code. The last step should close the main window.
    int run(std::vector<std::function<void()>> steps, HINSTANCE previous = nullptr, int show = SW_SHOWNORMAL)
    {
        winplat::test::queue_steps(std::move(steps));
        char command_line[] = "";
        return WinMain(GetModuleHandle(nullptr), previous, command_line, show);
    }

    std::string kelvane_ini() const { return TempDir::read_file(home / "Kelvane.ini"); }
};

}  // namespace kelvane_testing
