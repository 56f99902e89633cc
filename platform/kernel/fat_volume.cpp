// FAT12 and FAT16 disk images: floppy images and hard-disk images with or
// without a partition table.
//
// The boot sector's parameter block is checked before anything else is read;
// the first FAT and the root directory are read into memory when the image is
// opened, subdirectories when first listed, file data on each read. Every
// cluster number is checked against the clusters the image has, and a chain
// that runs longer than the disk has clusters is a loop. Long file names are
// skipped, as DOS skips them; so are the volume label and deleted entries.
#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <winplat/byte_reader.h>

#include "kernel/volume.h"

namespace winplat::kernel {

namespace {

constexpr size_t kSector = 512;
constexpr size_t kMaxDirEntries = 65536;  // a directory of more than 2 MiB of entries is damaged

// The parameter block of a boot sector, with what follows from it.
struct Geometry {
    uint32_t bytes_per_sector = 0;
    uint32_t cluster_bytes = 0;
    uint64_t fat_offset = 0;   // of the first FAT, in the image
    uint32_t fat_bytes = 0;
    uint64_t root_offset = 0;
    uint32_t root_entries = 0;
    uint64_t data_offset = 0;  // of cluster 2
    uint32_t clusters = 0;     // valid cluster numbers are 2 .. clusters + 1
    bool fat12 = false;
};

std::string at_offset(const std::string& what, uint64_t offset)
{
    return what + " at offset " + std::to_string(offset);
}

bool power_of_two(uint32_t v) { return v != 0 && (v & (v - 1)) == 0; }

// Checks a boot sector read from base and derives the layout; false with the
// reason otherwise.
bool read_geometry(const uint8_t* sector, uint64_t base, uint64_t image_size, Geometry* g, std::string* error)
{
    ByteReader r(sector, kSector);
    uint8_t jump = 0, spc = 0, fats = 0, media = 0;
    uint16_t bps = 0, reserved = 0, root_entries = 0, total16 = 0, fat16 = 0;
    uint32_t total32 = 0;
    r.u8_at(0, &jump);
    r.u16_at(11, &bps);
    r.u8_at(13, &spc);
    r.u16_at(14, &reserved);
    r.u8_at(16, &fats);
    r.u16_at(17, &root_entries);
    r.u16_at(19, &total16);
    r.u8_at(21, &media);
    r.u16_at(22, &fat16);
    r.u32_at(32, &total32);
    auto fail = [&](const std::string& what, size_t field) {
        *error = at_offset("boot sector: " + what, base + field);
        return false;
    };
    if (jump != 0xEB && jump != 0xE9)
        return fail("no jump instruction", 0);
    if (bps != 512 && bps != 1024 && bps != 2048 && bps != 4096)
        return fail("bytes per sector " + std::to_string(bps) + " is not 512, 1024, 2048 or 4096", 11);
    if (!power_of_two(spc) || spc > 128)
        return fail("sectors per cluster " + std::to_string(spc) + " is no power of two up to 128", 13);
    if (reserved == 0)
        return fail("no reserved sector", 14);
    if (fats == 0)
        return fail("no FAT", 16);
    if (fat16 == 0)
        return fail("FAT size 0 (a FAT32 volume, which is not read)", 22);
    if (root_entries == 0)
        return fail("no root directory entries", 17);
    if (media != 0xF0 && media < 0xF8)
        return fail("media byte " + std::to_string(media) + " is no FAT media", 21);
    uint64_t total = total16 ? total16 : total32;
    uint64_t root_sectors = (uint64_t{root_entries} * 32 + bps - 1) / bps;
    uint64_t meta = uint64_t{reserved} + uint64_t{fats} * fat16 + root_sectors;
    if (total <= meta)
        return fail("total sectors " + std::to_string(total) + " leave no data area after " + std::to_string(meta), 19);
    uint64_t clusters = (total - meta) / spc;
    if (clusters >= 65525)
        return fail(std::to_string(clusters) + " clusters (a FAT32 volume, which is not read)", 19);
    g->bytes_per_sector = bps;
    g->cluster_bytes = uint32_t{bps} * spc;
    g->fat_offset = base + uint64_t{reserved} * bps;
    g->fat_bytes = uint32_t{fat16} * bps;
    g->root_offset = g->fat_offset + uint64_t{fats} * fat16 * bps;
    g->root_entries = root_entries;
    g->data_offset = g->root_offset + root_sectors * bps;
    g->clusters = static_cast<uint32_t>(clusters);
    g->fat12 = clusters < 4085;
    uint64_t fat_needed = g->fat12 ? (uint64_t{g->clusters} + 2) * 3 / 2 + 1 : (uint64_t{g->clusters} + 2) * 2;
    if (g->fat_bytes < fat_needed)
        return fail("FAT of " + std::to_string(g->fat_bytes) + " bytes is too small for " +
                        std::to_string(g->clusters) + " clusters",
                    22);
    if (g->data_offset > image_size) {
        *error = at_offset("image ends before its data area", g->data_offset) + " (image size " +
                 std::to_string(image_size) + ")";
        return false;
    }
    return true;
}

struct FatEntry {
    VolumeEntry entry;
    uint32_t first_cluster = 0;
};

// A volume path cut at its last '/': the directory ("" for the root) and the name.
std::pair<std::string, std::string> split_path(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {"", path};
    return {path.substr(0, slash), path.substr(slash + 1)};
}

// The entry of a name in a directory, a directory or a file as is_dir says;
// nullptr when there is none. A directory holds each name once.
const FatEntry* find_entry(const std::vector<FatEntry>& entries, const std::string& name, bool is_dir)
{
    for (const FatEntry& e : entries)
        if (e.entry.is_dir == is_dir && e.entry.name == name)
            return &e;
    return nullptr;
}

class FatVolume final : public Volume, public std::enable_shared_from_this<FatVolume> {
public:
    FatVolume(std::unique_ptr<ImageSource> source, const Geometry& g, std::vector<uint8_t> fat)
        : source_(std::move(source)), g_(g), fat_(std::move(fat))
    {
    }

