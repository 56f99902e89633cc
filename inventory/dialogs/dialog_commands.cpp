// The commands that open Kelvane's dialogs: Scan Disks, Select Disks, Get
// Information and About.
//
// FIXME: the dialogs are not built yet; each command holds its table row and does nothing.
#include "shell/kelvane.h"

LRESULT ScanDisksCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT SelectDisksCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT GetInformationCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}

LRESULT AboutCommand(HWND, WORD, HWND, WORD)
{
    return 0;
}
