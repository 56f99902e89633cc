// A full repaint of an 800 x 600 window at the GDI level: the background filled
// with the window brush, then 40 lines of text, one TextOut each, in the fonts
// the programs use. Goal: under 5 ms.
#include <cstdio>
#include <cstring>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>

#include "gdi/bench/bench_window.h"

namespace {

using namespace winplat::gdi;

using bench::Window;

void repaint(HDC dc, HFONT font, char lines[40][96])
{
    RECT all{0, 0, 800, 600};
    FillRect(dc, &all, (HBRUSH)(COLOR_WINDOW + 1));
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    for (int i = 0; i < 40; ++i)
        TextOut(dc, 4, i * 15, lines[i], int(strlen(lines[i])));
    SelectObject(dc, old);
}

void BM_Repaint800x600With40Lines(benchmark::State& state, const char* face, int height, int weight)
{
    Window w;
    HFONT font = CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
    char lines[40][96];
    for (int i = 0; i < 40; ++i)
        snprintf(lines[i], sizeof lines[i], "GDI%04d.EXE     Program     %5d     1,048,576     C:\\WINDOWS\\SYSTEM", i,
                 i * 37);
    repaint(w.dc, font, lines);  // realizes the font and fills Cairo's glyph cache
    for (auto _ : state) {
        repaint(w.dc, font, lines);
        cairo_surface_flush(w.surface);
        benchmark::ClobberMemory();
    }
    DeleteObject(font);
}

BENCHMARK_CAPTURE(BM_Repaint800x600With40Lines, helv_bold_13, "Helv", -13, FW_BOLD)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Repaint800x600With40Lines, ms_sans_serif_16, "MS Sans Serif", -16, FW_NORMAL)
    ->Unit(benchmark::kMillisecond);

// The same repaint with a font created, selected and deleted within the paint, as
// the programs' paint handlers do.
void BM_RepaintCreatingTheFontEachTime(benchmark::State& state)
{
    Window w;
    char lines[40][96];
    for (int i = 0; i < 40; ++i)
        snprintf(lines[i], sizeof lines[i], "Line %d of the inventory with a path C:\\WINDOWS\\SYSTEM\\GDI.EXE", i);
    for (auto _ : state) {
        HFONT font = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, "Helv");
        repaint(w.dc, font, lines);
        DeleteObject(font);
        cairo_surface_flush(w.surface);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RepaintCreatingTheFontEachTime)->Unit(benchmark::kMillisecond);

}  // namespace
