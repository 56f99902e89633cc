// The main window's commands, the menu state and the scan run, with the error
// report of a scan that failed.
#include "engine/record_store.h"
#include "engine/scan_run.h"
#include "kelvane.h"

namespace {

// Set for the whole scan run, also after Stop has cleared scanActive and the
// engine has not returned yet: a second run must not start inside the first.
bool scanRunning = false;

const WORD kViewItems[] = {IDM_BOTH, IDM_EXE, IDM_DLL};
const WORD kSortItems[] = {IDM_BYNAME, IDM_BYEXT, IDM_BYPATH, IDM_BYMODULE, IDM_BYREFS};
// Out of reach while a scan runs; Get Information also without a selection.
const WORD kGrayedWhileScanning[] = {IDM_EXE,    IDM_DLL,   IDM_PATH,     IDM_BYNAME, IDM_BYEXT,
                                     IDM_BYPATH, IDM_BYREFS, IDM_BYMODULE, IDM_SELECT};

void swap_scan_item(HWND window, WORD from, WORD to, LPCSTR text)
{
    ModifyMenu(GetMenu(window), from, MF_BYCOMMAND | MF_STRING, to, text);
}

}  // namespace

LRESULT ListNotification(HWND window, WORD, HWND, WORD notification)
{
    if (notification == LBN_DBLCLK)
        PostMessage(window, WM_COMMAND, IDM_INFO, 0);
    return 0;
}

LRESULT StopCommand(HWND, WORD, HWND, WORD)
{
    // Only a running scan is asked about; a Stop that arrives after it has
    // ended has nothing to stop.
    if (!scanActive)
        return 0;
    if (MessageBox(mainWindow, "Do you want to stop scanning the disks?", "WinKelvane", MB_YESNO) == IDYES)
        scanActive = 0;
    return 0;
}

LRESULT ExitCommand(HWND, WORD, HWND, WORD)
{
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT ViewFilterCommand(HWND, WORD command, HWND, WORD)
{
    BYTE shown = command == IDM_EXE ? VIEW_PROGRAMS : command == IDM_DLL ? VIEW_LIBRARIES
                                                                         : VIEW_PROGRAMS | VIEW_LIBRARIES;
    ViewFlags = static_cast<BYTE>((ViewFlags & VIEW_PATH) | shown);
    RefillList(mainWindow);
    ShowFileCount(mainWindow);
    return 0;
}

LRESULT PathColumnCommand(HWND, WORD, HWND, WORD)
{
    ViewFlags ^= VIEW_PATH;
    InvalidateRect(mainWindow, nullptr, TRUE);
    return 0;
}

LRESULT SortCommand(HWND, WORD command, HWND, WORD)
{
    SortMode = static_cast<WORD>(command - IDM_BYNAME);
    RefillList(mainWindow);
    return 0;
}

LRESULT InitMenuState(HWND window, UINT, WPARAM, LPARAM)
{
    HMENU menu = GetMenu(window);
    for (WORD item : kViewItems)
        CheckMenuItem(menu, item, MF_BYCOMMAND | MF_UNCHECKED);
    switch (ViewFlags & (VIEW_PROGRAMS | VIEW_LIBRARIES)) {
    case VIEW_PROGRAMS: CheckMenuItem(menu, IDM_EXE, MF_BYCOMMAND | MF_CHECKED); break;
    case VIEW_LIBRARIES: CheckMenuItem(menu, IDM_DLL, MF_BYCOMMAND | MF_CHECKED); break;
    case VIEW_PROGRAMS | VIEW_LIBRARIES: CheckMenuItem(menu, IDM_BOTH, MF_BYCOMMAND | MF_CHECKED); break;
    default: break;
    }
    for (WORD item : kSortItems)
        CheckMenuItem(menu, item, MF_BYCOMMAND | MF_UNCHECKED);
    CheckMenuItem(menu, static_cast<UINT>(IDM_BYNAME + SortMode), MF_BYCOMMAND | MF_CHECKED);

    UINT state = scanActive ? MF_GRAYED : MF_ENABLED;
    for (WORD item : kGrayedWhileScanning)
        EnableMenuItem(menu, item, MF_BYCOMMAND | state);
    bool selection = SendDlgItemMessage(window, IDC_LISTBOX, LB_GETCURSEL, 0, 0) != LB_ERR;
    EnableMenuItem(menu, IDM_INFO, MF_BYCOMMAND | (scanActive || !selection ? MF_GRAYED : MF_ENABLED));
    return 0;
}

LRESULT RunScan(HWND window, UINT, WPARAM, LPARAM)
{
    if (scanRunning)
        return 0;
    scanRunning = true;
    swap_scan_item(window, IDM_SCAN, IDM_STOP, "&Stop");
    short code = ScanInventory(window);
    // A window closed during the scan ended the program: no message box is
    // left behind for a window that is gone.
    bool window_open = IsWindow(window) != FALSE;
    if (code != 0) {
        if (window_open)
            ReportError(window, code);
        recordCount = 0;
    }
    scanActive = 0;
    duplicatesMarked = 0;
    PumpMessages();
    if (IsWindow(window)) {
        RefillList(window);
        ShowFileCount(window);
        swap_scan_item(window, IDM_STOP, IDM_SCAN, "&Scan Disks");
    }
    scanRunning = false;
    return 0;
}

int ReportError(HWND, short code)
{
    char text[80];
    ErrorText(appInstance, code, text, sizeof text);
    return MessageBox(mainWindow, text, "Kelvane", MB_ICONSTOP | MB_OK);
}
