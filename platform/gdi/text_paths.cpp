// Text in paths: while a path is open, TextOut and ExtTextOut add the outlines of
// their glyphs to it (flattened to lines) instead of drawing them.
#include <vector>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

void path_add_text(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double x, double y,
                   const char* text, int n, const int* advances)
{
    if (!font.scaled_font || n <= 0)
        return;
    std::vector<cairo_glyph_t> glyphs;
    double pen = 0;
    for (int i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (font.glyph[c])
            glyphs.push_back(cairo_glyph_t{font.glyph[c], x + pen * dir.bx, y + pen * dir.by});
        pen += advances ? advances[i] : font.advance[c];
    }
    if (glyphs.empty())
        return;
    // A scratch context only to turn glyphs into a path.
    cairo_surface_t* scratch = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo_create(scratch);
    if (dir.upright) {
        cairo_set_scaled_font(cr, static_cast<cairo_scaled_font_t*>(font.scaled_font));
    } else {
        cairo_set_font_face(cr, static_cast<cairo_font_face_t*>(font.cairo_face));
        cairo_matrix_t m;
        cairo_matrix_init(&m, dir.bx * font.ppem, dir.by * font.ppem, dir.dx * font.ppem, dir.dy * font.ppem, 0, 0);
        cairo_set_font_matrix(cr, &m);
    }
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
