// Select disk, get current disk, change directory, get current directory.
#include <algorithm>
#include <cstring>

#include <windows.h>

#include "kernel/dos_internal.h"

namespace wk = winplat::kernel;

int WINAPI DosSelectDisk(int nDrive)
{
    wk::dos_set_current_drive(nDrive);  // an unmapped drive leaves the current one
    return wk::dos_logical_drives();
}

int WINAPI DosGetCurrentDisk(void) { return wk::dos_current_drive(); }

int WINAPI DosChangeDirectory(LPCSTR lpPath)
{
    wk::DosPathParts parts;
    int rc = wk::dos_split_path(lpPath, &parts);
    if (rc == 0)
        rc = wk::dos_fold_dots(&parts);
    // The last name must be a directory too, so it joins the others: "C:\A\B" arrives as dirs {A}
    // and last "B".
    if (rc == 0 && !parts.last.empty()) {
        std::string name;
        if (!wk::dos_parse_name(parts.last, &name))
            return 3;
        parts.dirs.push_back(std::move(name));
    }
    // Nothing is stored until this walk succeeds, so a failed change keeps the old directory.
    if (rc == 0)
        rc = wk::dos_walk_dirs(parts, wk::DosFreshness::kCachedOk, nullptr, nullptr, nullptr);
    // An unmapped drive's 15 also becomes 3 here.
    if (rc != 0)
        return rc == 5 ? 5 : 3;
    std::string cwd;
    for (const std::string& d : parts.dirs) {
        if (!cwd.empty())
            cwd += '\\';
        cwd += d;
    }
    // Changes the directory of the drive the path names, without selecting that drive.
    wk::dos_drive(parts.drive)->cwd = std::move(cwd);
    return 0;
}

int WINAPI DosGetCurrentDirectory(int nDrive, LPSTR lpBuffer64)
{
    // Drives count from 1 here, unlike in DosSelectDisk: 3 gives index 2, C.
    int drive = nDrive == 0 ? wk::dos_current_drive() : nDrive - 1;
    const wk::DosDrive* d = wk::dos_drive(drive);
    if (!d || !lpBuffer64)
        return 15;
    // At most 63 bytes, so the NUL still fits the caller's 64.
    size_t n = std::min(d->cwd.size(), wk::kMaxDirPath);
    std::memcpy(lpBuffer64, d->cwd.data(), n);
    lpBuffer64[n] = 0;
    return 0;
}
