// The parsers of the resource format, on sample bytes stated by hand: what they
// give for good data and how they refuse damaged data.
#include <winplat/resfmt/parse.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/resource_bytes.h"

namespace winplat::resfmt {
namespace {

// The samples, their helpers and Bytes.
using namespace winplat::testing;

// ---------------------------------------------------------------------------
// Sets
// ---------------------------------------------------------------------------

TEST(ResourceSets, NameWithoutNulRefused)
{
    // Whole, the set has 36 bytes: "Menu" at 28 to 31, its NUL at 32 and three bytes of padding.
    // The cut leaves 32, so the name runs right up to the limit.
    Bytes b = resource_set({{kTypeMenu, "Menu", {}}});
    b.resize(b.size() - 4);  // the name was last: its NUL and the padding behind it go
    // The size stored at offset 8 is brought in line with the cut, which leaves the unterminated
    // name as the only damage.
    set32(b, 8, static_cast<uint32_t>(b.size()));
    auto parsed = parse_resource_set(b.data(), b.size());
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message, "resource directory entry 0 has a bad type or name at offset 28 (limit 32)");
}

// ---------------------------------------------------------------------------
// Parsers: good data, then every shorter piece of it
// ---------------------------------------------------------------------------

TEST(ResourceParsers, Menu)
{
    Bytes b = sample_menu();
    auto m = parse_menu(b.data(), b.size());
    ASSERT_TRUE(m) << m.error().message;
    ASSERT_EQ(m.value().items.size(), 1u);
    const MenuItem& file = m.value().items[0];
    EXPECT_EQ(file.text, "&File");
    // Compared whole, not bit by bit: kMenuEnd, which marks the last item of a level in the bytes,
    // must not reach the parsed flags.
    EXPECT_EQ(file.flags, kMenuPopup);
    ASSERT_EQ(file.children.size(), 2u);
    EXPECT_EQ(file.children[0].text, "&Open");
    EXPECT_EQ(file.children[0].id, 100);
    EXPECT_EQ(file.children[0].flags, kMenuChecked);
    EXPECT_TRUE(file.children[1].is_separator());
}

TEST(ResourceParsers, AcceleratorsAndDialog)
{
    Bytes a = sample_accelerators();
    auto table = parse_accelerators(a.data(), a.size());
    ASSERT_TRUE(table);
    ASSERT_EQ(table.value().size(), 2u);
    EXPECT_EQ(table.value()[0].flags, kAccelVirtKey | kAccelShift);
    EXPECT_EQ(table.value()[0].key, 0x70);
    EXPECT_EQ(table.value()[0].command, 260);
    // A character entry: without kAccelVirtKey the key is a character code. The exact 0 also shows
    // that no end-of-table mark is left in the last entry's flags.
    EXPECT_EQ(table.value()[1].flags, 0);
    EXPECT_EQ(table.value()[1].key, 'a');

    Bytes d = sample_dialog();
    auto dialog = parse_dialog(d.data(), d.size());
    ASSERT_TRUE(dialog) << dialog.error().message;
    const DialogTemplate& t = dialog.value();
    EXPECT_EQ(t.style, 0x80C80040u);
    EXPECT_EQ(t.cx, 100);
    EXPECT_TRUE(t.menu.is_ordinal);
    EXPECT_EQ(t.menu.ordinal, 7);
    EXPECT_EQ(t.caption, "Title");
    EXPECT_EQ(t.face, "Helv");
    ASSERT_EQ(t.controls.size(), 2u);
    // This class is stored as a one-byte code, not as text; the parser supplies the name for it.
    EXPECT_EQ(t.controls[0].class_name, "STATIC");
    // The id is unsigned 16-bit, so an id of -1 reads as 0xFFFF.
    EXPECT_EQ(t.controls[0].id, 0xFFFF);
    EXPECT_EQ(t.controls[0].text.name, "Hello");
    // Code 0 tells a class given by name from one of the coded classes.
    EXPECT_EQ(t.controls[1].class_code, 0);
    EXPECT_EQ(t.controls[1].class_name, "MyClass");
    EXPECT_TRUE(t.controls[1].text.is_ordinal);
    EXPECT_EQ(t.controls[1].text.ordinal, 3);
    EXPECT_EQ(t.controls[1].creation_data, (Bytes{0xAB, 0xCD}));
}

// Each sample is cut to every length from 0 to one byte short, and no cut may parse. A new sample
// must therefore not end in bytes its parser can do without; the padding that ends the icon's last
// mask row counts as needed too.
TEST(ResourceParsers, EveryShorterPieceIsAnError)
{
    struct Sample {
        const char* what;
        Bytes bytes;
        // A plain function pointer, so the lambdas below must stay without captures.
        bool (*parses)(const Bytes&);
    };
    const Sample samples[] = {
        {"menu", sample_menu(), [](const Bytes& b) { return parse_menu(b.data(), b.size()).ok(); }},
        {"accelerators", sample_accelerators(),
         [](const Bytes& b) { return parse_accelerators(b.data(), b.size()).ok(); }},
        {"dialog", sample_dialog(), [](const Bytes& b) { return parse_dialog(b.data(), b.size()).ok(); }},
        {"icon image", icon_image(2, 4, {0xFF0000, 0x00FF00}, {{0, 1}, {1, 0}}, {"..", "x."}),
         [](const Bytes& b) { return parse_icon_image(b.data(), b.size()).ok(); }},
    };
    for (const Sample& s : samples) {
        // The whole sample has to parse first, or the refusals below would prove nothing.
        ASSERT_TRUE(s.parses(s.bytes)) << s.what;
        for (size_t n = 0; n < s.bytes.size(); ++n) {
            // A copy of exactly n bytes, so that a read past it is caught by the sanitizers.
            Bytes piece(s.bytes.begin(), s.bytes.begin() + static_cast<ptrdiff_t>(n));
            EXPECT_FALSE(s.parses(piece)) << s.what << " cut to " << n << " bytes";
        }
    }
}

TEST(ResourceParsers, ErrorsNameOffsetAndLimit)
{
    // Four header bytes, then the flags at 4 and 5. A popup has no id, so its text would start at
    // 6, which is already the end.
    const Bytes b = {0, 0, 0, 0, kMenuPopup, 0};  // a popup whose text is missing
    auto m = parse_menu(b.data(), b.size());
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().message, "menu item text at offset 6 runs past the end (limit 6)");
    EXPECT_EQ(m.error().offset, 6u);
    EXPECT_EQ(m.error().limit, 6u);
}

