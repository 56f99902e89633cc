// The main window's commands, the menu state and the scan run.
//
// FIXME: only Exit is built; the other handlers hold their table rows and do nothing yet.
#include "kelvane.h"

LRESULT InitMenuState(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT RunScan(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT ListNotification(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT StopCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT ExitCommand(HWND, WORD, HWND, WORD)
{
    SendMessage(mainWindow, WM_CLOSE, 0, 0);
    return 0;
}

LRESULT ViewFilterCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT PathColumnCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT SortCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}
