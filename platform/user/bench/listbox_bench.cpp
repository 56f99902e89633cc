// Filling a sorted owner-drawn list box the way the inventory list is filled:
// 16,000 items whose data is a record number, added in random order with
// WM_SETREDRAW off, each placed by WM_COMPAREITEM answers of the parent, which
// compares the records' 8.3 names with lstrcmp. Reports the comparisons an item
// and the time of one whole refill (emptying included).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "tests/temp_dir.h"

namespace {

// Builds the names and a shuffled order once, then times passes that empty the list and add every
// record number again. The list holds only the numbers; to place one it asks parent_proc, which
// looks both names up here and counts the question in g_compares. The names must therefore be
// complete before the first add and stay unchanged while the list has items.
std::vector<std::string> g_names;  // the "records": one 8.3 name each
long g_compares = 0;

// Answers with the sign of the name comparison. LOWORD undoes the sign extension of the item data:
// record 40000 arrives as -25536 and gives 40000 again.
LRESULT CALLBACK parent_proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    if (msg == WM_COMPAREITEM) {
        ++g_compares;
        auto* cis = reinterpret_cast<const COMPAREITEMSTRUCT*>(lp);
        return lstrcmpA(g_names[LOWORD(cis->itemData1)].c_str(), g_names[LOWORD(cis->itemData2)].c_str());
    }
    if (msg == WM_MEASUREITEM) {
        reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->itemHeight = 16;
        return TRUE;
    }
    return DefWindowProcA(hwnd, msg, wp, lp);
}

void BM_SortedOwnerDrawnFill(benchmark::State& state)
{
    // Declared first, so the directory outlives all that the function sets up.
    winplat::testing::TempDir home;
    setenv("WINPLAT_HOME", home.path().c_str(), 1);
    setenv("WINPLAT_BACKEND", "headless", 1);
    winplat::test::reset_kernel();
    winplat::test::reset_user();
    winplat_set_message_convention(WINPLAT_MESSAGES_16);

    const int count = static_cast<int>(state.range(0));
    // The fixed seed gives the same names on each run.
    std::mt19937 random(1991);
    // The library may call this function more than once, and the names are global.
    g_names.clear();
    const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
    for (int i = 0; i < count; ++i) {
        std::string n;
        // 3 to 8 characters before the extension; the - 1 keeps the literal's NUL out of the draw.
        for (int k = 0, len = 3 + static_cast<int>(random() % 6); k < len; ++k)
            n += letters[random() % (sizeof letters - 1)];
        n += i % 3 ? ".DLL" : ".EXE";
        g_names.push_back(n);
    }
    std::vector<int> order(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        order[static_cast<size_t>(i)] = i;
    std::shuffle(order.begin(), order.end(), random);

    WNDCLASSA wc{};
    wc.lpfnWndProc = parent_proc;
    wc.lpszClassName = "BenchParent";
    RegisterClassA(&wc);
    HWND main = CreateWindowA("BenchParent", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 640, 480, nullptr, nullptr,
                              nullptr, nullptr);
    // Without LBS_HASSTRINGS an owner-drawn list keeps the LPARAM as item data, and LBS_SORT makes
    // it send WM_COMPAREITEM.
    HWND list = CreateWindowA("listbox", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED,
                              0, 16, 640, 400, main, reinterpret_cast<HMENU>(100), nullptr, nullptr);

    long compares = 0, items = 0;
    for (auto _ : state) {
        SendMessageA(list, WM_SETREDRAW, FALSE, 0);
        SendMessageA(list, LB_RESETCONTENT, 0, 0);
        g_compares = 0;
        for (int record : order)
            SendMessageA(list, LB_ADDSTRING, 0, static_cast<LPARAM>(static_cast<short>(record)));
        SendMessageA(list, WM_SETREDRAW, TRUE, 0);
        compares += g_compares;
        items += count;
    }
    if (SendMessageA(list, LB_GETCOUNT, 0, 0) != count)
        state.SkipWithError("the list lost items");
    // max avoids dividing by zero when no pass ran. As a yardstick, a binary search among fewer
    // than 16,384 items takes at most 14 comparisons.
    state.counters["compares_per_item"] = static_cast<double>(compares) / static_cast<double>(std::max(items, 1L));
    state.counters["items_per_s"] = benchmark::Counter(static_cast<double>(items), benchmark::Counter::kIsRate);
    // Destroys the child list as well.
    DestroyWindow(main);
    winplat::test::reset_user();
}

}  // namespace

// The argument must stay within 65,536, as record numbers are looked up by 16 bits.
BENCHMARK(BM_SortedOwnerDrawnFill)->Arg(16000)->Unit(benchmark::kMillisecond);
