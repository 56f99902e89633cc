// The version resource reader. Every fetch goes through the bounds-checked
// byte reader; the resource table is walked in a straight line of early
// returns and a damaged table or resource ends the reading with an error that
// names the offset and the limit.
#include "versions/version_resource.h"

#include <cstring>
#include <vector>

#include <windows.h>

namespace kelvane_versions {
namespace {

using winplat::ByteReader;
using winplat::ParseError;
using winplat::ParseResult;

// Finds the version resource in an executable's bytes and turns it into a VersionInfo.
// read_version_info checks the headers, walks the resource table to the first version entry and
// hands parse_version_resource a reader over that resource alone. Offsets in errors from the table
// therefore count from the start of the file, those from the version blocks from the start of the
// resource. The blocks are nested, and read_block and each_child keep each one inside its parent.
// A file without a version is a success with an empty optional, not an error.
constexpr uint16_t kMzSignature = 0x5A4D;
constexpr uint16_t kNeSignature = 0x454E;
constexpr uint8_t kTargetOs2 = 1;
constexpr uint16_t kTypeVersion = 0x8010;  // RT_VERSION as an integer type
constexpr uint32_t kFixedSignature = 0xFEEF04BD;
// A value of at least this size covers the version fields, which end 24 bytes into it.
constexpr size_t kFixedInfoSize = 52;
constexpr size_t kTypeEntrySize = 8;
constexpr size_t kNameEntrySize = 12;

ParseError error_at(const std::string& what, size_t offset, size_t limit)
{
    return ParseError{what + " at offset " + std::to_string(offset) + " (limit " + std::to_string(limit) + ")",
                      offset, limit};
}

// Parts of a version resource start on four-byte boundaries from its start.
size_t align4(size_t at)
{
    // Rounds up by adding 3 and clearing the two low bits: 91 becomes 92, and 92 stays.
    return (at + 3) & ~size_t{3};
}

// One block of the version resource: length, value length, key, value, children.
struct Block {
    std::string key;
    size_t value_at = 0;
    size_t value_size = 0;
    // May lie up to three bytes behind end through the rounding, or further from the block's last
    // byte than any child could start; each_child then visits nothing.
    size_t children_at = 0;
    size_t end = 0;
};

// The block at `at`, which must end at or before limit (its parent's end).
ParseResult<Block> read_block(const ByteReader& r, size_t at, size_t limit)
{
    uint16_t length = 0;
    uint16_t value_length = 0;
    // at must not exceed limit, or the unsigned subtraction would wrap. The root starts at 0 and
    // each_child checks this before it calls.
    if (limit - at < 4 || !r.u16_at(at, &length) || !r.u16_at(at + 2, &value_length))
        return error_at("version block header runs past its parent", at, limit);
    // A length of 0 would leave each_child at the same offset for ever, and any length below 4
    // would make the size given to memchr wrap.
    if (length < 4)
        return error_at("version block length " + std::to_string(length) + " below its header", at, limit);
    // From here on the whole block lies inside the reader's data, because limit is the resource's
    // size or the end of a block already checked. The raw pointer below relies on that.
    if (length > limit - at)
        return error_at("version block length " + std::to_string(length) + " runs past its parent", at, limit);
    Block b;
    b.end = at + length;
    const uint8_t* key = r.data() + at + 4;
    const void* nul = std::memchr(key, 0, b.end - (at + 4));
    if (!nul)
        return error_at("version block key without terminator", at + 4, b.end);
    b.key.assign(reinterpret_cast<const char*>(key), static_cast<const uint8_t*>(nul) - key);
    // For the StringFileInfo block at 72 in the test's resource: 72 + 4 + 14 + 1 = 91, rounded up
    // to 92.
    b.value_at = align4(at + 4 + b.key.size() + 1);
    b.value_size = value_length;
    // A block without a value may end right behind its key, so value_at is only checked when there
    // is a value. Comparing it with the end first keeps the subtraction from wrapping.
    if (value_length != 0 && (b.value_at > b.end || value_length > b.end - b.value_at))
        return error_at("version value of " + std::to_string(value_length) + " bytes runs past its block",
                        b.value_at, b.end);
    b.children_at = align4(b.value_at + b.value_size);
    return b;
}

// Calls visit for each child of parent, in order, until it returns false.
// Fewer than four bytes left behind the last child are padding.
template <typename Visit>
std::optional<ParseError> each_child(const ByteReader& r, const Block& parent, Visit visit)
{
    // at can be beyond the parent's end after rounding, so it is compared before the subtraction.
    for (size_t at = parent.children_at; at < parent.end && parent.end - at >= 4;) {
        ParseResult<Block> child = read_block(r, at, parent.end);
        if (!child)
            return child.error();
        // A stop asked for by visit counts as success. A visitor that finds an error has to store
        // it in a variable of its caller.
        if (!visit(child.value()))
            break;
        at = align4(child.value().end);
    }
    return std::nullopt;
}

// The pointer leads into info and is null for keys that are not kept. Keys must match exactly,
// including case.
std::string* field_for(VersionInfo& info, const std::string& key)
{
    if (key == "CompanyName")
        return &info.company_name;
    if (key == "FileDescription")
        return &info.file_description;
    if (key == "FileVersion")
        return &info.file_version;
    if (key == "ProductName")
        return &info.product_name;
    return nullptr;
}

// The strings of one language block.
std::optional<ParseError> read_strings(const ByteReader& r, const Block& language, VersionInfo& info)
{
    std::optional<ParseError> failure;
    std::optional<ParseError> walk = each_child(r, language, [&](const Block& s) {
        const uint8_t* text = s.value_size ? r.data() + s.value_at : nullptr;
        const void* nul = text ? std::memchr(text, 0, s.value_size) : nullptr;
        // The terminator has to lie within the value's own size, not merely somewhere behind the
        // text. An empty value needs none and leaves its field untouched.
        if (s.value_size != 0 && !nul) {
            failure = error_at("version string " + s.key + " without terminator", s.value_at,
                               s.value_at + s.value_size);
            return false;
        }
        // Copies up to the first zero and drops what follows it. If a key occurs twice, the later
        // non-empty value wins.
        if (std::string* field = field_for(info, s.key); field && nul)
            field->assign(reinterpret_cast<const char*>(text), static_cast<const uint8_t*>(nul) - text);
        return true;
    });
    // At most one of the two is set, since a failure ends the walk without an error of its own.
    return walk ? walk : failure;
}

}  // namespace

ParseResult<VersionInfo> parse_version_resource(const ByteReader& r)
{
    // The limit is the whole resource, which may be longer than the root block when its size was
    // rounded up to units; the rest is ignored.
    ParseResult<Block> root = read_block(r, 0, r.size());
    if (!root)
        return root.error();
    const Block& b = root.value();
    if (b.key != "VS_VERSION_INFO")
        return error_at("version resource key \"" + b.key + "\" is not VS_VERSION_INFO", 4, b.end);
    uint32_t signature = 0;
    if (b.value_size < kFixedInfoSize || !r.u32_at(b.value_at, &signature))
        return error_at("fixed file information of " + std::to_string(b.value_size) + " bytes too short",
                        b.value_at, b.end);
    if (signature != kFixedSignature)
        return error_at("fixed file information signature wrong", b.value_at, b.end);

    VersionInfo info;
    r.u32_at(b.value_at + 8, &info.file_version_ms);
    r.u32_at(b.value_at + 12, &info.file_version_ls);
    r.u32_at(b.value_at + 16, &info.product_version_ms);
    r.u32_at(b.value_at + 20, &info.product_version_ls);

    std::optional<ParseError> blocks;
    std::optional<ParseError> strings;
    // Passes over other children and stops at the first StringFileInfo. Without one the strings
    // stay empty and the versions are still returned.
    std::optional<ParseError> walk = each_child(r, b, [&](const Block& child) {
        if (child.key != "StringFileInfo")
            return true;
        // Only the first language block counts.
        blocks = each_child(r, child, [&](const Block& language) {
            strings = read_strings(r, language, info);
            return false;
        });
        return false;
    });
    // An error at one level keeps the deeper ones from running, so at most one of the three is
    // set.
    for (const std::optional<ParseError>* failure : {&walk, &blocks, &strings}) {
        if (*failure)
            return **failure;
    }
    return info;
}

// Until the NE signature is seen, a field that cannot be read means only that this is another kind
// of file, and the result is empty. After that the same failure is an error.
ParseResult<std::optional<VersionInfo>> read_version_info(const uint8_t* data, size_t size)
{
    const ByteReader file(data, size);
    uint16_t mz = 0;
    uint16_t relocations = 0;
    uint32_t ne = 0;
    uint16_t signature = 0;
    // Not a New Executable: no MZ header, a DOS program, no NE header.
    if (!file.u16_at(0, &mz) || mz != kMzSignature || !file.u16_at(0x18, &relocations) || relocations < 0x40 ||
        !file.u32_at(0x3C, &ne) || !file.u16_at(size_t{ne}, &signature) || signature != kNeSignature)
        return std::optional<VersionInfo>();

    uint16_t table_offset = 0;
    uint16_t resident_offset = 0;
    uint8_t target = 0;
    if (!file.u16_at(size_t{ne} + 0x24, &table_offset) || !file.u16_at(size_t{ne} + 0x26, &resident_offset) ||
        !file.u8_at(size_t{ne} + 0x36, &target))
        return error_at("NE header runs past the end", ne, size);
    // OS/2 keeps its resources in segments of their own, with a table of another form.
    if (target == kTargetOs2 || table_offset == resident_offset)
        return std::optional<VersionInfo>();

    // The offset in the header counts from the NE header, not from the start of the file.
    const size_t table = size_t{ne} + table_offset;
    uint16_t shift = 0;
    if (!file.u16_at(table, &shift))
        return error_at("resource table runs past the end", table, size);
    // With at most 15, even 0xFFFF units come to 2147450880 bytes, which fits a 32-bit size_t.
    if (shift > 15)
        return error_at("resource alignment shift " + std::to_string(shift) + " over 15", table, size);

    // Ends at the zero type, at a version entry or at the first failed read. Each turn moves on by
    // at least 8 bytes, so damaged data cannot keep it going.
    for (size_t entry = table + 2;;) {
        uint16_t type = 0;
        uint16_t count = 0;
        const uint8_t* names = nullptr;
        if (!file.u16_at(entry, &type))
            return error_at("resource type entry runs past the end", entry, size);
        if (type == 0)
            return std::optional<VersionInfo>();
        if (!file.u16_at(entry + 2, &count) ||
            !file.array_at(entry + kTypeEntrySize, count, kNameEntrySize, &names))
            return error_at("resource type entry of " + std::to_string(count) + " resources runs past the end",
                            entry, size);
        // Only the first resource of the type is read. An entry with a count of 0 is stepped over
        // like any other type.
        if (type == kTypeVersion && count != 0) {
            uint16_t units_at = 0;
            uint16_t units = 0;
            // array_at has already covered these words, so the results are not checked. Both count
            // units: at shift 4, 19 units are 304 bytes.
            file.u16_at(entry + kTypeEntrySize, &units_at);
            file.u16_at(entry + kTypeEntrySize + 2, &units);
            const size_t at = size_t{units_at} << shift;
            const size_t length = size_t{units} << shift;
            ByteReader resource;
            if (!file.sub_at(at, length, &resource))
                return error_at("version resource of " + std::to_string(length) + " bytes runs past the end", at,
                                size);
            ParseResult<VersionInfo> info = parse_version_resource(resource);
            if (!info)
                return info.error();
            return std::optional<VersionInfo>(info.value());
        }
        entry += kTypeEntrySize + size_t{count} * kNameEntrySize;
    }
}

std::string format_version(uint32_t ms, uint32_t ls)
{
    return std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." + std::to_string(ls >> 16) + "." +
           std::to_string(ls & 0xFFFF);
}

ParseResult<std::optional<VersionInfo>> read_file_version(const char* dos_path)
{
    OFSTRUCT ofs;
    HFILE file = OpenFile(dos_path, &ofs, OF_READ);
    // There is no position in a file that did not open, so offset and limit are 0.
    if (file == HFILE_ERROR)
        return ParseError{std::string("cannot open ") + dos_path + " (DOS error " + std::to_string(ofs.nErrCode) + ")",
                          0, 0};
    std::vector<uint8_t> bytes;
    uint8_t chunk[16384];
    // The limit of 8388608 bytes is exactly 512 full chunks. Shorter reads can carry the total
    // past it, which the resize below cuts back.
    while (bytes.size() < kFileReadLimit) {
        UINT got = _lread(file, chunk, sizeof chunk);
        // The failure value has to be caught before got serves as a length, since as a UINT it is
        // far larger than the chunk.
        if (got == static_cast<UINT>(HFILE_ERROR) || got == 0)
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    _lclose(file);
    if (bytes.size() > kFileReadLimit)
        bytes.resize(kFileReadLimit);
    // Anything behind the limit counts as absent, so a version resource lying there is reported as
    // running past the end.
    return read_version_info(bytes.data(), bytes.size());
}

}  // namespace kelvane_versions