TEST(ResourceParsers, DeepMenuAndUnknownClassRefused)
{
    // Each round adds a popup of 4 bytes, flags then "p" and its NUL, that holds the next one. The
    // data also ends without an innermost item, so a parser with no depth limit would fail as
    // well; only the message shows that the limit stopped it.
    Bytes deep = {0, 0, 0, 0};
    for (int i = 0; i < 40; ++i)
        deep.insert(deep.end(), {kMenuPopup | kMenuEnd, 0, 'p', 0});
    auto m = parse_menu(deep.data(), deep.size());
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().message.find("menu nested deeper than 16 levels"), std::string::npos) << m.error().message;

    Bytes d = sample_dialog();
    auto pos = std::search(d.begin(), d.end(), std::begin("Helv"), std::end("Helv"));
    ASSERT_NE(pos, d.end());
    // 5 skips "Helv" and its NUL, which end the dialog header. 14 skips the control's position,
    // size and id, five 16-bit values, and its 32-bit style. 0x90 is the 144 of the message.
    d[static_cast<size_t>(pos - d.begin()) + 5 + 14] = 0x90;  // the first control's class byte
    auto dialog = parse_dialog(d.data(), d.size());
    ASSERT_FALSE(dialog);
    EXPECT_NE(dialog.error().message.find("unknown class code 144"), std::string::npos) << dialog.error().message;
}

