/*
 * Checks the profile (INI) calls by writing small settings files into a temporary home directory,
 * calling the Windows functions on them, and comparing the returned text, counts and numbers, or
 * the bytes left on disk. The fixture's helpers do the common read and file comparison, while
 * tests about buffer sizes or WIN.INI call the functions directly. Some tests also change
 * process-wide state: the environment, a value provider with its flag, and time stamps. There the
 * order of the steps is part of what is tested.
 */
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "kernel/kernel_internal.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::KernelTest;
using winplat::testing::TempDir;

class ProfileTest : public KernelTest {
protected:
    // Reads one value and checks that the returned count is the text's length without its NUL. The
    // 256-byte buffer caps what callers see at 255 characters.
    std::string get(const char* section, const char* key, const char* def = "dflt", const char* file = "Test.ini")
    {
        char buf[256];
        // Without this fill, a stray zero already in the buffer could pass for the terminator the
        // call has to write.
        memset(buf, 'X', sizeof buf);
        DWORD n = GetPrivateProfileString(section, key, def, buf, sizeof buf, file);
        EXPECT_EQ(n, strlen(buf));
        return buf;
    }
    // Returns the raw text, line ends included, so write tests can check layout that a read
    // through get would hide.
    std::string contents(const char* name = "Test.ini") { return TempDir::read_file(home / name); }
};

TEST_F(ProfileTest, ReadsWithWindowsRules)
{
    // "Empty=" is present without a value, so it reads as "" and not as the default, unlike a key
    // that is missing.
    home.write_file("Test.ini",
                    "; a comment\r\n"
                    "[WinKelvane]\r\n"
                    "  WinPosX  =  -12  \r\n"
                    "WinPosY=34\r\n"
                    "Quoted = \"  padded  \"\r\n"
                    "Empty=\r\n"
                    "WinPosY=99\r\n"
                    ";WinSizeX=1\r\n"
                    "[ other ]\r\n"
                    "WinPosX=777\r\n"
                    "[WINKELVANE]\r\n"
                    "WinSizeY=5\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"WinKelvane", "WinPosX", "-12"},       // names and values trimmed
        {"winkelvane", "WINPOSY", "34"},        // case ignored, first of duplicates wins
        {"WinKelvane", "Quoted", "  padded  "}, // matching quotes removed
        {"WinKelvane", "Empty", ""},
        {"WinKelvane", "WinSizeX", "dflt"},     // commented out
        {"WinKelvane", "WinSizeY", "dflt"},     // only in the second, duplicate section
        {"Other", "WinPosX", "777"},            // section name trimmed
        {"Missing", "WinPosX", "dflt"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(get(c.section, c.key), c.expected) << c.section << "/" << c.key;
}

TEST_F(ProfileTest, MissingFileGivesTheDefaultAsGiven)
{
    // The default's trailing blank survives: "EXE " comes back as four characters. A null default
    // counts as empty.
    EXPECT_EQ(get("windows", "Programs", "EXE "), "EXE ");
    EXPECT_EQ(get("windows", "Programs", nullptr), "");
    EXPECT_EQ(GetPrivateProfileInt("WinKelvane", "WinPosX", 127, "Kelvane.ini"), 127u);
}

TEST_F(ProfileTest, IntegersAreReadAsWindowsReadsThem)
{
    // Digits are read up to the first other character, so "12abc" gives 12, and text without a
    // leading number gives 0. An empty value acts like a missing key and gives the default 5.
    home.write_file("Test.ini", "[s]\na=42\nb=-17\nc=12abc\nd=abc\ne=\nf= 7 \ng=--3\nh=-\n");
    struct Case {
        const char* key;
        int expected;
    } cases[] = {{"a", 42}, {"b", -17}, {"c", 12}, {"d", 0}, {"e", 5}, {"f", 7}, {"g", 0}, {"h", 0}, {"none", 5}};
    // The call returns an unsigned number, so -17 arrives as 4294967279 and the cast turns it
    // back.
    for (const Case& c : cases)
        EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("s", c.key, 5, "Test.ini")), c.expected) << c.key;
}

