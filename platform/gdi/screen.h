// What a raster screen is: the backend reports it, the user layer hands it to the
// GDI, and GetDeviceCaps reports it. Plain data, so that the backend and its SDL
// module can use it without the rest of the GDI.
#pragma once

namespace winplat::gdi {

struct DisplayMetrics {
    int width = 1024;    // pixels
    int height = 768;
    int dpi_x = 96;      // pixels per inch, as GetDeviceCaps LOGPIXELSX/Y reports them
    int dpi_y = 96;
    int width_mm = 271;  // physical size, as HORZSIZE/VERTSIZE report it
    int height_mm = 203;
    int bits_per_pixel = 24;
};

}  // namespace winplat::gdi
