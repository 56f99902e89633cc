// Resampling the drawn icons to the sizes a desktop asks for.
#include <gtest/gtest.h>

#include "ico.h"

namespace {

using winplat::rc::ArgbImage;
using winplat::rc::scale_image;

// Checks scale_image on tiny ARGB images whose results can be worked out by hand, then on a 32 x
// 32 drawing at three square sizes. Pixels are 0xAARRGGBB values, row after row from the top, so a
// flat list states a whole image. The table cases compare every pixel, the drawing only the pixel
// count and three corners.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kClear = 0x00000000;

ArgbImage image(int w, int h, std::vector<uint32_t> pixels)
{
    return ArgbImage{w, h, std::move(pixels)};
}

TEST(ScaleImage, SizesGiveTheExpectedPixels)
{
    struct Case {
        const char* what;
        ArgbImage in;
        int w, h;
        std::vector<uint32_t> expected;
    };
    // Red averaged with blue gives 0x80 in both channels, 255 / 2 rounded up. Red beside a clear
    // pixel halves only the alpha: 0x80FF0000 keeps full red, where a plain channel average would
    // darken it to 0x80800000.
    const Case cases[] = {
        {"whole multiple repeats pixels", image(2, 1, {kRed, kBlue}), 4, 2,
         {kRed, kRed, kBlue, kBlue, kRed, kRed, kBlue, kBlue}},
        {"halving averages blocks", image(2, 2, {kRed, kBlue, kRed, kBlue}), 1, 1, {0xFF800080}},
        {"two to three shares the middle", image(2, 1, {kRed, kBlue}), 3, 1, {kRed, 0xFF800080, kBlue}},
        {"transparent pixels lend no colour", image(2, 1, {kRed, kClear}), 1, 1, {0x80FF0000}},
        {"all transparent stays transparent", image(2, 1, {kClear, kClear}), 1, 1, {kClear}},
        {"same size is unchanged", image(2, 1, {kRed, kBlue}), 2, 1, {kRed, kBlue}},
    };
    for (const Case& c : cases) {
        ArgbImage out = scale_image(c.in, c.w, c.h);
        EXPECT_EQ(out.width, c.w) << c.what;
        EXPECT_EQ(out.height, c.h) << c.what;
        EXPECT_EQ(out.pixels, c.expected) << c.what;
    }
}

TEST(ScaleImage, DrawnIconToDesktopSizesKeepsItsCorners)
{
    // A 32 x 32 drawing with a red top-left and blue bottom-right quarter, at 48 and 256.
    std::vector<uint32_t> pixels(32 * 32, kClear);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            pixels[y * 32 + x] = (x < 16 && y < 16) ? kRed : (x >= 16 && y >= 16) ? kBlue : kClear;
    for (int size : {16, 48, 256}) {
        ArgbImage out = scale_image(image(32, 32, pixels), size, size);
        // Fatal, because front(), back() and the index below need a filled vector.
        ASSERT_EQ(out.pixels.size(), size_t(size) * size);
        EXPECT_EQ(out.pixels.front(), kRed) << size;
        EXPECT_EQ(out.pixels.back(), kBlue) << size;
        EXPECT_EQ(out.pixels[size - 1], kClear) << size;
    }
}

}  // namespace
