// The drive table: [Drives] of winplat.ini, else the drives found on the host
// (a Wine prefix's drive_c, mounted FAT/NTFS/exFAT file systems), else the
// bundled sample disk as C:. A [Drives] entry that cannot be mapped is kept with
// its reason, never replaced. Keeps the current drive and each drive's current
// directory as DOS does.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/kernel_internal.h"

#ifndef WINPLAT_SAMPLE_DISK
#define WINPLAT_SAMPLE_DISK ""
#endif
#ifndef WINPLAT_DATA_SUBDIR
#define WINPLAT_DATA_SUBDIR "share"
#endif

namespace winplat::kernel {

namespace {

// The one state behind every function here. drives[d] holds a drive only while mapped[d] is true,
// so the flag is tested before the slot is used. Assigning DriveTable{} returns it to the unread
// state, after which load() fills it again.
struct DriveTable {
    bool loaded = false;     // read from settings or detected
    DosDrive drives[kDriveCount];
    bool mapped[kDriveCount] = {};
    std::vector<UnmappedDrive> unmapped;  // [Drives] entries that could not be mapped, in file order
    int current = 2;         // C:
};

DriveTable g_table;
std::string g_mounts_file = "/proc/mounts";

// Changes ASCII letters only, so the result does not depend on the locale.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool is_directory(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Resolves links and ".." parts; an empty result means failure, which the callers test for.
std::string real_path_of(const std::string& path)
{
    char buffer[PATH_MAX];
    if (!realpath(path.c_str(), buffer))
        return {};
    return buffer;
}

// Why a folder cannot be a drive's root; empty when it can.
std::string folder_problem(const std::string& root)
{
    if (root.empty())
        return "no directory named";
    if (root[0] != '/')
        return "not an absolute path";
    struct stat st;
    if (stat(root.c_str(), &st) != 0)
        return errno == EACCES ? "access denied" : "no such directory or file";
    if (!S_ISDIR(st.st_mode))
        return "neither a directory nor a file";
    // stat() succeeds without read permission on the folder itself, so only a trial open shows
    // that its entries can be listed. errno is read before another call can change it.
    int fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno == EACCES || errno == EPERM ? "access denied" : "cannot be opened";
    close(fd);
    return {};
}

// Maps a host folder. The table is touched only after the checks of the folder have passed, so a
// refused folder leaves the slot as it was. error may be null.
bool set_mapping(int drive, const std::string& host_dir, unsigned type, Expand expand = Expand::kNo,
                 std::string* error = nullptr)
{
    std::string root = host_dir;
    // "/srv/win31/" becomes "/srv/win31", while "/" stays. drive_holding() relies on this: it
    // expects the separating slash right behind host_root.
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    std::string problem = folder_problem(root);
    std::string real = problem.empty() ? real_path_of(root) : std::string();
    if (problem.empty() && real.empty())
        problem = "cannot be opened";
    if (!problem.empty()) {
        if (error)
            *error = problem;
        return false;
    }
    DosDrive& d = g_table.drives[drive];
    // Starts from an empty drive so that nothing of an earlier mapping, such as its current
    // directory, carries over.
    d = DosDrive{};
    d.host_root = root;
    // The resolved form serves comparisons: dos_inside_drives() and the search for duplicates in
    // detect_drives() use it, while host_root keeps the path as it was given.
    d.real_root = real;
    d.volume = open_folder_volume(root);
    if (expand == Expand::kYes)
        d.volume = expanding_volume(std::move(d.volume));
    d.type = type;
    g_table.mapped[drive] = true;
    return true;
}

// Maps drive to an image or archive file; a type of 0 takes the image's default.
bool set_image_mapping(int drive, const std::string& file, unsigned type, Expand expand, std::string* error)
{
    // Unlike a folder, an image has its resolved path as host_root too, so host paths of its files
    // begin with the resolved name of the image file.
    std::string real = real_path_of(file);
    if (real.empty() || !is_file(real)) {
        *error = "no such file";
        return false;
    }
    // Only a refusal for lack of rights is reported here. Other failures to open go on to
    // open_image_volume(), which supplies its own error text.
    if (int fd = ::open(real.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
        close(fd);
    } else if (errno == EACCES || errno == EPERM) {
        *error = "access denied";
        return false;
    }
    ImageVolume image;
    // Opened before the slot is cleared, so an image that cannot be used leaves the table
    // unchanged.
    if (!open_image_volume(real, expand, &image, error))
        return false;
    dos_listings_forget(real);  // listings of an earlier mapping of this file
    DosDrive& d = g_table.drives[drive];
    d = DosDrive{};
    d.host_root = real;
    d.real_root = real;
    d.volume = std::move(image.volume);
    d.type = type ? type : image.default_type;
    g_table.mapped[drive] = true;
    return true;
}

// Takes its own copy to lower the case in. 0 means that the name is no type; none of the listed
// DRIVE_ constants has that value.
unsigned type_from_name(std::string name)
{
    for (char& c : name)
        c = lower(c);
    static const struct {
        const char* name;
        unsigned type;
    } kTypes[] = {{"fixed", DRIVE_FIXED},   {"removable", DRIVE_REMOVABLE}, {"remote", DRIVE_REMOTE},
                  {"cdrom", DRIVE_CDROM},   {"ramdisk", DRIVE_RAMDISK}};
    for (const auto& t : kTypes)
        if (name == t.name)
            return t.type;
    return 0;
}

void note_unmapped(const std::string& key, const std::string& path, const std::string& reason)
{
    g_table.unmapped.push_back(UnmappedDrive{key, path, reason});
}

// [Drives]: one line per letter, "C=/srv/win31,fixed"; without a type the drive
// is fixed. A line that names no letter, no usable folder or image or an unknown
// option maps nothing and is noted with its reason. Returns true when the
// section lists any key at all.
bool read_drives_section()
{
    std::string ini = platform_ini_path();
    std::vector<char> keys(8192);
    // With a null key name the call returns the names of all keys in the section, each ended by a
    // zero byte and the list by one more. The loop below steps from name to name until it meets
    // the empty one.
    DWORD n = GetPrivateProfileStringA("Drives", nullptr, "", keys.data(), static_cast<DWORD>(keys.size()),
                                       ini.c_str());
    if (n == 0)
        return false;
    for (const char* key = keys.data(); *key && key < keys.data() + n; key += std::strlen(key) + 1) {
        std::string k = trim(key);
        char value[2048];
        GetPrivateProfileStringA("Drives", key, "", value, sizeof value, ini.c_str());
        std::string v = value;
        // Clearing bit 0x20 turns 'c' (0x63) into 'C' (0x43). A key of any other length than one
        // gives 0, which the range check refuses.
        char letter = k.size() == 1 ? static_cast<char>(k[0] & ~0x20) : 0;
        if (letter < 'A' || letter > 'Z') {
            note_unmapped(k, trim(v), "not a drive letter");
            continue;
        }
        std::string unknown;
        unsigned type = 0;
        Expand expand = Expand::kNo;
        bool known = true;
        // The options after the path: a type, and "expand".
        for (size_t comma; known && (comma = v.rfind(',')) != std::string::npos;) {
            // Options are taken off from the right: "/srv/win31,removable,expand" yields "expand",
            // then "removable", and leaves "/srv/win31". Every comma counts as a separator, also
            // one inside a folder's name.
            std::string option = trim(v.substr(comma + 1));
            for (char& c : option)
                c = lower(c);
            // One type at most is accepted: of "fixed,cdrom" the loop takes cdrom first, and fixed
            // then counts as an unknown option because type is already set.
            if (option == "expand")
                expand = Expand::kYes;
            else if (unsigned t = type_from_name(option); t != 0 && type == 0)
                type = t;
            else
                known = false;
            if (!known)
                unknown = option;
            // Cut off even when the option is unknown, so the path noted with the reason does not
            // include it.
            v = v.substr(0, comma);
        }
        std::string path = trim(v);
        std::string error;
        bool mapped = false;
        // A regular file is taken as an image, anything else as a folder. A path that does not
        // exist therefore gets its reason from folder_problem(). The type stays 0 for an image
        // without one, so that the image's default applies.
        if (!known)
            error = "unknown option \"" + unknown + "\"";
        else if (is_file(path))
            mapped = set_image_mapping(letter - 'A', path, type, expand, &error);
        else
            mapped = set_mapping(letter - 'A', path, type ? type : DRIVE_FIXED, expand, &error);
        if (!mapped)
            note_unmapped(std::string(1, letter), path, error);
    }
    return true;
}

// Undoes the octal escapes of /proc/mounts ("\040" for a blank).
std::string unescape_mount_path(const std::string& s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The first digit may be at most 3, which keeps the value within one byte: "\134" gives
        // 1*64 + 3*8 + 4 = 92, a backslash. A backslash without three such digits behind it is
        // copied as it is.
        if (s[i] == '\\' && i + 3 < s.size() && s[i + 1] >= '0' && s[i + 1] <= '3' && s[i + 2] >= '0' &&
            s[i + 2] <= '7' && s[i + 3] >= '0' && s[i + 3] <= '7') {
            out += static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Returns the lowest unmapped drive index at or above from, or -1 when there is none.
int next_free_letter(int from)
{
    for (int d = from; d < kDriveCount; ++d)
        if (!g_table.mapped[d])
            return d;
    return -1;
}

// The Wine folder is tried first because it claims C: for itself; mounted file systems then take
// the free letters in the order of the mounts file. HOME is looked at only when WINEPREFIX is
// unset or empty.
void detect_drives()
{
    std::string wine;
    if (const char* prefix = getenv("WINEPREFIX"); prefix && *prefix)
        wine = std::string(prefix) + "/drive_c";
    else if (const char* home = getenv("HOME"); home && *home)
        wine = std::string(home) + "/.wine/drive_c";
    if (is_directory(wine))
        set_mapping(2, wine, DRIVE_FIXED);

    std::ifstream mounts(g_mounts_file);
    std::string line;
    while (std::getline(mounts, line)) {
        std::istringstream fields(line);
        std::string device, point, fstype;
        // Splitting at blanks works because blanks inside a mount point are still escaped here;
        // unescaping has to wait until after it.
        if (!(fields >> device >> point >> fstype))
            continue;
        // "fuseblk" is what the kernel reports for FUSE file systems on block devices, such as
        // ntfs-3g; it does not tell which file system is behind it.
        static const char* const kDosFileSystems[] = {"vfat", "msdos", "fat", "ntfs", "ntfs3", "exfat", "fuseblk"};
        bool dos_fs = false;
        for (const char* fs : kDosFileSystems)
            dos_fs = dos_fs || fstype == fs;
        if (!dos_fs)
            continue;
        point = unescape_mount_path(point);
        // Compared by resolved path, so a folder that already has a letter, through a link or a
        // second mount, does not get another.
        std::string real = real_path_of(point);
        bool known = false;
        for (int d = 0; d < kDriveCount; ++d)
            known = known || (g_table.mapped[d] && g_table.drives[d].real_root == real);
        // Starts at C:, so detection leaves A: and B: unmapped.
        int letter = next_free_letter(2);
        if (known || letter < 0)
            continue;
        bool removable = point.rfind("/media/", 0) == 0 || point.rfind("/run/media/", 0) == 0;
        // A mount point that cannot be used is passed over: its letter stays free and goes to the
        // next mount.
        set_mapping(letter, point, removable ? DRIVE_REMOVABLE : DRIVE_FIXED);
    }
}

bool any_mapped()
{
    for (bool m : g_table.mapped)
        if (m)
            return true;
    return false;
}

// Prefers C:, else the lowest mapped letter. With nothing mapped the current drive stays 2, for
// which dos_drive() returns null. It runs after each change made by hand as well, so a drive
// chosen by dos_set_current_drive() has to be chosen again.
void start_current_drive()
{
    g_table.current = 2;
    if (!g_table.mapped[2])
        for (int d = 0; d < kDriveCount; ++d)
            if (g_table.mapped[d]) {
                g_table.current = d;
                break;
            }
}

// The bundled sample disk: in an installed tree, share/<project>/sample-disk beside
// the programs' bin/; else the one the build wrote.
std::string sample_disk_folder()
{
    // The folder is joined to "../" without a separator, so executable_folder() has to end in a
    // slash.
    std::string dir = executable_folder();
    std::string installed = dir + "../" WINPLAT_DATA_SUBDIR "/sample-disk";
    if (!dir.empty() && is_directory(installed))
        return real_path_of(installed);
    return WINPLAT_SAMPLE_DISK;
}

// Fills the table on first use. Functions that read the table call this first, so no separate
// start-up step is needed.
void load()
{
    if (g_table.loaded)
        return;
    // Set before the work starts: a call that comes back here while the table is being filled
    // returns at once instead of recursing.
    g_table.loaded = true;
    bool listed = read_drives_section();
    if (!listed)
        detect_drives();
    // Only a machine with nothing said and nothing found gets the sample disk:
    // a [Drives] section whose entries all fail shows no drive.
    if (!listed && !any_mapped()) {
        std::string sample = sample_disk_folder();
        if (!sample.empty()) {
            // The result is not needed: a folder that already exists is fine, and set_mapping()
            // refuses one that could not be made.
            mkdir(sample.c_str(), 0755);
            set_mapping(2, sample, DRIVE_FIXED);
        }
    }
    start_current_drive();
}

// A drive mapped by hand is no longer one that failed.
void forget_unmapped(int drive)
{
    // read_drives_section() notes a failed drive under its upper-case letter, so this key finds
    // it. Notes whose key is no drive letter stay.
    std::string key(1, static_cast<char>('A' + drive));
    std::erase_if(g_table.unmapped, [&](const UnmappedDrive& u) { return u.key == key; });
}

}  // namespace

// Returns null for an index out of range or an unmapped drive. The pointer leads into the table
// itself, so mapping the drive again or drives_reset() changes what it shows.
DosDrive* dos_drive(int drive)
{
    load();
    if (drive < 0 || drive >= kDriveCount || !g_table.mapped[drive])
        return nullptr;
    return &g_table.drives[drive];
}

int dos_current_drive()
{
    load();
    return g_table.current;
}

// A drive that is not mapped is ignored and the current one stays.
void dos_set_current_drive(int drive)
{
    if (dos_drive(drive))
        g_table.current = drive;
}

// Counts up to the highest mapped letter, gaps included, and never gives less than 5: with only C:
// and H: mapped the result is 8.
int dos_logical_drives()
{
    load();
    int count = 5;
    for (int d = 0; d < kDriveCount; ++d)
        if (g_table.mapped[d] && d + 1 > count)
            count = d + 1;
    return count;
}

// Compares text only, so the caller has to pass a path whose links are already resolved.
bool dos_inside_drives(const std::string& real_path)
{
    load();
    for (int d = 0; d < kDriveCount; ++d) {
        if (!g_table.mapped[d])
            continue;
        // The character behind the prefix must be a slash: a root "/srv/win" holds "/srv/win/a"
        // but not "/srv/windows". The root "/" ends in its own slash and needs no such test.
        const std::string& root = g_table.drives[d].real_root;
        if (real_path == root ||
            (real_path.compare(0, root.size(), root) == 0 && (root == "/" || real_path[root.size()] == '/')))
            return true;
    }
    return false;
}

namespace {

// The mapped drive whose root a host path lies below, or -1.
int drive_holding(const std::string& host_path)
{
    load();
    for (int d = 0; d < kDriveCount; ++d) {
        // Uses host_root as mapped, not the resolved path. The length test leaves out the root
        // itself: for "/srv/win31" (10 characters) a path needs at least 12, as "/srv/win31/a"
        // has. Where roots are nested, the lowest letter wins.
        const DosDrive& drive = g_table.drives[d];
        if (g_table.mapped[d] && host_path.size() > drive.host_root.size() + 1 &&
            host_path.compare(0, drive.host_root.size(), drive.host_root) == 0 && host_path[drive.host_root.size()] == '/')
            return d;
    }
    return -1;
}

}  // namespace

bool dos_host_path_on_drive(const std::string& host_path) { return drive_holding(host_path) >= 0; }

// Reads a path below a drive's root through the drive's volume, which also reaches files inside an
// image, and any other path straight from the host. A file longer than limit is cut and still
// gives true. After false, the content of *out must not be used.
bool dos_read_host_file(const std::string& host_path, size_t limit, std::string* out)
{
    out->clear();
    if (int d = drive_holding(host_path); d >= 0) {
        const DosDrive& drive = g_table.drives[d];
        std::unique_ptr<VolumeFile> file;
        // The volume wants the path below its root without a leading slash: "/srv/win31/SUB/A.TXT"
        // gives "SUB/A.TXT" and the leaf "A.TXT". Without a slash, rfind() gives npos, and npos +
        // 1 wraps to 0, so the leaf is the whole path.
        std::string path = host_path.substr(drive.host_root.size() + 1);
        std::string leaf = path.substr(path.rfind('/') + 1);
        if (drive.volume->open_file(VolumeItem{path, nullptr, leaf}, VolumeOpen::kRead, &file) != 0)
            return false;
        out->resize(static_cast<size_t>(std::min<uint64_t>(file->size(), limit)));
        size_t done = 0;
        if (file->read_at(0, out->data(), out->size(), &done) != 0)
            return false;
        // Cuts the buffer to what was really read, which can be less than the size asked for.
        out->resize(done);
        return true;
    }
    // Sized by the file, not by the limit: settings files are read often, and
    // a buffer of the limit's size would be cleared each time.
    std::ifstream in(host_path, std::ios::binary | std::ios::ate);
    if (!in)
        return false;
    // The stream was opened at its end, so the position is the file's size; it is -1 when that
    // cannot be told.
    std::streamoff size = in.tellg();
    if (size < 0 || !in.seekg(0))
        return false;
    out->resize(static_cast<size_t>(std::min<uint64_t>(static_cast<uint64_t>(size), limit)));
    in.read(out->data(), static_cast<std::streamsize>(out->size()));
    out->resize(static_cast<size_t>(in.gcount()));
    return true;
}

bool dos_map_drive(int drive, const std::string& host_dir, unsigned type, Expand expand, std::string* error)
{
    // A mapping made before the first use starts from an empty table marked as loaded, so neither
    // the settings nor detection add drives until drives_reset().
    if (!g_table.loaded) {
        g_table = DriveTable{};
        g_table.loaded = true;
    }
    if (drive < 0 || drive >= kDriveCount) {
        if (error)
            *error = "no such drive letter";
        return false;
    }
    forget_unmapped(drive);
    // The old mapping goes first, so a failure leaves the letter unmapped instead of showing the
    // former folder. An empty host_dir uses this to unmap a drive; it returns false and sets no
    // error.
    g_table.mapped[drive] = false;
    g_table.drives[drive] = DosDrive{};
    std::string ignored;
    bool mapped = !host_dir.empty() && set_mapping(drive, host_dir, type, expand, error ? error : &ignored);
    start_current_drive();
    return mapped;
}

// The reference is to the live list, which a later mapping by hand can shorten and drives_reset()
// empties.
const std::vector<UnmappedDrive>& dos_unmapped_drives()
{
    load();
    return g_table.unmapped;
}

// Works like dos_map_drive() for an image file, except that error must not be null. A type of 0
// takes the image's default.
bool dos_map_image(int drive, const std::string& file, unsigned type, Expand expand, std::string* error)
{
    if (!g_table.loaded) {
        g_table = DriveTable{};
        g_table.loaded = true;
    }
    if (drive < 0 || drive >= kDriveCount) {
        *error = "no such drive letter";
        return false;
    }
    forget_unmapped(drive);
    g_table.mapped[drive] = false;
    g_table.drives[drive] = DosDrive{};
    bool mapped = set_image_mapping(drive, file, type, expand, error);
    start_current_drive();
    return mapped;
}

// Read only during detection, so a change after the table is loaded has no effect before
// drives_reset(). An empty path restores the default.
void dos_set_mounts_file(const std::string& path) { g_mounts_file = path.empty() ? "/proc/mounts" : path; }

bool drive_mapped(int drive) { return dos_drive(drive) != nullptr; }

std::string drive_host_root(int drive)
{
    DosDrive* d = dos_drive(drive);
    return d ? d->host_root : std::string();
}

// Forgets drives, the current drive and directories, searches and open files.
// The mounts file chosen by dos_set_mounts_file stays.
void drives_reset()
{
    // The new table counts as not loaded, so the next query reads the settings or detects drives
    // again.
    g_table = DriveTable{};
    dos_listings_reset();
    dos_find_reset();
    files_reset();
}

}  // namespace winplat::kernel

// ---------------------------------------------------------------- API

UINT WINAPI GetDriveType(int nDrive)
{
    const winplat::kernel::DosDrive* d = winplat::kernel::dos_drive(nDrive);
    return d ? d->type : DRIVE_NO_ROOT_DIR;
}

// Accepts just "C:" and "C:\" in either case; a longer path gives DRIVE_NO_ROOT_DIR. Null asks for
// the current drive. An empty string fails the letter test, so its second character is not read.
UINT WINAPI GetDriveTypeA(LPCSTR lpRootPathName)
{
    if (!lpRootPathName)
        return GetDriveType(winplat::kernel::dos_current_drive());
    char letter = static_cast<char>(lpRootPathName[0] & ~0x20);
    if (letter < 'A' || letter > 'Z' || lpRootPathName[1] != ':')
        return DRIVE_NO_ROOT_DIR;
    const char* rest = lpRootPathName + 2;
    if (!(rest[0] == 0 || (rest[0] == '\\' && rest[1] == 0)))
        return DRIVE_NO_ROOT_DIR;
    return GetDriveType(letter - 'A');
}

// Returns the full length of the text without its final zero, even when the buffer is missing or
// too small, so a caller can ask for the length first and then provide one byte more. 0 means that
// no failed entry is noted for the letter.
UINT WINAPI winplat_unmapped_drive(int nDrive, LPSTR lpBuffer, UINT cbBuffer)
{
    if (nDrive < 0 || nDrive >= winplat::kernel::kDriveCount)
        return 0;
    std::string key(1, static_cast<char>('A' + nDrive));
    for (const auto& u : winplat::kernel::dos_unmapped_drives()) {
        if (u.key != key)
            continue;
        std::string text = u.path + ": " + u.reason;
        if (lpBuffer && cbBuffer > 0) {
            // Leaves room for the final zero: a buffer of 5 bytes gets "/srv" from "/srv/x: no
            // such directory or file", while 33 is returned.
            size_t n = std::min<size_t>(text.size(), cbBuffer - 1);
            std::memcpy(lpBuffer, text.data(), n);
            lpBuffer[n] = 0;
        }
        return static_cast<UINT>(text.size());
    }
    return 0;
}
