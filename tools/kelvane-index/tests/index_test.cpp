// kelvane-index run as a program on small generated collections of floppy and
// CD images, each with a settings directory of its own.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "tests/images/collection.h"
#include "tests/images/disk_images.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"

namespace {

using winplat::testing::CollectionFacts;
using winplat::testing::CollectionShape;
using winplat::testing::TempDir;

using Result = winplat::testing::ToolRun;

// The rows of a query on a database, each row's values between tabs.
std::vector<std::string> select_rows(const std::string& db_path, const std::string& sql)
{
    // Stays empty when the database cannot be opened or the query cannot be prepared, for instance
    // because the table is not there yet. The test that polls a running add counts on this.
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    // Read-only, so that asking for a database that does not exist yet does not create it.
    if (sqlite3_open_v2(db_path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        // Waits up to 5 seconds for a lock to clear instead of giving up at once, since some tests
        // read while an add is writing.
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt* s = nullptr;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK) {
            while (sqlite3_step(s) == SQLITE_ROW) {
                std::string row;
                for (int i = 0; i < sqlite3_column_count(s); ++i) {
                    const unsigned char* t = sqlite3_column_text(s, i);
                    // An SQL null becomes the word NULL, which keeps it apart from an empty
                    // string.
                    row += (i ? "\t" : "") + (t ? std::string(reinterpret_cast<const char*>(t)) : "NULL");
                }
                rows.push_back(row);
            }
        }
        sqlite3_finalize(s);
    }
    // SQLite can hand out a handle even when opening fails, so it is closed on both paths.
    sqlite3_close(db);
    return rows;
}

// Everything a database holds, without its row ids, in one order.
std::vector<std::string> contents(const std::string& db_path)
{
    // The first column of each query is a letter for its table, so rows of different tables cannot
    // be mistaken for one another. Rows are tied to their source and files by path instead of by
    // id; with the sort at the end, two databases filled in a different order compare equal.
    std::vector<std::string> all;
    for (const char* sql :
         {"SELECT 'S', path, size, mtime, expand, outcome, reason, files FROM sources",
          "SELECT 'F', s.path, f.path, f.name, f.kind, f.module, f.refs, f.missing, f.size, f.date, f.version, "
          "f.description FROM files f JOIN sources s ON s.id = f.source",
          "SELECT 'R', s.path, a.path, b.path FROM refs r JOIN files a ON a.id = r.from_file "
          "JOIN files b ON b.id = r.to_file JOIN sources s ON s.id = a.source",
          "SELECT 'M', s.path, f.path, m.name FROM missing_names m JOIN files f ON f.id = m.file "
          "JOIN sources s ON s.id = f.source"}) {
        std::vector<std::string> rows = select_rows(db_path, sql);
        all.insert(all.end(), rows.begin(), rows.end());
    }
    std::sort(all.begin(), all.end());
    return all;
}

// Gives each test a temporary folder with a settings directory and an images folder. The tool is
// run from inside that folder, so tests can name databases and sources by relative paths, and
// these names come back unchanged in the messages they compare.
class IndexTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.make_dir("home");
        dir.make_dir("images");
    }

    // Writes a collection into images/ and a list of its images.
    void make_collection(const CollectionShape& shape)
    {
        std::string error;
        ASSERT_TRUE(winplat::testing::write_collection(dir / "images", shape, &facts, &error)) << error;
        std::string list;
        for (const std::string& s : facts.sources)
            list += s + "\n";
        // One source to a line, the form that --from-list reads.
        dir.write_file("list.txt", list);
    }

    Result run(const std::string& arguments) { return shell("'" KELVANE_INDEX_PATH "' " + arguments); }

    // Runs a shell command in the test's folder with the test's settings.
    Result shell(const std::string& line)
    {
        // Chained with &&, so the command does not run in some other folder when the cd fails.
        return winplat::testing::run_tool("cd '" + dir.path() + "' && export WINPLAT_HOME='" + (dir / "home") +
                                          "' && " + line);
    }

    // The full path, which is how sources appear in the output of a query however they were named
    // on the command line.
    std::string image(const std::string& name) { return dir / ("images/" + name); }

    TempDir dir;
    CollectionFacts facts;
};

