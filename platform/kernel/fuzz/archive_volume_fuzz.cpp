// libFuzzer target of the archive volume: any bytes as an archive or CD image,
// handed to libarchive as a file in memory.
#include <cstddef>
#include <cstdint>
#include <string>

#include <sys/mman.h>
#include <unistd.h>

#include "kernel/fuzz/volume_walk.h"
#include "kernel/volume.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    int fd = memfd_create("archive", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (write(fd, data, size) == static_cast<ssize_t>(size)) {
        std::string error;
        auto volume = winplat::kernel::open_archive_volume("/proc/self/fd/" + std::to_string(fd), &error);
        if (volume)
            winplat::kernel::fuzz_walk(volume.get(), "", 0);
    }
    close(fd);
    return 0;
}
