// What both volume fuzz targets do with a volume that opened: list every
// directory, open every file and read it at its start, its middle and its end.
#pragma once

#include <string>
#include <vector>

#include "kernel/volume.h"

namespace winplat::kernel {

inline void fuzz_walk(Volume* volume, const std::string& dir, int depth)
{
    std::vector<VolumeEntry> entries;
    if (depth > 8 || volume->list(dir, &entries) != 0)
        return;
    for (const VolumeEntry& e : entries) {
        std::string path = dir.empty() ? e.name : dir + "/" + e.name;
        if (e.is_dir) {
            fuzz_walk(volume, path, depth + 1);
            continue;
        }
        std::unique_ptr<VolumeFile> file;
        if (volume->open(path, &file) != 0)
            continue;
        char buffer[4096];
        size_t done = 0;
        const uint64_t offsets[] = {0, file->size() / 2, file->size() > 16 ? file->size() - 16 : 0, 0};
        for (uint64_t at : offsets)
            file->read_at(at, buffer, sizeof buffer, &done);
    }
}

}  // namespace winplat::kernel
