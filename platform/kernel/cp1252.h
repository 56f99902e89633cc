// The ANSI code page of this platform, Windows-1252, as one table: bytes 0x80 to
// 0x9F map to the characters below, every other byte to the code point of the same
// value. The five bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90,
// 0x9D) are no character: 0 here, and each user says what stands for them (no
// glyph, U+FFFD, '?'). Header-only plain data, so that the SDL module and the GDI
// use it without the kernel.
#pragma once

#include <cstdint>

namespace winplat::cp1252 {

constexpr uint16_t kHigh[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

// The character of a byte; 0 for an undefined byte (and for the byte 0).
constexpr uint32_t to_unicode(unsigned char b) { return b >= 0x80 && b < 0xA0 ? kHigh[b - 0x80] : b; }

// The byte of a character; -1 when the code page has none (0 maps to 0).
constexpr int from_unicode(uint32_t code)
{
    if (code < 0x80 || (code >= 0xA0 && code <= 0xFF))
        return int(code);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] != 0 && kHigh[i] == code)
            return 0x80 + i;
    return -1;
}

}  // namespace winplat::cp1252
