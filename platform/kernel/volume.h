// What a drive holds, below the DOS layer: a host folder, or a read-only
// volume read from one file (a FAT disk image, an archive or CD image). The DOS
// layer above gives the entries their 8.3 names, sorts and searches them and
// hands out file handles the same way for every kind.
//
// The host folder is read directly by the listing cache (dos_listing.cpp), with
// open directory descriptors and change watches; the volumes here do not change
// while they are mapped, so each directory is read from them once.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace winplat::kernel {

// DOS error numbers the volumes answer with, as a damaged disk gives them.
constexpr int kDosFileNotFound = 2;
constexpr int kDosPathNotFound = 3;
constexpr int kDosAccessDenied = 5;
constexpr int kDosReadFault = 30;

// One entry of a volume's directory, with its name as the volume stores it.
struct VolumeEntry {
    std::string name;
    bool is_dir = false;
    uint8_t attrib = 0;   // DOS attribute bits besides directory (read-only, hidden, system, archive)
    uint64_t size = 0;
    int64_t mtime = 0;    // seconds since 1970, local time applied by the DOS layer
    uint16_t dos_time = 0, dos_date = 0;  // packed DOS time when the volume stores one (date 0: use mtime)
};

// An open file of a volume. Reads at any offset; a short count means the end.
class VolumeFile {
public:
    virtual ~VolumeFile() = default;
    virtual uint64_t size() const = 0;
    // 0 and the bytes read into *done, or a DOS error (30 for damaged data,
    // 5 for data the volume cannot give, such as an encrypted member).
    virtual int read_at(uint64_t offset, void* out, size_t want, size_t* done) = 0;
};

class Volume {
public:
    virtual ~Volume() = default;
    // The entries of a directory, named by the volume's names from the root
    // joined with '/' ("" for the root). 0, or 3 when it is no directory.
    virtual int list(const std::string& dir, std::vector<VolumeEntry>* out) = 0;
    // Opens a file by its path as list names it. 0, 2, 5 or 30.
    virtual int open(const std::string& path, std::unique_ptr<VolumeFile>* out) = 0;
    // What the volume holds but does not show, one line each, for the user.
    virtual std::vector<std::string> notes() const { return {}; }
};

// Reads a host file's bytes at an offset; what the FAT reader reads an image through.
class ImageSource {
public:
    virtual ~ImageSource() = default;
    virtual uint64_t size() const = 0;
    // False when the bytes cannot all be read (the image ends before them).
    virtual bool read_exact(uint64_t offset, void* out, size_t n) = 0;
};

// A host file as an image source; nullptr when it cannot be opened.
std::unique_ptr<ImageSource> open_host_image(const std::string& path);
// Bytes in memory as an image source (tests and fuzzing).
std::unique_ptr<ImageSource> memory_image(std::vector<uint8_t> bytes);

// A FAT12 or FAT16 image, bare or behind a partition table. nullptr and the
// reason in *error when it is no such image or its structures are damaged.
std::shared_ptr<Volume> open_fat_volume(std::unique_ptr<ImageSource> source, std::string* error);

// An archive or CD image that libarchive reads (ISO 9660, ZIP, 7-Zip, cabinet,
// tar and its compressed forms).
std::shared_ptr<Volume> open_archive_volume(const std::string& path, std::string* error);

// The same volume with files compressed for setup (SZDD and KWAJ) shown under
// their expanded names, with their expanded sizes and contents.
std::shared_ptr<Volume> expanding_volume(std::shared_ptr<Volume> inner);

// Whether a drive shows compressed setup files expanded.
enum class Expand { kNo, kYes };

// How an image file is mapped: the volume, and the drive type it defaults to.
struct ImageVolume {
    std::shared_ptr<Volume> volume;
    unsigned default_type = 0;
};

// Opens a host file as a volume by what its bytes say: a FAT image, else an
// archive. False and the reason in *error.
bool open_image_volume(const std::string& path, Expand expand, ImageVolume* out, std::string* error);

}  // namespace winplat::kernel
