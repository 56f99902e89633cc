// The disk walk through find first / find next against a plain readdir + stat
// walk of the same generated tree of 16,000 entries.
//
//   build-*/platform/platform_kernel_bench --benchmark_filter=Walk
//
// BM_WalkRatio runs both walks in each iteration and reports dos/plain as the
// counter "ratio".
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>


#include <benchmark/benchmark.h>
#include <windows.h>

#include "kernel/dos_internal.h"
#include "tests/plain_walk.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::plain_walk;

constexpr int kEntries = 16000;

// Root: 10 folders with 5 files; each: 10 folders with 10 files; each of those:
// 8 folders; the 800 leaves share what is left of the 16,000 entries. Every
// fifth file has a long name, so aliases are part of the walk.
struct Tree {
    winplat::testing::TempDir dir;
    int entries = 0;

    void add_files(const std::string& folder, int count)
    {
        static const char* const kExt[] = {"EXE", "DLL", "TXT", "DRV", "INI"};
        for (int i = 0; i < count; ++i, ++entries) {
            char name[64];
            if (entries % 5 == 4)
                std::snprintf(name, sizeof name, "Long File Name %d.%s", entries, kExt[entries % 5]);
            else
                std::snprintf(name, sizeof name, "F%07d.%s", entries, kExt[entries % 5]);
            FILE* f = std::fopen((folder + "/" + name).c_str(), "w");
            std::fputs("x", f);
            std::fclose(f);
        }
    }

    std::string add_dir(const std::string& parent, int i)
    {
        ++entries;
        std::string p = parent + "/DIR" + std::to_string(i);
        mkdir(p.c_str(), 0755);
        return p;
    }

    Tree()
    {
        std::vector<std::string> leaves;
        for (int a = 0; a < 10; ++a) {
            std::string da = add_dir(dir.path(), a);
            for (int b = 0; b < 10; ++b) {
                std::string db = add_dir(da, b);
                for (int c = 0; c < 8; ++c)
                    leaves.push_back(add_dir(db, c));
                add_files(db, 10);
            }
            add_files(da, 5);
        }
        int rest = kEntries - entries;
        for (size_t i = 0; i < leaves.size(); ++i)
            add_files(leaves[i], rest / static_cast<int>(leaves.size()) + (static_cast<int>(i) < rest % static_cast<int>(leaves.size())));
        // Let the directories' time stamps age past the listing cache's doubt.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
};

Tree& tree()
{
    static Tree t;
    winplat::kernel::dos_map_drive(2, t.dir.path(), DRIVE_FIXED);
    return t;
}

// As the disk walk does it: one record per level, the path extended in place,
// the disk transfer address pointed at the level's record for each call.
int dos_walk(char* path, size_t len, int* count)
{
    DOSFINDRECORD rec;
    std::memcpy(path + len, "\\*.*", 5);
    LPVOID saved = DosGetDTA();
    DosSetDTA(&rec);
    int rc = DosFindFirstDTA(path, 0x37);
    DosSetDTA(saved);
    while (rc == 0) {
        if (!(rec.attrib & _A_SUBDIR) || (std::strcmp(rec.name, ".") != 0 && std::strcmp(rec.name, "..") != 0))
            ++*count;
        if ((rec.attrib & _A_SUBDIR) && rec.name[0] != '.') {
            size_t n = std::strlen(rec.name);
            path[len] = '\\';
            std::memcpy(path + len + 1, rec.name, n + 1);
            int sub = dos_walk(path, len + 1 + n, count);
            if (sub != 18)
                return sub;
        }
        DosSetDTA(&rec);
        rc = DosFindNextDTA();
        DosSetDTA(saved);
    }
    return rc;
}

int dos_walk_drive()
{
    char path[256] = "C:";
    int count = 0;
    int rc = dos_walk(path, 2, &count);
    return rc == 18 ? count : -rc;
}

void BM_PlainWalk(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_walk(t.dir.path()));
    if (plain_walk(t.dir.path()) != kEntries)
        state.SkipWithError("the plain walk did not see every entry");
}

void BM_DosWalk(benchmark::State& state)
{
    tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(dos_walk_drive());
    if (dos_walk_drive() != kEntries)
        state.SkipWithError("the DOS walk did not see every entry");
}

void BM_WalkRatio(benchmark::State& state)
{
    Tree& t = tree();
    double plain_s = 0, dos_s = 0;
    for (auto _ : state) {
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(plain_walk(t.dir.path()));
        auto b = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dos_walk_drive());
        auto c = std::chrono::steady_clock::now();
        plain_s += std::chrono::duration<double>(b - a).count();
        dos_s += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(c - a).count());
    }
    double n = static_cast<double>(state.iterations());
    state.counters["plain_ms"] = 1000 * plain_s / n;
    state.counters["dos_ms"] = 1000 * dos_s / n;
    state.counters["ratio"] = dos_s / plain_s;
}

BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DosWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
