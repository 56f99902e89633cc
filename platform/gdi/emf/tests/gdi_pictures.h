// Pictures whose pixels were also taken from a Windows GDI: each is drawn with
// ordinary GDI calls inside 32 x 32 logical units, recorded at one logical unit a
// pixel, and played there. The reference pixels are written into the tests;
// emf_gdi_pictures writes the pictures as files to take them again.
#pragma once

#include <cstddef>

#include <windows.h>

namespace winplat::testing::gdi_pictures {

constexpr int kSize = 32;  // pixels, and logical units

void rectangles(HDC dc);
void ellipses(HDC dc);
void round_rects(HDC dc);
void polygons(HDC dc);
void cosmetic_lines(HDC dc);
// Each built-in dash style, along the axes and slanted, 48 x 48 pixels.
void dashed_lines(HDC dc);
// 48 x 48 pixels.
void wide_pens(HDC dc);
void curves(HDC dc);
// The six hatch styles, their corners on odd pixels.
void hatches(HDC dc);
void region_fills(HDC dc);
void text(HDC dc);
// A y-axis title: escapement 2700 under MM_ANISOTROPIC with a window of negative
// height, 64 x 64 pixels.
void flipped_escapement(HDC dc);

struct Picture {
    const char* name;
    void (*draw)(HDC);
    int size;  // pixels square
};
extern const Picture kAll[];
extern const size_t kCount;

}  // namespace winplat::testing::gdi_pictures
