// The GDI's one rule for pixels: surface pixels are 0xAARRGGBB words (Cairo's
// RGB24 and ARGB32), COLORREFs are 0x00BBGGRR; a pixel made monochrome is white
// when its channels average 128 or more; monochrome rows hold 8 pixels a byte,
// the leftmost in the high bit.
#pragma once

#include <cstddef>
#include <cstdint>

#include <windows.h>

namespace winplat::gdi {

constexpr uint32_t kRgbMask = 0x00FFFFFF;

// A COLORREF as a pixel without alpha, and with full alpha.
constexpr uint32_t rgb_of(COLORREF c)
{
    return (uint32_t(GetRValue(c)) << 16) | (uint32_t(GetGValue(c)) << 8) | GetBValue(c);
}
constexpr uint32_t opaque_of(COLORREF c) { return 0xFF000000u | rgb_of(c); }
// A pixel's colour as a COLORREF; its alpha is dropped.
constexpr COLORREF colorref_of(uint32_t p) { return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF); }

// Whether a pixel is white once made monochrome.
constexpr bool is_light(uint32_t p) { return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) >= 3 * 128; }

// The bytes of a monochrome row of width pixels padded to a multiple of
// align_bits (16 for device bitmaps, 32 for DIBs).
constexpr size_t mono_row_bytes(int width, int align_bits)
{
    return (size_t(width) + size_t(align_bits) - 1) / size_t(align_bits) * (size_t(align_bits) / 8);
}
// Sets pixel x (white) of a monochrome row.
inline void set_mono_bit(uint8_t* row, int x) { row[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8)); }

}  // namespace winplat::gdi
