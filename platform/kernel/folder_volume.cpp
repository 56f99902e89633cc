// A host folder as a volume: what a drive mapped to a directory shows.
//
// A listing shows regular files and directories. What DOS cannot reach is left
// out: symbolic links to directories (never entered, so a walk has no cycles),
// links to files outside the mapped drives, dangling links, and anything that is
// neither a regular file nor a directory. A file is read-only when the
// permission bits that apply to us grant no write or its file system is mounted
// read-only; a name starting with a dot is hidden.
//
// Freshness. On a local file system each listed directory is watched through
// inotify from before it is read: any change to its entries or to the directory
// itself (an entry created, removed, renamed, written or changed in its
// attributes; the directory removed or moved) marks its listing, and the
// listings below it, to be read again. The events are taken at the start of each
// path lookup (begin_lookup). The kernel signals the thread that made the
// inotify instance (SIGIO) as it queues an event, before the call that made the
// change returns, and the handler only notes it; so the queue is read only when
// an event has come since it was last read, and a lookup in an unchanged tree
// costs no system call. Where the signal cannot be had (another handler of
// SIGIO, SIGIO blocked, another thread, a forked child), the queue is read at
// every lookup. Where no watch can be had (a network file system, whose other
// clients' changes raise no events, or no watches left), a listing is used again
// while its directory's identity and modification time are unchanged, and a
// listing read within the timestamp granularity of its directory's last change
// is read again, because a later change might not move the time.
//
// Each listed directory stays open while its listing is cached. A drive's root
// is checked by its host path; a directory below it by its name in its parent,
// which has just been checked, looked up in the open parent without following
// links, so no check walks the whole host path again. Files are opened, made and
// removed relative to the open directory. A file opened by its name in a watched
// listing that no event has touched is the regular file the listing's stat saw,
// so the open takes no stat of its own; after an event, or for a link, it checks
// what it opened.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <winplat/dos.h>

#include "kernel/dos_internal.h"
#include "kernel/kept_rooms.h"
#include "kernel/volume.h"

namespace winplat::kernel {

namespace {

constexpr int64_t kRacyNanoseconds = 100'000'000;  // coarser than any file system's time stamps

struct FolderDirectory;

// The process's one inotify instance and the listed directories it watches;
// two drives may show one directory, so a watch may serve several.
struct Watches {
    int fd = -1;  // made on first use
    bool failed = false;
    bool off = false;  // no directory is watched, as on a network file system
    bool signalled = false;  // the kernel signals the owning thread of each event
    uint64_t instance = 0;   // counts the instances made, to tell the owning thread
    uint64_t changes = 0;    // counts the reads of the queue that brought events, and the resets
    std::unordered_multimap<int, FolderDirectory*> by_watch;
    std::unordered_set<FolderDirectory*> live;
};

// Set by the signal handler when an event was queued, cleared just before the
// queue is read; set at first, so the first lookup reads it.
volatile sig_atomic_t g_event_signalled = 1;
// The instance whose events the kernel signals to this thread, 0 for none; a
// forked child is signalled of none.
thread_local uint64_t t_signalled_instance = 0;
bool g_handler_installed = false;

void on_event_signal(int) { g_event_signalled = 1; }
void forked_child() { t_signalled_instance = 0; }

Watches& watches();

// At exit the listings give their watches back one by one (closing the
// instance with its watches in place makes the exit wait for their release),
// and each removal queues an event: they are no longer signalled, and the queue
// is read at every lookup from here on. Only the signalled thread does so: a
// forked child that exits shares the instance with its parent.
void quiet_at_exit()
{
    if (watches().fd < 0 || !watches().signalled || t_signalled_instance != watches().instance)
        return;
    fcntl(watches().fd, F_SETFL, O_NONBLOCK);
    watches().signalled = false;
}


// Made on first use and never destroyed: the listing cache, a static of its
// own, may give back its directories after this file's statics are gone.
Watches& watches()
{
    static Watches* w = new Watches;
    return *w;
}


// What marks a watched directory's listing as changed.
constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_MODIFY | IN_ATTRIB |
                                IN_CLOSE_WRITE | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

void remove_watch(FolderDirectory* dir, int wd);

struct FolderDirectory final : VolumeDirectory {
    std::string host_path;
    int fd = -1;           // the directory, open while listed (-1 when no descriptor was left)
    dev_t dev = 0;
    ino_t ino = 0;
    struct timespec mtime = {};
    bool racy = false;
    int watch = -1;        // -1: checked by its identity and time
    bool changed = false;  // an event came for the directory since it was read
    std::unordered_set<std::string> links;  // entries shown through a link to a file

