// DOS file access: OpenFile, _lopen, _lcreat, _llseek, _lread, _lwrite, _lclose.
//
// Files are named by DOS paths of the mapped drives and opened through the
// same resolution as every DOS path, so a file handle never reaches outside the
// drives. File handles are small integers from a handle table (the values DOS
// gives its first files, 5 and up, plus generation bits), so a closed handle is
// refused. Share modes are accepted and not enforced: each program is its own
// process and nothing else of the platform opens its files. A handle keeps its
// own file position and reads and writes at it, so a seek costs no system call.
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

struct OpenedFile {
    int fd = -1;
    int64_t pos = 0;  // the position _lread and _lwrite use next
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

HFILE keep(int fd, LPOFSTRUCT ofs)
{
    auto file = std::make_unique<OpenedFile>();
    file->fd = fd;
    uint32_t value = g_files.add(std::move(file));
    if (value == 0)
        return fail(ofs, 4);  // too many open files; the table closed fd
    return static_cast<HFILE>(value);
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
        if (r.attrib & _A_RDONLY)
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
    // Relative to the directory the resolution went through, which it checked.
    int fd = r.dir_fd >= 0 ? openat(r.dir_fd, r.leaf.c_str(), flags, 0644) : open(r.host.c_str(), flags, 0644);
    if (fd < 0)
        return fail(ofs, dos_error_of(errno));
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return fail(ofs, 5);
    }
    HFILE h = keep(fd, ofs);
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
    size_t done = 0;
    auto* out = static_cast<char*>(lpBuffer);
    while (done < uBytes) {
        size_t want = uBytes - done;
        ssize_t got = pread(f->fd, out + done, want, f->pos + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            f->pos += static_cast<int64_t>(done);
            return static_cast<UINT>(HFILE_ERROR);
        }
        done += static_cast<size_t>(got);
        // The file is a regular file: a short read means its end.
        if (static_cast<size_t>(got) < want)
            break;
    }
    f->pos += static_cast<int64_t>(done);
    return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    OpenedFile* f = file_of(hFile);
    if (!f || (!lpBuffer && uBytes))
        return static_cast<UINT>(HFILE_ERROR);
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
