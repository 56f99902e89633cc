// The File Information dialog: one file's details, the files that reference it
// and the modules it imports, from which nested dialogs walk on through the
// reference graph; and the Get Information command that opens the first one.
// The dialog only reads the record store and the reference table.
#include <cstdio>
#include <cstring>

#include "dialogs/dialogs.h"
#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "shell/kelvane.h"

// More File Information dialogs than this are refused.
#define MAX_INFO_DIALOGS 9

// Set in the DWL_USER word of a File Information dialog that has ended, so
// that a later request to end it (a Close All from a dialog it opened) ends
// it with the new result without counting it a second time.
#define INFO_ENDED 1

LRESULT GetInformationCommand(HWND window, WORD, HWND, WORD)
{
    if (scanActive)
        return 0;
    HWND list = GetDlgItem(window, IDC_LISTBOX);
    LRESULT selected = list ? SendMessage(list, LB_GETCURSEL, 0, 0) : LB_ERR;
    if (selected == LB_ERR)
        return 0;
    LRESULT record = SendMessage(list, LB_GETITEMDATA, selected, 0);
    RunDialog(appInstance, "FileInfo", window, reinterpret_cast<FARPROC>(FILEINFODLGPROC), static_cast<LONG>(record));
    return 0;
}

// ---------------------------------------------------------------------------
// Formatting
// ---------------------------------------------------------------------------

void FormatDateTime(WORD date, WORD time, char* text)
{
    if (date == 0xFFFF) {
        text[0] = '\0';
        return;
    }
    int month = (date >> 5) & 0x0F, day = date & 0x1F, year = 1980 + (date >> 9);
    int hour = time >> 11, minute = (time >> 5) & 0x3F;
    int shown_hour = hour > 12 ? hour - 12 : hour;
    text[0] = static_cast<char>('0' + month / 10);
    text[1] = static_cast<char>('0' + month % 10);
    text[2] = '-';
    text[3] = static_cast<char>('0' + day / 10);
    text[4] = static_cast<char>('0' + day % 10);
    text[5] = '-';
    for (int i = 9; i >= 6; --i, year /= 10)
        text[i] = static_cast<char>('0' + year % 10);
    std::memset(text + 10, ' ', 4);
    text[14] = static_cast<char>('0' + shown_hour / 10);
    text[15] = static_cast<char>('0' + shown_hour % 10);
    text[16] = ':';
    text[17] = static_cast<char>('0' + minute / 10);
    text[18] = static_cast<char>('0' + minute % 10);
    text[19] = hour < 12 ? 'a' : 'p';
    text[20] = '\0';
}

void FormatAttributes(BYTE attrib, char* text)
{
    std::strcpy(text, "----");
    if (attrib & _A_RDONLY)
        text[0] = 'r';
    if (attrib & _A_ARCH)
        text[1] = 'a';
    if (attrib & _A_SYSTEM)
        text[2] = 's';
    if (attrib & _A_HIDDEN)
        text[3] = 'h';
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

namespace {

// The record of a record number, or null for a number the store does not hold.
FileRecord* record_of(WORD number)
{
    if (!indexHandle || number >= recordCount)
        return nullptr;
    return RecordAt(number);
}

// The directory part of a record's path: up to its last backslash, which is
// left off. A path without a backslash (a drive or the root) has none.
void directory_text(const FileRecord* record, char* text, WORD capacity)
{
    if (record->parent)
        BuildPath(record, text, capacity);
    else
        std::snprintf(text, capacity, "%s", record->name);
    char* cut = std::strrchr(text, '\\');
    if (cut)
        *cut = '\0';
    else
        text[0] = '\0';
}

const char* record_name(WORD number)
{
    FileRecord* record = record_of(number);
    return record ? record->name : "";
}

void add_entry(HWND list, const char* text, WORD data)
{
    LRESULT index = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text));
    if (index >= 0)
        SendMessage(list, LB_SETITEMDATA, index, data);
}

