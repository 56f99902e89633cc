// Pictures shaped like the metafiles real programs write, drawn with ordinary GDI
// calls on a metafile DC: the player's benchmark set. Each draws in pixels of a
// 96-dpi reference screen, from the origin to its width and height.
#pragma once

#include <cstddef>

#include <windows.h>

namespace winplat::gdi::bench {

// A line chart as chart programs write it: MM_ANISOTROPIC with the y axis turned
// upward, a grid, six series of 400 points, about 3,000 text records (tick and data
// labels, a font made for many of them, a turned axis title).
void chart(HDC dc);
// A diagram: 300 shapes, each a path of Béziers filled with a hatch or a bitmap
// pattern brush inside a clip rectangle under SaveDC, and connectors with arrows.
void diagram(HDC dc);
// Clip art: 5,000 polygons of 3 to 12 points, a brush made for each.
void clip_art(HDC dc);
// A page of 24 photographs: 24-bit bitmaps stretched to their places, with captions.
void bitmap_page(HDC dc);

struct RealPicture {
    const char* name;
    void (*draw)(HDC);
    int width, height;  // pixels
};
extern const RealPicture kRealPictures[];
extern const size_t kRealPictureCount;

// The picture recorded on a metafile DC whose frame is its size at 96 dpi.
HENHMETAFILE record_real_picture(const RealPicture& p);

}  // namespace winplat::gdi::bench
