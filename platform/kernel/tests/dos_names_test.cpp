/*
 * Checks how host file names turn into DOS 8.3 names and how search patterns are compared with
 * them. Some tests run tables of single names through the validity check, the FCB form and the
 * sort key. The directory tests pass a whole list at once, since an alias depends on the names
 * beside it. Patterns and names meet as FcbName, a fixed field of 11 characters, so they are
 * compared position by position.
 */
#include "kernel/dos_names.h"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using winplat::kernel::dos_assign_names;
using winplat::kernel::dos_fcb_form;
using winplat::kernel::dos_fcb_match;
using winplat::kernel::dos_name_directory;
using winplat::kernel::dos_name_key;
using winplat::kernel::dos_parse_pattern;
using winplat::kernel::dos_short_form;
using winplat::kernel::dos_short_name;
using winplat::kernel::DosShortName;
using winplat::kernel::FcbName;

TEST(DosNames, ShortFormOfHostNames)
{
    // A null upper marks a name that must be refused: a base over 8 characters, an extension over
    // 3, a second or misplaced dot, a blank, a byte beyond ASCII, or a sign such as + or [.
    const struct {
        const char* host;
        const char* upper;  // nullptr: no valid 8.3 name
    } cases[] = {
        {"readme.txt", "README.TXT"}, {"A", "A"},          {"12345678.ABC", "12345678.ABC"},
        {"{}~!.$$$", "{}~!.$$$"},     {"x-y_z.c", "X-Y_Z.C"}, {"LONGNAME1.EXE", nullptr},
        {"a.b.c", nullptr},           {".profile", nullptr}, {"x.abcd", nullptr},
        {"name.", nullptr},           {"", nullptr},         {"sp ace", nullptr},
        {"\xc3\xbc.txt", nullptr},    {"a+b", nullptr},      {"a[1]", nullptr},
    };
    for (const auto& c : cases) {
        std::string upper;
        bool valid = dos_short_form(c.host, &upper);
        EXPECT_EQ(valid, c.upper != nullptr) << c.host;
        // EXPECT_EQ does not stop the test, so both conditions are needed: a name wrongly accepted
        // would otherwise have its result compared with a null pointer.
        if (valid && c.upper) {
            EXPECT_EQ(upper, c.upper) << c.host;
        }
    }
}

// The forms a listing takes from one pass over a name are those its upper-case
// form gives one by one, at each length and place of the dot; the pass refuses
// what is no 8.3 name wherever in the name the fault lies.
TEST(DosNames, OnePassFormsAgreeWithTheFormsOfTheName)
{
    // Lengths lie on both sides of the limits: 12345678.ABC just fits, while 123456789 and
    // ABC.DEFG are one character over. The literal with \x80 before B is split in two because B is
    // a hex digit and would be read as part of the escape.
    const struct {
        const char* host;
        const char* upper;  // nullptr: no valid 8.3 name
    } cases[] = {
        {"a", "A"},           {"ab.c", "AB.C"},          {"12345678", "12345678"},   {"12345678.9", "12345678.9"},
        {"1234567.abc", "1234567.ABC"}, {"12345678.ABC", "12345678.ABC"}, {"{}~!.$$$", "{}~!.$$$"},
        {"123456789", nullptr},       {"123456789.A", nullptr},     {"ABCDEFGHIJ.X", nullptr},
        {"ABCDEFGH.X.Y", nullptr},    {"A..B", nullptr},            {"A.", nullptr},
        {".A", nullptr},              {".", nullptr},               {"ABCDEFGHIJKL", nullptr},
        {"ABC.DEFG", nullptr},        {"ABCDEFGHIJK.", nullptr},    {"A\x80" "B.EXE", nullptr},
        {"ABCDEFGH.EX\x80", nullptr}, {"a b.c", nullptr},
    };
    for (const auto& c : cases) {
        DosShortName forms;
        bool valid = dos_short_name(c.host, &forms);
        // A fatal check, because the comparisons below need upper to be non-null whenever valid is
        // true.
        ASSERT_EQ(valid, c.upper != nullptr) << c.host;
        if (!valid)
            continue;
        EXPECT_STREQ(forms.name, c.upper);
        // Both forms are compared as 11 counted bytes, so neither needs a terminator.
        EXPECT_EQ(std::string(forms.fcb.c, 11), std::string(dos_fcb_form(c.upper).c, 11)) << c.host;
        EXPECT_TRUE(forms.key == dos_name_key(c.upper)) << c.host;
    }
}

// A directory's order is that of its 8.3 names, aliases among them, and holds
// only the names that got one.
TEST(DosNames, DirectoryOrderFollowsTheShortNames)
{
    std::vector<std::string> hosts = {"zeta.txt", "README.TXT", "readme.txt", "Alpha", "LongName1.exe", "b"};
    // The views borrow the characters of hosts, which must stay alive and unchanged while they are
    // in use.
    std::vector<std::string_view> views(hosts.begin(), hosts.end());
    std::vector<DosShortName> names;
    std::vector<uint32_t> order;
    dos_name_directory(views, &names, &order);
    std::vector<std::string> listed;
    // The entries of order are indices into names, so the sorted listing has to be read through
    // it.
    for (uint32_t i : order)
        listed.push_back(names[i].name);
    EXPECT_EQ(listed, (std::vector<std::string>{"ALPHA", "B", "LONGNA~1.EXE", "README.TXT", "README~1.TXT", "ZETA.TXT"}));
}

