// What a volume that never changes answers the DOS layer: its listings are read
// through list and stay, its files open for reading through open.
#include "kernel/volume.h"

namespace winplat::kernel {

namespace {
uint64_t g_volumes_made = 0;
}

Volume::Volume() : id_(++g_volumes_made) {}

int Volume::read_directory(const VolumePlace& place, VolumeListing* out)
{
    return list(place.path, &out->entries);
}

int Volume::open_file(const VolumeItem& item, VolumeOpen mode, std::unique_ptr<VolumeFile>* out)
{
    if (mode != VolumeOpen::kRead)
        return kDosAccessDenied;
    return open(item.path, out);
}

}  // namespace winplat::kernel
