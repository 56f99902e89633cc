// DCs that draw into PNG, PDF and SVG files (winplat/output_dc.h). Vector pages
// are measured in points; a device scale makes their device units the pixels of
// the requested resolution, so a picture lands at the same size in every format.
#include <winplat/output_dc.h>

#include <algorithm>
#include <map>
#include <string>

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cairo.h>

#include "gdi/gdi_internal.h"
#include "gdi/png_file.h"

namespace winplat {

namespace {

// Creates drawing contexts whose output ends up in a PNG, PDF or SVG file. create_output_dc makes
// a white cairo surface, wraps it in a DC and records it in a table under the DC's handle;
// close_output_dc looks the handle up, deletes the DC and completes the file. That closing call is
// required, since the PNG is written only there and the vector files are finished there.
struct Output {
    OutputKind kind;
    std::string path;
    cairo_surface_t* surface;
};

std::map<uint32_t, Output>& outputs()
{
    static std::map<uint32_t, Output> table;
    return table;
}

}  // namespace

HDC create_output_dc(OutputKind kind, const char* path, int width, int height, int dpi)
{
    if (!path || width <= 0 || height <= 0 || dpi <= 0)
        return 0;
    double points_w = width * 72.0 / dpi, points_h = height * 72.0 / dpi;
    cairo_surface_t* surface = nullptr;
    switch (kind) {
    case OutputKind::Png: surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height); break;
    case OutputKind::Pdf: surface = cairo_pdf_surface_create(path, points_w, points_h); break;
    case OutputKind::Svg: surface = cairo_svg_surface_create(path, points_w, points_h); break;
    }
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return 0;
    }
    if (kind != OutputKind::Png)
        cairo_surface_set_device_scale(surface, 72.0 / dpi, 72.0 / dpi);
    cairo_t* cr = cairo_create(surface);
    // An RGB24 image starts black and a vector page unpainted, so this gives them the same white
    // paper.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);

    gdi::DeviceCaps caps;
    caps.technology = DT_RASPRINTER;
    caps.width = width;
    caps.height = height;
    caps.dpi_x = caps.dpi_y = dpi;
    // Rounds to whole millimetres, 816 pixels at 96 dpi giving 216; the minimum of 1 keeps a tiny
    // picture from reporting 0.
    caps.width_mm = std::max(1, int(width * 25.4 / dpi + 0.5));
    caps.height_mm = std::max(1, int(height * 25.4 / dpi + 0.5));
    HDC hdc = gdi::create_dc(surface, POINT{0, 0}, RECT{0, 0, width, height}, 0, caps);
    if (!hdc) {
        cairo_surface_destroy(surface);
        return 0;
    }
    outputs()[handle_value(hdc)] = Output{kind, path, surface};
    return hdc;
}

BOOL close_output_dc(HDC hdc)
{
    auto it = outputs().find(handle_value(hdc));
    if (it == outputs().end())
        return FALSE;
    // Copied because erase destroys the entry, while the surface is still needed after the DC is
    // gone.
    Output out = it->second;
    outputs().erase(it);
    DeleteDC(hdc);
    bool ok;
    if (out.kind == OutputKind::Png) {
        ok = gdi::write_png(out.surface, out.path.c_str());
    } else {
        cairo_surface_finish(out.surface);
        // Finishing writes the remaining output, so the status is read only afterwards to catch
        // its errors.
        ok = cairo_surface_status(out.surface) == CAIRO_STATUS_SUCCESS;
    }
    cairo_surface_destroy(out.surface);
    return ok ? TRUE : FALSE;
}

}  // namespace winplat