    explicit FolderDirectory(std::string path) : host_path(std::move(path)) { watches().live.insert(this); }
    ~FolderDirectory() override
    {
        remove_watch(this, watch);
        if (fd >= 0)
            close(fd);
        watches().live.erase(this);
    }
    FolderDirectory(const FolderDirectory&) = delete;
    FolderDirectory& operator=(const FolderDirectory&) = delete;
};

// File systems whose changes by other machines raise no events here.
bool remote_file_system(const struct statfs& fs)
{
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

// Has the kernel signal this thread whenever an event is queued on fd, unless
// another part of the program handles SIGIO or this thread blocks it.
bool signal_events(int fd)
{
    struct sigaction old;
    if (sigaction(SIGIO, nullptr, &old) != 0)
        return false;
    if (!g_handler_installed) {
        if (old.sa_handler != SIG_DFL || (old.sa_flags & SA_SIGINFO))
            return false;
        struct sigaction sa = {};
        sa.sa_handler = on_event_signal;
        sa.sa_flags = SA_RESTART;
        sigemptyset(&sa.sa_mask);
        if (sigaction(SIGIO, &sa, nullptr) != 0)
            return false;
        pthread_atfork(nullptr, nullptr, forked_child);
        g_handler_installed = true;
    } else if (old.sa_handler != on_event_signal) {
        return false;
    }
    sigset_t blocked;
    if (pthread_sigmask(SIG_BLOCK, nullptr, &blocked) != 0 || sigismember(&blocked, SIGIO))
        return false;
    struct f_owner_ex owner = {F_OWNER_TID, static_cast<pid_t>(gettid())};
    if (fcntl(fd, F_SETOWN_EX, &owner) != 0 || fcntl(fd, F_SETFL, O_NONBLOCK | O_ASYNC) != 0)
        return false;
    t_signalled_instance = watches().instance;
    return true;
}

int notify_fd()
{
    if (watches().fd < 0 && !watches().failed) {
        watches().fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        watches().failed = watches().fd < 0;
        ++watches().instance;
        g_event_signalled = 1;
        watches().signalled = watches().fd >= 0 && signal_events(watches().fd);
        static bool quiet_registered = std::atexit(quiet_at_exit) == 0;
        (void)quiet_registered;
    }
    return watches().fd;
}

// False only when no event can have been queued since the queue was last read.
bool events_may_wait()
{
    return !watches().signalled || t_signalled_instance != watches().instance || g_event_signalled;
}

// Watches the open directory fd for dir; -1 when it cannot be watched.
int add_watch(FolderDirectory* dir, int fd, bool remote)
{
    if (watches().off || remote)
        return -1;
    int nfd = notify_fd();
    if (nfd < 0)
        return -1;
    char path[64];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    int wd = inotify_add_watch(nfd, path, kWatchMask);
    if (wd < 0)
        return -1;
    watches().by_watch.emplace(wd, dir);
    return wd;
}

void remove_watch(FolderDirectory* dir, int wd)
{
    if (wd < 0)
        return;
    bool shared = false;
    auto range = watches().by_watch.equal_range(wd);
    for (auto it = range.first; it != range.second;) {
        if (it->second == dir) {
            it = watches().by_watch.erase(it);
        } else {
            shared = true;
            ++it;
        }
    }
    if (!shared && watches().fd >= 0)
        inotify_rm_watch(watches().fd, wd);
}

// Marks a directory's listing, and the listings below it, as changed.
void mark_changed(const FolderDirectory* dir)
{
    const std::string& path = dir->host_path;
    std::string below = path == "/" ? path : path + "/";
    for (FolderDirectory* d : watches().live) {
        if (d->host_path == path || d->host_path.compare(0, below.size(), below) == 0)
            d->changed = true;
    }
}

// Takes the events waiting in the queue.
void take_events()
{
    if (watches().fd < 0 || !events_may_wait())
        return;
    g_event_signalled = 0;  // before the queue is read: an event from here on signals again
    std::atomic_signal_fence(std::memory_order_seq_cst);
    alignas(struct inotify_event) char buffer[8192];
    for (;;) {
        ssize_t n = read(watches().fd, buffer, sizeof buffer);
        if (n <= 0)
            return;
        ++watches().changes;
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(struct inotify_event)) <= n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(struct inotify_event) + ev->len);
            if (ev->mask & IN_Q_OVERFLOW) {
                for (FolderDirectory* d : watches().live)
                    d->changed = true;
                continue;
            }
            auto range = watches().by_watch.equal_range(ev->wd);
            std::vector<FolderDirectory*> hit;
            for (auto it = range.first; it != range.second; ++it)
                hit.push_back(it->second);
            for (FolderDirectory* d : hit) {
                mark_changed(d);
                if (ev->mask & IN_IGNORED)  // the watch went with its directory
                    d->watch = -1;
            }
            if (ev->mask & IN_IGNORED)
                watches().by_watch.erase(ev->wd);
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

int dos_error_of(int err)
{
    switch (err) {
    case ENOENT:
        return kDosFileNotFound;
    case ENOTDIR:
        return kDosPathNotFound;
    case EMFILE:
    case ENFILE:
        return 4;  // too many open files
    default:
        return kDosAccessDenied;
    }
}

// A directory that cannot be opened: denied when its permissions forbid it,
// else as good as not there.
int directory_error_of(int err)
{
    return err == EACCES || err == EPERM ? kDosAccessDenied : kDosPathNotFound;
}

const FolderDirectory* folder_of(const VolumeDirectory* state) { return static_cast<const FolderDirectory*>(state); }

// An open host file. A short read means the end of the file.
// One per opened file; the room of a closed one is kept for the next.
class FolderFile final : public VolumeFile, public KeptRooms<FolderFile> {
public:
    explicit FolderFile(int fd) : fd_(fd) {}
    ~FolderFile() override { close(fd_); }
    FolderFile(const FolderFile&) = delete;
    FolderFile& operator=(const FolderFile&) = delete;

    uint64_t size() const override
    {
        struct stat st;
        return fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }

    int read_at(uint64_t offset, void* out, size_t want, size_t* done) override
    {
        auto* bytes = static_cast<char*>(out);
        *done = 0;
        while (*done < want) {
            size_t asked = want - *done;
            ssize_t got = pread(fd_, bytes + *done, asked, static_cast<off_t>(offset + *done));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return kDosReadFault;
            *done += static_cast<size_t>(got);
            if (static_cast<size_t>(got) < asked)  // a regular file: its end
                break;
        }
        return 0;
    }

    int write_at(uint64_t offset, const void* data, size_t n, size_t* done) override
    {
        const auto* bytes = static_cast<const char*>(data);
        *done = 0;
        while (*done < n) {
            ssize_t put = pwrite(fd_, bytes + *done, n - *done, static_cast<off_t>(offset + *done));
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0)
                return put < 0 ? dos_error_of(errno) : kDosAccessDenied;
            *done += static_cast<size_t>(put);
        }
        return 0;
    }

    int truncate(uint64_t length) override
    {
        return ftruncate(fd_, static_cast<off_t>(length)) == 0 ? 0 : dos_error_of(errno);
    }

    int set_read_only() override { return fchmod(fd_, 0444) == 0 ? 0 : dos_error_of(errno); }

private:
    int fd_;
};

class FolderVolume final : public Volume {
public:
    explicit FolderVolume(std::string root) : root_(std::move(root)) {}

