/*
 * Checks how drive letters get their host directories. A [Drives] section in the platform ini
 * decides alone, even when its entries all fail; without one, a Wine prefix and mounted DOS file
 * systems are looked for, and a sample disk becomes C when nothing is found. The fixture hides the
 * host's own prefix and mounts, and each test then adds the sources it needs. These must be in
 * place before write_platform_ini or reset_kernel, which make the kernel start over. Results are
 * read back through GetDriveType, drive_host_root and the list of unmapped entries.
 */
#include <cstdlib>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/test/kernel.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"
#include "tests/permissions_bind.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

// Keeps the host's own Wine prefix and mounted disks out of drive detection.
class Drives : public winplat::testing::KernelTest {
protected:
    // Saves the environment, replaces it, and only then runs the base class's setup, so that
    // nothing started there can see the host's prefix or mounts.
    void SetUp() override
    {
        for (const char* name : {"WINEPREFIX", "HOME"}) {
            const char* v = getenv(name);
            // The value is copied because the setenv and unsetenv calls below may invalidate the
            // pointer from getenv.
            saved_.emplace_back(name, v ? v : "");
            // Tells a variable that was not set from one set to an empty string; TearDown must
            // unset the first and restore the second.
            saved_set_.push_back(v != nullptr);
        }
        // Wine's default prefix lies under HOME, so clearing WINEPREFIX alone would not hide it.
        setenv("HOME", host_home.path().c_str(), 1);
        unsetenv("WINEPREFIX");
        winplat::kernel::dos_set_mounts_file(mounts.write_file("mounts", ""));
        KernelTest::SetUp();
    }

    // Undoes SetUp in the opposite order: the base class finishes while the replaced environment
    // still stands.
    void TearDown() override
    {
        KernelTest::TearDown();
        winplat::kernel::dos_set_mounts_file("");
        for (size_t i = 0; i < saved_.size(); ++i) {
            if (saved_set_[i])
                setenv(saved_[i].first.c_str(), saved_[i].second.c_str(), 1);
            else
                unsetenv(saved_[i].first.c_str());
        }
    }

    // gtest builds a new fixture object for each test, so directories are not shared between
    // tests.
    TempDir host_home, mounts, d1, d2, d3;

private:
    std::vector<std::pair<std::string, std::string>> saved_;
    // Runs parallel to saved_: entry i tells whether variable i was set at all.
    std::vector<bool> saved_set_;
};

