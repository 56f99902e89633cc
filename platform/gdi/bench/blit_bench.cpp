// Blits of a whole 800 x 600 picture, as the metafile player draws a full-window
// bitmap record: StretchDIBits of a 24-bit DIB at its own size and enlarged, a
// BitBlt from a memory DC, and an AlphaBlend. Goal: a full-window picture in
// under 10 ms, so that a repaint with one stays interactive. And the same DIB on a
// PDF page: 160 x 120 mm at 300 and 600 dpi, writing the PDF included.
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>
#include <winplat/output_dc.h>

#include "gdi/bench/bench_window.h"

namespace {

using namespace winplat::gdi;

using bench::Window;

struct Picture {
    BITMAPINFO info{};
    std::vector<uint8_t> bits;
    Picture(int width, int height)
    {
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
        bits.resize(stride * size_t(height));
        for (size_t i = 0; i < bits.size(); ++i)
            bits[i] = uint8_t(i * 7);
    }
};

void BM_StretchDIBits(benchmark::State& state)
{
    Window w;
    int side = int(state.range(0));
    Picture p(side * 4 / 3, side);
    for (auto _ : state)
        StretchDIBits(w.dc, 0, 0, 800, 600, 0, 0, side * 4 / 3, side, p.bits.data(), &p.info, DIB_RGB_COLORS,
                      SRCCOPY);
}
BENCHMARK(BM_StretchDIBits)->Arg(600)->Arg(150)->Unit(benchmark::kMillisecond);

void BM_StretchDIBitsOnAPdfPage(benchmark::State& state)
{
    int dpi = int(state.range(0));
    int width = 160 * dpi * 10 / 254, height = 120 * dpi * 10 / 254;
    Picture p(800, 600);
    for (auto _ : state) {
        HDC dc = winplat::create_output_dc(winplat::OutputKind::Pdf, "/dev/null", width, height, dpi);
        StretchDIBits(dc, 0, 0, width, height, 0, 0, 800, 600, p.bits.data(), &p.info, DIB_RGB_COLORS, SRCCOPY);
        winplat::close_output_dc(dc);
    }
}
BENCHMARK(BM_StretchDIBitsOnAPdfPage)->Arg(300)->Arg(600)->Unit(benchmark::kMillisecond);

void BM_BitBltFromMemoryDc(benchmark::State& state)
{
    Window w;
    HBITMAP bm = CreateCompatibleBitmap(w.dc, 800, 600);
    HDC mem = CreateCompatibleDC(w.dc);
    HGDIOBJ old = SelectObject(mem, bm);
    PatBlt(mem, 0, 0, 800, 600, WHITENESS);
    DWORD rop = DWORD(state.range(0));
    for (auto _ : state)
        BitBlt(w.dc, 0, 0, 800, 600, mem, 0, 0, rop);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
}
BENCHMARK(BM_BitBltFromMemoryDc)->Arg(SRCCOPY)->Arg(SRCINVERT)->Unit(benchmark::kMillisecond);

void BM_AlphaBlend(benchmark::State& state)
{
    Window w;
    HBITMAP bm = CreateCompatibleBitmap(w.dc, 800, 600);
    HDC mem = CreateCompatibleDC(w.dc);
    HGDIOBJ old = SelectObject(mem, bm);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    for (auto _ : state)
        AlphaBlend(w.dc, 0, 0, 800, 600, mem, 0, 0, 800, 600, half);
    SelectObject(mem, old);
    DeleteObject(bm);
    DeleteDC(mem);
}
BENCHMARK(BM_AlphaBlend)->Unit(benchmark::kMillisecond);

}  // namespace
