/*
 * Builds small device-independent bitmaps byte by byte in memory, runs them through
 * decode_packed_dib and checks the outcome. Helpers append little-endian fields to a byte vector,
 * from which the tests assemble header, colour table or masks, and bits. Well-formed bitmaps are
 * checked pixel by pixel, including which pixels a run-length stream never wrote; damaged ones
 * must give an exact error message or, for bad run-length data, still a picture of full size.
 */
#include "gdi/dib.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace winplat::gdi {
namespace {

using Bytes = std::vector<uint8_t>;

// Appends the low byte first, the order in which DIB fields are stored, so the result does not
// depend on the host's byte order.
void put32(Bytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(uint8_t(v >> (8 * i)));
}
void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}

// A packed DIB with a BITMAPINFOHEADER: header, then extra (masks, colour table),
// then the bits.
Bytes packed(int32_t width, int32_t height, uint16_t bits, uint32_t compression, uint32_t colors_used,
             const Bytes& extra, const Bytes& data)
{
    Bytes b;
    put32(b, 40);
    put32(b, uint32_t(width));
    // A negative height, meaning top-down rows, survives the cast as its two's complement bits: -2
    // is stored as 0xFFFFFFFE.
    put32(b, uint32_t(height));
    put16(b, 1);
    put16(b, bits);
    put32(b, compression);
    // The image size may be 0 for uncompressed bits, where width, height and depth determine it; a
    // run-length stream has no such fixed length, so its byte count is stored.
    put32(b, compression == BI_RLE8 || compression == BI_RLE4 ? uint32_t(data.size()) : 0);
    put32(b, 0);
    put32(b, 0);
    put32(b, colors_used);
    put32(b, 0);
    b.insert(b.end(), extra.begin(), extra.end());
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Serves for colour tables and equally for bit-field masks, which are plain 32-bit values in the
// order red, green, blue.
Bytes quads(std::initializer_list<uint32_t> rgb)
{
    Bytes b;
    for (uint32_t c : rgb)
        put32(b, c);  // 0x00RRGGBB is B, G, R, 0 in memory
    return b;
}

struct PixelCase {
    const char* name;
    Bytes dib;
    int x, y;            // top-down coordinates
    // Compared only when present is true; otherwise the value is ignored.
    uint32_t expected;   // 0xAARRGGBB
    bool present = true;
};

TEST(DibDecode, PixelsOfEveryDepthAndCompression)
{
    Bytes core;  // BITMAPCOREHEADER, 2x1 at 8 bits with RGBTRIPLE colours
    put32(core, 12);
    put16(core, 2);
    put16(core, 1);
    put16(core, 1);
    put16(core, 8);
    // The core header has no field for the number of colours, so an 8-bit bitmap must carry the
    // full 256 triples. They are stored blue, green, red: entry 2 is 02 10 20, which reads back as
    // 0xFF201002.
    for (int i = 0; i < 256; ++i) {
        core.push_back(uint8_t(i));
        core.push_back(0x10);
        core.push_back(0x20);
    }
    core.insert(core.end(), {1, 2, 0, 0});

    // On a 4 x 3 bitmap, from the bottom row up: three pixels of index 5, end of line, a delta of
    // one right and none up, one pixel of index 7, then a literal of 1, 2, 4 with a padding byte.
    // The literal starts at x = 2, so its third pixel falls beyond the row. End of bitmap follows
    // with the top row untouched.
    const Bytes rle8 = {3, 5, 0, 0, 0, 2, 1, 0, 1, 7, 0, 3, 1, 2, 4, 0, 0, 1};
    const Bytes rle8_table = quads({0, 0x010101, 0x020202, 0, 0x040404, 0xABCDEF, 0, 0x123456});
    // On a 6 x 2 bitmap: five pixels alternating 1, 2, 1, 2, 1 in the bottom row, end of line,
    // then the four literal pixels 3, 4, 5, 6 in the top row.
    const Bytes rle4 = {5, 0x12, 0, 0, 0, 4, 0x34, 0x56, 0, 1};
    const Bytes rle4_table = quads({0, 0x111111, 0x222222, 0x333333, 0x444444, 0x555555, 0x666666});
    const Bytes red_green = quads({0xFF0000, 0x00FF00});
    // Each row of two pixels is padded to four bytes. The same bytes are decoded with height 2 and
    // -2, so only the sign of the height decides which row is on top.
    const Bytes two_rows = {0, 0, 0, 0, 1, 1, 0, 0};
    const Bytes bottom_up8 = packed(2, 2, 8, BI_RGB, 2, red_green, two_rows);
    const Bytes top_down8 = packed(2, -2, 8, BI_RGB, 2, red_green, two_rows);
    // Nine pixels spill into a second byte, whose highest bit is pixel 8.
    const Bytes mono = packed(9, 1, 1, BI_RGB, 0, quads({0x102030, 0xA0B0C0}), {0x80, 0x80, 0, 0});
    const Bytes masks565 = quads({0xF800, 0x07E0, 0x001F});
    const Bytes rle8_dib = packed(4, 3, 8, BI_RLE8, 8, rle8_table, rle8);
    const Bytes rle4_dib = packed(6, 2, 4, BI_RLE4, 7, rle4_table, rle4);
    // Channels narrower than eight bits are scaled to the full range: in 5-6-5, 0x0400 is green 32
    // of 63, which becomes 130, or 0x82.
    const PixelCase cases[] = {
        {"8 bit bottom-up, first row at the bottom", bottom_up8, 0, 1, 0xFFFF0000},
        {"8 bit bottom-up, second row at the top", bottom_up8, 1, 0, 0xFF00FF00},
        {"8 bit top-down", top_down8, 0, 0, 0xFFFF0000},
        {"8 bit index past biClrUsed is black", packed(1, 1, 8, BI_RGB, 2, red_green, {9, 0, 0, 0}), 0, 0, 0xFF000000},
        {"1 bit clear bit", mono, 1, 0, 0xFF102030},
        {"1 bit set bit", mono, 8, 0, 0xFFA0B0C0},
        {"4 bit low nibble", packed(2, 1, 4, BI_RGB, 3, quads({0, 0x111111, 0x222222}), {0x12, 0, 0, 0}), 1, 0,
         0xFF222222},
        {"16 bit default 5-5-5", packed(1, 1, 16, BI_RGB, 0, {}, {0x1F, 0x7C, 0, 0}), 0, 0, 0xFFFF00FF},
        {"16 bit 5-6-5 bit fields", packed(1, 1, 16, BI_BITFIELDS, 0, masks565, {0xE0, 0x07, 0, 0}), 0, 0, 0xFF00FF00},
        {"16 bit 5-6-5 half green", packed(1, 1, 16, BI_BITFIELDS, 0, masks565, {0x00, 0x04, 0, 0}), 0, 0, 0xFF008200},
        {"24 bit BGR order", packed(1, 1, 24, BI_RGB, 0, {}, {0x01, 0x02, 0x03, 0}), 0, 0, 0xFF030201},
        {"32 bit keeps its fourth byte as alpha", packed(1, 1, 32, BI_RGB, 0, {}, {0x01, 0x02, 0x03, 0x80}), 0, 0,
         0x80030201},
        {"32 bit fields swap red and blue, the free fourth byte is alpha",
         packed(1, 1, 32, BI_BITFIELDS, 0, quads({0xFF, 0xFF00, 0xFF0000}), {0x01, 0x02, 0x03, 0x80}), 0, 0,
         0x80010203},
        {"32 bit fields reaching into the fourth byte are opaque",
         packed(1, 1, 32, BI_BITFIELDS, 0, quads({0xFF000000, 0xFF00, 0xFF}), {0x01, 0x02, 0x03, 0x80}), 0, 0,
         0xFF800201},
        {"core header with triples", core, 1, 0, 0xFF201002},
        {"RLE8 run", rle8_dib, 2, 2, 0xFFABCDEF},
        {"RLE8 end of line leaves the rest empty", rle8_dib, 3, 2, 0xFF000000, false},
        {"RLE8 delta skips pixels", rle8_dib, 0, 1, 0xFF000000, false},
        {"RLE8 after the delta", rle8_dib, 1, 1, 0xFF123456},
        {"RLE8 literal run", rle8_dib, 3, 1, 0xFF020202},
        {"RLE8 end of bitmap leaves the top row empty", rle8_dib, 0, 0, 0, false},
        {"RLE4 run alternates nibbles", rle4_dib, 4, 1, 0xFF111111},
        {"RLE4 literal", rle4_dib, 3, 0, 0xFF666666},
    };
    for (const PixelCase& k : cases) {
        ParseResult<DecodedDib> r = decode_packed_dib(ByteReader(k.dib.data(), k.dib.size()), DIB_RGB_COLORS, {});
        ASSERT_TRUE(r.ok()) << k.name << ": " << r.error().message;
        const DecodedDib& d = r.value();
        EXPECT_EQ(d.has(k.x, k.y), k.present) << k.name;
        if (k.present) {
            EXPECT_EQ(d.at(k.x, k.y), k.expected) << k.name << std::hex << " got " << d.at(k.x, k.y);
        }
    }
}

TEST(DibDecode, PaletteIndexTablesResolveThroughThePalette)
{
    Bytes table;
    put16(table, 2);
    put16(table, 40);
    // The bits 0x40 give pixel 0 table entry 0 and pixel 1 entry 1. With DIB_PAL_COLORS those
    // entries are 16-bit palette indexes, not colours.
    Bytes dib = packed(2, 1, 1, BI_RGB, 2, table, {0x40, 0, 0, 0});
    std::vector<COLORREF> palette = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(0, 0, 255)};
    ParseResult<DecodedDib> r = decode_packed_dib(ByteReader(dib.data(), dib.size()), DIB_PAL_COLORS, palette);
    ASSERT_TRUE(r.ok()) << r.error().message;
    EXPECT_EQ(r.value().at(0, 0), 0xFF0000FFu);  // index 2
    EXPECT_EQ(r.value().at(1, 0), 0xFF000000u);  // index 40: past the palette
}

