// DOS file access: OpenFile, _lopen, _lcreat, _llseek, _lread, _lwrite, _lclose.
//
// Files are named by DOS paths of the mapped drives and opened through the
// same resolution as every DOS path, so a file handle never reaches outside the
// drives. File handles are small integers from a handle table (the values DOS
// gives its first files, 5 and up, plus generation bits), so a closed handle is
// refused. Share modes are accepted and not enforced: each program is its own
// process and nothing else of the platform opens its files. A handle keeps its
// own file position and reads and writes at it, so a seek costs no system call.
//
// A handle opened for reading only reads ahead: a small read fetches the next
// 4096 bytes at once, and later reads inside them are served from memory (the
// header readers read a few small pieces near the start of many files). Any
// write of this program, through any handle, drops what every handle read
// ahead; a change made by another process while the handle is open may be seen
// late, as behind a disk cache.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/handle_table.h"

namespace wk = winplat::kernel;

namespace {

constexpr size_t kReadAhead = 4096;

// Counts this program's writes; a read-ahead taken under another count is stale.
uint64_t g_write_count = 0;

struct OpenedFile {
    int fd = -1;
    std::unique_ptr<wk::VolumeFile> volume_file;  // a file of a volume drive, read-only; fd is -1
    int64_t pos = 0;  // the position _lread and _lwrite use next
    bool reads_ahead = false;
    // The bytes of the file at ahead_at.. as one read delivered them; ahead_end
    // when that read was short, so the file ended behind them.
    int64_t ahead_at = 0;
    size_t ahead_size = 0;
    bool ahead_end = false;
    uint64_t ahead_writes = UINT64_MAX;
    char ahead[kReadAhead];
    ~OpenedFile()
    {
        if (fd >= 0)
            close(fd);
    }
};

winplat::HandleTable<OpenedFile, 8, 5> g_files;

OpenedFile* file_of(HFILE h)
{
    if (h <= 0)
        return nullptr;
    return g_files.get(static_cast<uint32_t>(h));
}

WORD dos_error_of(int err)
{
    switch (err) {
    case ENOENT:
        return 2;
    case ENOTDIR:
        return 3;
    case EMFILE:
    case ENFILE:
        return 4;
    default:
        return 5;
    }
}

HFILE fail(LPOFSTRUCT ofs, WORD error)
{
    ofs->nErrCode = error;
    return HFILE_ERROR;
}

// Reads at most want bytes at offset, retrying interrupted reads; a short count
// means the end of the file, -1 an error after done bytes.
ssize_t read_fully(int fd, char* out, size_t want, int64_t offset, size_t* done)
{
    *done = 0;
    while (*done < want) {
        size_t asked = want - *done;
        ssize_t got = pread(fd, out + *done, asked, offset + static_cast<off_t>(*done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        *done += static_cast<size_t>(got);
        // The file is a regular file: a short read means its end.
        if (static_cast<size_t>(got) < asked)
            break;
    }
    return static_cast<ssize_t>(*done);
}

// Serves a read from the handle's read-ahead, refilled when a small read falls
// outside it; false when the read must go to the file directly.
bool read_from_ahead(OpenedFile* f, char* out, size_t want, size_t* done)
{
    if (!f->reads_ahead || want == 0)
        return false;
    auto covers = [&] {
        if (f->ahead_writes != g_write_count || f->pos < f->ahead_at)
            return false;
        uint64_t skip = static_cast<uint64_t>(f->pos - f->ahead_at);
        return skip + want <= f->ahead_size || (f->ahead_end && skip <= f->ahead_size);
    };
    if (!covers()) {
        if (want >= kReadAhead)
            return false;
        size_t got;
        f->ahead_writes = UINT64_MAX;
        if (read_fully(f->fd, f->ahead, kReadAhead, f->pos, &got) < 0)
            return false;  // the direct read reports the error
        f->ahead_at = f->pos;
        f->ahead_size = got;
        f->ahead_end = got < kReadAhead;
        f->ahead_writes = g_write_count;
    }
    size_t skip = static_cast<size_t>(f->pos - f->ahead_at);
    *done = std::min(want, f->ahead_size - skip);
    std::memcpy(out, f->ahead + skip, *done);
    return true;
}

HFILE keep(int fd, std::unique_ptr<wk::VolumeFile> volume_file, bool reads_ahead, LPOFSTRUCT ofs)
{
    std::unique_ptr<OpenedFile> file(new OpenedFile);  // the read-ahead bytes stay unset
    file->fd = fd;
    file->volume_file = std::move(volume_file);
    file->reads_ahead = reads_ahead;
    uint32_t value = g_files.add(std::move(file));
    if (value == 0)
        return fail(ofs, 4);  // too many open files; the table closed fd
    return static_cast<HFILE>(value);
}

// Opens a file of a volume drive, which is read-only.
HFILE open_volume_file(const wk::DosResolved& r, bool writing, UINT style, LPOFSTRUCT ofs)
{
    if (writing)
        return fail(ofs, 5);
    std::unique_ptr<wk::VolumeFile> file;
    int rc = r.volume->open(r.volume_path, &file);
    if (rc != 0)
        return fail(ofs, static_cast<WORD>(rc));
    HFILE h = keep(-1, std::move(file), false, ofs);
    if (h != HFILE_ERROR && (style & OF_EXIST))
        g_files.remove(static_cast<uint32_t>(h));
    return h;
}

}  // namespace

namespace winplat::kernel {

void files_reset() { g_files.clear(); }

}  // namespace winplat::kernel

HFILE WINAPI OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, UINT uStyle)
{
    OFSTRUCT local;
    LPOFSTRUCT ofs = lpReOpenBuff ? lpReOpenBuff : &local;
    char reopen_name[OFS_MAXPATHNAME];
    if (uStyle & OF_REOPEN) {
        std::memcpy(reopen_name, ofs->szPathName, sizeof reopen_name);
        reopen_name[sizeof reopen_name - 1] = 0;
        lpFileName = reopen_name;
    }
    std::memset(ofs, 0, sizeof *ofs);
    ofs->cBytes = sizeof(OFSTRUCT);

    wk::DosResolved r;
    int rc = wk::dos_resolve(lpFileName, &r);
    if (rc != 0)
        return fail(ofs, static_cast<WORD>(rc == 15 ? 3 : rc));
    size_t n = std::min(r.dos.size(), sizeof ofs->szPathName - 1);
    std::memcpy(ofs->szPathName, r.dos.data(), n);
    const wk::DosDrive* drive = wk::dos_drive(r.drive);
    ofs->fFixedDisk = drive && drive->type == DRIVE_FIXED;

    if (uStyle & OF_PARSE)
        return 0;
    if (r.is_dir)
        return fail(ofs, 5);
    if (uStyle & OF_DELETE) {
        if (!r.exists)
            return fail(ofs, 2);
        if ((r.attrib & _A_RDONLY) || r.volume)
            return fail(ofs, 5);
        int gone = r.dir_fd >= 0 ? unlinkat(r.dir_fd, r.leaf.c_str(), 0) : unlink(r.host.c_str());
        if (gone != 0)
            return fail(ofs, dos_error_of(errno));
        return TRUE;
    }

    int flags = O_CLOEXEC;
    bool writing;
    if (uStyle & OF_CREATE) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
        // A new name must not follow anything: the listing did not show it.
        if (!r.exists)
            flags |= O_EXCL | O_NOFOLLOW;
        writing = true;
    } else {
        if (!r.exists)
            return fail(ofs, 2);
        switch (uStyle & 3) {
        case OF_WRITE:
            flags |= O_WRONLY;
            break;
        case OF_READWRITE:
            flags |= O_RDWR;
            break;
        default:
            flags |= O_RDONLY;
            break;
        }
        writing = (uStyle & 3) != OF_READ;
    }
    if (writing && r.exists && (r.attrib & _A_RDONLY))
        return fail(ofs, 5);
    if (r.volume)
        return open_volume_file(r, writing, uStyle, ofs);
    // Relative to the directory the resolution went through, which it checked.
    int fd = r.dir_fd >= 0 ? openat(r.dir_fd, r.leaf.c_str(), flags, 0644) : open(r.host.c_str(), flags, 0644);
    if (fd < 0)
        return fail(ofs, dos_error_of(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fail(ofs, 5);
    }
    if (writing)
        ++g_write_count;  // O_TRUNC may have cut what another handle read ahead
    HFILE h = keep(fd, nullptr, !writing, ofs);
    if (h != HFILE_ERROR && (uStyle & OF_EXIST))
        g_files.remove(static_cast<uint32_t>(h));  // only the test of existence was asked for
    return h;
}

HFILE WINAPI _lopen(LPCSTR lpPathName, int iReadWrite)
{
    OFSTRUCT ofs;
    return OpenFile(lpPathName, &ofs, static_cast<UINT>(iReadWrite) & 0x73);
}

HFILE WINAPI _lcreat(LPCSTR lpPathName, int iAttribute)
{
    OFSTRUCT ofs;
    HFILE h = OpenFile(lpPathName, &ofs, OF_CREATE | OF_READWRITE);
    if (h != HFILE_ERROR && (iAttribute & _A_RDONLY))
        fchmod(file_of(h)->fd, 0444);
    return h;
}

LONG WINAPI _llseek(HFILE hFile, LONG lOffset, int iOrigin)
{
    OpenedFile* f = file_of(hFile);
    if (!f || iOrigin < 0 || iOrigin > 2)
        return HFILE_ERROR;
    int64_t base = 0;
    if (iOrigin == 1) {
        base = f->pos;
    } else if (iOrigin == 2 && f->volume_file) {
        base = static_cast<int64_t>(f->volume_file->size());
    } else if (iOrigin == 2) {
        struct stat st;
        if (fstat(f->fd, &st) != 0)
            return HFILE_ERROR;
        base = st.st_size;
    }
    int64_t pos = base + lOffset;
    if (pos < 0)
        return HFILE_ERROR;  // the position stays where it was
    f->pos = pos;
    if (pos > LONG_MAX)
        return HFILE_ERROR;
    return static_cast<LONG>(pos);
}

UINT WINAPI _lread(HFILE hFile, LPVOID lpBuffer, UINT uBytes)
{
    OpenedFile* f = file_of(hFile);
    if (!f || (!lpBuffer && uBytes))
        return static_cast<UINT>(HFILE_ERROR);
    auto* out = static_cast<char*>(lpBuffer);
    size_t done = 0;
    if (f->volume_file) {
        int rc = f->volume_file->read_at(static_cast<uint64_t>(f->pos), out, uBytes, &done);
        f->pos += static_cast<int64_t>(done);
        return rc != 0 ? static_cast<UINT>(HFILE_ERROR) : static_cast<UINT>(done);
    }
    if (!read_from_ahead(f, out, uBytes, &done) && read_fully(f->fd, out, uBytes, f->pos, &done) < 0) {
        f->pos += static_cast<int64_t>(done);
        return static_cast<UINT>(HFILE_ERROR);
    }
    f->pos += static_cast<int64_t>(done);
    return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    OpenedFile* f = file_of(hFile);
    if (!f || f->volume_file || (!lpBuffer && uBytes))
        return static_cast<UINT>(HFILE_ERROR);
    ++g_write_count;
    if (uBytes == 0) {
        // Writing nothing cuts the file at the current position, as DOS does.
        return ftruncate(f->fd, f->pos) != 0 ? static_cast<UINT>(HFILE_ERROR) : 0;
    }
    size_t done = 0;
    while (done < uBytes) {
        ssize_t put = pwrite(f->fd, lpBuffer + done, uBytes - done, f->pos + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            f->pos += static_cast<int64_t>(done);
            return static_cast<UINT>(HFILE_ERROR);
        }
        done += static_cast<size_t>(put);
    }
    f->pos += static_cast<int64_t>(done);
    return static_cast<UINT>(done);
}

HFILE WINAPI _lclose(HFILE hFile)
{
    if (hFile <= 0 || !g_files.remove(static_cast<uint32_t>(hFile)))
        return HFILE_ERROR;
    return 0;
}
