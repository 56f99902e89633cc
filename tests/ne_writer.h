// Writes MS-DOS and New Executable headers for tests and the sample disk: a
// chosen target system, library flag, module name and imported modules, with
// options that lay the tables out the way unusual files do (an imported-names
// table away from the module-reference table, names far behind the table, a
// resident-name table beyond the first 512 bytes of the header, a cut-off file),
// and a resource table with a version resource and other resources.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace winplat::testing {

// A VERSIONINFO resource in the 16-bit layout: the fixed file information,
// one string block of one language, and the translation entry.
struct NeVersion {
    uint16_t file_version[4] = {1, 0, 0, 0};
    uint16_t product_version[4] = {1, 0, 0, 0};
    std::string language = "040904E4";  // the string block's key
    std::vector<std::pair<std::string, std::string>> strings;
};

// The bytes of a version resource, as they lie in the file.
std::vector<uint8_t> build_version_resource(const NeVersion& version);

enum class NeTarget : uint8_t {
    Unknown = 0,
    Os2 = 1,
    Windows = 2,
    Dos4 = 4,
};

struct NeFile {
    NeTarget target = NeTarget::Windows;
    bool library = false;
    std::string module_name = "MODULE";
    std::vector<std::string> imports;

    // Where each import's name starts, counted from the start of the
    // module-reference table (the position a reader computes as
    // count * 2 + entry). Empty: the names follow each other directly behind
    // the table. Otherwise one position per import, ascending, none before the
    // end of the table; the room between names is zero-filled.
    std::vector<uint32_t> import_positions;

    // Zero bytes between the module-reference table and the imported-names
    // table; the header's own imported-names offset (0x2A) points past them.
    uint32_t imported_names_gap = 0;

    // Put the resident-name table behind every other table, after this many
    // filler bytes, instead of directly behind the header.
    bool resident_names_last = false;
    uint32_t resident_names_gap = 0;

    // Length byte written for the module name; -1 writes the name's length.
    int module_name_length = -1;

    uint32_t ne_offset = 0x80;       // file offset of the NE header (at 0x3C)
    uint16_t relocation_offset = 0x40;  // MZ field at 0x18; below 0x40 means a DOS program
    bool ne_signature = true;        // false writes "NX" where "NE" belongs

    // Resources, in a resource table directly behind the NE header, their data
    // at the end of the file in units of 1 << resource_shift bytes. The version
    // resource is written from version, or as version_bytes when those are
    // given (damaged resources); other_resources adds, before it, resources of
    // these integer types (0x8002 a bitmap, ...) with a few bytes each. Each
    // resource has a type entry of its own, 20 bytes behind the shift word.
    std::optional<NeVersion> version;
    std::vector<uint8_t> version_bytes;
    std::vector<uint16_t> other_resources;
    uint16_t resource_shift = 4;

    // Cut the file to this many bytes; 0 keeps it whole.
    uint32_t truncate_at = 0;
};

// The bytes of the file. Positions that cannot be encoded (an entry beyond 16
// bits, positions out of order) are a programming error of the test and abort.
std::vector<uint8_t> build_ne_file(const NeFile& file);

// A plain DOS program: an MZ header with a relocation table at 0x1C and a tiny body.
std::vector<uint8_t> build_dos_program();

// Where the module-reference table starts in a file built from this description.
uint32_t module_reference_offset(const NeFile& file);

// Where the resource table starts in a file built from this description (at
// the NE header's end; an empty table when the file has no resources).
uint32_t resource_table_offset(const NeFile& file);

// Writes bytes to a host path, creating its folders. False on any failure.
bool write_binary_file(const std::string& host_path, const std::vector<uint8_t>& bytes);

}  // namespace winplat::testing
