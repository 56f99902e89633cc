// Windows metafiles of each family of records, written by our own writers (the
// recording DC and the record writer), with the picture's logical box. The player
// tests play them against pixels a Windows GDI drew for the same files; the
// fuzzer starts from them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winplat::testing::wmf_pictures {

// Each picture lies in the logical box 0..kBox on both axes: placed at 96 units
// per inch, a kBox-pixel square at 96 dpi.
constexpr int kBox = 80;

struct Picture {
    const char* name;
    std::vector<uint8_t> (*bytes)();  // a plain metafile, no placeable header
};

extern const Picture kAll[];
extern const size_t kCount;

// Colours as COLORREF.
constexpr uint32_t kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000, kBlack = 0, kWhite = 0xFFFFFF;

}  // namespace winplat::testing::wmf_pictures
