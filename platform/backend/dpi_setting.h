// [Display] DPI= of winplat.ini, read alike by every backend.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

namespace winplat::backend {

constexpr int kMinDpiSetting = 48;
constexpr int kMaxDpiSetting = 960;

// The resolution the setting gives: a whole number from 48 to 960 pixels per
// inch; 0 when it is not set or is no such number, and then the display's own
// resolution stands. A bad value is said once on standard error, not at every
// look at the screen.
inline int dpi_from_setting(const std::string& value)
{
    char* end = nullptr;
    long dpi = std::strtol(value.c_str(), &end, 10);
    if (!value.empty() && end != value.c_str() && *end == '\0' && dpi >= kMinDpiSetting && dpi <= kMaxDpiSetting)
        return static_cast<int>(dpi);
    static std::string reported;
    if (!value.empty() && value != reported) {
        reported = value;
        std::fprintf(stderr,
                     "winplat: [Display] DPI=%s in winplat.ini is not a number from %d to %d; the display's "
                     "resolution is used\n",
                     value.c_str(), kMinDpiSetting, kMaxDpiSetting);
    }
    return 0;
}

}  // namespace winplat::backend
