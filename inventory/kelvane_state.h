// Kelvane's program-wide state: what the shell, the dialogs and the engine
// share, with the start-up steps that fill it from the machine's settings.
#pragma once

#include <windows.h>

// ViewFlags bits.
#define VIEW_PROGRAMS  0x01
#define VIEW_LIBRARIES 0x02
#define VIEW_PATH      0x04

// Room in the ExtensionList: up to 20 entries from the "Programs" setting and
// the two that are always appended (DLL, DRV).
#define MAX_SETTING_EXTENSIONS 20
#define MAX_EXTENSIONS (MAX_SETTING_EXTENSIONS + 2)

// ---------------------------------------------------------------------------
// Program-wide state, one copy per running instance. appInstance (the program
// instance handle) lives with the status bar component, which shares it, and
// is set by the program's entry.
// ---------------------------------------------------------------------------
extern HWND mainWindow;              // the main window, once created
extern short lineHeight;             // one text line of the system font: height plus external leading
extern WORD autoScanPending;         // 1 until the first size change that is not a minimise posts Scan Disks
extern short programVersion;         // version in tenths, shown by the About dialog (9: 0.9)
extern BYTE ViewFlags;               // VIEW_PROGRAMS | VIEW_LIBRARIES | VIEW_PATH: what the list shows
extern WORD SortMode;                // 0 name, 1 extension, 2 path, 3 module name, 4 reference count
extern WORD scanActive;              // 1 while a scan runs; clearing it asks the scan to stop
extern WORD DriveList[26];           // drives to scan: letter in the low byte, 0 above, so each is a string
extern WORD driveCount;              // valid DriveList entries, 0 to 26
extern char ExtensionList[MAX_EXTENSIONS][4];  // executable extensions, upper case, NUL-terminated
extern WORD extensionCount;          // valid ExtensionList entries
extern short listedCount;            // items of the last complete refill; the engine's running count during a scan
extern WORD duplicatesMarked;        // 1 once the duplicate names of this scan's inventory are marked
extern short infoDialogCount;        // File Information dialogs open now

// Puts every field back to its value at program start (tests start each case from it).
void ResetProgramState(void);

// The start-up steps that read the machine's settings: the fixed drives into the
// DriveList, the "Programs" setting of WIN.INI into the ExtensionList.
void FillDriveList(void);
void BuildExtensionList(void);
