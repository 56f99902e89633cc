// Resources: finding and loading the data compiled from a program's resource
// script, and its string table.
#pragma once

#include <winplat/types.h>

// Predefined resource types.
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_FONTDIR MAKEINTRESOURCE(7)
#define RT_FONT MAKEINTRESOURCE(8)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define RT_RCDATA MAKEINTRESOURCE(10)
#define RT_MESSAGETABLE MAKEINTRESOURCE(11)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#define RT_VERSION MAKEINTRESOURCE(16)

// Names and types are MAKEINTRESOURCE ordinals, "#123" or names (matched without
// regard to case). Every instance handle of the program, and NULL, names the
// program's own resources.
HRSRC WINAPI FindResourceA(HMODULE hModule, LPCSTR lpName, LPCSTR lpType);
// A global memory block holding a copy of the resource; loading it again gives the
// same block until it is freed as often as it was loaded.
HGLOBAL WINAPI LoadResource(HMODULE hModule, HRSRC hResInfo);
LPVOID WINAPI LockResource(HGLOBAL hResData);
DWORD WINAPI SizeofResource(HMODULE hModule, HRSRC hResInfo);
// FALSE (0) when the block was freed or its load count lowered, TRUE for a handle
// that LoadResource did not give.
BOOL WINAPI FreeResource(HGLOBAL hResData);
#define UnlockResource(hResData) GlobalUnlock(hResData)

// Copies string uID of the string table, cut to cchBufferMax - 1 characters and
// NUL-terminated; returns the number of characters copied, 0 when there is no
// such string (or no room for any).
int WINAPI LoadStringA(HINSTANCE hInstance, UINT uID, LPSTR lpBuffer, int cchBufferMax);

// Hands the platform the program's compiled resource set: the source that
// winplat-rc generates from the program's resource script calls it once, before
// main. FALSE for a damaged set or one handed over before.
BOOL winplat_register_resources(const unsigned char* data, size_t size);

#define FindResource FindResourceA
#define LoadString LoadStringA
