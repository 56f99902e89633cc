// Choosing the display backend.
#include "backend/backend.h"

#include <strings.h>

#include <cstdlib>
#include <string>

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

}  // namespace

const Driver& open_backend()
{
    if (g_active)
        return *g_active;
    std::string want = requested_backend();
    if (strcasecmp(want.c_str(), "headless") != 0 && sdl_driver().open()) {
        g_active = &sdl_driver();
        return *g_active;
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