// Both lists from one pass over the ReferenceTable.
void fill_references(HWND dialog, WORD subject)
{
    HWND referenced_by = GetDlgItem(dialog, IDC_REFERENCEDBY);
    HWND dependencies = GetDlgItem(dialog, IDC_DEPENDENCIES);
    SendMessage(referenced_by, LB_RESETCONTENT, 0, 0);
    SendMessage(dependencies, LB_RESETCONTENT, 0, 0);
    if (!ReferenceTable)
        return;
    for (DWORD i = 0; i < referenceCount && i < MAX_REFERENCES; ++i) {
        const ReferencePair& pair = ReferenceTable[i];
        if (pair.fromRecord == subject) {
            char text[64];
            if (pair.toValue & MISSING_NAME_FLAG)
                std::snprintf(text, sizeof text, "Lib not found: %s", MissingModuleName(pair.toValue));
            else
                std::snprintf(text, sizeof text, "%s", record_name(pair.toValue));
            add_entry(dependencies, text, pair.toValue);
        }
        if (pair.toValue == subject)
            add_entry(referenced_by, record_name(pair.fromRecord), pair.fromRecord);
    }
}

// Fills the dialog for its record. FALSE when there is nothing to show: no
// RecordIndex, a scan changing the store, or a number the store does not hold.
BOOL show_record(HWND dialog, WORD subject)
{
    FileRecord* record = scanActive ? nullptr : record_of(subject);
    if (!record)
        return FALSE;
    char text[256];
    static_assert(sizeof text >= THOUSANDS_TEXT_SIZE + sizeof " Bytes", "room for the size text");
    SetDlgItemText(dialog, IDC_INFONAME, record->name);
    directory_text(record, text, sizeof text);
    SetDlgItemText(dialog, IDC_INFODIR, text);
    FormatThousands(record->size, text);
    std::strcat(text, " Bytes");
    SetDlgItemText(dialog, IDC_INFOSIZE, text);
    FormatDateTime(record->date, record->time, text);
    SetDlgItemText(dialog, IDC_INFODATE, text);
    FormatAttributes(record->attrib, text);
    SetDlgItemText(dialog, IDC_INFOATTRIB, text);
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(sizeof record->moduleName), record->moduleName);
    SetDlgItemText(dialog, IDC_INFOMODULE, text);
    fill_references(dialog, subject);
    return TRUE;
}

// Ends the dialog with result, counting it closed only the first time.
void end_info_dialog(HWND dialog, INT_PTR result)
{
    if (GetWindowLong(dialog, DWL_USER) != INFO_ENDED) {
        SetWindowLong(dialog, DWL_USER, INFO_ENDED);
        --infoDialogCount;
    }
    EndDialog(dialog, result);
}

// A double click in one of the lists: a nested dialog on the file of the entry.
void open_nested(HWND dialog, HWND list)
{
    LRESULT selected = SendMessage(list, LB_GETCURSEL, 0, 0);
    LRESULT data = selected == LB_ERR ? LB_ERR : SendMessage(list, LB_GETITEMDATA, selected, 0);
    if (infoDialogCount >= MAX_INFO_DIALOGS) {
        MessageBox(mainWindow, "You have too many information dialogs open.\nPlease close some before continuing",
                   "WinKelvane", MB_OK | MB_ICONINFORMATION);
        return;
    }
    if (selected == LB_ERR || (data & MISSING_NAME_FLAG))
        return;
    if (RunDialog(appInstance, "FileInfo", mainWindow, reinterpret_cast<FARPROC>(FILEINFODLGPROC),
                  static_cast<LONG>(data)))
        end_info_dialog(dialog, 1);
}

}  // namespace

INT_PTR CALLBACK FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        if (!show_record(dialog, LOWORD(lParam))) {
            SetWindowLong(dialog, DWL_USER, INFO_ENDED);
            EndDialog(dialog, 0);
            return TRUE;
        }
        ++infoDialogCount;
        return TRUE;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case IDOK:
        case IDCANCEL:
            end_info_dialog(dialog, 0);
            return TRUE;
        case IDC_CLOSEALL:
            end_info_dialog(dialog, 1);
            return TRUE;
        case IDC_REFERENCEDBY:
        case IDC_DEPENDENCIES:
            if (HIWORD(lParam) == LBN_DBLCLK)
                open_nested(dialog, GetDlgItem(dialog, LOWORD(wParam)));
            return TRUE;
        }
        return FALSE;
    }
    return FALSE;
}
