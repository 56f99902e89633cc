// Refilling Kelvane's inventory list with 16,000 listed records, in each of the
// five sort orders: the time of one RefillList (the sorted insertions with
// their WM_COMPAREITEM calls, the paint it lets through and, by name, the
// duplicate marking) and the comparisons it asks for.
//
//   build-*/inventory/inventory_bench --benchmark_filter=Refill
//
// Kelvane's main window runs on the headless backend; the records are put
// straight into the record store.
#include <cstdio>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>
#include <windows.h>

#include "engine/record_store.h"
#include "shell/kelvane.h"
#include "tests/temp_dir.h"

namespace {

constexpr int kFolders = 16;
constexpr int kFilesPerFolder = 1000;  // 16,000 listed files

const char* const kExtensions[] = {"EXE", "DLL", "DRV"};

// A small deterministic generator, so that every run sorts the same names.
struct Lcg {
    unsigned state = 12345;
    unsigned next()
    {
        state = state * 1103515245u + 12345u;
        return (state >> 16) & 0x7FFF;
    }
};

// Names of 3 to 8 letters and digits (some shared between folders), modules,
// reference counts and sizes.
void build_store()
{
    ReleaseRecordStore();
    if (NewArenaBlock(&arenaHead, 0) != 0 || NewRecordIndex() != 0)
        std::abort();
    auto append = [](RecordRef parent, const char* name, BYTE attrib) {
        RecordRef slot = TakeRecordSlot();
        if (slot == RECORD_NOMEMORY || AppendRecord(slot) != 0)
            std::abort();
        FileRecord* rec = RecordFrom(slot);
        rec->parent = parent;
        rec->attrib = attrib;
        std::snprintf(rec->name, sizeof rec->name, "%s", name);
        return slot;
    };
    RecordRef root = append(0, "Search", _A_SUBDIR | ATTRIB_ROOTDRIVE);
    RecordRef drive = append(root, "C:", _A_SUBDIR | ATTRIB_ROOTDRIVE);
    RecordFrom(root)->childCount = 1 + kFolders * (kFilesPerFolder + 1);
    RecordFrom(drive)->childCount = kFolders * (kFilesPerFolder + 1);
    Lcg random;
    const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    for (int f = 0; f < kFolders; ++f) {
        char folder_name[13];
        std::snprintf(folder_name, sizeof folder_name, "APPS%02d", f);
        RecordRef folder = append(drive, folder_name, _A_SUBDIR);
        RecordFrom(folder)->childCount = kFilesPerFolder;
        for (int i = 0; i < kFilesPerFolder; ++i) {
            char name[13];
            int length = 3 + static_cast<int>(random.next() % 6);
            for (int c = 0; c < length; ++c)
                name[c] = alphabet[random.next() % (sizeof alphabet - 1)];
            std::snprintf(name + length, sizeof name - static_cast<size_t>(length), ".%s",
                          kExtensions[random.next() % 3]);
            FileRecord* rec = RecordFrom(append(folder, name, _A_ARCH));
            bool library = name[length + 1] != 'E';
            rec->kind = static_cast<WORD>(KIND_WINDOWS | (library ? KIND_LIBRARY : 0));
            std::snprintf(rec->moduleName, sizeof rec->moduleName, "%.*s", length, name);
            rec->refCount = random.next() % 40;
            rec->size = random.next() * 7u;
        }
    }
    if (CloseRecordIndex() != 0)
        std::abort();
}

// Counts the comparisons that reach the main window.
long comparisons = 0;
WNDPROC kelvane_proc = nullptr;
LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMPAREITEM)
        ++comparisons;
    return CallWindowProc(kelvane_proc, window, message, wParam, lParam);
}

// Kelvane's main window with its status bar, shown, on the headless backend
// in a settings directory of its own.
struct Kelvane {
    winplat::testing::TempDir home;
    Kelvane()
    {
        setenv("WINPLAT_HOME", home.path().c_str(), 1);
        setenv("WINPLAT_BACKEND", "headless", 1);
        winplat_set_message_convention(WINPLAT_MESSAGES_16);
        HINSTANCE instance = GetModuleHandle(nullptr);
        autoScanPending = 0;
        if (RegisterClasses(instance) != 0 || InitInstance(instance, SW_SHOWNORMAL) != 0)
            std::abort();
        kelvane_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
        build_store();
    }
};

Kelvane& kelvane()
{
    static Kelvane k;
    return k;
}

void BM_Refill(benchmark::State& state)
{
    kelvane();
    SortMode = static_cast<WORD>(state.range(0));
    long compared = 0;
    for (auto _ : state) {
        duplicatesMarked = 0;
        comparisons = 0;
        RefillList(mainWindow);
        compared = comparisons;
    }
    if (listedCount != kFolders * kFilesPerFolder)
        state.SkipWithError("not every record was listed");
    const char* const orders[] = {"name", "extension", "path", "module", "references"};
    state.SetLabel(orders[state.range(0)]);
    state.counters["items"] = listedCount;
    state.counters["comparisons"] = static_cast<double>(compared);
}
BENCHMARK(BM_Refill)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
