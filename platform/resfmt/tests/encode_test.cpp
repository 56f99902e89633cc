// The encoders of the resource format: they give back the sample bytes stated
// by hand, and what they write parses back to what they were given.
#include <winplat/resfmt/encode.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <winplat/resfmt/parse.h>

#include "tests/resource_bytes.h"

namespace winplat::resfmt {
namespace {

using winplat::testing::Bytes;

// Checks the encoders against the parsers in both directions. Sample bytes are parsed and encoded
// again and must come back byte for byte; hand-built strings, dialogs, sets and icons are encoded,
// parsed and compared field by field. Where a round trip could hide an error made alike on both
// sides, the tests also state the encoded size or the alignment. Parse results are asserted before
// their value is read.
TEST(ResourceEncoders, GiveBackTheSampleBytes)
{
    const Bytes menu = winplat::testing::sample_menu();
    auto parsed_menu = parse_menu(menu.data(), menu.size());
    ASSERT_TRUE(parsed_menu);
    EXPECT_EQ(encode_menu(parsed_menu.value()), menu);

    const Bytes accelerators = winplat::testing::sample_accelerators();
    auto parsed_table = parse_accelerators(accelerators.data(), accelerators.size());
    ASSERT_TRUE(parsed_table);
    EXPECT_EQ(encode_accelerators(parsed_table.value()), accelerators);

    const Bytes dialog = winplat::testing::sample_dialog();
    auto parsed_dialog = parse_dialog(dialog.data(), dialog.size());
    ASSERT_TRUE(parsed_dialog);
    EXPECT_EQ(encode_dialog(parsed_dialog.value()), dialog);

    // Slots left as nullopt are the missing strings of the block; 1 and 15 put one text after a
    // gap and one in the last slot.
    std::array<std::optional<std::string>, 16> strings;
    strings[1] = "one";
    strings[15] = "fifteen";
    EXPECT_EQ(encode_string_block(strings), winplat::testing::sample_strings());
}

TEST(ResourceEncoders, WhatCannotBeStoredIsCut)
{
    std::array<std::optional<std::string>, 16> strings;
    // 255 is the most a one-byte length can state, so 300 characters must come back as the first
    // 255, not as 300 modulo 256 = 44.
    strings[0] = std::string(300, 'x');
    Bytes block = encode_string_block(strings);
    auto first = parse_string_block(block.data(), block.size(), 0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first.value(), std::string(255, 'x'));

    // A dialog without DS_SETFONT stores no font; a text ends at its first NUL.
    DialogTemplate d;
    d.point_size = 8;
    d.face = "Helv";
    // The explicit length 8 keeps the NUL and "here" in the string; built from the bare literal it
    // would already end at "Cut".
    d.caption = std::string("Cut\0here", 8);
    Bytes bytes = encode_dialog(d);
    // Style 4, control count 1, position and size 8, empty menu and class names 1 each, "Cut" with
    // its NUL 4: 19 bytes, none of them for the font.
    EXPECT_EQ(bytes.size(), 4u + 1 + 8 + 1 + 1 + 4);
    auto parsed = parse_dialog(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    EXPECT_FALSE(parsed.value().has_font);
    EXPECT_EQ(parsed.value().caption, "Cut");
}

TEST(ResourceEncoders, SetDirectoryNamesAndAlignment)
{
    // Mixes ordinals with names, and data of 3, 0 and 2 bytes, so that an entry following
    // unaligned or empty data is covered.
    const std::vector<ResourceData> resources = {
        {ResourceName::of(kTypeMenu), ResourceName::of("Main"), {1, 2, 3}},
        {ResourceName::of("CUSTOM"), ResourceName::of(uint16_t{7}), {}},
        {ResourceName::of(kTypeString), ResourceName::of(uint16_t{1}), {4, 5}},
    };
    Bytes set = encode_resource_set(resources);
    auto entries = parse_resource_set(set.data(), set.size());
    ASSERT_TRUE(entries) << entries.error().message;
    ASSERT_EQ(entries.value().size(), resources.size());
    for (size_t i = 0; i < resources.size(); ++i) {
        const ResourceEntry& e = entries.value()[i];
        SCOPED_TRACE("entry " + std::to_string(i));
        EXPECT_TRUE(same_name(e.type, resources[i].type));
        EXPECT_EQ(e.type.is_ordinal, resources[i].type.is_ordinal);
        EXPECT_TRUE(same_name(e.name, resources[i].name));
        EXPECT_EQ(Bytes(e.data, e.data + e.size), resources[i].data);
        // Entry data points into set rather than to a copy, so the offset can be measured here,
        // and set must outlive the entries.
        EXPECT_EQ(static_cast<size_t>(e.data - set.data()) % 4, 0u);
    }
}

TEST(ResourceEncoders, IconGroupAndImagesReadBack)
{
    // 256 does not fit the single byte an icon directory has for a width or height; it is stored
    // as 0 and must read back as 256.
    const std::vector<IconGroupEntry> group = {{256, 256, 0, 1, 32, 1234, 1}, {16, 16, 16, 1, 4, 296, 2}};
    Bytes bytes = encode_icon_group(group);
    auto parsed = parse_icon_group(bytes.data(), bytes.size());
    ASSERT_TRUE(parsed);
    ASSERT_EQ(parsed.value().size(), 2u);
    for (size_t i = 0; i < group.size(); ++i) {
        const IconGroupEntry& a = group[i];
        const IconGroupEntry& b = parsed.value()[i];
        EXPECT_EQ(std::vector<int>({b.width, b.height, b.color_count, b.planes, b.bit_count}),
                  std::vector<int>({a.width, a.height, a.color_count, a.planes, a.bit_count}));
        EXPECT_EQ(b.image_size, a.image_size);
        EXPECT_EQ(b.image_ordinal, a.image_ordinal);
    }

    // 33 pixels a row: the colour and mask rows each run into a second 32-bit word.
    IconBitmap image;
    image.width = 33;
    image.height = 2;
    image.bits = 1;
    image.palette = {0x000000, 0xFFFFFF};
    std::vector<uint32_t> expected;
    for (int i = 0; i < 66; ++i) {
        // The last pixel of each row, i = 32 and i = 65, is the one bit that lands in the second
        // word of the mask row.
        const bool clear = i % 33 == 32;
        image.values.push_back(static_cast<uint32_t>(i % 2));
        image.transparent.push_back(clear);
        // Pixel 65 has the white index 1 but is transparent, so it must read 0. As the width is
        // odd, row 0 starts black and row 1 white, which would show swapped rows.
        expected.push_back(clear ? 0 : i % 2 ? 0xFFFFFFFFu : 0xFF000000u);
    }
    Bytes encoded = encode_icon_image(image);
    EXPECT_EQ(encoded.size(), kBitmapHeaderSize + 2 * 4 + 2 * 8 + 2 * 8);
    auto shown = parse_icon_image(encoded.data(), encoded.size());
    ASSERT_TRUE(shown) << shown.error().message;
    EXPECT_EQ(shown.value().width, 33);
    EXPECT_EQ(shown.value().height, 2);
    EXPECT_EQ(shown.value().pixels, expected);
}

}  // namespace
}  // namespace winplat::resfmt
