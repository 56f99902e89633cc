// Directory listings as DOS sees them, in a small cache of slots.
//
// A listing gives each host entry its 8.3 name (or alias), attribute byte,
// packed time and date and size, sorted by 8.3 name. What DOS cannot reach is
// left out: symbolic links to directories (never entered, so a walk has no
// cycles), links to files outside the mapped drives, dangling links, and
// anything that is neither a regular file nor a directory.
//
// The cache holds kSlots listings and gives the least recently used slot to a
// new directory; searches and path lookups touch the listings they use, so the
// directories of a walk in progress (the searched one and its parents) stay.
//
// Freshness. On a local file system each cached directory is watched through
// inotify from before it is read: any change to its entries or to the directory
// itself (an entry created, removed, renamed, written or changed in its
// attributes; the directory removed or moved) marks its listing, and the
// listings below it, to be read again. The events are taken once per path
// lookup, at the drive's root, so a lookup costs one read of the event queue
// however deep the path. Where no watch can be had (a network file system, whose
// other clients' changes raise no events, or no watches left), a listing is used
// again while its directory's identity and modification time are unchanged, and
// a listing read within the timestamp granularity of its directory's last change
// is read again, because a later change might not move the time.
//
// Each cached listing keeps its directory open. A drive's root is checked by
// its host path; a directory below it by its name in its parent, which has
// just been checked, looked up in the open parent without following links, so
// no check walks the whole host path again. Files are opened relative to the
// open directory.
//
// A volume drive (an image or archive) keeps its listings under the image
// file's path; they are read from the volume once and stay valid while they are
// cached, since a mapped volume does not change.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <winplat/dos.h>

#include "kernel/dos_internal.h"

namespace winplat::kernel {

namespace {

constexpr int kSlots = 256;  // a find record keeps the slot in one byte
constexpr size_t kMaxEntries = 65535;        // a find record counts entries in 16 bits
constexpr int64_t kRacyNanoseconds = 100'000'000;  // coarser than any file system's time stamps

struct Slot {
    DosListing listing;
    bool used = false;
    uint32_t serial = 0;
    uint64_t last_use = 0;
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    bool racy = false;
    int watch = -1;        // inotify watch of the directory; -1: checked by its identity and time
    bool from_volume = false;  // read from a volume, which does not change
    bool changed = false;  // an event came for the directory since it was read
};

struct ListingCache {
    std::vector<Slot> slots;
    std::unordered_map<std::string, int> by_path;
    uint64_t clock = 0;
    uint32_t next_serial = 1;
    int notify_fd = -1;  // the inotify instance, made on first use
    bool notify_failed = false;
    std::unordered_multimap<int, int> by_watch;  // watch -> slots (two drives may show one directory)
};

ListingCache g_cache;

// What marks a watched directory's listing as changed.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// File systems whose changes by other machines raise no events here.
bool remote_file_system(int fd)
{
    struct statfs fs;
    if (fstatfs(fd, &fs) != 0)
        return true;
    switch (static_cast<unsigned long>(fs.f_type)) {
    case 0x6969:      // NFS
    case 0x517B:      // SMB
    case 0xFF534D42:  // CIFS
    case 0xFE534D42:  // SMB2
    case 0x65735546:  // FUSE
    case 0x01021997:  // 9P
    case 0x00C36400:  // Ceph
    case 0x564C:      // NCP
    case 0x73757245:  // Coda
    case 0x5346414F:  // AFS
        return true;
    default:
        return false;
    }
}

int notify_fd()
{
    if (g_cache.notify_fd < 0 && !g_cache.notify_failed) {
        g_cache.notify_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        g_cache.notify_failed = g_cache.notify_fd < 0;
    }
    return g_cache.notify_fd;
}

// Watches the open directory fd for the slot; -1 when it cannot be watched.
int add_watch(int slot_index, int fd)
{
    int nfd = notify_fd();
    if (nfd < 0 || remote_file_system(fd))
        return -1;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int wd = inotify_add_watch(nfd, path, kWatchMask);
    if (wd < 0)
        return -1;
    g_cache.by_watch.emplace(wd, slot_index);
    return wd;
}

void remove_watch(int slot_index, int wd)
{
    if (wd < 0)
        return;
    bool shared = false;
    auto range = g_cache.by_watch.equal_range(wd);
    for (auto it = range.first; it != range.second;) {
        if (it->second == slot_index) {
            it = g_cache.by_watch.erase(it);
        } else {
            shared = true;
            ++it;
        }
    }
    if (!shared && g_cache.notify_fd >= 0)
        inotify_rm_watch(g_cache.notify_fd, wd);
}

// Marks a slot's listing, and the listings below its directory, as changed.
void mark_changed(int slot_index)
{
    const std::string& path = g_cache.slots[slot_index].listing.host_path;
    std::string below = path == "/" ? path : path + "/";
    for (Slot& s : g_cache.slots) {
        if (s.used && (&s == &g_cache.slots[slot_index] || s.listing.host_path.compare(0, below.size(), below) == 0))
            s.changed = true;
    }
}

// Takes the events waiting in the queue.
void take_events()
{
    if (g_cache.notify_fd < 0)
        return;
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = read(g_cache.notify_fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                for (Slot& s : g_cache.slots)
                    s.changed = true;
                continue;
            }
            auto range = g_cache.by_watch.equal_range(ev->wd);
            std::vector<int> hit;
            for (auto it = range.first; it != range.second; ++it)
                hit.push_back(it->second);
            for (int index : hit) {
                mark_changed(index);
                if (ev->mask & IN_IGNORED)  // the watch went with its directory
                    g_cache.slots[index].watch = -1;
            }
            if (ev->mask & IN_IGNORED)
                g_cache.by_watch.erase(ev->wd);
        }
    }
}

