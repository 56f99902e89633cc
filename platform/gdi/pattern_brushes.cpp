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
    if (brush.none() || !dc.raster)
        return;
    PixelWriter out(dc, effective_clip(dc));
    if (brush.solid()) {
        out.fill(r, brush.color());
        return;
    }
    r = intersect(normalized(r), effective_clip(dc));
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (out.inside(x, y))
                out.set(x, y, brush.at(x, y));
}

}  // namespace winplat::gdi
