// The New Executable writer: one straight layout, MZ header, stub, NE header,
// then the tables in the order the options ask for.
#include "tests/ne_writer.h"

#include <algorithm>
#include <cstddef>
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

// ---- version resource ------------------------------------------------------

// Zero bytes up to the next multiple of four from the resource's start.
void pad4(std::vector<uint8_t>& out)
{
    while (out.size() % 4 != 0)
        out.push_back(0);
}

// One block: length, value length, NUL-terminated key, value, children, each
// part starting on a four-byte boundary. The length leaves out the padding
// behind the last part.
void put_block(std::vector<uint8_t>& out, const std::string& key, const std::vector<uint8_t>& value,
               const std::vector<std::vector<uint8_t>>& children)
{
    const size_t start = out.size();
    put16(out, start + 2, static_cast<uint32_t>(value.size()));
    put_bytes(out, start + 4, key);
    out.push_back(0);
    pad4(out);
    out.insert(out.end(), value.begin(), value.end());
    for (const std::vector<uint8_t>& child : children) {
        pad4(out);
        out.insert(out.end(), child.begin(), child.end());
    }
    if (out.size() - start > 0xFFFF)
        bad_layout("a version block beyond 64 KB");
    put16(out, start, static_cast<uint32_t>(out.size() - start));
}

std::vector<uint8_t> block(const std::string& key, const std::vector<uint8_t>& value,
                           const std::vector<std::vector<uint8_t>>& children = {})
{
    std::vector<uint8_t> out;
    put_block(out, key, value, children);
    return out;
}

void put_version(std::vector<uint8_t>& out, size_t at, const uint16_t (&parts)[4])
{
    put32(out, at, static_cast<uint32_t>(parts[0]) << 16 | parts[1]);
    put32(out, at + 4, static_cast<uint32_t>(parts[2]) << 16 | parts[3]);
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

std::vector<uint8_t> build_version_resource(const NeVersion& version)
{
    std::vector<uint8_t> fixed(52, 0);
    put32(fixed, 0, 0xFEEF04BD);  // signature
    put32(fixed, 4, 0x00010000);  // structure version 1.0
    put_version(fixed, 8, version.file_version);
    put_version(fixed, 16, version.product_version);
    put32(fixed, 24, 0x3F);       // flags mask
    put32(fixed, 32, 0x00000001); // VOS_DOS
    put32(fixed, 36, 0x00000002); // VFT_DLL

    std::vector<std::vector<uint8_t>> strings;
    for (const auto& [key, text] : version.strings) {
        std::vector<uint8_t> value(text.begin(), text.end());
        value.push_back(0);
        strings.push_back(block(key, value));
    }
    std::vector<uint8_t> translation = {0x09, 0x04, 0xE4, 0x04};
    return block("VS_VERSION_INFO", fixed,
                 {block("StringFileInfo", {}, {block(version.language, {}, strings)}),
                  block("VarFileInfo", {}, {block("Translation", translation)})});
}

namespace {

struct Resource {
    uint16_t type;
    std::vector<uint8_t> bytes;
};

std::vector<Resource> resources_of(const NeFile& file)
{
    std::vector<Resource> out;
    for (uint16_t type : file.other_resources)
        out.push_back({type, {0x42, 0x4D, 0, 0, 0, 0, 0, 0}});
    if (!file.version_bytes.empty())
        out.push_back({0x8010, file.version_bytes});
    else if (file.version)
        out.push_back({0x8010, build_version_resource(*file.version)});
    return out;
}

// Shift word, one type entry of one resource per resource, the type list's end
// and the (empty) name list's end.
uint32_t resource_table_size(const NeFile& file)
{
    size_t count = resources_of(file).size();
    return count == 0 ? 0 : static_cast<uint32_t>(2 + count * (8 + 12) + 2 + 1);
}

// The table at `table` and the data at the end of the file, each resource
// starting on an alignment unit and its length rounded up to whole units.
void write_resources(std::vector<uint8_t>& out, size_t table, uint16_t shift, const std::vector<Resource>& resources)
{
    if (shift > 15)
        bad_layout("a resource shift over 15");
    const size_t unit = size_t{1} << shift;
    put16(out, table, shift);
    size_t entry = table + 2;
    for (const Resource& r : resources) {
        size_t data = (out.size() + unit - 1) / unit * unit;
        size_t units = (r.bytes.size() + unit - 1) / unit;
        if (data / unit > 0xFFFF || units > 0xFFFF)
            bad_layout("a resource beyond 16 bits of alignment units");
        out.resize(data + units * unit, 0);
        std::copy(r.bytes.begin(), r.bytes.end(), out.begin() + static_cast<std::ptrdiff_t>(data));
        put16(out, entry, r.type);
        put16(out, entry + 2, 1);  // one resource of this type
        put16(out, entry + 8, static_cast<uint32_t>(data / unit));
        put16(out, entry + 10, static_cast<uint32_t>(units));
        put16(out, entry + 12, 0x0C30);  // moveable, pure, discardable
        put16(out, entry + 14, 0x8001);  // integer id 1
        entry += 8 + 12;
    }
    // The type list's end and the name list's end stay zero.
}

}  // namespace

uint32_t resource_table_offset(const NeFile& file)
{
    return file.ne_offset + kNeHeaderSize;
}

uint32_t module_reference_offset(const NeFile& file)
{
    uint32_t at = file.ne_offset + kNeHeaderSize + resource_table_size(file);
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
    put16(out, ne + 0x24, kNeHeaderSize);  // the resource table, empty when it ends here
    put16(out, ne + 0x32, 9);              // alignment shift
    out[ne + 0x36] = static_cast<uint8_t>(file.target);
    if (file.target == NeTarget::Windows)
        put16(out, ne + 0x3E, 0x030A);

    const std::vector<Resource> resources = resources_of(file);
    const size_t resource_table = ne + kNeHeaderSize;
    size_t at = resource_table + resource_table_size(file);
    out.resize(at, 0);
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

    if (resources.empty())
        put16(out, ne + 0x24, out[ne + 0x26] | out[ne + 0x27] << 8);  // no resources: the table ends where it starts
    else
        write_resources(out, resource_table, file.resource_shift, resources);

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
