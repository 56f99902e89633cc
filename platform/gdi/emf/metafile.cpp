// Enhanced metafiles as objects: loading from files and bytes, the header, copies
// and deletion. The records themselves are read by the player.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "gdi/emf/emf_internal.h"
#include "kernel/cp1252.h"

namespace winplat::gdi::emf {

// Loads enhanced metafiles from files or memory into byte arrays owned by handles, and answers the
// calls that read, copy and delete them. Bytes from either source go through parse_header in
// make_metafile, which cuts them to the length the header gives and stores them in the shared
// object table. Because stored bytes have passed that check, later calls parse them again instead
// of keeping a decoded header. File access picks DOS or host calls by the form of the path, and
// the string helpers convert between UTF-16, UTF-8 and the ANSI code page.
ParseResult<Header> parse_header(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    uint32_t type, record_size, signature, bytes;
    if (!r.u32_at(0, &type) || !r.u32_at(4, &record_size) || !r.has(0, kHeaderBase))
        return r.fail("metafile header");
    if (type != EMR_HEADER)
        return r.invalid("first record is not a metafile header");
    // The size must cover the base header, be a multiple of 4 and lie inside the data: 90 fails
    // the second test, and 108 in a 100-byte buffer fails the third.
    if (record_size < kHeaderBase || record_size % 4 != 0 || !r.has(0, record_size))
        return ParseError{"header size " + std::to_string(record_size) + " does not fit (limit " +
                              std::to_string(size) + ")",
                          4, size};
    if (!r.u32_at(emr::kHeaderSignatureAt, &signature) || signature != ENHMETA_SIGNATURE)
        return ParseError{"no metafile signature at offset " + std::to_string(emr::kHeaderSignatureAt),
                          emr::kHeaderSignatureAt, size};
    r.u32_at(emr::kHeaderBytesAt, &bytes);
    Header out;
    // Copies the smaller of the two sizes: a header record longer than the structure does not
    // overrun h, and an 88-byte one leaves the extension fields zero.
    std::memcpy(&out.h, data, std::min<size_t>(record_size, sizeof out.h));
    // A header that claims more bytes than there are keeps what is there; playback
    // stops where the records run out.
    out.used = std::max<size_t>(record_size, std::min<size_t>(bytes, size));
    return out;
}

HENHMETAFILE make_metafile(std::vector<uint8_t> bytes)
{
    auto header = parse_header(bytes.data(), bytes.size());
    if (!header)
        return 0;
    // used is at most the size just parsed, so this only shortens: of 1000 bytes, a header that
    // says 600 keeps 600, one that says 1200 keeps 1000, and one that says 0 keeps just the header
    // record.
    bytes.resize(header.value().used);
    auto obj = std::make_unique<GdiObject>();
    obj->data = EnhMetaFileObj{std::move(bytes)};
    return make_handle<HENHMETAFILE>(objects().add(std::move(obj)));
}

const EnhMetaFileObj* get_metafile(HENHMETAFILE hemf) { return lookup<EnhMetaFileObj>(handle_value(hemf)); }

// ---- Files ---------------------------------------------------------------------------

namespace {

// On failure out may already be resized or partly filled, so callers use it only after true. An
// empty file succeeds with no bytes, and make_metafile then rejects it.
bool read_host_file(const char* path, std::vector<uint8_t>* out)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    off_t end = lseek(fd, 0, SEEK_END);
    // A descriptor that cannot seek, such as a pipe, gives -1 and is refused; the size limit is
    // tested before memory is taken for the contents.
    bool ok = end >= 0 && size_t(end) <= kMaxFileSize && lseek(fd, 0, SEEK_SET) == 0;
    if (ok) {
        out->resize(size_t(end));
        size_t done = 0;
        while (ok && done < out->size()) {
            ssize_t got = read(fd, out->data() + done, out->size() - done);
            // read may return less than asked, hence the loop; 0 means the file ended before its
            // measured size, which fails instead of leaving zeros at the end.
            ok = got > 0;
            if (ok)
                done += size_t(got);
        }
    }
    close(fd);
    return ok;
}

bool read_dos_file(const char* path, std::vector<uint8_t>* out)
{
    OFSTRUCT ofs;
    HFILE f = OpenFile(path, &ofs, OF_READ);
    if (f == HFILE_ERROR)
        return false;
    LONG end = _llseek(f, 0, 2);
    bool ok = end >= 0 && size_t(end) <= kMaxFileSize && _llseek(f, 0, 0) == 0;
    if (ok) {
        out->resize(size_t(end));
        // One call must deliver the whole file; a short count differs from the size and fails.
        ok = _lread(f, out->data(), UINT(out->size())) == out->size();
    }
    _lclose(f);
    return ok;
}

// A name with a drive letter is a DOS path; any other name is a host path, a bare or
// relative one from the process's current directory, as Win32 programs open files.
bool names_dos_drive(const char* path) { return std::isalpha(static_cast<unsigned char>(path[0])) && path[1] == ':'; }

}  // namespace

bool read_whole_file(const char* path, std::vector<uint8_t>* out)
{
    if (!path || !*path)
        return false;
    return names_dos_drive(path) ? read_dos_file(path, out) : read_host_file(path, out);
}

