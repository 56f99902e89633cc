// A fixture for the tests of Kelvane's dialogs: the 16-bit message packing, a
// plain main window with an inventory list box (control 100) of strings, and
// helpers that act on the dialog open now as a user would, by clicks.
#pragma once

#include <string>

#include "dialogs/dialogs.h"
#include "kelvane_fixture.h"

namespace kelvane_testing {

class KelvaneDialogTest : public KelvaneTest {
protected:
    void SetUp() override
    {
        KelvaneTest::SetUp();
        appInstance = GetModuleHandle(nullptr);
        open_main_window();
    }

    // Another machine: winplat.ini with these [Drives] lines, and the main window again.
    void use_machine(const std::string& drive_lines)
    {
        write_machine(drive_lines);
        open_main_window();
    }

    void open_main_window()
    {
        winplat_set_message_convention(WINPLAT_MESSAGES_16);
        register_recording_class("KelvaneDialogOwner");
        mainWindow = CreateWindow("KelvaneDialogOwner", "Kelvane", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600,
                                  400, nullptr, nullptr, appInstance, nullptr);
        list = CreateWindow("listbox", nullptr, WS_CHILD | WS_VISIBLE | LBS_NOTIFY, 0, 0, 400, 300, mainWindow,
                            reinterpret_cast<HMENU>(IDC_LISTBOX), appInstance, nullptr);
        ASSERT_TRUE(mainWindow && list);
    }

    void TearDown() override
    {
        if (IsWindow(mainWindow))
            DestroyWindow(mainWindow);
        KelvaneTest::TearDown();
    }

    // The dialog (or message box) the user sees now.
    static HWND active() { return GetActiveWindow(); }

    // Clicks the middle of control id of the active dialog.
    static void click_control(int id)
    {
        HWND control = GetDlgItem(active(), id);
        ASSERT_TRUE(control) << "no control " << id;
        RECT r;
        GetClientRect(control, &r);
        winplat::test::click(control, r.right / 2, r.bottom / 2);
    }

    // Clicks item index of list box id of the active dialog.
    static void click_item(int id, int index, bool twice = false)
    {
        HWND control = GetDlgItem(active(), id);
        RECT r;
        ASSERT_NE(SendMessage(control, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&r)), LB_ERR);
        int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        if (twice)
            winplat::test::double_click(control, x, y);
        else
            winplat::test::click(control, x, y);
    }

    static std::string text_of(HWND window)
    {
        char text[512] = "";
        GetWindowText(window, text, sizeof text);
        return text;
    }
    static std::string item_text(int id) { return text_of(GetDlgItem(active(), id)); }

    // Whether a WM_STARTSCAN waits for the main window (taken out of the queue).
    bool scan_posted() const
    {
        MSG msg;
        return PeekMessage(&msg, mainWindow, WM_STARTSCAN, WM_STARTSCAN, PM_REMOVE) != 0;
    }

    // The DriveList as letters.
    static std::string drives()
    {
        std::string out;
        for (WORD i = 0; i < driveCount; ++i)
            out += static_cast<char>(LOBYTE(DriveList[i]));
        return out;
    }
    static void set_drives(const std::string& letters)
    {
        driveCount = static_cast<WORD>(letters.size());
        for (size_t i = 0; i < letters.size(); ++i)
            DriveList[i] = static_cast<BYTE>(letters[i]);
    }

    HWND list = nullptr;
};

}  // namespace kelvane_testing
