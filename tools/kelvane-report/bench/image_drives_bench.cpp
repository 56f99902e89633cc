// kelvane-report on the 16,000-record tree (tests/generated_tree.h) as a folder,
// as an ISO 9660 image and as a ZIP file, each a run of the program, in one
// benchmark run:
//
//   build-*/tools/kelvane-report/kelvane_report_bench
//
// Each iteration runs the report on all three; the counters are the three
// times in ms and iso_ratio, zip_ratio: the image's time over the folder's.
#include <chrono>
#include <cstdlib>
#include <string>

#include <benchmark/benchmark.h>

#include "tests/images/disk_images.h"
#include "tests/generated_tree.h"
#include "tests/temp_dir.h"

namespace {

struct Images {
    winplat::testing::TempDir home, dir;
    std::string folder = dir / "tree", iso = dir / "tree.iso", zip = dir / "tree.zip";
    std::string error;

    Images()
    {
        if (winplat::testing::write_generated_tree(folder, winplat::testing::GeneratedTree{}) < 0) {
            error = "the tree could not be written";
            return;
        }
        auto files = winplat::testing::files_below(folder);
        if (!winplat::testing::write_archive(iso, winplat::testing::ArchiveKind::kIso, files, &error) ||
            !winplat::testing::write_archive(zip, winplat::testing::ArchiveKind::kZip, files, &error))
            return;
        error.clear();
    }
};

// Seconds one report on drive path takes; negative when it fails.
double report_seconds(const Images& images, const std::string& path)
{
    std::string command = "WINPLAT_HOME='" + images.home.path() + "' '" KELVANE_REPORT_PATH "' C='" + path +
                          "' >/dev/null 2>&1";
    auto start = std::chrono::steady_clock::now();
    int status = std::system(command.c_str());
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return status == 0 ? seconds : -1;
}

void BM_ReportFolderIsoZip(benchmark::State& state)
{
    static Images images;
    if (!images.error.empty()) {
        state.SkipWithError(images.error.c_str());
        return;
    }
    double folder = 0, iso = 0, zip = 0;
    for (auto _ : state) {
        double f = report_seconds(images, images.folder);
        double i = report_seconds(images, images.iso);
        double z = report_seconds(images, images.zip);
        if (f < 0 || i < 0 || z < 0) {
            state.SkipWithError("kelvane-report failed");
            return;
        }
        folder += f;
        iso += i;
        zip += z;
        state.SetIterationTime(f + i + z);
    }
    double n = static_cast<double>(state.iterations());
    state.counters["folder_ms"] = 1000 * folder / n;
    state.counters["iso_ms"] = 1000 * iso / n;
    state.counters["zip_ms"] = 1000 * zip / n;
    state.counters["iso_ratio"] = iso / folder;
    state.counters["zip_ratio"] = zip / folder;
}
BENCHMARK(BM_ReportFolderIsoZip)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
