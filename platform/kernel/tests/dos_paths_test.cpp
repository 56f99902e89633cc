#include "kernel/dos_paths.h"
#include "kernel/volume.h"

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <pthread.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/test/kernel.h>

#include "tests/temp_dir.h"

namespace {

using winplat::kernel::canonical_dos_path;
using winplat::kernel::resolve_dos_path;
using winplat::testing::TempDir;

class DosPaths : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        disk.write_file("Dir/File.txt", "x");
        disk.write_file("LongFileName.txt", "y");
        disk.make_dir("Dir/Sub");
        outside.write_file("secret.txt", "s");
        symlink((outside / "secret.txt").c_str(), (disk / "Dir/out.txt").c_str());
        symlink(outside.path().c_str(), (disk / "Dir/outdir").c_str());
        symlink((outside / "secret.txt").c_str(), (disk / "Dir/OUT2.TXT").c_str());
        write_platform_ini("[Drives]\nC=" + disk.path() + ",fixed\n");
    }

    TempDir disk;
    TempDir outside;
};

TEST_F(DosPaths, ResolvesCaseInsensitivelyThroughAliasesAndCurrentDirectory)
{
    ASSERT_EQ(DosChangeDirectory("C:\\DIR"), 0);
    const struct {
        const char* dos;
        std::string host;
    } cases[] = {
        {"C:\\DIR\\FILE.TXT", disk / "Dir/File.txt"},
        {"c:\\dir\\file.txt", disk / "Dir/File.txt"},
        {"C:\\LONGFI~1.TXT", disk / "LongFileName.txt"},
        {"FILE.TXT", disk / "Dir/File.txt"},
        {"C:FILE.TXT", disk / "Dir/File.txt"},
        {"SUB\\..\\FILE.TXT", disk / "Dir/File.txt"},
        {".\\FILE.TXT", disk / "Dir/File.txt"},
        {"\\DIR\\SUB", disk / "Dir/Sub"},
        {"..\\LONGFI~1.TXT", disk / "LongFileName.txt"},
        {"C:\\", disk.path()},
        {"C:\\DIR\\", disk / "Dir"},
    };
    for (const auto& c : cases) {
        std::string host;
        EXPECT_EQ(resolve_dos_path(c.dos, true, &host), 0) << c.dos;
        EXPECT_EQ(host, c.host) << c.dos;
    }
    std::string host;
    EXPECT_EQ(resolve_dos_path("C:\\DIR\\NEW.TXT", false, &host), 0);
    EXPECT_EQ(host, disk / "Dir/NEW.TXT");
}

