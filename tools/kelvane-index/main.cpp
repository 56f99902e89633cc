// kelvane-index add DB SOURCE... [--jobs N] [--expand] [--shard K/N] [--from-list FILE]
// kelvane-index query DB provides MODULE|needs MODULE|missing|duplicates|sources [--json]
// kelvane-index merge OUT DB...
//
// A collection index: many disk images, archives and folders, each
// inventoried on its own as drive C: by Kelvane's engine, as kelvane-report
// inventories it, into one SQLite database, and the questions that cross
// them asked of it.
#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <windows.h>

#include "common/standard_options.h"
#include "index_db.h"
#include "source_list.h"
#include "worker_pool.h"

namespace {

using namespace kelvane_index;

// A macro and not a constant, so that the compiler can join it with the literals that follow it in
// kAbout; usage() prints the same text alone.
#define KELVANE_INDEX_USAGE                                                                          \
    "usage: kelvane-index add DB.sqlite SOURCE... [--jobs N] [--expand] [--shard K/N]\n"             \
    "                         [--from-list FILE]\n"                                                  \
    "       kelvane-index query DB.sqlite provides MODULE | needs MODULE | missing | duplicates\n"   \
    "                         | sources [--json]\n"                                                  \
    "       kelvane-index merge OUT.sqlite DB.sqlite...\n"

constexpr winplat_tools::ToolAbout kAbout = {
    "kelvane-index",
    KELVANE_INDEX_USAGE
    "Keeps Kelvane's inventories of many disk images, archives and folders in one database.\n"
    "\n"
    "  add                each SOURCE inventoried on its own as drive C:, stored with its path,\n"
    "                     size, modification time and outcome; a source stored with the same\n"
    "                     size and time is skipped\n"
    "  --jobs N           sources inventoried at once (default: the number of processors)\n"
    "  --expand           show files compressed for setup under their expanded names\n"
    "  --shard K/N        take only the sources whose name hashes to shard K of 1..N\n"
    "  --from-list FILE   read more sources from FILE, one a line ('-': standard input)\n"
    "  query provides M   the sources and files that provide module M, with version and date\n"
    "  query needs M      the files that import module M\n"
    "  query missing      the modules imported somewhere and provided nowhere in the collection\n"
    "  query duplicates   the modules found in more than one build, the newest marked\n"
    "  query sources      each source with its outcome\n"
    "  --json             print one JSON document instead of tab-separated rows\n"
    "  merge              one database from several; a source in two is kept once, the newer\n"
    "  --help             print this text\n"
    "  --version          print the version\n"};

int usage()
{
    // Goes to standard error, so that it never mixes with a query's rows on standard output. The 2
    // equals kExitUsage, so a command can return this call directly.
    std::fputs(KELVANE_INDEX_USAGE, stderr);
    return 2;
}

// Exits of the commands.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;  // a source failed or was not found, or the database cannot be used
constexpr int kExitUsage = 2;

// Takes a whole decimal number from 1 to 4096 and leaves *n alone otherwise. For "8x" end stops at
// the x and the text is refused; an empty text fails the first test, and a number too large for
// long comes back as LONG_MAX, which the range refuses.
bool parse_count(const char* text, int* n)
{
    char* end = nullptr;
    long v = std::strtol(text, &end, 10);
    if (!*text || *end || v < 1 || v > 4096)
        return false;
    *n = static_cast<int>(v);
    return true;
}

// The processors this process may run on (a batch scheduler may give it
// fewer than the machine has).
int default_jobs()
{
    cpu_set_t set;
    // The call fails when the kernel's processor mask is larger than cpu_set_t; the count of
    // processors online is used then, and 1 if that is unknown too.
    if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0)
        return CPU_COUNT(&set);
    long n = sysconf(_SC_NPROCESSORS_ONLN);
    return n > 0 ? static_cast<int>(n) : 1;
}

