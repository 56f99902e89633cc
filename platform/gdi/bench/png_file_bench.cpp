// Writing an 800 x 800 PNG through the platform's one PNG writer: a blank page, and
// the clip art of the benchmark set (the hardest of its pictures to compress).
// Goal: at most 5 ms each, files at most 1.5 times Cairo's own writer's.
#include <cstdio>
#include <string>

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <unistd.h>

#include <windows.h>

#include "gdi/bench/real_pictures.h"
#include "gdi/png_file.h"
#include "gdi/surface_dc.h"

namespace {

using namespace winplat::gdi;

cairo_surface_t* page(bool with_picture)
{
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 800);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    if (with_picture) {
        const bench::RealPicture& p = bench::kRealPictures[2];  // clip art
        HENHMETAFILE mf = bench::record_real_picture(p);
        HDC dc = create_surface_dc(s, POINT{0, 0}, RECT{0, 0, 800, 800}, 0);
        RECT dest{0, 0, 800, 800};
        PlayEnhMetaFile(dc, mf, &dest);
        delete_surface_dc(dc);
        DeleteEnhMetaFile(mf);
    }
    return s;
}

long file_size(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    long n = std::ftell(f);
    std::fclose(f);
    return n;
}

void BM_WritePng(benchmark::State& state)
{
    cairo_surface_t* s = page(state.range(0) != 0);
    std::string path = "/tmp/winplat_png_bench_" + std::to_string(getpid()) + ".png";
    for (auto _ : state)
        if (!write_png(s, path.c_str()))
            state.SkipWithError("write failed");
    state.counters["bytes"] = double(file_size(path));
    cairo_surface_write_to_png(s, path.c_str());
    state.counters["cairo_bytes"] = double(file_size(path));
    std::remove(path.c_str());
    cairo_surface_destroy(s);
}
BENCHMARK(BM_WritePng)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

// Cairo's own writer on the same pages, for comparison.
void BM_WritePngCairo(benchmark::State& state)
{
    cairo_surface_t* s = page(state.range(0) != 0);
    std::string path = "/tmp/winplat_png_bench_cairo_" + std::to_string(getpid()) + ".png";
    for (auto _ : state)
        cairo_surface_write_to_png(s, path.c_str());
    std::remove(path.c_str());
    cairo_surface_destroy(s);
}
BENCHMARK(BM_WritePngCairo)->Arg(0)->Arg(1)->ArgName("picture")->Unit(benchmark::kMillisecond);

}  // namespace