// Path after path in one directory, as a scan opens its files: in the listed
// order, backwards, skipping some, in lower case, through aliases, with a
// name missing between them; every answer is the file of that name.
TEST_F(DosPaths, PathAfterPathInOneDirectoryGivesEachItsOwnEntry)
{
    const char* names[] = {"A.EXE", "B.EXE", "C.DLL", "D.EXE", "LongName1.exe", "LongName2.exe", "Z.EXE"};
    for (const char* name : names)
        disk.write_file(std::string("Many/") + name, name);
    disk.make_dir("Many/SUBDIR");
    const struct {
        const char* dos;
        const char* host;  // empty: not there
    } cases[] = {
        {"C:\\MANY\\A.EXE", "A.EXE"},         {"C:\\MANY\\B.EXE", "B.EXE"},
        {"C:\\MANY\\C.DLL", "C.DLL"},         {"C:\\MANY\\D.EXE", "D.EXE"},
        {"C:\\MANY\\LONGNA~1.EXE", "LongName1.exe"}, {"C:\\MANY\\LONGNA~2.EXE", "LongName2.exe"},
        {"C:\\MANY\\Z.EXE", "Z.EXE"},         {"C:\\MANY\\D.EXE", "D.EXE"},
        {"C:\\MANY\\A.EXE", "A.EXE"},         {"C:\\MANY\\C.DLL", "C.DLL"},
        {"C:\\MANY\\c.dll", "C.DLL"},         {"C:\\MANY\\CC.DLL", ""},
        {"C:\\MANY\\D.EXE", "D.EXE"},         {"C:\\MANY\\SUBDIR", "SUBDIR"},
        {"C:\\MANY\\Z.EXE", "Z.EXE"},
    };
    // Names that are no names, right after names of the same directory.
    for (const char* bad : {"C:\\MANY\\A/B.EXE", "C:\\MANY\\A\x01.EXE", "C:\\MANY\\TOOLONGNAME.EXE"}) {
        ASSERT_EQ(resolve_dos_path("C:\\MANY\\A.EXE", true, nullptr), 0);
        std::string host = "untouched";
        EXPECT_EQ(resolve_dos_path(bad, false, &host), 3) << bad;
        EXPECT_EQ(host, "untouched") << bad;
    }
    for (const auto& c : cases) {
        std::string host;
        bool there = *c.host != 0;
        ASSERT_EQ(resolve_dos_path(c.dos, true, &host), there ? 0 : 2) << c.dos;
        if (there) {
            EXPECT_EQ(host, disk / (std::string("Many/") + c.host)) << c.dos;
        }
        std::string canonical;
        ASSERT_EQ(canonical_dos_path(c.dos, &canonical), 0) << c.dos;
        std::string upper = c.dos;
        for (char& ch : upper)
            ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 'a' + 'A' : ch);
        EXPECT_EQ(canonical, upper) << c.dos;
    }
}

TEST_F(DosPaths, RefusesPathsThatLeaveTheDriveOrThatDosDoesNotAccept)
{
    const std::string long_path = "C:\\" + std::string(200, 'A');
    const struct {
        const char* dos;
        int must_exist_rc;
        int may_be_missing_rc;
    } cases[] = {
        {"C:\\..\\etc", 3, 3},
        {"C:\\DIR\\..\\..\\X", 3, 3},
        {"..", 3, 3},
        {"/etc/passwd", 3, 3},
        {"C:\\DIR/../..", 3, 3},
        {"C:/", 3, 3},
        {"C:\\LONGFILENAME.TXT", 3, 3},
        {"C:\\DIR\\A.B.C", 3, 3},
        {"C:\\A\x01" "B", 3, 3},
        {"C:\\DIR\\\tX", 3, 3},
        {long_path.c_str(), 3, 3},
        {"C:\\DIR\\\\FILE.TXT", 3, 3},
        {"C:\\*.TXT", 3, 3},
        {"C:\\MISSING\\X", 3, 3},
        {"C:\\DIR\\MISSING", 2, 0},
        {"C:\\DIR\\FILE.TXT\\X", 3, 3},
        {"Q:\\X", 15, 15},
        {"1:\\X", 3, 3},
        {"", 3, 3},
        // Links out of the drive are not there for DOS; the exact host name cannot be created.
        {"C:\\DIR\\OUT.TXT", 2, 0},
        {"C:\\DIR\\OUT2.TXT", 5, 5},
        {"C:\\DIR\\OUTDIR\\SECRET.TXT", 3, 3},
    };
    for (const auto& c : cases) {
        std::string host = "untouched";
        EXPECT_EQ(resolve_dos_path(c.dos, true, &host), c.must_exist_rc) << c.dos;
        EXPECT_EQ(resolve_dos_path(c.dos, false, &host), c.may_be_missing_rc) << c.dos;
        EXPECT_EQ(host.find(outside.path()), std::string::npos) << c.dos;
    }
    EXPECT_EQ(resolve_dos_path(nullptr, false, nullptr), 3);
}