TEST(DibDecode, DamagedBitmapsFailOrStopWithoutReadingOutside)
{
    // 2^30 by 2^30 pixels is 2^60, which would wrap to 0 in 32-bit arithmetic.
    Bytes huge = packed(0x40000000, 0x40000000, 32, BI_RGB, 0, {}, {});
    Bytes wide_table = packed(1, 1, 8, BI_RGB, 200, quads({1, 2, 3}), {});
    // Four rows of 12 bytes need 48 but only 3 are there. The expected offset and limit count from
    // the start of the bits, not of the header.
    Bytes short_bits = packed(4, 4, 24, BI_RGB, 0, {}, {1, 2, 3});
    Bytes depth = packed(1, 1, 7, BI_RGB, 0, {}, {0, 0, 0, 0});
    Bytes top_down_rle = packed(2, -2, 8, BI_RLE8, 0, quads({0}), {2, 0, 0, 1});
    Bytes masks_cut = packed(1, 1, 16, BI_BITFIELDS, 0, {0xFF, 0xFF}, {});
    Bytes header_cut = packed(1, 1, 8, BI_RGB, 0, {}, {});
    header_cut.resize(30);
    Bytes header_size;
    put32(header_size, 0xFFFFFFF0);
    struct Case {
        const char* name;
        Bytes dib;
        const char* error;
    };
    const Case cases[] = {
        {"size overflows", huge,
         "bitmap of 1073741824 by 1073741824 pixels is empty or too large at offset 4 (limit 40)"},
        {"colour table past the end", wide_table,
         "colour table of 200 entries runs past the end at offset 40 (limit 52)"},
        {"bits past the end", short_bits, "bitmap bits of 48 bytes run past the end at offset 0 (limit 3)"},
        {"depth not valid", depth, "bitmap depth 7 is not valid at offset 14 (limit 44)"},
        {"top-down RLE", top_down_rle, "run-length bitmap of depth 8 or top-down at offset 16 (limit 48)"},
        {"masks cut off", masks_cut, "bit-field masks run past the end at offset 40 (limit 42)"},
        {"header cut off", header_cut, "bitmap header of 40 bytes runs past the end at offset 0 (limit 30)"},
        {"header size absurd", header_size, "bitmap header size 4294967280 is not valid at offset 0 (limit 4)"},
    };
    for (const Case& k : cases) {
        ParseResult<DecodedDib> r = decode_packed_dib(ByteReader(k.dib.data(), k.dib.size()), DIB_RGB_COLORS, {});
        ASSERT_FALSE(r.ok()) << k.name;
        // The whole text is compared, so rewording a decoder message or changing its offset or
        // limit means updating the table above.
        EXPECT_EQ(r.error().message, k.error) << k.name;
    }

    // Runs past the row and the bitmap are cut there; bits that end early stop.
    const Bytes rle_cases[] = {
        {200, 1, 0, 0, 0, 1},            // run longer than the row
        {0, 200, 1, 1},                  // literal longer than the data
        {0, 2, 255, 255, 5, 1, 0, 1},    // delta past the bitmap
        {2, 1, 0, 0, 2, 1, 0, 0, 2, 1},  // more rows than the bitmap has, no end
    };
    for (const Bytes& bits : rle_cases) {
        Bytes dib = packed(2, 2, 8, BI_RLE8, 2, quads({0, 0xFFFFFF}), bits);
        ParseResult<DecodedDib> r = decode_packed_dib(ByteReader(dib.data(), dib.size()), DIB_RGB_COLORS, {});
        ASSERT_TRUE(r.ok()) << r.error().message;
        // The picture keeps its 2 x 2 pixels however far the stream overruns or falls short.
        EXPECT_EQ(r.value().pixels.size(), 4u);
    }
}

}  // namespace
}  // namespace winplat::gdi
