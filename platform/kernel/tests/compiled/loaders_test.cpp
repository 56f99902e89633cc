// The whole road: all_statements.rc, compiled by the build into this test
// program, read back through the platform's Windows calls and loaders.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include <windows.h>

#include "kernel/kernel_internal.h"
#include "kernel/resources.h"

namespace {

using winplat::kernel::ResourceName;

// Dialog, control and command constants with their Windows values.
constexpr uint32_t kDsModalFrame = 0x80, kDsSetFont = 0x40;
// The zero values here, like kBsPushButton and kEsLeft below, add no bits to a style; in the
// expected tables they only name the kind of control.
constexpr uint32_t kSsLeft = 0x00, kSsCenter = 0x01, kSsRight = 0x02, kSsIcon = 0x03, kSsBlackFrame = 0x07,
                   kSsNoPrefix = 0x80;
constexpr uint32_t kBsPushButton = 0x00, kBsDefPushButton = 0x01, kBsCheckBox = 0x02, kBsAutoCheckBox = 0x03,
                   kBsGroupBox = 0x07;
constexpr uint32_t kLbsNotify = 0x01, kLbsSort = 0x02, kLbsMultipleSel = 0x08;
constexpr uint32_t kEsLeft = 0x00, kEsAutoHScroll = 0x80;
constexpr uint16_t kIdOk = 1, kIdCancel = 2;

// The instance handle the platform's entry hands to WinMain.
HINSTANCE program()
{
    return winplat::kernel::program_instance();
}

// ---------------------------------------------------------------------------
// FindResource and its family
// ---------------------------------------------------------------------------

TEST(CompiledResources, FoundByNameWithoutCaseByNumberAndAnyInstance)
{
    // This handle is the reference for the lookups below. Each must give the same HRSRC, not just
    // a non-null one, whether the name differs in case, the instance is null, or the menu type is
    // passed as the ordinal 4 or the string "#4".
    HRSRC menu = FindResourceA(program(), "MainMenu", RT_MENU);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(FindResourceA(nullptr, "MAINMENU", RT_MENU), menu);
    EXPECT_EQ(FindResourceA(program(), "mainmenu", MAKEINTRESOURCE(4)), menu);
    EXPECT_EQ(FindResourceA(program(), "MainMenu", "#4"), menu);

    HRSRC seven = FindResourceA(program(), MAKEINTRESOURCE(7), RT_MENU);
    ASSERT_NE(seven, nullptr);
    EXPECT_NE(seven, menu);
    // A '#' followed by digits means the ordinal, so "#7" and MAKEINTRESOURCE(7) must reach one
    // resource.
    EXPECT_EQ(FindResourceA(program(), "#7", RT_MENU), seven);

    EXPECT_NE(FindResourceA(program(), "Everything", RT_DIALOG), nullptr);
    EXPECT_NE(FindResourceA(program(), "keys", RT_ACCELERATOR), nullptr);
    EXPECT_NE(FindResourceA(program(), "TestIcon", RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceA(program(), MAKEINTRESOURCE(1), RT_ICON), nullptr);
}

TEST(CompiledResources, MissingOrOfAnotherTypeIsNotFound)
{
    // The name exists, but as a menu: type and name must both match.
    EXPECT_EQ(FindResourceA(program(), "MainMenu", RT_DIALOG), nullptr);
    EXPECT_EQ(FindResourceA(program(), "NoSuchMenu", RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(program(), MAKEINTRESOURCE(8), RT_MENU), nullptr);
    // What follows the '#' is not a decimal number, so this must not fall through to menu 7, which
    // does exist.
    EXPECT_EQ(FindResourceA(program(), "#x7", RT_MENU), nullptr);
    EXPECT_EQ(FindResourceA(program(), nullptr, RT_MENU), nullptr);
}

TEST(CompiledResources, LoadLockSizeAndFree)
{
    HRSRC r = FindResourceA(program(), "Everything", RT_DIALOG);
    ASSERT_NE(r, nullptr);
    // Ordinal 5 is RT_DIALOG, so this reaches the same dialog through the registry directly. Its
    // bytes and size are what the Windows calls are compared with.
    auto bytes = winplat::kernel::find_resource_bytes(ResourceName::of(uint16_t{5}), ResourceName::of("Everything"));
    ASSERT_TRUE(bytes);
    EXPECT_EQ(SizeofResource(program(), r), bytes->size);

    HGLOBAL h = LoadResource(program(), r);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadResource(program(), r), h);  // loaded twice: the same block
    const void* p = LockResource(h);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(std::memcmp(p, bytes->data, bytes->size), 0);
    UnlockResource(h);

    // FreeResource returns FALSE for success. The block was loaded twice above, so two frees
    // succeed and the third fails; GlobalSize then gives 0 because the handle no longer names a
    // block.
    EXPECT_EQ(FreeResource(h), FALSE);
    EXPECT_EQ(FreeResource(h), FALSE);
    EXPECT_EQ(FreeResource(h), TRUE);  // freed as often as loaded: no longer a resource
    EXPECT_EQ(GlobalSize(h), 0u);
    EXPECT_EQ(SizeofResource(program(), nullptr), 0u);
    EXPECT_EQ(LoadResource(program(), nullptr), nullptr);
}

// ---------------------------------------------------------------------------
// LoadString
// ---------------------------------------------------------------------------

struct StringCase {
    // The id to load, the buffer size passed to the call (which counts the NUL), and the expected
    // return value and text (whose length does not count it). With size 6, "First string" is cut
    // to five characters and a NUL.
    UINT id;
    int buffer;
    int length;
    const char* text;
};

// String tables are stored in blocks of 16 ids, block id / 16 + 1 and entry id % 16. Ids 15 and 16
// therefore lie on either side of a block boundary, and 62440 is entry 8 of block 3903. Id 5 falls
// in block 1, which exists, while 1200 would need block 76.
const StringCase kStringCases[] = {
    {1, 80, 12, "First string"},
    {1, 13, 12, "First string"},  // just room for the NUL
    {1, 6, 5, "First"},           // cut to the buffer
    {1, 1, 0, ""},
    {2, 80, 30, "Quotes \"inside\" and a tab\there"},
    {3, 80, 17, "Line one\nline two"},
    {4, 80, 21, "From the second table"},
    {15, 80, 17, "Octal A and hex B"},
    {16, 80, 10, "Next block"},
    {62440, 128, 33, "Size the window with the keyboard"},
    {5, 80, 0, ""},  // missing in a block that exists
    {0, 80, 0, ""},
    {1200, 80, 0, ""},  // in no block at all
};

// The fixture holds no state; it only lets gtest run each row of the table as a test of its own,
// so one failing row does not hide the others.
class LoadStringTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(LoadStringTest, LengthAndText)
{
    const StringCase& c = GetParam();
    // The array must stay larger than the biggest size in the table, now 128, because the last
    // check reads buffer[c.buffer].
    char buffer[256];
    // The fill makes a missing terminator visible: a string that is not found must still write a
    // NUL at buffer[0], or the comparison with "" fails.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(LoadStringA(program(), c.id, buffer, c.buffer), c.length);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.buffer], 'x');  // nothing written past the buffer
}

INSTANTIATE_TEST_SUITE_P(Strings, LoadStringTest, ::testing::ValuesIn(kStringCases));

TEST(CompiledResources, LoadStringWithoutRoomWritesNothing)
{
    // With size 0 there is no room even for the NUL, so the buffer must stay as it was. This
    // differs from size 1 in the table, where an empty string is written.
    char buffer[4] = {'x', 'x', 'x', 'x'};
    EXPECT_EQ(LoadStringA(program(), 1, buffer, 0), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(LoadStringA(program(), 1, buffer, -5), 0);
    EXPECT_EQ(LoadStringA(program(), 1, nullptr, 10), 0);
}

// ---------------------------------------------------------------------------
// The parsed resources, field by field
// ---------------------------------------------------------------------------

TEST(CompiledResources, MenuTree)
{
    using namespace winplat::kernel;
    auto parsed = load_menu_template(ResourceName::of("mainMENU"));
    // gtest evaluates the streamed message only when the assertion fails, so error() is not called
    // on a good result.
    ASSERT_TRUE(parsed) << parsed.error().message;
    const std::vector<MenuItem>& bar = parsed.value().items;
    // Sizes are asserted rather than expected before elements are indexed: a wrong count ends the
    // test instead of reading past the vector.
    ASSERT_EQ(bar.size(), 2u);

    EXPECT_EQ(bar[0].text, "&File");
    EXPECT_EQ(bar[0].flags, kMenuPopup);
    const std::vector<MenuItem>& file = bar[0].children;
    ASSERT_EQ(file.size(), 5u);
    EXPECT_EQ(file[0].text, "&Open...\tCtrl+O");
    EXPECT_EQ(file[0].id, 101);
    // Flags are compared whole, not bit by bit, so a stray bit left over from the compiled form
    // fails the test as well.
    EXPECT_EQ(file[0].flags, 0);
    EXPECT_EQ(file[1].text, "&Save");
    EXPECT_EQ(file[1].id, 102);
    EXPECT_EQ(file[1].flags, kMenuChecked);
    EXPECT_TRUE(file[2].is_separator());
    EXPECT_EQ(file[2].id, 0);
    EXPECT_TRUE(file[3].is_popup());
    EXPECT_EQ(file[3].text, "&Recent");
    ASSERT_EQ(file[3].children.size(), 2u);
    EXPECT_EQ(file[3].children[0].text, "First");
    EXPECT_EQ(file[3].children[0].id, 110);
    EXPECT_EQ(file[3].children[0].flags, kMenuGrayed);
    EXPECT_EQ(file[3].children[1].id, 111);
    EXPECT_EQ(file[3].children[1].flags, kMenuInactive | kMenuBreak);
    EXPECT_EQ(file[4].text, "E&xit");
    // The value of IDM_EXIT, which all_statements.h writes in hexadecimal with an L suffix; the id
    // must arrive as plain 105.
    EXPECT_EQ(file[4].id, 0x69);

    EXPECT_EQ(bar[1].text, "&Help");
    EXPECT_EQ(bar[1].flags, kMenuPopup | kMenuHelp);
    ASSERT_EQ(bar[1].children.size(), 1u);
    // The value of IDM_HELP, defined as (IDM_OPEN + 50), so the expression must have been worked
    // out before the id was stored: 101 + 50 = 151.
    EXPECT_EQ(bar[1].children[0].id, 151);
    EXPECT_EQ(bar[1].children[0].flags, kMenuChecked | kMenuGrayed);

    auto seven = load_menu_template(ResourceName::of(uint16_t{7}));
    ASSERT_TRUE(seven);
    ASSERT_EQ(seven.value().items.size(), 1u);
    EXPECT_EQ(seven.value().items[0].text, "Only");
}

TEST(CompiledResources, AcceleratorTable)
{
    using namespace winplat::kernel;
    auto parsed = load_accelerator_table(ResourceName::of("Keys"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    struct Expected {
        uint8_t flags;
        uint16_t key;
        uint16_t command;
    };
    // With kAccelVirtKey the key is a virtual-key code, without it a character code. Character 3
    // is the control character of Ctrl+C, and 'a' must stay 97 rather than be folded to 65, the
    // key of the last entry.
    const Expected expected[] = {
        {kAccelVirtKey, VK_F1, 151},
        {kAccelVirtKey | kAccelNoInvert, VK_RETURN, 203},
        {kAccelVirtKey | kAccelControl, 'O', 101},
        {kAccelVirtKey | kAccelShift | kAccelControl | kAccelAlt, 'S', 102},
        {0, 3, 300},
        {0, 'a', 301},
        {0, 65, 302},
    };
    ASSERT_EQ(parsed.value().size(), std::size(expected));
    // Entries are compared by index, so the table must also keep its order.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(parsed.value()[i].flags, expected[i].flags) << i;
        EXPECT_EQ(parsed.value()[i].key, expected[i].key) << i;
        EXPECT_EQ(parsed.value()[i].command, expected[i].command) << i;
    }
}

TEST(CompiledResources, DialogTemplate)
{
    using namespace winplat::kernel;
    auto parsed = load_dialog_template(ResourceName::of("EVERYTHING"));
    ASSERT_TRUE(parsed) << parsed.error().message;
    const DialogTemplate& d = parsed.value();
    // kDsSetFont marks a template that carries a font, so it has to agree with has_font,
    // point_size and face below. The plain dialog at the end has neither the bit nor a font.
    EXPECT_EQ(d.style, static_cast<uint32_t>(kDsModalFrame | WS_CAPTION | WS_SYSMENU | WS_POPUP | kDsSetFont));
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 120);
    EXPECT_EQ(d.caption, "Test Program");
    EXPECT_TRUE(d.has_font);
    EXPECT_EQ(d.point_size, 8);
    EXPECT_EQ(d.face, "MS Sans Serif");
    EXPECT_EQ(d.class_name, "TestClass");
    EXPECT_FALSE(d.menu.is_ordinal);
    EXPECT_EQ(d.menu.name, "MainMenu");

    // A control's text is either a string or an ordinal, never both; text being nullptr selects
    // the ordinal check in the loop. The order of the fields matters, as the rows are filled by
    // position.
    struct Expected {
        const char* cls;
        const char* text;  // nullptr: the ordinal below
        uint16_t ordinal;
        uint16_t id;
        uint32_t style;
        int x, y, cx, cy;
    };
    const uint32_t child = WS_CHILD | WS_VISIBLE;
    // The id 0xFFFF is -1, the value of IDC_STATIC, cut to 16 bits. For the icon controls the text
    // names the icon: "TestIcon" by name, the next one by ordinal 7, whose size of 0 by 0 must
    // come through unchanged.
    const Expected expected[] = {
        {"STATIC", "Left", 0, 0xFFFF, child | kSsLeft | WS_GROUP, 5, 5, 50, 10},
        {"STATIC", "Centre\nTwo lines", 0, 501, child | kSsCenter | WS_GROUP, 5, 16, 50, 20},
        {"STATIC", "Right", 0, 502, child | kSsRight | WS_GROUP | kSsNoPrefix, 5, 40, 50, 10},
        {"STATIC", "TestIcon", 0, 0xFFFF, child | kSsIcon, 60, 5, 16, 16},
        {"STATIC", nullptr, 7, 503, child | kSsIcon, 80, 5, 0, 0},
        {"BUTTON", "&Push", 0, 504, child | kBsPushButton | WS_TABSTOP, 100, 5, 40, 14},
        {"BUTTON", "OK", 0, kIdOk, child | kBsDefPushButton | WS_TABSTOP, 100, 22, 40, 14},
        {"LISTBOX", "", 0, 401, child | kLbsNotify | WS_BORDER | kLbsMultipleSel | WS_VSCROLL | WS_TABSTOP, 5, 55, 60,
         50},
        {"BUTTON", "Group", 0, 505, child | kBsGroupBox, 70, 55, 60, 50},
        {"EDIT", "", 0, 506, child | kEsLeft | WS_TABSTOP | kEsAutoHScroll, 140, 55, 50, 12},
        {"BUTTON", "Check", 0, 507, child | kBsCheckBox | WS_TABSTOP, 140, 70, 50, 12},
        {"BUTTON", "Custom", 0, 508, child | kBsAutoCheckBox | WS_TABSTOP, 140, 85, 50, 12},
        {"LISTBOX", "", 0, 509, child | kLbsSort | kLbsNotify, 5, 108, 60, 10},
        {"STATIC", "Frame", 0, 510, child | kSsBlackFrame, 70, 108, 20, 10},
        {"EDIT", "", 0, 511, child | kEsLeft | WS_BORDER, 95, 108, 40, 10},
        {"OwnClass", "Odd", 0, 512, child | 0x1234, 140, 108, 20, 10},
    };
    ASSERT_EQ(d.controls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const DialogControl& c = d.controls[i];
        const Expected& e = expected[i];
        // Adds the control's index to a failure message, since the checks below read the same for
        // each row.
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(c.class_name, e.cls);
        // The code is looked up from the expected class name, so the table holds no codes and
        // covers both the predefined classes and OwnClass.
        EXPECT_EQ(c.class_code, predefined_class_code(e.cls));
        if (e.text) {
            EXPECT_FALSE(c.text.is_ordinal);
            EXPECT_EQ(c.text.name, e.text);
        } else {
            EXPECT_TRUE(c.text.is_ordinal);
            EXPECT_EQ(c.text.ordinal, e.ordinal);
        }
        EXPECT_EQ(c.id, e.id);
        // gtest prints the two values in decimal; the streamed copy adds the actual style in
        // hexadecimal, where single bits can be read.
        EXPECT_EQ(c.style, e.style) << std::hex << c.style;
        EXPECT_EQ(c.x, e.x);
        EXPECT_EQ(c.y, e.y);
        EXPECT_EQ(c.cx, e.cx);
        EXPECT_EQ(c.cy, e.cy);
        EXPECT_TRUE(c.creation_data.empty());
    }

    // The counterpart of the full dialog: font, menu and caption are left out, and each must read
    // as absent or empty without shifting the one control that follows.
    auto plain = load_dialog_template(ResourceName::of("plain"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.value().style, static_cast<uint32_t>(WS_POPUP | WS_BORDER | WS_SYSMENU));
    EXPECT_FALSE(plain.value().has_font);
    EXPECT_TRUE(plain.value().menu.empty());
    EXPECT_EQ(plain.value().caption, "");
    ASSERT_EQ(plain.value().controls.size(), 1u);
    EXPECT_EQ(plain.value().controls[0].id, kIdCancel);
}

TEST(CompiledResources, IconImagesFromTheDrawing)
{
    using namespace winplat::kernel;
    // No image is 32 wide, so the loader falls back to the nearest size, 16. The caller gets the
    // image at its own size, not scaled up.
    auto big = load_icon_image(ResourceName::of("testicon"), 32);
    ASSERT_TRUE(big) << big.error().message;
    ASSERT_EQ(big.value().width, 16);
    ASSERT_EQ(big.value().height, 16);
    // Pixels run row by row, so row y, column x is at y * 16 + x: the red one at row 2, column 2
    // is index 34. Each value is 0xAARRGGBB, with alpha 0 for clear and 0xFF for opaque.
    const std::vector<uint32_t>& p = big.value().pixels;
    EXPECT_EQ(p[0], 0u);                    // the clear corner
    EXPECT_EQ(p[1], 0xFF000000u);           // black frame
    EXPECT_EQ(p[16 + 1], 0xFFFFFFFFu);      // white
    EXPECT_EQ(p[2 * 16 + 2], 0xFFFF0000u);  // red
    EXPECT_EQ(p[4 * 16 + 4], 0xFF0000FFu);  // blue
    EXPECT_EQ(p[15 * 16 + 15], 0xFF000000u);

    // Here the group has an image of exactly the width asked for. Its rows are 8 pixels long, so
    // row 3, column 3 is index 27.
    auto small = load_icon_image(ResourceName::of("TestIcon"), 8);
    ASSERT_TRUE(small);
    EXPECT_EQ(small.value().width, 8);
    EXPECT_EQ(small.value().pixels[0], 0u);
    EXPECT_EQ(small.value().pixels[3 * 8 + 3], 0xFFFFFFFFu);

    // A missing group gives an error result, not an empty image.
    EXPECT_FALSE(load_icon_image(ResourceName::of("NoIcon"), 32));
}

}  // namespace
