// What the DOS layer's files share: the drive table, the directory listings that
// give host entries their DOS names and attributes, and DOS path resolution.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kernel/dos_names.h"
#include "kernel/volume.h"

namespace winplat::kernel {

// ---------------------------------------------------------------- drives

struct DosDrive {
    std::string host_root;  // host directory of the drive's root, without trailing slash,
                            // or the image file an image or archive drive is read from
    std::string real_root;  // the same with every symbolic link resolved
    std::shared_ptr<Volume> volume;  // what the drive shows: its folder, image or archive
    unsigned type = 0;      // DRIVE_FIXED, DRIVE_REMOVABLE, ...
    std::string cwd;        // current directory: "WINDOWS\SYSTEM", "" for the root
};

constexpr int kDriveCount = 26;

// The drive (0 = A) when it is mapped, else nullptr. The first call reads
// [Drives] of winplat.ini or detects the drives.
DosDrive* dos_drive(int drive);
int dos_current_drive();
void dos_set_current_drive(int drive);
// Number of logical drives as DOS reports it: the last mapped letter, at least 5.
int dos_logical_drives();
// True when a host path (with links resolved) lies in a mapped drive's directory.
bool dos_inside_drives(const std::string& real_path);

// Reads a whole file by its host path, at most limit bytes: through the volume
// when the path lies in a volume drive, else from the host. False when it
// cannot be read.
bool dos_read_host_file(const std::string& host_path, size_t limit, std::string* out);
// True when a host path lies below a mapped drive's root, where dos_read_host_file
// reads it through the drive.
bool dos_host_path_on_drive(const std::string& host_path);

// Maps a drive to a host folder (for the platform's own tests and map_drive);
// replaces any mapping read from settings. An empty host_dir unmaps the drive.
// With Expand::kYes compressed setup files show expanded and the drive is read-only.
// False, with the reason in *error when it is given, when the folder cannot be mapped.
bool dos_map_drive(int drive, const std::string& host_dir, unsigned type, Expand expand = Expand::kNo,
                   std::string* error = nullptr);
// Maps a drive to an image or archive file, read-only; a type of 0 takes the
// image's default; with Expand::kYes compressed setup files show expanded. False and the reason in *error when it cannot be read.
bool dos_map_image(int drive, const std::string& file, unsigned type, Expand expand, std::string* error);
// A [Drives] entry of winplat.ini that maps nothing: its key (the letter, or
// whatever stood in its place), the path it names and why it failed.
struct UnmappedDrive {
    std::string key;
    std::string path;
    std::string reason;
};
const std::vector<UnmappedDrive>& dos_unmapped_drives();
// The file the drive detection reads mounted file systems from (/proc/mounts).
void dos_set_mounts_file(const std::string& path);

// ---------------------------------------------------------------- directory listings

struct DosEntry {
    std::string host_name;  // name on the host ("." and ".." for those entries)
    char name[13];          // upper-case 8.3 name, NUL-terminated
    FcbName fcb;            // the same in 11-character form
    DosNameKey key;         // the same packed for sorting and lookup
    uint8_t attrib;
    uint16_t time, date;
    uint32_t size;
};

// One directory as DOS sees it: "." and ".." first below the root, then the
// entries in ascending byte order of their 8.3 names.
struct DosListing {
    std::string host_path;
    std::unique_ptr<VolumeDirectory> state;  // what the volume keeps while the listing is cached
    bool is_root = false;
    size_t first_named = 0;  // index of the first entry after "." and ".."
    std::vector<DosEntry> entries;
    uint64_t read_stamp = 0;  // different after every read of a listing, in any slot
};

// Listings live in a small cache of slots; a slot's serial changes whenever it is
// given to another directory, so a stale reference is detected.
struct DosListingRef {
    int slot = -1;
    uint32_t serial = 0;
};

enum class DosFreshness { kCachedOk, kReload };

// The listing of a directory of drive, named by its host path (below the image
// file for an image or archive drive) and its path in the drive's volume, read
// when the volume says the cached one no longer holds (kReload asks it to look
// again). parent is the listing the directory was reached through, just
// checked, and via its entry for the directory; both nullptr for a drive's
// root. Returns nullptr when the directory cannot be read, with the volume's
// DOS error in *error when it is given.
const DosListing* dos_listing(const DosDrive& drive, const std::string& host_path, const std::string& volume_path,
                              const DosListing* parent, const DosEntry* via, DosFreshness freshness, DosListingRef* ref,
                              int* error = nullptr);
// The listing a reference names, nullptr when its slot went to another directory.
const DosListing* dos_listing_at(const DosListingRef& ref);
// Entry of a listing by its 8.3 name (upper case), or nullptr.
const DosEntry* dos_lookup(const DosListing& listing, const std::string& name83);

// Packs a host time into DOS time and date (local time, clamped to 1980..2107).
void dos_pack_time(int64_t unix_seconds, uint16_t* time, uint16_t* date);

// ---------------------------------------------------------------- paths

// A DOS path taken apart: the drive, the directory names below its root, and the
// last name (empty when the path ends at a directory, as "C:\" does).
struct DosPathParts {
    int drive = 0;
    std::vector<std::string> dirs;  // upper-case 8.3 names
    std::string last;               // as written, not yet checked
};

// Splits a DOS path, applying the drive's current directory, "." and "..". 0, 3
// for a path that is not accepted, 15 for an unmapped drive.
int dos_split_path(const char* path, DosPathParts* parts);

// Folds a last name of "." or ".." into the directories. 0, or 3 for ".." at the root.
int dos_fold_dots(DosPathParts* parts);

// The listings a walk went through, from the drive's root down: each one's
// slot, the read it showed, and how it was reached (its path in the volume and
// its host name in its parent), so that the walk can be checked again without
// looking the names up.
struct DosWalkTrail {
    struct Level {
        DosListingRef ref;
        uint64_t read_stamp = 0;
        std::string volume_path;
        std::string host_name;  // empty for the root
    };
    std::vector<Level> levels;
    // Set by a full check that found every level current until its volume's
    // next change: the cache's and the volume's change counts then. While
    // both stand, the trail holds without asking again.
    bool quiet = false;
    uint64_t cache_changes = 0, volume_changes = 0;
};

// The directory that parts.dirs names: its host path, its canonical DOS path,
// its path in the drive's volume
// ("C:\A\B", "C:\" for the root) and its listing; the parents' listings come
// from the cache, the directory's own with the freshness asked for. With trail,
// the listings it went through.
// 0, or 3 when a name is missing, is no directory or the path is too deep.
int dos_walk_dirs(const DosPathParts& parts, DosFreshness last, std::string* host_dir, std::string* dos_dir,
                  DosListingRef* ref, std::string* volume_dir = nullptr, DosWalkTrail* trail = nullptr);

// True when every listing of a trail is still in its slot as that walk saw it
// and the volume says each still holds (checked as a walk checks cached
// listings), so that a walk of the same names would give the same directory.
// Notes in the trail what lets the next check skip asking (see quiet).
bool dos_trail_holds(const DosDrive& drive, DosWalkTrail* trail);

// A DOS path resolved to the host: the entry it names, or the place where a
// missing last name would be.
struct DosResolved {
    int drive = 0;
    std::string host_dir;  // host path of the directory holding the entry (of the
                           // directory itself when the path names one); see dos_host_path
    Volume* volume = nullptr;  // the drive's volume
    std::string volume_path;   // the entry's path in the volume
    const VolumeDirectory* dir = nullptr;  // the volume's state of the directory holding the entry,
                                           // owned by the listing cache and valid until its next
                                           // use; nullptr for a directory
    std::string leaf;   // the entry's name in that directory, as the volume stores it
    std::string dos;    // canonical DOS path, upper case, 8.3 names
    bool exists = false;
    bool is_dir = false;
    uint8_t attrib = 0;
    bool names_dir_itself = false;  // the path ended in a directory, with no last name

