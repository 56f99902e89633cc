// A small Windows program for the desktop smoke test: one main window that logs the
// messages it gets, one line each, to the file named on its command line, and paints
// a picture whose pixels the test can find on the screen.
//
// Picture, in client coordinates: white background (the class brush), a red block
// from (10, 10) to (110, 60) exclusive, and a blue one-pixel line on row 70 from
// x 10 to 109.
#include <windows.h>

#include "tests/desktop/message_log.h"

namespace {

using winplat::testing::log_line;

// Where the client area lies on the screen, as the program sees it.
void log_client(HWND hwnd)
{
    RECT rc;
    GetClientRect(hwnd, &rc);
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    log_line("CLIENT %d %d %d %d", origin.x, origin.y, rc.right, rc.bottom);
}

void paint(HWND hwnd)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT block{10, 10, 110, 60};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &block, red);
    DeleteObject(red);
    HPEN blue = CreatePen(PS_SOLID, 1, RGB(0, 0, 255));
    HGDIOBJ old = SelectObject(dc, blue);
    MoveToEx(dc, 10, 70, nullptr);
    LineTo(dc, 110, 70);
    SelectObject(dc, old);
    DeleteObject(blue);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 10, 80, "Smoke", 5);
    EndPaint(hwnd, &ps);
    log_line("WM_PAINT");
}

LRESULT CALLBACK main_proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_CREATE: {
        log_line("WM_CREATE");
        // What the program learns of the screen: device caps and the desktop window.
        HDC dc = GetDC(nullptr);
        log_line("SCREEN %d %d %d %d %d %d", GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY),
                 GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), GetDeviceCaps(dc, HORZSIZE),
                 GetDeviceCaps(dc, VERTSIZE));
        ReleaseDC(nullptr, dc);
        RECT desktop;
        GetWindowRect(GetDesktopWindow(), &desktop);
        log_line("DESKTOP %d %d %d %d", desktop.left, desktop.top, desktop.right, desktop.bottom);
        return 0;
    }
    case WM_SIZE:
        log_line("WM_SIZE %u %u %u", static_cast<unsigned>(wParam), LOWORD(lParam), HIWORD(lParam));
        log_client(hwnd);
        return 0;
    case WM_MOVE:
        log_line("WM_MOVE %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        log_client(hwnd);
        return 0;
    case WM_LBUTTONDOWN:
        log_line("WM_LBUTTONDOWN %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONUP:
        log_line("WM_LBUTTONUP %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_LBUTTONDBLCLK:
        log_line("WM_LBUTTONDBLCLK %d %d", static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
        return 0;
    case WM_MOUSEWHEEL:
        log_line("WM_MOUSEWHEEL %d", GET_WHEEL_DELTA_WPARAM(wParam));
        return 0;
    case WM_KEYDOWN:
        log_line("WM_KEYDOWN %u", static_cast<unsigned>(wParam));
        return 0;
    case WM_CHAR:
        log_line("WM_CHAR %u", static_cast<unsigned>(wParam));
        return 0;
    case WM_SETFOCUS:
        log_line("WM_SETFOCUS");
        return 0;
    case WM_PAINT:
        paint(hwnd);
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

    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = main_proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "WinplatSmoke";
    if (!RegisterClassA(&wc))
        return 2;
    HWND hwnd = CreateWindowA("WinplatSmoke", "Winplat Smoke", WS_OVERLAPPEDWINDOW, 120, 100, 320, 240, nullptr,
                              nullptr, instance, nullptr);
    if (!hwnd)
        return 3;
    ShowWindow(hwnd, show);
    UpdateWindow(hwnd);

    return winplat::testing::run_logged_message_loop();
}
