// The About dialog: the icon, the name with the version, and two notices, the
// second framed by an etched rectangle the dialog draws itself.
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "shell/kelvane.h"

LRESULT AboutCommand(HWND window, WORD, HWND, WORD)
{
    RunDialog(appInstance, "AboutBox", window, reinterpret_cast<FARPROC>(ABOUTDLGPROC), programVersion);
    return 0;
}

namespace {

// "Kelvane " from the template, then the version in tenths as units.tenths.
void show_version(HWND dialog, short version)
{
    char text[128 + 16];
    GetDlgItemText(dialog, IDC_ABOUTNAME, text, 128);
    size_t used = std::strlen(text);
    std::snprintf(text + used, sizeof text - used, "%d.%d", version / 10, version % 10);
    SetDlgItemText(dialog, IDC_ABOUTNAME, text);
}

// A sunken frame two pixels outside the client area of the framed notice:
// shadow on the top and left edges, highlight on the bottom and right ones.
void paint_frame(HWND dialog)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(dialog, &ps);
    HWND framed = GetDlgItem(dialog, IDC_ABOUTFRAMED);
    if (framed) {
        RECT r;
        GetClientRect(framed, &r);
        POINT origin = {0, 0};
        MapWindowPoints(framed, dialog, &origin, 1);
        int left = origin.x - 2, top = origin.y - 2;
        int right = origin.x + r.right + 2, bottom = origin.y + r.bottom + 2;
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HGDIOBJ old = SelectObject(dc, shadow);
        MoveToEx(dc, left, bottom, nullptr);
        LineTo(dc, left, top);
        LineTo(dc, right + 1, top);
        SelectObject(dc, highlight);
        MoveToEx(dc, left + 1, bottom, nullptr);
        LineTo(dc, right, bottom);
        LineTo(dc, right, top);
        SelectObject(dc, old);
        DeleteObject(shadow);
        DeleteObject(highlight);
    }
    EndPaint(dialog, &ps);
}

}  // namespace

INT_PTR CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        show_version(dialog, static_cast<short>(lParam));
        return TRUE;
    case WM_PAINT:
        paint_frame(dialog);
        return TRUE;
    case WM_COMMAND:
        if (wParam == IDOK || wParam == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
