// What a Linux-side tool of the project may ask of the platform beyond the
// Windows API: map a drive to a host folder, where the settings live, which host
// folder a drive shows, and where the Windows directories were found. Programs
// written as Windows programs do not include this header.
#pragma once

#include <string>
#include <vector>

#include <winplat/types.h>

namespace winplat::host {

// Maps drive (0 = A:) to a host directory with a drive type (DRIVE_FIXED ...),
// in place of what winplat.ini or the search found for it; or, read-only, to a
// disk image or archive file (FAT12/FAT16 images, ISO 9660 images, ZIP, 7-Zip,
// cabinet and tar files). False when there is no such directory or the file
// cannot be read as a drive, with the reason in *error when it is given.
// A relative path is taken from the current directory.
// With Expand::kYes the drive's files compressed for setup (SZDD, KWAJ:
// COMMDLG.DL_) show under their expanded names with their expanded contents,
// and the drive, a folder too, is read-only.
enum class Expand { kNo, kYes };
bool map_drive(int drive, const std::string& host_path, UINT type, std::string* error = nullptr,
               Expand expand = Expand::kNo);

// The settings directory: $WINPLAT_HOME, else $XDG_CONFIG_HOME/winplat, else
// ~/.config/winplat.
std::string settings_directory();

// The host folder drive (0 = A:) shows; empty when the drive is not mapped.
std::string drive_host_folder(int drive);

// An entry of [Drives] in winplat.ini that maps nothing: its key (the letter,
// or whatever stood in its place), the path it names and why it failed
// ("no such directory or file", "access denied", the image's own reason ...).
struct UnmappedDrive {
    std::string key;
    std::string path;
    std::string reason;
};
// Every such entry, in the order of the file; empty when all were mapped.
std::vector<UnmappedDrive> unmapped_drives();

// What an image or archive drive holds but does not show (a member whose path
// leads out of the archive, a second member of one path), one line each;
// empty for a folder or an unmapped drive.
std::vector<std::string> drive_notes(int drive);

// Where a Windows directory came from.
enum class DirectorySource {
    kSettings,  // [Directories] of winplat.ini
    kFound,     // found on the mapped drives
    kDefault,   // nothing found: the default, which may not exist
};

struct WindowsDirectory {
    std::string dos_path;  // without a trailing backslash, e.g. C:\WINDOWS
    DirectorySource source = DirectorySource::kDefault;
    bool exists = false;   // the path names an existing directory of a mapped drive
};

struct WindowsDirectories {
    WindowsDirectory windows;
    WindowsDirectory system;
};

// Worked out afresh on each call from winplat.ini and the drives.
WindowsDirectories windows_directories();

// Names the Windows and System directories (DOS paths such as C:\WINDOWS) for
// this process, in place of [Directories] of winplat.ini, as if set there;
// empty strings give the settings back.
void set_windows_directories(const std::string& windows, const std::string& system);

}  // namespace winplat::host
