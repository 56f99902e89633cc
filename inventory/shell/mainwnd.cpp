// The main window procedure, its MessageTable and CommandTable, and the
// handlers of the window's own life: commands, closing and destruction.
#include "kelvane.h"

// Searched from the first row; the first row whose message matches wins.
// WM_INITMENUPOPUP (0x0117) rather than WM_INITMENU (0x0116): the menu state
// is set each time a popup opens.
const MessageRow MessageTable[12] = {
    {WM_CREATE, CreateInventoryList},
    {WM_DRAWITEM, DrawListItem},
    {WM_MEASUREITEM, MeasureListItem},
    {WM_COMPAREITEM, CompareListItems},
    {WM_INITMENUPOPUP, InitMenuState},
    {WM_SETFOCUS, FocusInventoryList},
    {WM_SIZE, LayoutMainWindow},
    {WM_PAINT, PaintHeaderLine},
    {WM_STARTSCAN, RunScan},
    {WM_COMMAND, DispatchCommand},
    {WM_CLOSE, CloseMainWindow},
    {WM_DESTROY, DestroyMainWindow},
};

// The command number is the WM_COMMAND word parameter; searched like the MessageTable.
const CommandRow CommandTable[16] = {
    {IDC_LISTBOX, ListNotification},
    {IDM_SCAN, ScanDisksCommand},
    {IDM_SELECT, SelectDisksCommand},
    {IDM_STOP, StopCommand},
    {IDM_INFO, GetInformationCommand},
    {IDM_EXIT, ExitCommand},
    {IDM_BOTH, ViewFilterCommand},
    {IDM_EXE, ViewFilterCommand},
    {IDM_DLL, ViewFilterCommand},
    {IDM_PATH, PathColumnCommand},
    {IDM_BYNAME, SortCommand},
    {IDM_BYEXT, SortCommand},
    {IDM_BYPATH, SortCommand},
    {IDM_BYMODULE, SortCommand},
    {IDM_BYREFS, SortCommand},
    {IDM_ABOUT, AboutCommand},
};

LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MessageRow& row : MessageTable) {
        if (row.message == message)
            return row.handler(window, message, wParam, lParam);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT DispatchCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // 16-bit packing: the control's handle in the low word, the notification in the high word.
    WORD command = LOWORD(wParam);
    HWND control = reinterpret_cast<HWND>(static_cast<UINT_PTR>(LOWORD(lParam)));
    WORD notification = HIWORD(lParam);
    for (const CommandRow& row : CommandTable) {
        if (row.command == command)
            return row.handler(window, command, control, notification);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

LRESULT CloseMainWindow(HWND /*window*/, UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    // A running scan stops at its next check; no confirmation is asked.
    scanActive = 0;
    DestroyWindow(mainWindow);
    return 0;
}

LRESULT DestroyMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    scanActive = 0;
    // A minimised or maximised window keeps the placement saved before.
    if (!IsIconic(window) && !IsZoomed(window)) {
        RECT r{};
        GetWindowRect(window, &r);
        WriteIniInt("WinKelvane", "WinPosX", static_cast<short>(r.left), 10, "Kelvane.ini");
        WriteIniInt("WinKelvane", "WinPosY", static_cast<short>(r.top), 10, "Kelvane.ini");
        WriteIniInt("WinKelvane", "WinSizeX", static_cast<short>(r.right - r.left), 10, "Kelvane.ini");
        WriteIniInt("WinKelvane", "WinSizeY", static_cast<short>(r.bottom - r.top), 10, "Kelvane.ini");
    }
    PostQuitMessage(0);
    return DefWindowProc(window, message, wParam, lParam);
}
