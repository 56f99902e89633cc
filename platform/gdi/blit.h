// The one pixel loop of every blit: BitBlt, StretchBlt, PatBlt, MaskBlt,
// AlphaBlend, TransparentBlt, StretchDIBits and SetDIBitsToDevice all come here,
// and so can the metafile player with pixels it decoded itself.
#pragma once

#include <cstdint>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

struct DecodedDib;

// Pixels a blit reads: top-down rows of 0xAARRGGBB.
struct BlitSource {
    const uint32_t* pixels = nullptr;
    size_t stride = 0;  // pixels from one row to the next
    int width = 0;
    int height = 0;
    const uint8_t* present = nullptr;  // per pixel, width a row; nullptr: all are
    // A monochrome bitmap: black draws in the destination's text colour, white in
    // its background colour.
    bool mono = false;
    // Drawing colour pixels into a monochrome bitmap makes this colour white and all
    // others black (the source DC's background colour).
    COLORREF bk_color = RGB(255, 255, 255);
};

BlitSource source_of(const DecodedDib& dib);

enum class BlitMode {
    Rop,          // a raster operation of pattern, source and destination
    Alpha,        // AlphaBlend
    Transparent,  // TransparentBlt: the source without one colour
};

struct BlitRule {
    BlitMode mode = BlitMode::Rop;
    DWORD rop = SRCCOPY;            // Rop: the ROP3 in bits 16..23, the background ROP in 24..31 with a mask
    const BlitSource* mask = nullptr;  // Rop: a monochrome mask choosing foreground (white) or background ROP
    int mask_x = 0, mask_y = 0;     // the mask pixel of the destination's first pixel
    BLENDFUNCTION blend{};          // Alpha
    COLORREF transparent = 0;       // Transparent
};

// Whether a ROP3 code reads the source or the pattern.
bool rop_uses_source(DWORD rop);
bool rop_uses_pattern(DWORD rop);

// The ROP3 code (bits 16..23 of a raster operation) applied bit by bit.
uint32_t apply_rop3(uint8_t code, uint32_t pattern, uint32_t source, uint32_t dest);

// Where a blit lands: a parallelogram of surface pixels, from a corner along two
// edges. Source pixel (0, 0) of the rectangle goes to the corner.
struct BlitArea {
    double x = 0, y = 0;    // the corner
    double ux = 0, uy = 0;  // the edge along the source rows
    double vx = 0, vy = 0;  // the edge along the source columns
};

// The logical rectangle (x, y, w, h) of dc through its transform; negative extents
// mirror, a turned transform gives a turned parallelogram.
BlitArea logical_area(const DeviceContext& dc, int x, int y, int w, int h);

// Draws the source rectangle (sx, sy, sw, sh: source pixels, negative extents
// mirror) into an area of dc, sampled nearest (or, shrinking, combined as the DC's
// stretch mode says), through the DC's clip, with its brush as the pattern. src
// may be null for rules that read no source; source pixels outside it are left out.
void run_blit(DeviceContext& dc, const BlitArea& area, const BlitSource* src, double sx, double sy, double sw,
              double sh, const BlitRule& rule);

}  // namespace winplat::gdi
