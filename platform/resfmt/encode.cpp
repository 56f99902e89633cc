// The encoders of the resource format: the parsed form written back in the
// 16-bit Windows layouts, and resources gathered into a set.
#include <winplat/resfmt/encode.h>

#include <algorithm>

namespace winplat::resfmt {

// The first byte tells a reader which form follows: 0xFF announces a 16-bit ordinal, anything else
// is already the first character of the name. Ordinal 5 therefore takes three bytes, FF 05 00. The
// dialog encoder uses this for both the menu name and the control texts.
void write_name(ByteWriter& w, const ResourceName& n)
{
    if (n.is_ordinal) {
        w.u8(0xFF);
        w.u16(n.ordinal);
    } else {
        w.cstring(n.name);
    }
}

namespace {

// Writes one level of the menu and calls itself for the children, which follow directly behind
// their popup's text. No counts or offsets are stored, so the end flag alone closes a level.
void write_menu_items(ByteWriter& w, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // Each level marks its own last item. A popup that is last carries the flag itself, and so
        // does the last of its children.
        uint16_t end = i + 1 == items.size() ? kMenuEnd : 0;
        // A separator is written with zero flags (apart from the end flag), id 0 and empty text;
        // its other fields are not kept.
        if (item.is_separator()) {
            w.u16(end);
            w.u16(0);
            w.cstring("");
            continue;
        }
        w.u16(static_cast<uint16_t>(item.flags | end));
        // A popup has no id in this layout, so the text comes straight after its flags.
        if (!item.is_popup())
            w.u16(item.id);
        w.cstring(item.text);
        if (item.is_popup())
            write_menu_items(w, item.children);
    }
}

// A dialog's or a control's place and size, in dialog units.
void write_rect(ByteWriter& w, int16_t x, int16_t y, int16_t cx, int16_t cy)
{
    for (int16_t v : {x, y, cx, cy})
        w.u16(static_cast<uint16_t>(v));
}

}  // namespace

std::vector<uint8_t> encode_menu(const MenuTemplate& menu)
{
    ByteWriter w;
    w.u16(0);  // version
    w.u16(0);  // offset of the items behind the header
    write_menu_items(w, menu.items);
    return w.take();
}

std::vector<uint8_t> encode_accelerators(const std::vector<Accelerator>& table)
{
    ByteWriter w;
    for (size_t i = 0; i < table.size(); ++i) {
        // The table has no count: the flag on the last entry ends it. An empty table encodes to no
        // bytes.
        w.u8(static_cast<uint8_t>(table[i].flags | (i + 1 == table.size() ? kAccelEnd : 0)));
        w.u16(table[i].key);
        w.u16(table[i].command);
    }
    return w.take();
}

std::vector<uint8_t> encode_dialog(const DialogTemplate& d)
{
    ByteWriter w;
    w.u32(d.style);
    w.u8(static_cast<uint8_t>(d.controls.size()));
    write_rect(w, d.x, d.y, d.cx, d.cy);
    write_name(w, d.menu);
    w.cstring(d.class_name);
    w.cstring(d.caption);
    // The font fields exist only when the style bit is set, so the bit and these two fields must
    // stay together.
    if (d.style & kDialogSetFont) {
        w.u16(d.point_size);
        w.cstring(d.face);
    }
    for (const DialogControl& c : d.controls) {
        write_rect(w, c.x, c.y, c.cx, c.cy);
        w.u16(c.id);
        w.u32(c.style);
        // A nonzero class code is a single byte in place of the class name string.
        if (c.class_code)
            w.u8(c.class_code);
        else
            w.cstring(c.class_name);
        write_name(w, c.text);
        w.u8(static_cast<uint8_t>(c.creation_data.size()));
        w.append(c.creation_data);
    }
    return w.take();
}

// The position in the block identifies a string, so a missing one still takes a zero length byte.
// With only strings[2] = "OK" the block is 0, 0, 2, 'O', 'K' and thirteen more zeros.
std::vector<uint8_t> encode_string_block(const std::array<std::optional<std::string>, 16>& strings)
{
    ByteWriter w;
    for (const auto& s : strings) {
        size_t n = s ? std::min(s->size(), kMaxStringLength) : 0;
        w.u8(static_cast<uint8_t>(n));
        for (size_t i = 0; i < n; ++i)
            w.u8(static_cast<uint8_t>((*s)[i]));
    }
    return w.take();
}

std::vector<uint8_t> encode_icon_group(const std::vector<IconGroupEntry>& entries)
{
    ByteWriter w;
    w.u16(0);
    w.u16(1);
    w.u16(static_cast<uint16_t>(entries.size()));
    for (const IconGroupEntry& e : entries) {
        // The size fields are one byte wide, and 0 stands for 256 in the icon format.
        w.u8(static_cast<uint8_t>(e.width >= 256 ? 0 : e.width));
        w.u8(static_cast<uint8_t>(e.height >= 256 ? 0 : e.height));
        w.u8(static_cast<uint8_t>(e.color_count));
        w.u8(0);
        w.u16(static_cast<uint16_t>(e.planes));
        w.u16(static_cast<uint16_t>(e.bit_count));
        w.u32(e.image_size);
        w.u16(e.image_ordinal);
    }
    return w.take();
}

