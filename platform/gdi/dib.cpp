// DIB decoding: BITMAPCOREHEADER, BITMAPINFOHEADER and the longer headers (of which
// only the fields the short one has, and the masks, are read); 1, 4, 8, 16, 24
// and 32 bits per pixel, BI_RGB, BI_BITFIELDS, BI_RLE8 and BI_RLE4, colour tables
// of RGB values or of palette indexes.
//
// Every size is computed in 64 bits and checked before it is used; a header, table
// or bits that do not fit give an error naming the offset and the limit. RLE runs
// that go past the end of a row or of the bitmap are cut off there.
#include "gdi/dib.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "gdi/pixels.h"

namespace winplat::gdi {

namespace {

// The offset is the field's position in the reader being parsed and the limit is that reader's
// size, so a depth of 7 in a 40-byte info reads "bitmap depth 7 is not valid at offset 14 (limit
// 40)".
ParseError error_at(const std::string& what, size_t offset, size_t limit)
{
    return ParseError{what + " at offset " + std::to_string(offset) + " (limit " + std::to_string(limit) + ")",
                      offset, limit};
}

constexpr uint32_t kCoreSize = 12;
// Also the offset of the three colour masks: they follow a header of this size and lie inside a
// longer one.
constexpr uint32_t kInfoSize = 40;
constexpr uint32_t kMaxHeaderSize = 124;  // BITMAPV5HEADER

// Later code relies on this set: the depth is used as a shift count for the table size, and the
// pixel switches in decode_rgb and encode_dib have no default case.
bool valid_depth(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// The masks BI_RGB implies at 16 and 32 bits.
void default_masks(int bit_count, uint32_t* masks)
{
    if (bit_count == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    } else {
        masks[0] = 0x00FF0000;
        masks[1] = 0x0000FF00;
        masks[2] = 0x000000FF;
    }
    masks[3] = 0;
}

// One channel of a bit-field pixel widened to eight bits by repeating its high bits.
struct Channel {
    // The shift is the position of the mask's lowest set bit and the width counts the set bits in
    // a row from there. A width of 0 means the channel is absent.
    uint32_t mask = 0;
    int shift = 0;
    int width = 0;

    // Mask 0x07E0 gives shift 5 and width 6. A zero mask has to return early because the first
    // loop would never meet a set bit; the second loop stops at bit 32 so that a mask reaching the
    // top bit does not shift too far.
    explicit Channel(uint32_t m) : mask(m)
    {
        if (!m)
            return;
        while (!((m >> shift) & 1))
            ++shift;
        while (width + shift < 32 && ((m >> (shift + width)) & 1))
            ++width;
    }
    // Channels of eight bits or more keep their top eight. Narrower ones are repeated downwards
    // until eight bits are filled, so that full intensity becomes 0xFF: with width 5, 0x10 gives
    // 0x80 from the first copy and 0x04 from the second, shifted right by 2, which makes 0x84.
    uint32_t value(uint32_t pixel) const
    {
        if (!width)
            return 0;
        uint32_t v = (pixel & mask) >> shift;
        if (width >= 8)
            return (v >> (width - 8)) & 0xFF;
        uint32_t out = 0;
        for (int filled = 0; filled < 8; filled += width) {
            int at = 8 - filled - width;
            out |= at >= 0 ? v << at : v >> -at;
        }
        return out & 0xFF;
    }
};

uint32_t argb(uint32_t a, uint32_t r, uint32_t g, uint32_t b) { return (a << 24) | (r << 16) | (g << 8) | b; }


// The colour table as pixels; entries that the bits may index but the table does
// not hold are black, as an index past the table draws.
}  // namespace

ParseResult<std::vector<uint32_t>> read_color_table(const ByteReader& info, const DibHeader& h, UINT usage,
                                                    const std::vector<COLORREF>& palette)
{
    std::vector<uint32_t> table;
    if (h.bit_count > 8)
        return table;
    const uint8_t* p;
    // The whole table is checked once here, so the loop below can read entries through the raw
    // pointer. usage must be the one given to read_dib_header, since table_entry was chosen from
    // it.
    if (!info.array_at(h.table_offset, h.colors_used, h.table_entry, &p))
        return error_at("colour table of " + std::to_string(h.colors_used) + " entries runs past the end",
                        h.table_offset, info.size());
    // The table gets a slot for each value the depth can hold, whatever colors_used says.
    // decode_rgb then indexes it without a bounds check, and decode_rle can mask an index with
    // size minus one because the size is a power of two.
    table.assign(size_t(1) << h.bit_count, argb(0xFF, 0, 0, 0));
    size_t n = std::min<size_t>(h.colors_used, table.size());
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = p + i * h.table_entry;
        if (usage == DIB_PAL_COLORS) {
            // Palette entries are 16-bit little-endian indexes into the caller's palette, not
            // colours.
            size_t index = size_t(e[0] | (e[1] << 8));
            table[i] = index < palette.size() ? opaque_of(palette[index]) : argb(0xFF, 0, 0, 0);
        } else {
            // Three-byte and four-byte entries both begin blue, green, red, so one line serves
            // both; the fourth byte is ignored and the colour is made opaque.
            table[i] = argb(0xFF, e[2], e[1], e[0]);
        }
    }
    return table;
}

namespace {

// Row y of the bits, counted from the top of the picture.
size_t row_offset(const DibHeader& h, int y)
{
    // Bottom-up bitmaps store the last picture row first: with a height of 3, row 0 of the picture
    // is stored row 2. Since encode_dib uses this as well, reading and writing agree on the order.
    size_t stored = h.top_down ? size_t(y) : size_t(h.height - 1 - y);
    return stored * h.stride;
}

// The caller must have checked that bits holds bits_size bytes and sized out->pixels to width
// times height, as both are accessed here through plain pointers.
void decode_rgb(const DibHeader& h, const uint8_t* bits, const std::vector<uint32_t>& table, DecodedDib* out)
{
    // A 32-bit bit-field DIB without an alpha mask whose colours leave the fourth
    // byte free keeps its alpha there, as one of BI_RGB does: AlphaBlend with
    // AC_SRC_ALPHA reads it.
    uint32_t alpha_mask = h.masks[3];
    if (h.bit_count == 32 && !alpha_mask && !((h.masks[0] | h.masks[1] | h.masks[2]) & 0xFF000000u))
        alpha_mask = 0xFF000000u;
    Channel red(h.masks[0]), green(h.masks[1]), blue(h.masks[2]), alpha(alpha_mask);
    const int w = h.width;
    // The table is empty above 8 bits per pixel, so only the 1, 4 and 8-bit cases may read through
    // this pointer.
    const uint32_t* colors = table.data();
    // One loop a depth, each over a whole row.
    for (int y = 0; y < h.height; ++y) {
        const uint8_t* row = bits + row_offset(h, y);
        uint32_t* dst = out->pixels.data() + size_t(y) * size_t(w);
        switch (h.bit_count) {
        // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1 and shifts it
        // right by 5.
        case 1:
            for (int x = 0; x < w; ++x)
                dst[x] = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
            break;
        // Even columns are in the high nibble and odd ones in the low nibble.
        case 4:
            for (int x = 0; x < w; ++x)
                dst[x] = colors[(row[x >> 1] >> ((x & 1) ? 0 : 4)) & 0x0F];
            break;
        case 8:
            for (int x = 0; x < w; ++x)
                dst[x] = colors[row[x]];
            break;
        case 16:
            for (int x = 0; x < w; ++x) {
                uint32_t v = uint32_t(row[2 * x] | (row[2 * x + 1] << 8));
                dst[x] = argb(0xFF, red.value(v), green.value(v), blue.value(v));
            }
            break;
        case 24:
            for (int x = 0; x < w; ++x, row += 3)
                dst[x] = 0xFF000000u | (uint32_t(row[2]) << 16) | (uint32_t(row[1]) << 8) | row[0];
            break;
        case 32:
            // On a little-endian machine the stored bytes blue, green, red, fourth already form
            // 0xAARRGGBB, so the row is copied whole. The fourth byte arrives unchanged, even when
            // it is zero.
            if (h.compression == BI_RGB) {
                std::memcpy(dst, row, size_t(w) * 4);
                break;
            }
            for (int x = 0; x < w; ++x) {
                const uint8_t* q = row + 4 * x;
                uint32_t v = uint32_t(q[0]) | (uint32_t(q[1]) << 8) | (uint32_t(q[2]) << 16) | (uint32_t(q[3]) << 24);
                // alpha_mask is still zero here only if a colour mask uses the top byte and the
                // header gave no alpha mask; such pixels are opaque.
                dst[x] = argb(alpha_mask ? alpha.value(v) : 0xFF, red.value(v), green.value(v), blue.value(v));
            }
            break;
        }
    }
}

// RLE bits: rows from the bottom, runs of one index (or two alternating nibbles),
// literal runs padded to a word, end of line, end of bitmap and deltas.
void decode_rle(const DibHeader& h, ByteReader bits, const std::vector<uint32_t>& table, DecodedDib* out)
{
    bool four = h.compression == BI_RLE4;
    // Filling present is what marks the result as having gaps. Pixels not reached by put keep the
    // black they were given in decode_dib, with a 0 here.
    out->present.assign(out->pixels.size(), 0);
    int x = 0, row = 0;  // row counts from the bottom
    auto put = [&](unsigned index) {
        if (x < h.width && row < h.height) {
            size_t at = size_t(h.height - 1 - row) * size_t(h.width) + size_t(x);
            out->pixels[at] = table[index & (table.size() - 1)];
            out->present[at] = 1;
        }
        ++x;
    };
    uint8_t count, value;
    // Input that ends early is not an error: the loop stops and the pixels drawn so far stand. It
    // also stops once a line end or delta moves past the top row.
    while (row < h.height && bits.u8(&count) && bits.u8(&value)) {
        // A nonzero count is a run of one value. In RLE4 the value holds two indexes used in turn,
        // high nibble first: count 5 with value 0x12 draws 1, 2, 1, 2, 1.
        if (count) {
            for (unsigned i = 0; i < count && x < h.width; ++i)
                put(four ? (i & 1 ? value & 0x0F : value >> 4) : value);
            continue;
        }
        if (value == 0) {
            x = 0;
            ++row;
        } else if (value == 1) {
            // A zero count makes the second byte an escape: 0 ends the line, 1 ends the bitmap, 2
            // is a delta, and 3 or more is the length of a literal run.
            break;
        } else if (value == 2) {
            uint8_t dx, dy;
            if (!bits.u8(&dx) || !bits.u8(&dy))
                break;
            // Deltas only move right and towards the top of the picture. Clamping x to the width
            // means that nothing more is drawn on the row until an end of line resets it.
            x = std::min(x + dx, h.width);
            row += dy;
        } else {
            // The length counts pixels, not bytes: 5 pixels in RLE4 take 3 bytes and one byte of
            // padding. All the bytes are consumed even when the drawing is cut off at the row's
            // end, so the next pair is read from the right place.
            size_t bytes = four ? (size_t(value) + 1) / 2 : value;
            const uint8_t* run;
            if (!bits.bytes(bytes, &run))
                break;
            for (unsigned i = 0; i < value && x < h.width; ++i)
                put(four ? (i & 1 ? run[i / 2] & 0x0F : run[i / 2] >> 4) : run[i]);
            if (bytes & 1)
                bits.skip(1);
        }
    }
}

}  // namespace

ParseResult<DibHeader> read_dib_header(const ByteReader& info, UINT usage)
{
    DibHeader h;
    if (!info.u32_at(0, &h.header_size))
        return error_at("bitmap header size runs past the end", 0, info.size());
    if (h.header_size != kCoreSize && (h.header_size < kInfoSize || h.header_size > kMaxHeaderSize))
        return error_at("bitmap header size " + std::to_string(h.header_size) + " is not valid", 0, info.size());
    // Once the whole header is known to be present, the fixed fields below cannot run out, which
    // is why the results of those reads are not tested.
    if (!info.has(0, h.header_size))
        return error_at("bitmap header of " + std::to_string(h.header_size) + " bytes runs past the end", 0,
                        info.size());
    int64_t width, height;
    uint16_t planes = 0, bit_count = 0;
    if (h.header_size == kCoreSize) {
        uint16_t w = 0, hh = 0;
        info.u16_at(4, &w);
        info.u16_at(6, &hh);
        info.u16_at(8, &planes);
        info.u16_at(10, &bit_count);
        width = w;
        height = hh;
        h.table_entry = 3;
    } else {
        int32_t w = 0, hh = 0;
        info.i32_at(4, &w);
        info.i32_at(8, &hh);
        info.u16_at(12, &planes);
        info.u16_at(14, &bit_count);
        info.u32_at(16, &h.compression);
        info.u32_at(20, &h.size_image);
        info.u32_at(32, &h.colors_used);
        width = w;
        height = hh;
    }
    if (planes != 1)
        return error_at("bitmap with " + std::to_string(planes) + " planes", 12, info.size());
    if (!valid_depth(bit_count))
        return error_at("bitmap depth " + std::to_string(bit_count) + " is not valid", 14, info.size());
    h.bit_count = bit_count;
    // A negative height means top-down rows. The sign is recorded before it is dropped, and height
    // is 64 bits wide so that even the smallest 32-bit value can be negated.
    h.top_down = height < 0;
    if (height < 0)
        height = -height;
    // The sign tests come first so that the casts to unsigned see only positive values. The two
    // sides are at most 2^31 each, so their product cannot overflow 64 bits.
    if (width <= 0 || height <= 0 || uint64_t(width) * uint64_t(height) > kMaxDibPixels)
        return error_at("bitmap of " + std::to_string(width) + " by " + std::to_string(height) +
                            " pixels is empty or too large",
                        4, info.size());
    h.width = int(width);
    h.height = int(height);

    switch (h.compression) {
    case BI_RGB: default_masks(h.bit_count, h.masks); break;
    case BI_RLE8:
    case BI_RLE4:
        // Run-length data must match its depth and be bottom-up, because decode_rle always places
        // its first row at the bottom.
        if (h.bit_count != (h.compression == BI_RLE8 ? 8 : 4) || h.top_down)
            return error_at("run-length bitmap of depth " + std::to_string(h.bit_count) + " or top-down", 16,
                            info.size());
        break;
    case BI_BITFIELDS:
        if (h.bit_count != 16 && h.bit_count != 32)
            return error_at("bit-field bitmap of depth " + std::to_string(h.bit_count), 16, info.size());
        break;
    default:
        return error_at("bitmap compression " + std::to_string(h.compression) + " is not supported", 16,
                        info.size());
    }

    size_t after = h.header_size;
    if (h.compression == BI_BITFIELDS) {
        // The short header is followed by three masks; the longer ones hold them.
        const size_t at = kInfoSize;
        for (int i = 0; i < 3; ++i)
            if (!info.u32_at(at + 4 * size_t(i), &h.masks[i]))
                return error_at("bit-field masks run past the end", at, info.size());
        // Only headers of 56 bytes or more reach far enough to hold an alpha mask at offset 52;
        // for shorter ones it stays zero.
        if (h.header_size >= 56)
            info.u32_at(52, &h.masks[3]);
        if (h.header_size == kInfoSize)
            after += 12;
    }
    h.table_offset = after;
    if (usage == DIB_PAL_COLORS && h.bit_count <= 8)
        h.table_entry = 2;
    // For indexed depths a count of zero means a full table, 16 entries at 4 bits, and a larger
    // count is cut to that. The short core header has no count field, so its table is always full.
    if (h.bit_count <= 8) {
        uint32_t full = 1u << h.bit_count;
        if (h.colors_used == 0 || h.header_size == kCoreSize)
            h.colors_used = full;
        else if (h.colors_used > full)
            h.colors_used = full;
    } else if (h.colors_used > (1u << 16)) {
        return error_at("colour table of " + std::to_string(h.colors_used) + " entries", 32, info.size());
    }
    // Deeper bitmaps may carry a table too. read_color_table returns nothing for it, but its
    // entries still push the bits back. An 8-bit DIB with a 40-byte header and a full table of
    // 4-byte entries has its bits at 40 + 1024 = 1064.
    h.bits_offset = h.table_offset + size_t(h.colors_used) * h.table_entry;

    // Rows are padded to a multiple of four bytes: 3 pixels of 24 bits are 72 bits, which round up
    // to 96, or 12 bytes.
    uint64_t stride = ((uint64_t(h.width) * uint64_t(h.bit_count) + 31) / 32) * 4;
    h.stride = size_t(stride);
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4)
        h.bits_size = h.size_image;
    else
        h.bits_size = size_t(stride * uint64_t(h.height));
    return h;
}