    // Reads the root directory; false with the reason when it cannot be read.
    bool load_root(std::string* error)
    {
        std::vector<uint8_t> bytes(size_t{g_.root_entries} * 32);
        if (!source_->read_exact(g_.root_offset, bytes.data(), bytes.size())) {
            *error = at_offset("image ends inside the root directory", g_.root_offset);
            return false;
        }
        parse_directory("", bytes, &dirs_[""]);
        return true;
    }

    int list(const std::string& dir, std::vector<VolumeEntry>* out) override
    {
        const std::vector<FatEntry>* entries = nullptr;
        int rc = directory(dir, &entries);
        if (rc != 0)
            return rc;
        out->clear();
        for (const FatEntry& e : *entries)
            out->push_back(e.entry);
        return 0;
    }

    int open(const std::string& path, std::unique_ptr<VolumeFile>* out) override;

    std::vector<std::string> notes() const override { return notes_; }

    // The clusters of a chain from first, at most limit of them (the chain may
    // end earlier only at an end mark). 0, or 30 for a broken chain.
    int chain(uint32_t first, uint64_t limit, std::vector<uint32_t>* out) const
    {
        out->clear();
        std::vector<bool> seen(size_t{g_.clusters} + 2);
        uint32_t c = first;
        while (out->size() < limit) {
            if (c < 2 || c > g_.clusters + 1)
                return kDosReadFault;  // free, reserved or past the end of the disk
            if (seen[c])
                return kDosReadFault;  // a loop
            seen[c] = true;
            out->push_back(c);
            uint32_t next = entry(c);
            if (next >= (g_.fat12 ? 0xFF8u : 0xFFF8u))
                return 0;
            c = next;
        }
        return 0;
    }

    bool read_cluster_bytes(uint32_t cluster, uint32_t within, void* out, size_t n) const
    {
        uint64_t at = g_.data_offset + uint64_t{cluster - 2} * g_.cluster_bytes + within;
        return source_->read_exact(at, out, n);
    }

    uint32_t cluster_bytes() const { return g_.cluster_bytes; }

private:
    uint32_t entry(uint32_t c) const
    {
        ByteReader r(fat_.data(), fat_.size());
        if (g_.fat12) {
            uint16_t v = 0;
            r.u16_at(size_t{c} * 3 / 2, &v);
            return (c & 1) ? v >> 4 : v & 0xFFF;
        }
        uint16_t v = 0;
        r.u16_at(size_t{c} * 2, &v);
        return v;
    }

