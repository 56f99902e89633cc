// Bitmaps and memory DCs as the blits, pattern brushes and object calls see them.
#pragma once

#include <vector>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

// The stock 1 x 1 monochrome bitmap every memory DC starts with.
uint32_t default_bitmap();

// The bitmap selected into a memory DC; nullptr for other DCs.
BitmapObj* dc_bitmap(const DeviceContext& dc);

// A monochrome device bitmap: black and white pixels that blits show in a DC's
// text and background colours. A DIB section of one bit keeps its colour table.
bool is_monochrome(const BitmapObj& bitmap);

// Whether the DC draws into a monochrome bitmap.
bool dc_is_mono(const DeviceContext& dc);

// Makes a DIB section's surface show bits its caller wrote since the last copy, and
// copies the surface back to the bits; other bitmaps are left alone.
void bitmap_pull_bits(BitmapObj& bitmap);
void bitmap_push_bits(BitmapObj& bitmap);

// SelectObject of a bitmap: the previous bitmap's handle value, 0 on failure.
uint32_t select_bitmap(DeviceContext& dc, uint32_t dc_value, uint32_t bitmap_value);

// Deselects a memory DC's bitmap before the DC goes away.
void release_memory_dc(DeviceContext& dc);

// GetObject of a bitmap: BITMAP, or DIBSECTION for a DIB section given room for it.
int bitmap_object(BitmapObj& bitmap, int cb, void* out);

// ---- Palettes (palettes.cpp) -------------------------------------------------------

// The 20 colours of the default palette.
GdiObject make_default_palette();

// The colours of the DC's selected palette, for DIB_PAL_COLORS tables.
std::vector<COLORREF> dc_palette_colors(const DeviceContext& dc);

// A COLORREF with its palette flags resolved against the DC's palette.
COLORREF resolve_color(const DeviceContext& dc, COLORREF color);

}  // namespace winplat::gdi
