// The version resource of a New Executable file: the resource table is read
// for the first VERSIONINFO resource, and that for its fixed file information
// and the strings of its first language block. Separate from the engine's
// header reader, which never looks at resources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include <winplat/byte_reader.h>

namespace kelvane_versions {

struct VersionInfo {
    uint32_t file_version_ms = 0;     // major << 16 | minor
    uint32_t file_version_ls = 0;     // build << 16 | revision
    uint32_t product_version_ms = 0;
    uint32_t product_version_ls = 0;
    // Strings of the first language block; empty when the block has none.
    std::string company_name;
    std::string file_description;
    std::string file_version;
    std::string product_name;
};

// The version resource of the file whose bytes these are. No value for a file
// that is no Windows New Executable or has no version resource; an error for a
// damaged resource table or version resource.
winplat::ParseResult<std::optional<VersionInfo>> read_version_info(const uint8_t* data, size_t size);

// The same for a version resource's own bytes.
winplat::ParseResult<VersionInfo> parse_version_resource(const winplat::ByteReader& resource);

// A version pair as "a.b.c.d".
std::string format_version(uint32_t ms, uint32_t ls);

// Reads the file at a DOS path through the platform's file calls (at most its
// first kFileReadLimit bytes) and gives its version resource; an error also
// when the file cannot be read.
constexpr size_t kFileReadLimit = 8u << 20;
winplat::ParseResult<std::optional<VersionInfo>> read_file_version(const char* dos_path);

}  // namespace kelvane_versions
