// Pattern brushes: CreatePatternBrush, CreateDIBPatternBrushPt,
// CreateDIBPatternBrush, the brush origin, and the paint of any brush at a device
// pixel. A pattern brush keeps its own copy of the tile, so the bitmap it was made
// from may be deleted; a tile of a monochrome bitmap draws in the DC's text colour
// (black) and background colour (white).
#include "gdi/brush_paint.h"

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/dib.h"

namespace winplat::gdi {

BrushPaint::BrushPaint(const DeviceContext& dc, uint32_t value)
{
    COLORREF c;
    BrushObj* b = lookup<BrushObj>(value);
    if (b && b->pattern) {
        none_ = false;
        tile_ = b->pattern;
        mono_ = b->mono_pattern;
        fg_ = resolve_color(dc, dc.state.text_color);
        bg_ = resolve_color(dc, dc.state.bk_color);
        org_x_ = dc.origin.x + dc.state.brush_org.x;
        org_y_ = dc.origin.y + dc.state.brush_org.y;
        return;
    }
    if (!brush_color(value, &c))
        return;
    none_ = false;
    color_ = b ? resolve_color(dc, b->log.lbColor) : c;
}

COLORREF BrushPaint::at(int x, int y) const
{
    if (!tile_)
        return color_;
    int tx = (x - org_x_) % tile_->width, ty = (y - org_y_) % tile_->height;
    if (tx < 0)
        tx += tile_->width;
    if (ty < 0)
        ty += tile_->height;
    uint32_t p = tile_->at(tx, ty);
    if (mono_)
        return (p & 0xFFFFFF) ? bg_ : fg_;
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

void fill_device_rect_with_brush(DeviceContext& dc, RECT r, const BrushPaint& brush)
{
    r = normalized(r);
    if (brush.none() || is_empty(r))
        return;
    if (!dc.raster) {
        double xy[8] = {double(r.left), double(r.top),    double(r.right), double(r.top),
                        double(r.right), double(r.bottom), double(r.left), double(r.bottom)};
        fill_polygon_with_brush(dc, xy, 4, brush);
        return;
    }
    PixelWriter out(dc, effective_clip(dc));
    if (brush.solid()) {
        out.fill(r, brush.color());
        return;
    }
    r = intersect(r, effective_clip(dc));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (out.inside(x, y))
                out.set(x, y, brush.at(x, y));
}

int BrushPaint::tile_width() const { return tile_ ? tile_->width : 1; }
int BrushPaint::tile_height() const { return tile_ ? tile_->height : 1; }

bool set_brush_source(DeviceContext& dc, const BrushPaint& brush)
{
    if (brush.none())
        return false;
    if (brush.solid()) {
        set_source_color(dc.cr, brush.color());
        return true;
    }
    // One period of the tile as the DC paints it, repeated from the brush origin.
    int w = brush.tile_width(), h = brush.tile_height();
    cairo_surface_t* tile = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    if (cairo_surface_status(tile) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(tile);
        return false;
    }
    cairo_surface_flush(tile);
    unsigned char* data = cairo_image_surface_get_data(tile);
    int stride = cairo_image_surface_get_stride(tile);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            COLORREF c = brush.at(brush.origin_x() + x, brush.origin_y() + y);
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] =
                0xFF000000u | (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
        }
    cairo_surface_mark_dirty(tile);
    cairo_pattern_t* pattern = cairo_pattern_create_for_surface(tile);
    cairo_surface_destroy(tile);
    cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
    cairo_pattern_set_filter(pattern, CAIRO_FILTER_NEAREST);
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -brush.origin_x(), -brush.origin_y());
    cairo_pattern_set_matrix(pattern, &m);
    cairo_set_source(dc.cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
}

void fill_polygon_with_brush(DeviceContext& dc, const double* xy, int count, const BrushPaint& brush)
{
    if (brush.none())
        return;
    if (brush.solid()) {
        fill_polygon(dc, xy, count, brush.color());
        return;
    }
    if (!begin_polygon(dc, xy, count))
        return;
    if (set_brush_source(dc, brush))
        cairo_fill(dc.cr);
    cairo_restore(dc.cr);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

namespace {

HBRUSH add_pattern_brush(LOGBRUSH log, std::shared_ptr<const DecodedDib> tile, bool mono)
{
    BrushObj b;
    b.log = log;
    b.pattern = std::move(tile);
    b.mono_pattern = mono;
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(b);
    return make_handle<HBRUSH>(objects().add(std::move(obj)));
}

// DIB_PAL_COLORS tiles take their colours from the default palette.
HBRUSH dib_pattern_brush(const ByteReader& packed, UINT usage, LOGBRUSH log)
{
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return 0;
    DeviceContext none;
    ParseResult<DecodedDib> dib = decode_packed_dib(packed, usage, dc_palette_colors(none));
    if (!dib)
        return 0;
    DecodedDib& tile = dib.value();
    tile.present.clear();  // pixels an RLE tile skips are black
    return add_pattern_brush(log, std::make_shared<DecodedDib>(std::move(tile)), false);
}

}  // namespace

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp)
{
    BitmapObj* bm = lookup<BitmapObj>(handle_value(hbmp));
    if (!bm)
        return 0;
    bitmap_pull_bits(*bm);
    cairo_surface_t* s = bm->surface.get();
    cairo_surface_flush(s);
    auto tile = std::make_shared<DecodedDib>();
    tile->width = bm->width;
    tile->height = bm->height;
    tile->bit_count = bm->bits_pixel;
    tile->pixels.resize(size_t(bm->width) * size_t(bm->height));
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bm->height; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < bm->width; ++x)
            tile->pixels[size_t(y) * size_t(bm->width) + size_t(x)] = 0xFF000000u | (row[x] & 0xFFFFFF);
    }
    LOGBRUSH log{BS_PATTERN, 0, ULONG_PTR(handle_value(hbmp))};
    return add_pattern_brush(log, std::move(tile), bm->bits_pixel == 1);
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage)
{
    const BITMAPINFO* info = static_cast<const BITMAPINFO*>(lpPackedDIB);
    size_t header = dib_info_size(info, iUsage);
    if (!header)
        return 0;
    LOGBRUSH log{BS_DIBPATTERNPT, iUsage, ULONG_PTR(lpPackedDIB)};
    return dib_pattern_brush(ByteReader(lpPackedDIB, header + dib_bits_size(info, iUsage)), iUsage, log);
}

HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL hglbDIBPacked, UINT fuColorSpec)
{
    const void* p = GlobalLock(hglbDIBPacked);
    if (!p)
        return 0;
    LOGBRUSH log{BS_DIBPATTERN, fuColorSpec, ULONG_PTR(handle_value(hglbDIBPacked))};
    HBRUSH brush = dib_pattern_brush(ByteReader(p, GlobalSize(hglbDIBPacked)), fuColorSpec, log);
    GlobalUnlock(hglbDIBPacked);
    return brush;
}

BOOL WINAPI SetBrushOrgEx(HDC hdc, int nXOrg, int nYOrg, LPPOINT lppt)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (lppt)
        *lppt = dc->state.brush_org;
    dc->state.brush_org = POINT{nXOrg, nYOrg};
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
