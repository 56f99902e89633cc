/*
 * Captures what a test has drawn, as a PNG file whose size can be read back or as a ClientPixels
 * copy in memory. Failure shows in the result, as an empty path, false or a 0 by 0 copy, so a test
 * has to look at that first.
 */
#include "tests/window/screenshot.h"

#include <cairo.h>

#include <algorithm>

#include <winplat/test/user.h>

#include "tests/png_image.h"

namespace winplat::testing {

std::string save_screenshot(const TempDir& dir, const std::string& name, HWND window)
{
    std::string path = dir / name;
    bool ok = window ? winplat::test::save_window_png(window, path.c_str())
                     : winplat::test::save_screen_png(path.c_str());
    return ok ? path : std::string();
}

bool png_size(const std::string& path, int* width, int* height)
{
    PngImage png(path);
    if (!png.ok())
        return false;
    *width = png.width();
    *height = png.height();
    return true;
}

COLORREF ClientPixels::at(int x, int y) const
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return CLR_INVALID;
    return pixels[static_cast<size_t>(y) * width + x];
}

int ClientPixels::count(const RECT& area, COLORREF colour) const
{
    int n = 0;
    // Clipping keeps at() in range, so its out-of-range answer is never counted. On a 10 by 10
    // copy, {-5, 0, 3, 2} visits columns 0 to 2 of two rows: 6 pixels.
    for (int y = std::max<int>(area.top, 0); y < std::min<int>(area.bottom, height); ++y)
        for (int x = std::max<int>(area.left, 0); x < std::min<int>(area.right, width); ++x)
            n += at(x, y) == colour;
    return n;
}

ClientPixels capture_client(HWND window)
{
    ClientPixels p;
    RECT r;
    if (!GetClientRect(window, &r))
        return p;
    // A client rectangle starts at 0,0, so right and bottom are its size.
    p.width = r.right;
    p.height = r.bottom;
    p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels[static_cast<size_t>(y) * p.width + x] = winplat::test::window_pixel(window, x, y);
    return p;
}

}  // namespace winplat::testing