// Puts a comma wherever a multiple of three digits is left: 1234567 has six left at index 1 and
// three at index 4, giving 1,234,567. The test of i keeps 123456 from starting with a comma.
// Expects n of zero or more, as a sign would count as a digit.
std::string grouped(int64_t n)
{
    std::string digits = std::to_string(n);
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

// The progress line of an add on a terminal: sources done of all, files, rate, errors.
class Progress {
public:
    Progress(size_t total, bool terminal) : total_(total), terminal_(terminal), start_(Clock::now()) {}

    void done(size_t files, bool failed)
    {
        ++done_;
        files_ += static_cast<int64_t>(files);
        errors_ += failed;
        auto now = Clock::now();
        // Redraws are held more than 100 ms apart, so that many quick sources do not flood the
        // terminal. The last source is drawn regardless, or the line would stop short of the
        // total.
        if (terminal_ && (now - drawn_ > std::chrono::milliseconds(100) || done_ == total_)) {
            drawn_ = now;
            draw();
        }
    }

    // Writes a line above the progress line.
    void say(const std::string& line)
    {
        // Overwrites the progress line with width_ spaces, or its end would show behind a shorter
        // message. A width_ of 0 means that no line has been drawn yet.
        if (terminal_ && width_)
            std::fprintf(stderr, "\r%*s\r", static_cast<int>(width_), "");
        std::fprintf(stderr, "%s\n", line.c_str());
        if (terminal_ && width_)
            draw();
    }

    void end()
    {
        // The progress line carries no newline, so without this one the summary would continue on
        // it.
        if (terminal_ && width_)
            std::fprintf(stderr, "\n");
    }

    double seconds() const { return std::chrono::duration<double>(Clock::now() - start_).count(); }
    int64_t files() const { return files_; }

private:
    using Clock = std::chrono::steady_clock;

    void draw()
    {
        double s = seconds();
        char rate[32];
        std::snprintf(rate, sizeof rate, "%.1f", s > 0 ? done_ / s : 0.0);
        std::string line = "kelvane-index: " + grouped(static_cast<int64_t>(done_)) + "/" +
                           grouped(static_cast<int64_t>(total_)) + " sources, " + grouped(files_) + " files, " +
                           rate + " sources/s, " + grouped(errors_) + (errors_ == 1 ? " error" : " errors");
        // A shorter line would leave the end of the longer one on screen, so it is filled with
        // spaces: 60 characters after 62 get two. width_ keeps the unpadded length, since the
        // spaces leave nothing to wipe.
        std::string padded = line;
        if (padded.size() < width_)
            padded += std::string(width_ - padded.size(), ' ');
        width_ = line.size();
        std::fprintf(stderr, "\r%s", padded.c_str());
        std::fflush(stderr);
    }

    size_t total_;
    bool terminal_;
    Clock::time_point start_;
    // Starts at the clock's epoch, so the first done() normally draws without waiting.
    Clock::time_point drawn_{};
    size_t done_ = 0;
    int64_t files_ = 0;
    int64_t errors_ = 0;
    size_t width_ = 0;
};

// Reads the options, picks the sources that need work and gives them to the workers, whose results
// the callback stores one by one. A bad option or an unreadable list ends it before the database
// is opened, so a mistyped command creates none.
int run_add(int argc, char** argv)
{
    std::string db_path;
    std::vector<std::string> names;
    int jobs = default_jobs();
    bool expand = false;
    // A shard_n of 0 means that no shard was asked for; the option itself accepts only 1 <= K <=
    // N.
    int shard_k = 0, shard_n = 0;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // An option that lacks its value fails this test and falls through to the branch for
        // unknown options, which prints the usage.
        if (a == "--jobs" && i + 1 < argc) {
            if (!parse_count(argv[++i], &jobs))
                return usage();
        } else if (a == "--expand") {
            expand = true;
        } else if (a == "--shard" && i + 1 < argc) {
            if (std::sscanf(argv[++i], "%d/%d", &shard_k, &shard_n) != 2 || shard_n < 1 || shard_k < 1 ||
                shard_k > shard_n)
                return usage();
        } else if (a == "--from-list" && i + 1 < argc) {
            std::string error;
            // Names from a list are not examined as options, so a source whose name begins with a
            // dash can be given this way.
            if (!read_source_list(argv[++i], &names, &error)) {
                std::fprintf(stderr, "kelvane-index: %s\n", error.c_str());
                return kExitUsage;
            }
        } else if (a.size() > 1 && a[0] == '-' && a != "-") {
            return usage();
        } else if (db_path.empty()) {
            // The first bare word is the database and later ones are sources, wherever the options
            // stand between them.
            db_path = a;
        } else {
            names.push_back(a);
        }
    }
    if (db_path.empty())
        return usage();

    IndexDb db;
    std::string error;
    if (!db.open(db_path, IndexDb::Open::kCreate, &error)) {
        std::fprintf(stderr, "kelvane-index: %s\n", error.c_str());
        return kExitFailed;
    }
    std::map<std::string, StoredSource> stored = db.sources(&error);
    // An empty map is also what a new database gives, so a failure shows only in the error text.
    if (!error.empty()) {
        std::fprintf(stderr, "kelvane-index: %s: %s\n", db_path.c_str(), error.c_str());
        return kExitFailed;
    }

    // The sources of this shard, each once, less those stored unchanged.
    std::vector<Source> todo;
    std::set<std::string> seen;
    size_t not_found = 0, unchanged = 0;
    for (const std::string& name : names) {
        // The shard is chosen by the name as given, before the disk is touched. Runs that share a
        // collection must therefore spell each name alike, or a source may fall to two shards or
        // to none.
        if (shard_n && !in_shard(name, shard_k, shard_n))
            continue;
        Source source;
        if (!stamp_source(name, expand, &source, &error)) {
            std::fprintf(stderr, "kelvane-index: %s: %s\n", name.c_str(), error.c_str());
            ++not_found;
            continue;
        }
        // Compares resolved paths, so a source named both directly and through a symbolic link is
        // taken once, under the first name.
        if (!seen.insert(source.path).second)
            continue;
        auto at = stored.find(source.path);
        // An interrupted source is tried again even with an equal stamp. One stored as failed is
        // skipped like any other until its size, time or expand setting changes.
        if (at != stored.end() && at->second.stamp.size == source.stamp.size &&
            at->second.stamp.mtime_ns == source.stamp.mtime_ns && at->second.stamp.expand == source.stamp.expand &&
            at->second.outcome != outcome_name(Outcome::kInterrupted)) {
            ++unchanged;
            continue;
        }
        todo.push_back(std::move(source));
    }

    // Workers start from here (or fork from here: nothing of the engine has
    // run in this process, so each starts from the platform's first state).
    setenv("WINPLAT_BACKEND", "headless", 1);
    // A worker that starts after this process ended sees another parent.
    setenv("KELVANE_INDEX_PARENT", std::to_string(getpid()).c_str(), 1);
    // KELVANE_INDEX_WORKER=fork or =exec starts the workers otherwise, for measuring.
    const char* start_env = std::getenv("KELVANE_INDEX_WORKER");
    // A std::string cannot be made from a null pointer, so an unset variable becomes an empty
    // name; that, like any unknown name, selects kSpawn.
    std::string start_name = start_env ? start_env : "";
    WorkerStart start = start_name == "fork"   ? WorkerStart::kFork
                        : start_name == "exec" ? WorkerStart::kExec
                                               : WorkerStart::kSpawn;
    Progress progress(todo.size(), isatty(STDERR_FILENO));
    size_t indexed = 0, failed = 0, unwritten = 0;
    // The callback changes the database, the counters and the progress line without a lock, so it
    // must not run on two threads at once.
    run_workers(todo, jobs, start, [&](const Source& source, const SourceResult& result) {
        std::string write_error;
        // Failed and interrupted results are stored too, which is how the next run knows of them.
        // A result that cannot be stored counts only as unwritten, so each result enters one of
        // the three counters.
        if (!db.write_source(source.path, source.stamp, result, &write_error)) {
            ++unwritten;
            progress.say("kelvane-index: " + source.given + ": not stored: " + write_error);
        } else if (result.outcome == Outcome::kFailed || result.outcome == Outcome::kInterrupted) {
            ++failed;
            std::string reason = result.reason;
            // A reason can hold several lines, such as an error followed by the drive's notes;
            // joining them with semicolons keeps one message to a line.
            for (char& c : reason)
                c = c == '\n' ? ';' : c;
            progress.say("kelvane-index: " + source.given + ": " + reason);
        } else {
            ++indexed;
        }
        progress.done(result.files.size(),
                      result.outcome == Outcome::kFailed || result.outcome == Outcome::kInterrupted);
    });
    progress.end();

    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f", progress.seconds());
    // Sources not found stay out of the total: 5 indexed, 1 failed and 2 unchanged give 8 sources,
    // however many were missing. Repeated names and those of other shards are not counted at all.
    std::string summary = "kelvane-index: " + grouped(static_cast<int64_t>(indexed + failed + unwritten + unchanged)) +
                          " sources: " + grouped(static_cast<int64_t>(indexed)) + " indexed (" +
                          grouped(progress.files()) + " files), " + grouped(static_cast<int64_t>(unchanged)) +
                          " unchanged, " + grouped(static_cast<int64_t>(failed)) + " failed";
    if (unwritten)
        summary += ", " + grouped(static_cast<int64_t>(unwritten)) + " not stored";
    if (not_found)
        summary += ", " + grouped(static_cast<int64_t>(not_found)) + " not found";
    std::fprintf(stderr, "%s, in %s s\n", summary.c_str(), seconds);
    // Unchanged sources do not affect the exit, even those stored as failed by an earlier run.
    return failed || unwritten || not_found ? kExitFailed : kExitOk;
}

