// The engine's part of a scan run, and the text of its error codes: what the
// shell's scan run and kelvane-report both call.
#pragma once

#include <windows.h>

// Sets scanActive, walks the drives of the DriveList and, when the walk
// succeeds, screens the files it found. Returns 0 or the first error code
// (-1 when scanActive was cleared). scanActive stays set: the caller reports an
// error while the store is still off limits, then clears it.
short ScanInventory(HWND mainWindow);

// The text shown for a non-zero code: string -code of the program's string
// table for a program error, string code + 16 for a DOS error; when the table
// has no such string, "Error number: " and that string id. Always
// NUL-terminated within size bytes.
void ErrorText(HINSTANCE instance, short code, LPSTR buffer, int size);

// Frees the record store and the tables of module resolution (program end).
void ReleaseEngineMemory(void);
