// Windows metafiles shaped like the ones old programs wrote, written record by
// record: the player's benchmark set. Each lies in a logical box from the origin
// to its width and height, at 96 units per inch.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winplat::testing::real_wmf {

struct RealWmf {
    const char* name;
    std::vector<uint8_t> (*bytes)();  // a plain metafile
    int width, height;                // its box: pixels at 96 dpi
};

// Clip art: 3,000 polygons of 3 to 12 points, each with a brush of its own made,
// selected and deleted, outlines in a few pens, as drawing programs exported.
// An equation: 600 pieces of text in Symbol and Times New Roman at baseline
// alignment, Greek letters, operators and bracket pieces, as equation editors wrote.
// A page with DIB blits: 24 photographs as 24-bit DIBs stretched to their places,
// with captions.
extern const RealWmf kRealWmfs[];
extern const size_t kRealWmfCount;

}  // namespace winplat::testing::real_wmf
