// USER: menus (menu bars, popup menus, the system menu) and accelerator tables.
//
// Menu handles are checked on every call: a destroyed or made-up HMENU gives
// the call's failure result (FALSE, NULL, -1), never undefined behaviour.
// Items are found MF_BYCOMMAND (the first item with that command, searching
// into popups depth first) or MF_BYPOSITION (0 is the first item).
//
// Messages of a menu being used, in order, all sent to the window that owns
// the menu: WM_ENTERMENULOOP, WM_INITMENU (the menu tracked), then for every
// highlight WM_MENUSELECT and before each popup opens WM_INITMENUPOPUP (wParam
// the popup, LOWORD(lParam) its position, HIWORD(lParam) TRUE for the system
// menu); when the menu closes, WM_MENUSELECT with flags 0xFFFF and no menu,
// then WM_EXITMENULOOP. The chosen item arrives afterwards as a posted
// WM_COMMAND (notification code 0) or, from the system menu, WM_SYSCOMMAND.
#pragma once

#include <winplat/types.h>

// ---------------------------------------------------------------------------
// Item flags
// ---------------------------------------------------------------------------
#define MF_INSERT 0x00000000L
#define MF_CHANGE 0x00000080L
#define MF_APPEND 0x00000100L
#define MF_DELETE 0x00000200L
#define MF_REMOVE 0x00001000L
#define MF_BYCOMMAND 0x00000000L
#define MF_BYPOSITION 0x00000400L
#define MF_SEPARATOR 0x00000800L
#define MF_ENABLED 0x00000000L
#define MF_GRAYED 0x00000001L
#define MF_DISABLED 0x00000002L
#define MF_UNCHECKED 0x00000000L
#define MF_CHECKED 0x00000008L
#define MF_USECHECKBITMAPS 0x00000200L
#define MF_STRING 0x00000000L
#define MF_BITMAP 0x00000004L
#define MF_OWNERDRAW 0x00000100L
#define MF_POPUP 0x00000010L
#define MF_MENUBARBREAK 0x00000020L
#define MF_MENUBREAK 0x00000040L
#define MF_UNHILITE 0x00000000L
#define MF_HILITE 0x00000080L
#define MF_DEFAULT 0x00001000L
#define MF_SYSMENU 0x00002000L
#define MF_HELP 0x00004000L
#define MF_RIGHTJUSTIFY 0x00004000L
#define MF_MOUSESELECT 0x00008000L
#define MF_END 0x00000080L

// TrackPopupMenu
#define TPM_LEFTBUTTON 0x0000L
#define TPM_RIGHTBUTTON 0x0002L
#define TPM_LEFTALIGN 0x0000L
#define TPM_CENTERALIGN 0x0004L
#define TPM_RIGHTALIGN 0x0008L
#define TPM_TOPALIGN 0x0000L
#define TPM_VCENTERALIGN 0x0010L
#define TPM_BOTTOMALIGN 0x0020L
#define TPM_NONOTIFY 0x0080L
#define TPM_RETURNCMD 0x0100L

// WM_MENUCHAR results (HIWORD)
#define MNC_IGNORE 0
#define MNC_CLOSE 1
#define MNC_EXECUTE 2
#define MNC_SELECT 3

// WM_ENTERIDLE sources
#define MSGF_DIALOGBOX 0
#define MSGF_MENU 2

// ---------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------
HMENU WINAPI CreateMenu(void);
HMENU WINAPI CreatePopupMenu(void);
// Destroys the menu and every popup it holds.
BOOL WINAPI DestroyMenu(HMENU hMenu);
BOOL WINAPI IsMenu(HMENU hMenu);
// The menu template named lpMenuName of the program's resources.
HMENU WINAPI LoadMenuA(HINSTANCE hInstance, LPCSTR lpMenuName);

