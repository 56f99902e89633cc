// libFuzzer target of the FAT image reader: any bytes as a disk image.
#include <cstddef>
#include <cstdint>

#include "kernel/fuzz/volume_walk.h"
#include "kernel/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string error;
    auto volume = winplat::kernel::open_fat_volume(
        winplat::kernel::memory_image(std::vector<uint8_t>(data, data + size)), &error);
    if (volume)
        winplat::kernel::fuzz_walk(volume.get(), "", 0);
    return 0;
}