TEST_F(ProfileTest, TruncatesToTheBuffer)
{
    home.write_file("Test.ini", "[s]\nk=abcdefgh\n");
    char buf[4];
    // Four bytes hold three characters and the NUL, and the count leaves out the NUL. With size 0
    // the result is 0.
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, sizeof buf, "Test.ini"), 3u);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(GetPrivateProfileString("s", "k", "", buf, 0, "Test.ini"), 0u);
}

TEST_F(ProfileTest, ListsSectionsAndKeys)
{
    home.write_file("Test.ini", "[one]\na=1\nB=2\n[two]\nc=3\n");
    char buf[64];
    // A null key lists the section's keys, each ended by a NUL, with one more NUL closing the
    // list. The count leaves out that last one: "a", "B" and their NULs make 4, hence n + 1 bytes
    // to compare.
    DWORD n = GetPrivateProfileString("one", nullptr, "", buf, sizeof buf, "Test.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("a\0B\0\0", 5));
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, sizeof buf, "Test.ini");
    EXPECT_EQ(std::string(buf, n + 1), std::string("one\0two\0\0", 9));
    // A list that does not fit is cut and still ends in two NULs.
    n = GetPrivateProfileString(nullptr, nullptr, "", buf, 7, "Test.ini");
    // Of 7 bytes two are kept for the closing NULs, which leaves 5: "one", its NUL and the "t" of
    // "two".
    EXPECT_EQ(n, 5u);
    EXPECT_EQ(std::string(buf, 7), std::string("one\0t\0\0", 7));
}

TEST_F(ProfileTest, WritesCreateReplaceAndDelete)
{
    // The file does not exist yet: the first write makes it, with plain \n line ends. The CRLF
    // file further down keeps its own kind.
    ASSERT_TRUE(WritePrivateProfileString("WinKelvane", "WinPosX", "-5", "Kelvane.ini"));
    ASSERT_TRUE(WritePrivateProfileString("WinKelvane", "WinPosY", "10", "Kelvane.ini"));
    EXPECT_EQ(contents("Kelvane.ini"), "[WinKelvane]\nWinPosX=-5\nWinPosY=10\n");
    EXPECT_EQ(static_cast<int>(GetPrivateProfileInt("WinKelvane", "WinPosX", 0, "Kelvane.ini")), -5);

    home.write_file("Test.ini", "; keep me\r\n[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    // The key takes the caller's spelling, so x=1 becomes X=3, while the header stays [A].
    ASSERT_TRUE(WritePrivateProfileString("a", "X", "3", "Test.ini"));   // replace, case ignored
    // The new key goes after the section's last key, before the blank line that separates it from
    // [B].
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "4", "Test.ini"));   // appended to its section
    ASSERT_TRUE(WritePrivateProfileString("B", "y", nullptr, "Test.ini"));  // delete key
    // A new section is set off by a blank line. [B] is still there, since deleting its only key
    // does not remove the header.
    ASSERT_TRUE(WritePrivateProfileString("C", "w", "5", "Test.ini"));   // new section
    EXPECT_EQ(contents(), "; keep me\r\n[A]\r\nX=3\r\nz=4\r\n\r\n[B]\r\n\r\n[C]\r\nw=5\r\n");
    ASSERT_TRUE(WritePrivateProfileString("B", nullptr, nullptr, "Test.ini"));  // delete section
    EXPECT_EQ(contents(), "; keep me\r\n[A]\r\nX=3\r\nz=4\r\n\r\n[C]\r\nw=5\r\n");
}

