// Kelvane's modal dialogs: Scan Disks, Select Disks, File Information and
// About, and the date and attribute texts of File Information. The commands
// that open them are declared with the CommandTable in shell/kelvane.h.
#pragma once

#include <windows.h>

// Dialog procedures, exported under these names.
INT_PTR CALLBACK SCANDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SELDISKSDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK FILEINFODLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK ABOUTDLGPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Room for the Scan dialog's drive text with all 26 drives: a 60-character
// prefix, 3 characters a drive and the NUL.
#define DRIVE_TEXT_BYTES (60 + 3 * 26 + 1)

// The drive text of the Scan dialog for the DriveList as it stands.
void BuildDriveText(char* text);

// DOS packed date and time as "MM-DD-YYYY    hh:mmx" (20 characters, x 'a'
// or 'p'), or "" for the date 0xFFFF. text holds at least 21 bytes.
void FormatDateTime(WORD date, WORD time, char* text);

// The DOS attribute byte as "rash" with '-' for each bit not set. text holds
// at least 5 bytes.
void FormatAttributes(BYTE attrib, char* text);
