// The parsers of the resource format: straight lines of bounds-checked reads
// through winplat::ByteReader, each returning at the first fault.
#include <winplat/resfmt/parse.h>

#include <cstring>

namespace winplat::resfmt {
namespace {

using winplat::ByteReader;

// A name inside a template: ASCIIZ, or 0xFF and a WORD ordinal.
bool read_template_name(ByteReader& r, ResourceName* out)
{
    // With one byte known to be there, the unchecked probe read below cannot fail.
    if (!r.fits(1))
        return false;
    uint8_t first;
    // The first byte is looked at through a copy of the reader. If it is not 0xFF, r still stands
    // on it, and cstring reads it as the first character of the name.
    ByteReader probe = r;
    probe.u8(&first);
    if (first == 0xFF) {
        uint16_t ordinal;
        if (!probe.u16(&ordinal))
            return false;
        // r moves past the ordinal only once all three bytes have been read.
        r = probe;
        *out = ResourceName::of(ordinal);
        return true;
    }
    std::string s;
    if (!r.cstring(&s))
        return false;
    *out = ResourceName::of(std::move(s));
    return true;
}

// ===========================================================================
// Menus
// ===========================================================================

// Reads items up to and including the one marked MF_END.
bool read_menu_level(ByteReader& r, int depth, std::vector<MenuItem>* items, ParseError* error)
{
    // Bounds the recursion, which the data controls. parse_menu starts at depth 0, so a level at
    // kMaxMenuDepth itself is still read.
    if (depth > kMaxMenuDepth) {
        *error = r.invalid("menu nested deeper than " + std::to_string(kMaxMenuDepth) + " levels");
        return false;
    }
    // Ends at an item with the end flag or at a failed read; there is no count to go by, so a
    // level without an end flag runs on until the data is used up.
    for (;;) {
        MenuItem item;
        uint16_t flags;
        if (!r.u16(&flags)) {
            *error = r.fail("menu item flags");
            return false;
        }
        bool popup = (flags & kMenuPopup) != 0;
        // A popup stores no id, so its text comes straight after the flags.
        if (!popup && !r.u16(&item.id)) {
            *error = r.fail("menu item id");
            return false;
        }
        if (!r.cstring(&item.text)) {
            *error = r.fail("menu item text");
            return false;
        }
        // The end flag belongs to the item's position, not to the item, and write_menu_items sets
        // it again from the position.
        item.flags = static_cast<uint16_t>(flags & ~kMenuEnd);
        // Five zero bytes, the end flag aside, are a separator. It gets a flag of its own here so
        // that later code need not know the pattern.
        if (!popup && item.flags == 0 && item.id == 0 && item.text.empty())
            item.flags = kMenuSeparator;
        // The children lie between this item's text and the next item of this level, so they are
        // read before the item's own end flag is acted on.
        if (popup && !read_menu_level(r, depth + 1, &item.children, error))
            return false;
        items->push_back(std::move(item));
        if (flags & kMenuEnd)
            return true;
    }
}

// ===========================================================================
// Icons
// ===========================================================================

uint32_t argb(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    // The casts come before the shifts because a byte would otherwise be promoted to int, where an
    // alpha of 0x80 or more shifted by 24 reaches the sign bit.
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

}  // namespace

// ===========================================================================
// The parsers
// ===========================================================================

ParseResult<MenuTemplate> parse_menu(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    uint16_t version, header_offset;
    if (!r.u16(&version) || !r.u16(&header_offset))
        return r.fail("menu header");
    if (version != 0)
        return r.invalid("menu template version " + std::to_string(version) + " is not 0");
    // The offset counts from behind the four header bytes, so 0, as encode_menu writes it, means
    // the items follow at once.
    if (!r.skip(header_offset))
        return r.fail("menu items offset " + std::to_string(header_offset));
    MenuTemplate menu;
    ParseError error;
    // The error was filled in at the level that failed and is passed up unchanged. Bytes behind
    // the last item are not looked at.
    if (!read_menu_level(r, 0, &menu.items, &error))
        return error;
    return menu;
}

// Reads five-byte entries until one has the end flag. Data that runs out before that is an error,
// so an empty input fails and a returned table has at least one entry.
ParseResult<std::vector<Accelerator>> parse_accelerators(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    std::vector<Accelerator> table;
    for (;;) {
        Accelerator a;
        uint8_t flags;
        if (!r.u8(&flags) || !r.u16(&a.key) || !r.u16(&a.command))
            return r.fail("accelerator entry " + std::to_string(table.size()));
        a.flags = static_cast<uint8_t>(flags & ~kAccelEnd);
        table.push_back(a);
        if (flags & kAccelEnd)
            return table;
    }
}

// Reads the fields in the order encode_dialog writes them. Nothing in the template gives their
// positions, so one field read wrongly would shift everything behind it.
ParseResult<DialogTemplate> parse_dialog(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    DialogTemplate d;
    uint8_t count;
    if (!r.u32(&d.style) || !r.u8(&count) || !r.i16(&d.x) || !r.i16(&d.y) || !r.i16(&d.cx) || !r.i16(&d.cy))
        return r.fail("dialog header");
    if (!read_template_name(r, &d.menu))
        return r.fail("dialog menu name");
    if (!r.cstring(&d.class_name))
        return r.fail("dialog class name");
    if (!r.cstring(&d.caption))
        return r.fail("dialog caption");
    // Without this bit the controls start right behind the caption, and reading a font would eat
    // into the first of them.
    if (d.style & kDialogSetFont) {
        d.has_font = true;
        if (!r.u16(&d.point_size) || !r.cstring(&d.face))
            return r.fail("dialog font");
    }
    d.controls.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        DialogControl c;
        const std::string which = "dialog control " + std::to_string(i);
        if (!r.i16(&c.x) || !r.i16(&c.y) || !r.i16(&c.cx) || !r.i16(&c.cy) || !r.u16(&c.id) || !r.u32(&c.style))
            return r.fail(which);
        uint8_t first;
        if (!r.fits(1))
            return r.fail(which + " class");
        // The class is either one byte with the high bit set or a string that starts with this
        // byte, so r stays in front of it until the kind is known.
        ByteReader probe = r;
        probe.u8(&first);
        if (first & 0x80) {
            // Besides refusing the code, this keeps a nullptr from being assigned to class_name
            // below.
            if (!predefined_class_name(first))
                return r.invalid(which + " has unknown class code " + std::to_string(first));
            r = probe;
            c.class_code = first;
            c.class_name = predefined_class_name(first);
        } else if (!r.cstring(&c.class_name)) {
            return r.fail(which + " class");
        }
        if (!read_template_name(r, &c.text))
            return r.fail(which + " text");
        uint8_t extra;
        const uint8_t* bytes;
        // The length byte does not count itself; 0 leaves the creation data empty.
        if (!r.u8(&extra) || !r.bytes(extra, &bytes))
            return r.fail(which + " creation data");
        c.creation_data.assign(bytes, bytes + extra);
        d.controls.push_back(std::move(c));
    }
    return d;
}

ParseResult<std::vector<IconGroupEntry>> parse_icon_group(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    uint16_t reserved, type, count;
    if (!r.u16(&reserved) || !r.u16(&type) || !r.u16(&count))
        return r.fail("icon group header");
    if (reserved != 0 || type != 1)
        return r.invalid("icon group header is not that of an icon");
    std::vector<IconGroupEntry> entries;
    for (unsigned i = 0; i < count; ++i) {
        uint8_t w, h, colors, res;
        uint16_t planes, bits, ordinal;
        uint32_t bytes;
        if (!r.u8(&w) || !r.u8(&h) || !r.u8(&colors) || !r.u8(&res) || !r.u16(&planes) || !r.u16(&bits) ||
            !r.u32(&bytes) || !r.u16(&ordinal))
            return r.fail("icon group entry " + std::to_string(i));
        // A side stored as 0 stands for 256, which a byte cannot hold.
        entries.push_back(IconGroupEntry{w ? w : 256, h ? h : 256, colors, planes, bits, bytes, ordinal});
    }
    return entries;
}

// Reads the bitmap header, colour table, colour rows and mask rows in that order, and merges them
// into one ARGB value per pixel, top row first. The header checks return ParseError directly to
// point at the faulty field, such as 4 for the width or 14 for the bit count, rather than at the
// reader's position.
ParseResult<IconImage> parse_icon_image(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    uint32_t header_size;
    int32_t width, height2;
    uint16_t planes, bits;
    uint32_t compression, image_size;
    int32_t xppm, yppm;
    uint32_t colors_used, colors_important;
    if (!r.u32(&header_size) || !r.i32(&width) || !r.i32(&height2) || !r.u16(&planes) || !r.u16(&bits) ||
        !r.u32(&compression) || !r.u32(&image_size) || !r.i32(&xppm) || !r.i32(&yppm) || !r.u32(&colors_used) ||
        !r.u32(&colors_important))
        return r.fail("icon bitmap header");
    // The seek goes to the end of the header by its own stated size, so a header longer than the
    // fields read here is stepped over.
    if (header_size < kBitmapHeaderSize || !r.seek(header_size))
        return ParseError{"icon bitmap header size " + std::to_string(header_size) + " is not valid", 0, size};
    if (compression != 0)
        return ParseError{"icon image is compressed (" + std::to_string(compression) + ")", 16, size};
    // The stored height covers the colour rows and the mask rows together: 64 means an icon 32
    // high. An odd height is refused below, and so is a negative one.
    int height = height2 / 2;
    // These limits also bound the strides and the pixel buffer computed from the sides further
    // down.
    if (width < 1 || width > kMaxIconSide || height < 1 || height > kMaxIconSide || height2 % 2 != 0)
        return ParseError{"icon image size " + std::to_string(width) + " x " + std::to_string(height2) +
                              " is not valid",
                          4, size};
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)
        return ParseError{"icon image has " + std::to_string(bits) + " bits per pixel", 14, size};

