// Costs every program pays: an empty PeekMessage (each pumping step of a long
// operation) and a full repaint of a large window with text, headless.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <windows.h>
#include <winplat/test/user.h>

#include "tests/temp_dir.h"
#include <winplat/test/kernel.h>

namespace {

// A settings directory of its own and the headless backend (WINPLAT_BACKEND=sdl
// with a display measures the SDL backend instead).
struct Session {
    // Members are destroyed after the destructor body, so reset_user() below still runs while this
    // directory exists.
    winplat::testing::TempDir home;
    Session()
    {
        // The last argument replaces an inherited value, so the run does not use the caller's own
        // settings directory.
        setenv("WINPLAT_HOME", home.path().c_str(), 1);
        if (!getenv("WINPLAT_BACKEND"))
            setenv("WINPLAT_BACKEND", "headless", 1);
        winplat::test::reset_kernel();
        winplat::test::reset_user();
    }
    ~Session() { winplat::test::reset_user(); }
};

void BM_PeekMessageEmpty(benchmark::State& state)
{
    Session session;
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Idle";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("Idle", "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
    UpdateWindow(w);
    MSG msg;
    // Empties the queue of what creating and showing the window left behind; otherwise the first
    // timed calls would fetch real messages.
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    state.SetLabel(winplat::test::backend_name());
}
BENCHMARK(BM_PeekMessageEmpty);

LRESULT CALLBACK text_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    if (m != WM_PAINT)
        return DefWindowProcA(h, m, w, l);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    char line[96];
    for (int i = 0; i < 40; ++i) {
        // For i = 7 the row starts " 7  C:\WINDOWS\SYSTEM\MODULE07.DLL". A row is 61 characters
        // long, so it fits in line uncut and n is its true length.
        int n = snprintf(line, sizeof line, "%2d  C:\\WINDOWS\\SYSTEM\\MODULE%02d.DLL   Program   1,234   56,789", i, i);
        TextOutA(dc, 4, 2 + i * 14, line, n);
    }
    EndPaint(h, &ps);
    return 0;
}

void BM_FullRepaint800x600(benchmark::State& state)
{
    Session session;
    WNDCLASSA wc{};
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = text_proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = "Text";
    RegisterClassA(&wc);
    RECT r{0, 0, 800, 600};
    // Turns the wanted 800x600 client area into outer window coordinates. The left and top edges
    // may become negative, so the size below is taken from differences.
    AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, FALSE);
    HWND w = CreateWindowA("Text", "Repaint", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, r.right - r.left,
                           r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    // Does the first paint before timing starts.
    UpdateWindow(w);
    for (auto _ : state) {
        // UpdateWindow paints only when something is invalid, so each pass must invalidate again.
        // TRUE includes the background erase in the cost.
        InvalidateRect(w, nullptr, TRUE);
        UpdateWindow(w);
    }
    RECT client;
    // Reports the client size really obtained, not the one asked for.
    GetClientRect(w, &client);
    state.SetLabel(std::string(winplat::test::backend_name()) + " " + std::to_string(client.right) + "x" +
                   std::to_string(client.bottom));
}
BENCHMARK(BM_FullRepaint800x600)->Unit(benchmark::kMillisecond);

}  // namespace