std::vector<uint8_t> encode_icon_image(const IconBitmap& image)
{
    const size_t w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
    const size_t bits = static_cast<size_t>(image.bits);
    // Rows are padded to 4 bytes. A 32x32 icon with 4 bits per pixel has a colour stride of 16 and
    // a mask stride of 4, giving (16 + 4) * 32 = 640 bytes of bits.
    const size_t xor_stride = ((w * bits + 31) / 32) * 4;
    const size_t and_stride = ((w + 31) / 32) * 4;
    ByteWriter b;
    b.u32(kBitmapHeaderSize);
    b.u32(static_cast<uint32_t>(w));
    b.u32(static_cast<uint32_t>(h * 2));  // the colour bits and the mask
    b.u16(1);
    b.u16(static_cast<uint16_t>(bits));
    b.u32(0);  // not compressed
    b.u32(static_cast<uint32_t>((xor_stride + and_stride) * h));
    b.u32(0);
    b.u32(0);
    // This count must agree with the colour table written below, which exists only up to 8 bits
    // per pixel.
    b.u32(bits <= 8 ? static_cast<uint32_t>(image.palette.size()) : 0);
    b.u32(0);
    if (bits <= 8)
        for (uint32_t rgb : image.palette)
            b.u32(rgb & 0xFFFFFF);

    // Both buffers start zeroed: the pixel code only ORs bits in, and row padding stays 0.
    std::vector<uint8_t> xor_bits(xor_stride * h), and_bits(and_stride * h);
    for (size_t row = 0; row < h; ++row) {
        // The pixels are held top row first but a bitmap stores the bottom row first, so row 0
        // lands in the last stride.
        uint8_t* x = &xor_bits[(h - 1 - row) * xor_stride];
        uint8_t* m = &and_bits[(h - 1 - row) * and_stride];
        for (size_t col = 0; col < w; ++col) {
            const size_t i = row * w + col;
            const uint32_t v = i < image.values.size() ? image.values[i] : 0;
            if (bits >= 24) {
                // The low byte goes first, so 0xRRGGBB is stored as blue, green, red.
                for (size_t k = 0; k < bits / 8; ++k)
                    x[col * (bits / 8) + k] = static_cast<uint8_t>(v >> (8 * k));
            } else {
                const size_t per_byte = 8 / bits;
                const uint32_t index = v & ((1u << bits) - 1);
                // The leftmost pixel takes the highest bits. With 4 bits, column 0 shifts by 4 and
                // column 1 by 0, both in byte 0.
                x[col / per_byte] = static_cast<uint8_t>(x[col / per_byte] | (index << (8 - bits * (1 + col % per_byte))));
            }
            if (i < image.transparent.size() && image.transparent[i])
                m[col / 8] = static_cast<uint8_t>(m[col / 8] | (0x80 >> (col % 8)));
        }
    }
    b.append(xor_bits);
    b.append(and_bits);
    return b.take();
}

// The directory is reserved first and patched as names and data are appended behind it, because
// their offsets are known only then.
std::vector<uint8_t> encode_resource_set(const std::vector<ResourceData>& resources)
{
    ByteWriter w;
    for (char c : kResourceSetMagic)
        w.u8(static_cast<uint8_t>(c));
    w.u16(kResourceSetVersion);
    w.u16(static_cast<uint16_t>(resources.size()));
    w.u32(0);  // total size, filled in below
    const size_t directory = w.size();
    for (size_t i = 0; i < resources.size(); ++i)
        for (int k = 0; k < 4; ++k)
            w.u32(0);

    // Yields the directory word for a name: the plain ordinal, or the flagged offset of a string
    // appended here. It grows the output, so both names must be placed before the data offset is
    // taken.
    auto place_name = [&](const ResourceName& n) -> uint32_t {
        if (n.is_ordinal)
            return n.ordinal;
        uint32_t at = static_cast<uint32_t>(w.size());
        w.cstring(n.name);
        return kNameFlag | at;
    };
    for (size_t i = 0; i < resources.size(); ++i) {
        const ResourceData& r = resources[i];
        size_t entry = directory + i * kResourceEntrySize;
        w.put_u32_at(entry, place_name(r.type));
        w.put_u32_at(entry + 4, place_name(r.name));
        while (w.size() % 4)
            w.u8(0);  // data starts on a 4-byte boundary
        w.put_u32_at(entry + 8, static_cast<uint32_t>(w.size()));
        w.put_u32_at(entry + 12, static_cast<uint32_t>(r.data.size()));
        w.append(r.data);
    }
    // Offset 8 is the total size placeholder, patched last so that it covers everything appended.
    w.put_u32_at(8, static_cast<uint32_t>(w.size()));
    return w.take();
}

}  // namespace winplat::resfmt