// Gathers the bare words first, so --json may stand anywhere after the command; words[0] is then
// the database, words[1] the query and words[2] its module.
int run_query(int argc, char** argv)
{
    std::vector<std::string> words;
    bool json = false;
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--json")
            json = true;
        else if (a.size() > 1 && a[0] == '-')
            return usage();
        else
            words.push_back(a);
    }
    if (words.size() < 2)
        return usage();
    const std::string& what = words[1];
    bool with_module = what == "provides" || what == "needs";
    // Each query takes an exact number of words: "needs" without a module and "missing" with one
    // both end in the usage.
    if (words.size() != (with_module ? 3u : 2u) ||
        !(with_module || what == "missing" || what == "duplicates" || what == "sources"))
        return usage();

    IndexDb db;
    std::string error;
    if (!db.open(words[0], IndexDb::Open::kRead, &error)) {
        std::fprintf(stderr, "kelvane-index: %s\n", error.c_str());
        return kExitFailed;
    }
    Table table;
    // The last branch can only be "sources", since the test above has refused every other name.
    bool ok = what == "provides"     ? db.provides(words[2], &table, &error)
              : what == "needs"      ? db.needs(words[2], &table, &error)
              : what == "missing"    ? db.missing(&table, &error)
              : what == "duplicates" ? db.duplicates(&table, &error)
                                     : db.outcomes(&table, &error);
    if (!ok) {
        std::fprintf(stderr, "kelvane-index: %s: %s\n", words[0].c_str(), error.c_str());
        return kExitFailed;
    }
    std::string out = json ? format_json(what, table) : format_table(table);
    std::fwrite(out.data(), 1, out.size(), stdout);
    return kExitOk;
}

