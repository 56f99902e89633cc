// What a drive holds, below the DOS layer: a host folder, or a read-only
// volume read from one file (a FAT disk image, an archive or CD image). The DOS
// layer above gives the entries their 8.3 names, caches, sorts and searches the
// listings and hands out file handles the same way for every kind.
//
// A volume read from a file does not change while it is mapped: it lists a
// directory (list) and opens a file for reading (open), and each directory is
// read from it once. The host folder changes under the program and is written
// to: it keeps each cached directory open and watched (VolumeDirectory), says
// whether a cached listing still holds (current), and opens, creates and
// removes files relative to the directory that was checked.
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
    // Writes at an offset: 0 and all bytes written, or a DOS error after *done.
    virtual int write_at(uint64_t offset, const void* data, size_t n, size_t* done)
    {
        (void)offset;
        (void)data;
        (void)n;
        *done = 0;
        return kDosAccessDenied;
    }
    // Cuts or extends the file to length bytes.
    virtual int truncate(uint64_t length)
    {
        (void)length;
        return kDosAccessDenied;
    }
    // Marks the file read-only on the volume.
    virtual int set_read_only() { return kDosAccessDenied; }
};

// What a volume keeps of one directory while its listing is cached (the host
// folder: the open directory and its change watch). Owned by the listing.
class VolumeDirectory {
public:
    virtual ~VolumeDirectory() = default;
};

// A directory to read or check: its path in the volume (the volume's names from
// the root joined with '/', "" for the root), and when it was reached through
// its parent's cached listing, that listing's state and the directory's name in
// it (parent nullptr otherwise).
struct VolumePlace {
    const std::string& path;
    const VolumeDirectory* parent = nullptr;
    const std::string* name = nullptr;
};

// A directory as read: its entries, the time its "." and ".." show, and what
// the volume keeps while the listing is cached (may stay empty).
struct VolumeListing {
    std::vector<VolumeEntry> entries;
    VolumeEntry self;  // the directory's own time; 1980-01-01 unless the volume says
    std::unique_ptr<VolumeDirectory> state;
};

// A file to open, remove or test: its path in the volume, and the cached
// listing's state of the directory holding it with its name there (dir nullptr
// when no listing state is at hand).
struct VolumeItem {
    const std::string& path;
    const VolumeDirectory* dir = nullptr;
    const std::string& leaf;
};

enum class VolumeOpen {
    kRead,
    kWrite,
    kReadWrite,
    kCreate,     // read and write, emptied, made when missing
    kCreateNew,  // read and write, made new; nothing in its place is followed
};

class Volume {
public:
    Volume();
    virtual ~Volume() = default;
    Volume(const Volume&) = delete;
    Volume& operator=(const Volume&) = delete;

    // Different for every volume the process makes, so what one volume read is
    // never taken for another's, even at the same address.
    uint64_t id() const { return id_; }

    // The read-only volume's two calls. The entries of a directory named by its
    // path (as VolumePlace names it): 0, or 3 when it is no directory.
    virtual int list(const std::string& dir, std::vector<VolumeEntry>* out)
    {
        (void)dir;
        (void)out;
        return kDosPathNotFound;
    }
    // Opens a file by its path as list names it, for reading. 0, 2, 5 or 30.
    virtual int open(const std::string& path, std::unique_ptr<VolumeFile>* out)
    {
        (void)path;
        (void)out;
        return kDosFileNotFound;
    }

    // What the DOS layer calls; by default a volume that never changes, read
    // through list and open. Called at the start of each path lookup, before
    // any of its listings is used or checked.
    virtual void begin_lookup() {}
    // Reads a directory. 0, or 3 when it is no directory or cannot be read.
    virtual int read_directory(const VolumePlace& place, VolumeListing* out);
    // Whether a cached listing still shows its directory; recheck asks for a
    // fresh look where the volume cannot be told of changes.
    virtual bool current(const VolumeDirectory* state, const VolumePlace& place, bool recheck)
    {
        (void)state;
        (void)place;
        (void)recheck;
        return true;
    }
    // Whether current's answer for a cached listing can turn false only when
    // changes() moves: a listing found current may then be taken as current
    // again, without asking, while changes() gives the same count. A volume
    // that never changes promises it for every listing.
    virtual bool current_until_change(const VolumeDirectory* state) const
    {
        (void)state;
        return true;
    }
    // Moves whenever a listing that current_until_change promised for may have
    // stopped being current; read after begin_lookup.
    virtual uint64_t changes() const { return 0; }
    // Opens a file as mode says. 0, or a DOS error (5 for writing on a
    // read-only volume).
    virtual int open_file(const VolumeItem& item, VolumeOpen mode, std::unique_ptr<VolumeFile>* out);
    // Removes a file. 0, or a DOS error.
    virtual int remove_file(const VolumeItem& item)
    {
        (void)item;
        return kDosAccessDenied;
    }
    // True when the volume holds an entry of this name that its listings do not
    // show (a link out of the drives, a device), which must not be created over.
    virtual bool holds_unshown(const VolumeItem& item)
    {
        (void)item;
        return false;
    }
    // What the volume holds but does not show, one line each, for the user.
    virtual std::vector<std::string> notes() const { return {}; }
private:
    uint64_t id_;
};

// A host folder as a volume; root is its host path without a trailing slash.
std::shared_ptr<Volume> open_folder_volume(const std::string& root);
// Forgets every folder's change watches (with the listing cache's reset).
void folder_volumes_reset();
// Whether folders watch the directories they list from now on (the default), or
// check them by their identity and modification time only, as they do on a
// network file system; for the tests of that check. The reset turns it back on.
void folder_volumes_watch(bool on);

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

// Which archive formats a file may be in: any that a drive is read from, or
// only a CD image's (for a file with ISO 9660 volume descriptors).
enum class ArchiveFormat { kAny, kCdImage };

// An archive or CD image that libarchive reads (ISO 9660, ZIP, 7-Zip, cabinet,
// tar and its compressed forms). nullptr and the reason in *error for a damaged
// one, and for a file of no such format.
std::shared_ptr<Volume> open_archive_volume(const std::string& path, std::string* error,
                                            ArchiveFormat format = ArchiveFormat::kAny);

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
