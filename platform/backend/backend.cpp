// Choosing the display backend, and loading the SDL backend's module.
#include "backend/backend.h"

#include <dlfcn.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backend/sdl/sdl_module.h"
#include "kernel/kernel_internal.h"

namespace winplat::backend {

namespace {

const Driver* g_active = nullptr;  // the open driver, null before the first use

std::string requested_backend()
{
    if (const char* env = std::getenv("WINPLAT_BACKEND"); env && *env)
        return env;
    return kernel::platform_setting("Display", "Backend", "");
}

std::string host_setting(const char* section, const char* key, const char* fallback)
{
    return kernel::platform_setting(section, key, fallback);
}

const ModuleHost kHost = {host_setting};

// Where the module may lie: beside the executable, in the install folder beside
// its bin/, and in the build's own folder.
std::vector<std::string> module_candidates()
{
    std::vector<std::string> out;
    std::string dir = kernel::executable_folder();
    if (!dir.empty()) {
        out.push_back(dir + kSdlModuleFile);
        out.push_back(dir + "../" WINPLAT_MODULE_SUBDIR "/" + kSdlModuleFile);
    }
    out.push_back(std::string(WINPLAT_MODULE_BUILD_DIR "/") + kSdlModuleFile);
    return out;
}

struct LoadedModule {
    bool tried = false;
    const Driver* driver = nullptr;
    std::string error;  // why it could not be loaded
};

LoadedModule g_module;

}  // namespace

const Driver* sdl_driver()
{
    if (g_module.tried)
        return g_module.driver;
    g_module.tried = true;
    std::string errors;
    for (const std::string& path : module_candidates()) {
        if (access(path.c_str(), F_OK) != 0)
            continue;
        // The module stays loaded until the process ends: SDL registers handlers
        // that must not outlive its code.
        void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = dlerror();
            errors += (errors.empty() ? "" : "; ") + std::string(why ? why : path);
            continue;
        }
        auto entry = reinterpret_cast<SdlModuleEntry>(dlsym(handle, kSdlModuleEntry));
        if (!entry) {
            errors += (errors.empty() ? "" : "; ") + path + ": no " + kSdlModuleEntry;
            dlclose(handle);
            continue;
        }
        g_module.driver = entry(&kHost);
        return g_module.driver;
    }
    g_module.error = errors.empty() ? std::string(kSdlModuleFile) + " was not found beside the program" : errors;
    return nullptr;
}

const Driver& open_backend()
{
    if (g_active)
        return *g_active;
    std::string want = requested_backend();
    if (strcasecmp(want.c_str(), "headless") != 0) {
        const Driver* sdl = sdl_driver();
        if (sdl && sdl->open()) {
            g_active = sdl;
            return *g_active;
        }
        // Without a module there is no display at all: say so when one was asked
        // for or is there to be used. Without a display the headless screen is
        // what every program gets anyway.
        bool display_there = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
        if (!sdl && (strcasecmp(want.c_str(), "sdl") == 0 || display_there))
            std::fprintf(stderr, "winplat: the display backend could not be loaded (%s); running without a display\n",
                         g_module.error.c_str());
    }
    headless_driver().open();
    g_active = &headless_driver();
    return *g_active;
}

void close_backend()
{
    if (g_active)
        g_active->close();
    g_active = nullptr;
}

}  // namespace winplat::backend