// Copies sources from each input into OUT, which may already hold some; those take part in the
// comparison like the ones copied during this run.
int run_merge(int argc, char** argv)
{
    // The program, the command, OUT and at least one input make four arguments.
    if (argc < 4)
        return usage();
    for (int i = 2; i < argc; ++i) {
        if (argv[i][0] == '-')
            return usage();
    }
    IndexDb out;
    std::string error;
    if (!out.open(argv[2], IndexDb::Open::kCreate, &error)) {
        std::fprintf(stderr, "kelvane-index: %s\n", error.c_str());
        return kExitFailed;
    }
    std::map<std::string, StoredSource> kept = out.sources(&error);
    if (!error.empty()) {
        std::fprintf(stderr, "kelvane-index: %s: %s\n", argv[2], error.c_str());
        return kExitFailed;
    }
    size_t copied = 0, duplicate = 0;
    for (int i = 3; i < argc; ++i) {
        IndexDb in;
        if (!in.open(argv[i], IndexDb::Open::kRead, &error)) {
            std::fprintf(stderr, "kelvane-index: %s\n", error.c_str());
            return kExitFailed;
        }
        std::map<std::string, StoredSource> sources = in.sources(&error);
        if (!error.empty()) {
            std::fprintf(stderr, "kelvane-index: %s: %s\n", argv[i], error.c_str());
            return kExitFailed;
        }
        for (const auto& [path, source] : sources) {
            // Of a source in two databases, the one of the later modification
            // time is kept; of equal times the first.
            auto at = kept.find(path);
            // With 200 kept, another 200 is dropped as a duplicate and a 300 replaces it. Size and
            // outcome play no part.
            if (at != kept.end() && at->second.stamp.mtime_ns >= source.stamp.mtime_ns) {
                ++duplicate;
                continue;
            }
            SourceResult result;
            // An id is valid only in the database it was read from, so the source is read by id
            // from the input but written by path. A failure here leaves the sources merged so far
            // in OUT.
            if (!in.read_source(source.id, &result, &error) || !out.write_source(path, source.stamp, result, &error)) {
                std::fprintf(stderr, "kelvane-index: %s: %s: %s\n", argv[i], path.c_str(), error.c_str());
                return kExitFailed;
            }
            // Later inputs must compare with the copy now in OUT. The id stored here is still the
            // input's, so only the stamp may be used from kept.
            kept[path] = source;
            ++copied;
        }
    }
    std::fprintf(stderr, "kelvane-index: %s: %zu sources merged, %zu kept once\n", argv[2], copied, duplicate);
    return kExitOk;
}

}  // namespace

