// Settings files with Windows INI rules.
#include "kernel/kernel_internal.h"

#include <cstdlib>
#include <filesystem>

#include <windows.h>

namespace fs = std::filesystem;

namespace winplat::kernel {

std::string settings_directory()
{
    std::string dir;
    if (const char* home = getenv("WINPLAT_HOME"); home && *home)
        dir = home;
    else if (const char* xdg = getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        dir = std::string(xdg) + "/winplat";
    else if (const char* user = getenv("HOME"); user && *user)
        dir = std::string(user) + "/.config/winplat";
    else
        dir = ".winplat";
    std::error_code ec;
    fs::create_directories(dir, ec);
    return dir;
}

std::string platform_ini_path() { return settings_directory() + "/winplat.ini"; }

std::string platform_setting(const char* section, const char* key, const char* fallback)
{
    char buffer[1024];
    GetPrivateProfileStringA(section, key, fallback, buffer, sizeof buffer, platform_ini_path().c_str());
    return buffer;
}

void profile_reset() {}

}  // namespace winplat::kernel
