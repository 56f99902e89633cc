// Painting with brushes: realizing a brush for a DC (solid colours, hatches), the
// one call that fills a device area with a brush, hatched brushes and the brush
// origin.
#include <algorithm>
#include <cmath>
#include <vector>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/brush_paint.h"
#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// Has the signature the rows of kBrushStyles expect, as does each realizer here: it fills a
// RealizedBrush that realize_brush has just reset. The colour is resolved against this DC, so the
// result belongs to the DC and not to the brush alone.
bool realize_solid(const DeviceContext& dc, const BrushObj& brush, RealizedBrush* out)
{
    out->kind = RealizedBrush::Kind::Solid;
    out->color = resolve_color(dc, brush.log.lbColor);
    return true;
}

// Whether hatch pixel (x, y) of the 8 by 8 cell is a line pixel.
bool hatch_on(ULONG_PTR hatch, int x, int y)
{
    switch (hatch) {
    case HS_HORIZONTAL: return y == 3;
    case HS_VERTICAL: return x == 4;
    case HS_FDIAGONAL: return x == y;
    case HS_BDIAGONAL: return x + y == 7;
    case HS_CROSS: return x == 4 || y == 3;
    case HS_DIAGCROSS: return x == y || x + y == 7;
    default: return false;
    }
}

// Hatch lines in the brush colour; the gaps in the background colour when the
// background mode is OPAQUE, untouched otherwise.
bool realize_hatch(const DeviceContext& dc, const BrushObj& brush, RealizedBrush* out)
{
    out->kind = RealizedBrush::Kind::Tile;
    out->width = out->height = 8;
    out->pixels.assign(64, CLR_INVALID);
    // plain_color clears the top byte, so a real line or gap colour can't equal CLR_INVALID, the
    // mark for a pixel to leave untouched.
    COLORREF line = plain_color(brush.log.lbColor);
    COLORREF gap = dc.state.bk_mode == OPAQUE ? plain_color(dc.state.bk_color) : CLR_INVALID;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            out->pixels[size_t(y * 8 + x)] = hatch_on(brush.log.lbHatch, x, y) ? line : gap;
    return true;
}

// realize_brush takes the first row whose style matches. A style without a row leaves the brush at
// Kind::None, which paint_region treats as nothing to paint.
const BrushStyleRow kBrushStyles[] = {
    {BS_SOLID, realize_solid},
    {BS_HATCHED, realize_hatch},
    {BS_PATTERN, realize_pattern},
    {BS_DIBPATTERN, realize_pattern},
    {BS_DIBPATTERNPT, realize_pattern},
};

// Maps v into 0 .. period - 1 for negative values too, where % alone would give a negative index.
// The period must be positive; paint_region rejects tiles with an empty side before they get here.
int wrap(long v, int period)
{
    long m = v % period;
    return int(m < 0 ? m + period : m);
}

void paint_tile_pixels(DeviceContext& dc, const Region& area, const RealizedBrush& brush, int rop)
{
    PixelWriter out(dc, effective_clip(dc));
    out.set_rop(rop);
    // The brush origin is relative to the DC, while the rectangles are in surface pixels, so both
    // origins add up to the place of the tile's top left pixel.
    long ox = dc.origin.x + dc.state.brush_org.x, oy = dc.origin.y + dc.state.brush_org.y;
    RECT clip = effective_clip(dc);
    std::vector<COLORREF> run;
    for (const RECT& part : area.rects()) {
        RECT r = intersect(part, clip);
        if (is_empty(r))
            continue;
        // One buffer serves all rectangles, resized to the width of each. The clipping above
        // ensures the width is positive.
        run.resize(size_t(r.right - r.left));
        // With the tile origin at 13 and a width of 8, a run starting at 0 gives -13 % 8 = -5,
        // wrapped to 3: the tile repeats from -3, so pixel 0 shows column 3.
        int first = wrap(r.left - ox, brush.width);
        for (long y = r.top; y < r.bottom; ++y) {
            // The tile's row, repeated along the run from the column under its first pixel.
            const COLORREF* row = &brush.pixels[size_t(wrap(y - oy, brush.height)) * size_t(brush.width)];
            for (size_t i = 0, k = size_t(first); i < run.size(); ++i) {
                run[i] = row[k];
                if (++k == size_t(brush.width))
                    k = 0;
            }
            out.set_run(int(r.left), int(y), int(run.size()), run.data());
        }
    }
}

