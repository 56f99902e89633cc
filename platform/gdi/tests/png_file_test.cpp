// The PNG writer: what it writes reads back as the same pixels, opaque or with
// alpha, and a file it cannot make is a failure.
#include "gdi/png_file.h"

#include <cstdint>

#include <cairo.h>
#include <gtest/gtest.h>

#include "tests/temp_dir.h"

namespace winplat::gdi {
namespace {

// A surface of w x h pixels from a function of x and y (0xAARRGGBB, premultiplied).
cairo_surface_t* pattern(cairo_format_t format, int w, int h, uint32_t (*at)(int, int))
{
    cairo_surface_t* s = cairo_image_surface_create(format, w, h);
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x] = at(x, y);
    cairo_surface_mark_dirty(s);
    return s;
}

uint32_t pixel(cairo_surface_t* s, int x, int y)
{
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    return reinterpret_cast<const uint32_t*>(data + size_t(y) * cairo_image_surface_get_stride(s))[x];
}

TEST(PngFile, PixelsReadBackAsWritten)
{
    winplat::testing::TempDir dir;
    const struct {
        const char* name;
        cairo_format_t format;
        uint32_t (*at)(int, int);
    } cases[] = {
        // Runs, edges and rows unlike the row above, as drawings have them.
        {"opaque", CAIRO_FORMAT_RGB24,
         [](int x, int y) { return 0xFF000000u | uint32_t(x * 7 % 256) << 16 | uint32_t(y * 13 % 256) << 8 | (x > y ? 0xFFu : 0x10u); }},
        {"with alpha", CAIRO_FORMAT_ARGB32,
         [](int x, int y) { return x < 10 ? 0u : y < 20 ? 0xFF00FF00u : 0x80800000u; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cairo_surface_t* s = pattern(c.format, 37, 41, c.at);
        std::string path = dir / (std::string(c.name) + ".png");
        ASSERT_TRUE(write_png(s, path.c_str()));
        cairo_surface_t* back = cairo_image_surface_create_from_png(path.c_str());
        ASSERT_EQ(cairo_surface_status(back), CAIRO_STATUS_SUCCESS);
        EXPECT_EQ(cairo_image_surface_get_format(back), c.format);
        ASSERT_EQ(cairo_image_surface_get_width(back), 37);
        ASSERT_EQ(cairo_image_surface_get_height(back), 41);
        int differing = 0;
        for (int y = 0; y < 41; ++y)
            for (int x = 0; x < 37; ++x)
                differing += (pixel(back, x, y) | (c.format == CAIRO_FORMAT_RGB24 ? 0xFF000000u : 0)) != c.at(x, y);
        EXPECT_EQ(differing, 0);
        cairo_surface_destroy(back);
        cairo_surface_destroy(s);
    }
}

TEST(PngFile, FailuresAreReported)
{
    winplat::testing::TempDir dir;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 4, 4);
    EXPECT_FALSE(write_png(s, (dir / "no/such/folder/out.png").c_str()));
    cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
    EXPECT_FALSE(write_png(a8, (dir / "a8.png").c_str()));
    EXPECT_TRUE(winplat::testing::TempDir::read_file(dir / "a8.png").empty());
    cairo_surface_destroy(a8);
    cairo_surface_destroy(s);
}

}  // namespace
}  // namespace winplat::gdi
