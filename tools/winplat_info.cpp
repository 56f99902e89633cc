// winplat-info: prints what the platform makes of this machine, so that a user can
// check the drive mapping and settings before starting a program.
#include <cstdio>
#include <cstring>

#include <windows.h>

#include "kernel/dos_paths.h"
#include "kernel/kernel_internal.h"
#include "kernel/windirs.h"

namespace {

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

const char* source_name(winplat::kernel::WindowsDirSource source)
{
    switch (source) {
    case winplat::kernel::WindowsDirSource::kSettings:
        return "from winplat.ini";
    case winplat::kernel::WindowsDirSource::kFound:
        return "found on the drives";
    case winplat::kernel::WindowsDirSource::kDefault:
        return "no \\WINDOWS on any drive";
    }
    return "";
}

void print_directory(const char* label, const std::string& dos_path, winplat::kernel::WindowsDirSource source)
{
    bool exists = winplat::kernel::dos_directory_exists(dos_path);
    std::printf("  %-8s %s  (%s%s)\n", label, dos_path.c_str(), source_name(source), exists ? "" : "; missing");
}

}  // namespace

int main()
{
    namespace k = winplat::kernel;

    std::printf("Settings directory: %s\n", k::settings_directory().c_str());

    std::printf("Drives:\n");
    int mapped = 0;
    for (int drive = 0; drive < 26; ++drive) {
        if (!k::drive_mapped(drive))
            continue;
        ++mapped;
        std::printf("  %c:  %-9s %s\n", 'A' + drive, drive_type_name(GetDriveType(drive)),
                    k::drive_host_root(drive).c_str());
    }
    if (mapped == 0)
        std::printf("  (none)\n");

    k::WindowsDirectories dirs = k::windows_directories();
    std::printf("Windows directories:\n");
    print_directory("Windows", dirs.windows, dirs.windows_source);
    print_directory("System", dirs.system, dirs.system_source);

    std::printf("Core modules:\n");
    for (const char* name : {"KERNEL", "USER", "GDI", "DISPLAY", "KEYBOARD", "MOUSE", "SYSTEM"}) {
        HINSTANCE h = LoadLibrary(name);
        auto value = reinterpret_cast<uintptr_t>(h);
        if (value < 32) {
            std::printf("  %-8s not loaded (error %u: no such file)\n", name, unsigned(value));
            continue;
        }
        char file[256];
        GetModuleFileName(h, file, sizeof file);
        std::printf("  %-8s %s\n", name, file);
        FreeLibrary(h);
    }

    char path[1024];
    DWORD n = GetEnvironmentVariable("PATH", path, sizeof path);
    if (n == 0)
        std::printf("DOS PATH: (not set)\n");
    else if (n >= sizeof path)
        std::printf("DOS PATH: (%lu characters)\n", static_cast<unsigned long>(n - 1));
    else
        std::printf("DOS PATH: %s\n", path);
    return 0;
}
