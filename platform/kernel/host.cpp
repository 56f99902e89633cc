// The platform's answers to Linux-side tools (winplat/host.h), from the drive
// table, the settings and the Windows directory search.
#include <winplat/host.h>

#include <climits>

#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"
#include "kernel/kernel_internal.h"
#include "kernel/windirs.h"

namespace winplat::host {
namespace {

// The public and kernel enums are converted case by case, so neither depends on the other's
// numeric values; a value outside the three cases also comes out as kDefault.
DirectorySource source_of(kernel::WindowsDirSource source)
{
    switch (source) {
    case kernel::WindowsDirSource::kSettings:
        return DirectorySource::kSettings;
    case kernel::WindowsDirSource::kFound:
        return DirectorySource::kFound;
    case kernel::WindowsDirSource::kDefault:
        break;
    }
    return DirectorySource::kDefault;
}

// Existence is checked when the answer is built, so a directory that is configured but absent is
// still reported, with its path and source.
WindowsDirectory directory(const std::string& dos_path, kernel::WindowsDirSource source)
{
    return WindowsDirectory{dos_path, source_of(source), kernel::dos_directory_exists(dos_path)};
}

}  // namespace

// Returns whether the drive was mapped. The file type picks the route: a regular file is mapped as
// an image, a directory as a folder.
bool map_drive(int drive, const std::string& given_path, UINT type, std::string* error, Expand expand)
{
    // A relative path names a place below the current directory, as a path on
    // a command line does.
    std::string host_path = given_path;
    // An empty path stays empty so that it is refused below instead of mapping the current
    // directory.
    if (!host_path.empty() && host_path[0] != '/') {
        char cwd[PATH_MAX];
        // cwd[1] is zero only for the root: "/" and "img" give "/img", while "/home" and "img"
        // give "/home/img". If getcwd fails, the path stays relative.
        if (getcwd(cwd, sizeof cwd))
            host_path = std::string(cwd) + (cwd[1] ? "/" : "") + host_path;
    }
    std::string reason;
    auto inner = expand == Expand::kYes ? kernel::Expand::kYes : kernel::Expand::kNo;
    struct stat st {};
    bool mapped = false;
    // stat follows symbolic links, so a link counts as what it points to.
    if (drive < 0 || drive >= kernel::kDriveCount) {
        reason = "no such drive letter";
    } else if (host_path.empty() || stat(host_path.c_str(), &st) != 0) {
        reason = "no such directory or file";
    } else if (S_ISREG(st.st_mode)) {
        mapped = kernel::dos_map_image(drive, host_path, type, inner, &reason);
    } else if (S_ISDIR(st.st_mode)) {
        mapped = kernel::dos_map_drive(drive, host_path, type, inner, &reason);
    } else {
        reason = "neither a directory nor a file";
    }
    // Written on success too, replacing the caller's old text; the return value tells the outcome.
    if (error)
        *error = reason;
    return mapped;
}

std::string settings_directory() { return kernel::settings_directory(); }

std::string drive_host_folder(int drive) { return kernel::drive_host_root(drive); }

std::vector<UnmappedDrive> unmapped_drives()
{
    std::vector<UnmappedDrive> out;
    for (const kernel::UnmappedDrive& u : kernel::dos_unmapped_drives())
        out.push_back(UnmappedDrive{u.key, u.path, u.reason});
    return out;
}

std::vector<std::string> drive_notes(int drive)
{
    // The range is checked before the lookup; -1, an unmapped drive or one without a volume gives
    // an empty list.
    const kernel::DosDrive* d = drive >= 0 && drive < kernel::kDriveCount ? kernel::dos_drive(drive) : nullptr;
    return d && d->volume ? d->volume->notes() : std::vector<std::string>{};
}

WindowsDirectories windows_directories()
{
    kernel::WindowsDirectories dirs = kernel::windows_directories();
    return WindowsDirectories{directory(dirs.windows, dirs.windows_source), directory(dirs.system, dirs.system_source)};
}

void set_windows_directories(const std::string& windows, const std::string& system)
{
    // The qualifier matters: without it this function would call itself.
    kernel::set_windows_directories(windows, system);
}

}  // namespace winplat::host
