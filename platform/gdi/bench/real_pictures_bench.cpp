// Playing the benchmark set (real_pictures.h) into an image of each picture's size,
// beside the time a Windows GDI spends inside PlayEnhMetaFile on the same metafile
// (reference_ms, from real_pictures_reference.tsv: how it was taken is written
// there). Goal: no picture costs more than the reference's time.
//
// With WINPLAT_BENCH_EMF_DIR set, the pictures are also written there as NAME.emf,
// for the reference to play.
#include <cstdlib>
#include <map>
#include <string>

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <windows.h>

#include "gdi/bench/real_pictures.h"
#include "gdi/bench/reference_times.h"
#include "gdi/surface_dc.h"

namespace {

using namespace winplat::gdi;
using namespace winplat::gdi::bench;

void BM_PlayRealPicture(benchmark::State& state, const RealPicture* p)
{
    HENHMETAFILE mf = record_real_picture(*p);
    if (const char* dir = std::getenv("WINPLAT_BENCH_EMF_DIR"))
        DeleteEnhMetaFile(CopyEnhMetaFileA(mf, (std::string(dir) + "/" + p->name + ".emf").c_str()));
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(mf, sizeof h, &h);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, p->width, p->height);
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, p->width, p->height}, 0);
    RECT dest{0, 0, p->width, p->height};
    for (auto _ : state) {
        if (!PlayEnhMetaFile(dc, mf, &dest))
            state.SkipWithError("playback failed");
    }
    static const std::map<std::string, double> reference = reference_times();
    auto it = reference.find(p->name);
    state.counters["records"] = h.nRecords;
    state.counters["reference_ms"] = it != reference.end() ? it->second : 0;
    delete_surface_dc(dc);
    cairo_surface_destroy(surface);
    DeleteEnhMetaFile(mf);
}

const bool registered = [] {
    for (size_t i = 0; i < kRealPictureCount; ++i)
        benchmark::RegisterBenchmark((std::string("BM_PlayRealPicture/") + kRealPictures[i].name).c_str(),
                                     BM_PlayRealPicture, &kRealPictures[i])
            ->Unit(benchmark::kMillisecond);
    return true;
}();

}  // namespace
