// Writes resources in the 16-bit Windows layouts and gathers them into a set.
#include "writer.h"

#include <algorithm>
#include <cstring>

namespace winplat::rc {
namespace {

// Turns the parsed resource models into little-endian bytes and packs compiled resources into one
// set. Each encode function fills a ByteWriter field by field in layout order and hands the bytes
// out with take(). build_resource_set first reserves a header and a directory of zeros, then
// appends names and data behind them and patches in the offsets as they become known.
class ByteWriter {
public:
    void u8(uint8_t v) { bytes_.push_back(v); }
    void u16(uint16_t v)
    {
        // Low byte first: 0x1234 is stored as 34 12. u32 builds on this, so it sends its low half
        // first too.
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v)
    {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    // ASCIIZ; a string cannot carry a NUL, so it ends at its first one.
    void cstring(const std::string& s)
    {
        for (char c : s) {
            if (c == '\0')
                break;
            u8(static_cast<uint8_t>(c));
        }
        u8(0);
    }
    // A name inside a template: 0xFF and the ordinal, or the ASCIIZ name.
    void name(const ResourceName& n)
    {
        if (n.is_ordinal) {
            u8(0xFF);
            u16(n.ordinal);
        } else {
            cstring(n.name);
        }
    }
    void put_u32_at(size_t offset, uint32_t v)
    {
        // Overwrites and never grows the vector, so the four bytes at offset must have been
        // written already.
        for (int i = 0; i < 4; ++i)
            bytes_[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }
    void append(const std::vector<uint8_t>& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
    size_t size() const { return bytes_.size(); }
    std::vector<uint8_t> take() { return std::move(bytes_); }

private:
    std::vector<uint8_t> bytes_;
};

void write_menu_items(ByteWriter& w, const std::vector<MenuItem>& items)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const MenuItem& item = items[i];
        // There is no item count in the layout; the last item of each level carries the end flag
        // instead, and every popup's children get their own.
        uint16_t end = i + 1 == items.size() ? kernel::kMenuEnd : 0;
        if (item.is_separator()) {
            // A separator is written as flags without any bits but the end mark, id 0 and an empty
            // text.
            w.u16(end);
            w.u16(0);
            w.cstring("");
            continue;
        }
        w.u16(static_cast<uint16_t>(item.flags | end));
        // A popup has no id field. Its text follows the flags directly, and its children come
        // right after the text.
        if (!item.is_popup())
            w.u16(item.id);
        w.cstring(item.text);
        if (item.is_popup())
            write_menu_items(w, item.children);
    }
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
        // The table has no count either, so its last entry is marked in the flags byte.
        w.u8(static_cast<uint8_t>(table[i].flags | (i + 1 == table.size() ? kernel::kAccelEnd : 0)));
        w.u16(table[i].key);
        w.u16(table[i].command);
    }
    return w.take();
}

std::vector<uint8_t> encode_dialog(const DialogTemplate& d)
{
    ByteWriter w;
    w.u32(d.style);
    // The count is a single byte, so a dialog must have at most 255 controls to be described
    // correctly.
    w.u8(static_cast<uint8_t>(d.controls.size()));
    w.u16(static_cast<uint16_t>(d.x));
    w.u16(static_cast<uint16_t>(d.y));
    w.u16(static_cast<uint16_t>(d.cx));
    w.u16(static_cast<uint16_t>(d.cy));
    w.name(d.menu);
    w.cstring(d.class_name);
    w.cstring(d.caption);
    // The font fields exist only when the style bit is set; a reader decides by the same bit
    // whether to expect them.
    if (d.style & kernel::kDialogSetFont) {
        w.u16(d.point_size);
        w.cstring(d.face);
    }
    for (const DialogControl& c : d.controls) {
        w.u16(static_cast<uint16_t>(c.x));
        w.u16(static_cast<uint16_t>(c.y));
        w.u16(static_cast<uint16_t>(c.cx));
        w.u16(static_cast<uint16_t>(c.cy));
        w.u16(c.id);
        w.u32(c.style);
        // A nonzero code takes one byte in place of the class name; zero means that the name is
        // spelled out.
        if (c.class_code)
            w.u8(c.class_code);
        else
            w.cstring(c.class_name);
        w.name(c.text);
        w.u8(static_cast<uint8_t>(c.creation_data.size()));
        for (uint8_t b : c.creation_data)
            w.u8(b);
    }
    return w.take();
}

std::vector<uint8_t> encode_string_block(const std::array<std::optional<std::string>, 16>& strings)
{
    ByteWriter w;
    for (const auto& s : strings) {
        // The length prefix is one byte, so longer strings are cut to 255. Absent ones become a
        // lone 0, which keeps all 16 positions countable.
        size_t n = s ? std::min<size_t>(s->size(), 255) : 0;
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
        // A byte cannot hold 256, so 0 stands for it.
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

std::vector<uint8_t> build_resource_set(const std::vector<CompiledResource>& resources)
{
    ByteWriter w;
    for (char c : kernel::kResourceSetMagic)
        w.u8(static_cast<uint8_t>(c));
    w.u16(kernel::kResourceSetVersion);
    w.u16(static_cast<uint16_t>(resources.size()));
    w.u32(0);  // total size, filled in below
    const size_t directory = w.size();
    // Four u32 fields per resource, which must add up to kResourceEntrySize. Reserving the whole
    // directory first means the names and data appended later never move.
    for (size_t i = 0; i < resources.size(); ++i)
        for (int k = 0; k < 4; ++k)
            w.u32(0);

    // An ordinal is returned as the field's value. A name is appended at the current end and
    // returned as its offset with kNameFlag set, which tells the two apart.
    auto place_name = [&](const ResourceName& n) -> uint32_t {
        if (n.is_ordinal)
            return n.ordinal;
        uint32_t at = static_cast<uint32_t>(w.size());
        w.cstring(n.name);
        return kernel::kNameFlag | at;
    };
    for (size_t i = 0; i < resources.size(); ++i) {
        const CompiledResource& r = resources[i];
        size_t entry = directory + i * kernel::kResourceEntrySize;
        w.put_u32_at(entry, place_name(r.type));
        w.put_u32_at(entry + 4, place_name(r.name));
        // The padding must come before the offset is taken. With data due to start at 30, two
        // zeros are added and 32 is recorded.
        while (w.size() % 4)
            w.u8(0);  // data starts on a 4-byte boundary
        w.put_u32_at(entry + 8, static_cast<uint32_t>(w.size()));
        w.put_u32_at(entry + 12, static_cast<uint32_t>(r.data.size()));
        w.append(r.data);
    }
    // Only now is the total known. Its place at 8 relies on a four-byte magic followed by two
    // bytes each for version and count.
    w.put_u32_at(8, static_cast<uint32_t>(w.size()));
    return w.take();
}

}  // namespace winplat::rc
