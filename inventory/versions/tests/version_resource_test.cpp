// The version resource reader on files written by the NE writer: versions and
// strings read back through the resource table, files without a version
// resource, and a table of damaged tables and resources with their errors.
#include "versions/version_resource.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/ne_writer.h"

namespace {

using kelvane_versions::format_version;
using kelvane_versions::read_version_info;
using kelvane_versions::VersionInfo;
using winplat::testing::build_ne_file;
using winplat::testing::build_version_resource;
using winplat::testing::NeFile;
using winplat::testing::NeVersion;

// Checks the version reader by building executables in memory, reading them back and comparing the
// fields or the exact error text. sample_version gives the contents, library_with puts them in the
// description of a library, build_ne_file turns that into bytes and read hands these to the
// reader. The damage test alters the bytes between the last two steps, using find and put16 to
// reach single words. Its expected offsets and limits follow from the sample's strings, so an edit
// to sample_version shifts them.
NeVersion sample_version()
{
    NeVersion v;
    v.file_version[0] = 3;
    v.file_version[1] = 10;
    v.file_version[2] = 0;
    v.file_version[3] = 103;
    v.product_version[0] = 3;
    v.product_version[1] = 1;
    v.strings = {{"CompanyName", "Kestrel Softworks"},
                 {"LegalCopyright", "none"},
                 {"FileDescription", "Dialog kit"},
                 {"FileVersion", "3.10.103"},
                 {"ProductName", "Kestrel Dialogs"}};
    return v;
}

NeFile library_with(const NeVersion& version)
{
    NeFile file;
    file.library = true;
    file.module_name = "DLGKIT";
    file.imports = {"KERNEL", "USER"};
    file.version = version;
    return file;
}

winplat::ParseResult<std::optional<VersionInfo>> read(const std::vector<uint8_t>& bytes)
{
    return read_version_info(bytes.data(), bytes.size());
}

// Stores the low byte first, as the file format does: 301 (0x012D) becomes 2D 01. Both at and at +
// 1 must lie inside bytes, since the index is not checked.
void put16(std::vector<uint8_t>& bytes, size_t at, uint16_t value)
{
    bytes[at] = static_cast<uint8_t>(value);
    bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}

// Gives the offset of the first match, or npos. The damage cases use the result directly as an
// index, so their text must occur in the file.
size_t find(const std::vector<uint8_t>& bytes, const std::string& text)
{
    auto at = std::search(bytes.begin(), bytes.end(), text.begin(), text.end());
    return at == bytes.end() ? std::string::npos : static_cast<size_t>(at - bytes.begin());
}

TEST(VersionResource, ReadsVersionsAndStringsThroughTheResourceTable)
{
    struct Layout {
        const char* name;
        uint16_t shift;
        bool resident_names_last;
        std::vector<uint16_t> other_resources;
    };
    // The shifts make a unit of 1, 16 or 512 bytes. With the larger units the resource is longer
    // than the 300-byte version block in it, so the reader must also accept bytes behind that
    // block.
    const Layout layouts[] = {
        {"bytes", 0, false, {}},
        {"paragraphs, a bitmap and an icon first", 4, false, {0x8002, 0x8003}},
        {"pages, resident names last", 9, true, {0x8002}},
    };
    for (const Layout& layout : layouts) {
        NeFile file = library_with(sample_version());
        file.resource_shift = layout.shift;
        file.resident_names_last = layout.resident_names_last;
        file.other_resources = layout.other_resources;
        auto result = read(build_ne_file(file));
        // These two must be ASSERTs, because the lines below take the value out of the result and
        // then out of the optional. The error text is only evaluated when the check fails.
        ASSERT_TRUE(result.ok()) << layout.name << ": " << result.error().message;
        ASSERT_TRUE(result.value().has_value()) << layout.name;
        const VersionInfo& v = *result.value();
        EXPECT_EQ(format_version(v.file_version_ms, v.file_version_ls), "3.10.0.103") << layout.name;
        EXPECT_EQ(format_version(v.product_version_ms, v.product_version_ls), "3.1.0.0") << layout.name;
        EXPECT_EQ(v.company_name, "Kestrel Softworks");
        EXPECT_EQ(v.file_description, "Dialog kit");
        EXPECT_EQ(v.file_version, "3.10.103");
        EXPECT_EQ(v.product_name, "Kestrel Dialogs");
    }
}

TEST(VersionResource, EmptyAndMissingStringsStayEmpty)
{
    NeVersion v = sample_version();
    // Covers a key with an empty value, keys that are absent altogether, and a key the reader does
    // not keep. The first two both end as an empty field.
    v.strings = {{"CompanyName", ""}, {"Comments", "only a comment"}};
    auto result = read(build_ne_file(library_with(v)));
    ASSERT_TRUE(result.ok()) << result.error().message;
    ASSERT_TRUE(result.value().has_value());
    EXPECT_EQ(result.value()->company_name, "");
    EXPECT_EQ(result.value()->file_description, "");
    EXPECT_EQ(format_version(result.value()->file_version_ms, result.value()->file_version_ls), "3.10.0.103");
}

TEST(VersionResource, FilesWithoutAVersionResourceGiveNothing)
{
    NeFile resources_only;
    // The table holds only other types, so the reader has to walk it up to its closing zero type.
    resources_only.other_resources = {0x8002, 0x800E};
    NeFile no_resources;
    NeFile no_resources_names_last;
    no_resources_names_last.resident_names_last = true;
    // This file does carry a version, so only the check of the target system can make the result
    // empty.
    NeFile os2 = library_with(sample_version());
    os2.target = winplat::testing::NeTarget::Os2;
    const std::vector<std::vector<uint8_t>> files = {
        build_ne_file(resources_only),
        build_ne_file(no_resources),
        build_ne_file(no_resources_names_last),
        build_ne_file(os2),  // an OS/2 resource table is not of this form
        winplat::testing::build_dos_program(),
        {'P', 'A', 'L', 'E', 'T', 'T', 'E'},
        {},
    };
    // The files have no names, so the index tells which one failed.
    for (size_t i = 0; i < files.size(); ++i) {
        auto result = read(files[i]);
        ASSERT_TRUE(result.ok()) << i << ": " << result.error().message;
        EXPECT_FALSE(result.value().has_value()) << i;
    }
}

TEST(VersionResource, DamagedTablesAndResourcesReadNothing)
{
    // The lambdas capture nothing and so convert to plain function pointers. They get the file
    // description as well, because the place of the resource table is worked out from it.
    struct Case {
        const char* name;
        void (*damage)(const NeFile& file, std::vector<uint8_t>& bytes);
        const char* error;
    };
    // Every case writes with byte units (shift 0), so that the resource's
    // length is exactly that of the version bytes.
    const Case cases[] = {
        {"resource offset past the end",
         [](const NeFile& file, std::vector<uint8_t>& bytes) {
             // Skips the 2-byte shift count and the 8-byte type entry to reach the offset word of
             // the first resource. Its length word stays at 300.
             put16(bytes, winplat::testing::resource_table_offset(file) + 2 + 8, 0xFFF0);
         },
         "version resource of 300 bytes runs past the end at offset 65520 (limit 545)"},
        {"shift count over 15",
         [](const NeFile& file, std::vector<uint8_t>& bytes) {
             put16(bytes, winplat::testing::resource_table_offset(file), 16);
         },
         "resource alignment shift 16 over 15 at offset 192 (limit 545)"},
        {"file ends inside the type entry",
         [](const NeFile& file, std::vector<uint8_t>& bytes) {
             // Keeps the type and the count but cuts off the rest: the entry starts at 194 and the
             // file now ends at 198.
             bytes.resize(winplat::testing::resource_table_offset(file) + 2 + 4);
         },
         "resource type entry of 1 resources runs past the end at offset 194 (limit 198)"},
        {"version length running past the resource",
         [](const NeFile&, std::vector<uint8_t>& bytes) {
             // A block's length word lies four bytes before its key. One more than the true 300 is
             // the smallest length that must fail.
             put16(bytes, find(bytes, "VS_VERSION_INFO") - 4, 301);
         },
         "version block length 301 runs past its parent at offset 0 (limit 300)"},
        {"string length running past its language block",
         [](const NeFile&, std::vector<uint8_t>& bytes) {
             // The block starts at 232 in a parent ending at 264, so 32 bytes are left for a
             // claimed 512.
             put16(bytes, find(bytes, "ProductName") - 4, 0x200);
         },
         "version block length 512 runs past its parent at offset 232 (limit 264)"},
        {"string without its terminator",
         [](const NeFile&, std::vector<uint8_t>& bytes) {
             size_t value = find(bytes, "Dialog kit");
             // Overwrites the terminator. The value is 11 bytes long, from 192 to 203, and now
             // holds no zero.
             bytes[value + std::strlen("Dialog kit")] = '!';
         },
         "version string FileDescription without terminator at offset 192 (limit 203)"},
        {"key without its terminator",
         [](const NeFile&, std::vector<uint8_t>& bytes) {
             size_t key = find(bytes, "StringFileInfo");
             // Shortens the block to its 4-byte header and 8 bytes of key. The zero behind the
             // full key still exists, but it lies outside the block and must not be found.
             put16(bytes, key - 4, 4 + 8);
         },
         "version block key without terminator at offset 76 (limit 84)"},
        {"signature of the fixed information",
         [](const NeFile&, std::vector<uint8_t>& bytes) { bytes[find(bytes, "VS_VERSION_INFO") + 16 + 3] = 0; },
         "fixed file information signature wrong at offset 20 (limit 300)"},
    };
    for (const Case& c : cases) {
        NeFile file = library_with(sample_version());
        file.resource_shift = 0;
        // Each case gets a fresh file, so no damage carries over to the next.
        std::vector<uint8_t> bytes = build_ne_file(file);
        c.damage(file, bytes);
        auto result = read(bytes);
        ASSERT_FALSE(result.ok()) << c.name;
        EXPECT_EQ(result.error().message, c.error) << c.name;
    }
}

}  // namespace