// Paths put together from the pieces that cause trouble: whatever comes out is a
// DOS error or a host path inside the drive.
TEST_F(DosPaths, RandomPathsNeverLeaveTheDrive)
{
    const char* const pieces[] = {"..", "\\", ".", "C:", "c:", "Q:", "/", "*", "?", "DIR", "dir", "SUB", "FILE.TXT",
                                  "OUTDIR", "OUT.TXT", "OUT2.TXT", "LONGFI~1.TXT", "\x01", "~", " ", ":", "A.B.C",
                                  "LONGERTHAN8", "\xe9"};
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int i = 0; i < 20000; ++i) {
        std::string path;
        int n = 1 + next() % 12;
        for (int k = 0; k < n; ++k)
            path += pieces[next() % (sizeof pieces / sizeof pieces[0])];
        std::string host;
        int rc = resolve_dos_path(path.c_str(), next() % 2, &host);
        ASSERT_TRUE(rc == 0 || rc == 2 || rc == 3 || rc == 5 || rc == 15) << path << " gave " << rc;
        if (rc == 0) {
            ASSERT_EQ(host.compare(0, disk.path().size(), disk.path()), 0) << path << " -> " << host;
            ASSERT_EQ(host.find(outside.path()), std::string::npos) << path << " -> " << host;
        }
        if (DosChangeDirectory(path.c_str()) == 0) {
            char cwd[64];
            ASSERT_EQ(DosGetCurrentDirectory(0, cwd), 0);
            ASSERT_LE(std::string(cwd).size(), 63u);
        }
        DOSFINDRECORD rec;
        int found = DosFindFirst(path.c_str(), 0x37, &rec);
        ASSERT_TRUE(found == 0 || found == 3 || found == 18) << path << " gave " << found;
        ASSERT_NE(std::string(found == 0 ? rec.name : ""), "SECRET.TXT") << path;
    }
}

TEST_F(DosPaths, CanonicalFormIsAbsoluteUpperCaseWithShortNames)
{
    ASSERT_EQ(DosChangeDirectory("C:\\DIR\\SUB"), 0);
    const struct {
        const char* dos;
        const char* canonical;
    } cases[] = {
        {"c:\\longfi~1.txt", "C:\\LONGFI~1.TXT"},
        {"..\\file.txt", "C:\\DIR\\FILE.TXT"},
        {"c:", "C:\\DIR\\SUB"},
        {"\\", "C:\\"},
        {"new.dat", "C:\\DIR\\SUB\\NEW.DAT"},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(canonical_dos_path(c.dos, &out), 0) << c.dos;
        EXPECT_EQ(out, c.canonical) << c.dos;
    }
}

