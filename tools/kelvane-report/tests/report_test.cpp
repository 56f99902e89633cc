// kelvane-report run as a program on a sample disk written into a temporary
// directory, with a settings directory of its own.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/generated_tree.h"
#include "tests/ne_writer.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "tools/sample-disk/sample_disk.h"

namespace {

using Result = winplat::testing::ToolRun;

// Gives each test its own freshly written sample disk and an empty settings directory, so a test
// may add, damage or re-date files without touching another.
class ReportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        // A fatal failure here makes the test framework pass over the test body, so no test runs
        // on a half-written disk.
        ASSERT_TRUE(winplat::sample::build_sample_disk(dir / "disk", &error)) << error;
        dir.make_dir("home");
    }

    Result run(const std::string& arguments) { return run_in(".", arguments); }

    // Runs the report with cwd as its current directory, or another tool.
    Result run_in(const std::string& cwd, const std::string& arguments, const char* tool = KELVANE_REPORT_PATH)
    {
        // The directory change and the setting go through the shell. The arguments are not quoted
        // here, so each test puts its own single quotes around paths, which also keeps backslashes
        // from the shell.
        return winplat::testing::run_tool("cd '" + cwd + "' && WINPLAT_HOME='" + (dir / "home") + "' '" + tool + "' " +
                                          arguments);
    }

    winplat::testing::TempDir dir;
};

