// Pictures drawn with ordinary GDI calls, one for each group of records: the
// player tests record and play them, and the fuzzer's seeds are made of them.
#pragma once

#include <cstddef>

#include <windows.h>

namespace winplat::testing::pictures {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// Each draws inside 64 x 64 logical units from the origin.
void lines(HDC dc);
void filled_rectangle(HDC dc);
void pens(HDC dc);
void anisotropic(HDC dc);
void rotated(HDC dc);
void text(HDC dc);
void clipping(HDC dc);
void saved_state(HDC dc);
void figures(HDC dc);
void hatch_and_rop(HDC dc);
void paths_and_regions(HDC dc);
void ext_pens(HDC dc);
// A 4 x 4 bottom-up 8-bit DIB stretched to 32 x 32 at (8, 8), and set at its own
// size at (48, 4), whole and as a band of two rows at (48, 12).
void dib_bottom_up(HDC dc);
// A 2 x 2 top-down 24-bit DIB stretched to 56 x 48 at (4, 4).
void dib_stretched(HDC dc);
// AlphaBlend of red at half strength on blue; TransparentBlt, BitBlt and PatBlt.
void blends(HDC dc);
// MaskBlt through a mask of two halves, PlgBlt straight and turned.
void masks(HDC dc);
// A rectangle filled with an 8 x 8 DIB pattern brush.
void dib_pattern_brush(HDC dc);
// ExtTextOutW beyond Latin-1, and glyph indexes.
void wide_text(HDC dc);

struct Picture {
    const char* name;
    void (*draw)(HDC);
};
extern const Picture kAll[];
extern const size_t kCount;

}  // namespace winplat::testing::pictures