// Six floppies (the fifth damaged), three CDs (the third cut off) and a ZIP
// with a member that leads out of it.
CollectionShape small_collection()
{
    // Makes 6 + 3 + 1 = 10 sources, of which two fail. The images are numbered from 0, so the
    // damaged fifth floppy is floppy0004.img and the cut-off third CD is cd02.iso.
    CollectionShape shape;
    shape.floppies = 6;
    shape.isos = 3;
    shape.damaged_every = 5;
    return shape;
}

TEST_F(IndexTest, QueriesAnswerWhatTheCollectionHolds)
{
    make_collection(small_collection());
    Result add = run("add db.sqlite images/*");
    // The exit status is 1 as soon as a source fails, though the other eight are stored.
    EXPECT_EQ(add.status, 1) << "two sources failed";
    // The 26 files are 9 and 6 on the two good CDs, 1 in the ZIP and 2 on each of the five good
    // floppies: 9 + 6 + 1 + 10.
    EXPECT_NE(add.err.find("10 sources: 8 indexed (26 files), 0 unchanged, 2 failed"), std::string::npos) << add.err;

    const std::string floppy1 = image("floppy0001.img"), floppy3 = image("floppy0003.img");
    const std::string cd0 = image("cd00.iso"), cd1 = image("cd01.iso");
    // The whole output is compared, so the header line and the order of the rows are tested too. A
    // module is found by its bare name as well as by a file name in small letters: flop3.dll finds
    // FLOP3. In the answer to needs, the provider is filled in where the module lies on the same
    // source, as on floppy 1, and left empty for the two CDs, which import FLOP1 without holding
    // it.
    struct Case {
        const char* query;
        std::string out;
    } cases[] = {
        {"provides LIB1", "source\tpath\tmodule\tversion\tdate\tsize\n" + cd1 +
                              "\tC:\\LIB1.DLL\tLIB1\t1.1.0.0\t1995-06-15 12:30:00\t432\n"},
        {"provides flop3.dll", "source\tpath\tmodule\tversion\tdate\tsize\n" + floppy3 +
                                   "\tC:\\FLOP3.DLL\tFLOP3\t\t1995-06-15 12:30:00\t212\n"},
        {"needs FLOP1", "source\tpath\tprovider\n" + cd0 + "\tC:\\APPS\\APP0\\PROG0_1.EXE\t\n" + cd1 +
                            "\tC:\\APPS\\APP1\\PROG1_3.EXE\t\n" + floppy1 + "\tC:\\PROG1.EXE\tC:\\FLOP1.DLL\n"},
        // LIB2 is on the cut-off CD, FLOP4 on the damaged floppy, NOWHERE0 nowhere.
        {"missing", "module\tsources\tfiles\nLIB2\t2\t2\nFLOP4\t1\t1\nNOWHERE0\t1\t1\n"},
        {"duplicates", "module\tversion\tsize\tdate\tsources\tnewest\n"
                       "COMMON\t1.0.0.0\t432\t1995-06-15 12:30:00\t1\t\n"
                       "COMMON\t1.1.0.0\t432\t1995-06-15 12:30:00\t1\t*\n"},
        {"provides NOSUCH", "source\tpath\tmodule\tversion\tdate\tsize\n"},
    };
    for (const Case& c : cases) {
        Result r = run(std::string("query db.sqlite ") + c.query);
        // A query that finds nothing is no error: NOSUCH gives the header alone and status 0.
        EXPECT_EQ(r.status, 0) << c.query << ": " << r.err;
        EXPECT_EQ(r.out, c.out) << c.query;
    }

    // The same three rows as in the table above, with the counts as bare numbers.
    Result json = run("query db.sqlite missing --json");
    EXPECT_EQ(json.out, "{\n  \"missing\": [\n"
                        "    {\"module\": \"LIB2\", \"sources\": 2, \"files\": 2},\n"
                        "    {\"module\": \"FLOP4\", \"sources\": 1, \"files\": 1},\n"
                        "    {\"module\": \"NOWHERE0\", \"sources\": 1, \"files\": 1}\n  ]\n}\n");
    json = run("query db.sqlite duplicates --json");
    EXPECT_NE(json.out.find("{\"module\": \"COMMON\", \"version\": \"1.1.0.0\", \"size\": 432, "
                            "\"date\": \"1995-06-15 12:30:00\", \"sources\": 1, \"newest\": true}"),
              std::string::npos)
        << json.out;
}