TEST_F(ProfileTest, WinIniIsFoundWithoutRegardToCase)
{
    home.write_file("win.ini", "[windows]\nPrograms=com exe bat pif\ndevice=PDF,pdf,FILE:/tmp/x.pdf\n");
    char buf[80];
    EXPECT_EQ(GetProfileString("windows", "Programs", "EXE ", buf, sizeof buf), 15u);
    EXPECT_STREQ(buf, "com exe bat pif");
    EXPECT_EQ(GetProfileStringA("Windows", "device", ",,,", buf, sizeof buf), 23u);
    // The write has to go to the existing win.ini. A second file named WIN.INI would leave two
    // candidates for the same settings.
    ASSERT_TRUE(WriteProfileString("windows", "load", "x"));
    EXPECT_FALSE(std::filesystem::exists(home / "WIN.INI"));
    EXPECT_EQ(GetProfileInt("windows", "nope", -3), static_cast<UINT>(-3));
}

// Returns void because ASSERT_EQ needs it; a failure there leaves only this helper, and the
// calling test goes on.
void set_old_time(const std::string& path)
{
    struct timespec times[2] = {{946684800, 0}, {946684800, 0}};  // 2000-01-01
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// What is kept of a settings file and of the settings directory's names follows
// every change made by hand: one within the time stamps' granularity of the
// last, an edit in place, a file renamed into place under another case, a
// file removed.
TEST_F(ProfileTest, ChangesMadeByHandAreSeenAtOnce)
{
    home.write_file("Test.ini", "[s]\nk=one\n");
    EXPECT_EQ(get("s", "k"), "one");
    // The new text is as long as the old, so the file's size cannot give the change away.
    home.write_file("Test.ini", "[s]\nk=two\n");
    EXPECT_EQ(get("s", "k"), "two");

    set_old_time(home / "Test.ini");
    set_old_time(home.path());
    EXPECT_EQ(get("s", "k"), "two");
    // This lookup finds nothing, and so does its repeat below. A remembered miss must not outlive
    // the rename that brings other.ini in.
    EXPECT_EQ(get("s", "k", "dflt", "OTHER.INI"), "dflt");
    home.write_file("Test.ini", "[s]\nk=six\n");
    EXPECT_EQ(get("s", "k"), "six");

    TempDir elsewhere;
    elsewhere.write_file("other.ini", "[s]\nk=moved\n");
    // A rename keeps the file's own time stamp, so the file arrives looking old and its date does
    // not show that it is new here.
    set_old_time(elsewhere / "other.ini");
    set_old_time(home.path());
    EXPECT_EQ(get("s", "k", "dflt", "OTHER.INI"), "dflt");
    ASSERT_EQ(std::rename((elsewhere / "other.ini").c_str(), (home / "other.ini").c_str()), 0);
    EXPECT_EQ(get("s", "k", "dflt", "OTHER.INI"), "moved");

    std::filesystem::remove(home / "Test.ini");
    EXPECT_EQ(get("s", "k"), "dflt");
}

// A value the system supplies for "[Supplied] Value" while WIN.INI has none.
bool g_supply = true;
// Fills the value even when it returns false, so a caller has to go by the result and not by the
// string.
bool supply(std::string* value)
{
    *value = "from the system";
    return g_supply;
}

TEST_F(ProfileTest, SuppliedValuesStandInForMissingWinIniKeys)
{
    winplat::kernel::set_win_ini_provider("Supplied", "Value", supply);
    char buf[80];
    g_supply = true;
    // The lookup matches the registered names despite the other case and the blanks around the
    // key.
    EXPECT_EQ(GetProfileStringA("supplied", " value ", "dflt", buf, sizeof buf), 15u);
    EXPECT_STREQ(buf, "from the system");
    g_supply = false;
    GetProfileStringA("Supplied", "Value", "dflt", buf, sizeof buf);
    EXPECT_STREQ(buf, "dflt") << "nothing supplied: the default";
    g_supply = true;
    home.write_file("WIN.INI", "[Supplied]\nValue=from the file\n");
    GetProfileStringA("Supplied", "Value", "dflt", buf, sizeof buf);
    EXPECT_STREQ(buf, "from the file") << "the file's own value wins";
    GetPrivateProfileStringA("Supplied", "Value", "dflt", buf, sizeof buf, "Other.ini");
    EXPECT_STREQ(buf, "dflt") << "only WIN.INI is supplied";
}

TEST_F(ProfileTest, ToleratesDamagedFiles)
{
    std::string garbage;
    // 7919 is odd, so each run of 256 steps yields every byte value once, including NUL, line ends
    // and brackets.
    for (int i = 0; i < 4096; ++i)
        garbage.push_back(static_cast<char>((i * 7919) & 0xFF));
    std::string long_line(100000, 'v');
    // The explicit length 5 keeps the NUL inside the string. "[t" lacks its closing bracket and
    // starts no section, which is why k is found under [s] below.
    home.write_file("Test.ini", garbage + "\n[s]\nlong=" + long_line + "\n[t\n" + std::string("k=\0x\n", 5) + "[u]\nlast=end");
    EXPECT_EQ(get("s", "long"), long_line.substr(0, 255));
    EXPECT_EQ(get("u", "last"), "end");  // no final newline
    EXPECT_EQ(get("s", "k"), "");         // the value stops at its NUL
    ASSERT_TRUE(WritePrivateProfileString("u", "last", "new", "Test.ini"));
    EXPECT_EQ(get("u", "last"), "new");
    EXPECT_EQ(get("s", "long"), long_line.substr(0, 255));
}

TEST_F(ProfileTest, RefusesWritesThatWouldForgeLinesOrEscape)
{
    // Each refused text would read back as something else: a line break adds lines, "]" ends the
    // section name early, and "k=j" would be taken for key k.
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "a\n[evil]\nx=1", "Test.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s]", "k", "v", "Test.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k=j", "v", "Test.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "../outside.ini"));
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "v", "sub/inside.ini"));
    EXPECT_FALSE(std::filesystem::exists(home / "Test.ini"));
}

