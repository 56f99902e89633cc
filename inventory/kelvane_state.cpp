// Kelvane's program-wide state, its values at program start, and the start-up
// steps that fill it from the machine's settings.
#include "kelvane_state.h"

#include <cstring>

#include "engine/module_refs.h"
#include "engine/record_store.h"

HWND mainWindow = nullptr;
short lineHeight = 0;
WORD autoScanPending = 1;
short programVersion = 9;
BYTE ViewFlags = VIEW_PROGRAMS | VIEW_LIBRARIES | VIEW_PATH;
WORD SortMode = 0;
WORD scanActive = 0;
WORD DriveList[26] = {};
WORD driveCount = 0;
char ExtensionList[MAX_EXTENSIONS][4] = {};
WORD extensionCount = 0;
short listedCount = 0;
WORD duplicatesMarked = 0;
short infoDialogCount = 0;

namespace {

bool is_dropped_extension(const char* entry)
{
    return std::strcmp(entry, "BAT") == 0 || std::strcmp(entry, "COM") == 0 || std::strcmp(entry, "PIF") == 0;
}

}  // namespace

void ResetProgramState(void)
{
    mainWindow = nullptr;
    lineHeight = 0;
    autoScanPending = 1;
    programVersion = 9;
    ViewFlags = VIEW_PROGRAMS | VIEW_LIBRARIES | VIEW_PATH;
    SortMode = 0;
    scanActive = 0;
    std::memset(DriveList, 0, sizeof DriveList);
    driveCount = 0;
    std::memset(ExtensionList, 0, sizeof ExtensionList);
    extensionCount = 0;
    listedCount = 0;
    duplicatesMarked = 0;
    infoDialogCount = 0;
    // The engine's blocks belong to the platform's memory, which a test resets
    // underneath them: drop the references, never free through them.
    ForgetRecordStore();
    ForgetModuleTables();
}

void FillDriveList(void)
{
    driveCount = 0;
    std::memset(DriveList, 0, sizeof DriveList);
    for (int drive = 0; drive < 26; ++drive) {
        if (GetDriveType(drive) == DRIVE_FIXED)
            DriveList[driveCount++] = static_cast<WORD>('A' + drive);
    }
}

void BuildExtensionList(void)
{
    char text[80];
    // GetProfileString drops the default's trailing blank, as Windows does, so
    // a missing key gives EXE alone (no empty entry behind it).
    GetProfileString("windows", "Programs", "EXE ", text, sizeof text);
    for (char* c = text; *c; ++c) {
        if (*c >= 'a' && *c <= 'z')
            *c = static_cast<char>(*c - 'a' + 'A');
    }

    std::memset(ExtensionList, 0, sizeof ExtensionList);
    int count = 0;
    const char* p = text;
    // Only the blank separates. A run longer than three characters is cut into
    // entries of three; blanks at the end leave one empty entry behind.
    while (count < MAX_SETTING_EXTENSIONS && *p) {
        while (*p == ' ')
            ++p;
        char* entry = ExtensionList[count];
        int length = 0;
        while (*p && *p != ' ' && length < 3)
            entry[length++] = *p++;
        entry[length] = '\0';
        if (is_dropped_extension(entry))
            std::memset(entry, 0, 4);
        else
            ++count;
    }
    std::strcpy(ExtensionList[count++], "DLL");
    std::strcpy(ExtensionList[count++], "DRV");
    extensionCount = static_cast<WORD>(count);
}
