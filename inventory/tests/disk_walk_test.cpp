// The disk walk: pre-order and subtree sizes, drive order, which entries get a
// record, progress in the status bar, and the codes that end a walk (stop,
// memory at each allocation, too many files, DOS errors, a full walkPath).
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/disk_walk.h"
#include "engine/scan_run.h"
#include "kelvane_fixture.h"
#include "tests/permissions_bind.h"

namespace kelvane_testing {
namespace {

const WORD kDrivesC[] = {'C'};
const WORD kDrivesCD[] = {'C', 'D'};

class DiskWalkTest : public KelvaneTest {
protected:
    void SetUp() override
    {
        KelvaneTest::SetUp();
        ForgetRecordStore();
        lastShownProgress = 0;
        const char* extensions[] = {"EXE", "DLL", "DRV"};
        for (int i = 0; i < 3; ++i)
            std::strcpy(ExtensionList[i], extensions[i]);
        extensionCount = 3;
        scanActive = 1;
    }

    void TearDown() override
    {
        ReleaseRecordStore();
        KelvaneTest::TearDown();
    }

    // A file on drive C (host folder c).
    void file(const std::string& path, const std::string& contents = "x") { home.write_file("c/" + path, contents); }
    void dir(const std::string& path) { home.make_dir("c/" + path); }