bool write_whole_file(const char* path, const std::vector<uint8_t>& bytes)
{
    if (!path || !*path)
        return false;
    if (!names_dos_drive(path)) {
        // O_TRUNC empties an existing file before the first byte is written, so a later failure
        // leaves a partial file behind.
        int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        size_t done = 0;
        while (done < bytes.size()) {
            ssize_t put = write(fd, bytes.data() + done, bytes.size() - done);
            if (put <= 0)
                break;
            done += size_t(put);
        }
        // close stands first so that the descriptor is released even after a short write, and an
        // error it reports counts as a failed write.
        return close(fd) == 0 && done == bytes.size();
    }
    OFSTRUCT ofs;
    HFILE f = OpenFile(path, &ofs, OF_CREATE | OF_WRITE);
    if (f == HFILE_ERROR)
        return false;
    bool ok = _lwrite(f, reinterpret_cast<const char*>(bytes.data()), UINT(bytes.size())) == bytes.size();
    // Closing stands left of ok because && would otherwise skip it after a failed write.
    return _lclose(f) == 0 && ok;
}

// ---- Strings -------------------------------------------------------------------------

std::string ansi_from_wide(const char16_t* text, long count)
{
    std::string s;
    // A null text gives an empty string. With count >= 0, NULs are converted like other
    // characters. Each half of a surrogate pair is looked up alone, so a pair becomes two '?'.
    for (long i = 0; text && (count < 0 ? text[i] != 0 : i < count); ++i) {
        int byte = cp1252::from_unicode(text[i]);
        s += byte >= 0 ? char(byte) : '?';
    }
    return s;
}

std::string utf8_from_wide(const char16_t* text)
{
    std::string s;
    for (size_t i = 0; text && text[i]; ++i) {
        uint32_t c = text[i];
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600,
        // written below as F0 9F 98 80. Reading text[i + 1] stays inside the string because
        // text[i] is not the NUL.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000)
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            s += char(c);
        } else if (c < 0x800) {
            s += char(0xC0 | (c >> 6));
            s += char(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            s += char(0xE0 | (c >> 12));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        } else {
            s += char(0xF0 | (c >> 18));
            s += char(0x80 | ((c >> 12) & 0x3F));
            s += char(0x80 | ((c >> 6) & 0x3F));
            s += char(0x80 | (c & 0x3F));
        }
    }
    return s;
}

std::u16string wide_from_ansi(const char* text)
{
    std::u16string s;
    for (size_t i = 0; text && text[i]; ++i)
        s += wide_of_ansi(text[i]);
    return s;
}

char16_t wide_of_ansi(char c)
{
    uint32_t code = cp1252::to_unicode(static_cast<unsigned char>(c));
    // A result of 0 marks an undefined byte, except for byte 0 itself, which stays a NUL.
    return code != 0 || c == 0 ? char16_t(code) : u'\uFFFD';
}

}  // namespace winplat::gdi::emf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::emf;

HENHMETAFILE WINAPI GetEnhMetaFileA(LPCSTR lpszMetaFile)
{
    std::vector<uint8_t> bytes;
    if (!read_whole_file(lpszMetaFile, &bytes))
        return 0;
    return make_metafile(std::move(bytes));
}

HENHMETAFILE WINAPI GetEnhMetaFileW(LPCWSTR lpszMetaFile)
{
    if (!lpszMetaFile)
        return 0;
    return GetEnhMetaFileA(utf8_from_wide(lpszMetaFile).c_str());
}

UINT WINAPI GetEnhMetaFileHeader(HENHMETAFILE hemf, UINT cbBuffer, LPENHMETAHEADER lpemh)
{
    const EnhMetaFileObj* mf = get_metafile(hemf);
    if (!mf)
        return 0;
    auto header = parse_header(mf->bytes.data(), mf->bytes.size());
    // Stored bytes were never cut below their header record, so parsing succeeds again and the
    // result is used untested. A 120-byte header record reports the structure's size, an 88-byte
    // one reports 88.
    UINT size = UINT(std::min<size_t>(header.value().h.nSize, sizeof(ENHMETAHEADER)));
    if (!lpemh)
        return size;
    UINT n = std::min(cbBuffer, size);
    std::memcpy(lpemh, &header.value().h, n);
    return n;
}

UINT WINAPI GetEnhMetaFileBits(HENHMETAFILE hemf, UINT cbBuffer, LPBYTE lpbBuffer)
{
    const EnhMetaFileObj* mf = get_metafile(hemf);
    if (!mf)
        return 0;
    UINT size = UINT(mf->bytes.size());
    if (!lpbBuffer)
        return size;
    UINT n = std::min(cbBuffer, size);
    std::memcpy(lpbBuffer, mf->bytes.data(), n);
    return n;
}

HENHMETAFILE WINAPI SetEnhMetaFileBits(UINT cbBuffer, const BYTE* lpData)
{
    if (!lpData)
        return 0;
    return make_metafile(std::vector<uint8_t>(lpData, lpData + cbBuffer));
}

HENHMETAFILE WINAPI CopyEnhMetaFileA(HENHMETAFILE hemfSrc, LPCSTR lpszFile)
{
    const EnhMetaFileObj* mf = get_metafile(hemfSrc);
    if (!mf)
        return 0;
    // The file is written before the new object exists, so a failed write returns 0 with no handle
    // to release. A null name makes a copy in memory only.
    if (lpszFile && !write_whole_file(lpszFile, mf->bytes))
        return 0;
    return make_metafile(mf->bytes);
}

BOOL WINAPI DeleteEnhMetaFile(HENHMETAFILE hemf)
{
    // Only a handle that resolves to a metafile may reach remove, which works on the table all GDI
    // objects share.
    if (!get_metafile(hemf))
        return FALSE;
    return objects().remove(handle_value(hemf)) ? TRUE : FALSE;
}
