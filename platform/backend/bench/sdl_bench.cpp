// Costs of the SDL backend: asking for events when none wait (what every pumping step
// of a long operation pays) and presenting a whole 800 x 600 window. The "Xvfb" runs
// use a private X server with openbox, started here; the "Dummy" runs use SDL's
// display-less driver, which measures the driver's own overhead.
#include <benchmark/benchmark.h>

#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "backend/backend.h"
#include "backend/tests/x_session.h" // last: Xlib's macros

namespace {

using winplat::backend::Driver;
using winplat::backend::Event;
using winplat::backend::ShowState;
using winplat::backend::WindowSpec;
using winplat::testing::XSession;

// The driver from the SDL module the build put beside the programs; without it
// these measurements cannot run at all.
const Driver& driver()
{
    const Driver* sdl = winplat::backend::sdl_driver();
    if (!sdl) {
        std::fprintf(stderr, "the SDL backend module could not be loaded\n");
        std::abort();
    }
    return *sdl;
}

enum class Display { Dummy, Xvfb };

// Opens the driver on the chosen display; false (with the state told why) when it cannot.
bool open_on(Display display, benchmark::State& state)
{
    driver().close();
    if (display == Display::Xvfb) {
        std::string error;
        XSession* x = XSession::shared(&error);
        if (!x) {
            state.SkipWithError(error.c_str());
            return false;
        }
        setenv("DISPLAY", x->display().c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
    } else {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
    }
    if (!driver().open()) {
        state.SkipWithError("the SDL driver does not open");
        return false;
    }
    return true;
}

uint32_t shown_window(int width, int height)
{
    WindowSpec desc;
    desc.title = "bench";
    desc.x = 50;
    desc.y = 50;
    desc.width = width;
    desc.height = height;
    uint32_t w = driver().create_window(desc);
    driver().show_window(w, ShowState::Normal);
    return w;
}

// Waits until the desktop has stopped sending events for the new window.
void drain()
{
    uint32_t quiet_since = driver().ticks();
    while (driver().ticks() - quiet_since < 200) {
        Event e;
        while (driver().poll(&e))
            quiet_since = driver().ticks();
        driver().wait(10);
    }
}

void BM_SdlPollEmpty(benchmark::State& state, Display display)
{
    if (!open_on(display, state))
        return;
    shown_window(300, 200);
    drain();
    Event e;
    for (auto _ : state)
        benchmark::DoNotOptimize(driver().poll(&e));
    driver().close();
}
BENCHMARK_CAPTURE(BM_SdlPollEmpty, Dummy, Display::Dummy);
BENCHMARK_CAPTURE(BM_SdlPollEmpty, Xvfb, Display::Xvfb);

void BM_SdlPresent800x600(benchmark::State& state, Display display)
{
    if (!open_on(display, state))
        return;
    uint32_t w = shown_window(800, 600);
    drain();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.2, 0.4, 0.6);
    cairo_paint(cr);
    cairo_destroy(cr);
    for (auto _ : state) {
        driver().present(w, surface, 0, 0, 0, 0);
        Event e;
        while (driver().poll(&e)) {
        }
    }
    cairo_surface_destroy(surface);
    driver().close();
}
BENCHMARK_CAPTURE(BM_SdlPresent800x600, Xvfb, Display::Xvfb)->Unit(benchmark::kMillisecond);

}  // namespace
