// Disk images and archives written by the tests themselves: FAT12 and FAT16
// images by a small writer of our own, ISO 9660, ZIP, 7-Zip and tar files
// through libarchive's writer. The DOS drive tests map them as drives.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace winplat::testing {

// A file of an image: its path with '/' between names, and its bytes.
// Directories on the way are made as needed.
struct ImageFile {
    std::string path;
    std::string data;
};

// Every file below a host folder, with paths relative to it, in byte order.
std::vector<ImageFile> files_below(const std::string& folder);

struct FatLayout {
    bool fat16 = false;
    bool partitioned = false;      // a partition table in front, the volume at sector 63
    uint32_t sectors = 2880;       // of the volume
    uint8_t sectors_per_cluster = 1;
    uint16_t root_entries = 224;
};

// Where the writer put the structures, for tests that damage them.
struct FatPlaces {
    size_t volume = 0;  // the boot sector
    size_t fat = 0;     // the first FAT
    size_t root = 0;
    size_t data = 0;    // cluster 2
    size_t cluster_bytes = 0;
};

// A FAT image holding files (names upper-cased, each a valid 8.3 name); files
// and directories take consecutive clusters in the order given. Empty when
// they do not fit.
std::vector<uint8_t> build_fat_image(const FatLayout& layout, const std::vector<ImageFile>& files,
                                     FatPlaces* places = nullptr);

enum class ArchiveKind { kIso, kZip, kSevenZip, kTarGzip };

// Options for libarchive's writer, such as "zip:encryption=zipcrypt".
struct ArchiveOptions {
    std::string options;
    std::string passphrase;
};

// Writes files into an archive at path; false with the reason in *error.
bool write_archive(const std::string& path, ArchiveKind kind, const std::vector<ImageFile>& files,
                   std::string* error, const ArchiveOptions& options = {});

// Files compressed for setup programs, every byte a literal of the LZSS stream:
// SZDD with the last character of the name that '_' replaced, and KWAJ (LZSS
// method) with its length and, when given, the expanded name in the header.
std::string szdd_file(const std::string& data, char missing);
std::string kwaj_file(const std::string& data, const std::string& name, const std::string& ext);

// A cabinet file holding files in one folder, stored or MSZIP-compressed
// (libarchive writes no cabinets).
enum class CabCompression { kStored, kMszip };
std::string cab_file(const std::vector<ImageFile>& files, CabCompression compression = CabCompression::kStored);

// Writes bytes to a host file.
bool write_bytes(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace winplat::testing