bool has_line(const std::string& text, const std::string& line)
{
    // The added first newline lets the first line match like any other. Both ends are pinned, so a
    // line that merely contains the wanted text does not count, and the last line counts only if
    // it ends in a newline.
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// The line that starts with prefix, or "".
std::string line_starting(const std::string& text, const std::string& prefix)
{
    // The search runs in a copy shifted by one, so the place of the newline there is the place of
    // the line's start in text. For "ab\ncd" and the prefix "cd" the match is at 3, and text[3] is
    // 'c'. A last line without a newline is taken to its end.
    size_t at = ("\n" + text).find("\n" + prefix);
    return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // A final newline adds no empty entry, but blank lines within the text stay as empty strings;
    // the tests below use them to find where the file rows end and the pairs begin.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool have_dot()
{
    return std::system("command -v dot >/dev/null 2>&1") == 0;
}

// A DOT text read back: each node's attribute text by its first label line
// (the DOS path, or the missing module's name), and the edges as
// "FROM -> TO" of those names.
struct DotGraph {
    // The attribute text is kept as written, escapes included, from just after the label's opening
    // quote to the end of the line.
    std::map<std::string, std::string> nodes;
    // A multiset, so an edge drawn twice does not pass for one drawn once.
    std::multiset<std::string> edges;
};

DotGraph read_dot(const std::string& dot)
{
    DotGraph g;
    // Edges name their ends by node id, which says nothing to a test. This map turns the ids back
    // into names, and it works in one pass because nodes are expected before the edges that use
    // them.
    std::map<std::string, std::string> name_of;
    const std::regex node(R"(^  (n[0-9]+) \[label="(.*)$)");
    const std::regex edge(R"(^  (n[0-9]+) -> (n[0-9]+);$)");
    for (const std::string& line : lines_of(dot)) {
        std::smatch m;
        if (std::regex_match(line, m, node)) {
            std::string rest = m[2];
            // The name ends at the label's first line break, written as a backslash and an n, or
            // at the closing quote, whichever comes first: SCANDRV\n(missing)" gives SCANDRV. DOS
            // paths are in upper case here, so a path separator before a name in N is not taken
            // for a break.
            std::string name = rest.substr(0, std::min(rest.find("\\n"), rest.find('"')));
            // DOT doubles each backslash; halving them gives the path as the table report prints
            // it, so the two outputs can be compared.
            name = std::regex_replace(name, std::regex(R"(\\\\)"), "\\");
            name_of[m[1]] = name;
            g.nodes[name] = rest;
        } else if (std::regex_match(line, m, edge)) {
            // Lines that match neither pattern, such as those of the graph's own settings, are
            // passed over.
            g.edges.insert(name_of[m[1]] + " -> " + name_of[m[2]]);
        }
    }
    return g;
}

TEST_F(ReportTest, SampleDiskInventoryAndReferences)
{
    Result r = run("--refs C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Without --versions the columns stop at size; the version columns are absent, not empty.
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "path\tkind\tmodule\trefs\tmissing\tsize");
    // Each row breaks off before the size, so the test holds the kinds, names and counts fixed but
    // not the length of the generated files.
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
    // The leading newline pins the row to the start of a line. The header is the first line, so no
    // row is missed by it.
    for (const char* row : rows)
        EXPECT_NE(r.out.find(std::string("\n") + row), std::string::npos) << row;
    // README.TXT has no executable extension.
    EXPECT_EQ(r.out.find("README"), std::string::npos);

    // The first blank line divides the file rows from the reference pairs; the two extra
    // characters skip it.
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

    // A relative drive path is taken from the current directory, the search
    // path on it too.
    Result relative = run_in(dir.path(), "--refs C=disk");
    EXPECT_EQ(relative.status, 0) << relative.err;
    // Equality of the whole text shows that the output depends on the DOS paths alone and not on
    // how the host folder was named.
    EXPECT_EQ(relative.out, r.out);
}

TEST_F(ReportTest, JsonCarriesTheSameRecords)
{
    Result r = run("--json --refs C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Fixes the order of the keys and that numbers stand without quotes. The doubled backslashes
    // of the literal are doubled once more for JSON.
    EXPECT_NE(r.out.find("{\"path\": \"C:\\\\SCANNER\\\\SCANNER.EXE\", \"kind\": 10, \"module\": \"SCANNER\", "
                         "\"refs\": 0, \"missing\": 1, \"size\": "),
              std::string::npos);
    // An import that was not found has the key "missing" in place of "to".
    EXPECT_NE(r.out.find("{\"from\": \"C:\\\\SCANNER\\\\SCANNER.EXE\", \"missing\": \"SCANDRV\"}"), std::string::npos);
    // Progress text must stay off standard output, or the document could not be parsed.
    EXPECT_EQ(r.out.front(), '{');
}

// Two kinds of failure are told apart by exit status: 1 when the engine gives up on a scan, 2 when
// the arguments or the drives cannot be used.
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
    // Eight levels of nine characters make a directory path of 72 characters below the drive
    // letter.
    for (int level = 0; level < 8; ++level)
        deep += "/ABCDEFGH";
    dir.write_file(deep + "/Z.EXE", "MZ");
    r = run("C='" + (dir / "deep") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Error number: 19\n"), std::string::npos) << r.err;

    // More records than the index holds (16,384).
    for (int i = 0; i < 16383; ++i) {
        // The 16,383 files alone would stay under the limit. Numbers 0 to 16382 divided by 1000
        // spread them over the 17 folders D00 to D16, which take records too and bring the count
        // to 16,400. The files are empty, as only their number matters here.
        char name[32];
        std::snprintf(name, sizeof name, "many/D%02d/F%05d.EXE", i / 1000, i);
        dir.write_file(name, "");
    }
    r = run("C='" + (dir / "many") + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("Too many files\n"), std::string::npos) << r.err;
    // A scan that fails prints no partial report.
    EXPECT_TRUE(r.out.empty());

    // In turn: an unknown option, two pairs of reports that exclude each other, a graph of a file
    // with no name, and a drive mapped to a folder that was never made.
    EXPECT_EQ(run("--bogus").status, 2);
    EXPECT_EQ(run("--missing --dot").status, 2);
    EXPECT_EQ(run("--duplicates --missing").status, 2);
    EXPECT_EQ(run("--dot=").status, 2);
    EXPECT_EQ(run("C='" + (dir / "missing") + "'").status, 2);
}

TEST_F(ReportTest, ConfiguredDrivesThatCannotBeMappedAreSaidAndNeverReplaced)
{
    // The settings come from this file because run sets WINPLAT_HOME to the home directory and no
    // drive is given as an argument. One usable and one unusable drive: the first is scanned and
    // the second only reported, so the status stays 0.
    dir.write_file("home/winplat.ini", "[Drives]\nC=" + (dir / "disk") + ",fixed\nD=/no/such/folder,fixed\n");
    Result r = run("");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("kelvane-report: D: not mapped: /no/such/folder: no such directory or file\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.out.find("\nC:\\LEDGER\\SETUP.EXE\t10\tSETUP\t"), std::string::npos) << r.out;

    // A second tool reads the same settings and has to agree on which drives are mapped and why
    // one is not.
    Result info = run_in(".", "", WINPLAT_INFO_PATH);
    EXPECT_EQ(info.status, 0);
    EXPECT_NE(info.out.find("  C:  fixed     " + (dir / "disk") + "\n"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Not mapped (from [Drives] of winplat.ini):\n"
                            "  D:  /no/such/folder  (no such directory or file)\n"),
              std::string::npos)
        << info.out;

    // With no drive left nothing is scanned, the sample disk least of all.
    dir.write_file("home/winplat.ini", "[Drives]\nC=/no/such/folder,fixed\n");
    r = run("");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("kelvane-report: C: not mapped: /no/such/folder: no such directory or file\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("kelvane-report: no drive left to scan\n"), std::string::npos) << r.err;
    // An empty output proves that no other folder was scanned in place of the configured one.
    EXPECT_TRUE(r.out.empty()) << r.out;
    info = run_in(".", "", WINPLAT_INFO_PATH);
    EXPECT_NE(info.out.find("Drives:\n  (none)\n"), std::string::npos) << info.out;
}

// ---- version resources ----------------------------------------------------

TEST_F(ReportTest, VersionsAddTheirColumnsAndJsonCarriesEveryField)
{
    Result r = run("--versions C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "path\tkind\tmodule\trefs\tmissing\tsize\tversion\tdescription");
    // Each row is given in two parts around the size, which the test leaves open.
    const struct {
        const char* start;
        const char* end;
    } rows[] = {
        {"C:\\WINDOWS\\SYSTEM\\DLGKIT.DLL\t266\tDLGKIT\t3\t0\t", "\t3.10.103.0\tCommon dialog kit"},
        {"C:\\LEDGER\\DLGKIT.DLL\t266\tDLGKIT\t0\t0\t", "\t3.0.50.0\tDialogs"},
        {"C:\\WINDOWS\\SYSTEM\\KRNL386.EXE\t266\tKERNEL\t21\t0\t", "\t3.10.0.0\tKernel for enhanced mode"},
        {"C:\\UTIL\\TOOLS.EXE\t10\tTOOLS\t0\t0\t", "\t\t"},  // no version resource
        {"C:\\DOS\\MEMINFO.EXE\t0\t\t0\t0\t", "\t\t"},       // no New Executable
    };
    for (const auto& row : rows) {
        std::string line = line_starting(r.out, row.start);
        ASSERT_FALSE(line.empty()) << row.start;
        // The start is cut off by its length, since its backslashes would mean something else in a
        // pattern. What is left must be the size and then the end, whose dots are escaped to match
        // only dots: "[0-9]+", then a tab, "3\.10\.103\.0", a tab and the description.
        EXPECT_TRUE(std::regex_match(line.substr(std::strlen(row.start)),
                                     std::regex("[0-9]+" + std::regex_replace(row.end, std::regex(R"(\.)"), R"(\.)"))))
            << line;
    }

    r = run("--versions --json C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string dlgkit = line_starting(r.out, "    {\"path\": \"C:\\\\WINDOWS\\\\SYSTEM\\\\DLGKIT.DLL\"");
    // The closing "}}" shows that the version object is the last member of the row: the
    // description column belongs to the table alone. The numeric version has four parts while the
    // FileVersion string has three, as the resource spells it.
    EXPECT_NE(dlgkit.find(", \"version\": {\"file_version\": \"3.10.103.0\", \"product_version\": \"3.10.103.0\", "
                          "\"CompanyName\": \"Kestrel Softworks\", \"FileDescription\": \"Common dialog kit\", "
                          "\"FileVersion\": \"3.10.103\", \"ProductName\": \"Kestrel Dialogs\"}}"),
              std::string::npos)
        << dlgkit;
    std::string tools = line_starting(r.out, "    {\"path\": \"C:\\\\UTIL\\\\TOOLS.EXE\"");
    // A file without a resource has null here, not an empty object or string.
    EXPECT_NE(tools.find(", \"version\": null}"), std::string::npos) << tools;
}

TEST_F(ReportTest, DamagedVersionResourceGivesNothingAndANoteWhenVerbose)
{
    winplat::testing::NeFile bad;
    bad.library = true;
    bad.module_name = "BADVER";
    bad.imports = {"KERNEL"};
    // An empty version still makes the writer produce a resource; leaving the field unset would
    // test a file that has none.
    bad.version = winplat::testing::NeVersion{};
    std::vector<uint8_t> bytes = winplat::testing::build_ne_file(bad);
    // Changing only this byte leaves the rest of the module valid, so the scan still lists it with
    // its kind and module name and just the version reader rejects it.
    bytes[winplat::testing::resource_table_offset(bad)] = 16;  // the alignment shift
    ASSERT_TRUE(winplat::testing::write_binary_file(dir / "disk/UTIL/BADVER.DLL", bytes));

    for (const char* verbose : {"", "--verbose "}) {
        Result r = run(std::string("--versions ") + verbose + "C='" + (dir / "disk") + "'");
        ASSERT_EQ(r.status, 0) << r.err;
        std::string line = line_starting(r.out, "C:\\UTIL\\BADVER.DLL\t266\tBADVER\t0\t0\t");
        // Two tabs at the end are the empty version and description cells: a damaged resource
        // looks like an absent one in the table.
        EXPECT_EQ(line.substr(line.size() - 2), "\t\t") << line;
        const std::string note = "kelvane-report: C:\\UTIL\\BADVER.DLL: resource alignment shift 16 over 15 at offset 192";
        // Comparing two booleans covers both passes of the loop: the note must be there with
        // --verbose and must not be there without it.
        EXPECT_EQ(r.err.find(note) != std::string::npos, *verbose != '\0') << r.err;
    }
}

// ---- missing modules and duplicates ----------------------------------------

TEST_F(ReportTest, MissingModulesWithTheFilesThatImportThem)
{
    Result r = run("--missing C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // Compared whole, so a module that was found, such as KERNEL, cannot slip into the list
    // unseen.
    EXPECT_EQ(r.out, "module\tfiles\nSCANDRV\tC:\\SCANNER\\SCANNER.EXE\n");

    // A second importer of SCANDRV, which also imports a name found nowhere.
    winplat::testing::NeFile tool;
    tool.module_name = "SCANTOOL";
    // SCANDRV stands twice to show that an importer is listed once for each module. NOWHERE is new
    // and so gets a row of its own after SCANDRV, which an earlier file had already brought in.
    tool.imports = {"KERNEL", "SCANDRV", "NOWHERE", "SCANDRV"};
    ASSERT_TRUE(winplat::testing::write_binary_file(dir / "disk/UTIL/SCANTOOL.EXE", winplat::testing::build_ne_file(tool)));
    r = run("--missing C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "module\tfiles\n"
                     "SCANDRV\tC:\\SCANNER\\SCANNER.EXE\tC:\\UTIL\\SCANTOOL.EXE\n"
                     "NOWHERE\tC:\\UTIL\\SCANTOOL.EXE\n");
    r = run("--missing --json C='" + (dir / "disk") + "'");
    // The same two modules and importers in the same order as in the table, with each path's
    // backslashes escaped for JSON.
    EXPECT_EQ(r.out, "{\n  \"missing\": [\n"
                     "    {\"module\": \"SCANDRV\", \"files\": [\"C:\\\\SCANNER\\\\SCANNER.EXE\", \"C:\\\\UTIL\\\\SCANTOOL.EXE\"]},\n"
                     "    {\"module\": \"NOWHERE\", \"files\": [\"C:\\\\UTIL\\\\SCANTOOL.EXE\"]}\n  ]\n}\n");
}

TEST_F(ReportTest, DuplicatesListEveryCopyWithTheNewestMarked)
{
    // Stands for the size and date between a copy's path and its version, with the blanks on both
    // sides; neither value is fixed by the test.
    const std::string copy = R"( [0-9]+ [0-9]{4}-[0-9]{2}-[0-9]{2} )";
    Result r = run("--duplicates C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> lines = lines_of(r.out);
    // The header and two names: names found once must not be listed.
    ASSERT_EQ(lines.size(), 3u) << r.out;
    EXPECT_EQ(lines[0], "name\tcopies");
    // The System directory's copy has the higher version; the two SETUP.EXE
    // have none and the same time stamp, so neither is newer.
    EXPECT_TRUE(std::regex_match(lines[1], std::regex(R"(DLGKIT\.DLL\tC:\\LEDGER\\DLGKIT\.DLL)" + copy +
                                                      R"(3\.0\.50\.0\t\* C:\\WINDOWS\\SYSTEM\\DLGKIT\.DLL)" + copy +
                                                      R"(3\.10\.103\.0)")))
        << lines[1];
    // A dash stands for no version, and neither path is led by a star, because the best two copies
    // are equal.
    EXPECT_TRUE(std::regex_match(lines[2], std::regex(R"(SETUP\.EXE\tC:\\LEDGER\\SETUP\.EXE)" + copy +
                                                      R"(-\tC:\\PAINTER\\SETUP\.EXE)" + copy + "-")))
        << lines[2];

    // Without versions the later time stamp decides.
    std::filesystem::last_write_time(dir / "disk/PAINTER/SETUP.EXE",
                                     std::filesystem::last_write_time(dir / "disk/LEDGER/SETUP.EXE") +
                                         std::chrono::hours(24));
    // The copy in PAINTER is now a day newer, so the tie of the first run is broken by the date
    // alone; neither copy has a version to compare.
    r = run("--duplicates --json C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string setup = line_starting(r.out, "    {\"name\": \"SETUP.EXE\"");
    // "[^}]*" keeps the match within one copy's object, so the mark of the other copy cannot
    // satisfy it.
    EXPECT_TRUE(std::regex_search(setup, std::regex(R"(LEDGER\\\\SETUP.EXE", [^}]*"version": null, "newest": false\})")))
        << setup;
    EXPECT_TRUE(std::regex_search(setup, std::regex(R"(PAINTER\\\\SETUP.EXE", [^}]*"version": null, "newest": true\})")))
        << setup;
    std::string dlgkit = line_starting(r.out, "    {\"name\": \"DLGKIT.DLL\"");
    // Starts inside the version object, whose own closing brace would stop a search that began at
    // the path. The higher version still wins here.
    EXPECT_TRUE(std::regex_search(dlgkit, std::regex(R"("FileVersion": "3.10.103", "ProductName": "Kestrel Dialogs"\}, "newest": true\})")))
        << dlgkit;
}

// ---- the reference graph ---------------------------------------------------

TEST_F(ReportTest, DotGraphHasANodePerFileAndAnEdgePerReferencePair)
{
    Result r = run("--dot C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    // The table of the same disk serves as the expected graph, so the test needs no list of edges
    // of its own.
    Result refs = run("--refs C='" + (dir / "disk") + "'");
    ASSERT_EQ(refs.status, 0) << refs.err;
    DotGraph g = read_dot(r.out);

    std::multiset<std::string> pairs;
    size_t files = 0;
    bool in_pairs = false;
    for (const std::string& line : lines_of(refs.out)) {
        if (line.empty()) {
            in_pairs = true;
        } else if (in_pairs) {
            std::string to = line.substr(line.find('\t') + 1);
            // The "!" is dropped because the graph names a missing module without it: the pair of
            // SCANNER.EXE and "!SCANDRV" becomes "C:\SCANNER\SCANNER.EXE -> SCANDRV".
            pairs.insert(line.substr(0, line.find('\t')) + " -> " + (to[0] == '!' ? to.substr(1) : to));
        } else if (line.rfind("C:", 0) == 0) {
            // Counts file rows only; the header begins with "path" and is passed over.
            ++files;
        }
    }
    EXPECT_EQ(g.edges, pairs);
    EXPECT_EQ(g.nodes.size(), files + 1);  // and SCANDRV

    const struct {
        const char* node;
        const char* attributes;
    } nodes[] = {
        {"SCANDRV", "SCANDRV\\n(missing)\", shape=octagon, color=red, fontcolor=red];"},
        {"C:\\WINDOWS\\SYSTEM\\KRNL386.EXE", "\\nKERNEL\", shape=ellipse];"},
        {"C:\\WINDOWS\\TICKER.EXE", "\\nTICKER\", shape=box];"},
        {"C:\\DOS\\MEMINFO.EXE", "MEMINFO.EXE\", shape=note];"},
        {"C:\\WINDOWS\\SYSTEM\\DLGKIT.DLL", "\\nDLGKIT\\n(duplicate)\", shape=ellipse, style=filled, fillcolor=\"#ffe08a\"];"},
        {"C:\\PAINTER\\SETUP.EXE", "\\nSETUP\\n(duplicate)\", shape=box, style=filled, fillcolor=\"#ffe08a\"];"},
    };
    for (const auto& n : nodes) {
        // Checked first because the subscript below would add an empty node for a name that is not
        // there.
        ASSERT_EQ(g.nodes.count(n.node), 1u) << n.node;
        const std::string& a = g.nodes[n.node];
        // Compares the end of the text. Taking the smaller length keeps the start from going below
        // zero when the text is shorter than expected; the comparison then simply fails.
        EXPECT_EQ(a.substr(a.size() - std::min(a.size(), std::strlen(n.attributes))), n.attributes) << a;
    }

    // The checks on the text have all run by now; only the trial with Graphviz itself is skipped
    // where it is not installed.
    if (!have_dot())
        GTEST_SKIP() << "dot is not installed";
    dir.write_file("graph.dot", r.out);
    // Messages from dot go to a file so that a failure can show them.
    std::string command = "dot -Tsvg '" + (dir / "graph.dot") + "' -o '" + (dir / "graph.svg") + "' 2>'" + (dir / "dot.err") + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << winplat::testing::TempDir::read_file(dir / "dot.err");
    EXPECT_NE(winplat::testing::TempDir::read_file(dir / "graph.svg").find("<svg"), std::string::npos);
}

TEST_F(ReportTest, DotOfOneFileKeepsWhatItNeedsAndWhatNeedsIt)
{
    // LEDGCALC needs the kernel and is needed by LEDGER, which needs more.
    Result r = run("'--dot=c:\\ledger\\ledgcalc.dll' C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    DotGraph g = read_dot(r.out);
    // The other imports of LEDGER, such as DLGKIT, must stay out: files that need the chosen one
    // are shown, but not what else they need.
    EXPECT_EQ(g.edges, (std::multiset<std::string>{"C:\\LEDGER\\LEDGCALC.DLL -> C:\\WINDOWS\\SYSTEM\\KRNL386.EXE",
                                                   "C:\\LEDGER\\LEDGER.EXE -> C:\\LEDGER\\LEDGCALC.DLL"}));
    EXPECT_EQ(g.nodes.size(), 3u);
    // The heavier outline marks the file that was asked for.
    EXPECT_NE(g.nodes["C:\\LEDGER\\LEDGCALC.DLL"].find("penwidth=3"), std::string::npos);

    // SCANNER needs USER and all USER needs, and the missing SCANDRV; nothing needs it.
    r = run("'--dot=C:\\SCANNER\\SCANNER.EXE' C='" + (dir / "disk") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    g = read_dot(r.out);
    for (const char* node : {"SCANDRV", "C:\\WINDOWS\\SYSTEM\\USER.EXE", "C:\\WINDOWS\\SYSTEM\\VGA.DRV"})
        EXPECT_EQ(g.nodes.count(node), 1u) << node;
    // LEDGER must not appear just because it shares libraries with SCANNER: what is needed is
    // followed downwards, and not back up to its other users.
    EXPECT_EQ(g.nodes.count("C:\\LEDGER\\LEDGER.EXE"), 0u);
    // Neither end of this edge is SCANNER, so the walk has gone beyond its direct imports.
    EXPECT_EQ(g.edges.count("C:\\WINDOWS\\SYSTEM\\GDI.EXE -> C:\\WINDOWS\\SYSTEM\\VGA.DRV"), 1u);

    r = run("'--dot=C:\\NOPE.EXE' C='" + (dir / "disk") + "'");
    EXPECT_EQ(r.status, 2);
    // The scan runs before the name is looked up, so its progress text comes first on standard
    // error and is cut away here.
    EXPECT_EQ(r.err.substr(r.err.find("kelvane-report:")), "kelvane-report: no file C:\\NOPE.EXE in the inventory\n");
    EXPECT_TRUE(r.out.empty());
}

TEST_F(ReportTest, GeneratedTreeOfSixteenThousandRecords)
{
    ASSERT_EQ(winplat::testing::write_generated_tree(dir / "big", {16000, true, true}), 16000);
    Result whole = run("--dot C='" + (dir / "big") + "'");
    ASSERT_EQ(whole.status, 0) << whole.err;
    Result refs = run("--refs C='" + (dir / "big") + "'");
    ASSERT_EQ(refs.status, 0) << refs.err;
    std::vector<std::string> rows = lines_of(refs.out);
    // The header is row 0, so this index less one is the number of files, and the rows after it
    // are the pairs. With a header, 3 files, a blank line and 2 pairs there are 7 rows and the
    // index is 4: 4 - 1 files and 7 - 4 - 1 pairs.
    size_t blank = std::find(rows.begin(), rows.end(), "") - rows.begin();
    ASSERT_LT(blank, rows.size());
    DotGraph g = read_dot(whole.out);
    EXPECT_EQ(g.edges.size(), rows.size() - blank - 1);  // the engine keeps at most 16,384 pairs
    // Every file, and NOWHERE when a pair for it still fitted.
    bool nowhere = std::any_of(rows.begin() + blank, rows.end(),
                               [](const std::string& row) { return row.find("\t!NOWHERE") != std::string::npos; });
    // The node for NOWHERE is expected only if a pair names it, as the limit on pairs can cut off
    // every mention of it.
    EXPECT_EQ(g.nodes.size(), blank - 1 + (nowhere ? 1 : 0));

    // The System directory's LIB0.DLL has the higher version of its 21 copies.
    Result r = run("--duplicates C='" + (dir / "big") + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::string lib0 = line_starting(r.out, "LIB0.DLL\t");
    // Each copy is one field led by a tab, so 21 tabs are 21 copies.
    EXPECT_EQ(std::count(lib0.begin(), lib0.end(), '\t'), 21) << lib0;
    EXPECT_NE(lib0.find("\t* C:\\WINDOWS\\SYSTEM\\LIB0.DLL "), std::string::npos) << lib0;
    // One star in the whole line: the mark seen above is the only one.
    EXPECT_EQ(std::count(lib0.begin(), lib0.end(), '*'), 1) << lib0;

    // The whole graph asks for the grid layout; one library with the programs
    // that need it (those whose pairs the engine kept) stays in layers.
    Result lib3 = run("'--dot=C:\\WINDOWS\\SYSTEM\\LIB3.DLL' C='" + (dir / "big") + "'");
    ASSERT_EQ(lib3.status, 0) << lib3.err;
    // Makes sure that the smaller graph is still large enough to be a real trial of the layered
    // layout.
    EXPECT_GT(read_dot(lib3.out).edges.size(), 100u);
    EXPECT_NE(whole.out.find("\n  layout=osage;\n"), std::string::npos);
    EXPECT_EQ(lib3.out.find("layout="), std::string::npos);
    if (!have_dot())
        GTEST_SKIP() << "dot is not installed";
    for (const Result* graph : {&whole, &lib3}) {
        dir.write_file("graph.dot", graph->out);
        std::string command = "dot -Tsvg '" + (dir / "graph.dot") + "' -o '" + (dir / "graph.svg") + "' 2>'" +
                              (dir / "dot.err") + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << winplat::testing::TempDir::read_file(dir / "dot.err");
        std::string svg = winplat::testing::TempDir::read_file(dir / "graph.svg");
        size_t edges = 0;
        // Graphviz gives each edge it draws this class in the SVG, so counting the marks shows
        // whether the drawing holds all the edges of the text.
        for (size_t at = svg.find("class=\"edge\""); at != std::string::npos; at = svg.find("class=\"edge\"", at + 1))
            ++edges;
        EXPECT_EQ(edges, read_dot(graph->out).edges.size());
    }
}

}  // namespace
