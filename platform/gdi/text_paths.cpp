// Text in paths: while a path is open, TextOut and ExtTextOut add the outlines of
// their glyphs to it (flattened to lines) instead of drawing them.
#include <vector>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

void path_add_text(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double x, double y,
                   const PlacedGlyph* placed, int n)
{
    if (!font.scaled_font || n <= 0)
        return;
    std::vector<cairo_glyph_t> glyphs;
    for (int i = 0; i < n; ++i) {
        const PlacedGlyph& g = placed[i];
        if (g.glyph)
            glyphs.push_back(cairo_glyph_t{g.glyph, x + g.along * dir.bx - g.up * dir.dx,
                                           y + g.along * dir.by - g.up * dir.dy});
    }
    if (glyphs.empty())
        return;
    // A scratch context only to turn glyphs into a path.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    set_glyph_font(cr, font, dir);
    cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
    cairo_path_t* path = cairo_copy_path_flat(cr);
    for (int i = 0; path->status == CAIRO_STATUS_SUCCESS && i < path->num_data; i += path->data[i].header.length) {
        const cairo_path_data_t& d = path->data[i];
        switch (d.header.type) {
        case CAIRO_PATH_MOVE_TO: path_move_to(dc, path->data[i + 1].point.x, path->data[i + 1].point.y); break;
        case CAIRO_PATH_LINE_TO: path_line_to(dc, path->data[i + 1].point.x, path->data[i + 1].point.y); break;
        case CAIRO_PATH_CLOSE_PATH: path_close_figure(dc); break;
        default: break;
        }
    }
    cairo_path_destroy(path);
    cairo_destroy(cr);
    cairo_surface_destroy(scratch);
}

}  // namespace winplat::gdi
