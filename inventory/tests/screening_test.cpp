// The screening driver on real files: a drive in a temporary directory walked
// by the disk walk, then screened, with the status texts seen from inside
// PumpMessages (the idle hook runs once each time it empties the queue).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "engine/disk_walk.h"
#include "engine/module_refs.h"
#include "engine/record_store.h"
#include "engine/scan_run.h"
#include "engine/screening.h"
#include "kelvane_fixture.h"
#include "tests/ne_writer.h"

namespace kelvane_testing {
namespace {

using winplat::testing::NeFile;
using winplat::testing::NeTarget;

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProc(window, message, wParam, lParam);
}

class ScreeningTest : public KelvaneTest {
protected:
    void SetUp() override
    {
        KelvaneTest::SetUp();
        create_host();
    }

    // A window with the two-field status bar that the engine writes to.
    void create_host()
    {
        window = nullptr;
        ASSERT_EQ(RegisterStatusBarClass(GetModuleHandle(nullptr)), 0);
        WNDCLASS wc{};
        wc.lpfnWndProc = PlainProc;
        wc.hInstance = GetModuleHandle(nullptr);
        wc.lpszClassName = "ScreeningHost";
        RegisterClass(&wc);
        window = CreateWindow("ScreeningHost", "host", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                              wc.hInstance, nullptr);
        ASSERT_NE(window, nullptr);
        const short widths[2] = {0, 195};
        ASSERT_EQ(CreateStatusBar(window, 2, widths), 0);
    }

    void TearDown() override
    {
        winplat::test::fail_nth_allocation(0);
        if (window)
            DestroyWindow(window);
        ReleaseEngineMemory();
        KelvaneTest::TearDown();
    }

    // Drive C: with these [Environment] lines; the kernel reads them afresh.
    void machine(const std::string& environment)
    {
        write_machine("C=" + (home / "c") + ",fixed\n" + (environment.empty() ? "" : "[Environment]\n" + environment));
        // The reset of the user layer took the host window with it.
        create_host();
    }

    void executable(const std::string& path, NeTarget target, bool library, const std::string& module,
                    std::vector<std::string> imports = {})
    {
        NeFile file;
        file.target = target;
        file.library = library;
        file.module_name = module;
        file.imports = std::move(imports);
        ASSERT_TRUE(winplat::testing::write_binary_file(home / ("c/" + path), winplat::testing::build_ne_file(file)));
    }

    // The core of a Windows installation on C:.
    void windows_tree()
    {
        home.make_dir("c/WINDOWS/SYSTEM");
        executable("WINDOWS/SYSTEM/KRNL386.EXE", NeTarget::Windows, true, "KERNEL");
        executable("WINDOWS/SYSTEM/USER.EXE", NeTarget::Windows, true, "USER", {"KERNEL"});
        executable("WINDOWS/SYSTEM/GDI.EXE", NeTarget::Windows, true, "GDI", {"KERNEL"});
    }

    short scan()
    {
        FillDriveList();
        BuildExtensionList();
        scanActive = 1;
        return ScanDrives(window, driveCount, DriveList);
    }

