// The colour a brush gives each device pixel, as blits read their pattern: the
// brush realized for the DC (brushes.cpp), repeated from the DC's brush origin.
#pragma once

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

class BrushPaint {
public:
    // brush_value may also be a system colour index plus one.
    BrushPaint(const DeviceContext& dc, uint32_t brush_value);

    bool none() const { return brush_.kind == RealizedBrush::Kind::None; }  // paints nothing
    // The colour at surface pixel (x, y); the gaps of a transparent hatch read as
    // the background colour.
    COLORREF at(int x, int y) const;

private:
    RealizedBrush brush_;
    COLORREF gap_ = 0;
    long org_x_ = 0, org_y_ = 0;  // surface pixel where the tile starts
};

// Realizes BS_PATTERN, BS_DIBPATTERN and BS_DIBPATTERNPT brushes: their tile, a
// monochrome one in the DC's text (black) and background (white) colours.
bool realize_pattern(const DeviceContext& dc, const BrushObj& brush, RealizedBrush* out);

}  // namespace winplat::gdi
