// A small Windows program for the dialog smoke test: a main window with the menu of
// its resource script, whose File popup opens a modal dialog (DialogBoxParam) and a
// message box. It logs, one line each, to the file named on its command line what
// the test checks: menu messages and commands, the init value the dialog got, where
// the dialog and its controls are on the screen, and what each modal call returned.
#include <windows.h>

#include <cstdio>
#include <initializer_list>

#include "smoke_dialog_ids.h"
#include "tests/desktop/message_log.h"

namespace {

const LPARAM kInitValue = 0x5A17C3; // wider than 16 bits, so a truncation shows

HINSTANCE g_instance = nullptr;

using winplat::testing::log_line;

// The client area's place on the screen and its size, under a name.
void log_client(const char* name, HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    log_line("%s %d %d %d %d", name, static_cast<int>(origin.x), static_cast<int>(origin.y), static_cast<int>(rc.right),
             static_cast<int>(rc.bottom));
}

// --- the dialog -------------------------------------------------------------------------

void log_dialog_places(HWND dlg)
{
    log_client("DIALOG", dlg);
    for (int id : {IDC_TEXT, IDOK, IDCANCEL}) {
        RECT rc{};
        GetWindowRect(GetDlgItem(dlg, id), &rc);
        log_line("ITEM %d %d %d %d %d", id, static_cast<int>(rc.left), static_cast<int>(rc.top),
                 static_cast<int>(rc.right - rc.left), static_cast<int>(rc.bottom - rc.top));
    }
}

INT_PTR CALLBACK dialog_proc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_INITDIALOG: {
        log_line("WM_INITDIALOG %lx", static_cast<long>(lParam));
        // Where the template's origin lands: dialog units from the owner's client area.
        RECT origin{30, 20, 0, 0};
        MapDialogRect(dlg, &origin);
        log_line("TEMPLATE ORIGIN %d %d", static_cast<int>(origin.left), static_cast<int>(origin.top));
        log_dialog_places(dlg);
        return TRUE;
    }
    case WM_MOVE:
        log_dialog_places(dlg);
        return FALSE;
    case WM_COMMAND: {
        int id = LOWORD(wParam);
        log_line("DIALOG WM_COMMAND %d %d", id, HIWORD(wParam));
        if (id == IDOK || id == IDCANCEL) {
            EndDialog(dlg, id);
            return TRUE;
        }
        return FALSE;
    }
    }
    return FALSE;
}

// --- the main window --------------------------------------------------------------------

void on_command(HWND hwnd, int id)
{
    switch (id) {
    case IDM_DIALOG: {
        INT_PTR result = DialogBoxParamA(g_instance, "SmokeDialog", hwnd, dialog_proc, kInitValue);
        log_line("DIALOG RESULT %ld", static_cast<long>(result));
        break;
    }
    case IDM_MESSAGE: {
        int result = MessageBoxA(hwnd, "A message box on the desktop.", "Smoke Message",
                                 MB_OKCANCEL | MB_ICONINFORMATION);
        log_line("MESSAGEBOX RESULT %d", result);
        break;
    }
    case IDM_EXIT:
        DestroyWindow(hwnd);
        break;
    }
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE:
        log_line("WM_CREATE");
        log_line("MENUHEIGHT %d", GetSystemMetrics(SM_CYMENU));
        return 0;
    case WM_SIZE:
    case WM_MOVE:
        log_client("CLIENT", hwnd);
        return 0;
    case WM_INITMENUPOPUP:
        log_line("WM_INITMENUPOPUP %u", static_cast<unsigned>(LOWORD(lParam)));
        return 0;
    case WM_MENUSELECT:
        log_line("WM_MENUSELECT %u %u", static_cast<unsigned>(LOWORD(wParam)), static_cast<unsigned>(HIWORD(wParam)));
        return 0;
    case WM_COMMAND:
        log_line("WM_COMMAND %u", static_cast<unsigned>(LOWORD(wParam)));
        on_command(hwnd, LOWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        log_line("WM_LBUTTONDOWN %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_CLOSE:
        log_line("WM_CLOSE");
        break; // DefWindowProc destroys the window
    case WM_DESTROY:
        log_line("WM_DESTROY");
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR command_line, int show)
{
    winplat::testing::open_message_log(command_line);
    g_instance = instance;

    WNDCLASSA wc{};
    wc.lpfnWndProc = main_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    // A colour of its own, so that the dialog's white stands out on a screenshot.
    wc.hbrBackground = CreateSolidBrush(RGB(0, 128, 128));
    wc.lpszMenuName = "SmokeMenu";
    wc.lpszClassName = "WinplatSmokeDialog";
    if (!RegisterClassA(&wc))
        return 2;
    HWND hwnd = CreateWindowA("WinplatSmokeDialog", "Winplat Smoke Dialog", WS_OVERLAPPEDWINDOW, 100, 80, 480, 320,
                              nullptr, nullptr, instance, nullptr);
    if (!hwnd)
        return 3;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);
    log_line("READY");

    int code = winplat::testing::run_logged_message_loop();
    DeleteObject(wc.hbrBackground);
    return code;
}
