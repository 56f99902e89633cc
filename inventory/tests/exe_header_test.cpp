// The executable header reader on files made by the NE writer: kinds, module
// names, the imports handed on in table order from both reading windows, and
// damaged or cut-off files.
#include "engine/exe_header.h"

#include "engine_tree.h"
#include "tests/ne_writer.h"

namespace kelvane_testing {
namespace {

using winplat::testing::NeFile;
using winplat::testing::NeTarget;
using winplat::testing::build_ne_file;
using winplat::testing::write_binary_file;

class ExeHeaderTest : public EngineTest {
protected:
    // C:\FILE.EXE holding bytes, as record 2 of a fresh tree.
    WORD one_file(const std::vector<uint8_t>& bytes, const char* name = "FILE.EXE")
    {
        EXPECT_TRUE(write_binary_file(on_c(name), bytes));
        RecordTree tree;
        tree.folder("C:");
        WORD n = tree.file(name);
        tree.end();
        tree.finish();
        EXPECT_TRUE(tree.ok());
        return n;
    }

    // The names the reader handed on: in pass 2 with an empty search path
    // every one of them ends in the MissingNameStore, in table order.
    static std::vector<std::string> missing_names()
    {
        std::vector<std::string> names;
        for (DWORD at = 0; at < missingUsed;) {
            names.emplace_back(MissingNameStore + at);
            at += static_cast<DWORD>(names.back().size()) + 1;
        }
        return names;
    }
};

TEST_F(ExeHeaderTest, KindFromTargetSystemAndLibraryFlag)
{
    struct Case {
        NeTarget target;
        bool library;
        WORD kind;
    } cases[] = {
        {NeTarget::Windows, false, 10}, {NeTarget::Windows, true, 266},
        {NeTarget::Os2, false, 11},     {NeTarget::Os2, true, 267},
        {NeTarget::Dos4, false, 0},     {NeTarget::Dos4, true, 256},
        {NeTarget::Unknown, false, 0},  {static_cast<NeTarget>(3), false, 10},
    };
    for (const Case& c : cases) {
        NeFile file;
        file.target = c.target;
        file.library = c.library;
        file.module_name = "krnl386";
        WORD n = one_file(build_ne_file(file));
        EXPECT_EQ(ReadExeHeader(n, 0), 0);
        EXPECT_EQ(RecordAt(n)->kind, c.kind) << "target " << int(c.target) << " library " << c.library;
        EXPECT_STREQ(RecordAt(n)->moduleName, "KRNL386");
    }
}

TEST_F(ExeHeaderTest, FilesThatAreNoNewFormatExecutableGetKindZero)
{
    NeFile dos_reloc;
    dos_reloc.relocation_offset = 0x1C;
    NeFile no_ne;
    no_ne.ne_signature = false;
    NeFile ne_past_end;
    ne_past_end.ne_offset = 0x10000;
    ne_past_end.truncate_at = 0x100;
    NeFile short_ne;
    short_ne.truncate_at = 0x80 + 0x20;  // cut inside the NE header
    NeFile short_mz;
    short_mz.truncate_at = 63;

    std::vector<std::vector<uint8_t>> files = {
        winplat::testing::build_dos_program(), build_ne_file(dos_reloc), build_ne_file(no_ne),
        build_ne_file(ne_past_end), build_ne_file(short_ne), build_ne_file(short_mz),
        std::vector<uint8_t>(), std::vector<uint8_t>{'M', 'Z'},
        std::vector<uint8_t>(2000, 'x'),
    };
    for (size_t i = 0; i < files.size(); ++i) {
        WORD n = one_file(files[i]);
        RecordAt(n)->missingCount = 3;
        EXPECT_EQ(ReadExeHeader(n, 0), 0) << "file " << i;
        EXPECT_EQ(RecordAt(n)->kind, 0) << "file " << i;
        EXPECT_EQ(RecordAt(n)->missingCount, 0) << "file " << i;
        EXPECT_STREQ(RecordAt(n)->moduleName, "") << "file " << i;
    }
}

TEST_F(ExeHeaderTest, ImportsOfWindowsFilesOnlyAreReadAndCounted)
{
    struct Case {
        NeTarget target;
        std::vector<std::string> imports;
        short listed;
        std::vector<std::string> handed_on;
    } cases[] = {
        {NeTarget::Windows, {"kernel", "User", "my_lib2"}, 1, {"KERNEL", "USER", "MY_LIB2"}},
        {NeTarget::Windows, {}, 0, {}},
        {NeTarget::Os2, {"DOSCALLS"}, 0, {}},
        {NeTarget::Dos4, {"KERNEL"}, 0, {}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(NewMissingNameStore(), 0);
        ASSERT_EQ(NewReferenceTable(), 0);
        listedCount = 0;
        NeFile file;
        file.target = c.target;
        file.imports = c.imports;
        WORD n = one_file(build_ne_file(file));
        EXPECT_EQ(ReadExeHeader(n, 1), 0);
        EXPECT_EQ(listedCount, c.listed);
        EXPECT_EQ(missing_names(), c.handed_on);
        EXPECT_EQ(RecordAt(n)->missingCount, c.handed_on.size());
        EXPECT_STREQ(RecordAt(n)->moduleName, "MODULE");
    }
}

TEST_F(ExeHeaderTest, NamesAreTakenFromBothWindowsAndEndAt8192)
{
    // Positions count from the start of the module-reference table.
    struct Case {
        std::vector<uint32_t> positions;
        std::vector<std::string> handed_on;
        WORD missing;
    } cases[] = {
        {{6, 4096, 4200}, {"ALPHA", "BETA", "GAMMA"}, 3},        // BETA opens window 2
        {{6, 4090, 5000}, {"ALPHA", "BETA", "GAMMA"}, 3},        // BETA runs across into window 2
        {{6, 8185, 9000}, {"ALPHA", "BETA"}, 0},                 // BETA runs past window 2; GAMMA at 9000 ends it
        {{6, 8191, 9000}, {"ALPHA", "BETA"}, 0},                 // only BETA's length byte in window 2
        {{6, 100, 8192}, {"ALPHA", "BETA"}, 0},                  // GAMMA at 8192 cannot be read
        {{8192, 8300, 8400}, {}, 0},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(NewMissingNameStore(), 0);
        NeFile file;
        file.imports = {"alpha", "beta", "gamma"};
        file.import_positions = c.positions;
        WORD n = one_file(build_ne_file(file));
        EXPECT_EQ(ReadExeHeader(n, 1), 0);
        EXPECT_EQ(missing_names(), c.handed_on) << "second name at " << c.positions[1];
        EXPECT_EQ(RecordAt(n)->missingCount, c.missing) << "second name at " << c.positions[1];
        EXPECT_EQ(RecordAt(n)->kind, 10);
    }
}

// Only the ASCII letters of an imported name are upper-cased: not the bytes
// beside 'a' and 'z', nor those above 0x7F, in names shorter and longer than
// eight bytes.
TEST_F(ExeHeaderTest, ImportedNamesAreUpperCasedInTheirAsciiLettersOnly)
{
    NeFile file;
    file.imports = {"a`z{@[", "mixed\xE1\xFA\xC0name-longer_than_16~", "q"};
    WORD n = one_file(build_ne_file(file));
    EXPECT_EQ(ReadExeHeader(n, 1), 0);
    EXPECT_EQ(missing_names(),
              (std::vector<std::string>{"A`Z{@[", "MIXED\xE1\xFA\xC0NAME-LONGER_THAN_16~", "Q"}));
}

TEST_F(ExeHeaderTest, ModuleNameLengthComesFromTheResidentNameTable)
{
    struct Case {
        std::string name;
        bool far_behind;  // the table beyond the first 512 bytes of the header
        int length_byte;
        const char* stored;
    } cases[] = {
        {"shell", true, -1, "SHELL"},
        {"Commdlg", false, -1, "COMMDLG"},
        {"VERYLONGMODULENAME", false, -1, "VERYLONGMODUL"},
        {"ABC", false, 1, "A"},
        {"ABC", true, 200, "ABC"},  // the length byte runs past the end of the file
        {"", false, -1, ""},
    };
    for (const Case& c : cases) {
        NeFile file;
        file.module_name = c.name;
        file.resident_names_last = c.far_behind;
        file.resident_names_gap = 700;
        file.module_name_length = c.length_byte;
        file.imports = {"GDI"};
        WORD n = one_file(build_ne_file(file));
        EXPECT_EQ(ReadExeHeader(n, 1), 0);
        EXPECT_STREQ(RecordAt(n)->moduleName, c.stored) << c.name;
        EXPECT_EQ(missing_names(), std::vector<std::string>{"GDI"});
        ASSERT_EQ(NewMissingNameStore(), 0);
    }
}

TEST_F(ExeHeaderTest, CutOffTablesEndTheReadingWithoutCrossingTheFileEnd)
{
    NeFile whole;
    whole.imports = {"KERNEL", "USER", "GDI"};
    const std::vector<uint8_t> bytes = build_ne_file(whole);
    const uint32_t table = winplat::testing::module_reference_offset(whole);
    struct Case {
        uint32_t size;
        std::vector<std::string> handed_on;
    } cases[] = {
        {table + 3, {}},                              // inside the module-reference table
        {table + 6 + 1 + 7, {"KERNEL"}},              // inside USER
        {static_cast<uint32_t>(bytes.size()), {"KERNEL", "USER", "GDI"}},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(NewMissingNameStore(), 0);
        WORD n = one_file(std::vector<uint8_t>(bytes.begin(), bytes.begin() + c.size));
        EXPECT_EQ(ReadExeHeader(n, 1), 0);
        EXPECT_EQ(missing_names(), c.handed_on) << "cut at " << c.size;
        EXPECT_EQ(RecordAt(n)->kind, 10);
    }

    // A count far beyond the table, on a short file.
    std::vector<uint8_t> many = bytes;
    many[whole.ne_offset + 0x1E] = 0xFF;
    many[whole.ne_offset + 0x1F] = 0xFF;
    ASSERT_EQ(NewMissingNameStore(), 0);
    WORD n = one_file(many);
    EXPECT_EQ(ReadExeHeader(n, 1), 0);
    EXPECT_EQ(RecordAt(n)->missingCount, 0);
}

TEST_F(ExeHeaderTest, FailuresToOpenAndToAllocate)
{
    RecordTree tree;
    tree.folder("C:");
    WORD gone = tree.file("GONE.EXE");
    tree.end();
    tree.finish();
    RecordAt(gone)->missingCount = 2;
    EXPECT_EQ(ReadExeHeader(gone, 0), -10);
    EXPECT_EQ(RecordAt(gone)->kind, 0);
    EXPECT_EQ(RecordAt(gone)->missingCount, 0);

    WORD error = 99;
    EXPECT_EQ(OpenFileChecked("C:\\GONE.EXE", OF_READ, &error), 0);
    EXPECT_EQ(error, 2);

    NeFile file;
    file.module_name = "TWO";
    file.imports = {"A", "B"};
    file.import_positions = {4, 5000};
    const std::vector<uint8_t> bytes = build_ne_file(file);

    // Window 1, then window 2.
    for (int nth : {1, 2}) {
        WORD n = one_file(bytes);
        winplat::test::fail_nth_allocation(nth);
        EXPECT_EQ(ReadExeHeader(n, 0), -2) << "allocation " << nth;
        winplat::test::fail_nth_allocation(0);
        EXPECT_EQ(RecordAt(n)->kind, nth == 1 ? 0 : 10);
    }
    // Every window was freed and every file closed: a read that fails at its
    // window leaves the file readable and the next read succeeds.
    WORD n = one_file(bytes);
    EXPECT_EQ(ReadExeHeader(n, 0), 0);
    EXPECT_STREQ(RecordAt(n)->moduleName, "TWO");
    EXPECT_EQ(RecordAt(n)->missingCount, 2);
}

}  // namespace
}  // namespace kelvane_testing