    // Colour table.
    std::vector<uint32_t> palette;
    if (bits <= 8) {
        // A count of 0 means a full table: 2, 16 or 256 entries. A shorter table is accepted, so a
        // pixel's index can lie beyond it and is checked when used.
        uint32_t entries = colors_used ? colors_used : (1u << bits);
        if (entries > (1u << bits))
            return ParseError{"icon colour table of " + std::to_string(entries) + " entries", 32, size};
        const uint8_t* table;
        if (!r.bytes(size_t{entries} * 4, &table))
            return r.fail("icon colour table");
        // Entries are stored as blue, green, red and an unused byte, so the alpha is set to opaque
        // here.
        for (uint32_t i = 0; i < entries; ++i)
            palette.push_back(argb(0xFF, table[i * 4 + 2], table[i * 4 + 1], table[i * 4]));
    }

    const size_t w = static_cast<size_t>(width), h = static_cast<size_t>(height);
    // Rows fill whole 32-bit units. For a width of 5 at 24 bits, 120 bits take 4 units, so 16
    // bytes of which 15 are used; the mask row takes 4 bytes.
    const size_t xor_stride = ((w * bits + 31) / 32) * 4;
    const size_t and_stride = ((w + 31) / 32) * 4;
    const uint8_t* xor_bits;
    const uint8_t* and_bits;
    // The lengths come from the checked sides and bit count; the header's image_size is not relied
    // on. Once both reads succeed, the loops below need no further bounds checks on the rows.
    if (!r.bytes(xor_stride * h, &xor_bits))
        return r.fail("icon colour bits");
    if (!r.bytes(and_stride * h, &and_bits))
        return r.fail("icon mask bits");

