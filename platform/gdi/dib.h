// Device-independent bitmaps: decoding a BITMAPINFO and its bits (every size, count
// and offset read through the byte reader) into 32-bit pixels, top row first.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <winplat/byte_reader.h>

namespace winplat::gdi {

// Pixels as 0xAARRGGBB, rows top-down. Alpha is the fourth byte of 32-bit pixels
// (or their alpha mask; with bit fields that leave it free, the fourth byte again);
// other depths are opaque. RLE pixels the bits skip over
// (deltas, early ends of line) have no colour: present says which ones do.
struct DecodedDib {
    int width = 0;
    int height = 0;
    int bit_count = 0;
    bool top_down = false;
    std::vector<uint32_t> pixels;
    std::vector<uint8_t> present;  // empty: every pixel is present

    uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
    bool has(int x, int y) const { return present.empty() || present[size_t(y) * size_t(width) + size_t(x)]; }
};

// What the header of a DIB says, before any bits are read.
struct DibHeader {
    uint32_t header_size = 0;
    int width = 0;
    int height = 0;       // rows, always positive
    bool top_down = false;
    int bit_count = 0;
    uint32_t compression = BI_RGB;
    uint32_t size_image = 0;
    uint32_t colors_used = 0;   // entries in the colour table
    uint32_t masks[4] = {};     // red, green, blue, alpha for BI_BITFIELDS
    size_t table_offset = 0;    // where the colour table starts
    size_t table_entry = 4;     // 4 bytes (RGBQUAD), 3 (RGBTRIPLE) or 2 (palette index)
    size_t bits_offset = 0;     // where the bits of a packed DIB start
    size_t stride = 0;          // bytes per row of uncompressed bits
    size_t bits_size = 0;       // bytes the bits take (biSizeImage for RLE)
};

// The largest DIB decoded, in pixels; larger ones fail instead of exhausting memory.
constexpr uint64_t kMaxDibPixels = uint64_t(1) << 26;

// Reads the header (and, for a colour table of palette indexes, takes usage into
// account) from info, which holds the header and colour table.
ParseResult<DibHeader> read_dib_header(const ByteReader& info, UINT usage);

// Decodes bits against a header read from info. palette resolves DIB_PAL_COLORS
// indexes (entries beyond it are black); ignored for DIB_RGB_COLORS.
ParseResult<DecodedDib> decode_dib(const ByteReader& info, const ByteReader& bits, UINT usage,
                                   const std::vector<COLORREF>& palette);

// A packed DIB (header, colour table, bits in one block).
ParseResult<DecodedDib> decode_packed_dib(const ByteReader& packed, UINT usage,
                                          const std::vector<COLORREF>& palette);

// The colour table of a DIB of at most 8 bits per pixel, as 0xFFRRGGBB pixels, one
// per possible index (indexes the table does not hold are black); empty for deeper
// DIBs.
ParseResult<std::vector<uint32_t>> read_color_table(const ByteReader& info, const DibHeader& header, UINT usage,
                                                    const std::vector<COLORREF>& palette);

// Writes top-down 0x..RRGGBB pixels (stride in pixels) as the uncompressed bits of
// header (header.bits_size bytes); indexed depths take the nearest table entry.
// The fourth byte of 32-bit BI_RGB pixels is copied as it is.
void encode_dib(const DibHeader& header, const std::vector<uint32_t>& table, const uint32_t* pixels,
                size_t stride, uint8_t* bits);

// The size of a BITMAPINFO (header, masks and colour table) and of the bits it
// describes, for callers that pass pointers without lengths. 0 when invalid.
size_t dib_info_size(const BITMAPINFO* info, UINT usage);
size_t dib_bits_size(const BITMAPINFO* info, UINT usage);

}  // namespace winplat::gdi