    // The entries of directory dir's bytes. Of two entries with one name (a
    // damaged disk) the first is shown, as DOS finds the first, and the other
    // is noted.
    void parse_directory(const std::string& dir, const std::vector<uint8_t>& bytes, std::vector<FatEntry>* out)
    {
        std::set<std::string> names;
        ByteReader r(bytes.data(), bytes.size());
        for (size_t at = 0; r.has(at, 32); at += 32) {
            const uint8_t* d = nullptr;
            r.bytes_at(at, 32, &d);
            if (d[0] == 0x00)
                break;  // the end of the directory
            uint8_t attrib = d[11];
            if (d[0] == 0xE5 || (attrib & 0x08))
                continue;  // deleted, a volume label or a piece of a long name
            if (d[0] == '.')
                continue;
            char base[9] = {}, ext[4] = {};
            std::memcpy(base, d, 8);
            std::memcpy(ext, d + 8, 3);
            if (static_cast<uint8_t>(base[0]) == 0x05)
                base[0] = static_cast<char>(0xE5);
            for (int i = 7; i >= 0 && base[i] == ' '; --i)
                base[i] = 0;
            for (int i = 2; i >= 0 && ext[i] == ' '; --i)
                ext[i] = 0;
            FatEntry e;
            e.entry.name = base;
            if (ext[0])
                e.entry.name += std::string(".") + ext;
            if (e.entry.name.empty() || e.entry.name[0] == '.')
                continue;
            e.entry.is_dir = attrib & 0x10;
            e.entry.attrib = attrib & 0x27;
            uint16_t time = 0, date = 0, cluster = 0;
            uint32_t size = 0;
            r.u16_at(at + 22, &time);
            r.u16_at(at + 24, &date);
            r.u16_at(at + 26, &cluster);
            r.u32_at(at + 28, &size);
            e.entry.dos_time = time;
            e.entry.dos_date = date ? date : (1 << 5) | 1;
            e.entry.size = e.entry.is_dir ? 0 : size;
            e.first_cluster = cluster;
            if (!names.insert(e.entry.name).second) {
                notes_.push_back("entry " + (dir.empty() ? "" : dir + "/") + e.entry.name +
                                 " is left out: an earlier entry of its directory has its name");
                continue;
            }
            out->push_back(std::move(e));
        }
    }

    // The entries of a directory by its path, read on first use.
    int directory(const std::string& dir, const std::vector<FatEntry>** out)
    {
        auto it = dirs_.find(dir);
        if (it != dirs_.end()) {
            *out = &it->second;
            return 0;
        }
        auto [parent, name] = split_path(dir);
        const std::vector<FatEntry>* parent_entries = nullptr;
        int rc = directory(parent, &parent_entries);
        if (rc != 0)
            return rc;
        const FatEntry* found = find_entry(*parent_entries, name, true);
        if (!found)
            return kDosPathNotFound;
        std::vector<uint32_t> clusters;
        rc = chain(found->first_cluster, kMaxDirEntries * 32 / g_.cluster_bytes + 1, &clusters);
        if (rc != 0)
            return rc;
        std::vector<uint8_t> bytes(clusters.size() * size_t{g_.cluster_bytes});
        for (size_t i = 0; i < clusters.size(); ++i)
            if (!read_cluster_bytes(clusters[i], 0, bytes.data() + i * g_.cluster_bytes, g_.cluster_bytes))
                return kDosReadFault;
        std::vector<FatEntry> entries;
        parse_directory(dir, bytes, &entries);
        auto placed = dirs_.emplace(dir, std::move(entries)).first;
        *out = &placed->second;
        return 0;
    }

