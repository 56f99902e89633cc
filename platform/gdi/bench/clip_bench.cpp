// The drawing paths that every pixel goes through, with and without a clip region
// that is not a rectangle: 200 one-pixel lines of all slopes and 50 rectangle fills
// on an 800 x 600 surface. The region case shows what honouring a banded clip
// costs; the plain case guards the common path.
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>

#include "gdi/bench/bench_window.h"

namespace {

using winplat::gdi::bench::Window;

void draw(HDC dc, HBRUSH brush)
{
    for (int i = 0; i < 200; ++i) {
        MoveToEx(dc, (i * 37) % 800, (i * 53) % 600, nullptr);
        LineTo(dc, (i * 91 + 400) % 800, (i * 29 + 300) % 600);
    }
    for (int i = 0; i < 50; ++i) {
        RECT r{(i * 13) % 700, (i * 17) % 500, (i * 13) % 700 + 100, (i * 17) % 500 + 100};
        FillRect(dc, &r, brush);
    }
}

void BM_LinesAndFills(benchmark::State& state, bool ring_clip)
{
    Window s;
    HBRUSH brush = CreateSolidBrush(RGB(200, 30, 60));
    if (ring_clip) {
        // A ring with a round hole: a clip of several hundred bands.
        HRGN outer = CreateRectRgn(50, 50, 750, 550);
        HRGN hole = CreateEllipticRgn(200, 150, 600, 450);
        CombineRgn(outer, outer, hole, RGN_DIFF);
        SelectClipRgn(s.dc, outer);
        DeleteObject(outer);
        DeleteObject(hole);
    }
    for (auto _ : state) {
        draw(s.dc, brush);
        cairo_surface_flush(s.surface);
        benchmark::ClobberMemory();
    }
    DeleteObject(brush);
}

BENCHMARK_CAPTURE(BM_LinesAndFills, no_clip, false)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_LinesAndFills, ring_clip, true)->Unit(benchmark::kMicrosecond);

}  // namespace
