// Kelvane's program-wide state and its values at program start.
#include <cstring>

#include "kelvane.h"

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

void ResetProgramState(void)
{
    appInstance = nullptr;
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
    // The engine's blocks belong to the platform's memory, which a test resets
    // underneath them: drop the references, never free through them.
    ForgetRecordStore();
    ForgetModuleTables();
}
