// An empty PeekMessage on the SDL backend: what every pumping step of a long
// operation pays when nothing waits. "Xvfb" runs on a private X server with openbox,
// started here; "Dummy" on SDL's display-less driver.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include <windows.h>
#include <winplat/test/kernel.h>
#include <winplat/test/user.h>

#include "tests/temp_dir.h"
#include "backend/tests/x_session.h" // last: Xlib's macros

namespace {

using winplat::testing::XSession;

// Times a PeekMessageA call that finds no message, with a real top-level window open on the chosen
// SDL video driver. Each run sets the environment before it resets the kernel and user layers,
// because the backend is picked from those variables when it opens. It then creates a window,
// pumps until the queue has stayed quiet, and only after that enters the timed loop. The private X
// server is shared between runs, while the home directory and the window last for one run.
enum class Display { Dummy, Xvfb };

void BM_PeekMessageEmptySdl(benchmark::State& state, Display display)
{
    winplat::testing::TempDir home;
    setenv("WINPLAT_HOME", home.path().c_str(), 1);
    setenv("WINPLAT_BACKEND", "sdl", 1);
    if (display == Display::Xvfb) {
        std::string error;
        XSession* x = XSession::shared(&error);
        if (!x) {
            state.SkipWithError(error.c_str());
            return;
        }
        setenv("DISPLAY", x->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    winplat::test::reset_kernel();
    winplat::test::reset_user();
    if (std::string(winplat::test::backend_name()) != "sdl") {
        state.SkipWithError("the SDL backend does not open");
        winplat::test::reset_user();
        return;
    }

    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "Idle";
    RegisterClassA(&wc);
    HWND w = CreateWindowA("Idle", "Idle", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100, 100, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
    UpdateWindow(w);
    // Everything the desktop sends about the new window first: framing, focus, paint.
    MSG msg;
    auto quiet_since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() - quiet_since < std::chrono::milliseconds(300)) {
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
            quiet_since = std::chrono::steady_clock::now();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    DestroyWindow(w);
    winplat::test::reset_user();
}
BENCHMARK_CAPTURE(BM_PeekMessageEmptySdl, Dummy, Display::Dummy);
BENCHMARK_CAPTURE(BM_PeekMessageEmptySdl, Xvfb, Display::Xvfb);

}  // namespace
