// Kelvane's shell: the main window procedure with its two dispatch tables, and
// the start-up steps the entry point runs.
#pragma once

#include <windows.h>

#include "kelvane_ids.h"
#include "kelvane_state.h"
#include "statusbar.h"

// The program's private message: run a scan. No parameters; only ever posted
// to the main window.
#define WM_STARTSCAN (WM_USER + 10)

// Exit codes of a failed start-up.
#define EXIT_NOCLASS  1   // the main window class could not be registered
#define EXIT_NOWINDOW 16  // the main window could not be created

// ---------------------------------------------------------------------------
// Start-up
// ---------------------------------------------------------------------------

// Registers "WinKelvane" and the status bar class. 0, or EXIT_NOCLASS.
int RegisterClasses(HINSTANCE instance);
// The instance start-up: line height, placement, drives, extensions, the main
// window and its status bar, shown. 0, or the exit code of the failure.
int InitInstance(HINSTANCE instance, int showCommand);
// One message box naming the drives of the settings that could not be mapped
// and why; nothing when every drive was mapped.
void ReportUnmappedDrives(void);
// The placement of the main window: the saved one, or the defaults from the desktop.
struct WindowPlacement {
    int x, y, width, height;
};
WindowPlacement ReadPlacement(void);

// What the first ShowWindow gets for the start-up show command.
int FirstShowCommand(int showCommand);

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

// Empties the list box of window and adds every record that the view filter
// lists, in the order of SortMode; then marks duplicates. Nothing while a scan runs.
void RefillList(HWND window);
// "125 Files" in field 1 of window's status bar, or the hint to scan in field 0
// when there is no inventory.
void ShowFileCount(HWND window);

// value in decimal with a comma before every group of three digits (1,234,567;
// -1,000) into buffer, which holds THOUSANDS_TEXT_SIZE bytes.
#define THOUSANDS_TEXT_SIZE 28
void FormatThousands(long long value, char* buffer);

// Ordering (ordering.cpp).
LRESULT CompareListItems(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Sets the duplicate bit of every listed record whose name another listed record
// shares; once after a scan, at the first refill in by-name order.
void MarkDuplicates(HWND window);

// Commands, menu state and the scan run (commands.cpp).
LRESULT InitMenuState(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT RunScan(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT ListNotification(HWND window, WORD command, HWND control, WORD notification);
LRESULT StopCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT ExitCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT ViewFilterCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT PathColumnCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT SortCommand(HWND window, WORD command, HWND control, WORD notification);
// The message box for a scan's error code, owned by mainWindow; its result.
int ReportError(HWND window, short code);

// Commands that open dialogs (inventory/dialogs).
LRESULT ScanDisksCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT SelectDisksCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT GetInformationCommand(HWND window, WORD command, HWND control, WORD notification);
LRESULT AboutCommand(HWND window, WORD command, HWND control, WORD notification);