    // Every record as "path kind childCount".
    static std::vector<std::string> records()
    {
        std::vector<std::string> rows;
        for (WORD n = 0; n < recordCount; ++n) {
            char path[256];
            const FileRecord* rec = RecordAt(n);
            BuildPath(rec, path, sizeof path);
            rows.push_back(std::string(path) + " " + std::to_string(rec->kind) + " " + std::to_string(rec->childCount));
        }
        return rows;
    }
};

TEST_F(DiskWalkTest, RecordsTheTreeInPreOrderWithSubtreeSizes)
{
    file("A.EXE", "12345");
    file("APPS/NOTE.TXT");
    file("APPS/ONE.DLL");
    file("APPS/SUB/TWO.EXE");
    file("APPS/SUB/THREE.DRV");
    file("README");
    file("SETUP.EXE/X.EXE");  // a directory named like a program
    file("SETUP.EXE/XEXE");
    dir("EMPTY");

    EXPECT_EQ(ScanDrives(nullptr, 1, kDrivesC), 0);
    const std::vector<std::string> expected = {
        " 0 0",
        "C: 0 9",
        "C:\\A.EXE 255 0",
        "C:\\APPS 0 4",
        "C:\\APPS\\ONE.DLL 255 0",
        "C:\\APPS\\SUB 0 2",
        "C:\\APPS\\SUB\\THREE.DRV 255 0",
        "C:\\APPS\\SUB\\TWO.EXE 255 0",
        "C:\\EMPTY 0 0",
        "C:\\SETUP.EXE 0 1",
        "C:\\SETUP.EXE\\X.EXE 255 0",
    };
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(listedCount, 5);
    // Root: APPS, EMPTY, SETUP.EXE; each subdirectory adds "." and "..".
    EXPECT_EQ(progressCount, 3 + 4 * 2 + 1);

    const FileRecord* root = RecordAt(0);
    EXPECT_EQ(root->parent, 0u);
    EXPECT_STREQ(root->name, "Search");
    EXPECT_EQ(root->attrib, 0x90);
    EXPECT_EQ(RecordAt(1)->attrib, 0x90);
    EXPECT_EQ(RecordAt(1)->parent, RecordRefAt(0));
    const FileRecord* exe = RecordAt(2);
    EXPECT_EQ(exe->size, 5u);
    EXPECT_NE(exe->date, 0);
    EXPECT_EQ(exe->attrib & 0xD0, 0) << "a file: no folder, duplicate or drive bits";
    EXPECT_EQ(RecordAt(3)->attrib & 0xD0, 0x10);

    // The next sibling of a folder lies behind its subtree.
    WORD apps = 3;
    WORD next = static_cast<WORD>(apps + RecordAt(apps)->childCount + 1);
    EXPECT_EQ(RecordAt(next)->parent, RecordRefAt(1));
    EXPECT_STREQ(RecordAt(next)->name, "EMPTY");

    // The index is shrunk to its records, read from entry 0.
    EXPECT_EQ(GlobalSize(indexHandle), recordCount * 4u);
    EXPECT_EQ(indexPointer, RecordIndex);
}

TEST_F(DiskWalkTest, DrivesFollowTheDriveListAndTheLastStaysCurrent)
{
    home.make_dir("d");
    home.write_file("d/NOTE.TXT", "x");
    write_machine("C=" + (home / "c") + ",fixed\nD=" + (home / "d") + ",fixed\n");
    file("X.EXE");

    EXPECT_EQ(ScanDrives(nullptr, 2, kDrivesCD), 0);
    const std::vector<std::string> expected = {" 0 0", "C: 0 1", "C:\\X.EXE 255 0", "D: 0 0"};
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(DosGetCurrentDisk(), 3);
    char current[64] = "?";
    EXPECT_EQ(DosGetCurrentDirectory(0, current), 0);
    EXPECT_STREQ(current, "");

    // A second scan throws the first store away.
    HGLOBAL old_index = indexHandle;
    EXPECT_EQ(ScanDrives(nullptr, 1, kDrivesC), 0);
    EXPECT_EQ(recordCount, 3);
    EXPECT_TRUE(GlobalFlags(old_index) == GMEM_INVALID_HANDLE || old_index == indexHandle);
}

TEST_F(DiskWalkTest, DriveThatVanishedEndsTheScanWithInvalidDrive)
{
    file("X.EXE");
    const WORD drives[] = {'C', 'Q'};
    EXPECT_EQ(ScanDrives(nullptr, 2, drives), ERROR_INVALID_DRIVE);
    // Nothing of drive C: is listed again under Q:.
    const std::vector<std::string> expected = {" 0 0", "C: 0 1", "C:\\X.EXE 255 0", "Q: 0 0"};
    EXPECT_EQ(records(), expected);
}

// A main window with the program's two-field status bar, and what field 0
// showed each time the walk let messages through.
class DiskWalkStatusTest : public DiskWalkTest {
protected:
    void SetUp() override
    {
        DiskWalkTest::SetUp();
        HINSTANCE instance = GetModuleHandle(nullptr);
        ASSERT_EQ(RegisterStatusBarClass(instance), 0);
        WNDCLASS wc{};
        wc.lpfnWndProc = DefWindowProc;
        wc.hInstance = instance;
        wc.lpszClassName = "DiskWalkTestMain";
        ASSERT_TRUE(RegisterClass(&wc));
        window = CreateWindow("DiskWalkTestMain", "", WS_OVERLAPPEDWINDOW, 0, 0, 600, 400, nullptr, nullptr,
                              instance, nullptr);
        ASSERT_TRUE(window);
        const short widths[2] = {0, 195};
        ASSERT_EQ(CreateStatusBar(window, 2, widths), 0);
        winplat::test::set_idle_hook([this] {
            char text[80] = "";
            SendMessage(GetDlgItem(window, 10000), WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
            if (shown.empty() || shown.back() != text)
                shown.push_back(text);
            return true;
        });
    }

    HWND window = nullptr;
    std::vector<std::string> shown;
};

TEST_F(DiskWalkStatusTest, CountsAreShownAtEveryTenthFolderEntry)
{
    file("A.EXE");
    file("B.EXE");
    for (const char* name : {"D1", "D2", "D3", "D4"})
        dir(name);

    const std::string prefix = "Scanning Disk C:  Directory Count: ";
    EXPECT_EQ(ScanDrives(window, 1, kDrivesC), 0);
    // D4 is the tenth folder entry; the count appears at the entry after it.
    EXPECT_EQ(shown, (std::vector<std::string>{prefix, prefix + "10"}));
    EXPECT_STREQ(numberPosition, "2 Executable files") << "the text of field 1";
    EXPECT_EQ(lastShownProgress, 10);

    // The next scan starts from 0, which differs from the last value shown:
    // its first entry shows 0 before it lets messages through.
    shown.clear();
    EXPECT_EQ(ScanDrives(window, 1, kDrivesC), 0);
    EXPECT_EQ(shown, (std::vector<std::string>{prefix + "0", prefix + "10"}));
}

TEST_F(DiskWalkStatusTest, StopEndsTheScanWithWhatWasWalked)
{
    home.make_dir("d");
    write_machine("C=" + (home / "c") + ",fixed\nD=" + (home / "d") + ",fixed\n");
    file("A.EXE");
    file("B.EXE");
    file("C.EXE");
    int calls = 0;
    winplat::test::set_idle_hook([&calls] {
        if (++calls == 3)
            scanActive = 0;
        return true;
    });

    EXPECT_EQ(ScanDrives(window, 2, kDrivesCD), -1);
    const std::vector<std::string> expected = {" 0 0", "C: 0 2", "C:\\A.EXE 255 0", "C:\\B.EXE 255 0"};
    EXPECT_EQ(records(), expected);
    EXPECT_EQ(GlobalSize(indexHandle), 16u);
}

// Allocations of a scan whose walk needs a second arena block (1400 entries):
// 1 the first block, 2 the RecordIndex, 3 the second block, 4 the shrink.
TEST_F(DiskWalkTest, EachAllocationThatFailsGivesNotEnoughMemory)
{
    for (int i = 0; i < 1400; ++i)
        file("F" + std::to_string(1000 + i) + ".TXT");
    file("ZZ.EXE");

    struct Case {
        int failing;
        short code;
        bool index;
    };
    const Case cases[] = {{1, -2, false}, {2, -2, false}, {3, -2, true}, {4, -2, false}, {5, 0, true}};
    for (const Case& c : cases) {
        winplat::test::fail_nth_allocation(c.failing);
        EXPECT_EQ(ScanDrives(nullptr, 1, kDrivesC), c.code) << "allocation " << c.failing;
        winplat::test::fail_nth_allocation(0);
        EXPECT_EQ(indexHandle != nullptr, c.index) << "allocation " << c.failing;
        if (c.failing == 3) {
            EXPECT_EQ(recordCount, 2) << "root and drive survive";
        }
        if (c.code == 0) {
            EXPECT_EQ(recordCount, 3);
        }
    }
}

TEST_F(DiskWalkTest, The16385thRecordIsTooManyFiles)
{
    // Root and drive, then 16382 files fill the index; one more does not fit.
    for (int i = 0; i < 16383; ++i)
        file("F" + std::to_string(10000 + i) + ".EXE", "");

    EXPECT_EQ(ScanDrives(nullptr, 1, kDrivesC), -3);
    EXPECT_EQ(recordCount, MAX_RECORDS);
    EXPECT_EQ(listedCount, 16382);
    EXPECT_EQ(GlobalSize(indexHandle), 65536u);
}

TEST_F(DiskWalkTest, DirectoryDeeperThanDosAcceptsEndsTheWholeScan)
{
    home.make_dir("d");
    home.write_file("d/Y.EXE", "x");
    write_machine("C=" + (home / "c") + ",fixed\nD=" + (home / "d") + ",fixed\n");
    std::string deep;
    for (int level = 0; level < 8; ++level)
        deep += "ABCDEFGH/";
    dir(deep);
    file("Z.EXE");

    EXPECT_EQ(ScanDrives(nullptr, 2, kDrivesCD), ERROR_PATH_NOT_FOUND);
    // Seven levels fit the 63 characters of a DOS path; the walk stops at the
    // eighth, before Z.EXE and drive D.
    EXPECT_EQ(recordCount, 2 + 8);
    EXPECT_EQ(RecordAt(1)->childCount, 8);
    EXPECT_EQ(listedCount, 0);
}

TEST_F(DiskWalkTest, UnreadableDirectoryEndsTheScanWithAccessDenied)
{
    file("LOCKED/A.EXE");
    ASSERT_EQ(chmod((home / "c/LOCKED").c_str(), 0), 0);
    short code = 0;
    {
        winplat::testing::PermissionsBind bind;
        if (!bind.active())
            GTEST_SKIP() << "permission bits do not bind this process";
        code = ScanDrives(nullptr, 1, kDrivesC);
    }
    chmod((home / "c/LOCKED").c_str(), 0755);
    // Reported as "Error number: 21", not as a path that is not there (19).
    EXPECT_EQ(code, ERROR_ACCESS_DENIED);
}

TEST_F(DiskWalkTest, WalkPathIsNeverWrittenPastItsEnd)
{
    ASSERT_EQ(ScanDrives(nullptr, 1, kDrivesC), 0);
    RecordRef drive = RecordRefAt(1);
    // 252 characters leave no room for the search pattern and its NUL.
    std::memset(walkPath, 'A', 252);
    walkPath[252] = '\0';
    EXPECT_EQ(WalkDirectory(nullptr, drive), ERROR_PATH_NOT_FOUND);
    EXPECT_EQ(std::strlen(walkPath), 252u);
}

TEST_F(DiskWalkTest, ProgramEndFreesTheStore)
{
    file("APPS/A.EXE");
    ASSERT_EQ(ScanDrives(nullptr, 1, kDrivesC), 0);
    HGLOBAL arena = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(arenaHead.selector));
    HGLOBAL index = indexHandle;
    ReleaseEngineMemory();
    EXPECT_EQ(GlobalFlags(arena), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(index), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(arenaHead.selector, 0);
    EXPECT_EQ(indexHandle, nullptr);
    ReleaseEngineMemory();  // nothing left to free
}

TEST(WriteDecimal, SignedSixteenBitValues)
{
    struct Case {
        short value;
        const char* text;
    };
    for (const Case& c : {Case{0, "0"}, Case{7, "7"}, Case{120, "120"}, Case{-5, "-5"}, Case{32767, "32767"},
                          Case{-32768, "-32768"}}) {
        char buffer[8];
        char* end = WriteDecimal(buffer, c.value);
        EXPECT_STREQ(buffer, c.text);
        EXPECT_EQ(end, buffer + std::strlen(c.text));
    }
}

}  // namespace
}  // namespace kelvane_testing
