// What the GDI benchmarks draw into: an 800 x 600 RGB24 surface with a DC on it.
#pragma once

#include <cairo.h>

#include <windows.h>

#include "gdi/surface_dc.h"

namespace winplat::gdi::bench {

struct Window {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 800, 600}, 0);
    ~Window()
    {
        delete_surface_dc(dc);
        cairo_surface_destroy(surface);
    }
};

}  // namespace winplat::gdi::bench