// Devices without pixel access: the area as Cairo rectangles, painted with the
// colour or the tile as a repeating pattern. Of the raster operations only those
// that need no pixels are kept (black, white, inverting); the others copy.
void paint_cairo(DeviceContext& dc, const Region& area, const RealizedBrush& brush, int rop)
{
    // Saves the Cairo state and sets the clip; the cairo_restore after the fill undoes both, along
    // with the source and operator set in between.
    begin_cairo(dc);
    cairo_t* cr = dc.cr;
    cairo_new_path(cr);
    for (const RECT& r : area.rects())
        cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_surface_t* tile = nullptr;
    if (rop == R2_BLACK || rop == R2_WHITE || rop == R2_NOT) {
        // R2_NOT takes white here because the difference operator turns each channel d into 1 - d
        // when the source is white, which inverts the device.
        set_source_color(cr, rop == R2_BLACK ? RGB(0, 0, 0) : RGB(255, 255, 255));
        if (rop == R2_NOT)
            cairo_set_operator(cr, CAIRO_OPERATOR_DIFFERENCE);
    } else if (brush.kind == RealizedBrush::Kind::Solid) {
        set_source_color(cr, brush.color);
    } else {
        // The tile becomes a small ARGB surface so that gaps can have alpha 0: the fill then
        // leaves the device visible through them.
        tile = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, brush.width, brush.height);
        unsigned char* data = cairo_image_surface_get_data(tile);
        int stride = cairo_image_surface_get_stride(tile);
        for (int y = 0; y < brush.height; ++y)
            for (int x = 0; x < brush.width; ++x) {
                COLORREF c = brush.pixels[size_t(y * brush.width + x)];
                reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] =
                    c == CLR_INVALID ? 0 : opaque_of(c);
            }
        // The pixels were written behind Cairo's back, so it has to be told before it reads the
        // surface.
        cairo_surface_mark_dirty(tile);
        cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
        cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
        cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
        cairo_matrix_t m;
        // A pattern matrix maps from user space to pattern space, hence the negated origin: the
        // device point at the brush origin has to land on tile pixel (0, 0).
        cairo_matrix_init_translate(&m, -double(dc.origin.x + dc.state.brush_org.x),
                                    -double(dc.origin.y + dc.state.brush_org.y));
        cairo_pattern_set_matrix(pattern, &m);
        cairo_set_source(cr, pattern);
        // The context holds its own reference to the pattern, so ours can go before the fill.
        cairo_pattern_destroy(pattern);
    }
    cairo_fill(cr);
    cairo_restore(cr);
    if (tile)
        cairo_surface_destroy(tile);
}

}  // namespace

// Returns false when the value is no brush. True doesn't mean there is something to paint: the
// kind may still be None, so callers check that as well.
bool realize_brush(const DeviceContext& dc, uint32_t value, RealizedBrush* out)
{
    *out = RealizedBrush{};
    COLORREF color;
    // A small value can stand for a system colour index plus one, as in window classes: 6 means
    // COLOR_WINDOW, which is 5. If brush_color declines it, the value is looked up as an ordinary
    // handle.
    if (value >= 1 && value <= COLOR_MENUBAR + 1 && brush_color(value, &color)) {
        out->kind = RealizedBrush::Kind::Solid;
        out->color = color;
        return true;
    }
    const BrushObj* brush = lookup<BrushObj>(value);
    if (!brush)
        return false;
    for (const BrushStyleRow& row : kBrushStyles)
        if (row.style == brush->log.lbStyle)
            return row.realize(dc, *brush, out);
    return true;  // BS_NULL and styles that paint nothing here
}

