// The resources of the project's programs compile and read back as the programs
// rely on them: Kelvane's own script, inventory/kelvane.rc.
#include "rc_fixture.h"

namespace winplat::rc::testing {
namespace {

using resfmt::MenuItem;

// Compiles the program's real script afresh before each test and checks that its menus,
// accelerators, strings and icon read back with the texts and ids listed here. SetUp fills result,
// which the tests search with the readers inherited from ScriptTest, so they exercise compiler and
// parsers together. A failed compile is a fatal failure in SetUp; gtest then skips the test body,
// so no test runs on a failed result.
class ProgramsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        CompileOptions options;
        options.script = WINPLAT_KELVANE_RC;
        // The options are built here instead of through compile_file because this script also
        // needs the build folder on its include path.
        options.include_dirs = {WINPLAT_RC_BUILD_DIR, WINPLAT_PLATFORM_INCLUDE};
        result = compile_script(options);
        ASSERT_TRUE(result.ok) << result.error;
    }

    // Each item as "text=id", popups as "text[...]", separators as "-".
    static std::string outline(const std::vector<MenuItem>& items)
    {
        // Popups recurse, so a whole menu tree becomes one string and a single comparison covers
        // order, nesting, texts and ids.
        std::string s;
        for (const MenuItem& i : items) {
            if (!s.empty())
                s += " ";
            if (i.is_separator())
                s += "-";
            else if (i.is_popup())
                s += i.text + "[" + outline(i.children) + "]";
            else
                s += i.text + "=" + std::to_string(i.id);
        }
        return s;
    }

    CompileResult result;
};

TEST_F(ProgramsTest, Menus)
{
    EXPECT_EQ(outline(menu_of(result, "WinKelvaneMenu").items),
              "&File[&Scan Disks=200 &Select Disks=201 - Get &Information=203 - E&xit=204] "
              "&View[&Both EXE and DLL files=221 &EXE files only=222 &DLL files only=223] "
              "&Sort[By &Name=230 By &Extension=231 By &Path=232 By &Module Name=233 By &Reference count=234] "
              "&Help[&About=260]");
}

TEST_F(ProgramsTest, Accelerators)
{
    std::vector<resfmt::Accelerator> table = accelerators_of(result, "WinKelvane");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].flags, resfmt::kAccelVirtKey);
    EXPECT_EQ(table[0].key, 0x70);  // VK_F1
    EXPECT_EQ(table[0].command, 260);
    EXPECT_EQ(table[1].flags, resfmt::kAccelVirtKey);
    EXPECT_EQ(table[1].key, 0x0D);  // VK_RETURN
    EXPECT_EQ(table[1].command, 203);
}

TEST_F(ProgramsTest, Strings)
{
    // string_of looks for block (id >> 4) + 1 and takes entry id & 15: 1234 is entry 2 of block
    // 78. Id 12 shares block 1 with 1, 4 and 11, so it reads back as empty; an id whose block does
    // not exist would fail in data_of instead.
    const std::pair<unsigned, const char*> strings[] = {
        {1, "Command Canceled"},
        {4, "Recursion limit reached on sort, list not completely sorted"},
        {11, "Could not find all directories in Windows search path"},
        {12, ""},
        {1224, "Display Path information in listbox"},
        {1234, "Sort list by number of reference made to file"},
        {62440, "Size the window with the keyboard"},
        {62744, "Switch to another window"},
        {10001, "Move, size, minimize, maximize or close window"},
    };
    for (const auto& [id, text] : strings)
        EXPECT_EQ(string_of(result, id), text) << id;
}

TEST_F(ProgramsTest, Icon)
{
    std::vector<uint8_t> group = data_of(result, resfmt::kTypeGroupIcon, resfmt::ResourceName::of("WINKELVANEICON"));
    auto entries = resfmt::parse_icon_group(group.data(), group.size());
    ASSERT_TRUE(entries) << entries.error().message;
    // Without this an empty group would pass, as the loop would check nothing.
    ASSERT_FALSE(entries.value().empty());
    for (const resfmt::IconGroupEntry& e : entries.value()) {
        // The group holds only a directory; the pixels of each size are in a separate icon
        // resource, found by the entry's ordinal.
        std::vector<uint8_t> image = data_of(result, resfmt::kTypeIcon, resfmt::ResourceName::of(e.image_ordinal));
        auto shown = resfmt::parse_icon_image(image.data(), image.size());
        ASSERT_TRUE(shown) << shown.error().message;
        EXPECT_EQ(shown.value().width, e.width);
    }
}

}  // namespace
}  // namespace winplat::rc::testing