// uIDNewItem is the command, or with MF_POPUP the popup's HMENU.
BOOL WINAPI AppendMenuA(HMENU hMenu, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL WINAPI InsertMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
BOOL WINAPI ModifyMenuA(HMENU hMenu, UINT uPosition, UINT uFlags, UINT_PTR uIDNewItem, LPCSTR lpNewItem);
// DeleteMenu destroys a popup the item holds; RemoveMenu keeps it.
BOOL WINAPI DeleteMenu(HMENU hMenu, UINT uPosition, UINT uFlags);
BOOL WINAPI RemoveMenu(HMENU hMenu, UINT uPosition, UINT uFlags);

HMENU WINAPI GetMenu(HWND hWnd);
// A window's old menu is not destroyed; the client area moves to make room.
BOOL WINAPI SetMenu(HWND hWnd, HMENU hMenu);
BOOL WINAPI DrawMenuBar(HWND hWnd);
HMENU WINAPI GetSubMenu(HMENU hMenu, int nPos);
int WINAPI GetMenuItemCount(HMENU hMenu);
// The command of an item; 0 for a separator, (UINT)-1 for a popup or no item.
UINT WINAPI GetMenuItemID(HMENU hMenu, int nPos);
// The item's MF_ flags; for a popup the count of its items in the high byte.
// (UINT)-1 when there is no such item.
UINT WINAPI GetMenuState(HMENU hMenu, UINT uId, UINT uFlags);
int WINAPI GetMenuStringA(HMENU hMenu, UINT uIDItem, LPSTR lpString, int cchMax, UINT flags);
// Both return the previous state (MF_CHECKED/MF_UNCHECKED; MF_ENABLED, MF_GRAYED
// or MF_DISABLED), or -1 when there is no such item.
DWORD WINAPI CheckMenuItem(HMENU hMenu, UINT uIDCheckItem, UINT uCheck);
BOOL WINAPI EnableMenuItem(HMENU hMenu, UINT uIDEnableItem, UINT uEnable);
BOOL WINAPI HiliteMenuItem(HWND hWnd, HMENU hMenu, UINT uIDHiliteItem, UINT uHilite);

// The window's system menu (a copy of its own, made on first use); bRevert
// destroys the copy and returns NULL.
HMENU WINAPI GetSystemMenu(HWND hWnd, BOOL bRevert);

// Shows a popup at a screen point and tracks it until an item is chosen or the
// menu is closed. With TPM_RETURNCMD the chosen command is returned (0 for
// none) and nothing is posted; otherwise TRUE, and the command is posted.
BOOL WINAPI TrackPopupMenu(HMENU hMenu, UINT uFlags, int x, int y, int nReserved, HWND hWnd,
                           const RECT* prcRect);

// ---------------------------------------------------------------------------
// Accelerators
// ---------------------------------------------------------------------------
#define FVIRTKEY TRUE
#define FNOINVERT 0x02
#define FSHIFT 0x04
#define FCONTROL 0x08
#define FALT 0x10

typedef struct tagACCEL {
    BYTE fVirt;
    WORD key;
    WORD cmd;
} ACCEL, *LPACCEL;

HACCEL WINAPI LoadAcceleratorsA(HINSTANCE hInstance, LPCSTR lpTableName);
HACCEL WINAPI CreateAcceleratorTableA(LPACCEL paccel, int cAccel);
BOOL WINAPI DestroyAcceleratorTable(HACCEL hAccel);
// A key message of the table becomes WM_COMMAND (notification code 1) sent to
// hWnd (WM_SYSCOMMAND for a system-menu command); non-zero when it did.
int WINAPI TranslateAcceleratorA(HWND hWnd, HACCEL hAccTable, LPMSG lpMsg);

#define LoadMenu LoadMenuA
#define AppendMenu AppendMenuA
#define InsertMenu InsertMenuA
#define ModifyMenu ModifyMenuA
#define GetMenuString GetMenuStringA
#define LoadAccelerators LoadAcceleratorsA
#define CreateAcceleratorTable CreateAcceleratorTableA
#define TranslateAccelerator TranslateAcceleratorA