    void begin_lookup() override { take_events(); }

    int read_directory(const VolumePlace& place, VolumeListing* out) override
    {
        auto dir = std::make_unique<FolderDirectory>(host_of(place.path));
        const FolderDirectory* parent = folder_of(place.parent);
        // By its name in the open parent when there is one (a link put in the
        // directory's place is not followed), else by its host path.
        int fd = parent && parent->fd >= 0 && place.name
                     ? openat(parent->fd, place.name->c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC)
                     : ::open(dir->host_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            return directory_error_of(errno);
        dir->fd = fd;  // kept open while the listing is cached; closed with dir
        // One look at the file system: whether it tells of changes, and whether
        // it is mounted read-only.
        struct statfs fs;
        bool fs_known = fstatfs(fd, &fs) == 0;
        // Watched before it is read: a change from here on raises an event.
        dir->watch = add_watch(dir.get(), fd, !fs_known || remote_file_system(fs));
        bool read_only_fs = fs_known && (fs.f_flags & ST_RDONLY);
        struct stat dir_st;
        if (fstat(fd, &dir_st) != 0)
            return kDosPathNotFound;
        uid_t uid = geteuid();
        gid_t gid = getegid();

        std::vector<VolumeEntry>& found = out->entries;
        found.clear();
        // The entries straight from the kernel, read from the kept descriptor.
        alignas(struct dirent64) char buffer[32768];
        for (;;) {
            ssize_t n = getdents64(fd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            // Room for all of the batch's entries at once.
            size_t batch = 0;
            for (ssize_t at = 0; at < n; at += reinterpret_cast<const struct dirent64*>(buffer + at)->d_reclen)
                ++batch;
            found.reserve(found.size() + batch);
            for (ssize_t at = 0; at < n;) {
                const auto* de = reinterpret_cast<const struct dirent64*>(buffer + at);
                at += de->d_reclen;
                const char* name = de->d_name;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                struct stat st;
                if (fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                bool link = S_ISLNK(st.st_mode);
                if (link) {
                    // Only links to regular files inside the mapped drives are shown.
                    if (fstatat(fd, name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                        continue;
                    char real[PATH_MAX];
                    std::string target = dir->host_path + "/" + name;
                    if (!realpath(target.c_str(), real) || !dos_inside_drives(real))
                        continue;
                }
                if (!S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode))
                    continue;
                VolumeEntry& e = found.emplace_back();
                e.name = name;
                e.is_dir = S_ISDIR(st.st_mode);
                e.attrib = e.is_dir ? 0 : _A_ARCH;
                if (!e.is_dir && (read_only_fs || !writable(st, uid, gid)))
                    e.attrib |= _A_RDONLY;
                if (name[0] == '.')
                    e.attrib |= _A_HIDDEN;
                e.size = e.is_dir ? 0 : static_cast<uint64_t>(st.st_size);
                e.mtime = st.st_mtim.tv_sec;
                if (link)
                    dir->links.insert(e.name);
            }
        }

        out->self = VolumeEntry{};
        out->self.is_dir = true;
        out->self.mtime = dir_st.st_mtim.tv_sec;
        dir->dev = dir_st.st_dev;
        dir->ino = dir_st.st_ino;
        dir->mtime = dir_st.st_mtim;
        struct timespec now;
        clock_gettime(CLOCK_REALTIME, &now);
        dir->racy = nanoseconds(now) - nanoseconds(dir_st.st_mtim) < kRacyNanoseconds;
        out->state = std::move(dir);
        return 0;
    }

    // A watched listing turns stale only through an event, which the queue's
    // read counts.
    bool current_until_change(const VolumeDirectory* state) const override
    {
        const FolderDirectory* dir = folder_of(state);
        return dir && dir->watch >= 0;
    }
    uint64_t changes() const override { return watches().changes; }

    bool current(const VolumeDirectory* state, const VolumePlace& place, bool recheck) override
    {
        const FolderDirectory* dir = folder_of(state);
        if (!dir)
            return false;
        // A watched listing is as fresh as a reload would be unless an event came.
        if (dir->watch >= 0)
            return !dir->changed;
        if (recheck || dir->racy)
            return false;
        const FolderDirectory* parent = folder_of(place.parent);
        struct stat st;
        int rc = parent && parent->fd >= 0 && place.name
                     ? fstatat(parent->fd, place.name->c_str(), &st, AT_SYMLINK_NOFOLLOW)
                     : stat(dir->host_path.c_str(), &st);
        return rc == 0 && st.st_dev == dir->dev && st.st_ino == dir->ino && same_time(st.st_mtim, dir->mtime);
    }

    int open_file(const VolumeItem& item, VolumeOpen mode, std::unique_ptr<VolumeFile>* out) override
    {
        int flags = O_CLOEXEC;
        switch (mode) {
        case VolumeOpen::kRead:
            flags |= O_RDONLY;
            break;
        case VolumeOpen::kWrite:
            flags |= O_WRONLY;
            break;
        case VolumeOpen::kReadWrite:
            flags |= O_RDWR;
            break;
        case VolumeOpen::kCreate:
            flags |= O_RDWR | O_CREAT | O_TRUNC;
            break;
        case VolumeOpen::kCreateNew:
            // A new name must not follow anything: the listing did not show it.
            flags |= O_RDWR | O_CREAT | O_TRUNC | O_EXCL | O_NOFOLLOW;
            break;
        }
        int dir_fd = dir_fd_of(item);
        // Relative to the directory the resolution went through, which it checked.
        int fd = dir_fd >= 0 ? openat(dir_fd, item.leaf.c_str(), flags, 0644) : ::open(host_of(item.path).c_str(), flags, 0644);
        if (fd < 0)
            return dos_error_of(errno);
        struct stat st;
        if (!listed_file_unchanged(item, mode) && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
            close(fd);
            return kDosAccessDenied;
        }
        *out = std::make_unique<FolderFile>(fd);
        return 0;
    }

    int remove_file(const VolumeItem& item) override
    {
        int dir_fd = dir_fd_of(item);
        int gone = dir_fd >= 0 ? unlinkat(dir_fd, item.leaf.c_str(), 0) : unlink(host_of(item.path).c_str());
        return gone == 0 ? 0 : dos_error_of(errno);
    }

    bool holds_unshown(const VolumeItem& item) override
    {
        int dir_fd = dir_fd_of(item);
        struct stat st;
        return (dir_fd >= 0 ? fstatat(dir_fd, item.leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW)
                            : lstat(host_of(item.path).c_str(), &st)) == 0;
    }

private:
    std::string host_of(const std::string& path) const
    {
        if (path.empty())
            return root_;
        return root_ == "/" ? "/" + path : root_ + "/" + path;
    }

    // True when an existing file is opened by its name in a watched listing
    // that no event has touched up to now (the open included): the listing's
    // stat saw a regular file there, and nothing has changed since.
    static bool listed_file_unchanged(const VolumeItem& item, VolumeOpen mode)
    {
        if (mode != VolumeOpen::kRead && mode != VolumeOpen::kWrite && mode != VolumeOpen::kReadWrite)
            return false;
        const FolderDirectory* dir = folder_of(item.dir);
        return dir && dir->fd >= 0 && dir->watch >= 0 && !dir->changed && !events_may_wait() &&
               (dir->links.empty() || dir->links.count(item.leaf) == 0);
    }

    static int dir_fd_of(const VolumeItem& item)
    {
        const FolderDirectory* dir = folder_of(item.dir);
        return dir ? dir->fd : -1;
    }

    std::string root_;
};

}  // namespace

std::shared_ptr<Volume> open_folder_volume(const std::string& root) { return std::make_shared<FolderVolume>(root); }

void folder_volumes_reset()
{
    // The listings that held directories are gone by now; what is left is the
    // instance and any watch a listing did not give back.
    watches().by_watch.clear();
    ++watches().changes;
    if (watches().fd >= 0)
        close(watches().fd);
    watches().fd = -1;
    watches().failed = false;
    watches().off = false;
}

void folder_volumes_watch(bool on) { watches().off = !on; }

}  // namespace winplat::kernel
