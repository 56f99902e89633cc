// The New Executable writer: one straight layout, MZ header, stub, NE header,
// then the tables in the order the options ask for.
#include "tests/ne_writer.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace winplat::testing {

namespace {

constexpr uint32_t kNeHeaderSize = 0x40;

void put16(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    if (out.size() < at + 2)
        out.resize(at + 2);
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void put32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    put16(out, at, value & 0xFFFF);
    put16(out, at + 2, value >> 16);
}

void put_bytes(std::vector<uint8_t>& out, size_t at, const std::string& text)
{
    if (out.size() < at + text.size())
        out.resize(at + text.size());
    for (size_t i = 0; i < text.size(); ++i)
        out[at + i] = static_cast<uint8_t>(text[i]);
}

[[noreturn]] void bad_layout(const char* what)
{
    std::fprintf(stderr, "ne_writer: %s\n", what);
    std::abort();
}

void write_mz_header(std::vector<uint8_t>& out, uint16_t relocation_offset, uint32_t ne_offset)
{
    if (out.size() < 0x40)
        out.resize(0x40);
    put_bytes(out, 0x00, "MZ");
    put16(out, 0x02, 0x0090);  // bytes in the last page
    put16(out, 0x04, 0x0003);  // pages
    put16(out, 0x08, 0x0004);  // header size in paragraphs
    put16(out, 0x0C, 0xFFFF);  // maximum extra paragraphs
    put16(out, 0x10, 0x00B8);  // initial SP
    put16(out, 0x18, relocation_offset);
    put32(out, 0x3C, ne_offset);
}

// Resident-name table: the module name with ordinal 0, then the end byte.
size_t write_resident_names(std::vector<uint8_t>& out, size_t at, const NeFile& file)
{
    size_t length = file.module_name_length >= 0 ? static_cast<size_t>(file.module_name_length)
                                                 : file.module_name.size();
    if (out.size() < at + 1)
        out.resize(at + 1);
    out[at] = static_cast<uint8_t>(length);
    put_bytes(out, at + 1, file.module_name);
    size_t end = at + 1 + file.module_name.size();
    put16(out, end, 0);
    if (out.size() < end + 3)
        out.resize(end + 3);
    out[end + 2] = 0;
    return end + 3;
}

}  // namespace

uint32_t module_reference_offset(const NeFile& file)
{
    uint32_t at = file.ne_offset + kNeHeaderSize;
    if (!file.resident_names_last) {
        size_t length = file.module_name.size();
        at += static_cast<uint32_t>(1 + length + 3);
    }
    return at;
}

std::vector<uint8_t> build_ne_file(const NeFile& file)
{
    if (file.ne_offset < 0x40)
        bad_layout("the NE header overlaps the MZ header");
    if (!file.import_positions.empty() && file.import_positions.size() != file.imports.size())
        bad_layout("one position per import");

    std::vector<uint8_t> out(file.ne_offset + kNeHeaderSize, 0);
    write_mz_header(out, file.relocation_offset, file.ne_offset);

    const size_t ne = file.ne_offset;
    const uint32_t count = static_cast<uint32_t>(file.imports.size());
    put_bytes(out, ne, file.ne_signature ? "NE" : "NX");
    out[ne + 0x02] = 5;  // linker version
    out[ne + 0x03] = 10;
    put16(out, ne + 0x0C, file.library ? 0x8001 : 0x0302);
    put16(out, ne + 0x1E, count);
    put16(out, ne + 0x22, kNeHeaderSize);  // no segments
    put16(out, ne + 0x24, kNeHeaderSize);  // no resources
    put16(out, ne + 0x32, 9);              // alignment shift
    out[ne + 0x36] = static_cast<uint8_t>(file.target);
    if (file.target == NeTarget::Windows)
        put16(out, ne + 0x3E, 0x030A);

    size_t at = ne + kNeHeaderSize;
    if (!file.resident_names_last) {
        put16(out, ne + 0x26, static_cast<uint32_t>(at - ne));
        at = write_resident_names(out, at, file);
    }

    // Module-reference table, then the imported-names table behind the gap.
    const size_t module_refs = at;
    put16(out, ne + 0x28, static_cast<uint32_t>(module_refs - ne));
    const size_t names = module_refs + count * 2 + file.imported_names_gap;
    put16(out, ne + 0x2A, static_cast<uint32_t>(names - ne));
    if (out.size() < names + 1)
        out.resize(names + 1);  // the table's first byte stays 0, as linkers leave it

    // Packed names start behind the table's leading zero byte; chosen positions
    // may start at the table itself.
    size_t next = file.import_positions.empty() ? names + 1 : names;
    for (uint32_t i = 0; i < count; ++i) {
        size_t name_at = next;
        if (!file.import_positions.empty()) {
            name_at = module_refs + file.import_positions[i];
            if (name_at < next)
                bad_layout("import positions overlap or run backwards");
        }
        size_t entry = name_at - names;
        if (entry > 0xFFFF)
            bad_layout("an import entry beyond 16 bits");
        put16(out, module_refs + i * 2, static_cast<uint32_t>(entry));
        const std::string& name = file.imports[i];
        if (out.size() < name_at + 1)
            out.resize(name_at + 1);
        out[name_at] = static_cast<uint8_t>(name.size());
        put_bytes(out, name_at + 1, name);
        next = name_at + 1 + name.size();
    }
    if (out.size() < next)
        out.resize(next);

    // An empty entry table.
    put16(out, ne + 0x04, static_cast<uint32_t>(next - ne));
    put16(out, ne + 0x06, 1);
    out.resize(next + 1, 0);
    next += 1;

    if (file.resident_names_last) {
        size_t resident = next + file.resident_names_gap;
        if (resident - ne > 0xFFFF)
            bad_layout("the resident-name table beyond 16 bits");
        out.resize(resident, 0);
        put16(out, ne + 0x26, static_cast<uint32_t>(resident - ne));
        next = write_resident_names(out, resident, file);
    }

    if (file.truncate_at != 0 && file.truncate_at < out.size())
        out.resize(file.truncate_at);
    return out;
}

std::vector<uint8_t> build_dos_program()
{
    std::vector<uint8_t> out;
    write_mz_header(out, 0x1C, 0);
    // mov ah,4Ch; int 21h
    out.insert(out.end(), {0xB4, 0x4C, 0xCD, 0x21});
    return out;
}

bool write_binary_file(const std::string& host_path, const std::vector<uint8_t>& bytes)
{
    std::error_code error;
    std::filesystem::path path(host_path);
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream stream(host_path, std::ios::binary | std::ios::trunc);
    if (!stream)
        return false;
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(stream);
}

}  // namespace winplat::testing
