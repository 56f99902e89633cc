// Which volume reads an image file: a FAT image when its boot sector (or its
// partition table's first FAT partition) says so, else an archive or CD image.
#include <cstring>

#include <windows.h>

#include "kernel/volume.h"

namespace winplat::kernel {

namespace {

// The ISO 9660 volume descriptor's identifier, at the start of sector 16.
bool iso_image(ImageSource* source)
{
    char id[5];
    return source->read_exact(16 * 2048 + 1, id, sizeof id) && std::memcmp(id, "CD001", sizeof id) == 0;
}

// A boot sector's jump, or a partition table's signature: the file means to be a disk.
bool looks_like_disk(ImageSource* source)
{
    uint8_t first = 0, signature[2] = {};
    return source->read_exact(0, &first, 1) &&
           (first == 0xEB || first == 0xE9 ||
            (source->read_exact(510, signature, 2) && signature[0] == 0x55 && signature[1] == 0xAA));
}

bool open_volume(const std::string& path, ImageVolume* out, std::string* error)
{
    std::unique_ptr<ImageSource> source = open_host_image(path);
    if (!source) {
        *error = "cannot be opened";
        return false;
    }
    if (iso_image(source.get())) {
        out->volume = open_archive_volume(path, error, ArchiveFormat::kCdImage);
        out->default_type = DRIVE_CDROM;
        return out->volume != nullptr;
    }
    bool disk = looks_like_disk(source.get());
    std::string fat_error;
    out->volume = open_fat_volume(std::move(source), &fat_error);
    out->default_type = DRIVE_REMOVABLE;
    if (out->volume)
        return true;
    out->volume = open_archive_volume(path, error);
    if (!out->volume && disk)
        *error = fat_error;
    return out->volume != nullptr;
}

}  // namespace

bool open_image_volume(const std::string& path, Expand expand, ImageVolume* out, std::string* error)
{
    if (!open_volume(path, out, error))
        return false;
    if (expand == Expand::kYes)
        out->volume = expanding_volume(std::move(out->volume));
    return true;
}

}  // namespace winplat::kernel