TEST_F(IndexTest, DamagedSourcesAreStoredWithTheirReason)
{
    make_collection(small_collection());
    // More executables than an inventory holds.
    std::string crowded = dir.make_dir("crowded");
    // 17 folders of 1000 empty files make 17,000 executables. Being empty, they add up to the size
    // 0 that the sources query shows for this folder.
    for (int d = 0; d < 17; ++d) {
        std::string folder = dir.make_dir("crowded/D" + std::to_string(d));
        for (int i = 0; i < 1000; ++i)
            dir.write_file("crowded/D" + std::to_string(d) + "/F" + std::to_string(i) + ".EXE", "");
    }
    // The pattern gives three CDs, and the floppy, the ZIP and the folder make six sources. The
    // name that does not exist is counted apart as not found. The three that succeed hold 9 + 6 +
    // 1 = 16 files.
    Result add = run("add db.sqlite images/*.iso images/floppy0004.img images/tools.zip crowded nosuch.img");
    EXPECT_EQ(add.status, 1);
    EXPECT_NE(add.err.find("kelvane-index: nosuch.img: No such file or directory\n"), std::string::npos) << add.err;
    EXPECT_NE(add.err.find("6 sources: 3 indexed (16 files), 0 unchanged, 3 failed, 1 not found"), std::string::npos)
        << add.err;

    // Damaged sources have rows of their own, with no files and the reason they failed. The ZIP is
    // noted rather than failed: its one good member is indexed, and the reason names the one left
    // out.
    Result sources = run("query db.sqlite sources");
    std::vector<std::string> expected = {
        "path\toutcome\tfiles\tsize\tmodified\texpand\treason",
        dir / "crowded\tfailed\t0\t0",
        image("cd00.iso") + "\tok\t9",
        image("cd01.iso") + "\tok\t6",
        image("cd02.iso") + "\tfailed\t0\t50000",
        image("floppy0004.img") + "\tfailed\t0\t163840",
        image("tools.zip") + "\tnoted\t1",
    };
    std::vector<std::string> reasons = {
        "reason", "Too many files", "", "",
        "damaged archive: Truncated input file (needed 57344 bytes, only 50000 available)",
        "boot sector: bytes per sector 0 is not 512, 1024, 2048 or 4096 at offset 11",
        "member ../ESCAPE.EXE is left out: its path is absolute or leads out of the archive",
    };
    // Walks through the output line by line, the header first, in step with the two lists above.
    size_t at = 0;
    for (size_t i = 0; i < expected.size(); ++i) {
        size_t end = sources.out.find('\n', at);
        ASSERT_NE(end, std::string::npos) << sources.out;
        std::string line = sources.out.substr(at, end - at);
        at = end + 1;
        // Compares the start of the line only, since the modification time further along differs
        // from run to run.
        EXPECT_EQ(line.rfind(expected[i], 0), 0u) << line;
        // The reason is the last column, so it is whatever follows the last tab; for a source
        // without one that is an empty string.
        EXPECT_EQ(line.substr(line.rfind('\t') + 1), reasons[i]) << line;
    }
}

TEST_F(IndexTest, AddAgainDoesOnlyWhatChanged)
{
    make_collection(small_collection());
    // Status 1 comes from the damaged floppy and the damaged CD, which are stored all the same.
    ASSERT_EQ(run("add db.sqlite --from-list list.txt").status, 1);
    std::vector<std::string> first = contents(dir / "db.sqlite");

    Result again = run("add db.sqlite --from-list list.txt");
    // The two failed sources are among the 10 unchanged: a failure is final as long as the size
    // and time stay the same, so it is not tried again and the status is 0.
    EXPECT_NE(again.err.find("10 sources: 0 indexed (0 files), 10 unchanged, 0 failed"), std::string::npos) << again.err;
    EXPECT_EQ(again.status, 0);

    // A new modification time is a new source; the old rows go.
    struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
    // UTIME_OMIT leaves the access time alone; the modification time becomes 1,000,000,000 seconds
    // after the epoch.
    ASSERT_EQ(utimensat(AT_FDCWD, image("floppy0002.img").c_str(), times, 0), 0);
    again = run("add db.sqlite --from-list list.txt --jobs 2");
    EXPECT_NE(again.err.find("10 sources: 1 indexed (2 files), 9 unchanged, 0 failed"), std::string::npos) << again.err;
    std::vector<std::string> second = contents(dir / "db.sqlite");
    // The floppy's contents are the same as before, so an equal number of rows shows that the new
    // ones replaced the old ones and were not added to them.
    ASSERT_EQ(second.size(), first.size());
    // Times are stored in nanoseconds: 1,000,000,000 seconds times 1,000,000,000 gives the 19
    // digits below.
    EXPECT_EQ(select_rows(dir / "db.sqlite", "SELECT mtime FROM sources WHERE path LIKE '%floppy0002.img'"),
              std::vector<std::string>{"1000000000000000000"});
    // The file counts kept with the sources must add up to the rows in files; rows left over from
    // the replaced floppy would break this.
    EXPECT_EQ(select_rows(dir / "db.sqlite", "SELECT count(*) FROM files"),
              select_rows(dir / "db.sqlite", "SELECT sum(files) FROM sources"));
}

