// The platform's answers to Linux-side tools (winplat/host.h), from the drive
// table, the settings and the Windows directory search.
#include <winplat/host.h>

#include <sys/stat.h>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"
#include "kernel/kernel_internal.h"
#include "kernel/windirs.h"

namespace winplat::host {
namespace {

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

WindowsDirectory directory(const std::string& dos_path, kernel::WindowsDirSource source)
{
    return WindowsDirectory{dos_path, source_of(source), kernel::dos_directory_exists(dos_path)};
}

}  // namespace

bool map_drive(int drive, const std::string& host_dir, UINT type)
{
    struct stat st {};
    if (drive < 0 || drive >= kernel::kDriveCount || host_dir.empty() || stat(host_dir.c_str(), &st) != 0 ||
        !S_ISDIR(st.st_mode))
        return false;
    kernel::dos_map_drive(drive, host_dir, type);
    return kernel::drive_mapped(drive);
}

std::string settings_directory() { return kernel::settings_directory(); }

std::string drive_host_folder(int drive) { return kernel::drive_host_root(drive); }

WindowsDirectories windows_directories()
{
    kernel::WindowsDirectories dirs = kernel::windows_directories();
    return WindowsDirectories{directory(dirs.windows, dirs.windows_source), directory(dirs.system, dirs.system_source)};
}

}  // namespace winplat::host
