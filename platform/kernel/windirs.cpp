// GetWindowsDirectory and GetSystemDirectory.
//
// [Directories] Windows= and System= of winplat.ini name them as DOS paths and
// are taken as written (upper case, in the DOS layer's canonical form when they
// exist), so a setting that names a missing directory shows as such rather than
// being replaced. Without Windows=, the Windows directory is the first \WINDOWS
// on the mapped drives in drive order; without System=, the System directory is
// the Windows directory's SYSTEM folder. When no drive has a \WINDOWS, the answer
// is C:\WINDOWS and C:\WINDOWS\SYSTEM, where Windows is set up by default: the
// calls never fail, and everything looked for there is simply not found.
#include "kernel/windirs.h"

#include <cstring>
#include <filesystem>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"
#include "kernel/kernel_internal.h"

namespace winplat::kernel {
namespace {

// Named by a tool in place of the settings; empty when not.
std::string g_named_windows;
std::string g_named_system;

std::string join_dos(const std::string& dir, const char* name)
{
    if (!dir.empty() && dir.back() == '\\')
        return dir + name;
    return dir + "\\" + name;
}

std::string strip_trailing_backslash(std::string p)
{
    while (p.size() > 3 && p.back() == '\\')
        p.pop_back();
    return p;
}

// A DOS path of the settings: absolute with a drive ("C:\..."), else ignored.
std::string normalize_setting(std::string v)
{
    size_t b = v.find_first_not_of(" \t");
    size_t e = v.find_last_not_of(" \t");
    v = b == std::string::npos ? std::string() : v.substr(b, e - b + 1);
    for (char& c : v)
        if (c == '/')
            c = '\\';
    AnsiUpper(v.data());
    if (v.size() < 3 || v[0] < 'A' || v[0] > 'Z' || v[1] != ':' || v[2] != '\\')
        return {};
    v = strip_trailing_backslash(v);
    std::string canonical;
    if (canonical_dos_path(v.c_str(), &canonical) == 0 && !canonical.empty())
        return strip_trailing_backslash(canonical);
    return v;
}

enum class Kind { kDirectory, kFile };

bool dos_path_exists(const std::string& dos_path, Kind kind)
{
    DosResolved r;
    if (dos_resolve(dos_path.c_str(), &r) != 0 || !r.exists)
        return false;
    return r.is_dir == (kind == Kind::kDirectory);
}

std::string canonical_or(const std::string& dos_path)
{
    std::string canonical;
    if (canonical_dos_path(dos_path.c_str(), &canonical) == 0 && !canonical.empty())
        return strip_trailing_backslash(canonical);
    return dos_path;
}

// Windows buffer rule: the length without the NUL when it fits, else the size
// needed with the NUL, and the buffer untouched.
UINT copy_out(const std::string& s, LPSTR buffer, UINT size)
{
    if (!buffer || size <= s.size())
        return static_cast<UINT>(s.size() + 1);
    std::memcpy(buffer, s.c_str(), s.size() + 1);
    return static_cast<UINT>(s.size());
}

}  // namespace

void set_windows_directories(const std::string& windows, const std::string& system)
{
    g_named_windows = windows;
    g_named_system = system;
}

bool dos_directory_exists(const std::string& dos_path) { return dos_path_exists(dos_path, Kind::kDirectory); }

bool dos_file_exists(const std::string& dos_path) { return dos_path_exists(dos_path, Kind::kFile); }

WindowsDirectories windows_directories()
{
    WindowsDirectories d;
    std::string windows = normalize_setting(
        g_named_windows.empty() ? platform_setting("Directories", "Windows", "") : g_named_windows);
    std::string system = normalize_setting(
        g_named_system.empty() ? platform_setting("Directories", "System", "") : g_named_system);
    if (!windows.empty()) {
        d.windows = windows;
        d.windows_source = WindowsDirSource::kSettings;
    } else {
        for (int drive = 0; drive < 26 && d.windows.empty(); ++drive) {
            if (!drive_mapped(drive))
                continue;
            std::string candidate = std::string(1, char('A' + drive)) + ":\\WINDOWS";
            if (dos_directory_exists(candidate)) {
                d.windows = canonical_or(candidate);
                d.windows_source = WindowsDirSource::kFound;
            }
        }
        if (d.windows.empty())
            d.windows = "C:\\WINDOWS";
    }
    if (!system.empty()) {
        d.system = system;
        d.system_source = WindowsDirSource::kSettings;
    } else {
        d.system = canonical_or(join_dos(d.windows, "SYSTEM"));
        d.system_source = d.windows_source;
    }
    return d;
}

}  // namespace winplat::kernel

UINT WINAPI GetWindowsDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return winplat::kernel::copy_out(winplat::kernel::windows_directories().windows, lpBuffer, uSize);
}

UINT WINAPI GetSystemDirectoryA(LPSTR lpBuffer, UINT uSize)
{
    return winplat::kernel::copy_out(winplat::kernel::windows_directories().system, lpBuffer, uSize);
}
