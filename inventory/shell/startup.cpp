// Kelvane's entry point: class registration, the instance start-up, the
// message loop with the accelerator table, and the release at program end.
#include <cstring>

#include "engine/scan_run.h"
#include "kelvane.h"

namespace {

const char kClassName[] = "WinKelvane";
const char kIniFile[] = "Kelvane.ini";
const char kIniSection[] = "WinKelvane";

// Field widths of the status bar: field 0 takes what field 1 (195 pixels at
// the right) leaves.
const short kBarWidths[2] = {0, 195};

void measure_line_height()
{
    HDC screen = GetDC(nullptr);
    HGDIOBJ old_font = SelectObject(screen, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC metrics{};
    GetTextMetrics(screen, &metrics);
    lineHeight = static_cast<short>(metrics.tmHeight + metrics.tmExternalLeading);
    SelectObject(screen, old_font);
    ReleaseDC(nullptr, screen);
}

}  // namespace

void ReportUnmappedDrives(void)
{
    char text[1024];
    int length = LoadString(appInstance, IDS_UNMAPPED, text, sizeof text);
    bool any = false;
    // One line a drive, its folder or image and the reason; each line fits in
    // what the check before it leaves.
    for (int drive = 0; drive < 26 && length < static_cast<int>(sizeof text) - 210; ++drive) {
        char reason[200];
        if (winplat_unmapped_drive(drive, reason, sizeof reason) == 0)
            continue;
        any = true;
        length += wsprintf(text + length, "\n%c:  %s", 'A' + drive, reason);
    }
    if (any)
        MessageBox(nullptr, text, "Kelvane", MB_OK | MB_ICONEXCLAMATION);
}

int RegisterClasses(HINSTANCE instance)
{
    WNDCLASS wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = MAINWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, "WinKelvaneIcon");
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1));
    wc.lpszMenuName = "WinKelvaneMenu";
    wc.lpszClassName = kClassName;
    if (!RegisterClass(&wc))
        return EXIT_NOCLASS;
    // A bar class that fails to register shows up as the bar's creation failing.
    RegisterStatusBarClass(instance);
    return 0;
}

WindowPlacement ReadPlacement(void)
{
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // Six times the rounded-down eighth, not six eighths: W = 1023 gives 127 and 762.
    int eighth_w = (desktop.right - desktop.left) / 8;
    int eighth_h = (desktop.bottom - desktop.top) / 8;
    WindowPlacement p;
    p.x = static_cast<int>(GetPrivateProfileInt(kIniSection, "WinPosX", eighth_w, kIniFile));
    p.y = static_cast<int>(GetPrivateProfileInt(kIniSection, "WinPosY", eighth_h, kIniFile));
    p.width = static_cast<int>(GetPrivateProfileInt(kIniSection, "WinSizeX", 6 * eighth_w, kIniFile));
    p.height = static_cast<int>(GetPrivateProfileInt(kIniSection, "WinSizeY", 6 * eighth_h, kIniFile));
    return p;
}

int FirstShowCommand(int showCommand)
{
    // The start-up show command as given, so that a maximised start opens
    // maximised; only a hidden start is turned into a normal one.
    return showCommand == SW_HIDE ? SW_SHOWNORMAL : showCommand;
}

int InitInstance(HINSTANCE instance, int showCommand)
{
    measure_line_height();
    WindowPlacement place = ReadPlacement();
    FillDriveList();
    BuildExtensionList();
    ReportUnmappedDrives();

    mainWindow = CreateWindow(kClassName, "Kelvane", WS_OVERLAPPEDWINDOW, place.x, place.y, place.width,
                              place.height, nullptr, nullptr, instance, nullptr);
    if (!mainWindow)
        return EXIT_NOWINDOW;

    short code = CreateStatusBar(mainWindow, 2, kBarWidths);
    if (code != 0)
        return code;

    ShowWindow(mainWindow, FirstShowCommand(showCommand));
    UpdateWindow(mainWindow);
    return 0;
}

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR /*commandLine*/, int showCommand)
{
    winplat_set_message_convention(WINPLAT_MESSAGES_16);
    appInstance = instance;
    if (!previous) {
        int code = RegisterClasses(instance);
        if (code != 0)
            return code;
    }
    int code = InitInstance(instance, showCommand);
    if (code != 0)
        return code;

    HACCEL accelerators = LoadAccelerators(instance, "WinKelvane");
    MSG msg{};
    // GetMessage gives 0 for the quit message and -1 when it cannot run at all.
    while (GetMessage(&msg, nullptr, 0, 0) > 0) {
        if (!TranslateAccelerator(mainWindow, accelerators, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    ReleaseEngineMemory();
    return msg.message == WM_QUIT ? static_cast<int>(msg.wParam) : 0;
}