    // Which directory host_dir and the fronts of dos and volume_path were
    // written for by the resolution before (0: none), and where the names
    // start in dos and volume_path: the next answer in the same directory
    // writes only the names. The resolution sets them; callers ignore them.
    uint64_t written_for = 0;
    size_t dos_name_at = 0, volume_name_at = 0;

    // Empties the answer for the next one, but for the strings, which keep
    // their room (and what written_for says they hold): a caller that resolves
    // path after path allocates nothing for them. Each answer writes them.
    void clear()
    {
        drive = 0;
        volume = nullptr;
        dir = nullptr;
        leaf.clear();
        exists = false;
        is_dir = false;
        attrib = 0;
        names_dir_itself = false;
    }
};

// The host path of what a resolved path names.
std::string dos_host_path(const DosResolved& r);

// 0 (also when only the last name is missing: exists is false), 3, 15, or 5
// when the missing name is taken by an entry the volume does not show.
int dos_resolve(const char* path, DosResolved* out);

// Longest directory path below the root ("A\B\C") that DOS keeps: its current
// directory buffer is 64 bytes with the NUL.
constexpr size_t kMaxDirPath = 63;

// ---------------------------------------------------------------- reset

void dos_listings_reset();
// Drops the cached listings of root and the directories below it.
void dos_listings_forget(const std::string& root);
void dos_find_reset();
void files_reset();

}  // namespace winplat::kernel
