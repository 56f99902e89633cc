#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

struct Order {
    const char* less;
    const char* greater;
};

// Pairs in the order lstrcmp gives them; the comment says what byte order would say.
const Order kWordSort[] = {
    {"a", "B"},              // 'B' < 'a' in bytes: letters ignore case first
    {"a", "A"},              // lower case before upper case when nothing else differs
    {"abc", "ABD"},          // case only breaks ties
    {"ab", "abc"},
    {"", "a"},
    {"_X", "1"},             // punctuation before digits ('1' < '_')
    {"~", "0"},
    {"1", "A"},
    {"9", "a"},
    {"!", "_"},
    {" ", "!"},
    {"#", "+"},              // '+' is a mathematical sign, after the punctuation
    {"FILE10", "FILE9"},     // digit by digit, no numeric sort
    {"e", "E"},
    {"E", "\xE9"},           // an accent outweighs case: e < E < e-acute < E-acute < f
    {"\xE9", "\xC9"},
    {"\xC9", "f"},           // 0xC9 > 'f' in bytes
    {"\xE9z", "fa"},
    {"coop", "co-op"},       // the hyphen counts only after letters, accents and case
    {"co-op", "cop"},        // '-' < 'o' in bytes, yet co-op follows coop
    {"co-op", "coo-p"},
    {"it's", "its."},
    {"ss", "\xDF"},          // sharp s weighs as "ss"
    {"\xDF", "st"},
    {"AE", "\xC6"},          // the ligature weighs as "AE"
    {"\xE6", "af"},
    {"z", "\xFE"},           // thorn follows z
    {"s", "\x9A"},           // s caron (0x9A) with s, before t
    {"\x9A", "t"},
    {"a\x01", "a "},         // control characters before all other symbols
};

TEST(LstrcmpTest, WordSortAgainstByteOrder)
{
    for (const Order& o : kWordSort) {
        SCOPED_TRACE(std::string(o.less) + " < " + o.greater);
        EXPECT_EQ(lstrcmp(o.less, o.greater), -1);
        EXPECT_EQ(lstrcmp(o.greater, o.less), 1);
        EXPECT_EQ(lstrcmp(o.less, o.less), 0);
    }
}

// A start both strings share, with a hyphen, a ligature and a case of its own,
// changes no order.
TEST(LstrcmpTest, ASharedStartChangesNoOrder)
{
    for (const char* start : {"KRNL", "co-\xDF", "Ab'"}) {
        for (const Order& o : kWordSort) {
            std::string less = std::string(start) + o.less, greater = std::string(start) + o.greater;
            SCOPED_TRACE(less + " < " + greater);
            EXPECT_EQ(lstrcmp(less.c_str(), greater.c_str()), -1);
            EXPECT_EQ(lstrcmp(greater.c_str(), less.c_str()), 1);
            EXPECT_EQ(lstrcmpi(less.c_str(), greater.c_str()), -lstrcmpi(greater.c_str(), less.c_str()));
        }
    }
}

TEST(LstrcmpTest, SortsNamesUnlikeByteOrder)
{
    std::vector<std::string> names = {"WINHELP.EXE", "_INSTALL.EXE", "123.EXE", "winfile.exe", "Write.exe",
                                      "WIN.COM",     "WIN-OLD.EXE",  "~TMP.EXE", "10.EXE",      "9.EXE"};
    const std::vector<std::string> expected = {"_INSTALL.EXE", "~TMP.EXE", "10.EXE",  "123.EXE", "9.EXE",
                                               "WIN.COM",      "winfile.exe", "WINHELP.EXE", "WIN-OLD.EXE",
                                               "Write.exe"};
    std::vector<std::string> bytes = names;
    std::sort(bytes.begin(), bytes.end());
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return lstrcmp(a.c_str(), b.c_str()) < 0; });
    EXPECT_EQ(names, expected);
    EXPECT_NE(bytes, expected);
}

TEST(LstrcmpTest, IgnoringCase)
{
    EXPECT_EQ(lstrcmpi("KRNL386.EXE", "krnl386.exe"), 0);
    EXPECT_EQ(lstrcmpi("\xC9T\xC9", "\xE9t\xE9"), 0);  // Latin-1 letters fold too
    EXPECT_EQ(lstrcmpi("a", "B"), -1);
    EXPECT_EQ(lstrcmpi("B", "a"), 1);
    EXPECT_EQ(lstrcmpi("e", "\xC9"), -1);  // accents still count
    EXPECT_EQ(lstrcmpi("_", "0"), -1);
    EXPECT_EQ(lstrcmpi("coop", "CO-OP"), -1);
}

TEST(LstrcmpTest, NullCountsAsEmpty)
{
    EXPECT_EQ(lstrcmp(nullptr, ""), 0);
    EXPECT_EQ(lstrcmp(nullptr, "a"), -1);
    EXPECT_EQ(lstrcmpi("a", nullptr), 1);
}