ParseResult<DecodedDib> decode_dib(const ByteReader& info, const ByteReader& bits, UINT usage,
                                   const std::vector<COLORREF>& palette)
{
    ParseResult<DibHeader> header = read_dib_header(info, usage);
    if (!header)
        return header.error();
    const DibHeader& h = header.value();
    ParseResult<std::vector<uint32_t>> table = read_color_table(info, h, usage, palette);
    if (!table)
        return table.error();

    DecodedDib out;
    out.width = h.width;
    out.height = h.height;
    out.bit_count = h.bit_count;
    out.top_down = h.top_down;
    size_t count = size_t(h.width) * size_t(h.height);
    if (h.compression == BI_RLE8 || h.compression == BI_RLE4) {
        out.pixels.assign(count, argb(0xFF, 0, 0, 0));
        // Bits shorter than biSizeImage (or with none given) decode as far as they go.
        ByteReader rle = bits;
        // A declared size of zero, or one not below what was supplied, leaves the reader over all
        // the bits.
        if (h.bits_size && h.bits_size < bits.size())
            bits.sub_at(0, h.bits_size, &rle);
        decode_rle(h, rle, table.value(), &out);
        return out;
    }
    const uint8_t* p;
    if (!bits.bytes_at(0, h.bits_size, &p))
        return error_at("bitmap bits of " + std::to_string(h.bits_size) + " bytes run past the end", 0,
                        bits.size());
    out.pixels.resize(count);  // every pixel is written
    decode_rgb(h, p, table.value(), &out);
    return out;
}

