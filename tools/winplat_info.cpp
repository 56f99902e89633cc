// winplat-info: prints what the platform makes of this machine, so that a user can
// check the drive mapping and settings before starting a program.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <windows.h>

#include <winplat/host.h>

#include "common/standard_options.h"

namespace {

// Values without a case of their own, among them those for a drive whose type cannot be told, come
// out as "unknown".
const char* drive_type_name(UINT type)
{
    switch (type) {
    case DRIVE_REMOVABLE:
        return "removable";
    case DRIVE_FIXED:
        return "fixed";
    case DRIVE_REMOTE:
        return "remote";
    case DRIVE_CDROM:
        return "cdrom";
    case DRIVE_RAMDISK:
        return "ramdisk";
    default:
        return "unknown";
    }
}

// The switch has no default, so a compiler that warns about unhandled enumerators can point here
// when DirectorySource grows; the empty string after it covers a value outside the enumeration.
const char* source_name(winplat::host::DirectorySource source)
{
    switch (source) {
    case winplat::host::DirectorySource::kSettings:
        return "from winplat.ini";
    case winplat::host::DirectorySource::kFound:
        return "found on the drives";
    case winplat::host::DirectorySource::kDefault:
        return "no \\WINDOWS on any drive";
    }
    return "";
}

// The remark in parentheses joins where the path came from with whether it exists, for example
// "(no \WINDOWS on any drive; missing)".
void print_directory(const char* label, const winplat::host::WindowsDirectory& dir)
{
    std::printf("  %-8s %s  (%s%s)\n", label, dir.dos_path.c_str(), source_name(dir.source),
                dir.exists ? "" : "; missing");
}

constexpr winplat_tools::ToolAbout kAbout = {
    "winplat-info",
    "usage: winplat-info\n"
    "Prints what the platform makes of this machine: the settings directory, the drives,\n"
    "the Windows directories, the core modules and the DOS environment.\n"
    "\n"
    "  --help             print this text\n"
    "  --version          print the version\n"};

}  // namespace

// Standard options are answered first, so any argument still present afterwards is a usage error
// with status 2. The report itself ends with 0 even when drives or modules are missing, because
// those are findings and not failures.
int main(int argc, char** argv)
{
    if (winplat_tools::answer_standard_option(argc, argv, kAbout))
        return 0;
    if (argc > 1) {
        std::fprintf(stderr, "usage: winplat-info\n");
        return 2;
    }
    namespace host = winplat::host;

    std::printf("Settings directory: %s\n", host::settings_directory().c_str());

    std::printf("Drives:\n");
    int mapped = 0;
    // Drives are numbered from 0 for A, so 2 prints as C. An empty host folder means the letter is
    // not mapped, and it is skipped without being counted.
    for (int drive = 0; drive < 26; ++drive) {
        std::string folder = host::drive_host_folder(drive);
        if (folder.empty())
            continue;
        ++mapped;
        std::printf("  %c:  %-9s %s\n", 'A' + drive, drive_type_name(GetDriveType(drive)),
                    folder.c_str());
    }
    if (mapped == 0)
        std::printf("  (none)\n");
    std::vector<host::UnmappedDrive> unmapped = host::unmapped_drives();
    // The heading is printed only when there is an entry to go under it.
    if (!unmapped.empty()) {
        std::printf("Not mapped (from [Drives] of winplat.ini):\n");
        for (const host::UnmappedDrive& u : unmapped)
            std::printf("  %s:  %s  (%s)\n", u.key.c_str(), u.path.c_str(), u.reason.c_str());
    }

    host::WindowsDirectories dirs = host::windows_directories();
    std::printf("Windows directories:\n");
    print_directory("Windows", dirs.windows);
    print_directory("System", dirs.system);

    std::printf("Core modules:\n");
    for (const char* name : {"KERNEL", "USER", "GDI", "DISPLAY", "KEYBOARD", "MOUSE", "SYSTEM"}) {
        HINSTANCE h = LoadLibrary(name);
        // LoadLibrary reports failure as a value below 32 that is an error code and not a handle,
        // so the result is compared as an integer before anything uses it as a module.
        auto value = reinterpret_cast<uintptr_t>(h);
        if (value < 32) {
            std::printf("  %-8s not loaded (error %u: no such file)\n", name, unsigned(value));
            continue;
        }
        char file[256];
        // The file name is asked for while the module is still held; FreeLibrary then gives back
        // the reference taken by LoadLibrary, and the handle must not be used after that.
        GetModuleFileName(h, file, sizeof file);
        std::printf("  %-8s %s\n", name, file);
        FreeLibrary(h);
    }

    char path[1024];
    // The result has two meanings. When the value fits, it is the length without the terminator,
    // at most 1023 here; when it does not, it is the size needed with the terminator. A PATH of
    // 1024 characters therefore gives 1025, and n - 1 prints 1024 in place of the text, which was
    // not copied.
    DWORD n = GetEnvironmentVariable("PATH", path, sizeof path);
    if (n == 0)
        std::printf("DOS PATH: (not set)\n");
    else if (n >= sizeof path)
        std::printf("DOS PATH: (%lu characters)\n", static_cast<unsigned long>(n - 1));
    else
        std::printf("DOS PATH: %s\n", path);
    return 0;
}