int64_t nanoseconds(const struct timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1'000'000'000 + t.tv_nsec; }

bool same_time(const struct timespec& a, const struct timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Read-only when the permission bits that apply to us grant no write. The
// owner's bits count for the superuser, who could write anything.
bool writable(const struct stat& st, uid_t uid, gid_t gid)
{
    if (uid == 0 || st.st_uid == uid)
        return st.st_mode & S_IWUSR;
    if (st.st_gid == gid)
        return st.st_mode & S_IWGRP;
    return st.st_mode & S_IWOTH;
}

void fill_times(DosEntry* e, const struct stat& st) { dos_pack_time(st.st_mtim.tv_sec, &e->time, &e->date); }

DosEntry dot_entry(const char* name, uint16_t time, uint16_t date)
{
    DosEntry e;
    e.host_name = name;
    std::memset(e.name, 0, sizeof e.name);
    std::memcpy(e.name, name, std::strlen(name));
    e.fcb = dos_fcb_form(name);
    e.key = dos_name_key(name);
    e.attrib = _A_SUBDIR;
    e.size = 0;
    e.time = time;
    e.date = date;
    return e;
}

void close_directory(DosListing* listing)
{
    if (listing->fd >= 0)
        close(listing->fd);
    listing->fd = -1;
}

// Gives the entries read from a directory their 8.3 names and puts them in
// the listing in DOS order, after "." and ".." below the root.
void arrange(DosListing* listing, std::vector<DosEntry>* found, uint16_t dot_time, uint16_t dot_date)
{
    std::vector<std::string_view> hosts;
    hosts.reserve(found->size());
    for (const DosEntry& e : *found)
        hosts.push_back(e.host_name);
    std::vector<std::string> names;
    dos_assign_names(hosts, &names);

    struct Order {
        DosNameKey key;
        size_t index;
    };
    std::vector<Order> order;
    order.reserve(found->size());
    for (size_t i = 0; i < found->size(); ++i)
        if (!names[i].empty())
            order.push_back({dos_name_key(names[i]), i});
    std::sort(order.begin(), order.end(), [](const Order& a, const Order& b) { return a.key < b.key; });

    listing->entries.clear();
    listing->entries.reserve(order.size() + 2);
    if (!listing->is_root) {
        listing->entries.push_back(dot_entry(".", dot_time, dot_date));
        listing->entries.push_back(dot_entry("..", dot_time, dot_date));
    }
    listing->first_named = listing->entries.size();
    for (const Order& o : order) {
        DosEntry& e = (*found)[o.index];
        const std::string& name = names[o.index];
        std::memset(e.name, 0, sizeof e.name);
        std::memcpy(e.name, name.data(), name.size());
        e.fcb = dos_fcb_form(name);
        e.key = o.key;
        listing->entries.push_back(std::move(e));
    }
    if (listing->entries.size() > kMaxEntries)
        listing->entries.resize(kMaxEntries);
}

// Reads the listing of slot's directory: by its name in the open parent when
// there is one (a link put in the directory's place is not followed), else by
// its host path.
bool read_listing(int slot_index, int parent_fd, const char* name)
{
    Slot* slot = &g_cache.slots[slot_index];
    DosListing& listing = slot->listing;
    int fd = parent_fd >= 0 ? openat(parent_fd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                            : open(listing.host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Watched before it is read: a change from here on raises an event.
    remove_watch(slot_index, slot->watch);
    slot->watch = add_watch(slot_index, fd);
    slot->changed = false;
    struct stat dir_st;
    if (fstat(fd, &dir_st) != 0) {
        close(fd);
        return false;
    }
    struct statvfs vfs;
    bool read_only_fs = fstatvfs(fd, &vfs) == 0 && (vfs.f_flag & ST_RDONLY);
    close_directory(&listing);
    listing.fd = fcntl(fd, F_DUPFD_CLOEXEC, 0);  // kept after readdir closes fd
    DIR* dir = fdopendir(fd);
    if (!dir) {
        close(fd);
        return false;
    }
    uid_t uid = geteuid();
    gid_t gid = getegid();

    std::vector<DosEntry> found;
    while (struct dirent* d = readdir(dir)) {
        const char* name = d->d_name;
        if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0)
            continue;
        struct stat st;
        if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISLNK(st.st_mode)) {
            // Only links to regular files inside the mapped drives are shown.
            if (fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
            char real[PATH_MAX];
            std::string target = listing.host_path + "/" + name;
            if (!realpath(target.c_str(), real) || !dos_inside_drives(real))
                continue;
        }
        if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
            continue;
        DosEntry e;
        e.host_name = name;
        bool is_dir = S_ISDIR(st.st_mode);
        e.attrib = is_dir ? _A_SUBDIR : _A_ARCH;
        if (!is_dir && (read_only_fs || !writable(st, uid, gid)))
            e.attrib |= _A_RDONLY;
        if (name[0] == '.')
            e.attrib |= _A_HIDDEN;
        e.size = is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(st.st_size, 0xFFFFFFFFu));
        fill_times(&e, st);
        found.push_back(std::move(e));
    }
    closedir(dir);

    uint16_t dot_time, dot_date;
    dos_pack_time(dir_st.st_mtim.tv_sec, &dot_time, &dot_date);
    arrange(&listing, &found, dot_time, dot_date);

    slot->dev = dir_st.st_dev;
    slot->ino = dir_st.st_ino;
    slot->mtime = dir_st.st_mtim;
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    slot->racy = nanoseconds(now) - nanoseconds(dir_st.st_mtim) < kRacyNanoseconds;
    return true;
}

// Reads the listing of a volume drive's directory from its volume.
bool read_volume_listing(int slot_index, const DosDrive& drive)
{
    Slot* slot = &g_cache.slots[slot_index];
    DosListing& listing = slot->listing;
    std::string dir = listing.host_path.size() > drive.host_root.size()
                          ? listing.host_path.substr(drive.host_root.size() + 1)
                          : std::string();
    std::vector<VolumeEntry> read;
    if (drive.volume->list(dir, &read) != 0)
        return false;
    std::vector<DosEntry> found;
    found.reserve(read.size());
    for (const VolumeEntry& v : read) {
        DosEntry e;
        e.host_name = v.name;
        e.attrib = static_cast<uint8_t>(v.is_dir ? _A_SUBDIR : (v.attrib & ~_A_SUBDIR));
        e.size = v.is_dir ? 0 : static_cast<uint32_t>(std::min<uint64_t>(v.size, 0xFFFFFFFFu));
        if (v.dos_date != 0) {
            e.time = v.dos_time;
            e.date = v.dos_date;
        } else {
            dos_pack_time(v.mtime, &e.time, &e.date);
        }
        found.push_back(std::move(e));
    }
    uint16_t dot_time = 0, dot_date = (1 << 5) | 1;
    arrange(&listing, &found, dot_time, dot_date);
    slot->from_volume = true;
    return true;
}

bool still_valid(const Slot& slot, const DosListing* parent, const DosEntry* via)
{
    if (slot.from_volume)
        return true;
    if (slot.watch >= 0)
        return !slot.changed;
    if (slot.racy)
        return false;
    struct stat st;
    int rc = parent && via && parent->fd >= 0
                 ? fstatat(parent->fd, via->host_name.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                 : stat(slot.listing.host_path.c_str(), &st);
    return rc == 0 && st.st_dev == slot.dev && st.st_ino == slot.ino && same_time(st.st_mtim, slot.mtime);
}

// Empties a slot, closing its directory.
void clear_slot(int index)
{
    Slot* s = &g_cache.slots[index];
    remove_watch(index, s->watch);
    close_directory(&s->listing);
    *s = Slot{};
}

int take_slot(const std::string& host_path)
{
    if (g_cache.slots.empty())
        g_cache.slots.resize(kSlots);
    int victim = 0;
    for (int i = 0; i < kSlots; ++i) {
        if (!g_cache.slots[i].used) {
            victim = i;
            break;
        }
        if (g_cache.slots[i].last_use < g_cache.slots[victim].last_use)
            victim = i;
    }
    Slot& s = g_cache.slots[victim];
    if (s.used)
        g_cache.by_path.erase(s.listing.host_path);
    clear_slot(victim);
    s.used = true;
    s.serial = g_cache.next_serial++;
    if (g_cache.next_serial == 0)
        g_cache.next_serial = 1;
    s.listing.host_path = host_path;
    g_cache.by_path[host_path] = victim;
    return victim;
}

void drop_slot(int index)
{
    Slot& s = g_cache.slots[index];
    g_cache.by_path.erase(s.listing.host_path);
    clear_slot(index);
}

}  // namespace

const DosListing* dos_listing(const DosDrive& drive, const std::string& host_path, const DosListing* parent,
                              const DosEntry* via, DosFreshness freshness, DosListingRef* ref)
{
    bool is_root = parent == nullptr;
    // Every path lookup starts at a drive's root: the events are taken there,
    // once for the whole path.
    if (is_root)
        take_events();
    int index;
    auto it = g_cache.by_path.find(host_path);
    bool need_read = true;
    if (it != g_cache.by_path.end()) {
        index = it->second;
        const Slot& cached = g_cache.slots[index];
        // A watched listing is as fresh as a reload would be unless an event came.
        need_read = (freshness == DosFreshness::kReload && cached.watch < 0 && !cached.from_volume) || cached.listing.is_root != is_root ||
                    !still_valid(g_cache.slots[index], parent, via);
    } else {
        index = take_slot(host_path);
    }
    Slot& slot = g_cache.slots[index];
    if (need_read) {
        slot.listing.is_root = is_root;
        bool through_parent = parent && via && parent->fd >= 0;
        bool read = drive.volume ? read_volume_listing(index, drive)
                                 : read_listing(index, through_parent ? parent->fd : -1,
                                                through_parent ? via->host_name.c_str() : nullptr);
        if (!read) {
            drop_slot(index);
            return nullptr;
        }
    }
    slot.last_use = ++g_cache.clock;
    if (ref) {
        ref->slot = index;
        ref->serial = slot.serial;
    }
    return &slot.listing;
}

const DosListing* dos_listing_at(const DosListingRef& ref)
{
    if (ref.slot < 0 || ref.slot >= static_cast<int>(g_cache.slots.size()))
        return nullptr;
    Slot& slot = g_cache.slots[ref.slot];
    if (!slot.used || slot.serial != ref.serial)
        return nullptr;
    slot.last_use = ++g_cache.clock;
    return &slot.listing;
}

const DosEntry* dos_lookup(const DosListing& listing, const std::string& name83)
{
    auto first = listing.entries.begin() + listing.first_named;
    DosNameKey key = dos_name_key(name83);
    auto it = std::lower_bound(first, listing.entries.end(), key,
                               [](const DosEntry& e, const DosNameKey& k) { return e.key < k; });
    if (it == listing.entries.end() || it->key != key || name83.size() > 12)
        return nullptr;
    return &*it;
}

void dos_pack_time(int64_t unix_seconds, uint16_t* time, uint16_t* date)
{
    time_t t = static_cast<time_t>(unix_seconds);
    struct tm tm;
    if (!localtime_r(&t, &tm) || tm.tm_year < 80) {
        *time = 0;
        *date = (1 << 5) | 1;  // 1980-01-01
        return;
    }
    if (tm.tm_year > 207) {
        *time = (23 << 11) | (59 << 5) | 29;
        *date = (127 << 9) | (12 << 5) | 31;  // 2107-12-31 23:59:58
        return;
    }
    *time = static_cast<uint16_t>((tm.tm_hour << 11) | (tm.tm_min << 5) | (tm.tm_sec / 2));
    *date = static_cast<uint16_t>(((tm.tm_year - 80) << 9) | ((tm.tm_mon + 1) << 5) | tm.tm_mday);
}

void dos_listings_forget(const std::string& root)
{
    std::string below = root + "/";
    for (int i = 0; i < static_cast<int>(g_cache.slots.size()); ++i) {
        const std::string& path = g_cache.slots[i].listing.host_path;
        if (g_cache.slots[i].used && (path == root || path.compare(0, below.size(), below) == 0))
            drop_slot(i);
    }
}

void dos_listings_reset()
{
    for (Slot& s : g_cache.slots)
        close_directory(&s.listing);
    if (g_cache.notify_fd >= 0)
        close(g_cache.notify_fd);
    g_cache = ListingCache{};
}

}  // namespace winplat::kernel
