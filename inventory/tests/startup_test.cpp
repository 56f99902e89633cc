// Kelvane's start-up: the ExtensionList from the "Programs" setting, the
// DriveList from the drive types, the main window's placement with its
// defaults and its saving on close, and the exit codes of a failed start.
#include <cstring>

#include "kelvane_fixture.h"

namespace kelvane_testing {
namespace {

// Copies the first extensionCount entries of the program's global table into strings, so that a
// test compares order, duplicates and length in one EXPECT_EQ. Entries past the count are not
// looked at.
std::vector<std::string> extension_list()
{
    std::vector<std::string> list;
    for (int i = 0; i < extensionCount; ++i)
        list.emplace_back(ExtensionList[i]);
    return list;
}

// ---------------------------------------------------------------------------
// ExtensionList
// ---------------------------------------------------------------------------

struct ExtensionCase {
    const char* what;
    const char* win_ini;  // the [windows] section's lines
    // The whole list, with the DLL and DRV that follow the setting's own words.
    std::vector<std::string> expected;
};

// Serves the table of cases and also a plain TEST_F below; that one has no parameter, so it must
// not call GetParam.
class ExtensionListTest : public KelvaneTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(ExtensionListTest, FromTheProgramsSetting)
{
    const ExtensionCase& c = GetParam();
    // The setting has to be on disk before BuildExtensionList runs, because that call takes no
    // argument and finds its words through WIN.INI.
    home.write_file("WIN.INI", std::string("[windows]\n") + c.win_ini);
    winplat::test::reset_kernel();
    BuildExtensionList();
    EXPECT_EQ(extension_list(), c.expected) << c.what;
}

// COM, BAT and PIF words are expected to vanish, and the others to be upper-cased and split after
// three characters: "exec" gives EXE and C, "exe,com" gives EXE, ",CO" and M. DLL and DRV are
// added without a look at what is there, so "EXE DLL" ends with DLL twice. The quotes in the
// trailing blank case keep the blank in the value, and it yields an empty entry.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExtensionListTest,
    ::testing::Values(
        ExtensionCase{"com exe bat pif", "Programs=com exe bat pif\n", {"EXE", "DLL", "DRV"}},
        ExtensionCase{"exe com", "Programs=exe com\n", {"EXE", "DLL", "DRV"}},
        ExtensionCase{"EXE DLL keeps the duplicate", "Programs=EXE DLL\n", {"EXE", "DLL", "DLL", "DRV"}},
        ExtensionCase{"exec is cut after three", "Programs=exec\n", {"EXE", "C", "DLL", "DRV"}},
        ExtensionCase{"missing key: the default", "Load=\n", {"EXE", "", "DLL", "DRV"}},
        ExtensionCase{"trailing blank", "Programs=\"exe com \"\n", {"EXE", "", "DLL", "DRV"}},
        ExtensionCase{"lower case", "Programs=exe drv\n", {"EXE", "DRV", "DLL", "DRV"}},
        ExtensionCase{"comma is no separator", "Programs=exe,com\n", {"EXE", ",CO", "M", "DLL", "DRV"}},
        ExtensionCase{"tab is no separator", "Programs=exe\tcom pif\n", {"EXE", "\tCO", "M", "DLL", "DRV"}},
        ExtensionCase{"blanks between words", "Programs=exe   scr\n", {"EXE", "SCR", "DLL", "DRV"}},
        ExtensionCase{"empty value", "Programs=\n", {"DLL", "DRV"}}));

TEST_F(ExtensionListTest, TwentyEntriesFromTheSettingLeaveRoomForDllAndDrv)
{
    // Builds 25 words, "x10 " to "x34 ", five more than the list may take from the setting. Each
    // is three characters long, so no word is split and one word makes one entry.
    std::string value;
    for (int i = 0; i < 25; ++i)
        value += "x" + std::to_string(10 + i) + " ";
    home.write_file("WIN.INI", "[windows]\nPrograms=" + value + "\n");
    winplat::test::reset_kernel();
    BuildExtensionList();
    std::vector<std::string> list = extension_list();
    // 20 words plus DLL and DRV make 22. This is an ASSERT because the indexes below, up to 21,
    // would otherwise run past a shorter list.
    ASSERT_EQ(list.size(), 22u);
    EXPECT_EQ(list[0], "X10");
    EXPECT_EQ(list[19], "X29");
    EXPECT_EQ(list[20], "DLL");
    EXPECT_EQ(list[21], "DRV");
}

// ---------------------------------------------------------------------------
// DriveList
// ---------------------------------------------------------------------------

struct DriveCase {
    const char* what;
    std::vector<std::pair<char, const char*>> drives;  // letter, type
    std::string expected;                              // the letters listed, in order
};

class DriveListTest : public KelvaneTest, public ::testing::WithParamInterface<DriveCase> {};

TEST_P(DriveListTest, ListsTheFixedDrives)
{
    const DriveCase& c = GetParam();
    std::string lines;
    for (auto [letter, type] : c.drives) {
        // Gives every drive a real folder of its own, so that only the type decides whether it is
        // listed. For C the line reads "C=", the folder, then ",fixed".
        std::string dir = home.make_dir(std::string("drive_") + letter);
        lines += std::string(1, letter) + "=" + dir + "," + type + "\n";
    }
    write_machine(lines);
    DriveList[0] = 'Q';  // a stale entry from before must not survive
    FillDriveList();
    // Stops here on a wrong count, since the loop below walks DriveList by the expected length.
    ASSERT_EQ(driveCount, c.expected.size()) << c.what;
    for (size_t i = 0; i < c.expected.size(); ++i) {
        // An entry is a WORD with the letter in its low byte and zero in the high byte. In
        // little-endian memory 'C' is therefore the bytes 'C' and 0, which is what lets the next
        // check read it as a string.
        EXPECT_EQ(DriveList[i], static_cast<WORD>(c.expected[i])) << c.what << " entry " << i;
        // Each entry reads as a one-letter string.
        EXPECT_STREQ(reinterpret_cast<const char*>(&DriveList[i]), std::string(1, c.expected[i]).c_str());
    }
    // A zero word ends the list. In the "none fixed" case this is DriveList[0] itself, so the 'Q'
    // put there beforehand must have been overwritten.
    EXPECT_EQ(DriveList[driveCount], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DriveListTest,
    ::testing::Values(DriveCase{"only C fixed", {{'A', "removable"}, {'C', "fixed"}, {'D', "cdrom"}}, "C"},
                      DriveCase{"none fixed", {{'A', "removable"}, {'E', "remote"}, {'F', "ramdisk"}}, ""},
                      DriveCase{"C and Z fixed, D remote between", {{'C', "fixed"}, {'D', "remote"}, {'Z', "fixed"}},
                                "CZ"}));

// The drives of the settings that could not be mapped: one message box before
// the main window, then the start goes on with the rest.
TEST_F(DriveListTest, DrivesThatCannotBeMappedAreNamedInOneBoxAtStart)
{
    // Sets up two different failures: E names a file that exists but holds no disk image, while D
    // names a folder that does not exist. C is the good drive that must survive both.
    std::string image = home.write_file("bad.img", "not a disk");
    write_machine("C=" + (home / "c") + ",fixed\nD=/no/such/folder,fixed\nE=" + image + ",fixed\n");
    std::string text, caption;
    // Starts as a non-null dummy, so the later check for nullptr passes only if the first step ran
    // and found no main window yet.
    HWND main_at_box = reinterpret_cast<HWND>(1);
    LONG style = 0;
    int boxes = 0;
    std::string later;
    std::vector<WORD> drives;
    // The first step runs while the message box is up and ends by dismissing it; the second runs
    // once the start has gone on, and closes the main window so that run can return.
    int code = run({[&] {
                        HWND box = GetActiveWindow();
                        char buffer[512] = "";
                        // 0xFFFF is the id of the static control that holds a message box's text.
                        GetDlgItemText(box, 0xFFFF, buffer, sizeof buffer);
                        text = buffer;
                        GetWindowText(box, buffer, sizeof buffer);
                        caption = buffer;
                        main_at_box = mainWindow;
                        style = GetWindowLong(box, GWL_STYLE);
                        ++boxes;
                        winplat::test::press_key(VK_RETURN);
                    },
                    [&] {
                        char buffer[512] = "";
                        // Looks for the same text control in whatever window is active now. If a
                        // second box had come up, its text would land in later and the check for
                        // "could not be mapped" would catch it.
                        GetDlgItemText(GetActiveWindow(), 0xFFFF, buffer, sizeof buffer);
                        later = buffer;
                        // Copied while the program is still running, so the check after run does
                        // not depend on what the globals hold once it has ended.
                        drives.assign(DriveList, DriveList + driveCount);
                        SendMessage(mainWindow, WM_CLOSE, 0, 0);
                    }});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(later.find("could not be mapped"), std::string::npos) << later;
    EXPECT_EQ(main_at_box, nullptr);
    EXPECT_EQ(caption, "Kelvane");
    EXPECT_TRUE(style & WS_POPUP);
    // rfind with position 0 matches only at the start of the text, so this is a prefix test. The
    // prefix stops after E's path and colon, which leaves the wording of that reason open.
    ASSERT_EQ(text.rfind("These drives could not be mapped and are left out:\n"
                         "D:  /no/such/folder: no such directory or file\n"
                         "E:  " + image + ": ",
                         0),
              0u)
        << text;
    // No line break after the "E:  " entry means that it is the last line, so no further drive is
    // named after it.
    EXPECT_EQ(text.find('\n', text.find("E:  ")), std::string::npos) << text;
    EXPECT_EQ(drives, std::vector<WORD>{'C'});
}

TEST_F(DriveListTest, NoBoxWhenEveryDriveIsMapped)
{
    // With a box in the way, the first step would run before the main window exists and this would
    // stay null, as main_at_box does in the test above.
    HWND main_at_first_step = nullptr;
    run({[&] {
        main_at_first_step = mainWindow;
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_NE(main_at_first_step, nullptr);
}

// ---------------------------------------------------------------------------
// Placement and the program's run
// ---------------------------------------------------------------------------

using StartupTest = KelvaneTest;

TEST_F(StartupTest, OpensAtTheDefaultPlacementAndSavesItOnClose)
{
    RECT seen{};
    HWND bar = nullptr;
    int code = run({[&] {
        GetWindowRect(mainWindow, &seen);
        bar = GetDlgItem(mainWindow, STATUSBAR_ID);
        SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
    }});
    EXPECT_EQ(code, 0);
    // 1023 / 8 = 127 and 6 x 127 = 762 (not 6 x 1023 / 8 = 767); 767 / 8 = 95.
    EXPECT_EQ(seen.left, 127);
    EXPECT_EQ(seen.top, 95);
    EXPECT_EQ(seen.right - seen.left, 762);
    // The height follows the same rounding: 6 x 95 = 570, not 6 x 767 / 8 = 575.
    EXPECT_EQ(seen.bottom - seen.top, 570);
    EXPECT_NE(bar, nullptr);
    // The fallback of -1 comes back as a huge unsigned number, so a key that was never written
    // cannot pass for a saved value.
    EXPECT_EQ(GetPrivateProfileInt("WinKelvane", "WinPosX", -1, "Kelvane.ini"), 127u);
    EXPECT_EQ(GetPrivateProfileInt("WinKelvane", "WinPosY", -1, "Kelvane.ini"), 95u);
    EXPECT_EQ(GetPrivateProfileInt("WinKelvane", "WinSizeX", -1, "Kelvane.ini"), 762u);
    EXPECT_EQ(GetPrivateProfileInt("WinKelvane", "WinSizeY", -1, "Kelvane.ini"), 570u);
}

TEST_F(StartupTest, ReopensWhereItWasAndWritesANegativeLeftEdgeWithItsSign)
{
    home.write_file("Kelvane.ini", "[WinKelvane]\nWinPosX=200\nWinPosY=40\nWinSizeX=500\nWinSizeY=300\n");
    RECT seen{};
    int code = run({[&] {
        GetWindowRect(mainWindow, &seen);
        // Every number differs from the ones in the file, so the values found afterwards must come
        // from the window as it stood at closing.
        MoveWindow(mainWindow, -37, 12, 480, 320, TRUE);
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(seen.left, 200);
    EXPECT_EQ(seen.top, 40);
    // The file holds a size, not a far corner: 200 + 500 = 700, and 40 + 300 = 340 for the bottom.
    EXPECT_EQ(seen.right, 700);
    EXPECT_EQ(seen.bottom, 340);
    // Reads the raw text, because the point is how the number is written: with a minus sign, not
    // as a large unsigned value.
    std::string ini = kelvane_ini();
    EXPECT_NE(ini.find("WinPosX=-37"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WinPosY=12"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WinSizeX=480"), std::string::npos) << ini;
    EXPECT_NE(ini.find("WinSizeY=320"), std::string::npos) << ini;

    // The next start reads the negative edge back.
    ResetProgramState();
    // A second start in the same process needs the program's globals and the user layer both set
    // back, while Kelvane.ini stays on disk to be read again.
    winplat::test::reset_user();
    // Cleared so that the last check depends on the second run, not on the rectangle of the first.
    seen = {};
    run({[&] {
        GetWindowRect(mainWindow, &seen);
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(seen.left, -37);
}

// How the window was left before closing: through the program's own
// ShowWindow, by the desktop, or by the start-up show command.
struct KeptPlacementCase {
    const char* what;
    int show;                  // start-up show command
    std::function<void()> act; // with mainWindow open, before the close
    // The state expected just before the close. It proves that act or the show command took
    // effect; otherwise an unchanged file would say nothing.
    BOOL iconic, zoomed;
};

class KeptPlacementTest : public KelvaneTest, public ::testing::WithParamInterface<KeptPlacementCase> {};

TEST_P(KeptPlacementTest, ClosingMinimisedOrMaximisedLeavesTheSavedPlacement)
{
    const KeptPlacementCase& c = GetParam();
    const std::string saved = "[WinKelvane]\nWinPosX=10\nWinPosY=20\nWinSizeX=600\nWinSizeY=400\n";
    home.write_file("Kelvane.ini", saved);
    BOOL iconic = FALSE, zoomed = FALSE;
    int code = run({[&] { c.act(); },
                    [&] {
                        iconic = IsIconic(mainWindow);
                        zoomed = IsZoomed(mainWindow);
                        PostMessage(mainWindow, WM_CLOSE, 0, 0);
                    }},
                   nullptr, c.show);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(iconic, c.iconic) << c.what;
    EXPECT_EQ(zoomed, c.zoomed) << c.what;
    // Compares the whole file, so a changed number, an added key or a different order would show.
    EXPECT_EQ(kelvane_ini(), saved) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KeptPlacementTest,
    ::testing::Values(
        KeptPlacementCase{"minimised by the program", SW_SHOWNORMAL, [] { ShowWindow(mainWindow, SW_MINIMIZE); },
                          TRUE, FALSE},
        KeptPlacementCase{"maximised by the desktop", SW_SHOWNORMAL,
                          [] { winplat::test::desktop_maximize(mainWindow); }, FALSE, TRUE},
        // The start-up show command reaches the first ShowWindow unchanged.
        KeptPlacementCase{"started maximised", SW_SHOWMAXIMIZED, [] {}, FALSE, TRUE},
        KeptPlacementCase{"started minimised", SW_SHOWMINIMIZED, [] {}, TRUE, FALSE}));

TEST_F(StartupTest, HiddenStartIsShown)
{
    // SW_HIDE is passed as the start-up show command below, yet the window has to be visible by
    // the first step.
    BOOL visible = FALSE;
    run({[&] {
            visible = IsWindowVisible(mainWindow);
            SendMessage(mainWindow, WM_CLOSE, 0, 0);
        }},
        nullptr, SW_HIDE);
    EXPECT_TRUE(visible);
}

TEST_F(StartupTest, MainWindowClassWindowAndMenu)
{
    WNDCLASS wc{};
    char caption[32] = "";
    LONG style = 0;
    int popups = 0;
    UINT first_item = 0;
    // Everything is read inside the step while the window and its menu exist; the checks after run
    // use only these copies.
    run({[&] {
        GetClassInfo(GetModuleHandle(nullptr), "WinKelvane", &wc);
        GetWindowText(mainWindow, caption, sizeof caption);
        style = GetWindowLong(mainWindow, GWL_STYLE);
        HMENU menu = GetMenu(mainWindow);
        popups = GetMenuItemCount(menu);
        first_item = GetMenuItemID(GetSubMenu(menu, 0), 0);
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(wc.lpfnWndProc, MAINWNDPROC);
    EXPECT_NE(wc.hIcon, nullptr);
    // A class may give a system colour in place of a brush, as the colour's index plus one.
    EXPECT_EQ(wc.hbrBackground, reinterpret_cast<HBRUSH>(static_cast<UINT_PTR>(COLOR_WINDOW + 1)));
    EXPECT_STREQ(caption, "Kelvane");
    // The mask leaves out the other style bits, such as WS_VISIBLE, and requires that all the
    // masked ones be set.
    EXPECT_EQ(style & 0x00CF0000, 0x00CF0000);
    EXPECT_EQ(popups, 4);
    EXPECT_EQ(first_item, static_cast<UINT>(IDM_SCAN));
}

// ---------------------------------------------------------------------------
// Exit codes of a failed start-up
// ---------------------------------------------------------------------------

TEST_F(StartupTest, MainClassThatCannotBeRegisteredEndsWithOne)
{
    // The class exists already for this instance, so registering it fails.
    ASSERT_TRUE(register_recording_class("WinKelvane"));
    // No steps are given, so the start has to end by itself.
    EXPECT_EQ(run({}), EXIT_NOCLASS);
    EXPECT_EQ(mainWindow, nullptr);
}

TEST_F(StartupTest, SecondInstanceRegistersNothing)
{
    // Without a first instance's classes, the main window cannot be created.
    HINSTANCE previous = GetModuleHandle(nullptr);
    // A non-null previous instance makes the start skip registration and rely on classes that are
    // already there.
    EXPECT_EQ(run({}, previous), EXIT_NOWINDOW);
    WNDCLASS wc{};
    EXPECT_FALSE(GetClassInfo(GetModuleHandle(nullptr), "WinKelvane", &wc));

    // With only the main class there, the bar's window is what fails.
    WNDCLASS main_class{};
    // Registered by hand with the program's own window procedure, so that creating the main window
    // succeeds this time and the start gets as far as the status bar.
    main_class.lpfnWndProc = MAINWNDPROC;
    main_class.hInstance = GetModuleHandle(nullptr);
    main_class.lpszClassName = "WinKelvane";
    ASSERT_TRUE(RegisterClass(&main_class));
    EXPECT_EQ(run({}, previous), STATUSBAR_NOWINDOW);
    EXPECT_NE(mainWindow, nullptr);
}

TEST_F(StartupTest, StatusBarWithoutMemoryEndsWithEleven)
{
    // The list box's state is the first allocation of the start-up (the main
    // window makes it on WM_CREATE), the bar's data block the second.
    winplat::test::fail_nth_allocation(2);
    EXPECT_EQ(run({}), STATUSBAR_NOMEMORY);
    winplat::test::fail_nth_allocation(0);
    // An early exit leaves the main window as it is.
    EXPECT_TRUE(IsWindow(mainWindow));
    // The child with id 100 is there and the status bar is not, which shows that the failure
    // struck the second allocation and not the first.
    EXPECT_NE(GetDlgItem(mainWindow, 100), nullptr);
    EXPECT_EQ(GetDlgItem(mainWindow, STATUSBAR_ID), nullptr);
}

}  // namespace
}  // namespace kelvane_testing
