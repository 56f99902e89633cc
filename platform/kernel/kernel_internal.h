// What the kernel's files share with each other and with the other layers.
#pragma once

#include <string>

#include <winplat/types.h>

namespace winplat::kernel {

// s without the given blank characters at either end.
inline std::string trim(const std::string& s, const char* blanks = " \t")
{
    size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos)
        return {};
    size_t e = s.find_last_not_of(blanks);
    return s.substr(b, e - b + 1);
}

// The settings directory: $WINPLAT_HOME, else $XDG_CONFIG_HOME/winplat, else
// ~/.config/winplat. Created on first use.
std::string settings_directory();

// Full host path of the platform's own settings file, winplat.ini.
std::string platform_ini_path();

// A value of winplat.ini, or fallback when the key is missing.
std::string platform_setting(const char* section, const char* key, const char* fallback);

// Values of WIN.INI that the system supplies while the file has none of its own:
// a provider answers for one section and key, true with the value. The print layer
// supplies [windows] device= from the CUPS default destination.
using WinIniProvider = bool (*)(std::string* value);
void set_win_ini_provider(const char* section, const char* key, WinIniProvider provider);

// The running program's instance handle, from the same table as the core
// modules' handles, so the two never collide. GetModuleFileName gives its module
// name with ".EXE" (the program is no file of a mapped drive).
HINSTANCE program_instance();
void set_program_name(const char* name);

// The folder of the running executable, ending in '/', or empty when it is not
// known. Files installed beside the programs are looked up from there.
std::string executable_folder();

// The failure injection of winplat::test::fail_nth_allocation: counts one
// allocation and tells whether it is the one to fail. The memory calls and the
// user layer's own records that may run out of memory ask it.
bool allocation_fails();

// Each kernel file forgets its state (used by winplat::test::reset_kernel).
void memory_reset();
void profile_reset();
void drives_reset();
void modules_reset();

}  // namespace winplat::kernel