    std::string field0()
    {
        char text[128] = {};
        SendMessage(GetDlgItem(window, STATUSBAR_ID), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // Screens with a hook that notes every new text of field 0 and, when
    // stopAt is given, clears scanActive in that call of PumpMessages.
    short screen(int stopAt = 0)
    {
        seen.clear();
        int calls = 0;
        winplat::test::set_idle_hook([this, &calls, stopAt] {
            ++calls;
            std::string text = field0();
            if (seen.empty() || seen.back() != text)
                seen.push_back(text);
            counts.push_back(numberPosition ? numberPosition : "");
            if (calls == stopAt)
                scanActive = 0;
            return true;
        });
        short code = ScreenFiles(window);
        winplat::test::set_idle_hook({});
        return code;
    }

    WORD record_of(const char* path)
    {
        for (WORD i = 0; i < recordCount; ++i) {
            char buffer[256];
            BuildPath(RecordAt(i), buffer, sizeof buffer);
            if (lstrcmp(buffer, path) == 0 && std::string(buffer) == path)
                return i;
        }
        return 0;
    }

    HWND window = nullptr;
    std::vector<std::string> seen;    // field 0 as PumpMessages found it, repeats left out
    std::vector<std::string> counts;  // statusText from numberPosition on, at each PumpMessages
};

TEST_F(ScreeningTest, FiveRecordsShowEveryTwentiethPercentInBothPasses)
{
    // Root, C:, three files; the PATH's C:\ makes the third search entry.
    machine("PATH=C:\\\n");
    executable("APP.EXE", NeTarget::Windows, false, "APP", {"TOOLS", "GONE"});
    executable("BASE.EXE", NeTarget::Windows, false, "BASE");
    executable("TOOLS.DLL", NeTarget::Windows, true, "TOOLS");
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(recordCount, 5);
    lastShownProgress = 0;

    EXPECT_EQ(screen(), 0);
    // The walk showed 0 last, so pass 1 starts showing at 20; pass 2 shows its 0.
    std::vector<std::string> expected = {
        "Screening files.   ",
        "Screening files.  20% Done.",
        "Screening files.  40% Done.",
        "Screening files.  60% Done.",
        "Screening files.  80% Done.",
        "Scanning for Module Names.  0% Done.",
        "Scanning for Module Names.  20% Done.",
        "Scanning for Module Names.  40% Done.",
        "Scanning for Module Names.  60% Done.",
        "Scanning for Module Names.  80% Done.",
    };
    EXPECT_EQ(seen, expected);
    // The first refresh of pass 1 counts from 7 Windows executables.
    ASSERT_GE(counts.size(), 2u);
    EXPECT_EQ(counts[1], "7 Windows Executables");
    EXPECT_EQ(field0(), "Screening Complete");
    EXPECT_EQ(lastShownProgress, 80);

    // Every file was read; the one import found nowhere stays missing after pass 2.
    for (WORD i = 0; i < recordCount; ++i)
        EXPECT_NE(RecordAt(i)->kind, KIND_UNREAD) << i;
    WORD app = record_of("C:\\APP.EXE");
    WORD tools = record_of("C:\\TOOLS.DLL");
    EXPECT_EQ(RecordAt(app)->missingCount, 1);
    EXPECT_EQ(RecordAt(tools)->refCount, 1u);
    ASSERT_EQ(referenceCount, 2u);
    EXPECT_EQ(ReferenceTable[0].fromRecord, app);
    EXPECT_EQ(ReferenceTable[0].toValue, tools);
    EXPECT_EQ(ReferenceTable[1].toValue & MISSING_NAME_FLAG, MISSING_NAME_FLAG);
    EXPECT_STREQ(MissingNameStore + (ReferenceTable[1].toValue & ~MISSING_NAME_FLAG), "GONE");
    EXPECT_EQ(searchListHandle, nullptr);
}

TEST_F(ScreeningTest, SearchListFollowsTheSearchOrderAndPassesOverWhatIsNotInTheTree)
{
    const struct {
        const char* environment;
        std::vector<const char*> extra;  // PATH directories expected behind the four fixed entries
    } cases[] = {
        {"", {}},
        {"PATH=C:\\DOS;C:\\WINDOWS\n", {"C:\\DOS", "C:\\WINDOWS"}},
        {"PATH=C:\\DOS;;C:\\UTIL\n", {"C:\\DOS", "C:\\UTIL"}},
        // Leading and trailing semicolons, lower case, relative, a drive not scanned, a file.
        {"PATH=;c:\\dos;DOS;D:\\BIN;C:\\UTIL\\T.EXE;C:\\UTIL;\n", {"C:\\UTIL"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.environment);
        machine(c.environment);
        windows_tree();
        home.make_dir("c/DOS");
        executable("UTIL/T.EXE", NeTarget::Windows, false, "T");
        ASSERT_EQ(scan(), 0);
        ASSERT_EQ(NewSearchList(), 0);
        BuildSearchList();
        std::vector<WORD> expected = {record_of("C:"), record_of("C:\\WINDOWS"), record_of("C:\\WINDOWS\\SYSTEM"), 0};
        for (const char* dir : c.extra)
            expected.push_back(record_of(dir));
        std::vector<WORD> actual(SearchList, SearchList + searchCount);
        EXPECT_EQ(actual, expected);
        FreeSearchList();
    }
}

TEST_F(ScreeningTest, SystemModulesAreTheFilesWindowsLoaded)
{
    machine("");
    windows_tree();
    home.write_file("c/WINDOWS/SYSTEM.INI", "[boot]\r\ndisplay.drv=vga.drv\r\nmouse.drv=nomouse.drv\r\n");
    executable("WINDOWS/SYSTEM/VGA.DRV", NeTarget::Windows, true, "DISPLAY");
    ASSERT_EQ(scan(), 0);
    FillSystemModuleTable();
    const struct {
        const char* name;
        const char* path;  // nullptr: no file in the tree
    } expected[] = {
        {"KERNEL", "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE"}, {"DISPLAY", "C:\\WINDOWS\\SYSTEM\\VGA.DRV"},
        {"KEYBOARD", nullptr}, {"MOUSE", nullptr}, {"USER", "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
        {"GDI", "C:\\WINDOWS\\SYSTEM\\GDI.EXE"}, {"SYSTEM", nullptr},
    };
    for (int i = 0; i < SYSTEM_MODULE_COUNT; ++i) {
        EXPECT_STREQ(SystemModuleTable[i].name, expected[i].name);
        EXPECT_EQ(SystemModuleTable[i].record, expected[i].path ? record_of(expected[i].path) : 0)
            << expected[i].name;
    }
}

TEST_F(ScreeningTest, WithoutWindowsOnTheDriveTheSearchPathIsIncomplete)
{
    machine("");
    executable("APP.EXE", NeTarget::Windows, false, "APP", {"KERNEL"});
    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(screen(), -11);
    EXPECT_EQ(RecordAt(record_of("C:\\APP.EXE"))->kind, KIND_UNREAD);
    // No PumpMessages runs without a pass, so only the final text remains to be seen.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(field0(), "Screening Complete");
    EXPECT_EQ(searchListHandle, nullptr);
}

TEST_F(ScreeningTest, StoppingInPassOneEndsTheScreening)
{
    machine("PATH=C:\\\n");
    for (const char* name : {"A.EXE", "B.EXE", "C.EXE", "D.EXE"})
        executable(name, NeTarget::Windows, false, "X", {"NOWHERE"});
    ASSERT_EQ(scan(), 0);
    EXPECT_EQ(screen(3), -1);
    // Records 0 to 2 were passed; the file at 2 was not read, nor any later one.
    EXPECT_EQ(RecordAt(2)->kind, KIND_UNREAD);
    EXPECT_EQ(RecordAt(5)->kind, KIND_UNREAD);
    for (const std::string& text : seen)
        EXPECT_EQ(text.find("Scanning for Module Names"), std::string::npos) << text;
    EXPECT_EQ(field0(), "Screening Complete");
}

TEST_F(ScreeningTest, AFileThatVanishedAfterTheWalkCannotBeOpened)
{
    machine("PATH=C:\\\n");
    executable("A.EXE", NeTarget::Windows, false, "A");
    executable("B.EXE", NeTarget::Windows, false, "B");
    ASSERT_EQ(scan(), 0);
    ASSERT_EQ(std::remove((home / "c/A.EXE").c_str()), 0);
    EXPECT_EQ(screen(), -10);
    EXPECT_EQ(RecordAt(record_of("C:\\A.EXE"))->kind, KIND_FOLDER);
    // The screening stopped at A.EXE.
    EXPECT_EQ(RecordAt(record_of("C:\\B.EXE"))->kind, KIND_UNREAD);
    EXPECT_EQ(field0(), "Screening Complete");
}

TEST_F(ScreeningTest, EachBlockThatCannotBeAllocatedEndsTheScreeningBeforeAnyText)
{
    machine("PATH=C:\\\n");
    executable("A.EXE", NeTarget::Windows, false, "A");
    ASSERT_EQ(scan(), 0);
    // The ReferenceTable, the MissingNameStore, the SearchList.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        SetStatusText(window, "before", 0);
        winplat::test::fail_nth_allocation(n);
        EXPECT_EQ(screen(), -2);
        winplat::test::fail_nth_allocation(0);
        EXPECT_EQ(field0(), "before");
        EXPECT_EQ(RecordAt(record_of("C:\\A.EXE"))->kind, KIND_UNREAD);
    }
    // Window 1 of the header reader fails: the pass stops with -2 at the file.
    SetStatusText(window, "before", 0);
    winplat::test::fail_nth_allocation(4);
    EXPECT_EQ(screen(), -2);
    winplat::test::fail_nth_allocation(0);
    EXPECT_EQ(field0(), "Screening Complete");
}

TEST_F(ScreeningTest, AnEmptyStoreIsNotScreened)
{
    ReleaseRecordStore();
    SetStatusText(window, "before", 0);
    EXPECT_EQ(ScreenFiles(window), 0);
    EXPECT_EQ(field0(), "before");
    EXPECT_EQ(referenceHandle, nullptr);
}

}  // namespace
}  // namespace kelvane_testing
