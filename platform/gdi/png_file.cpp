// PNG files written in one piece: the rows filtered by the "up" filter (each byte
// less the one above it, which leaves the long flat runs of drawings as zeros) and
// deflated by libdeflate at level 4. Measured on 800 x 800 pages (platform_gdi_bench
// BM_WritePng): a blank one in about 3 ms and dense clip art in about 4, where
// Cairo's writer (zlib at its default level) takes 11 and 18, with files a little
// smaller than its.
#include "gdi/png_file.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include <cairo.h>
#include <libdeflate.h>

namespace winplat::gdi {

namespace {

constexpr int kLevel = 4;

void put_be32(unsigned char* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

bool write_chunk(FILE* f, const char* type, const unsigned char* data, size_t n)
{
    unsigned char head[8];
    put_be32(head, uint32_t(n));
    std::memcpy(head + 4, type, 4);
    uint32_t crc = libdeflate_crc32(0, head + 4, 4);
    if (n)
        crc = libdeflate_crc32(crc, data, n);
    unsigned char tail[4];
    put_be32(tail, crc);
    return std::fwrite(head, 1, 8, f) == 8 && (n == 0 || std::fwrite(data, 1, n, f) == n) &&
           std::fwrite(tail, 1, 4, f) == 4;
}

// One pixel's bytes as the file stores them.
void pixel_bytes(uint32_t p, bool alpha, unsigned char* out)
{
    if (!alpha) {
        out[0] = uint8_t(p >> 16);
        out[1] = uint8_t(p >> 8);
        out[2] = uint8_t(p);
        return;
    }
    uint32_t a = p >> 24;
    for (int i = 0; i < 3; ++i) {
        uint32_t c = (p >> (16 - 8 * i)) & 0xFF;
        out[i] = uint8_t(a ? (c * 255 + a / 2) / a : 0);
    }
    out[3] = uint8_t(a);
}

}  // namespace

bool write_png(cairo_surface_t* surface, const char* path)
{
    if (!surface || !path || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return false;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return false;
    cairo_surface_flush(surface);
    const bool alpha = format == CAIRO_FORMAT_ARGB32;
    const int w = cairo_image_surface_get_width(surface), h = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    if (w <= 0 || h <= 0 || !data)
        return false;
    const size_t channels = alpha ? 4 : 3;
    const size_t row_bytes = 1 + channels * size_t(w);
    std::vector<unsigned char> raw(row_bytes * size_t(h));
    std::vector<unsigned char> above(channels * size_t(w)), here(channels * size_t(w));
    for (int y = 0; y < h; ++y) {
        const auto* px = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
        for (int x = 0; x < w; ++x)
            pixel_bytes(px[x], alpha, &here[channels * size_t(x)]);
        unsigned char* row = &raw[row_bytes * size_t(y)];
        row[0] = y ? 2 : 0;  // filter: up, none for the first row
        for (size_t i = 0; i < here.size(); ++i)
            row[1 + i] = uint8_t(here[i] - (y ? above[i] : 0));
        std::swap(above, here);
    }
    std::unique_ptr<libdeflate_compressor, void (*)(libdeflate_compressor*)> compressor(
        libdeflate_alloc_compressor(kLevel), libdeflate_free_compressor);
    if (!compressor)
        return false;
    std::vector<unsigned char> packed(libdeflate_zlib_compress_bound(compressor.get(), raw.size()));
    size_t packed_size = libdeflate_zlib_compress(compressor.get(), raw.data(), raw.size(), packed.data(), packed.size());
    if (!packed_size)
        return false;

    FILE* f = std::fopen(path, "wb");
    if (!f)
        return false;
    unsigned char header[13];
    put_be32(header, uint32_t(w));
    put_be32(header + 4, uint32_t(h));
    header[8] = 8;                 // bits per channel
    header[9] = alpha ? 6 : 2;     // RGBA or RGB
    header[10] = header[11] = header[12] = 0;  // deflate, adaptive filters, no interlace
    bool ok = std::fwrite("\x89PNG\r\n\x1a\n", 1, 8, f) == 8 && write_chunk(f, "IHDR", header, sizeof header) &&
              write_chunk(f, "IDAT", packed.data(), packed_size) && write_chunk(f, "IEND", nullptr, 0);
    ok = std::fclose(f) == 0 && ok;
    if (!ok)
        std::remove(path);
    return ok;
}

}  // namespace winplat::gdi
