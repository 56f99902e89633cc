// The Scan and Select Disks dialogs, which decide the drives a scan covers and
// whether a scan starts, and the two commands that open them. Neither dialog
// scans: a non-zero result makes its command post WM_STARTSCAN.
#include <cstring>

#include "dialogs/dialogs.h"
#include "shell/kelvane.h"

namespace {

// The init value by which Select Disks knows where it runs.
enum SelectDisksOrigin : LONG { FROM_MENU = 0, FROM_SCAN_DIALOG = 1 };

void post_start_scan(HWND window)
{
    PostMessage(window, WM_STARTSCAN, 0, 0);
}

}  // namespace

// Both commands do nothing while a scan runs: the menu keeps them out of
// reach then, and a second scan started from inside the first one would free
// the store the first one is filling.
LRESULT ScanDisksCommand(HWND window, WORD, HWND, WORD)
{
    if (scanActive)
        return 0;
    if (RunDialog(appInstance, "Scan", window, reinterpret_cast<FARPROC>(SCANDLGPROC), 0))
        post_start_scan(window);
    return 0;
}

LRESULT SelectDisksCommand(HWND window, WORD, HWND, WORD)
{
    if (scanActive)
        return 0;
    if (RunDialog(appInstance, "SelDisks", window, reinterpret_cast<FARPROC>(SELDISKSDLGPROC), FROM_MENU))
        post_start_scan(window);
    return 0;
}

// ---------------------------------------------------------------------------
// Scan Disks
// ---------------------------------------------------------------------------

void BuildDriveText(char* text)
{
    if (driveCount == 0) {
        std::strcpy(text, "No drives selected.");
        return;
    }
    std::strcpy(text, "Press Scan to begin scan of machine.\n\nDrives to be scanned: ");
    char* end = text + std::strlen(text);
    for (WORD i = 0; i < driveCount && i < 26; ++i) {
        *end++ = static_cast<char>(LOBYTE(DriveList[i]));
        *end++ = ':';
        *end++ = ' ';
    }
    *end = '\0';
}

namespace {

void show_drive_text(HWND dialog)
{
    char text[DRIVE_TEXT_BYTES];
    BuildDriveText(text);
    SetDlgItemText(dialog, IDC_DRIVETEXT, text);
}

}  // namespace

INT_PTR CALLBACK SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        show_drive_text(dialog);
        if (driveCount == 0)
            EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
        return FALSE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
            EndDialog(dialog, 1);
            return TRUE;
        case IDCANCEL:
            EndDialog(dialog, 0);
            return TRUE;
        case IDC_SELECTDISKS:
            ShowWindow(dialog, SW_HIDE);
            RunDialog(appInstance, "SelDisks", mainWindow, reinterpret_cast<FARPROC>(SELDISKSDLGPROC),
                      FROM_SCAN_DIALOG);
            ShowWindow(dialog, SW_SHOW);
            show_drive_text(dialog);
            EnableWindow(GetDlgItem(dialog, IDOK), driveCount != 0);
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}

// ---------------------------------------------------------------------------
// Select Disks
// ---------------------------------------------------------------------------

namespace {

// The drive letter of a drive item ("[-c-]"), upper case; 0 for any other text.
char drive_letter_of(HWND list, int index)
{
    char text[16];
    LRESULT length = SendMessage(list, LB_GETTEXTLEN, index, 0);
    if (length < 3 || length >= static_cast<LRESULT>(sizeof text))
        return 0;
    SendMessage(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
    char letter = text[2];
    if (letter < 'a' || letter > 'z')
        return 0;
    return static_cast<char>(letter - 32);
}

// Lists the machine's drives and selects those of the DriveList. An item is
// found by the letter in its text, so drives with gaps between their letters
// select the right items.
void fill_drive_list(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_DRIVES);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    SendMessage(list, LB_DIR, DDL_DRIVES | DDL_EXCLUSIVE, reinterpret_cast<LPARAM>("*.*"));
    int items = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
    for (WORD i = 0; i < driveCount; ++i) {
        char wanted = static_cast<char>(LOBYTE(DriveList[i]));
        for (int item = 0; item < items; ++item) {
            if (drive_letter_of(list, item) == wanted) {
                SendMessage(list, LB_SETSEL, TRUE, item);
                break;
            }
        }
    }
}

// Replaces the DriveList by the selected drives, in drive order. FALSE, with
// the DriveList left empty, when nothing is selected.
BOOL store_selection(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_DRIVES);
    LRESULT selected = SendMessage(list, LB_GETSELCOUNT, 0, 0);
    driveCount = selected > 0 ? static_cast<WORD>(selected > 26 ? 26 : selected) : 0;
    if (driveCount == 0) {
        MessageBox(dialog, "No drives selected.", "Kelvane", MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    int indexes[26];
    LRESULT fetched = SendMessage(list, LB_GETSELITEMS, driveCount, reinterpret_cast<LPARAM>(indexes));
    WORD count = 0;
    for (LRESULT i = 0; i < fetched && i < 26; ++i) {
        char letter = drive_letter_of(list, indexes[i]);
        if (letter)
            DriveList[count++] = static_cast<BYTE>(letter);
    }
    driveCount = count;
    return TRUE;
}

}  // namespace

INT_PTR CALLBACK SELDISKSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        fill_drive_list(dialog);
        ShowWindow(GetDlgItem(dialog, IDC_SCANNOW), lParam == FROM_MENU ? SW_SHOW : SW_HIDE);
        return TRUE;
    case WM_COMMAND: {
        WORD id = LOWORD(wParam);
        if (id == IDCANCEL) {
            EndDialog(dialog, 0);
            return TRUE;
        }
        if (id != IDOK && id != IDC_SCANNOW)
            return FALSE;
        if (HIWORD(lParam) != 0)
            return FALSE;
        if (!store_selection(dialog))
            return FALSE;
        EndDialog(dialog, id == IDC_SCANNOW ? 1 : 0);
        return TRUE;
    }
    }
    return FALSE;
}