    IconImage image;
    image.width = width;
    image.height = height;
    image.pixels.resize(w * h);
    bool any_alpha = false;
    for (size_t row = 0; row < h; ++row) {
        // The rows are stored bottom up, so row 0 of the result is the last one in the data.
        const uint8_t* src = xor_bits + (h - 1 - row) * xor_stride;
        const uint8_t* mask = and_bits + (h - 1 - row) * and_stride;
        for (size_t x = 0; x < w; ++x) {
            uint32_t pixel;
            switch (bits) {
            case 32:
                pixel = argb(src[x * 4 + 3], src[x * 4 + 2], src[x * 4 + 1], src[x * 4]);
                // Remembers whether the alpha bytes are used at all, which can be told only after
                // the last pixel.
                any_alpha = any_alpha || src[x * 4 + 3] != 0;
                break;
            case 24: pixel = argb(0xFF, src[x * 3 + 2], src[x * 3 + 1], src[x * 3]); break;
            default: {
                unsigned per_byte = 8 / bits;
                // The leftmost pixel has the highest bits. At 1 bit, x = 9 is in byte 1 with shift
                // 8 - 1 * 2 = 6; at 4 bits, x = 3 is in byte 1 with shift 0.
                unsigned shift = 8 - bits * (1 + x % per_byte);
                unsigned index = (src[x / per_byte] >> shift) & ((1u << bits) - 1);
                // An index beyond a short colour table gives opaque black instead of a read past
                // its end.
                pixel = index < palette.size() ? palette[index] : argb(0xFF, 0, 0, 0);
                break;
            }
            }
            bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
            // A transparent pixel becomes 0 whatever its colour. 32-bit pixels keep their own
            // alpha for now, as the mask matters to them only if any_alpha stays false.
            if (bits != 32)
                pixel = transparent ? 0 : pixel;
            image.pixels[row * w + x] = pixel;
        }
    }
    // A 32-bit image without any alpha is opaque where its mask says so.
    if (bits == 32 && !any_alpha) {
        // Needs a second pass because the first could not yet know that every alpha was 0. Left
        // alone, the whole icon would be invisible. If even one pixel has alpha, the mask is
        // ignored.
        for (size_t row = 0; row < h; ++row) {
            const uint8_t* mask = and_bits + (h - 1 - row) * and_stride;
            for (size_t x = 0; x < w; ++x) {
                bool transparent = (mask[x / 8] >> (7 - x % 8)) & 1;
                uint32_t& p = image.pixels[row * w + x];
                p = transparent ? 0 : (p | 0xFF000000u);
            }
        }
    }
    return image;
}

