// Modules: LoadLibrary, GetModuleHandle, GetModuleFileName and FreeLibrary for
// the seven core modules of Windows.
//
// The platform runs no Windows code, so the only modules are the core ones, and
// each stands for the file that Windows 3.1 would have loaded for it: KERNEL is
// KRNL386.EXE, KRNL286.EXE or KERNEL.EXE of the System directory, whichever
// exists first in that order; USER and GDI are USER.EXE and GDI.EXE there; the
// drivers DISPLAY, KEYBOARD, MOUSE and SYSTEM are the files named by the
// display.drv, keyboard.drv, mouse.drv and system.drv keys of [boot] in the
// Windows directory's SYSTEM.INI (a bare file name lies in the System directory).
// A core module whose file does not exist, and every other name, fails with DOS
// error 2, which LoadLibrary returns as a value below 32.
//
// Core modules are always loaded on Windows: once a module's file has been found
// it keeps its instance handle, LoadLibrary counts up, FreeLibrary counts down
// and never unloads it. The handles are 32 and up.
#include "kernel/kernel_internal.h"

#include <array>
#include <cstring>
#include <memory>

#include <unistd.h>

#include <windows.h>

#include "kernel/dos_paths.h"
#include "kernel/handle_table.h"
#include "kernel/windirs.h"

