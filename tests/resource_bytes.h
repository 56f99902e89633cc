// Resources made in tests: resource sets encoded by the resource format's
// encoder, as winplat-rc writes them, and sample resources written out byte by
// byte, so that the parsers and the encoders are both checked against bytes
// stated by hand.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace winplat::testing {

using Bytes = std::vector<uint8_t>;

// Overwrites four bytes, little-endian (for damaging good data).
void set32(Bytes& b, size_t at, uint32_t v);

struct ResourceEntry {
    uint16_t type;
    std::string name;  // "#n" for an ordinal
    Bytes data;
};

// A whole resource set holding the entries in order.
Bytes resource_set(const std::vector<ResourceEntry>& entries);

// A menu bar with one popup "&File" holding "&Open" (id 100, checked) and a
// separator.
Bytes sample_menu();
// VIRTKEY | SHIFT F1 for command 260, then the character 'a' for command 5.
Bytes sample_accelerators();
// Style 0x80C80040 (with DS_SETFONT) at 10, 20, 100 x 50, menu #7, caption
// "Title", 8 point "Helv"; a STATIC "Hello" (id -1, style 0x50020000) at 1, 2,
// 30 x 10 and a "MyClass" with text #3 (id 9, style 0x50000003) at 5, 6, 16 x 16
// with the creation data AB CD.
Bytes sample_dialog();
// A string block with string 1 "one" and string 15 "fifteen".
Bytes sample_strings();

// An icon image, encoded: rows given top-down as palette indexes (or 0xAARRGGBB
// for 24 and 32 bits), mask rows as strings with 'x' for a transparent pixel.
Bytes icon_image(int width, int bits, const std::vector<uint32_t>& palette,
                 const std::vector<std::vector<uint32_t>>& rows, const std::vector<std::string>& mask);

}  // namespace winplat::testing