// The strings have no offsets, so those before index must be walked over by their lengths, and a
// fault in one of them fails the call. Those behind it are not read. An empty result stands alike
// for an empty string, a block that stops early and an index above 15.
ParseResult<std::string> parse_string_block(const uint8_t* data, size_t size, unsigned index)
{
    ByteReader r(data, size);
    for (unsigned i = 0; i < 16; ++i) {
        uint8_t len;
        if (!r.u8(&len))
            break;  // a block may stop after its last string
        const uint8_t* chars;
        if (!r.bytes(len, &chars))
            return r.fail("string " + std::to_string(i));
        if (i == index)
            return std::string(reinterpret_cast<const char*>(chars), len);
    }
    return std::string();
}

// The entries point into data instead of copying it, so the buffer must outlive them.
ParseResult<std::vector<ResourceEntry>> parse_resource_set(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    const uint8_t* magic;
    uint16_t version, count;
    uint32_t total;
    if (!r.bytes(4, &magic) || !r.u16(&version) || !r.u16(&count) || !r.u32(&total))
        return r.fail("resource set header");
    if (std::memcmp(magic, kResourceSetMagic, 4) != 0)
        return ParseError{"not a resource set (bad magic)", 0, size};
    if (version != kResourceSetVersion)
        return ParseError{"resource set version " + std::to_string(version) + " is not " +
                              std::to_string(kResourceSetVersion),
                          4, size};
    // A set that was cut short or has bytes added is refused before its directory is read.
    if (total != size)
        return ParseError{"resource set says it has " + std::to_string(total) + " bytes", 8, size};

    // Without kNameFlag the field is an ordinal from 1 to 65535; with it, the remaining bits are
    // the offset of a non-empty string.
    auto read_name = [&](uint32_t field, ResourceName* out) {
        if (!(field & kNameFlag)) {
            if (field == 0 || field > 0xFFFF)
                return false;
            *out = ResourceName::of(static_cast<uint16_t>(field));
            return true;
        }
        // A reader of its own follows the offset, so that r keeps its place in the directory.
        ByteReader at(data, size);
        std::string s;
        if (!at.seek(field & ~kNameFlag) || !at.cstring(&s) || s.empty())
            return false;
        *out = ResourceName::of(std::move(s));
        return true;
    };

    std::vector<ResourceEntry> entries;
    for (unsigned i = 0; i < count; ++i) {
        uint32_t type, name, offset, length;
        if (!r.u32(&type) || !r.u32(&name) || !r.u32(&offset) || !r.u32(&length))
            return r.fail("resource directory entry " + std::to_string(i));
        ResourceEntry e;
        if (!read_name(type, &e.type) || !read_name(name, &e.name))
            return r.invalid("resource directory entry " + std::to_string(i) + " has a bad type or name");
        // Compares by subtraction because offset + length could wrap in 32 bits. In a set of 100
        // bytes, offset 90 passes with length 10 and fails with 11; the first test keeps size -
        // offset from going below 0.
        if (offset > size || length > size - offset)
            return r.invalid("resource directory entry " + std::to_string(i) + " data " + std::to_string(offset) +
                             "+" + std::to_string(length) + " lies outside the set");
        e.data = data + offset;
        e.size = length;
        entries.push_back(std::move(e));
    }
    return entries;
}

}  // namespace winplat::resfmt
