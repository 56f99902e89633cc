// kelvane-report on the generated tree of 16,000 records (tests/generated_tree.h,
// with version resources and 20 older copies of LIB0.DLL), run as a user runs
// it: the whole command, scan and screening included, with its output thrown
// away. The plain inventory is the base the other outputs add to.
//
//   build-*/tools/kelvane-report/kelvane_report_bench
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/generated_tree.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kRecords = 16000;

struct Tree {
    winplat::testing::TempDir home;
    winplat::testing::TempDir drive;
    int records = winplat::testing::write_generated_tree(drive.path(), {kRecords, true, true});
};

Tree& tree()
{
    static Tree t;
    return t;
}

void BM_Report(benchmark::State& state, const char* arguments)
{
    Tree& t = tree();
    if (t.records != kRecords) {
        state.SkipWithError(("the tree has " + std::to_string(t.records) + " records").c_str());
        return;
    }
    const std::string command = "WINPLAT_HOME='" + t.home.path() + "' '" KELVANE_REPORT_PATH "' " + arguments +
                                " C='" + t.drive.path() + "' >/dev/null 2>&1";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) {
            state.SkipWithError(("failed: " + command).c_str());
            return;
        }
    }
    state.counters["records"] = t.records;
}

BENCHMARK_CAPTURE(BM_Report, inventory, "")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, dot, "--dot")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, dot_of_one_library, "'--dot=C:\\WINDOWS\\SYSTEM\\LIB3.DLL'")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, versions, "--versions")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Report, duplicates, "--duplicates")->Unit(benchmark::kMillisecond);

}  // namespace