TEST_F(Drives, DrivesSectionMapsLettersWithTypesAndIgnoresBadLines)
{
    // One entry for each rule: letters and types in either case, blanks around the parts, a
    // trailing slash, a missing type that counts as fixed, then the entries to be ignored, namely
    // an unknown type, a missing directory, a relative path, keys that are no single letter, and
    // an empty path. Several letters may share one directory.
    write_platform_ini("[drives]\n"
                       "c=" + d1.path() + ",fixed\n"
                       "A = " + d2.path() + " , Removable\n"
                       "E=" + d3.path() + ",remote\n"
                       "F=" + d3.path() + ",cdrom\n"
                       "G=" + d3.path() + "/,RAMDISK\n"
                       "H=" + d3.path() + "\n"
                       "I=" + d3.path() + ",floppy\n"
                       "J=" + d3.path() + "/missing,fixed\n"
                       "K=relative/dir,fixed\n"
                       "CD=" + d3.path() + ",fixed\n"
                       "1=" + d3.path() + ",fixed\n"
                       "L=,fixed\n");
    const unsigned expected[26] = {DRIVE_REMOVABLE,   DRIVE_NO_ROOT_DIR, DRIVE_FIXED,       DRIVE_NO_ROOT_DIR,
                                   DRIVE_REMOTE,      DRIVE_CDROM,       DRIVE_RAMDISK,     DRIVE_FIXED,
                                   DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR,
                                   DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR,
                                   DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR,
                                   DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR,
                                   DRIVE_NO_ROOT_DIR, DRIVE_NO_ROOT_DIR};
    for (int d = 0; d < 26; ++d)
        EXPECT_EQ(GetDriveType(d), expected[d]) << static_cast<char>('A' + d);
    EXPECT_EQ(GetDriveType(-1), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveType(26), DRIVE_NO_ROOT_DIR);
    // Drive 6 is G, written with a trailing slash that the stored root no longer has.
    EXPECT_EQ(winplat::kernel::drive_host_root(6), d3.path());

    // The text form accepts a bare root, with or without the backslash and in either case; a path
    // below the root, such as C:\WINDOWS, has no drive type.
    EXPECT_EQ(GetDriveTypeA("C:\\"), DRIVE_FIXED);
    EXPECT_EQ(GetDriveTypeA("e:"), DRIVE_REMOTE);
    EXPECT_EQ(GetDriveTypeA(nullptr), DRIVE_FIXED);  // the current drive, C:
    EXPECT_EQ(GetDriveTypeA("C:\\WINDOWS"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeA("Z:\\"), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(GetDriveTypeA(""), DRIVE_NO_ROOT_DIR);
    // A is mapped too, yet C is preferred as the current drive.
    EXPECT_EQ(DosGetCurrentDisk(), 2);
}

TEST_F(Drives, FirstMappedDriveIsCurrentWithoutC)
{
    // F is written first, but the lowest mapped letter wins: D, which is drive 3.
    write_platform_ini("[Drives]\nF=" + d1.path() + "\nD=" + d2.path() + "\n");
    EXPECT_EQ(DosGetCurrentDisk(), 3);
}

TEST_F(Drives, DetectsWinePrefixAndMountedDosFileSystems)
{
    d1.make_dir("drive_c");
    setenv("WINEPREFIX", d1.path().c_str(), 1);
    std::string spaced = d2.make_dir("usb stick");
    std::string media = d3.make_dir("media");
    // A mounts file writes a blank in a path as the octal escape \040. Cutting at the first blank
    // works as long as the temporary directory's own path has none.
    std::string spaced_escaped = spaced.substr(0, spaced.find(' ')) + "\\040stick";
    winplat::kernel::dos_set_mounts_file(mounts.write_file(
        "mounts", "/dev/sda1 / ext4 rw 0 0\n"
                  "proc /proc proc rw 0 0\n"
                  "/dev/sdb1 " + spaced_escaped + " vfat rw 0 0\n"
                  "/dev/sdc1 " + media + " ntfs3 rw 0 0\n"
                  "/dev/sdd1 /nonexistent exfat rw 0 0\n"
                  "garbage\n"));
    // An ini without a [Drives] section leaves detection on. The prefix's drive_c takes C, then
    // the vfat and ntfs3 mounts take D and E in file order. The ext4 and proc mounts are passed
    // over, and the missing exfat directory uses up no letter, so F stays free.
    write_platform_ini("[Other]\nX=1\n");
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    EXPECT_EQ(winplat::kernel::drive_host_root(2), d1 / "drive_c");
    EXPECT_EQ(GetDriveType(3), DRIVE_FIXED);
    EXPECT_EQ(winplat::kernel::drive_host_root(3), spaced);
    EXPECT_EQ(GetDriveType(4), DRIVE_FIXED);
    EXPECT_EQ(winplat::kernel::drive_host_root(4), media);
    EXPECT_EQ(GetDriveType(5), DRIVE_NO_ROOT_DIR);
}

TEST_F(Drives, WithoutWineTheFirstMountIsC)
{
    winplat::kernel::dos_set_mounts_file(mounts.write_file("mounts", "/dev/sdb1 " + d2.path() + " msdos rw 0 0\n"));
    // No ini is written here, so the kernel has to be reset by hand to read the new mounts file.
    winplat::test::reset_kernel();
    EXPECT_EQ(winplat::kernel::drive_host_root(2), d2.path());
    EXPECT_EQ(GetDriveType(3), DRIVE_NO_ROOT_DIR);
}

TEST_F(Drives, NothingFoundMapsTheSampleDiskAsC)
{
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    std::string root = winplat::kernel::drive_host_root(2);
    EXPECT_EQ(root.substr(root.rfind('/') + 1), "sample-disk");
    struct stat st;
    EXPECT_EQ(stat(root.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    for (int d = 0; d < 26; ++d) {
        if (d != 2) {
            EXPECT_EQ(GetDriveType(d), DRIVE_NO_ROOT_DIR) << d;
        }
    }
}

// What winplat_unmapped_drive says of each letter, "" for none.
std::string unmapped_text(int drive)
{
    // The preset text shows up in a failure message if a length is returned but nothing was
    // written.
    char text[256] = "?";
    UINT n = winplat_unmapped_drive(drive, text, sizeof text);
    return n ? std::string(text) : std::string();
}

TEST_F(Drives, EntriesThatMapNothingAreNotedWithTheirReasons)
{
    std::string locked = d2.make_dir("locked");
    std::string image = d2.write_file("locked.img", std::string(1440 * 1024, '\0'));
    std::string damaged = d2.write_file("damaged.img", "not a disk");
    // With no permission bits left, the directory and the image exist but cannot be read, which
    // must be told apart from a missing path.
    chmod(locked.c_str(), 0);
    chmod(image.c_str(), 0);
    write_platform_ini("[Drives]\n"
                       "C=" + d1.path() + ",fixed\n"
                       "D=/no/such/folder,fixed\n"
                       "E=" + locked + ",fixed\n"
                       "F=" + image + "\n"
                       "G=" + damaged + "\n"
                       "I=" + d3.path() + ",floppy\n"
                       "K=relative/dir\n"
                       "CD=" + d3.path() + "\n");
    std::vector<winplat::kernel::UnmappedDrive> unmapped;
    {
        winplat::testing::PermissionsBind bind;
        // Root is not held back by permission bits, in which case access denied could not be
        // provoked.
        if (!bind.active())
            GTEST_SKIP() << "permission bits do not bind this process";
        unmapped = winplat::kernel::dos_unmapped_drives();
    }
    // The list is already a copy, so giving the permissions back cannot alter the reasons in it.
    chmod(locked.c_str(), 0755);
    chmod(image.c_str(), 0644);
    struct Expected {
        const char* key;
        std::string path;
        const char* reason_start;
    };
    // In the order of the ini's entries; C is absent because it was mapped.
    const Expected expected[] = {
        {"D", "/no/such/folder", "no such directory or file"},
        {"E", locked, "access denied"},
        {"F", image, "access denied"},
        {"G", damaged, ""},  // the image reader's own reason
        {"I", d3.path(), "unknown option \"floppy\""},
        {"K", "relative/dir", "not an absolute path"},
        {"CD", d3.path(), "not a drive letter"},
    };
    // Fatal, because the loop uses the index of unmapped for expected as well.
    ASSERT_EQ(unmapped.size(), std::size(expected));
    for (size_t i = 0; i < unmapped.size(); ++i) {
        EXPECT_EQ(unmapped[i].key, expected[i].key) << i;
        EXPECT_EQ(unmapped[i].path, expected[i].path) << expected[i].key;
        // rfind with position 0 tries only the start of the text, so a result of 0 means the
        // reason begins with the expected words.
        EXPECT_EQ(unmapped[i].reason.rfind(expected[i].reason_start, 0), 0u) << expected[i].key << ": "
                                                                              << unmapped[i].reason;
        EXPECT_FALSE(unmapped[i].reason.empty()) << expected[i].key;
    }
    // The drives that failed stay unmapped: none is filled in by anything else.
    EXPECT_EQ(GetDriveType(2), DRIVE_FIXED);
    // Folder E is readable again by now and still unmapped: a failed entry is not tried a second
    // time.
    for (int d : {3, 4, 5, 6, 8, 10})
        EXPECT_EQ(GetDriveType(d), DRIVE_NO_ROOT_DIR) << static_cast<char>('A' + d);
    EXPECT_EQ(unmapped_text(3), "/no/such/folder: no such directory or file");
    EXPECT_EQ(unmapped_text(2), "");
    EXPECT_EQ(unmapped_text(25), "");
    EXPECT_EQ(unmapped_text(-1), "");
    // Cut to the buffer, always ended, with the whole length returned.
    char small[8];
    // The path has 15 characters, the separator 2 and the reason 25, which makes 42; the buffer of
    // 8 holds 7 of them and the terminator.
    EXPECT_EQ(winplat_unmapped_drive(3, small, sizeof small), 42u);
    EXPECT_STREQ(small, "/no/suc");
}

TEST_F(Drives, DrivesSectionWhoseEntriesAllFailGetsNoSampleDisk)
{
    // A section that is present but maps nothing differs from a missing one: C stays unmapped.
    write_platform_ini("[Drives]\nC=/no/such/folder,fixed\nD=" + d1.path() + "/missing\n");
    for (int d = 0; d < 26; ++d)
        EXPECT_EQ(GetDriveType(d), DRIVE_NO_ROOT_DIR) << static_cast<char>('A' + d);
    EXPECT_EQ(winplat::kernel::dos_unmapped_drives().size(), 2u);
}

TEST_F(Drives, MappingADriveByHandForgetsItsFailure)
{
    write_platform_ini("[Drives]\nD=/no/such/folder\n");
    ASSERT_EQ(winplat::kernel::dos_unmapped_drives().size(), 1u);
    std::string error;
    // A failed call reports through the error string and adds nothing to the list, which is empty
    // once D is mapped below.
    EXPECT_FALSE(winplat::kernel::dos_map_drive(4, "/no/such/either", DRIVE_FIXED, winplat::kernel::Expand::kNo,
                                                &error));
    EXPECT_EQ(error, "no such directory or file");
    EXPECT_TRUE(winplat::kernel::dos_map_drive(3, d1.path(), DRIVE_FIXED));
    EXPECT_TRUE(winplat::kernel::dos_unmapped_drives().empty());
}

TEST_F(Drives, ResetForgetsDrivesDirectoriesSearchesAndFiles)
{
    d1.write_file("Sub/F.TXT", "f");
    write_platform_ini("[Drives]\nC=" + d1.path() + "\nD=" + d1.path() + "\n");
    ASSERT_EQ(DosChangeDirectory("C:\\SUB"), 0);
    // Leaves D current while C keeps \SUB as its own directory, so the search for C:*.* runs in
    // \SUB.
    DosSelectDisk(3);
    DOSFINDRECORD rec;
    ASSERT_EQ(DosFindFirst("C:*.*", 0x37, &rec), 0);
    OFSTRUCT ofs;
    HFILE h = OpenFile("C:\\SUB\\F.TXT", &ofs, OF_READ);
    ASSERT_NE(h, HFILE_ERROR);

    // Writing the ini again resets the kernel; the search record and file handle from before are
    // kept to show that they are dead.
    write_platform_ini("[Drives]\nC=" + d2.path() + "\n");
    EXPECT_EQ(GetDriveType(3), DRIVE_NO_ROOT_DIR);
    EXPECT_EQ(DosGetCurrentDisk(), 2);
    char cwd[64];
    // Drives count from 1 here, with 0 for the current one, so 3 is C, whereas in DosSelectDisk
    // and GetDriveType 3 is D.
    ASSERT_EQ(DosGetCurrentDirectory(3, cwd), 0);
    EXPECT_STREQ(cwd, "");
    // DOS error 18 means no more files.
    EXPECT_EQ(DosFindNext(&rec), 18);
    char byte;
    // _lread returns an unsigned count, so HFILE_ERROR, which is -1, needs the cast to compare
    // equal.
    EXPECT_EQ(_lread(h, &byte, 1), static_cast<UINT>(HFILE_ERROR));
    EXPECT_EQ(_lclose(h), HFILE_ERROR);
}

}  // namespace
