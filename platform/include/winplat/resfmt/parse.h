// The parsers of the resource format (the layouts are described in format.h).
// Every read goes through winplat::ByteReader; damaged data gives an error that
// names the offset and the limit, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <winplat/byte_reader.h>
#include <winplat/resfmt/format.h>

namespace winplat::resfmt {

using winplat::ParseError;
using winplat::ParseResult;

ParseResult<MenuTemplate> parse_menu(const uint8_t* data, size_t size);
ParseResult<std::vector<Accelerator>> parse_accelerators(const uint8_t* data, size_t size);
ParseResult<DialogTemplate> parse_dialog(const uint8_t* data, size_t size);
ParseResult<std::vector<IconGroupEntry>> parse_icon_group(const uint8_t* data, size_t size);
ParseResult<IconImage> parse_icon_image(const uint8_t* data, size_t size);
// String index & 15 of a string-table block; an empty string when the block holds
// none there.
ParseResult<std::string> parse_string_block(const uint8_t* data, size_t size, unsigned index);

// A resource set's directory, checked in full: every name and data range inside
// the set. The entries point into data.
ParseResult<std::vector<ResourceEntry>> parse_resource_set(const uint8_t* data, size_t size);

}  // namespace winplat::resfmt