ParseResult<DecodedDib> decode_packed_dib(const ByteReader& packed, UINT usage,
                                          const std::vector<COLORREF>& palette)
{
    // This first parse is needed only to find where the bits start; decode_dib reads the header
    // again from the same block.
    ParseResult<DibHeader> header = read_dib_header(packed, usage);
    if (!header)
        return header.error();
    // A table that runs past the end leaves no bits; decode_dib reports the table.
    size_t at = std::min(header.value().bits_offset, packed.size());
    ByteReader bits;
    // Because the start was clamped to the block's size, the subtraction cannot wrap, and at worst
    // the bits are empty.
    packed.sub_at(at, packed.size() - at, &bits);
    return decode_dib(packed, bits, usage, palette);
}

namespace {

// Finds the entry with the smallest sum of squared red, green and blue differences, ignoring
// alpha. The first of equal entries wins, an exact match ends the search, and an empty table gives
// 0.
unsigned nearest_index(const std::vector<uint32_t>& table, uint32_t pixel)
{
    unsigned best = 0;
    long best_distance = -1;
    int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    for (size_t i = 0; i < table.size(); ++i) {
        int dr = int((table[i] >> 16) & 0xFF) - r, dg = int((table[i] >> 8) & 0xFF) - g,
            db = int(table[i] & 0xFF) - b;
        long d = long(dr) * dr + long(dg) * dg + long(db) * db;
        if (best_distance < 0 || d < best_distance) {
            best = unsigned(i);
            best_distance = d;
            if (d == 0)
                break;
        }
    }
    return best;
}

// A channel of eight bits placed into a mask.
uint32_t into_mask(uint32_t value, uint32_t mask)
{
    Channel c(mask);
    if (!c.width)
        return 0;
    // The reverse of Channel::value: a narrow channel keeps the high bits, so 0xFF in a 5-bit mask
    // becomes 0x1F, while a wide one gets zeros below the eight bits.
    uint32_t v = c.width >= 8 ? value << (c.width - 8) : value >> (8 - c.width);
    return (v << c.shift) & mask;
}

}  // namespace

