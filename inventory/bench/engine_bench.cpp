// Kelvane's engine on a generated tree of 16,000 records (directories and New
// Executable files with imports): the walk alone and the walk with screening,
// each against a plain readdir + stat walk of the same tree in the same run.
//
//   build-*/inventory/inventory_bench
//
// BM_EngineWalkRatio and BM_EngineScreenRatio run the plain walk and the
// engine in each iteration and report engine/plain as the counter "ratio";
// BM_PlainReadingRatio does the same for the plain walk that also reads the
// start of every file, the least any screening costs, and the *FloorRatio runs
// set the walk with screening against that floor. The platform keeps the
// listings of the directories it read while they are unchanged, so a second
// scan reads no directory again; the *ColdRatio runs start each iteration with
// the platform's state forgotten (untimed), as the first scan of a run does.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <sys/resource.h>

#include <benchmark/benchmark.h>
#include <windows.h>
#include <winplat/host.h>
#include <winplat/test/kernel.h>

#include "engine/disk_walk.h"
#include "engine/screening.h"
#include "kelvane_state.h"
#include "tests/generated_tree.h"
#include "tests/plain_walk.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::plain_walk;
using winplat::testing::plain_walk_reading;

constexpr int kRecords = 16000;  // root and drive included

// The generated tree of tests/generated_tree.h: the core modules and 20 shared
// libraries, then 20 application folders of 10 subfolders each, whose programs
// import KERNEL, USER, two of the libraries and, every tenth, a module found nowhere.
struct Tree {
    winplat::testing::TempDir home;
    winplat::testing::TempDir drive;
    int records = 0;

    Tree()
    {
        setenv("WINPLAT_HOME", home.path().c_str(), 1);
        records = winplat::testing::write_generated_tree(drive.path(), {kRecords});
        if (records < 0)
            std::abort();
        // Let the directories' time stamps age past the listing cache's doubt.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        // The screening lets messages through; the first look at the queue
        // starts the display session, once per process. Started here, it
        // stays out of the first timed iteration.
        MSG msg;
        PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE);
    }
};

void map_tree(const Tree& t)
{
    winplat::host::map_drive(2, t.drive.path(), DRIVE_FIXED);
    const char* extensions[] = {"EXE", "DLL", "DRV"};
    for (int i = 0; i < 3; ++i)
        std::strcpy(ExtensionList[i], extensions[i]);
    extensionCount = 3;
}

Tree& tree()
{
    static Tree t;
    map_tree(t);
    return t;
}

// The platform as a new process finds it: no cached listings, no memory blocks
// (the program state drops its references to the store first).
void forget_platform(const Tree& t)
{
    winplat::test::reset_kernel();
    ResetProgramState();
    map_tree(t);
}

const WORD kDrives[] = {'C'};

short engine_walk()
{
    scanActive = 1;
    return ScanDrives(nullptr, 1, kDrives);
}

short engine_walk_and_screen()
{
    short code = engine_walk();
    return code != 0 ? code : ScreenFiles(nullptr);
}

// The arena blocks of the store now, and their bytes.
int arena_blocks()
{
    int blocks = 0;
    for (WORD sel = arenaHead.selector; sel != 0; ++blocks) {
        HGLOBAL block = reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(sel));
        auto* header = static_cast<ArenaBlockHeader*>(GlobalLock(block));
        GlobalUnlock(block);
        sel = header ? header->next.selector : 0;
    }
    return blocks;
}

enum class Start { kWarm, kCold };

// This thread's processor time so far, in user mode and in the kernel, in seconds.
struct CpuTime {
    double user = 0, system = 0;

    static CpuTime now()
    {
        struct rusage usage;
        getrusage(RUSAGE_THREAD, &usage);
        auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + 1e-6 * static_cast<double>(tv.tv_usec); };
        return {seconds(usage.ru_utime), seconds(usage.ru_stime)};
    }
    void add(const CpuTime& from, const CpuTime& to)
    {
        user += to.user - from.user;
        system += to.system - from.system;
    }
};

// The yardsticks: the plain walk, and the plain walk that reads the start of every file.
enum class Floor { kWalk, kReading };

