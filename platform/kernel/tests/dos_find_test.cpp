/*
 * Checks the DOS directory searches against real host files in a temporary directory that stands
 * for drive C:. Most tests create files, run a search through find_all and compare the short names
 * and the code that ended it: 18 for no more files, 3 for a path not found, 5 for access denied.
 * Others look into the search record itself, which carries the state from one call to the next and
 * so can be copied, nested, altered or abandoned. The freshness tests run twice, with and without
 * change notification, and also use OpenFile to check path lookups.
 */
#include <cstdio>
#include <cstring>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <windows.h>

#include "kernel/volume.h"
#include "tests/permissions_bind.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

// Takes a local time with the month counted from 1, and stamps a link itself rather than its
// target. A failed ASSERT returns from this helper only, not from the calling test.
void set_mtime(const std::string& path, int year, int month, int day, int hour, int minute, int second)
{
    struct tm tm = {};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    // A negative value lets mktime work out whether daylight saving time applies on that date; a
    // fixed 0 could shift the hour of a summer date such as June 15.
    tm.tm_isdst = -1;
    struct timespec times[2] = {{mktime(&tm), 0}, {mktime(&tm), 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Every name a search gives, and the code that ended it.
struct Found {
    std::vector<std::string> names;
    // Stays -1 only until the loop in find_all ends, since that loop is left on a nonzero code
    // alone.
    int end = -1;
};

Found find_all(const char* pattern, unsigned mask)
{
    Found f;
    DOSFINDRECORD rec;
    // One record serves the whole loop, because DosFindNext continues from the state the previous
    // call left in it. A first call that fails gives no names and its own code as the end.
    for (int rc = DosFindFirst(pattern, mask, &rec); ; rc = DosFindNext(&rec)) {
        if (rc != 0) {
            f.end = rc;
            break;
        }
        f.names.push_back(rec.name);
    }
    return f;
}

using Names = std::vector<std::string>;

// Gives each test a fresh, empty directory as its fixed drive C:, so that the expected lists can
// name every entry.
class DosFind : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        write_platform_ini("[Drives]\nC=" + disk.path() + ",fixed\n");
    }

    // Constructed with the fixture, before SetUp runs, so the path is there when the drive setting
    // is written.
    TempDir disk;
};

TEST_F(DosFind, RootGivesEntriesInByteOrderOfShortNamesWithoutDots)
{
    for (const char* f : {"zeta.txt", "Alpha.exe", "b", "LongFileName.doc", "a.b", "_u", "1st"})
        disk.write_file(f, "");
    disk.make_dir("Mid");
    Found f = find_all("C:\\*.*", 0x37);
    // The order is that of the bytes: digits come before letters, and the underscore (0x5F) after
    // Z (0x5A). LongFileName has more than eight characters, so it appears, and sorts, as
    // LONGFI~1.
    EXPECT_EQ(f.names, (Names{"1ST", "A.B", "ALPHA.EXE", "B", "LONGFI~1.DOC", "MID", "ZETA.TXT", "_U"}));
    EXPECT_EQ(f.end, 18);
}

TEST_F(DosFind, SubdirectoriesGiveDotAndDotDotFirst)
{
    disk.write_file("Sub/Beta", "");
    // '!' (0x21) sorts before '.' (0x2E), so this name shows that the two dot entries are put
    // first and not merely sorted there.
    disk.write_file("Sub/!first", "");
    disk.make_dir("Sub/Empty");
    EXPECT_EQ(find_all("C:\\SUB\\*.*", 0x37).names, (Names{".", "..", "!FIRST", "BETA", "EMPTY"}));
    Found empty = find_all("C:\\SUB\\EMPTY\\*.*", 0x37);
    EXPECT_EQ(empty.names, (Names{".", ".."}));
    EXPECT_EQ(empty.end, 18);
    // A mask without the directory bit leaves them out.
    EXPECT_EQ(find_all("C:\\SUB\\*.*", 0).names, (Names{"!FIRST", "BETA"}));
}

TEST_F(DosFind, AttributeMaskLetsSpecialEntriesThroughOnlyWithTheirBits)
{
    disk.write_file("plain.txt", "");
    disk.write_file(".hid", "");
    disk.make_dir("sub");
    disk.make_dir(".hdir");
    // Without write permission the file counts as read-only. That attribute does not keep it out
    // of any search, whatever the mask.
    chmod(disk.write_file("ro.txt", "").c_str(), 0444);
    // The hidden (0x02) and directory (0x10) bits add entries to the plain files; the read-only
    // (0x01) and archive (0x20) bits change nothing. The entry .hdir is both hidden and a
    // directory, so 0x02 or 0x10 alone leaves it out and 0x12 lets it through. A name with a
    // leading dot is hidden, and its short name loses the dot and gains ~1.
    const struct {
        unsigned mask;
        Names names;
    } cases[] = {
        {0x00, {"PLAIN.TXT", "RO.TXT"}},
        {0x01, {"PLAIN.TXT", "RO.TXT"}},
        {0x20, {"PLAIN.TXT", "RO.TXT"}},
        {0x02, {"HID~1", "PLAIN.TXT", "RO.TXT"}},
        {0x04, {"PLAIN.TXT", "RO.TXT"}},
        {0x10, {"PLAIN.TXT", "RO.TXT", "SUB"}},
        {0x12, {"HDIR~1", "HID~1", "PLAIN.TXT", "RO.TXT", "SUB"}},
        {0x37, {"HDIR~1", "HID~1", "PLAIN.TXT", "RO.TXT", "SUB"}},
        {0x08, {}},  // only a volume label would answer, and there is none
    };
    for (const auto& c : cases) {
        Found f = find_all("C:\\*.*", c.mask);
        EXPECT_EQ(f.names, c.names) << "mask " << c.mask;
        EXPECT_EQ(f.end, 18) << "mask " << c.mask;
    }
}

TEST_F(DosFind, RecordHoldsAttributesPackedTimeDateAndSize)
{
    std::string file = disk.write_file("Report.doc", std::string(1234, 'r'));
    set_mtime(file, 1994, 6, 15, 13, 45, 31);
    // DOS dates begin in 1980, so this earlier time is expected as the first moment they can hold:
    // January 1, 1980, at midnight.
    set_mtime(disk.write_file("old.txt", ""), 1975, 3, 1, 10, 0, 0);
    chmod(disk.write_file("ro.txt", "").c_str(), 0444);
    disk.write_file(".hidden", "");
    set_mtime(disk.make_dir("Folder"), 2001, 12, 31, 23, 59, 58);

    // The time packs hours, minutes and seconds halved, so 31 seconds become 15 and 58 become 29.
    // The date packs the years since 1980, the month and the day: 1994 gives 14 and 2001 gives 21.
    const struct {
        const char* name;
        BYTE attrib;
        WORD time;
        WORD date;
        DWORD size;
    } cases[] = {
        {"REPORT.DOC", 0x20, (13 << 11) | (45 << 5) | 15, (14 << 9) | (6 << 5) | 15, 1234},
        {"OLD.TXT", 0x20, 0, (0 << 9) | (1 << 5) | 1, 0},
        {"RO.TXT", 0x21, 0xFFFF, 0xFFFF, 0},
        {"HIDDEN~1", 0x22, 0xFFFF, 0xFFFF, 0},
        {"FOLDER", 0x10, (23 << 11) | (59 << 5) | 29, (21 << 9) | (12 << 5) | 31, 0},
    };
    for (const auto& c : cases) {
        DOSFINDRECORD rec;
        std::string pattern = std::string("C:\\") + c.name;
        ASSERT_EQ(DosFindFirst(pattern.c_str(), 0x37, &rec), 0) << c.name;
        EXPECT_STREQ(rec.name, c.name);
        EXPECT_EQ(rec.attrib, c.attrib) << c.name;
        // 0xFFFF marks the files whose time the test did not set. It cannot clash with a real
        // time, as its hour field would be 31.
        if (c.time != 0xFFFF) {
            EXPECT_EQ(rec.wr_time, c.time) << c.name;
            EXPECT_EQ(rec.wr_date, c.date) << c.name;
        }
        EXPECT_EQ(rec.size, c.size) << c.name;
        // Each pattern is one full short name, so a second match would mean that the pattern was
        // not kept in the record.
        EXPECT_EQ(DosFindNext(&rec), 18);
    }
    // The record's fields sit where DOS puts them.
    DOSFINDRECORD rec;
    ASSERT_EQ(DosFindFirst("C:\\REPORT.DOC", 0, &rec), 0);
    // Reading raw bytes catches a change of padding or field order that access by field name would
    // hide. The attribute is at 21, the size starts at 26 with its low byte first (1234 is 0xD2,
    // 0x04), and the name starts at 30.
    const BYTE* raw = reinterpret_cast<const BYTE*>(&rec);
    EXPECT_EQ(raw[21], 0x20);
    EXPECT_EQ(raw[26] | raw[27] << 8, 1234);
    EXPECT_STREQ(reinterpret_cast<const char*>(raw + 30), "REPORT.DOC");
}

TEST_F(DosFind, PatternsSelectByShortName)
{
    for (const char* f : {"prog.exe", "lib.dll", "readme", "Alpha.txt", "LongProgram.exe"})
        disk.write_file(f, "");
    // Patterns match the short name in either case, so LONGPR~1.* finds LongProgram.exe. A * with
    // no dot matches only names without an extension, here README. A pattern that matches nothing
    // in an existing directory ends with 18, not 3.
    const struct {
        const char* pattern;
        Names names;
    } cases[] = {
        {"C:\\*.EXE", {"LONGPR~1.EXE", "PROG.EXE"}},
        {"c:\\*.exe", {"LONGPR~1.EXE", "PROG.EXE"}},
        {"C:\\?LPHA.*", {"ALPHA.TXT"}},
        {"C:\\*", {"README"}},
        {"C:\\LIB.DLL", {"LIB.DLL"}},
        {"C:\\LONGPR~1.*", {"LONGPR~1.EXE"}},
        {"C:\\NOTHERE.*", {}},
    };
    for (const auto& c : cases) {
        Found f = find_all(c.pattern, 0x37);
        EXPECT_EQ(f.names, c.names) << c.pattern;
        EXPECT_EQ(f.end, 18) << c.pattern;
    }
}

TEST_F(DosFind, NestedSearchesResumeFromTheirOwnRecords)
{
    disk.write_file("A/A1", "");
    disk.write_file("A/A2", "");
    disk.write_file("A/X/X1", "");
    disk.write_file("B/B1", "");
    disk.write_file("C.TXT", "");

    // The disk walk: one record per level, through the disk transfer address.
    std::vector<std::string> seen;
    // A std::function, so that the lambda can call itself by name. It returns 18 when the whole
    // subtree was walked, or the first other code met.
    std::function<int(const std::string&)> walk = [&](const std::string& dir) {
        DOSFINDRECORD rec;
        LPVOID saved = DosGetDTA();
        // The transfer address is shared by all levels of the walk. Each level points it at its
        // own record just for the call and then puts the old one back, so an inner search cannot
        // overwrite the state of an outer one.
        DosSetDTA(&rec);
        int rc = DosFindFirstDTA((dir + "\\*.*").c_str(), 0x37);
        DosSetDTA(saved);
        while (rc == 0) {
            std::string name = rec.name;
            seen.push_back(dir + "\\" + name);
            // Following "." or ".." would walk the same directories again without end.
            if ((rec.attrib & 0x10) && name != "." && name != "..") {
                int sub = walk(dir + "\\" + name);
                if (sub != 18)
                    return sub;
            }
            DosSetDTA(&rec);
            rc = DosFindNextDTA();
            DosSetDTA(saved);
        }
        return rc;
    };
    ASSERT_EQ(walk("C:"), 18);
    EXPECT_EQ(seen, (Names{"C:\\A", "C:\\A\\.", "C:\\A\\..", "C:\\A\\A1", "C:\\A\\A2", "C:\\A\\X", "C:\\A\\X\\.",
                           "C:\\A\\X\\..", "C:\\A\\X\\X1", "C:\\B", "C:\\B\\.", "C:\\B\\..", "C:\\B\\B1",
                           "C:\\C.TXT"}));

    // A copy of a record is a search of its own.
    DOSFINDRECORD one, two;
    ASSERT_EQ(DosFindFirst("C:\\A\\*.*", 0, &one), 0);
    // After the copy both records stand just past A1. Advancing one must not move the other, so
    // each gives A2. The mask 0 leaves out the directory X, and the search ends there.
    std::memcpy(&two, &one, sizeof one);
    ASSERT_EQ(DosFindNext(&one), 0);
    EXPECT_STREQ(one.name, "A2");
    ASSERT_EQ(DosFindNext(&two), 0);
    EXPECT_STREQ(two.name, "A2");
    EXPECT_EQ(DosFindNext(&one), 18);
}

TEST_F(DosFind, MissingOrUnacceptedPathsGiveError3)
{
    disk.write_file("FILE.TXT", "");
    // Eight levels of eight-letter names: the seventh is 62 characters deep, the eighth 71.
    std::string dos = "C:", host;
    for (int i = 1; i <= 8; ++i) {
        host += "/DIRNAME" + std::to_string(i);
        dos += "\\DIRNAME" + std::to_string(i);
        // The path starts with a slash, which is cut off to make it relative to the temporary
        // directory. Going one level deeper each time means that the parent already exists.
        disk.make_dir(host.substr(1));
        disk.write_file(host.substr(1) + "/F", "");
    }
    // Cuts the last directory off the eight-level path, so the two patterns lie on either side of
    // the longest path accepted.
    std::string seventh = dos.substr(0, dos.rfind('\\')) + "\\*.*";
    std::string eighth = dos + "\\*.*";
    EXPECT_EQ(find_all(seventh.c_str(), 0x37).end, 18);
    // The four names are the two dot entries, the file F and DIRNAME8, which is still listed
    // although a search inside it is refused.
    EXPECT_EQ(find_all(seventh.c_str(), 0x37).names.size(), 4u);

    // After the path that is too deep come a missing directory, a file used as a directory, a
    // drive that is not set up, a step above the root, a wildcard before the last part, a name of
    // more than eight characters, a control character, a host path, a path with no name to search
    // for, an empty string and null.
    const char* bad[] = {eighth.c_str(),       "C:\\MISSING\\*.*",  "C:\\FILE.TXT\\*.*", "Q:\\*.*",
                         "C:\\..\\*.*",        "C:\\*.*\\X",        "C:\\TOOLONGNAME.*", "C:\\A\x02\\*.*",
                         "/tmp/*.*",           "C:\\",              "",                  nullptr};
    for (const char* p : bad) {
        DOSFINDRECORD rec;
        EXPECT_EQ(DosFindFirst(p, 0x37, &rec), 3) << (p ? p : "(null)");
        // A failed first call must leave the record in a state that ends the search, so a caller
        // that ignores the 3 does not go on with stale data.
        EXPECT_EQ(DosFindNext(&rec), 18) << (p ? p : "(null)");
    }
    DOSFINDRECORD garbage;
    // Bytes that no search wrote must end as a finished search does, not be followed as state.
    std::memset(&garbage, 0x41, sizeof garbage);
    EXPECT_EQ(DosFindNext(&garbage), 18);
}

// A record whose search state has any one byte changed, to any other value,
// ends with 18; the record as it was goes on.
TEST_F(DosFind, ARecordWithAnyStateByteChangedEnds)
{
    disk.write_file("A.TXT", "");
    disk.write_file("B.TXT", "");
    DOSFINDRECORD start;
    ASSERT_EQ(DosFindFirst("C:\\*.*", 0, &start), 0);
    for (size_t at = 0; at < sizeof start.reserved; ++at) {
        // Adding 1 to 255 with wrap-around reaches each other value of the byte once; 0 is left
        // out because it would change nothing.
        for (int delta = 1; delta < 256; ++delta) {
            // A fresh copy each time keeps the changes from adding up and leaves start intact for
            // the check after the loops.
            DOSFINDRECORD rec = start;
            rec.reserved[at] = static_cast<BYTE>(rec.reserved[at] + delta);
            ASSERT_EQ(DosFindNext(&rec), 18) << "byte " << at << " changed by " << delta;
        }
    }
    ASSERT_EQ(DosFindNext(&start), 0);
    EXPECT_STREQ(start.name, "B.TXT");
}

TEST_F(DosFind, DirectoryWhosePermissionsForbidReadingGivesAccessDenied)
{
    disk.write_file("LOCKED/INNER/A.EXE", "");
    disk.write_file("OPEN/B.EXE", "");
    // Mode 0 takes away the right to list LOCKED and also the right to pass through it, so INNER
    // is out of reach although its own permissions are unchanged.
    chmod((disk / "LOCKED").c_str(), 0);
    // The results are gathered here and checked only after the block, when bind is gone and the
    // directory's permissions are restored.
    int find = 0, inner = 0, change = 0, missing = 0;
    Found open;
    {
        winplat::testing::PermissionsBind bind;
        if (!bind.active())
            GTEST_SKIP() << "permission bits do not bind this process";
        DOSFINDRECORD rec;
        find = DosFindFirst("C:\\LOCKED\\*.*", 0x37, &rec);
        inner = DosFindFirst("C:\\LOCKED\\INNER\\*.*", 0x37, &rec);
        change = DosChangeDirectory("C:\\LOCKED");
        missing = DosFindFirst("C:\\MISSING\\*.*", 0x37, &rec);
        open = find_all("C:\\OPEN\\*.*", 0x37);
    }
    chmod((disk / "LOCKED").c_str(), 0755);
    // A directory that exists but is closed gives 5, also when it is only a step on the way, while
    // a missing one still gives 3. The open neighbour lists as usual.
    EXPECT_EQ(find, 5);
    EXPECT_EQ(inner, 5);
    EXPECT_EQ(change, 5);
    EXPECT_EQ(missing, 3);
    EXPECT_EQ(open.names, (Names{".", "..", "B.EXE"}));
}

TEST_F(DosFind, LinksToDirectoriesAndOutOfTheDriveAreLeftOut)
{
    TempDir outside;
    outside.write_file("secret.txt", "s");
    disk.write_file("Real/inner.txt", "i");
    // Five links and a pipe: a file outside the drive, a directory outside, a directory inside, a
    // file inside, and a target that does not exist. Only the link to a file inside the drive is
    // listed, under its own name.
    symlink((outside / "secret.txt").c_str(), (disk / "secret.txt").c_str());
    symlink(outside.path().c_str(), (disk / "outdir").c_str());
    symlink((disk / "Real").c_str(), (disk / "loop").c_str());
    symlink((disk / "Real/inner.txt").c_str(), (disk / "inlink.txt").c_str());
    symlink((disk / "nowhere").c_str(), (disk / "dangling").c_str());
    mkfifo((disk / "fifo").c_str(), 0644);
    EXPECT_EQ(find_all("C:\\*.*", 0x37).names, (Names{"INLINK.TXT", "REAL"}));
    // What a listing leaves out cannot be reached by naming it either, even when the link leads to
    // a directory on the same drive.
    EXPECT_EQ(find_all("C:\\LOOP\\*.*", 0x37).end, 3);
    EXPECT_EQ(find_all("C:\\OUTDIR\\*.*", 0x37).end, 3);
}

// Watched, and as on a network file system, where no change raises an event
// and a listing is checked by its directory's identity and time.
class DosFindFreshness : public DosFind, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        DosFind::SetUp();
        // Called after the drive is set up and before the test reads any directory, so every
        // listing of the test is made in the chosen mode.
        winplat::kernel::folder_volumes_watch(GetParam());
    }
};