void encode_dib(const DibHeader& h, const std::vector<uint32_t>& table, const uint32_t* pixels, size_t stride,
                uint8_t* bits)
{
    // The 1 and 4-bit cases OR their pixels into bytes and so need them to start at zero. This
    // also clears the padding at the end of each row.
    std::memset(bits, 0, h.bits_size);
    for (int y = 0; y < h.height; ++y) {
        const uint32_t* src = pixels + size_t(y) * stride;
        uint8_t* row = bits + row_offset(h, y);
        unsigned last_index = 0;
        // Colours are compared as 24-bit values, so this start value matches none and the first
        // pixel of a row always searches the table. After that, a run of one colour costs a single
        // search.
        uint32_t last_pixel = ~0u;
        for (int x = 0; x < h.width; ++x) {
            uint32_t p = src[x];
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            switch (h.bit_count) {
            case 1:
            case 4:
            case 8: {
                if ((p & 0xFFFFFF) != last_pixel) {
                    last_pixel = p & 0xFFFFFF;
                    last_index = nearest_index(table, p);
                }
                if (h.bit_count == 8)
                    row[x] = uint8_t(last_index);
                else if (h.bit_count == 4)
                    row[x >> 1] |= uint8_t(last_index << ((x & 1) ? 0 : 4));
                else
                    row[x >> 3] |= uint8_t(last_index << (7 - (x & 7)));
                break;
            }
            case 16: {
                // With the default 16-bit masks, pure red becomes 0x7C00 and is stored low byte
                // first, as 0x00 then 0x7C.
                uint32_t v = into_mask(r, h.masks[0]) | into_mask(g, h.masks[1]) | into_mask(b, h.masks[2]);
                row[2 * x] = uint8_t(v);
                row[2 * x + 1] = uint8_t(v >> 8);
                break;
            }
            case 24:
                row[3 * x] = uint8_t(b);
                row[3 * x + 1] = uint8_t(g);
                row[3 * x + 2] = uint8_t(r);
                break;
            case 32: {
                uint32_t v = h.compression == BI_RGB
                                 ? p
                                 : into_mask(r, h.masks[0]) | into_mask(g, h.masks[1]) | into_mask(b, h.masks[2]) |
                                       into_mask(p >> 24, h.masks[3]);
                std::memcpy(row + 4 * x, &v, 4);
                break;
            }
            }
        }
    }
}