// Names one directory's worth of hosts; entry i of the result belongs to hosts[i], which the tests
// below rely on.
std::vector<std::string> assign(const std::vector<std::string>& hosts)
{
    std::vector<std::string_view> views(hosts.begin(), hosts.end());
    std::vector<std::string> names;
    dos_assign_names(views, &names);
    return names;
}

TEST(DosNames, AliasesAreUniqueAndIndependentOfReadingOrder)
{
    std::vector<std::string> hosts = {"LongName2.exe", "readme.txt", "LONGNA~1.EXE", "README.TXT",
                                      "LongName1.exe", ".profile",   "...",          "\xc3\x9c" "bersicht.txt",
                                      "a.b.c",         "x.abcd"};
    // A host name that is already a valid upper-case short name keeps it. So LONGNA~1.EXE is
    // taken, LongName1.exe gets ~2 and LongName2.exe ~3, although LongName2.exe is read first. The
    // two bytes of one UTF-8 character become a single underscore, and a.b.c loses its first dot
    // to give AB~1.C.
    std::vector<std::string> expected = {"LONGNA~3.EXE", "README~1.TXT", "LONGNA~1.EXE", "README.TXT",
                                         "LONGNA~2.EXE", "PROFIL~1",     "_~1",          "_BERSI~1.TXT",
                                         "AB~1.C",       "X~1.ABC"};
    EXPECT_EQ(assign(hosts), expected);

    // The same directory read in another order gives every host name the same alias.
    std::vector<size_t> order(hosts.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = order.size() - 1 - i;
    std::vector<std::string> reversed;
    for (size_t i : order)
        reversed.push_back(hosts[i]);
    std::vector<std::string> names = assign(reversed);
    // Entry k of the reversed run is hosts[order[k]], so its alias is looked up through order:
    // with ten hosts, k = 0 is x.abcd at index 9.
    for (size_t k = 0; k < order.size(); ++k)
        EXPECT_EQ(names[k], expected[order[k]]) << reversed[k];
}

TEST(DosNames, AliasNumbersPastNineShortenTheBase)
{
    std::vector<std::string> hosts;
    for (int i = 0; i < 12; ++i)
        hosts.push_back("verylongname" + std::to_string(100 + i) + ".text");
    std::vector<std::string> names = assign(hosts);
    EXPECT_EQ(names[0], "VERYLO~1.TEX");
    EXPECT_EQ(names[8], "VERYLO~9.TEX");
    // Base, tilde and number share 8 characters: ~9 leaves room for 6 letters of the base, ~10 for
    // only 5.
    EXPECT_EQ(names[9], "VERYL~10.TEX");
    EXPECT_EQ(names[11], "VERYL~12.TEX");
}

// Uses EXPECT because gtest's fatal checks return without a value and do not compile in a function
// that returns one.
FcbName pattern(const char* p)
{
    FcbName f;
    EXPECT_TRUE(dos_parse_pattern(p, &f)) << p;
    return f;
}

TEST(DosNames, WildcardsMatchAsDosCompares)
{
    // The fields are padded with blanks, and ? also matches a blank, so A?.* finds A.TXT. Position
    // counts, so a?c.* misses AC.D, whose C stands second. A * fills the rest of its field and
    // what follows it there is ignored, as the X in AB*X.TXT. Without a dot the extension stays
    // blank, so * alone misses README.TXT.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "README.TXT", true}, {"*.*", "NOEXT", true},       {"*.*", ".", true},
        {"*", "NOEXT", true},        {"*", "README.TXT", false},   {"*.EXE", "PROG.EXE", true},
        {"*.exe", "PROG.EXE", true}, {"*.EXE", "PROG.EX", false},  {"a?c.*", "ABC.D", true},
        {"a?c.*", "AC.D", false},    {"A?.*", "A.TXT", true},      {"AB*X.TXT", "ABZZZ.TXT", true},
        {"README.TXT", "README.TXT", true}, {"README.TXT", "README.TX", false}, {".", ".", true},
        {".", "..", false},          {"..", "..", true},           {"????????.???", "X", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dos_fcb_match(pattern(c.pattern), dos_fcb_form(c.name)), c.match) << c.pattern << " " << c.name;
}

TEST(DosNames, PatternsLongerThanShortNamesAreRefused)
{
    // The names . and .. are accepted as patterns in the test above, but three dots are not, nor
    // is an extension without a base.
    for (const char* bad : {"TOOLONGNAME.*", "A.B.C", "*.ABCD", "", ".TXT", "A B", "A/B", "A\\B", "...", "A:B"}) {
        FcbName f;
        EXPECT_FALSE(dos_parse_pattern(bad, &f)) << bad;
    }
}

}  // namespace
