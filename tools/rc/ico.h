// Icon files (.ico): reading the directory and images of one for the compiler,
// and writing one from pixels, for the icons the project draws itself.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <winplat/resfmt/format.h>

namespace winplat::rc {

struct IcoImage {
    resfmt::IconGroupEntry entry;  // image_ordinal is left 0
    std::vector<uint8_t> data;     // BITMAPINFOHEADER, colour table, XOR bits, AND mask
};

// The images of an icon file, every offset and size checked against the file;
// false with a reason when the file is no icon file the platform can show.
bool read_ico(const std::vector<uint8_t>& file, std::vector<IcoImage>* images, std::string* error);

struct ArgbImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down; alpha below 0x80 is transparent
};

// An icon file holding the images, each as a 32-bit image with its mask, or with
// bits = 4 as a 16-colour image (false when an image has more than 16 colours).
bool write_ico(const std::vector<ArgbImage>& images, int bits, std::vector<uint8_t>* file, std::string* error);

// The image resampled to width x height: each pixel repeated up to the least common
// multiple of the old and new sizes, then blocks of that averaged down to the new
// size (weighted by alpha), so that whole-number enlargements stay sharp.
ArgbImage scale_image(const ArgbImage& image, int width, int height);

}  // namespace winplat::rc