TEST(AnsiCaseTest, CodePage1252InPlace)
{
    struct Pair {
        unsigned char lower, upper;
    };
    const Pair pairs[] = {{'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0}, {0xE9, 0xC9}, {0xFE, 0xDE},
                          {0xF8, 0xD8}, {0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
    for (const Pair& p : pairs) {
        SCOPED_TRACE(int(p.lower));
        char s[] = {char(p.lower), char(p.upper), 0};
        EXPECT_EQ(AnsiUpper(s), s);
        EXPECT_EQ((unsigned char)s[0], p.upper);
        EXPECT_EQ((unsigned char)s[1], p.upper);
        EXPECT_EQ(AnsiLower(s), s);
        EXPECT_EQ((unsigned char)s[0], p.lower);
        EXPECT_EQ((unsigned char)s[1], p.lower);
    }
    // No case: digits, signs, sharp s, micro sign, the multiplication and division signs.
    char same[] = "09_-\xDF\xB5\xD7\xF7";
    AnsiUpper(same);
    EXPECT_STREQ(same, "09_-\xDF\xB5\xD7\xF7");
    AnsiLower(same);
    EXPECT_STREQ(same, "09_-\xDF\xB5\xD7\xF7");

    char name[] = "krnl386";
    EXPECT_STREQ(AnsiUpper(name), "KRNL386");
}

TEST(AnsiCaseTest, CharacterInTheLowWord)
{
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t{'q'}))), uintptr_t{'Q'});
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiLower(reinterpret_cast<LPSTR>(uintptr_t{0xC9}))), uintptr_t{0xE9});
}

TEST(AnsiCaseTest, NextAndPrev)
{
    const char s[] = "ab";
    EXPECT_EQ(AnsiNext(s), s + 1);
    EXPECT_EQ(AnsiNext(s + 2), s + 2);  // stays on the NUL
    EXPECT_EQ(AnsiPrev(s, s + 2), s + 1);
    EXPECT_EQ(AnsiPrev(s, s), s);
}

TEST(LstrcpyTest, CopyConcatenateMeasure)
{
    char buf[16];
    EXPECT_EQ(lstrcpy(buf, "abc"), buf);
    EXPECT_EQ(lstrcat(buf, "de"), buf);
    EXPECT_STREQ(buf, "abcde");
    EXPECT_EQ(lstrlen(buf), 5);
    EXPECT_EQ(lstrlen(nullptr), 0);
    EXPECT_EQ(lstrcpy(nullptr, "x"), nullptr);
    EXPECT_EQ(lstrcat(buf, nullptr), nullptr);
}

// The count of lstrcpyn includes the NUL.
TEST(LstrcpyTest, CountIncludesTheNul)
{
    struct Case {
        int count;
        const char* result;  // nullptr: the buffer is left untouched
    };
    const Case cases[] = {{4, "abc"}, {1, ""}, {7, "abcdef"}, {100, "abcdef"}, {0, nullptr}, {-5, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        char buf[128];
        std::memset(buf, 'x', sizeof buf);
        EXPECT_EQ(lstrcpyn(buf, "abcdef", c.count), buf);
        if (c.result) {
            EXPECT_STREQ(buf, c.result);
            EXPECT_EQ(buf[std::strlen(c.result) + 1], 'x');  // nothing written past the NUL
        } else {
            EXPECT_EQ(buf[0], 'x');
        }
    }
    // The status bar's use: 254 characters and the NUL of a longer text.
    std::string longer(300, 'y');
    char field[256];
    lstrcpyn(field, longer.c_str(), 255);
    EXPECT_EQ(std::strlen(field), 254u);
}

TEST(MulDivTest, RoundsAndReportsOverflow)
{
    struct Case {
        int number, numerator, denominator, result;
    };
    const Case cases[] = {
        {-10, 96, 72, -13},  {-10, 120, 72, -17}, {1, 1, 2, 1},          {-1, 1, 2, -1},
        {1, -1, 2, -1},      {1, 1, -2, -1},      {-1, -1, -2, -1},       {5, 1, 3, 2},
        {4, 1, 3, 1},        {-4, 1, 3, -1},      {7, 0, 3, 0},          {5, 5, 0, -1},
        {0, 0, 0, -1},       {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX},
        {INT_MIN, 1, 1, INT_MIN}, {INT_MIN, 1, -1, -1}, {65536, 65536, 65536, 65536},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.result)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(OutputDebugStringTest, WritesToStandardError)
{
    ::testing::internal::CaptureStderr();
    OutputDebugString("Status Bar create fail\n");
    OutputDebugStringA(nullptr);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Status Bar create fail\n");
}

}  // namespace
