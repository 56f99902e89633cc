// What the kernel's files share with each other and with the other layers.
#pragma once

#include <string>

namespace winplat::kernel {

// The settings directory: $WINPLAT_HOME, else $XDG_CONFIG_HOME/winplat, else
// ~/.config/winplat. Created on first use.
std::string settings_directory();

// Full host path of the platform's own settings file, winplat.ini.
std::string platform_ini_path();

// A value of winplat.ini, or fallback when the key is missing.
std::string platform_setting(const char* section, const char* key, const char* fallback);

// Each kernel file forgets its state (used by winplat::test::reset_kernel).
void memory_reset();
void profile_reset();
void drives_reset();
void modules_reset();

}  // namespace winplat::kernel
