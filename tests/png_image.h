// A PNG file read back for checks: its size and its pixels as COLORREFs.
#pragma once

#include <cstdint>
#include <string>

#include <cairo.h>

#include <windows.h>

namespace winplat::testing {

class PngImage {
public:
    explicit PngImage(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~PngImage() { cairo_surface_destroy(s_); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;

    // Whether the file was a readable PNG; nothing else holds otherwise.
    bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s_); }
    int height() const { return cairo_image_surface_get_height(s_); }
    COLORREF at(int x, int y) const
    {
        const unsigned char* d = cairo_image_surface_get_data(s_);
        uint32_t p = reinterpret_cast<const uint32_t*>(d + size_t(y) * cairo_image_surface_get_stride(s_))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    cairo_surface_t* s_;
};

}  // namespace winplat::testing