namespace winplat::kernel {
namespace {

constexpr int kFileNotFound = 2;

struct CoreModule {
    const char* name;
    const char* boot_key;    // SYSTEM.INI [boot] key of a driver, or nullptr
    const char* files[3];    // candidate files in the System directory, or nullptr
};

const CoreModule kCoreModules[] = {
    {"KERNEL", nullptr, {"KRNL386.EXE", "KRNL286.EXE", "KERNEL.EXE"}},
    {"USER", nullptr, {"USER.EXE", nullptr, nullptr}},
    {"GDI", nullptr, {"GDI.EXE", nullptr, nullptr}},
    {"DISPLAY", "display.drv", {}},
    {"KEYBOARD", "keyboard.drv", {}},
    {"MOUSE", "mouse.drv", {}},
    {"SYSTEM", "system.drv", {}},
};
constexpr size_t kCoreCount = std::size(kCoreModules);

struct LoadedModule {
    size_t core;       // index into kCoreModules; kCoreCount for the program itself
    std::string path;  // canonical DOS path of its file
    unsigned usage;    // 1 for the system's own reference, plus LoadLibrary calls
};

HandleTable<LoadedModule, 12, 32> modules;
std::array<uint32_t, kCoreCount> loaded{};  // handle of each core module once loaded
uint32_t program = 0;                       // the running program's own instance
std::string program_name = "PROGRAM";       // its module name, upper case

std::string upper(std::string s)
{
    AnsiUpper(s.data());
    return s;
}

// The driver file that SYSTEM.INI names for a [boot] key, as a DOS path.
std::string boot_driver(const WindowsDirectories& dirs, const char* key)
{
    std::string ini_host;
    if (resolve_dos_path((dirs.windows + "\\SYSTEM.INI").c_str(), true, &ini_host) != 0)
        return {};
    char value[260];
    GetPrivateProfileStringA("boot", key, "", value, sizeof value, ini_host.c_str());
    std::string file = upper(trim(value));
    if (file.empty())
        return {};
    if (file.find_first_of("\\:") != std::string::npos)
        return file;
    return dirs.system + "\\" + file;
}

// Finds the file of a core module; 0 and its canonical DOS path, or a DOS error.
int locate(size_t core, std::string* path)
{
    const CoreModule& m = kCoreModules[core];
    WindowsDirectories dirs = windows_directories();
    if (m.boot_key) {
        std::string file = boot_driver(dirs, m.boot_key);
        if (file.empty() || !dos_file_exists(file))
            return kFileNotFound;
        return canonical_dos_path(file.c_str(), path) == 0 ? 0 : kFileNotFound;
    }
    for (const char* name : m.files) {
        if (!name)
            break;
        std::string file = dirs.system + "\\" + name;
        if (dos_file_exists(file))
            return canonical_dos_path(file.c_str(), path) == 0 ? 0 : kFileNotFound;
    }
    return kFileNotFound;
}

// The handle of a core module, loading it on first use; 0 and the DOS error in
// *error when its file is missing.
uint32_t load_core(size_t core, int* error)
{
    if (modules.get(loaded[core]))
        return loaded[core];
    std::string path;
    int rc = locate(core, &path);
    if (rc != 0) {
        *error = rc;
        return 0;
    }
    loaded[core] = modules.add(std::make_unique<LoadedModule>(LoadedModule{core, path, 1}));
    if (loaded[core] == 0)
        *error = kFileNotFound;
    return loaded[core];
}

std::string last_component(const std::string& path)
{
    size_t slash = path.find_last_of("\\:");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Which core module a name given to LoadLibrary or GetModuleHandle means: a
// module name ("USER"), a file name with its extension ("KRNL386.EXE"), or a
// full DOS path of the module's file. kCoreCount when none.
size_t find_core(const char* name, int* error)
{
    *error = kFileNotFound;
    if (!name)
        return kCoreCount;
    std::string wanted = upper(trim(name));
    if (wanted.empty())
        return kCoreCount;
    bool is_path = wanted.find_first_of("\\:/") != std::string::npos;
    bool has_extension = last_component(wanted).find('.') != std::string::npos;
    if (!is_path && !has_extension) {
        for (size_t i = 0; i < kCoreCount; ++i)
            if (wanted == kCoreModules[i].name)
                return i;
        return kCoreCount;
    }
    std::string canonical;
    if (is_path && canonical_dos_path(wanted.c_str(), &canonical) != 0)
        return kCoreCount;
    for (size_t i = 0; i < kCoreCount; ++i) {
        std::string path;
        if (locate(i, &path) != 0)
            continue;
        if (is_path ? path == canonical : last_component(path) == wanted)
            return i;
    }
    return kCoreCount;
}

}  // namespace

void set_program_name(const char* name)
{
    std::string n = upper(trim(name ? name : ""));
    if (n.empty())
        return;
    program_name = n.substr(0, 8);
    if (LoadedModule* m = modules.get(program))
        m->path = program_name + ".EXE";
}

HINSTANCE program_instance()
{
    if (!modules.get(program))
        program = modules.add(std::make_unique<LoadedModule>(LoadedModule{kCoreCount, program_name + ".EXE", 1}));
    return make_handle<HINSTANCE>(program);
}

void modules_reset()
{
    modules.clear();
    loaded.fill(0);
    program = 0;
    // The DOS environment is read with the modules' settings; it goes with them.
    environment_reset();
    set_windows_directories("", "");
}

std::string executable_folder()
{
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return {};
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/') + 1);
    return dir;
}

}  // namespace winplat::kernel

using winplat::handle_value;
using winplat::make_handle;
using namespace winplat::kernel;

HINSTANCE WINAPI LoadLibraryA(LPCSTR lpLibFileName)
{
    int error = kFileNotFound;
    size_t core = find_core(lpLibFileName, &error);
    if (core == kCoreCount)
        return make_handle<HINSTANCE>(static_cast<uint32_t>(error));
    uint32_t h = load_core(core, &error);
    if (h == 0)
        return make_handle<HINSTANCE>(static_cast<uint32_t>(error));
    LoadedModule* m = modules.get(h);
    if (m->usage < ~0u)
        ++m->usage;
    return make_handle<HINSTANCE>(h);
}

BOOL WINAPI FreeLibrary(HINSTANCE hLibModule)
{
    LoadedModule* m = modules.get(handle_value(hLibModule));
    if (!m || m->core == kCoreCount)
        return FALSE;
    if (m->usage > 1)
        --m->usage;
    return TRUE;
}

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName)
{
    if (!lpModuleName)
        return program_instance();
    int error = 0;
    size_t core = find_core(lpModuleName, &error);
    if (core == kCoreCount)
        return nullptr;
    return make_handle<HMODULE>(load_core(core, &error));
}

// Copies at most nSize - 1 characters and a NUL; returns the number copied.
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize)
{
    const LoadedModule* m = modules.get(handle_value(hModule));
    if (!m || !lpFilename || nSize == 0)
        return 0;
    size_t n = std::min<size_t>(m->path.size(), nSize - 1);
    std::memcpy(lpFilename, m->path.data(), n);
    lpFilename[n] = '\0';
    return static_cast<DWORD>(n);
}
