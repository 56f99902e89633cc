// Playing a metafile of 100,000 mixed records (pen and brush selections, moves,
// lines, rectangles) into a 1000 x 1000 image. Goal: at least 1,000,000 records
// per second. With WINPLAT_BENCH_EMF set, the metafile is also written to that
// path, so that other players can be timed on the same file.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>

#include "gdi/surface_dc.h"

namespace {

using namespace winplat::gdi;

constexpr int kGroups = 20000;  // five records each

HENHMETAFILE mixed_metafile()
{
    RECT frame{0, 0, 26458, 26458};  // 1000 pixels at 96 per inch
    HDC dc = CreateEnhMetaFileA(0, nullptr, &frame, nullptr);
    HPEN pens[4];
    HBRUSH brushes[4];
    for (int i = 0; i < 4; ++i) {
        pens[i] = CreatePen(PS_SOLID, 1, RGB(60 * i, 0, 255 - 60 * i));
        brushes[i] = CreateSolidBrush(RGB(255 - 60 * i, 60 * i, 0));
    }
    uint32_t seed = 12345;
    auto next = [&](int range) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    };
    for (int i = 0; i < kGroups; ++i) {
        SelectObject(dc, pens[i % 4]);
        int x = next(1000), y = next(1000);
        MoveToEx(dc, x, y, nullptr);
        LineTo(dc, x + next(200) - 100, y + next(200) - 100);
        SelectObject(dc, brushes[(i / 4) % 4]);
        int l = next(980), t = next(980);
        Rectangle(dc, l, t, l + 2 + next(40), t + 2 + next(40));
    }
    SelectObject(dc, GetStockObject(BLACK_PEN));
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    for (int i = 0; i < 4; ++i) {
        DeleteObject(pens[i]);
        DeleteObject(brushes[i]);
    }
    HENHMETAFILE mf = CloseEnhMetaFile(dc);
    if (const char* path = std::getenv("WINPLAT_BENCH_EMF"))
        DeleteEnhMetaFile(CopyEnhMetaFileA(mf, path));
    return mf;
}

void BM_PlayMixedRecords(benchmark::State& state)
{
    HENHMETAFILE mf = mixed_metafile();
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(mf, sizeof h, &h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1000, 1000);
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 1000, 1000}, 0);
    RECT dest{0, 0, 1000, 1000};
    for (auto _ : state) {
        if (!PlayEnhMetaFile(dc, mf, &dest))
            state.SkipWithError("playback failed");
    }
    state.counters["records"] = h.nRecords;
    state.SetItemsProcessed(int64_t(state.iterations()) * h.nRecords);
    delete_surface_dc(dc);
    cairo_surface_destroy(surface);
    DeleteEnhMetaFile(mf);
}
BENCHMARK(BM_PlayMixedRecords)->Unit(benchmark::kMillisecond);

}  // namespace
