// Kelvane's shell: the program-wide state, the main window procedure with its
// two dispatch tables, and the start-up steps the entry point runs.
#pragma once

#include <windows.h>

#include "kelvane_ids.h"
#include "statusbar.h"

// The program's private message: run a scan. No parameters; only ever posted
// to the main window.
#define WM_STARTSCAN (WM_USER + 10)

// ViewFlags bits.
#define VIEW_PROGRAMS  0x01
#define VIEW_LIBRARIES 0x02
#define VIEW_PATH      0x04

// Room in the ExtensionList: up to 20 entries from the "Programs" setting and
// the two that are always appended (DLL, DRV).
#define MAX_SETTING_EXTENSIONS 20
#define MAX_EXTENSIONS (MAX_SETTING_EXTENSIONS + 2)

// Exit codes of a failed start-up.
#define EXIT_NOCLASS  1   // the main window class could not be registered
#define EXIT_NOWINDOW 16  // the main window could not be created

// ---------------------------------------------------------------------------
// Program-wide state, one copy per running instance. appInstance (the program
// instance handle) lives with the status bar component, which shares it.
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

// Puts every field back to its value at program start (tests start each case from it).
void ResetProgramState(void);

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// Registers "WinKelvane" and the status bar class. 0, or EXIT_NOCLASS.
int RegisterClasses(HINSTANCE instance);
// The instance start-up: line height, placement, drives, extensions, the main
// window and its status bar, shown. 0, or the exit code of the failure.
int InitInstance(HINSTANCE instance, int showCommand);
// The parts of the instance start-up that read the machine's settings.
void FillDriveList(void);
void BuildExtensionList(void);

// The placement of the main window: the saved one, or the defaults from the desktop.
struct WindowPlacement {
    int x, y, width, height;
};
WindowPlacement ReadPlacement(void);

// What the first ShowWindow gets for the start-up show command.
int FirstShowCommand(int showCommand);

// Frees the engine's memory at program end.
void ReleaseEngineMemory(void);

// ---------------------------------------------------------------------------
// The main window
// ---------------------------------------------------------------------------
LRESULT CALLBACK MAINWNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// One handler signature for every row of the MessageTable.
typedef LRESULT (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
struct MessageRow {
    UINT message;
    MessageHandler handler;
};

// Command handlers: the command number, and the control handle and the
// notification code from the low and high words of the long parameter.
typedef LRESULT (*CommandHandler)(HWND window, WORD command, HWND control, WORD notification);
struct CommandRow {
    WORD command;
    CommandHandler handler;
};

extern const MessageRow MessageTable[12];
extern const CommandRow CommandTable[16];

// Handlers of the main window's own life (this file's concern).
LRESULT DispatchCommand(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CloseMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DestroyMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// List view (listview.cpp).
LRESULT CreateInventoryList(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT DrawListItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT MeasureListItem(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT FocusInventoryList(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT LayoutMainWindow(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT PaintHeaderLine(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Ordering (ordering.cpp).
LRESULT CompareListItems(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Commands, menu state and the scan run (commands.cpp).
LRESULT InitMenuState(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RunScan(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListNotification(HWND window, WORD command, HWND control, WORD notification);
LRESULT StopCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT ExitCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT ViewFilterCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT PathColumnCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT SortCommand(HWND window, WORD command, HWND control, WORD notification);

// Commands that open dialogs (inventory/dialogs).
LRESULT ScanDisksCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT SelectDisksCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT GetInformationCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT AboutCommand(HWND window, WORD command, HWND control, WORD notification);
