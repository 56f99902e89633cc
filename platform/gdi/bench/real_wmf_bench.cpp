// Playing the Windows metafiles of the benchmark set (gdi/wmf/tests/real_wmf.h) at
// their true size, 96 dpi, into an image, as programs show a placeable file (the
// box onto the image, MM_ANISOTROPIC), beside the time a Windows GDI spends inside
// PlayMetaFile on the same file (reference_ms, from real_pictures_reference.tsv:
// how it was taken is written there), in the same run as the enhanced pictures.
// Goal: no picture costs more than the reference's.
//
// With WINPLAT_BENCH_WMF_DIR set, the pictures are also written there as NAME.wmf
// with a placeable header, for the reference to play.
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>

#include "gdi/bench/reference_times.h"
#include "gdi/surface_dc.h"
#include "gdi/wmf/tests/real_wmf.h"
#include "gdi/wmf/tests/wmf_bytes.h"

namespace {

using namespace winplat::gdi;
using winplat::gdi::bench::reference_times;
using namespace winplat::testing;
using namespace winplat::testing::real_wmf;

void BM_PlayRealWmf(benchmark::State& state, const RealWmf* p)
{
    std::vector<uint8_t> bytes = p->bytes();
    if (const char* dir = std::getenv("WINPLAT_BENCH_WMF_DIR")) {
        std::vector<uint8_t> file = WmfBytes::placeable(bytes, 0, 0, int16_t(p->width), int16_t(p->height), 96);
        std::string path = std::string(dir) + "/" + p->name + ".wmf";
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fwrite(file.data(), 1, file.size(), f);
            std::fclose(f);
        }
    }
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p->width, p->height);
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, p->width, p->height}, 0);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, p->width, p->height, nullptr);
    SetViewportExtEx(dc, p->width, p->height, nullptr);
    for (auto _ : state) {
        if (!PlayMetaFile(dc, mf))
            state.SkipWithError("playback failed");
    }
    static const std::map<std::string, double> reference = reference_times();
    auto it = reference.find(p->name);
    state.counters["bytes"] = double(bytes.size());
    state.counters["reference_ms"] = it != reference.end() ? it->second : 0;
    delete_surface_dc(dc);
    cairo_surface_destroy(surface);
    DeleteMetaFile(mf);
}

const bool registered = [] {
    for (size_t i = 0; i < kRealWmfCount; ++i)
        benchmark::RegisterBenchmark((std::string("BM_PlayRealWmf/") + kRealWmfs[i].name).c_str(), BM_PlayRealWmf,
                                     &kRealWmfs[i])
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
