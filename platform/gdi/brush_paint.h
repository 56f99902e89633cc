// The colour a brush gives each device pixel: one colour for solid brushes, the
// tile of a pattern brush repeated from the DC's brush origin. Blits read their
// pattern through it, and the brush fills of pattern brushes paint with it.
#pragma once

#include <memory>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

struct DecodedDib;

class BrushPaint {
public:
    // brush_value may also be a system colour index plus one.
    BrushPaint(const DeviceContext& dc, uint32_t brush_value);

    bool none() const { return none_; }
    int tile_width() const;
    int tile_height() const;
    int origin_x() const { return org_x_; }  // surface pixel where a tile starts
    int origin_y() const { return org_y_; }        // a null brush or no brush: paints nothing
    bool solid() const { return !tile_; }
    COLORREF color() const { return color_; }  // of a solid brush
    // The colour at surface pixel (x, y).
    COLORREF at(int x, int y) const;

private:
    bool none_ = true;
    COLORREF color_ = 0;
    std::shared_ptr<const DecodedDib> tile_;
    bool mono_ = false;
    COLORREF fg_ = 0, bg_ = 0;  // a monochrome tile's black and white
    int org_x_ = 0, org_y_ = 0;  // surface pixel where the tile starts
};

// Fills a device rectangle (surface pixels), or a polygon of surface points, with
// a brush, clipped to the DC; solid brushes fill as fill_polygon does.
void fill_device_rect_with_brush(DeviceContext& dc, RECT r, const BrushPaint& brush);
void fill_polygon_with_brush(DeviceContext& dc, const double* xy, int count, const BrushPaint& brush);

// Makes the brush the source of the DC's Cairo context (a repeating tile for
// pattern brushes), for fills of any shape; false for a null brush.
bool set_brush_source(DeviceContext& dc, const BrushPaint& brush);

}  // namespace winplat::gdi
