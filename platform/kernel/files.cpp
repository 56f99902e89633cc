// DOS file access: OpenFile, _lopen, _lcreat, _llseek, _lread, _lwrite, _lclose.
//
// Files are named by DOS paths of the mapped drives and opened through the
// same resolution as every DOS path, so a file handle never reaches outside the
// drives, and opened, made and removed through the drive's volume. File handles are small integers from a handle table (the values DOS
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
#include <climits>
#include <cstring>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/handle_table.h"
#include "kernel/kept_rooms.h"

namespace wk = winplat::kernel;

namespace {

constexpr size_t kReadAhead = 4096;

// Counts this program's writes; a read-ahead taken under another count is stale.
uint64_t g_write_count = 0;

// A program opens and closes file after file: the room of a few closed
// handles is kept for the next ones.
struct OpenedFile : wk::KeptRooms<OpenedFile> {
    std::unique_ptr<wk::VolumeFile> file;
    int64_t pos = 0;  // the position _lread and _lwrite use next
    bool reads_ahead = false;
    // The bytes of the file at ahead_at.. as one read delivered them; ahead_end
    // when that read was short, so the file ended behind them.
    int64_t ahead_at = 0;
    size_t ahead_size = 0;
    bool ahead_end = false;
    uint64_t ahead_writes = UINT64_MAX;
    char ahead[kReadAhead];
};

winplat::HandleTable<OpenedFile, 8, 5> g_files;

OpenedFile* file_of(HFILE h)
{
    if (h <= 0)
        return nullptr;
    return g_files.get(static_cast<uint32_t>(h));
}

HFILE fail(LPOFSTRUCT ofs, WORD error)
{
    ofs->nErrCode = error;
    return HFILE_ERROR;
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
        if (f->file->read_at(static_cast<uint64_t>(f->pos), f->ahead, kReadAhead, &got) != 0)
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

HFILE keep(std::unique_ptr<wk::VolumeFile> opened, bool reads_ahead, LPOFSTRUCT ofs)
{
    std::unique_ptr<OpenedFile> file(new OpenedFile);  // the read-ahead bytes stay unset
    file->file = std::move(opened);
    file->reads_ahead = reads_ahead;
    uint32_t value = g_files.add(std::move(file));
    if (value == 0)
        return fail(ofs, 4);  // too many open files; the table closed the file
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

    // Kept from call to call, so that its paths reuse their room.
    thread_local wk::DosResolved r;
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
        int gone = r.volume->remove_file(wk::VolumeItem{r.volume_path, r.dir, r.leaf});
        if (gone != 0)
            return fail(ofs, static_cast<WORD>(gone));
        return TRUE;
    }

    wk::VolumeOpen mode;
    if (uStyle & OF_CREATE) {
        mode = r.exists ? wk::VolumeOpen::kCreate : wk::VolumeOpen::kCreateNew;
    } else {
        if (!r.exists)
            return fail(ofs, 2);
        switch (uStyle & 3) {
        case OF_WRITE:
            mode = wk::VolumeOpen::kWrite;
            break;
        case OF_READWRITE:
            mode = wk::VolumeOpen::kReadWrite;
            break;
        default:
            mode = wk::VolumeOpen::kRead;
            break;
        }
    }
    bool writing = mode != wk::VolumeOpen::kRead;
    if (writing && r.exists && (r.attrib & _A_RDONLY))
        return fail(ofs, 5);
    std::unique_ptr<wk::VolumeFile> file;
    int opened = r.volume->open_file(wk::VolumeItem{r.volume_path, r.dir, r.leaf}, mode, &file);
    if (opened != 0)
        return fail(ofs, static_cast<WORD>(opened));
    if (writing)
        ++g_write_count;  // emptying it may have cut what another handle read ahead
    HFILE h = keep(std::move(file), !writing, ofs);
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
        file_of(h)->file->set_read_only();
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
        base = static_cast<int64_t>(f->file->size());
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
    if (!read_from_ahead(f, out, uBytes, &done) &&
        f->file->read_at(static_cast<uint64_t>(f->pos), out, uBytes, &done) != 0) {
        f->pos += static_cast<int64_t>(done);
        return static_cast<UINT>(HFILE_ERROR);
    }
    f->pos += static_cast<int64_t>(done);
    return static_cast<UINT>(done);
}

UINT WINAPI _lwrite(HFILE hFile, LPCSTR lpBuffer, UINT uBytes)
{
    OpenedFile* f = file_of(hFile);
    if (!f || (!lpBuffer && uBytes))
        return static_cast<UINT>(HFILE_ERROR);
    ++g_write_count;
    if (uBytes == 0) {
        // Writing nothing cuts the file at the current position, as DOS does.
        return f->file->truncate(static_cast<uint64_t>(f->pos)) != 0 ? static_cast<UINT>(HFILE_ERROR) : 0;
    }
    size_t done = 0;
    int rc = f->file->write_at(static_cast<uint64_t>(f->pos), lpBuffer, uBytes, &done);
    f->pos += static_cast<int64_t>(done);
    if (rc != 0)
        return static_cast<UINT>(HFILE_ERROR);
    return static_cast<UINT>(done);
}

HFILE WINAPI _lclose(HFILE hFile)
{
    if (hFile <= 0 || !g_files.remove(static_cast<uint32_t>(hFile)))
        return HFILE_ERROR;
    return 0;
}
