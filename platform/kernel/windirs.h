// The Windows and System directories, the core modules and the DOS environment,
// for the kernel's own files and the platform's tools.
#pragma once

#include <string>

namespace winplat::kernel {

// Where the Windows and System directories came from.
enum class WindowsDirSource {
    kSettings,  // [Directories] of winplat.ini
    kFound,     // the first \WINDOWS on the mapped drives
    kDefault,   // nothing found: C:\WINDOWS, which does not exist
};

struct WindowsDirectories {
    std::string windows;  // DOS path without a trailing backslash, e.g. C:\WINDOWS
    std::string system;   // e.g. C:\WINDOWS\SYSTEM
    WindowsDirSource windows_source = WindowsDirSource::kDefault;
    WindowsDirSource system_source = WindowsDirSource::kDefault;  // kFound: beside a found Windows
};

// Worked out afresh on each call from winplat.ini and the drives.
WindowsDirectories windows_directories();

// Directories a tool names for this process in place of [Directories] of
// winplat.ini (winplat::host::set_windows_directories); empty gives the
// settings back. Part of modules_reset.
void set_windows_directories(const std::string& windows, const std::string& system);

// True when a DOS path names an existing directory (or file) of a mapped drive.
bool dos_directory_exists(const std::string& dos_path);
bool dos_file_exists(const std::string& dos_path);

// Forgets the DOS environment block (part of modules_reset).
void environment_reset();

}  // namespace winplat::kernel
