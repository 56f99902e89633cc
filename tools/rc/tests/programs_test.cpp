// The resources of the project's programs (programs.rc) compile and read back
// as the programs rely on them.
#include "rc_fixture.h"

namespace winplat::rc::testing {
namespace {

using kernel::DialogControl;
using kernel::DialogTemplate;
using kernel::MenuItem;

constexpr uint32_t kChild = 0x50000000;  // WS_CHILD | WS_VISIBLE
constexpr uint32_t kTabStop = 0x00010000, kGroup = 0x00020000, kBorder = 0x00800000, kVScroll = 0x00200000;
constexpr uint32_t kModalCaptionSysMenuFont = 0x00C800C0;  // DS_MODALFRAME | WS_CAPTION | WS_SYSMENU | DS_SETFONT

class ProgramsTest : public ScriptTest {
protected:
    void SetUp() override
    {
        CompileOptions options;
        options.script = std::string(WINPLAT_RC_TEST_DIR) + "/programs.rc";
        options.include_dirs = {WINPLAT_RC_BUILD_DIR, WINPLAT_PLATFORM_INCLUDE};
        result = compile_script(options);
        ASSERT_TRUE(result.ok) << result.error;
    }

    // Each item as "text=id", popups as "text[...]", separators as "-".
    static std::string outline(const std::vector<MenuItem>& items)
    {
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
    EXPECT_EQ(outline(menu_of(result, "emf").items), "&File[&Print=1 - E&xit=2] &Help[&About...=3]");
}

TEST_F(ProgramsTest, Accelerators)
{
    std::vector<kernel::Accelerator> table = accelerators_of(result, "WinKelvane");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].flags, kernel::kAccelVirtKey);
    EXPECT_EQ(table[0].key, 0x70);  // VK_F1
    EXPECT_EQ(table[0].command, 260);
    EXPECT_EQ(table[1].flags, kernel::kAccelVirtKey);
    EXPECT_EQ(table[1].key, 0x0D);  // VK_RETURN
    EXPECT_EQ(table[1].command, 203);
}

TEST_F(ProgramsTest, Strings)
{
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

struct ControlRow {
    uint16_t id;
    const char* cls;
    const char* text;
    int x, y, cx, cy;
    uint32_t style;
};

void expect_controls(const DialogTemplate& d, const std::vector<ControlRow>& rows)
{
    ASSERT_EQ(d.controls.size(), rows.size());
    for (size_t i = 0; i < rows.size(); ++i) {
        const DialogControl& c = d.controls[i];
        const ControlRow& r = rows[i];
        SCOPED_TRACE("control " + std::to_string(i));
        EXPECT_EQ(c.id, r.id);
        EXPECT_EQ(c.class_name, r.cls);
        EXPECT_EQ(c.text.name, r.text);
        EXPECT_EQ(c.x, r.x);
        EXPECT_EQ(c.y, r.y);
        EXPECT_EQ(c.cx, r.cx);
        EXPECT_EQ(c.cy, r.cy);
        EXPECT_EQ(c.style, r.style) << std::hex << c.style;
    }
}

TEST_F(ProgramsTest, ScanAndSelectDisks)
{
    DialogTemplate scan = dialog_of(result, "Scan");
    EXPECT_EQ(scan.caption, "Scan Disks");
    EXPECT_EQ(scan.style, kModalCaptionSysMenuFont);
    EXPECT_EQ(scan.point_size, 8);
    EXPECT_EQ(scan.face, "Helv");
    EXPECT_EQ((std::vector<int>{scan.x, scan.y, scan.cx, scan.cy}), (std::vector<int>{100, 100, 140, 52}));
    expect_controls(scan, {{301, "STATIC", "", 5, 5, 75, 45, kChild | kGroup},
                           {1, "BUTTON", "&Scan", 85, 5, 50, 12, kChild | kTabStop | 1},
                           {2, "BUTTON", "&Cancel", 85, 20, 50, 12, kChild | kTabStop},
                           {302, "BUTTON", "&Select Disks", 85, 37, 50, 12, kChild | kTabStop}});

    DialogTemplate sel = dialog_of(result, "SelDisks");
    EXPECT_EQ(sel.caption, "Select Disks");
    EXPECT_EQ((std::vector<int>{sel.x, sel.y, sel.cx, sel.cy}), (std::vector<int>{110, 110, 85, 115}));
    // The list: border, scroll bar, tab stop, notify, multiple selection, not sorted.
    expect_controls(sel, {{0xFFFF, "STATIC",
                           "Select Drives to scan.  To provide complete coverage select all non-removable disks.", 5,
                           5, 75, 35, kChild | kGroup},
                          {401, "LISTBOX", "", 5, 45, 30, 70, kChild | kBorder | kVScroll | kTabStop | 0x01 | 0x08},
                          {1, "BUTTON", "&OK", 40, 45, 40, 12, kChild | kTabStop | 1},
                          {2, "BUTTON", "&Cancel", 40, 60, 40, 12, kChild | kTabStop},
                          {402, "BUTTON", "&Scan", 40, 77, 40, 12, kChild | kTabStop}});
}

TEST_F(ProgramsTest, FileInformation)
{
    DialogTemplate d = dialog_of(result, "FileInfo");
    EXPECT_EQ(d.caption, "File Information");
    EXPECT_EQ(d.style, 0x90C800C0u);  // WS_POPUP | WS_VISIBLE | caption, system menu, modal frame, font
    EXPECT_EQ(d.face, "MS Sans Serif");
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{20, 20, 255, 200}));
    ASSERT_EQ(d.controls.size(), 18u);
    const uint32_t sorted_list = kChild | kBorder | kVScroll | kTabStop | 0x01 | 0x02;
    EXPECT_EQ(d.controls[13].id, 506);
    EXPECT_EQ(d.controls[13].style, sorted_list);
    EXPECT_EQ(d.controls[15].id, 507);
    EXPECT_EQ(d.controls[15].style, sorted_list);
    EXPECT_EQ(d.controls[17].id, 509);
    EXPECT_EQ(d.controls[17].text.name, "Close All");
    for (int i = 0; i < 12; i += 2) {
        EXPECT_EQ(d.controls[i].id, 0xFFFF);
        EXPECT_EQ(d.controls[i + 1].id, 500 + i / 2);
    }
}

TEST_F(ProgramsTest, AboutBox)
{
    DialogTemplate d = dialog_of(result, "AboutBox");
    EXPECT_EQ(d.caption, "About Kelvane");
    EXPECT_EQ((std::vector<int>{d.x, d.y, d.cx, d.cy}), (std::vector<int>{23, 20, 140, 97}));
    expect_controls(d, {{0xFFFF, "STATIC", "WinKelvaneIcon", 5, 5, 16, 16, kChild | 0x03},
                        {600, "STATIC", "Kelvane ", 40, 12, 60, 10, kChild | kGroup | 0x01},
                        {601, "STATIC", "A notice\nin two lines", 10, 23, 120, 20, kChild | kGroup | 0x01},
                        {602, "STATIC", "A second notice\nin\nthree lines", 15, 44, 110, 34, kChild | kGroup | 0x01},
                        {1, "BUTTON", "OK", 50, 83, 40, 12, kChild | kTabStop | 1}});
    // The icon the dialog names is there.
    data_of(result, kernel::kTypeGroupIcon, kernel::ResourceName::of("WINKELVANEICON"));
}

}  // namespace
}  // namespace winplat::rc::testing
