// The resource registry and the parsers, on bytes written here by hand: what
// they give for good data and how they refuse damaged data.
#include "kernel/resources.h"
#include "tests/resource_bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/test/kernel.h>

#include "tests/temp_dir.h"

namespace winplat::kernel {
namespace {

using winplat::testing::Bytes;
using winplat::testing::put16;
using winplat::testing::put32;
using winplat::testing::put_str;
using winplat::testing::set32;
using Entry = winplat::testing::ResourceEntry;

Bytes make_set(const std::vector<Entry>& entries) { return winplat::testing::resource_set(entries); }

// A menu bar with one popup holding an item and a separator.
Bytes sample_menu()
{
    Bytes b;
    put16(b, 0);
    put16(b, 0);
    put16(b, kMenuPopup | kMenuEnd);
    put_str(b, "&File");
    put16(b, kMenuChecked);
    put16(b, 100);
    put_str(b, "&Open");
    put16(b, kMenuEnd);
    put16(b, 0);
    put_str(b, "");
    return b;
}

Bytes sample_accelerators()
{
    Bytes b = {kAccelVirtKey | kAccelShift};
    put16(b, 0x70);
    put16(b, 260);
    b.push_back(kAccelEnd);
    put16(b, 'a');
    put16(b, 5);
    return b;
}

Bytes sample_dialog()
{
    Bytes b;
    put32(b, 0x80C80040);  // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
    b.push_back(2);
    for (uint16_t v : {10, 20, 100, 50})
        put16(b, v);
    b.push_back(0xFF);
    put16(b, 7);  // menu by ordinal
    put_str(b, "");
    put_str(b, "Title");
    put16(b, 8);
    put_str(b, "Helv");
    for (uint16_t v : {1, 2, 30, 10, 0xFFFF})
        put16(b, v);
    put32(b, 0x50020000);
    b.push_back(kClassStatic);
    put_str(b, "Hello");
    b.push_back(0);
    for (uint16_t v : {5, 6, 16, 16, 9})
        put16(b, v);
    put32(b, 0x50000003);
    put_str(b, "MyClass");
    b.push_back(0xFF);
    put16(b, 3);  // text by ordinal
    b.push_back(2);
    b.push_back(0xAB);
    b.push_back(0xCD);
    return b;
}

Bytes sample_strings()
{
    Bytes b;
    for (int i = 0; i < 16; ++i) {
        std::string s = i == 1 ? "one" : i == 15 ? "fifteen" : "";
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// A DIB icon image: rows given top-down as palette indexes (or 0xAARRGGBB for
// 24 and 32 bits), mask rows as strings with 'x' for a transparent pixel.
Bytes make_icon_image(int width, int bits, const std::vector<uint32_t>& palette,
                      const std::vector<std::vector<uint32_t>>& rows, const std::vector<std::string>& mask)
{
    const size_t h = rows.size(), w = static_cast<size_t>(width);
    const size_t xor_stride = ((w * bits + 31) / 32) * 4, and_stride = ((w + 31) / 32) * 4;
    Bytes b;
    put32(b, 40);
    put32(b, static_cast<uint32_t>(w));
    put32(b, static_cast<uint32_t>(h * 2));
    put16(b, 1);
    put16(b, static_cast<uint16_t>(bits));
    for (int i = 0; i < 6; ++i)
        put32(b, i == 4 ? static_cast<uint32_t>(palette.size()) : 0);
    for (uint32_t c : palette)
        put32(b, c & 0xFFFFFF);
    Bytes xor_bits(xor_stride * h), and_bits(and_stride * h);
    for (size_t row = 0; row < h; ++row) {
        uint8_t* x = &xor_bits[(h - 1 - row) * xor_stride];
        uint8_t* m = &and_bits[(h - 1 - row) * and_stride];
        for (size_t col = 0; col < w; ++col) {
            uint32_t v = rows[row][col];
            if (bits >= 24) {
                for (int k = 0; k < bits / 8; ++k)
                    x[col * bits / 8 + k] = static_cast<uint8_t>(v >> (8 * k));
            } else {
                size_t per_byte = 8 / bits;
                x[col / per_byte] = static_cast<uint8_t>(x[col / per_byte] | (v << (8 - bits * (1 + col % per_byte))));
            }
            if (mask[row][col] == 'x')
                m[col / 8] = static_cast<uint8_t>(m[col / 8] | (0x80 >> (col % 8)));
        }
    }
    b.insert(b.end(), xor_bits.begin(), xor_bits.end());
    b.insert(b.end(), and_bits.begin(), and_bits.end());
    return b;
}

// Registers a set for one test and removes it afterwards.
class RegisteredSet {
public:
    explicit RegisteredSet(Bytes bytes) : bytes_(std::move(bytes)) { ok_ = register_resources(bytes_.data(), bytes_.size()); }
    ~RegisteredSet()
    {
        if (ok_)
            unregister_resources(bytes_.data());
    }
    bool ok() const { return ok_; }
    const Bytes& bytes() const { return bytes_; }

private:
    Bytes bytes_;
    bool ok_;
};

// ---------------------------------------------------------------------------
// Names
// ---------------------------------------------------------------------------

TEST(ResourceNames, FromWindowsArguments)
{
    struct Case {
        const char* arg;
        bool ordinal;
        uint16_t number;
        const char* name;
    };
    const Case cases[] = {
        {MAKEINTRESOURCE(5), true, 5, ""},     {"#12", true, 12, ""},      {"#65535", true, 65535, ""},
        {"#65536", false, 0, "#65536"},        {"#12a", false, 0, "#12a"}, {"#", false, 0, "#"},
        {"Name", false, 0, "Name"},
    };
    for (const Case& c : cases) {
        ResourceName n = resource_name_from(c.arg);
        EXPECT_EQ(n.is_ordinal, c.ordinal) << c.name;
        EXPECT_EQ(n.ordinal, c.number) << c.name;
        EXPECT_EQ(n.name, c.name);
    }
}

// ---------------------------------------------------------------------------
// The registry and the Windows calls
// ---------------------------------------------------------------------------

class ResourcesTest : public winplat::testing::KernelTest {};

TEST_F(ResourcesTest, RegisteredSetIsFoundAndRemoved)
{
    Bytes menu = sample_menu();
    auto set = std::make_unique<RegisteredSet>(make_set({{kTypeMenu, "HandMenu", menu}, {kTypeString, "#1", sample_strings()}}));
    ASSERT_TRUE(set->ok());
    EXPECT_FALSE(register_resources(set->bytes().data(), set->bytes().size()));  // not twice

    HRSRC r = FindResourceA(nullptr, "handmenu", RT_MENU);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), menu.size());
    char text[16];
    EXPECT_EQ(LoadStringA(nullptr, 15, text, sizeof text), 7);
    EXPECT_STREQ(text, "fifteen");

    set.reset();
    EXPECT_EQ(FindResourceA(nullptr, "HandMenu", RT_MENU), nullptr);
    EXPECT_EQ(SizeofResource(nullptr, r), 0u);  // the handle went with the set
    EXPECT_EQ(LoadStringA(nullptr, 15, text, sizeof text), 0);
    static const unsigned char kNever[1] = {0};
    EXPECT_FALSE(unregister_resources(kNever));
}

TEST_F(ResourcesTest, LoadResourceWhenMemoryRunsOut)
{
    RegisteredSet set(make_set({{kTypeMenu, "#3", sample_menu()}}));
    ASSERT_TRUE(set.ok());
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(3), RT_MENU);
    ASSERT_NE(r, nullptr);
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(LoadResource(nullptr, r), nullptr);
    winplat::test::fail_nth_allocation(0);
    HGLOBAL h = LoadResource(nullptr, r);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(std::memcmp(LockResource(h), sample_menu().data(), sample_menu().size()), 0);
    GlobalUnlock(h);
    EXPECT_EQ(FreeResource(h), FALSE);
    EXPECT_EQ(FreeResource(h), TRUE);
}

TEST_F(ResourcesTest, BlockFreedBehindItsBackIsLoadedAgain)
{
    RegisteredSet set(make_set({{kTypeMenu, "#3", sample_menu()}}));
    HRSRC r = FindResourceA(nullptr, MAKEINTRESOURCE(3), RT_MENU);
    HGLOBAL h = LoadResource(nullptr, r);
    ASSERT_NE(h, nullptr);
    GlobalFree(h);
    HGLOBAL again = LoadResource(nullptr, r);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(GlobalSize(again), 0u);
    EXPECT_EQ(FreeResource(again), FALSE);
}

TEST_F(ResourcesTest, DamagedStringBlockGivesNoString)
{
    Bytes block = {3, 'a', 'b', 'c', 200, 'x'};  // string 1 claims 200 characters
    RegisteredSet set(make_set({{kTypeString, "#1", block}}));
    ASSERT_TRUE(set.ok());
    char text[8] = "zzzzzzz";
    EXPECT_EQ(LoadStringA(nullptr, 0, text, sizeof text), 3);
    EXPECT_STREQ(text, "abc");
    EXPECT_EQ(LoadStringA(nullptr, 1, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(LoadStringA(nullptr, 2, text, sizeof text), 0);
}

// ---------------------------------------------------------------------------
// Damaged sets are refused whole
// ---------------------------------------------------------------------------

TEST(ResourceSets, DamagedDirectoryRefused)
{
    const Bytes good = make_set({{kTypeMenu, "Menu", sample_menu()}, {kTypeDialog, "#9", sample_dialog()}});
    ASSERT_TRUE(parse_resource_set(good.data(), good.size()));
    const size_t entry0 = kResourceSetHeaderSize, entry1 = entry0 + kResourceEntrySize;

    struct Damage {
        const char* what;
        void (*apply)(Bytes&, size_t, size_t);
    };
    const Damage damages[] = {
        {"bad magic", [](Bytes& b, size_t, size_t) { b[0] = 'X'; }},
        {"other version", [](Bytes& b, size_t, size_t) { b[4] = 2; }},
        {"total size wrong", [](Bytes& b, size_t, size_t) { set32(b, 8, static_cast<uint32_t>(b.size() + 1)); }},
        {"cut short", [](Bytes& b, size_t, size_t) { b.resize(b.size() - 1); }},
        {"header only", [](Bytes& b, size_t, size_t) { b.resize(6); }},
        {"more entries than bytes", [](Bytes& b, size_t, size_t) { b[6] = 0xFF; }},
        {"data past the end", [](Bytes& b, size_t e, size_t) { set32(b, e + 8, static_cast<uint32_t>(b.size())); }},
        {"size that wraps", [](Bytes& b, size_t e, size_t) { set32(b, e + 12, 0xFFFFFFFF); }},
        {"name past the end", [](Bytes& b, size_t e, size_t) { set32(b, e + 4, kNameFlag | 0x7FFFFFFF); }},
        {"empty name",  // the NUL that ends the first entry's name
         [](Bytes& b, size_t e, size_t) {
             set32(b, e + 4, kNameFlag | static_cast<uint32_t>(kResourceSetHeaderSize + 2 * kResourceEntrySize + 4));
         }},
        {"ordinal 0", [](Bytes& b, size_t, size_t e1) { set32(b, e1 + 4, 0); }},
        {"ordinal too big", [](Bytes& b, size_t, size_t e1) { set32(b, e1, 0x10000); }},
    };
    for (const Damage& d : damages) {
        Bytes b = good;
        d.apply(b, entry0, entry1);
        if (b.size() >= 12 && std::string(d.what) != "total size wrong")
            set32(b, 8, static_cast<uint32_t>(b.size()));
        EXPECT_FALSE(parse_resource_set(b.data(), b.size())) << d.what;
        EXPECT_FALSE(register_resources(b.data(), b.size())) << d.what;
    }
}

TEST(ResourceSets, NameWithoutNulRefused)
{
    Bytes b = make_set({{kTypeMenu, "Menu", {}}});
    b.pop_back();  // the name was last: its NUL goes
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
    EXPECT_EQ(t.controls[0].class_name, "STATIC");
    EXPECT_EQ(t.controls[0].id, 0xFFFF);
    EXPECT_EQ(t.controls[0].text.name, "Hello");
    EXPECT_EQ(t.controls[1].class_code, 0);
    EXPECT_EQ(t.controls[1].class_name, "MyClass");
    EXPECT_TRUE(t.controls[1].text.is_ordinal);
    EXPECT_EQ(t.controls[1].text.ordinal, 3);
    EXPECT_EQ(t.controls[1].creation_data, (Bytes{0xAB, 0xCD}));
}

TEST(ResourceParsers, EveryShorterPieceIsAnError)
{
    struct Sample {
        const char* what;
        Bytes bytes;
        bool (*parses)(const Bytes&);
    };
    const Sample samples[] = {
        {"menu", sample_menu(), [](const Bytes& b) { return parse_menu(b.data(), b.size()).ok(); }},
        {"accelerators", sample_accelerators(),
         [](const Bytes& b) { return parse_accelerators(b.data(), b.size()).ok(); }},
        {"dialog", sample_dialog(), [](const Bytes& b) { return parse_dialog(b.data(), b.size()).ok(); }},
        {"icon image", make_icon_image(2, 4, {0xFF0000, 0x00FF00}, {{0, 1}, {1, 0}}, {"..", "x."}),
         [](const Bytes& b) { return parse_icon_image(b.data(), b.size()).ok(); }},
    };
    for (const Sample& s : samples) {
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
    Bytes b;
    put16(b, 0);
    put16(b, 0);
    put16(b, kMenuPopup);  // a popup whose text is missing
    auto m = parse_menu(b.data(), b.size());
    ASSERT_FALSE(m);
    EXPECT_EQ(m.error().message, "menu item text at offset 6 runs past the end (limit 6)");
    EXPECT_EQ(m.error().offset, 6u);
    EXPECT_EQ(m.error().limit, 6u);
}

TEST(ResourceParsers, DeepMenuAndUnknownClassRefused)
{
    Bytes deep;
    put16(deep, 0);
    put16(deep, 0);
    for (int i = 0; i < 40; ++i) {
        put16(deep, kMenuPopup | kMenuEnd);
        put_str(deep, "p");
    }
    auto m = parse_menu(deep.data(), deep.size());
    ASSERT_FALSE(m);
    EXPECT_NE(m.error().message.find("menu nested deeper than 16 levels"), std::string::npos) << m.error().message;

    Bytes d = sample_dialog();
    auto pos = std::search(d.begin(), d.end(), std::begin("Helv"), std::end("Helv"));
    ASSERT_NE(pos, d.end());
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
    struct Case {
        const char* what;
        Bytes image;
        std::vector<uint32_t> pixels;
    };
    const Case cases[] = {
        {"1 bit", make_icon_image(3, 1, {0x000000, 0xFFFFFF}, {{1, 0, 1}}, {".x."}), {white, 0, white}},
        {"4 bits", make_icon_image(2, 4, {0xFF0000, 0x00FF00, 0x0000FF}, {{0, 1}, {2, 2}}, {"..", "x."}),
         {red, green, 0, blue}},
        {"8 bits", make_icon_image(1, 8, std::vector<uint32_t>(200, 0x00FF00), {{199}}, {"."}), {green}},
        {"24 bits", make_icon_image(2, 24, {}, {{0xFF0000, 0x0000FF}}, {".x"}), {red, 0}},
        {"32 bits with alpha", make_icon_image(2, 32, {}, {{0x80FF0000, 0x000000FF}}, {"xx"}), {0x80FF0000, 0x000000FF}},
        {"32 bits without alpha", make_icon_image(2, 32, {}, {{0x00FF0000, 0x00000000}}, {".x"}), {red, 0}},
        {"index past the colour table", make_icon_image(1, 4, {0xFFFFFF}, {{5}}, {"."}), {black}},
    };
    for (const Case& c : cases) {
        auto image = parse_icon_image(c.image.data(), c.image.size());
        ASSERT_TRUE(image) << c.what << ": " << image.error().message;
        EXPECT_EQ(image.value().pixels, c.pixels) << c.what;
    }
}

TEST(ResourceParsers, IconImagesThatCannotBeShown)
{
    struct Case {
        const char* what;
        size_t offset;
        uint32_t value;
        const char* message;
    };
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
        Bytes b = make_icon_image(2, 4, {0xFF0000, 0x00FF00}, {{0, 1}, {1, 0}}, {"..", ".."});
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

TEST_F(ResourcesTest, IconGroupPicksTheBestImage)
{
    Bytes small = make_icon_image(2, 4, {0xFF0000}, {{0, 0}, {0, 0}}, {"..", ".."});
    Bytes big4 = make_icon_image(4, 4, {0x00FF00}, std::vector<std::vector<uint32_t>>(4, {0, 0, 0, 0}),
                                 std::vector<std::string>(4, "...."));
    Bytes big32 = make_icon_image(4, 32, {}, std::vector<std::vector<uint32_t>>(4, {0xFF0000FF, 0, 0, 0}),
                                  std::vector<std::string>(4, "...."));
    Bytes group;
    put16(group, 0);
    put16(group, 1);
    put16(group, 3);
    auto entry = [&](uint8_t side, uint16_t bits, uint16_t ordinal) {
        group.insert(group.end(), {side, side, 0, 0});
        put16(group, 1);
        put16(group, bits);
        put32(group, 0);
        put16(group, ordinal);
    };
    entry(2, 4, 1);
    entry(4, 4, 2);
    entry(4, 32, 3);
    RegisteredSet set(make_set({{kTypeIcon, "#1", small},
                                {kTypeIcon, "#2", big4},
                                {kTypeIcon, "#3", big32},
                                {kTypeGroupIcon, "Pick", group},
                                {kTypeGroupIcon, "Broken", {0, 0, 1, 0, 1, 0, 4, 4}}}));
    ASSERT_TRUE(set.ok());

    auto four = load_icon_image(ResourceName::of("pick"), 4);
    ASSERT_TRUE(four) << four.error().message;
    EXPECT_EQ(four.value().width, 4);
    EXPECT_EQ(four.value().pixels[0], 0xFF0000FFu);  // the 32-bit one: more colours
    auto two = load_icon_image(ResourceName::of("pick"), 1);
    ASSERT_TRUE(two);
    EXPECT_EQ(two.value().width, 2);
    auto broken = load_icon_image(ResourceName::of("broken"), 4);
    ASSERT_FALSE(broken);
    EXPECT_NE(broken.error().message.find("icon group entry 0"), std::string::npos) << broken.error().message;
}

}  // namespace
}  // namespace winplat::kernel
