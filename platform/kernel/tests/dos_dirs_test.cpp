/*
 * Checks drive selection and per-drive current directories against two temporary host directories
 * mapped as C: and H:. The steps within a test build on each other, so an expectation depends on
 * the directory and drive changes made before it. Two numberings meet here: disk selection counts
 * from 0 (C: is 2, H: is 7), while current-directory queries count from 1 (C: is 3, H: is 8) and
 * take 0 as the current drive.
 */
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

class DosDirs : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        c.make_dir("Sub/Deep");
        c.write_file("Sub/file.txt", "");
        c.make_dir("LongDirectoryName/Inner");
        h.make_dir("Tools");
        write_platform_ini("[Drives]\nC=" + c.path() + ",fixed\nh=" + h.path() + ",remote\n");
    }

    // The buffer is prefilled so that the text can only compare equal if the call wrote its own
    // terminator. A failure becomes text such as "error 15", which lets one string comparison
    // cover both outcomes.
    std::string cwd(int drive)
    {
        char buffer[64];
        std::memset(buffer, 'x', sizeof buffer);
        int rc = DosGetCurrentDirectory(drive, buffer);
        return rc == 0 ? std::string(buffer) : "error " + std::to_string(rc);
    }

    TempDir c, h;
};

TEST_F(DosDirs, SelectDiskCountsLogicalDrivesAndKeepsTheCurrentOne)
{
    EXPECT_EQ(DosGetCurrentDisk(), 2);  // C: at start
    EXPECT_EQ(DosSelectDisk(7), 8);     // H: is the last letter
    EXPECT_EQ(DosGetCurrentDisk(), 7);
    EXPECT_EQ(DosSelectDisk(3), 8);     // D: is not mapped: nothing changes
    EXPECT_EQ(DosGetCurrentDisk(), 7);
    EXPECT_EQ(DosSelectDisk(-1), 8);
    EXPECT_EQ(DosSelectDisk(26), 8);
    EXPECT_EQ(DosGetCurrentDisk(), 7);
    EXPECT_EQ(DosSelectDisk(2), 8);
    EXPECT_EQ(DosGetCurrentDisk(), 2);

    write_platform_ini("[Drives]\nC=" + c.path() + "\n");
    EXPECT_EQ(DosSelectDisk(2), 5);  // DOS counts at least five
}

TEST_F(DosDirs, EachDriveKeepsItsOwnCurrentDirectory)
{
    EXPECT_EQ(cwd(0), "");
    EXPECT_EQ(cwd(3), "");
    EXPECT_EQ(cwd(8), "");
    EXPECT_EQ(DosChangeDirectory("c:\\sub\\deep"), 0);
    EXPECT_EQ(cwd(0), "SUB\\DEEP");
    EXPECT_EQ(cwd(3), "SUB\\DEEP");
    EXPECT_EQ(DosChangeDirectory("H:TOOLS"), 0);  // changes H:'s, not the current drive
    EXPECT_EQ(cwd(8), "TOOLS");
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    EXPECT_EQ(DosChangeDirectory(".."), 0);
    EXPECT_EQ(cwd(0), "SUB");
    EXPECT_EQ(DosChangeDirectory("\\LONGDI~1\\INNER"), 0);
    EXPECT_EQ(cwd(0), "LONGDI~1\\INNER");
    EXPECT_EQ(DosChangeDirectory("\\"), 0);
    EXPECT_EQ(cwd(0), "");

    // Relative DOS paths start at the drive's current directory.
    ASSERT_EQ(DosChangeDirectory("SUB"), 0);
    DOSFINDRECORD rec;
    ASSERT_EQ(DosFindFirst("*.TXT", 0, &rec), 0);
    EXPECT_STREQ(rec.name, "FILE.TXT");
    // H: still has TOOLS as its directory from the earlier change, so the first entry is "."; a
    // drive root would give no dot entries. C: likewise keeps SUB while H: is current.
    DosSelectDisk(7);
    ASSERT_EQ(DosFindFirst("*.*", 0x10, &rec), 0);
    EXPECT_STREQ(rec.name, ".");
    ASSERT_EQ(DosFindFirst("C:*.TXT", 0, &rec), 0);
    EXPECT_STREQ(rec.name, "FILE.TXT");
}

TEST_F(DosDirs, ChangeDirectoryRefusesWhatIsNoReachableDirectory)
{
    ASSERT_EQ(DosChangeDirectory("C:\\SUB"), 0);
    // Seven levels of eight letters take 62 characters; an eighth is deeper than DOS keeps.
    std::string deep;
    // Each level adds a separator and eight letters: 7 * 9 = 63, less the leading separator, is
    // 62. TOO_DEEP would make it 71, so it is refused although the directory exists.
    for (int i = 0; i < 7; ++i)
        deep += "/DIRNAME" + std::to_string(i);
    c.make_dir(deep.substr(1) + "/TOO_DEEP");
    std::string dos_deep = deep;
    for (char& ch : dos_deep)
        ch = ch == '/' ? '\\' : ch;
    EXPECT_EQ(DosChangeDirectory(("C:" + dos_deep).c_str()), 0);
    EXPECT_EQ(cwd(0).size(), 62u);
    EXPECT_EQ(DosChangeDirectory(("C:" + dos_deep + "\\TOO_DEEP").c_str()), 3);
    EXPECT_EQ(DosChangeDirectory("TOO_DEEP"), 3);

    ASSERT_EQ(DosChangeDirectory("C:\\SUB"), 0);
    const char* const bad_paths[] = {"C:\\SUB\\FILE.TXT", "C:\\MISSING", "C:\\..", "\\..\\..", "Q:\\", "/tmp", "C:\\SUB\\*",
                            "C:\\SUB\\\x01", "", nullptr};
    // A refused change must leave the current directory as it was, hence the check after each
    // path.
    for (const char* bad : bad_paths) {
        EXPECT_EQ(DosChangeDirectory(bad), 3) << (bad ? bad : "(null)");
        EXPECT_EQ(cwd(0), "SUB");
    }
    EXPECT_EQ(cwd(4), "error 15");
    EXPECT_EQ(cwd(27), "error 15");
    EXPECT_EQ(DosGetCurrentDirectory(0, nullptr), 15);
}

}  // namespace
