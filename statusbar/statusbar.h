// The status bar component and the window utilities of the inventory program.
//
// The bar is a child window along the bottom of its parent with framed text
// fields. Every operation takes the parent and finds the bar as the parent's
// child 10000. Creating the bar hooks the parent's window procedure, so that
// the bar follows the parent's size, shows menu help in field 0 and is
// destroyed with the parent. One bar per program.
#pragma once

#include <windows.h>

// The program instance handle. The shell sets it at entry and
// RegisterStatusBarClass sets it again, to the same value; the component
// creates the bar, loads menu-help strings and makes procedure instances with it.
extern HINSTANCE appInstance;

// Child identifier of the bar under its parent.
#define STATUSBAR_ID 10000

// Results of the bar's operations.
#define STATUSBAR_OK         0
#define STATUSBAR_NOBAR      1   // SetStatusText: the parent has no bar
#define STATUSBAR_NOROOM     2   // SetStatusText: the text does not fit into the text store
#define STATUSBAR_NOFIELD    3   // SetStatusText: the field index is outside the bar's fields
#define STATUSBAR_NOMEMORY   11  // CreateStatusBar: the data block could not be allocated
#define STATUSBAR_NOWINDOW   16  // CreateStatusBar: the bar window could not be created

// ---------------------------------------------------------------------------
// The status bar window
// ---------------------------------------------------------------------------

// Registers "StatusBarCls" and stores instance in appInstance. 0 registered, 1 failed.
short RegisterStatusBarClass(HINSTANCE instance);

// Creates a bar of fieldCount fields with the given widths in pixels (0: the
// field that takes the space left over) on parent, and hooks the parent.
// 0 done, 11 no memory for its data, 16 no window (also when a bar exists already).
short CreateStatusBar(HWND parent, short fieldCount, const short* widths);

// Stores a copy of text as the text of field (0-based) and draws it at once.
// 0 done, 1 no bar, 2 the text does not fit (the field is then left without
// text), 3 no such field.
short SetStatusText(HWND parent, LPCSTR text, short field);

// SetStatusText of prefix followed by the decimal form of value. A prefix of
// more than 244 characters is cut to 244.
short SetStatusTextNumber(HWND parent, LPCSTR prefix, LONG value, short field);

// Height in pixels of a bar on the current screen: the bar font's cell height
// plus its external leading plus 10.
short GetStatusBarHeight(void);

// The bar's window procedure: WM_SETTEXT and WM_GETTEXT work on field 0.
LRESULT CALLBACK STATBARWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// ---------------------------------------------------------------------------
// Frame hook and window utilities
// ---------------------------------------------------------------------------

// The hook on the bar's parent: keeps the bar at the bottom on WM_SIZE, shows
// menu help on WM_MENUSELECT, destroys the bar and unhooks on WM_DESTROY.
LRESULT CALLBACK CLIENTSCPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Installs newProc as the window's procedure and returns the one it had, in
// its 32-bit form (GetWindowLong(GWL_WNDPROC)): a value that SetWindowLong,
// CallWindowProc and SwapWindowProc take back, not an address to call.
FARPROC SwapWindowProc(HWND window, FARPROC newProc);

// Takes the bar's height off the bottom of rect (parent client coordinates)
// when the parent has a bar. Always 0.
short AdjustForStatusBar(HWND parent, LPRECT rect);

// Runs the modal dialog templateName with dialogProc, initValue as the lParam
// of WM_INITDIALOG. The value given to EndDialog, or -1 when the dialog could
// not be created.
short RunDialog(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc, LONG initValue);

// Writes value as text in radix (2 to 36; in radix 10 negative values get a
// minus sign, in other radices the 16-bit pattern is written unsigned, in lower
// case) under key in section of the private settings file fileName. The result
// of WritePrivateProfileString; 0 without writing for a radix outside 2 to 36.
BOOL WriteIniInt(LPCSTR section, LPCSTR key, short value, short radix, LPCSTR fileName);

// Removes and dispatches every message waiting, without waiting for more.
// 0 when one of them was WM_QUIT, else 1. A quit taken out of the queue is
// posted again (with its exit code) once the queue is empty, so the program's
// main loop still ends on it after the running handler returns; the next
// PumpMessages then reports it again.
short PumpMessages(void);
