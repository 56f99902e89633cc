// The executable header reader: what the store needs to know of one file
// (Windows or OS/2, program or library, module name) and the names of the
// modules it imports, each handed to ResolveReference.
#pragma once

#include <windows.h>

// Size of each of the two reading windows over the module-reference table and
// the names behind it.
#define EXE_WINDOW_SIZE 4096

// Opens a NUL-terminated DOS path with OpenFile and the given mode. Returns the
// file handle, or 0 when the file could not be opened; *errorOut receives the
// DOS error number from the OFSTRUCT (0 on success).
HFILE OpenFileChecked(LPCSTR path, UINT mode, WORD* errorOut);

// Reads the header of file record recordNumber and rewrites its kind,
// moduleName and missingCount; each import goes to ResolveReference with pass
// (0: first pass and reads on demand, 1: second pass). 0 when done (also for
// files that are no new-format executable), -10 when the file cannot be
// opened, -2 when a reading window cannot be allocated.
short ReadExeHeader(WORD recordNumber, WORD pass);