TEST_F(ProfileTest, FailedWriteIsReportedAndLeavesNoTemporary)
{
    // A folder where the file should be: the final rename cannot replace it.
    home.write_file("Test.ini/keep", "x");
    EXPECT_FALSE(WritePrivateProfileString("s", "k", "new", "Test.ini"));
    int entries = 0;
    // Any other name adds 100, so a total of 1 means that Test.ini is the sole entry.
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        entries += e.path().filename() == "Test.ini" ? 1 : 100;
    EXPECT_EQ(entries, 1);
    EXPECT_EQ(TempDir::read_file(home / "Test.ini/keep"), "x");
}

TEST_F(ProfileTest, WriteLeavesOnlyTheFile)
{
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "v", "Test.ini"));
    // The first write creates the file and this one replaces it, so both paths are checked for
    // leftovers.
    ASSERT_TRUE(WritePrivateProfileString("s", "k", "w", "Test.ini"));
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(home.path()))
        files += e.path().filename() == "Test.ini" ? 1 : 100;
    EXPECT_EQ(files, 1);
}

TEST_F(ProfileTest, SettingsDirectoryFollowsTheEnvironment)
{
    EXPECT_EQ(winplat::kernel::settings_directory(), home.path());
    TempDir xdg;
    // WINPLAT_HOME has to go first, as it decides the directory while it is set. Only then does
    // XDG_CONFIG_HOME count, with a winplat folder made below it.
    unsetenv("WINPLAT_HOME");
    setenv("XDG_CONFIG_HOME", xdg.path().c_str(), 1);
    EXPECT_EQ(winplat::kernel::settings_directory(), xdg / "winplat");
    EXPECT_TRUE(std::filesystem::is_directory(xdg / "winplat"));
    // The environment is shared by the whole process, so home is put back before the xdg directory
    // goes away.
    unsetenv("XDG_CONFIG_HOME");
    setenv("WINPLAT_HOME", home.path().c_str(), 1);
}

}  // namespace
