// Writes resources in the 16-bit Windows layouts and gathers them into a
// resource set (the formats are described in platform/kernel/resources.h).
// The compiler's model of a resource is the platform's own parsed form, so what
// the writer encodes is exactly what the platform's parsers give back.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kernel/resources.h"

namespace winplat::rc {

using kernel::Accelerator;
using kernel::DialogControl;
using kernel::DialogTemplate;
using kernel::IconGroupEntry;
using kernel::MenuItem;
using kernel::MenuTemplate;
using kernel::ResourceName;

struct CompiledResource {
    ResourceName type;
    ResourceName name;
    std::vector<uint8_t> data;
};

std::vector<uint8_t> encode_menu(const MenuTemplate& menu);
std::vector<uint8_t> encode_accelerators(const std::vector<Accelerator>& table);
std::vector<uint8_t> encode_dialog(const DialogTemplate& dialog);
// Strings id & ~15 .. id | 15 of one block; absent ones are stored empty.
std::vector<uint8_t> encode_string_block(const std::array<std::optional<std::string>, 16>& strings);
std::vector<uint8_t> encode_icon_group(const std::vector<IconGroupEntry>& entries);

std::vector<uint8_t> build_resource_set(const std::vector<CompiledResource>& resources);

}  // namespace winplat::rc