namespace {

// The header a caller's BITMAPINFO starts with, read within the longest header.
ParseResult<DibHeader> header_of(const BITMAPINFO* info, UINT usage)
{
    if (!info)
        return ParseError{"no bitmap info", 0, 0};
    uint32_t size = info->bmiHeader.biSize;
    // Checked before the reader is built, so that adding 12 to the size below cannot wrap round.
    if (size > kMaxHeaderSize)
        return ParseError{"bitmap header size " + std::to_string(size) + " is not valid", 0, 0};
    // The pointer comes without a length, so the header's own size sets the limit. The extra 12
    // bytes cover the masks after a 40-byte header, read only for BI_BITFIELDS. The colour table
    // is not read here, so it need not be counted.
    return read_dib_header(ByteReader(info, size < kInfoSize ? size : size + 12), usage);
}

}  // namespace

size_t dib_info_size(const BITMAPINFO* info, UINT usage)
{
    ParseResult<DibHeader> h = header_of(info, usage);
    // The offset of the bits counts from the start of the header, so it equals the size of all
    // that precedes them. A full 8-bit table of palette indexes gives 40 + 512 = 552.
    return h ? h.value().bits_offset : 0;
}

size_t dib_bits_size(const BITMAPINFO* info, UINT usage)
{
    ParseResult<DibHeader> h = header_of(info, usage);
    // For run-length bitmaps this is biSizeImage as the header gives it, so a valid header that
    // leaves that field at zero also returns 0.
    return h ? h.value().bits_size : 0;
}

}  // namespace winplat::gdi