// Area is in surface pixels and need not be clipped beforehand. The checks run from the cheapest
// on, and the brush is realized only if the area and the raster operation leave something to do.
void paint_region(DeviceContext& dc, const Region& area, uint32_t brush_value, int rop)
{
    RealizedBrush brush;
    if (area.empty() || rop == R2_NOP || !realize_brush(dc, brush_value, &brush) ||
        brush.kind == RealizedBrush::Kind::None)
        return;
    // The tile painters index pixels by width and height unchecked and wrap divides by them, so a
    // tile whose pixel count doesn't match its size stops here.
    if (brush.kind == RealizedBrush::Kind::Tile && (brush.width <= 0 || brush.height <= 0 ||
                                                    brush.pixels.size() != size_t(brush.width) * brush.height))
        return;
    if (!dc.raster) {
        paint_cairo(dc, area, brush, rop);
        return;
    }
    if (brush.kind == RealizedBrush::Kind::Tile) {
        paint_tile_pixels(dc, area, brush, rop);
        return;
    }
    PixelWriter out(dc, effective_clip(dc));
    out.set_rop(rop);
    for (const RECT& r : area.rects())
        out.fill(r, brush.color);
}

// Each polygon takes counts[i] points of two doubles from xy, one polygon after another. The shape
// becomes a region limited to the rows of the clip, so rows outside it cost nothing.
void paint_polygons(DeviceContext& dc, const double* xy, const int* counts, int polygon_count, int fill_mode,
                    uint32_t brush_value, int rop)
{
    int total = 0;
    for (int i = 0; i < polygon_count; ++i)
        total += counts[i];
    std::vector<double> cut;
    std::vector<int> cut_counts;
    if (beyond_guard(xy, total)) {
        // Each polygon cut to the guard box on its own.
        const double* p = xy;
        for (int i = 0; i < polygon_count; ++i) {
            std::vector<double> one = clip_polygon_to_guard(p, counts[i]);
            p += 2 * counts[i];
            // Fewer than three points, at two doubles each, enclose no area, so the polygon is
            // dropped along with its count.
            if (one.size() < 6)
                continue;
            cut.insert(cut.end(), one.begin(), one.end());
            cut_counts.push_back(int(one.size() / 2));
        }
        // The pointers are taken once both vectors are complete, since growing them could move
        // their storage.
        xy = cut.data();
        counts = cut_counts.data();
        polygon_count = int(cut_counts.size());
    }
    paint_region(dc, Region::polygons(xy, counts, polygon_count, fill_mode, clip_rows(dc)), brush_value, rop);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

HBRUSH WINAPI CreateHatchBrush(int iHatch, COLORREF color)
{
    // The hatch constants run without gaps from HS_HORIZONTAL to HS_DIAGCROSS, so a range test is
    // enough.
    if (iHatch < HS_HORIZONTAL || iHatch > HS_DIAGCROSS)
        return 0;
    LOGBRUSH log{BS_HATCHED, color, ULONG_PTR(iHatch)};
    return CreateBrushIndirect(&log);
}

// The origin is kept as given, in device pixels without mapping: painting adds it straight to the
// DC's origin.
BOOL WINAPI SetBrushOrgEx(HDC hdc, int x, int y, LPPOINT lppt)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETBRUSHORGEX, emr::Point{x, y});
    // The old origin has to be handed out before the new one replaces it.
    if (lppt)
        *lppt = dc->state.brush_org;
    dc->state.brush_org = POINT{x, y};
    return TRUE;
}

BOOL WINAPI GetBrushOrgEx(HDC hdc, LPPOINT lppt)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lppt)
        return FALSE;
    *lppt = dc->state.brush_org;
    return TRUE;
}