INSTANTIATE_TEST_SUITE_P(Folders, DosFindFreshness, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "Watched" : "Unwatched"; });

TEST_P(DosFindFreshness, ASearchSeesTheDirectoryAsItIsNow)
{
    disk.write_file("one.txt", "1");
    EXPECT_EQ(find_all("C:\\*.*", 0x37).names, (Names{"ONE.TXT"}));
    disk.write_file("two.txt", "22");
    // Rewrites a file that an earlier search has listed. The size of 3 expected below shows that
    // the record describes the file as it is now, not the single byte it held then.
    disk.write_file("one.txt", "111");
    DOSFINDRECORD rec;
    ASSERT_EQ(DosFindFirst("C:\\ONE.TXT", 0x37, &rec), 0);
    EXPECT_EQ(rec.size, 3u);
    EXPECT_EQ(find_all("C:\\*.*", 0x37).names, (Names{"ONE.TXT", "TWO.TXT"}));
    // A new directory is at once reachable below one that was listed before.
    disk.write_file("New/x", "");
    EXPECT_EQ(find_all("C:\\NEW\\*.*", 0x37).names, (Names{".", "..", "X"}));
}

// A path lookup (no search) takes a cached listing only while its directory is
// unchanged, also when the listing is long past the time stamps' granularity.
TEST_P(DosFindFreshness, APathLookupSeesAFileMadeSinceTheListingWasRead)
{
    disk.write_file("Old/a.txt", "a");
    // The old time makes the listing look long settled, so the lookups cannot pass merely because
    // the directory was changed a moment ago.
    set_mtime(disk / "Old", 2020, 5, 1, 12, 0, 0);
    OFSTRUCT ofs;
    ASSERT_NE(OpenFile("C:\\OLD\\A.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    // The name is first looked up while it is missing; that answer must not be kept once the file
    // exists.
    EXPECT_EQ(OpenFile("C:\\OLD\\B.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    disk.write_file("Old/b.txt", "b");
    EXPECT_NE(OpenFile("C:\\OLD\\B.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    // A directory put in the place of the listed one, with the same time.
    ASSERT_EQ(std::rename((disk / "Old").c_str(), (disk / "Gone").c_str()), 0);
    disk.write_file("Old/c.txt", "c");
    // With the same path and the same time, only the directory's identity tells the new one from
    // the old. A check by time alone would still find A.TXT here and miss C.TXT.
    set_mtime(disk / "Old", 2020, 5, 1, 12, 0, 0);
    EXPECT_EQ(OpenFile("C:\\OLD\\A.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    EXPECT_NE(OpenFile("C:\\OLD\\C.TXT", &ofs, OF_EXIST), HFILE_ERROR);
}

TEST_F(DosFind, AbandonedSearchesHoldNothingAndEndCleanly)
{
    // Far more abandoned searches, in more directories, than any cache keeps.
    std::vector<DOSFINDRECORD> records(300);
    for (int i = 0; i < 300; ++i) {
        std::string dir = "D" + std::to_string(i);
        disk.write_file(dir + "/F1", "");
        disk.write_file(dir + "/F2", "");
        // Mask 0 leaves out the dot entries, so each record stops at F1 with F2 still to come.
        ASSERT_EQ(DosFindFirst(("C:\\" + dir + "\\*.*").c_str(), 0, &records[i]), 0);
    }
    // The newest search goes on; the oldest, whose directory was dropped, ends with 18.
    EXPECT_EQ(DosFindNext(&records[299]), 0);
    EXPECT_STREQ(records[299].name, "F2");
    // An old search may end early, but with the normal end code and no wrong names; a new search
    // of the same directory, below, gives both files.
    EXPECT_EQ(DosFindNext(&records[0]), 18);
    EXPECT_EQ(find_all("C:\\D0\\*.*", 0).names, (Names{"F1", "F2"}));
}

TEST_F(DosFind, DiskTransferAddressDefaultsAndFollowsTheCaller)
{
    disk.write_file("ONLY.TXT", "");
    // A program that never sets a transfer address still has a usable one, and a first search
    // without DosSetDTA must write its record there.
    LPVOID initial = DosGetDTA();
    ASSERT_NE(initial, nullptr);
    ASSERT_EQ(DosFindFirstDTA("C:\\*.*", 0), 0);
    EXPECT_STREQ(static_cast<DOSFINDRECORD*>(initial)->name, "ONLY.TXT");
    DOSFINDRECORD mine;
    DosSetDTA(&mine);
    EXPECT_EQ(DosGetDTA(), &mine);
    ASSERT_EQ(DosFindFirstDTA("C:\\ONLY.*", 0), 0);
    EXPECT_STREQ(mine.name, "ONLY.TXT");
    EXPECT_EQ(DosFindNextDTA(), 18);
    // Puts back the first record, whose search was left open while the other one ran; with no
    // second file it ends with 18. This also stops the address from pointing at a local variable
    // after the test returns.
    DosSetDTA(initial);
    EXPECT_EQ(DosFindNextDTA(), 18);
}

}  // namespace
