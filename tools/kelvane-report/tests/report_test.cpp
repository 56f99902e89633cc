// kelvane-report run as a program on a sample disk written into a temporary
// directory, with a settings directory of its own.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/temp_dir.h"
#include "tools/sample-disk/sample_disk.h"

namespace {

struct Result {
    int status;
    std::string out;
    std::string err;
};

class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(winplat::sample::build_sample_disk(dir / "disk", &error)) << error;
        dir.make_dir("home");
    }

    Result run(const std::string& arguments)
    {
        std::string command = "WINPLAT_HOME='" + (dir / "home") + "' '" KELVANE_REPORT_PATH "' " + arguments +
                              " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, winplat::testing::TempDir::read_file(dir / "out"),
                winplat::testing::TempDir::read_file(dir / "err")};
    }

    winplat::testing::TempDir dir;
};

bool has_line(const std::string& text, const std::string& line)
{
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

TEST_F(ReportTest, SampleDiskInventoryAndReferences)
{
    Result r = run("--refs C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "path\tkind\tmodule\trefs\tmissing\tsize");
    const char* rows[] = {
        "C:\\DOS\\MEMINFO.EXE\t0\t\t0\t0\t",                // a DOS program
        "C:\\OS2APP\\OS2APP.EXE\t11\tOS2APP\t0\t0\t",       // OS/2: kind 11, imports not read
        "C:\\PAINTER\\PALETTE.DLL\t0\t\t0\t0\t",             // data with a DLL extension
        "C:\\SCANNER\\SCANNER.EXE\t10\tSCANNER\t0\t1\t",     // SCANDRV found nowhere
        "C:\\LEDGER\\DLGKIT.DLL\t266\tDLGKIT\t0\t0\t",       // the older copy is never taken
        "C:\\WINDOWS\\SYSTEM\\DLGKIT.DLL\t266\tDLGKIT\t3\t0\t",
        "C:\\WINDOWS\\SYSTEM\\VID.DLL\t266\tVIDEO\t1\t0\t",  // found by module name
        "C:\\UTIL\\TOOLS.DLL\t266\tTOOLKIT\t1\t0\t",         // TOOLS.EXE is passed over
        "C:\\UTIL\\TOOLS.EXE\t10\tTOOLS\t0\t0\t",
        "C:\\LEDGER\\SETUP.EXE\t10\tSETUP\t0\t0\t",
        "C:\\PAINTER\\SETUP.EXE\t10\tSETUP\t0\t0\t",
        "C:\\WINDOWS\\SYSTEM\\KRNL386.EXE\t266\tKERNEL\t21\t0\t",
    };
    for (const char* row : rows)
        EXPECT_NE(r.out.find(std::string("\n") + row), std::string::npos) << row;
    // README.TXT has no executable extension.
    EXPECT_EQ(r.out.find("README"), std::string::npos);

    std::string refs = r.out.substr(r.out.find("\n\n") + 2);
    const char* pairs[] = {
        "C:\\LEDGER\\LEDGER.EXE\tC:\\WINDOWS\\SYSTEM\\DLGKIT.DLL",
        "C:\\LEDGER\\LEDGER.EXE\tC:\\LEDGER\\LEDGCALC.DLL",
        "C:\\UTIL\\TOOLRUN.EXE\tC:\\UTIL\\TOOLS.DLL",
        "C:\\WINDOWS\\SYSTEM\\GDI.EXE\tC:\\WINDOWS\\SYSTEM\\VGA.DRV",
        "C:\\SCANNER\\SCANNER.EXE\t!SCANDRV",
    };
    for (const char* pair : pairs)
        EXPECT_TRUE(has_line(refs, pair)) << pair;
    // Pass 2's pairs come last: the module found by name, then the missing one.
    EXPECT_NE(refs.find("C:\\PAINTER\\PAINTER.EXE\tC:\\WINDOWS\\SYSTEM\\VID.DLL\n"
                        "C:\\SCANNER\\SCANNER.EXE\t!SCANDRV\n"),
              std::string::npos);
    EXPECT_NE(r.err.find("Screening Complete"), std::string::npos);
}

TEST_F(ReportTest, JsonCarriesTheSameRecords)
{
    Result r = run("--json --refs C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("{\"path\": \"C:\\\\SCANNER\\\\SCANNER.EXE\", \"kind\": 10, \"module\": \"SCANNER\", "
                         "\"refs\": 0, \"missing\": 1, \"size\": "),
              std::string::npos);
    EXPECT_NE(r.out.find("{\"from\": \"C:\\\\SCANNER\\\\SCANNER.EXE\", \"missing\": \"SCANDRV\"}"), std::string::npos);
    EXPECT_EQ(r.out.front(), '{');
}

TEST_F(ReportTest, EngineFailuresAndBadArguments)
{
    // A drive without Windows: the search path has only the root and the placeholder.
    dir.write_file("bare/APP.EXE", "MZ");
    Result r = run("C='" + (dir / "bare") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Could not find all directories in Windows search path\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    // A directory deeper than a DOS path holds ends the walk with DOS error 3,
    // for which Kelvane has no text of its own: it shows the string id, 3 + 16.
    std::string deep = "deep";
    for (int level = 0; level < 8; ++level)
        deep += "/ABCDEFGH";
    dir.write_file(deep + "/Z.EXE", "MZ");
    r = run("C='" + (dir / "deep") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error number: 19\n"), std::string::npos) << r.err;

    // More records than the index holds (16,384).
    for (int i = 0; i < 16383; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "many/D%02d/F%05d.EXE", i / 1000, i);
        dir.write_file(name, "");
    }
    r = run("C='" + (dir / "many") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Too many files\n"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());

    EXPECT_EQ(run("--bogus").status, 2);
    EXPECT_EQ(run("C='" + (dir / "missing") + "'").status, 2);
}

}  // namespace
