// The SDL backend is a module of its own (libwinplat-sdl.so), loaded with dlopen
// when a program first needs a display, so that programs that never open a window
// load neither SDL nor the display and audio stack behind it. This is what the
// loader (backend.cpp) and the module agree on.
#pragma once

#include <string>

#include "backend/backend.h"

namespace winplat::backend {

// What the module may ask of the program that loaded it.
struct ModuleHost {
    // [section] key of winplat.ini, or fallback when it is not set.
    std::string (*setting)(const char* section, const char* key, const char* fallback);
};

// The module's one exported function: the driver table, with the host kept for
// later calls. The host outlives the module.
using SdlModuleEntry = const Driver* (*)(const ModuleHost* host);
constexpr char kSdlModuleEntry[] = "winplat_sdl_backend";
constexpr char kSdlModuleFile[] = "libwinplat-sdl.so";

}  // namespace winplat::backend
