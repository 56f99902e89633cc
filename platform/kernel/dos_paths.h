// DOS paths of the mapped drives, for the kernel's own use (modules, Windows
// directories, AUTOEXEC.BAT, OpenFile). Implemented with the drive table.
#pragma once

#include <string>

namespace winplat::kernel {

// True when drive (0 = A) is mapped to a host directory.
bool drive_mapped(int drive);

// Host directory of a mapped drive's root, empty when the drive is not mapped.
std::string drive_host_root(int drive);

// Resolves a DOS path (absolute "C:\DIR\FILE.EXT", drive-relative "C:FILE", rooted
// "\DIR" or relative to the current directory of the current drive) to the host
// path it names, matching letters and names without regard to case and mapping 8.3
// aliases back to host names. The last component need not exist when
// must_exist is false. Returns 0, or the DOS error: 2 (file not found), 3 (path
// not found, also for any path the DOS layer does not accept: "..", host-absolute
// parts, control characters, over-long names), 15 (invalid drive), 5 (access
// denied: a missing last name is taken on the host by an entry DOS does not show,
// such as a link out of the drive). ".." is applied within the path; above the
// drive's root it gives 3.
int resolve_dos_path(const char* dos_path, bool must_exist, std::string* host_path);

// The canonical DOS form of a path ("C:\WINDOWS\SYSTEM\KRNL386.EXE"): upper case,
// absolute, with the 8.3 names the DOS layer shows. Returns 0 or a DOS error.
int canonical_dos_path(const char* dos_path, std::string* out);

}  // namespace winplat::kernel
