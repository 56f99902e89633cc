// Kelvane for the desktop test: the real program, with a layer over its main
// window that logs, one line each, what the script checks (the screen places
// of the client area and the bar, the line height, commands, menu selections,
// each scan run's start and end, every window that becomes active with the
// screen places of its controls, the window's end and the exit code) to the
// file named by the first argument.
#include <cstdio>

#include <windows.h>
#include <winplat/test/user.h>

#include "shell/kelvane.h"
#include "tests/desktop/message_log.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR commandLine, int showCommand);

namespace {

WNDPROC g_program_proc = nullptr;

using winplat::testing::log_line;

void log_places()
{
    POINT origin{0, 0};
    ClientToScreen(mainWindow, &origin);
    RECT client;
    GetClientRect(mainWindow, &client);
    log_line("CLIENT %d %d %d %d", static_cast<int>(origin.x), static_cast<int>(origin.y),
             static_cast<int>(client.right), static_cast<int>(client.bottom));
    log_line("MENUHEIGHT %d", GetSystemMetrics(SM_CYMENU));
    log_line("LINEHEIGHT %d", lineHeight);
    RECT bar{};
    if (HWND b = GetDlgItem(mainWindow, STATUSBAR_ID)) {
        GetWindowRect(b, &bar);
        log_line("BAR %d %d %d %d", static_cast<int>(bar.left), static_cast<int>(bar.top),
                 static_cast<int>(bar.right - bar.left), static_cast<int>(bar.bottom - bar.top));
    }
}

// A window that became active: its caption, then each control's screen
// rectangle and, for a list box, its item height.
HWND g_last_active = nullptr;
void log_active_window()
{
    HWND active = GetActiveWindow();
    if (!active || active == g_last_active)
        return;
    g_last_active = active;
    char title[80] = "";
    GetWindowText(active, title, sizeof title);
    log_line("ACTIVE %s", title);
    for (HWND c = GetWindow(active, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        RECT r;
        GetWindowRect(c, &r);
        log_line("CONTROL %d %d %d %d %d %d", GetDlgCtrlID(c), static_cast<int>(r.left), static_cast<int>(r.top),
                 static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top),
                 static_cast<int>(SendMessage(c, LB_GETITEMHEIGHT, 0, 0)));
    }
}

LRESULT CALLBACK logging_layer(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_STARTSCAN: {
        log_line("SCAN START");
        LRESULT result = CallWindowProc(g_program_proc, window, message, wParam, lParam);
        log_line("SCAN END %d", listedCount);
        return result;
    }
    case WM_COMMAND:
        log_line("WM_COMMAND %u %u", static_cast<unsigned>(wParam), static_cast<unsigned>(HIWORD(lParam)));
        break;
    case WM_MENUSELECT:
        log_line("WM_MENUSELECT %u %u", static_cast<unsigned>(wParam), static_cast<unsigned>(LOWORD(lParam)));
        break;
    case WM_SIZE:
        log_line("WM_SIZE %u %u %u", static_cast<unsigned>(wParam), LOWORD(lParam), HIWORD(lParam));
        break;
    case WM_DESTROY: {
        RECT r;
        GetWindowRect(window, &r);
        log_line("WM_DESTROY %d %d %d %d", static_cast<int>(r.left), static_cast<int>(r.top),
                 static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top));
        break;
    }
    }
    return CallWindowProc(g_program_proc, window, message, wParam, lParam);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <log file>\n", argv[0]);
        return 2;
    }
    if (!winplat::testing::open_message_log(argv[1]))
        return 2;
    // Once the program waits for its first message, the window is up: put the
    // layer on. From then on each wait notes the window that is active.
    winplat::test::set_idle_hook([] {
        if (!mainWindow)
            return true;
        if (!g_program_proc) {
            g_program_proc = reinterpret_cast<WNDPROC>(
                SetWindowLongPtr(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(logging_layer)));
            log_places();
            log_line("READY");
        }
        log_active_window();
        return true;
    });
    char command_line[] = "";
    int code = WinMain(GetModuleHandle(nullptr), nullptr, command_line, SW_SHOWNORMAL);
    log_line("EXIT %d", code);
    // Closes the display as the platform's own main does at program end.
    winplat::test::reset_user();
    winplat::testing::close_message_log();
    return code;
}