// Puts a directory's time stamps at a fixed moment long past, as a change that
// did not move them would leave them.
void set_old_times(const std::string& path)
{
    struct timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A directory is checked by its name in its parent, so a cached listing is not
// trusted when the directory under that name was replaced, even when no time
// stamp moved; one replaced by a link out of the drive leads nowhere.
TEST_F(DosPaths, CachedDirectoriesFollowTheDiskWhenTimeStampsStayPut)
{
    set_old_times(disk / "Dir");
    set_old_times(disk.path());
    std::string host;
    ASSERT_EQ(resolve_dos_path("C:\\DIR\\FILE.TXT", true, &host), 0);

    ASSERT_EQ(std::rename((disk / "Dir").c_str(), (disk / "Old").c_str()), 0);
    disk.write_file("Dir/New.txt", "n");
    set_old_times(disk / "Dir");
    set_old_times(disk.path());
    EXPECT_EQ(resolve_dos_path("C:\\DIR\\FILE.TXT", true, &host), 2);
    ASSERT_EQ(resolve_dos_path("C:\\DIR\\NEW.TXT", true, &host), 0);
    EXPECT_EQ(host, disk / "Dir/New.txt");

    // The listed directory moves out of the drive and a link to it takes its name.
    ASSERT_EQ(std::rename((disk / "Dir").c_str(), (outside / "Moved").c_str()), 0);
    ASSERT_EQ(symlink((outside / "Moved").c_str(), (disk / "Dir").c_str()), 0);
    set_old_times(outside / "Moved");
    set_old_times(disk.path());
    host = "untouched";
    EXPECT_EQ(resolve_dos_path("C:\\DIR\\NEW.TXT", true, &host), 3);
    EXPECT_EQ(host, "untouched");
    OFSTRUCT ofs;
    EXPECT_EQ(OpenFile("C:\\DIR\\NEW.TXT", &ofs, OF_READ), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 3);
}

// Runs change in a child process, as another program on the machine would, and
// waits for it.
void in_other_process(const std::function<void()>& change)
{
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        change();
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// A directory above the one holding a file is renamed by another process
// between two opens of the file: the second open goes by the disk as it is now,
// not by the listings cached for the first.
TEST_F(DosPaths, AnOpenSeesADirectoryRenamedByAnotherProcess)
{
    disk.write_file("Dir/Sub/Deep.txt", "d");
    OFSTRUCT ofs;
    HFILE f = OpenFile("C:\\DIR\\SUB\\DEEP.TXT", &ofs, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);

    in_other_process([this] {
        if (std::rename((disk / "Dir").c_str(), (disk / "Renamed").c_str()) != 0)
            _exit(1);
    });
    EXPECT_EQ(OpenFile("C:\\DIR\\SUB\\DEEP.TXT", &ofs, OF_READ), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 3);
    f = OpenFile("C:\\RENAMED\\SUB\\DEEP.TXT", &ofs, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);

    // And back, with a new file in the deepest directory.
    in_other_process([this] {
        if (std::rename((disk / "Renamed").c_str(), (disk / "Dir").c_str()) != 0)
            _exit(1);
        std::FILE* out = std::fopen((disk / "Dir/Sub/Later.txt").c_str(), "w");
        if (!out)
            _exit(1);
        std::fclose(out);
    });
    EXPECT_EQ(OpenFile("C:\\RENAMED\\SUB\\DEEP.TXT", &ofs, OF_READ), HFILE_ERROR);
    f = OpenFile("C:\\DIR\\SUB\\LATER.TXT", &ofs, OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    _lclose(f);
}

// A directory's alias passes to another directory when a name that sorts
// before it appears. A path written as before goes to the other directory, also
// when a search has just read the parent again and the first directory is
// unchanged; watched, and as on a network file system with time stamps that
// stay put.
TEST_F(DosPaths, APathFollowsAnAliasThatPassedToAnotherDirectory)
{
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "unwatched");
        std::string base = watched ? "Long Directory" : "Long Folder";
        std::string alias = watched ? "C:\\LONGDI~" : "C:\\LONGFO~";
        winplat::test::reset_kernel();
        winplat::kernel::folder_volumes_watch(watched);
        disk.write_file(base + " A/a.txt", "a");
        set_old_times(disk / (base + " A"));
        set_old_times(disk.path());
        std::string host;
        ASSERT_EQ(resolve_dos_path((alias + "1\\A.TXT").c_str(), true, &host), 0);
        EXPECT_EQ(host, disk / (base + " A/a.txt"));
        ASSERT_EQ(resolve_dos_path((alias + "1\\A.TXT").c_str(), true, &host), 0);
        disk.write_file(base + " 0/a.txt", "0");
        set_old_times(disk / (base + " 0"));
        set_old_times(disk.path());
        DOSFINDRECORD rec;
        ASSERT_EQ(DosFindFirst("C:\\*.*", 0x37, &rec), 0);
        ASSERT_EQ(resolve_dos_path((alias + "1\\A.TXT").c_str(), true, &host), 0);
        EXPECT_EQ(host, disk / (base + " 0/a.txt"));
        ASSERT_EQ(resolve_dos_path((alias + "2\\A.TXT").c_str(), true, &host), 0);
        EXPECT_EQ(host, disk / (base + " A/a.txt"));
    }
}

// Opens a file twice, renames its directory and opens it by both names, then
// renames it back: true when every open went by the disk as it was at that moment.
bool opens_follow_a_rename(const TempDir& disk)
{
    OFSTRUCT ofs;
    for (int i = 0; i < 2; ++i) {
        HFILE f = OpenFile("C:\\DIR\\FILE.TXT", &ofs, OF_READ);
        if (f == HFILE_ERROR)
            return false;
        _lclose(f);
    }
    if (std::rename((disk / "Dir").c_str(), (disk / "Renamed").c_str()) != 0)
        return false;
    bool old_refused = OpenFile("C:\\DIR\\FILE.TXT", &ofs, OF_READ) == HFILE_ERROR && ofs.nErrCode == 3;
    HFILE f = OpenFile("C:\\RENAMED\\FILE.TXT", &ofs, OF_READ);
    bool new_found = f != HFILE_ERROR;
    if (new_found)
        _lclose(f);
    return std::rename((disk / "Renamed").c_str(), (disk / "Dir").c_str()) == 0 && old_refused && new_found;
}

void ignore_signal(int) {}

// Where the kernel's signal of each change cannot reach the thread that looks
// up (another handler of SIGIO, SIGIO blocked, a lookup in another thread or in
// a forked child), every open still sees the changes made since the last one.
TEST_F(DosPaths, OpensSeeChangesWhereNoSignalTellsOfThem)
{
    OFSTRUCT ofs;
    auto first_open = [] {
        OFSTRUCT o;
        HFILE f = OpenFile("C:\\DIR\\FILE.TXT", &o, OF_READ);
        if (f != HFILE_ERROR)
            _lclose(f);
        return f != HFILE_ERROR;
    };
    struct sigaction own = {}, saved;
    own.sa_handler = ignore_signal;
    sigemptyset(&own.sa_mask);
    ASSERT_EQ(sigaction(SIGIO, &own, &saved), 0);
    winplat::test::reset_kernel();
    EXPECT_TRUE(opens_follow_a_rename(disk)) << "another handler of SIGIO";
    struct sigaction now;
    ASSERT_EQ(sigaction(SIGIO, &saved, &now), 0);
    EXPECT_EQ(now.sa_handler, ignore_signal) << "the program's handler stays";

    sigset_t io;
    sigemptyset(&io);
    sigaddset(&io, SIGIO);
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &io, nullptr), 0);
    winplat::test::reset_kernel();
    EXPECT_TRUE(opens_follow_a_rename(disk)) << "SIGIO blocked";
    ASSERT_EQ(pthread_sigmask(SIG_UNBLOCK, &io, nullptr), 0);

    winplat::test::reset_kernel();
    ASSERT_TRUE(first_open());
    bool in_thread = false;
    std::thread([&] { in_thread = opens_follow_a_rename(disk); }).join();
    EXPECT_TRUE(in_thread) << "another thread";

    winplat::test::reset_kernel();
    ASSERT_TRUE(first_open());
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(opens_follow_a_rename(disk) ? 0 : 1);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a forked child";
    EXPECT_NE(OpenFile("C:\\DIR\\FILE.TXT", &ofs, OF_EXIST), HFILE_ERROR);
}

// A forked child shares the parent's change watches; one that ends with exit()
// (its statics give the watches back) leaves the parent's opens going by the
// disk as it is.
TEST_F(DosPaths, OpensStayFreshAfterAForkedChildExits)
{
    OFSTRUCT ofs;
    HFILE f = OpenFile("C:\\DIR\\FILE.TXT", &ofs, OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    _lclose(f);
    ASSERT_NE(OpenFile("C:\\DIR\\FILE.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(opens_follow_a_rename(disk));
}

TEST_F(DosPaths, DriveRootsAndMappedState)
{
    EXPECT_TRUE(winplat::kernel::drive_mapped(2));
    EXPECT_FALSE(winplat::kernel::drive_mapped(3));
    EXPECT_FALSE(winplat::kernel::drive_mapped(-1));
    EXPECT_FALSE(winplat::kernel::drive_mapped(26));
    EXPECT_EQ(winplat::kernel::drive_host_root(2), disk.path());
    EXPECT_EQ(winplat::kernel::drive_host_root(3), "");
}

}  // namespace
