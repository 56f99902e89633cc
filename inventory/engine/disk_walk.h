// The disk walk: every drive of the DriveList walked through the DOS find
// services into the record store, with progress in the status bar.
#pragma once

#include <windows.h>

#include "engine/record_store.h"

// ---------------------------------------------------------------------------
// Walk state, shared with the screening's progress display
// ---------------------------------------------------------------------------
extern char walkPath[256];      // the directory being searched, relative to the drive, plus "\*.*"
extern char statusText[80];     // the text of status-bar field 0 while the engine runs
extern char* numberPosition;    // where numbers are written into statusText
extern short progressCount;     // folder entries seen in this scan ("." and ".." included)
extern short lastShownProgress; // the progress value shown last; never reset

// Writes value in decimal at buffer (a leading minus for negative values),
// NUL-terminated, and returns the position of the NUL.
char* WriteDecimal(char* buffer, short value);

// Frees the previous store and walks count drives of drives (letter in the low
// byte). 0, -1 stopped, -2 memory, -3 too many files, or a DOS error number.
short ScanDrives(HWND mainWindow, WORD count, const WORD* drives);

// Adds the drive record for letter below root and walks the drive's root.
// 18 when it ran to its end, else -1, -2, -3 or a DOS error.
short ScanDrive(HWND mainWindow, RecordRef root, char letter);

// Walks the directory walkPath names, whose record is folder. 18 when its
// entries ran out, else -1, -2, -3 or the DOS error that stopped it.
short WalkDirectory(HWND mainWindow, RecordRef folder);
