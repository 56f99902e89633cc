// The screening driver. Pass 1 reads every file the walk left unread, which
// resolves each import by file name; pass 2 reads again the files that still
// have unresolved imports and tries those names by module name. Both passes
// show their percentage in field 0 and let pending messages through once per
// record, so that Stop and closing the window end them.
#include "engine/screening.h"

#include <cstring>

#include "engine/disk_walk.h"
#include "engine/engine_host.h"
#include "engine/exe_header.h"
#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "kelvane_state.h"

namespace {

// Room of every path buffer of the set-up, and how much of PATH is used.
constexpr int kPathBuffer = 256;

// Adds the directory that path names, when it is in the record tree.
void add_directory(const char* path)
{
    WORD record = FindDirectory(path);
    if (record != 0)
        AddSearchEntry(record);
}

// The current directory of the current drive as a full path ("C:\" at a root),
// or false when it cannot be read.
bool current_directory(char* buffer)
{
    int drive = DosGetCurrentDisk();
    char dir[64];
    if (DosGetCurrentDirectory(drive + 1, dir) != 0)
        return false;
    buffer[0] = static_cast<char>('A' + drive);
    buffer[1] = ':';
    buffer[2] = '\\';
    lstrcpyn(buffer + 3, dir, kPathBuffer - 3);
    return true;
}

// Copies at most 255 characters of the DOS environment's PATH; false when it is not set.
bool path_variable(char* buffer)
{
    for (const char* entry = GetDOSEnvironment(); entry && *entry; entry += strlen(entry) + 1) {
        if ((entry[0] & ~0x20) == 'P' && (entry[1] & ~0x20) == 'A' && (entry[2] & ~0x20) == 'T' &&
            (entry[3] & ~0x20) == 'H' && entry[4] == '=') {
            lstrcpyn(buffer, entry + 5, kPathBuffer);
            return true;
        }
    }
    return false;
}

// Writes value at numberPosition, then the suffix.
void show_number(short value, const char* suffix)
{
    char* end = WriteDecimal(numberPosition, value);
    lstrcpyn(end, suffix, static_cast<int>(statusText + sizeof statusText - end));
}

// Puts a pass's title into statusText and field 0; numbers follow its last
// character, the third of its trailing blanks.
void start_pass_text(HWND mainWindow, const char* title)
{
    lstrcpyn(statusText, title, sizeof statusText);
    SetStatusText(mainWindow, statusText, 0);
    numberPosition = statusText + strlen(statusText) - 1;
}

// The percentage of record i, refreshed in field 0 (and the executable count in
// field 1 when withCount) whenever it differs from the value shown last.
void show_percent(HWND mainWindow, WORD i, bool withCount)
{
    short percent = static_cast<short>((static_cast<DWORD>(i) * 100) / recordCount);
    progressCount = percent;
    if (percent == lastShownProgress)
        return;
    show_number(percent, "% Done.");
    SetStatusText(mainWindow, statusText, 0);
    if (withCount) {
        show_number(listedCount, " Windows Executables");
        SetStatusText(mainWindow, numberPosition, 1);
    }
    lastShownProgress = percent;
}

}  // namespace

void BuildSearchList(void)
{
    char path[kPathBuffer];
    if (current_directory(path))
        add_directory(path);
    if (GetWindowsDirectory(path, sizeof path) < sizeof path)
        add_directory(path);
    if (GetSystemDirectory(path, sizeof path) < sizeof path)
        add_directory(path);
    // The importer's own directory.
    AddSearchEntry(0);

    if (!path_variable(path))
        return;
    // Pieces between semicolons; empty ones are passed over.
    char* piece = path;
    while (*piece) {
        char* end = piece;
        while (*end && *end != ';')
            ++end;
        bool last = *end == 0;
        *end = 0;
        if (*piece)
            add_directory(piece);
        if (last)
            break;
        piece = end + 1;
    }
}

void FillSystemModuleTable(void)
{
    for (SystemModule& row : SystemModuleTable) {
        row.record = 0;
        HINSTANCE module = LoadLibrary(row.name);
        if (reinterpret_cast<UINT_PTR>(module) < 32)
            continue;
        char path[kPathBuffer];
        DWORD length = GetModuleFileName(reinterpret_cast<HMODULE>(module), path, sizeof path);
        FreeLibrary(module);
        if (length == 0 || length >= sizeof path)
            continue;
        path[length] = 0;
        // The file's path without its extension names the file like a directory.
        char* dot = strrchr(path, '.');
        if (dot)
            *dot = 0;
        row.record = FindDirectory(path);
    }
}

short ScreenFiles(HWND mainWindow)
{
    if (recordCount == 0)
        return 0;
    if (NewReferenceTable() != 0)
        return -2;
    if (NewMissingNameStore() != 0)
        return -2;
    if (NewSearchList() != 0)
        return -2;
    BuildSearchList();
    FillSystemModuleTable();

    short code = searchCount < 3 ? -11 : 0;

    start_pass_text(mainWindow, "Screening files.   ");
    listedCount = 7;
    progressCount = 0;
    for (WORD i = 0; i < recordCount && code == 0; ++i) {
        show_percent(mainWindow, i, true);
        PumpMessages();
        if (!scanActive) {
            code = -1;
            break;
        }
        FileRecord* record = RecordAt(i);
        if (!(record->attrib & _A_SUBDIR) && record->kind == KIND_UNREAD)
            code = ReadExeHeader(i, 0);
    }

    start_pass_text(mainWindow, "Scanning for Module Names.   ");
    SetStatusText(mainWindow, "", 1);
    progressCount = 0;
    for (WORD i = 0; i < recordCount && code == 0; ++i) {
        show_percent(mainWindow, i, false);
        PumpMessages();
        if (!scanActive) {
            code = -1;
            break;
        }
        FileRecord* record = RecordAt(i);
        if (!(record->attrib & _A_SUBDIR) && record->missingCount != 0)
            code = ReadExeHeader(i, 1);
    }

    FreeSearchList();
    SetStatusText(mainWindow, "Screening Complete", 0);
    return code;
}