int main(int argc, char** argv)
{
    // Comes before the count of arguments is tested, as a standard option needs no command.
    if (winplat_tools::answer_standard_option(argc, argv, kAbout))
        return 0;
    if (argc < 2)
        return usage();
    std::string command = argv[1];
    if (command == "add")
        return run_add(argc, argv);
    if (command == "query")
        return run_query(argc, argv);
    if (command == "merge")
        return run_merge(argc, argv);
    // A worker started as a program of its own writes one source's result on
    // standard output.
    if (command == "--inventory" && (argc == 3 || (argc == 4 && std::strcmp(argv[3], "--expand") == 0))) {
        // Ends with the run that started it, as a forked worker does.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // The death signal covers only a parent that ends after prctl was called. One that ended
        // earlier shows as a different parent id, so the check must follow the call. Without the
        // variable there is nothing to compare and the check is skipped.
        const char* parent = std::getenv("KELVANE_INDEX_PARENT");
        if (parent && std::atol(parent) != static_cast<long>(getppid()))
            return 1;
        setenv("WINPLAT_BACKEND", "headless", 1);
        // The result itself travels on standard output, so nothing else in this mode may print
        // there.
        return inventory_to(STDOUT_FILENO, argv[2], argc == 4 ? winplat::host::Expand::kYes : winplat::host::Expand::kNo);
    }
    return usage();
}
