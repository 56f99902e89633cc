// The encoders of the resource format (the layouts are described in format.h):
// from the parsed form back to bytes, so that what is encoded is what the
// parsers give back. winplat-rc writes its resources with them, and tests make
// their resource sets with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <winplat/byte_reader.h>
#include <winplat/resfmt/format.h>

namespace winplat::resfmt {

using winplat::ByteWriter;

// A name inside a template: 0xFF and the ordinal, or the ASCIIZ name.
void write_name(ByteWriter& w, const ResourceName& n);

// An icon image as it is stored: a bitmap of 1, 4, 8, 24 or 32 bits per pixel
// with its colour table and its mask.
struct IconBitmap {
    int width = 0, height = 0;
    int bits = 32;
    std::vector<uint32_t> palette;  // 0x00RRGGBB, for 1 to 8 bits; its size is the header's colours used
    std::vector<uint32_t> values;   // rows top-down: palette indexes, or 0xAARRGGBB for 24 and 32 bits
    std::vector<bool> transparent;  // the AND mask, rows top-down; empty: all opaque
};

std::vector<uint8_t> encode_menu(const MenuTemplate& menu);
std::vector<uint8_t> encode_accelerators(const std::vector<Accelerator>& table);
// The font fields are written when the style has DS_SETFONT.
std::vector<uint8_t> encode_dialog(const DialogTemplate& dialog);
// Strings id & ~15 .. id | 15 of one block; absent ones are stored empty, longer
// ones are cut to 255 characters.
std::vector<uint8_t> encode_string_block(const std::array<std::optional<std::string>, 16>& strings);
std::vector<uint8_t> encode_icon_group(const std::vector<IconGroupEntry>& entries);
std::vector<uint8_t> encode_icon_image(const IconBitmap& image);

// One resource of a set: its type, its name and its data.
struct ResourceData {
    ResourceName type;
    ResourceName name;
    std::vector<uint8_t> data;
};

// A whole set holding the resources in order, each one's data on a 4-byte boundary.
std::vector<uint8_t> encode_resource_set(const std::vector<ResourceData>& resources);

}  // namespace winplat::resfmt
