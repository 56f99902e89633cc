// Test support for the GDI: an in-memory surface with a DC on it, pixel readers,
// and a fixture that resets the screen metrics and checks that a test leaves no
// GDI object behind.
#pragma once

#include <string>

#include <cairo.h>
#include <gtest/gtest.h>

#include <windows.h>

#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace winplat::gdi::testing {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// An RGB24 image surface filled with one colour and a DC that draws into all of it.
class Canvas {
public:
    explicit Canvas(int width = 64, int height = 64, COLORREF background = kWhite, POINT origin = {0, 0})
        : width_(width), height_(height)
    {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
        clear(background);
        dc_ = create_surface_dc(surface_, origin, RECT{0, 0, width, height}, 0);
    }
    ~Canvas()
    {
        if (dc_)
            delete_surface_dc(dc_);
        cairo_surface_destroy(surface_);
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return dc_; }
    cairo_surface_t* surface() const { return surface_; }
    int width() const { return width_; }
    int height() const { return height_; }

    void clear(COLORREF color)
    {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(surface_);
    }

    // Paints another surface (a recording of a device without pixels) over this one.
    void replay(cairo_surface_t* source)
    {
        cairo_t* cr = cairo_create(surface_);
        cairo_set_source_surface(cr, source, 0, 0);
        cairo_paint(cr);
        cairo_destroy(cr);
    }

    // The colour of a surface pixel, read from memory.
    COLORREF at(int x, int y) const
    {
        cairo_surface_flush(surface_);
        const unsigned char* data = cairo_image_surface_get_data(surface_);
        int stride = cairo_image_surface_get_stride(surface_);
        uint32_t p = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride)[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Number of pixels of a colour inside r (the whole surface by default).
    int count(COLORREF color, RECT r = {0, 0, -1, -1}) const
    {
        if (r.right < 0)
            r = RECT{0, 0, width_, height_};
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += at(x, y) == color;
        return n;
    }

    // The bounding box of every pixel that differs from background; empty when none.
    RECT ink(COLORREF background = kWhite) const
    {
        RECT box{width_, height_, 0, 0};
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != background) {
                    box.left = std::min<LONG>(box.left, x);
                    box.top = std::min<LONG>(box.top, y);
                    box.right = std::max<LONG>(box.right, x + 1);
                    box.bottom = std::max<LONG>(box.bottom, y + 1);
                }
        if (box.right == 0)
            return RECT{0, 0, 0, 0};
        return box;
    }

    // Pixels of one row as a string: '#' for color, '.' for anything else.
    std::string row(int y, int x0, int x1, COLORREF color = kBlack) const
    {
        std::string s;
        for (int x = x0; x < x1; ++x)
            s += at(x, y) == color ? '#' : '.';
        return s;
    }

    bool same_pixels(const Canvas& other) const
    {
        if (other.width_ != width_ || other.height_ != height_)
            return false;
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                if (at(x, y) != other.at(x, y))
                    return false;
        return true;
    }

private:
    int width_, height_;
    cairo_surface_t* surface_ = nullptr;
    HDC dc_ = 0;
};

class GdiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        set_display_metrics(DisplayMetrics{});
        baseline_ = live_object_count();
    }
    void TearDown() override
    {
        EXPECT_EQ(live_object_count(), baseline_) << "the test left GDI objects or DCs behind";
    }

private:
    size_t baseline_ = 0;
};

inline std::string describe(const RECT& r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) + ", " +
           std::to_string(r.bottom) + ")";
}

}  // namespace winplat::gdi::testing
