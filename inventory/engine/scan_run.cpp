// The engine's part of a scan run and the texts of its error codes.
#include "engine/scan_run.h"

#include <cstdio>

#include "engine/disk_walk.h"
#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "engine/screening.h"
#include "kelvane_state.h"

short ScanInventory(HWND mainWindow)
{
    scanActive = 1;
    short code = ScanDrives(mainWindow, driveCount, DriveList);
    if (code == 0)
        code = ScreenFiles(mainWindow);
    return code;
}

void ErrorText(HINSTANCE instance, short code, LPSTR buffer, int size)
{
    if (size <= 0)
        return;
    // Negative codes are numbered by their magnitude, DOS errors from 17.
    int id = code > 0 ? code + 16 : -code;
    if (LoadString(instance, static_cast<UINT>(id), buffer, size) <= 0)
        std::snprintf(buffer, static_cast<size_t>(size), "Error number: %d", id);
}

void ReleaseEngineMemory(void)
{
    // The arena chain, then the RecordIndex, then the tables of module resolution.
    ReleaseRecordStore();
    FreeModuleTables();
}