// Runs the yardstick and then other in each iteration, timing both; other
// gives 0 or a code that ends the benchmark. A cold start forgets the
// platform's state before each iteration, untimed. Reports the two times in ms
// (the yardstick's as plain_ms or floor_ms, other's under other_name) and
// other/yardstick as "ratio", and the processor time of each in user mode and
// in the kernel (*_user_ms, *_sys_ms); false after an error.
template <typename Other>
bool ratio_against_plain_walk(benchmark::State& state, const Tree& t, const char* other_name, Other other,
                              Start start = Start::kWarm, Floor floor = Floor::kWalk)
{
    double plain_s = 0, other_s = 0;
    CpuTime plain_cpu, other_cpu;
    for (auto _ : state) {
        if (start == Start::kCold) {
            state.PauseTiming();
            forget_platform(t);
            state.ResumeTiming();
        }
        CpuTime cpu_a = CpuTime::now();
        auto a = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(floor == Floor::kWalk ? plain_walk(t.drive.path()) : plain_walk_reading(t.drive.path()));
        auto b = std::chrono::steady_clock::now();
        CpuTime cpu_b = CpuTime::now();
        int code = other();
        auto c = std::chrono::steady_clock::now();
        CpuTime cpu_c = CpuTime::now();
        plain_cpu.add(cpu_a, cpu_b);
        other_cpu.add(cpu_b, cpu_c);
        if (code != 0) {
            state.SkipWithError(("the engine returned " + std::to_string(code)).c_str());
            return false;
        }
        plain_s += std::chrono::duration<double>(b - a).count();
        other_s += std::chrono::duration<double>(c - b).count();
        state.SetIterationTime(std::chrono::duration<double>(c - a).count());
    }
    double n = static_cast<double>(state.iterations());
    const std::string plain_name = floor == Floor::kWalk ? "plain" : "floor";
    const std::string other_prefix = std::string(other_name).substr(0, std::string(other_name).find('_'));
    state.counters[plain_name + "_ms"] = 1000 * plain_s / n;
    state.counters[other_name] = 1000 * other_s / n;
    state.counters["ratio"] = other_s / plain_s;
    state.counters[plain_name + "_user_ms"] = 1000 * plain_cpu.user / n;
    state.counters[plain_name + "_sys_ms"] = 1000 * plain_cpu.system / n;
    state.counters[other_prefix + "_user_ms"] = 1000 * other_cpu.user / n;
    state.counters[other_prefix + "_sys_ms"] = 1000 * other_cpu.system / n;
    return true;
}

template <short (*Engine)(), Start kStart = Start::kWarm, Floor kFloor = Floor::kWalk>
void engine_against_plain_walk(benchmark::State& state)
{
    Tree& t = tree();
    if (!ratio_against_plain_walk(state, t, "engine_ms", Engine, kStart, kFloor))
        return;
    if (recordCount != t.records) {
        state.SkipWithError(("the walk kept " + std::to_string(recordCount) + " records, not " +
                             std::to_string(t.records)).c_str());
        return;
    }
    state.counters["records"] = recordCount;
    state.counters["arena_blocks"] = arena_blocks();
    state.counters["index_bytes"] = static_cast<double>(GlobalSize(indexHandle));
}

void BM_PlainWalk(benchmark::State& state)
{
    Tree& t = tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(plain_walk(t.drive.path()));
}

void BM_EngineWalk(benchmark::State& state)
{
    tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine_walk());
}

void BM_EngineWalkAndScreen(benchmark::State& state)
{
    tree();
    for (auto _ : state)
        benchmark::DoNotOptimize(engine_walk_and_screen());
}

void BM_EngineWalkRatio(benchmark::State& state) { engine_against_plain_walk<engine_walk>(state); }
void BM_EngineScreenRatio(benchmark::State& state) { engine_against_plain_walk<engine_walk_and_screen>(state); }
void BM_EngineWalkColdRatio(benchmark::State& state)
{
    engine_against_plain_walk<engine_walk, Start::kCold>(state);
}
void BM_EngineScreenColdRatio(benchmark::State& state)
{
    engine_against_plain_walk<engine_walk_and_screen, Start::kCold>(state);
}

// The walk with screening against the floor of any screening in the same
// iteration, from a cold platform as each run of the report starts.
void BM_EngineScreenFloorColdRatio(benchmark::State& state)
{
    engine_against_plain_walk<engine_walk_and_screen, Start::kCold, Floor::kReading>(state);
}
void BM_EngineScreenFloorRatio(benchmark::State& state)
{
    engine_against_plain_walk<engine_walk_and_screen, Start::kWarm, Floor::kReading>(state);
}

// The floor of any header screening: the plain walk that also opens each file,
// reads its first 4096 bytes and closes it, against the plain walk.
void BM_PlainReadingRatio(benchmark::State& state)
{
    const Tree& t = tree();
    ratio_against_plain_walk(state, t, "reading_ms", [&t] {
        benchmark::DoNotOptimize(plain_walk_reading(t.drive.path()));
        return 0;
    });
}

BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWalkAndScreen)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EngineWalkRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_EngineScreenRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_EngineWalkColdRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_EngineScreenColdRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_EngineScreenFloorRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_EngineScreenFloorColdRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);
BENCHMARK(BM_PlainReadingRatio)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(2.0);

}  // namespace