// ---------------------------------------------------------------------------
// Icon images
// ---------------------------------------------------------------------------

TEST(ResourceParsers, IconImagesOfEachDepth)
{
    const uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, white = 0xFFFFFFFF, black = 0xFF000000;
    // pixels holds 0xAARRGGBB values row by row from the top; 'x' in a mask row marks a
    // transparent pixel, which reads 0.
    struct Case {
        const char* what;
        Bytes image;
        std::vector<uint32_t> pixels;
    };
    // In the 4-bit case indices 0, 1, 2, 2 with the third pixel masked give red, green, 0, blue.
    // The 8-bit case uses the last entry, 199, of a table shorter than 256. At 32 bits a nonzero
    // alpha anywhere makes the mask count for nothing: "xx" hides neither pixel. With every alpha
    // 0 the mask decides and the pixels it leaves become opaque. An index past the table gives
    // opaque black, not an error.
    const Case cases[] = {
        {"1 bit", icon_image(3, 1, {0x000000, 0xFFFFFF}, {{1, 0, 1}}, {".x."}), {white, 0, white}},
        {"4 bits", icon_image(2, 4, {0xFF0000, 0x00FF00, 0x0000FF}, {{0, 1}, {2, 2}}, {"..", "x."}),
         {red, green, 0, blue}},
        {"8 bits", icon_image(1, 8, std::vector<uint32_t>(200, 0x00FF00), {{199}}, {"."}), {green}},
        {"24 bits", icon_image(2, 24, {}, {{0xFF0000, 0x0000FF}}, {".x"}), {red, 0}},
        {"32 bits with alpha", icon_image(2, 32, {}, {{0x80FF0000, 0x000000FF}}, {"xx"}), {0x80FF0000, 0x000000FF}},
        {"32 bits without alpha", icon_image(2, 32, {}, {{0x00FF0000, 0x00000000}}, {".x"}), {red, 0}},
        {"index past the colour table", icon_image(1, 4, {0xFFFFFF}, {{5}}, {"."}), {black}},
    };
    for (const Case& c : cases) {
        auto image = parse_icon_image(c.image.data(), c.image.size());
        ASSERT_TRUE(image) << c.what << ": " << image.error().message;
        EXPECT_EQ(image.value().pixels, c.pixels) << c.what;
    }
}

TEST(ResourceParsers, IconImagesThatCannotBeShown)
{
    // One header field to overwrite, by its byte offset and new value, and the exact message
    // expected.
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* message;
    };
    // The stored height counts the colour rows and the mask rows together, so the 2 x 2 image
    // below states 4, and the messages quote that number. An odd height such as 3 cannot be halved
    // into the two parts.
    const Case cases[] = {
        {"no width", 4, 0, "icon image size 0 x 4 is not valid"},
        {"too wide", 4, 300, "icon image size 300 x 4 is not valid"},
        {"odd height", 8, 3, "icon image size 2 x 3 is not valid"},
        {"16 bits", 14, 16, "icon image has 16 bits per pixel"},
        {"compressed", 16, 1, "icon image is compressed (1)"},
        {"huge colour table", 32, 1000, "icon colour table of 1000 entries"},
        {"header too small", 0, 12, "icon bitmap header size 12 is not valid"},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so that only one field is wrong at a time.
        Bytes b = icon_image(2, 4, {0xFF0000, 0x00FF00}, {{0, 1}, {1, 0}}, {"..", ".."});
        // The bit count is a 16-bit field; set32 at 14 would also overwrite the first half of the
        // compression field at 16.
        if (c.offset == 14) {
            b[14] = static_cast<uint8_t>(c.value);
            b[15] = 0;
        } else {
            set32(b, c.offset, c.value);
        }
        auto image = parse_icon_image(b.data(), b.size());
        ASSERT_FALSE(image) << c.what;
        EXPECT_EQ(image.error().message, c.message) << c.what;
    }
}

}  // namespace
}  // namespace winplat::resfmt