TEST_F(IndexTest, ExpandShowsFilesCompressedForSetup)
{
    // An SZDD file carries the last letter of its original name, here E, so that LEDGER.EX_ can
    // become LEDGER.EXE again.
    dir.write_file("setup/LEDGER.EX_", winplat::testing::szdd_file("MZ not a Windows program", 'E'));
    ASSERT_EQ(run("add plain.sqlite setup").status, 0);
    ASSERT_EQ(run("add expanded.sqlite setup --expand").status, 0);
    // Without --expand the compressed file gives no row at all, though the folder is added without
    // error.
    EXPECT_EQ(select_rows(dir / "plain.sqlite", "SELECT path FROM files"), std::vector<std::string>{});
    // 24 is the length of the text once expanded, not the size of the compressed file on disk.
    EXPECT_EQ(select_rows(dir / "expanded.sqlite", "SELECT path, size FROM files"),
              std::vector<std::string>{"C:\\LEDGER.EXE\t24"});
    // The option is stored with the source, so the database shows how its files were read.
    EXPECT_EQ(select_rows(dir / "expanded.sqlite", "SELECT expand FROM sources"), std::vector<std::string>{"1"});
}

TEST_F(IndexTest, AKilledRunLeavesWholeSourcesAndTheNextAddCompletesIt)
{
    CollectionShape shape;
    shape.floppies = 400;
    shape.isos = 4;
    make_collection(shape);
    const std::string db = dir / "db.sqlite";

    // Started by fork and exec instead of through the shell, so that pid is the tool itself and
    // the signal below does not go to a shell around it.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Does by hand what shell() does for the other tests. There is no cd here, so the paths
        // passed below are full ones.
        setenv("WINPLAT_HOME", (dir / "home").c_str(), 1);
        freopen("/dev/null", "w", stderr);
        // A single job keeps the run slow enough to be caught half-way.
        execl(KELVANE_INDEX_PATH, "kelvane-index", "add", db.c_str(), "--from-list", (dir / "list.txt").c_str(),
              "--jobs", "1", nullptr);
        // Reached only when exec fails. _exit leaves the child at once, without running the exit
        // handlers it shares with the test program.
        _exit(127);
    }
    // Killed once some sources are stored, long before all are.
    size_t stored = 0;
    // Polls every 2 milliseconds, at most 2000 times, until 40 sources are stored.
    for (int i = 0; i < 2000 && stored < 40; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::vector<std::string> count = select_rows(db, "SELECT count(*) FROM sources");
        // No row means that the database or its table does not exist yet, which counts as nothing
        // stored.
        stored = count.empty() ? 0 : std::stoul(count[0]);
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    // A run that finished before the signal came would make the checks below prove nothing, so the
    // test stops here in that case.
    ASSERT_TRUE(WIFSIGNALED(status)) << "the run ended before it was killed";
    ASSERT_GE(stored, 40u);

    // SIGKILL leaves the tool no chance to tidy up, so what is on disk must be sound as it stands.
    EXPECT_EQ(select_rows(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    std::vector<std::string> partial = select_rows(db, "SELECT count(*) FROM sources");
    ASSERT_EQ(partial.size(), 1u);
    EXPECT_LT(std::stoul(partial[0]), facts.sources.size());

    // The total covers the whole list, both the sources stored before the kill and those added
    // now. The exit status may be 0 or 1, depending on whether the damaged sources were stored
    // before the kill.
    Result again = run("add db.sqlite --from-list list.txt");
    EXPECT_NE(again.err.find(std::to_string(facts.sources.size()) + " sources: "), std::string::npos) << again.err;
    EXPECT_EQ(select_rows(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
    EXPECT_EQ(select_rows(db, "PRAGMA foreign_key_check"), std::vector<std::string>{});
    // Both counts must equal the length of the list: no source is lost and none is stored twice.
    EXPECT_EQ(select_rows(db, "SELECT count(*), count(DISTINCT path) FROM sources"),
              std::vector<std::string>{std::to_string(facts.sources.size()) + "\t" +
                                       std::to_string(facts.sources.size())});
    EXPECT_EQ(select_rows(db, "SELECT count(*) FROM files"), select_rows(db, "SELECT sum(files) FROM sources"));

    // An unbroken run over the same list is the measure: the database completed in two runs must
    // hold the same rows.
    ASSERT_EQ(run("add whole.sqlite --from-list list.txt").status, 1);
    EXPECT_EQ(contents(db), contents(dir / "whole.sqlite"));
}

// The workers of a process, read from /proc.
std::vector<pid_t> children_of(pid_t pid)
{
    // Linux lists here the children started by the process's main thread, as numbers with a space
    // between them.
    std::string text = TempDir::read_file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(' ', at);
        if (end == std::string::npos)
            end = text.size();
        // Skips the empty piece that two spaces in a row would give, which std::stol would throw
        // on.
        if (end > at)
            children.push_back(static_cast<pid_t>(std::stol(text.substr(at, end - at))));
        at = end + 1;
    }
    return children;
}

TEST_F(IndexTest, AKilledWorkerLeavesItsSourceToTheNextAdd)
{
    // Nothing in this collection is damaged, so 300 + 2 = 302 sources should come out ok, and a
    // failure can only come from the kills below.
    CollectionShape shape;
    shape.floppies = 300;
    shape.isos = 2;
    shape.damaged_every = 0;
    shape.damaged_iso = false;
    shape.climbing_zip = false;
    make_collection(shape);
    const std::string db = dir / "db.sqlite";

    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("WINPLAT_HOME", (dir / "home").c_str(), 1);
        // Keeps the messages in a file, as the test reads them after the run has ended.
        freopen((dir / "err").c_str(), "w", stderr);
        execl(KELVANE_INDEX_PATH, "kelvane-index", "add", db.c_str(), "--from-list", (dir / "list.txt").c_str(),
              "--jobs", "1", nullptr);
        _exit(127);
    }
    // Every worker seen for a while is killed.
    int killed = 0;
    // Looks for workers about every millisecond, for at most 200 rounds. The limit of five is
    // checked between rounds, not between kills.
    for (int i = 0; i < 200 && killed < 5; ++i) {
        // kill also succeeds on a worker that has ended but has not been waited for yet, so killed
        // may exceed the number of sources cut short. The checks further down therefore use the
        // interrupted rows and need killed only to be above zero.
        for (pid_t worker : children_of(pid))
            killed += kill(worker, SIGKILL) == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_GT(killed, 0);
    // The parent must outlive its workers, finish the list and report the loss by exit status 1,
    // not die or hang with them.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << "a source failed";

    std::vector<std::string> interrupted =
        select_rows(db, "SELECT reason, files FROM sources WHERE outcome = 'interrupted'");
    ASSERT_FALSE(interrupted.empty()) << TempDir::read_file(dir / "err");
    // Nothing of a cut-off source is kept: the row has the reason and 0 files.
    for (const std::string& row : interrupted)
        EXPECT_EQ(row, "the worker ended by signal 9 (Killed)\t0");
    EXPECT_NE(TempDir::read_file(dir / "err").find(": the worker ended by signal 9 (Killed)\n"), std::string::npos);

    Result again = run("add db.sqlite --from-list list.txt");
    EXPECT_EQ(again.status, 0) << again.err;
    // As many sources are indexed as were interrupted, so the finished ones are not read again,
    // while an interrupted one is retried though its size and time are unchanged.
    EXPECT_NE(again.err.find("302 sources: " + std::to_string(interrupted.size()) + " indexed"), std::string::npos)
        << again.err;
    // One group with 302 in it means that no interrupted row is left beside the new ones.
    EXPECT_EQ(select_rows(db, "SELECT outcome, count(*) FROM sources GROUP BY outcome"),
              std::vector<std::string>{"ok\t302"});
}

TEST_F(IndexTest, ShardsRunThroughParallelMergeIntoOneRun)
{
    // The shell's command -v fails when the program is not on the path; the test is then skipped,
    // not failed.
    if (std::system("command -v parallel >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "GNU parallel is not installed";
    CollectionShape shape;
    shape.floppies = 60;
    shape.isos = 6;
    make_collection(shape);
    // The reference for the merges below: the same list added in one run, without shards.
    ASSERT_EQ(run("add whole.sqlite --from-list list.txt").status, 1);

    // parallel puts 1 to 4 in place of {}, giving four runs at once. They read the same list, but
    // each writes to a database of its own.
    Result shards = shell("parallel --will-cite '" KELVANE_INDEX_PATH
                        "' add shard{}.sqlite --from-list list.txt --shard {}/4 --jobs 2 ::: 1 2 3 4");
    // parallel exits with the number of jobs that failed, so 1 means that exactly one of the four
    // shards had a failing source.
    EXPECT_EQ(shards.status, 1) << "one shard holds the damaged CD: " << shards.err;
    std::vector<std::string> counts;
    for (int k = 1; k <= 4; ++k) {
        std::vector<std::string> n = select_rows(dir / ("shard" + std::to_string(k) + ".sqlite"),
                                                 "SELECT count(*) FROM sources");
        ASSERT_EQ(n.size(), 1u);
        // The shards are cut by a hash of the name, so they need not be of equal size, but none
        // may be empty here.
        EXPECT_GT(std::stoul(n[0]), 0u) << "shard " << k << " is empty";
    }
    Result merge = run("merge merged.sqlite shard1.sqlite shard2.sqlite shard3.sqlite shard4.sqlite");
    ASSERT_EQ(merge.status, 0) << merge.err;
    // The shards do not overlap: their sources add up to the whole list, and there is no duplicate
    // to drop.
    EXPECT_EQ(merge.err, "kelvane-index: merged.sqlite: " + std::to_string(facts.sources.size()) +
                             " sources merged, 0 kept once\n");
    std::vector<std::string> whole = contents(dir / "whole.sqlite");
    EXPECT_EQ(contents(dir / "merged.sqlite"), whole);

    // A source in two inputs is kept once.
    merge = run("merge again.sqlite whole.sqlite shard2.sqlite");
    ASSERT_EQ(merge.status, 0) << merge.err;
    // All of shard 2 is in whole.sqlite already, so merging it in must change nothing.
    EXPECT_EQ(contents(dir / "again.sqlite"), whole);
}

TEST_F(IndexTest, ADatabaseOfAnotherSchemaIsRefused)
{
    dir.write_file("floppy/README.TXT", "");
    ASSERT_EQ(run("add db.sqlite floppy").status, 0);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "db.sqlite").c_str(), &db), SQLITE_OK);
    // The schema version is kept in SQLite's user_version, so setting that is enough to make the
    // database look like one of another schema.
    ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 7", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    // SQLite takes an empty file for an empty database. With a table of its own and user_version
    // left at its default of 0, it stands for a database that some other program made.
    dir.write_file("notindex.sqlite", "");
    ASSERT_EQ(sqlite3_open((dir / "notindex.sqlite").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "CREATE TABLE t (x)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);

    // The same message is expected from all three commands; for merge it names the input that was
    // refused, not the output.
    const std::string refused = "kelvane-index: db.sqlite: schema version 7; this kelvane-index reads schema version 1\n";
    for (const char* command : {"query db.sqlite sources", "add db.sqlite floppy", "merge out.sqlite db.sqlite"}) {
        Result r = run(command);
        EXPECT_EQ(r.status, 1) << command;
        EXPECT_EQ(r.err, refused) << command;
        // Nothing may reach standard output before the version has been checked.
        EXPECT_EQ(r.out, "") << command;
    }
    Result r = run("query notindex.sqlite sources");
    EXPECT_EQ(r.err, "kelvane-index: notindex.sqlite: not a collection index (schema version 0); "
                     "this kelvane-index reads schema version 1\n");
    // A missing file gets a message of its own, apart from that for a file of the wrong kind.
    r = run("query nothere.sqlite sources");
    EXPECT_EQ(r.err, "kelvane-index: nothere.sqlite: no such database\n");
    // The refused add has left the one stored source as it was.
    EXPECT_EQ(select_rows(dir / "db.sqlite", "SELECT count(*) FROM sources"), std::vector<std::string>{"1"});
}

// A collection kept on a read-only disk (or in files the user may not write)
// is still queried and merged from. As root the permission bits bind only
// once the capabilities that override them are out of the bounding set.
TEST_F(IndexTest, ADatabaseThatCannotBeWrittenIsStillQueriedAndMerged)
{
    dir.write_file("floppy/README.TXT", "");
    dir.make_dir("ro");
    ASSERT_EQ(run("add ro/db.sqlite floppy").status, 0);
    ASSERT_EQ(chmod((dir / "ro/db.sqlite").c_str(), 0444), 0);
    // Without write permission on the folder SQLite cannot create its journal or other side files
    // there, which is a harder case than a read-only file alone. The database has to be made
    // before this.
    ASSERT_EQ(chmod((dir / "ro").c_str(), 0555), 0);
    const std::string bound = geteuid() == 0 ? "setpriv --bounding-set=-dac_override,-dac_read_search " : "";
    // Tries a write in the folder first, to learn whether the permission bits hold for this user
    // on this system.
    Result probe = shell(bound + "touch ro/probe");
    // As root, a failure with some other message means that setpriv itself did not work, which
    // proves nothing about the bits. The first letter is left out so that both spellings match.
    if (probe.status == 0 || (geteuid() == 0 && probe.err.find("ermission denied") == std::string::npos)) {
        // Gives the folder its write permission back before leaving, as its contents could not be
        // deleted without it.
        chmod((dir / "ro").c_str(), 0755);
        GTEST_SKIP() << "the permission bits do not bind here: " << probe.err;
    }

    Result r = shell(bound + "'" KELVANE_INDEX_PATH "' query ro/db.sqlite sources");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("floppy\tok"), std::string::npos) << r.out;
    // The output goes to the writable folder above, so that the input is the one thing that cannot
    // be written.
    r = shell(bound + "'" KELVANE_INDEX_PATH "' merge out.sqlite ro/db.sqlite");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(select_rows(dir / "out.sqlite", "SELECT count(*) FROM sources"), std::vector<std::string>{"1"});
    // Needed again on this path, for the same reason as before the skip.
    ASSERT_EQ(chmod((dir / "ro").c_str(), 0755), 0);
}

TEST_F(IndexTest, BadArgumentsGiveTheUsage)
{
    for (const char* arguments : {"", "add", "add db.sqlite --shard 5/4", "add db.sqlite --shard 0/4",
                                  "add db.sqlite --jobs 0", "query db.sqlite", "query db.sqlite provides",
                                  "query db.sqlite everything", "merge out.sqlite", "frobnicate"}) {
        Result r = run(arguments);
        // Status 2 sets a wrong call apart from status 1, which stands for sources that failed or
        // a database that was refused.
        EXPECT_EQ(r.status, 2) << arguments;
        // rfind with position 0 looks at the start of the text alone, so the usage must be the
        // first thing printed.
        EXPECT_EQ(r.err.rfind("usage: kelvane-index add", 0), 0u) << arguments;
    }
    // A list that cannot be read is an error, not an empty list.
    dir.make_dir("folder");
    // A folder can be opened like a file on Linux and fails only when it is read, so it tests the
    // check on reading, while the missing file tests the one on opening.
    for (const char* list : {"nolist.txt", "folder"}) {
        Result r = run(std::string("add db.sqlite --from-list ") + list);
        EXPECT_EQ(r.status, 2) << list;
        // The exact text is compared: the reason stands alone here, without the usage after it.
        EXPECT_EQ(r.err, std::string("kelvane-index: ") + list +
                             (std::string(list) == "folder" ? ": Is a directory\n" : ": No such file or directory\n"));
    }
}

}  // namespace