    friend class FatFile;
    std::unique_ptr<ImageSource> source_;
    Geometry g_;
    std::vector<uint8_t> fat_;
    std::map<std::string, std::vector<FatEntry>> dirs_;  // read directories by path
    std::vector<std::string> notes_;                     // entries left out, and why
};

class FatFile final : public VolumeFile {
public:
    FatFile(std::shared_ptr<const FatVolume> volume, uint64_t size, std::vector<uint32_t> clusters)
        : volume_(std::move(volume)), size_(size), clusters_(std::move(clusters))
    {
    }
    uint64_t size() const override { return size_; }
    int read_at(uint64_t offset, void* out, size_t want, size_t* done) override
    {
        *done = 0;
        auto* bytes = static_cast<uint8_t*>(out);
        uint32_t cb = volume_->cluster_bytes();
        while (*done < want && offset < size_) {
            uint64_t index = offset / cb;
            uint32_t within = static_cast<uint32_t>(offset % cb);
            size_t n = static_cast<size_t>(std::min<uint64_t>({want - *done, cb - within, size_ - offset}));
            if (!volume_->read_cluster_bytes(clusters_[index], within, bytes + *done, n))
                return kDosReadFault;
            *done += n;
            offset += n;
        }
        return 0;
    }

private:
    std::shared_ptr<const FatVolume> volume_;  // files keep their volume while the drive is mapped again
    uint64_t size_;
    std::vector<uint32_t> clusters_;
};

int FatVolume::open(const std::string& path, std::unique_ptr<VolumeFile>* out)
{
    auto [dir, name] = split_path(path);
    const std::vector<FatEntry>* entries = nullptr;
    int rc = directory(dir, &entries);
    if (rc != 0)
        return rc;
    const FatEntry* e = find_entry(*entries, name, false);
    if (!e)
        return kDosFileNotFound;
    uint64_t needed = (e->entry.size + g_.cluster_bytes - 1) / g_.cluster_bytes;
    std::vector<uint32_t> clusters;
    if (needed > 0) {
        rc = chain(e->first_cluster, needed, &clusters);
        if (rc != 0)
            return rc;
        if (clusters.size() < needed)
            return kDosReadFault;  // the chain ends before the file does
    }
    *out = std::make_unique<FatFile>(shared_from_this(), e->entry.size, std::move(clusters));
    return 0;
}

}  // namespace

std::shared_ptr<Volume> open_fat_volume(std::unique_ptr<ImageSource> source, std::string* error)
{
    uint8_t sector[kSector];
    if (!source || !source->read_exact(0, sector, kSector)) {
        *error = "image of " + std::to_string(source ? source->size() : 0) + " bytes is shorter than a boot sector";
        return nullptr;
    }
    Geometry g;
    uint64_t image_size = source->size();
    std::string boot_error;
    if (!read_geometry(sector, 0, image_size, &g, &boot_error)) {
        // A partition table: the first FAT12 or FAT16 partition.
        ByteReader mbr(sector, kSector);
        uint16_t signature = 0;
        mbr.u16_at(510, &signature);
        uint64_t base = 0;
        if (signature == 0xAA55) {
            for (size_t p = 0; p < 4 && base == 0; ++p) {
                uint8_t type = 0;
                uint32_t lba = 0;
                mbr.u8_at(446 + p * 16 + 4, &type);
                mbr.u32_at(446 + p * 16 + 8, &lba);
                if ((type == 0x01 || type == 0x04 || type == 0x06 || type == 0x0E) && lba != 0)
                    base = uint64_t{lba} * kSector;
            }
        }
        if (base == 0) {
            *error = boot_error;
            return nullptr;
        }
        if (!source->read_exact(base, sector, kSector)) {
            *error = at_offset("image ends before the partition's boot sector", base);
            return nullptr;
        }
        if (!read_geometry(sector, base, image_size, &g, error))
            return nullptr;
    }
    std::vector<uint8_t> fat(g.fat_bytes);
    if (!source->read_exact(g.fat_offset, fat.data(), fat.size())) {
        *error = at_offset("image ends inside the FAT", g.fat_offset);
        return nullptr;
    }
    auto volume = std::make_shared<FatVolume>(std::move(source), g, std::move(fat));
    if (!volume->load_root(error))
        return nullptr;
    return volume;
}

// ---------------------------------------------------------------- image sources

namespace {

class HostImage final : public ImageSource {
public:
    HostImage(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~HostImage() override { close(fd_); }
    uint64_t size() const override { return size_; }
    bool read_exact(uint64_t offset, void* out, size_t n) override
    {
        if (offset > size_ || n > size_ - offset)
            return false;
        size_t done = 0;
        while (done < n) {
            ssize_t got = pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
            if (got <= 0)
                return false;
            done += static_cast<size_t>(got);
        }
        return true;
    }

private:
    int fd_;
    uint64_t size_;
};

class MemoryImage final : public ImageSource {
public:
    explicit MemoryImage(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read_exact(uint64_t offset, void* out, size_t n) override
    {
        const uint8_t* p = nullptr;
        if (offset > bytes_.size() || !ByteReader(bytes_.data(), bytes_.size()).bytes_at(offset, n, &p))
            return false;
        if (n)
            std::memcpy(out, p, n);
        return true;
    }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace

std::unique_ptr<ImageSource> open_host_image(const std::string& path)
{
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return nullptr;
    }
    return std::make_unique<HostImage>(fd, static_cast<uint64_t>(st.st_size));
}

std::unique_ptr<ImageSource> memory_image(std::vector<uint8_t> bytes)
{
    return std::make_unique<MemoryImage>(std::move(bytes));
}

}  // namespace winplat::kernel
