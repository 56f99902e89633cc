// Windows metafiles as objects: the placeable and metafile headers checked,
// loading from files and bytes, copies and deletion. The records are read by the
// player (wmf/player.cpp).
#include <algorithm>
#include <cstring>

#include <winplat/wmf_records.h>

#include "gdi/emf/emf_internal.h"
#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::wmf {

// Checks the headers only and looks at no record. start is the metafile header's offset, 0 or just
// past a placeable header, and used is counted from start, not from the beginning of the data.
ParseResult<Layout> parse_layout(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    Layout out;
    uint32_t key = 0;
    if (r.u32_at(0, &key) && key == wmr::kPlaceableKey) {
        wmr::Placeable p;
        if (!emr::read(r, &p, 0))
            return r.fail("placeable header");
        // The checksum is the XOR of the leading words. A mismatch is only noted in checksum_ok
        // and does not reject the file.
        uint16_t sum = 0, word = 0;
        for (size_t i = 0; i < wmr::kChecksumWords; ++i) {
            r.u16_at(2 * i, &word);
            sum ^= word;
        }
        out.has_placeable = true;
        out.placeable.box = RECT{p.left, p.top, p.right, p.bottom};
        out.placeable.inch = p.inch;
        out.placeable.checksum_ok = sum == p.checksum;
        out.start = emr::size_of<wmr::Placeable>();
    }
    wmr::Header h;
    ByteReader rest;
    // The min keeps the unsigned subtraction from wrapping. rest serves only to bound used further
    // down.
    r.sub_at(out.start, size - std::min(size, out.start), &rest);
    if (!emr::read(r, &h, out.start))
        return ParseError{"metafile header at offset " + std::to_string(out.start) + " runs past the end (limit " +
                              std::to_string(size) + ")",
                          out.start, size};
    if (h.type != 1 && h.type != 2)
        return ParseError{"metafile type " + std::to_string(h.type) + " at offset " + std::to_string(out.start) +
                              " is neither 1 nor 2",
                          out.start, size};
    // The error's offset is two bytes past the header's start, at the size field, where the type's
    // error points at the start itself.
    if (h.header_words != wmr::kHeaderWords)
        return ParseError{"metafile header of " + std::to_string(h.header_words) + " words at offset " +
                              std::to_string(out.start) + " (limit " + std::to_string(size) + ")",
                          out.start + 2, size};
    out.header_words = h.header_words;
    // The claim is doubled in 64 bits so that it cannot wrap. With 150 bytes there, a claim of 50
    // words keeps 100 bytes and one of 100 words keeps 150; a claim of 0 still keeps the header.
    out.size_words = h.size_words;
    out.objects = h.objects;
    // A header that claims more words than there are keeps what is there; playback
    // stops where the records run out.
    out.used = std::max<size_t>(emr::size_of<wmr::Header>(),
                                std::min<uint64_t>(uint64_t(out.size_words) * 2, rest.size()));
    return out;
}

// The one place where metafile objects are made, for files, bits and copies alike. Stored bytes
// therefore begin at the metafile header, which lets first_window and carried_emf start their walk
// right after it.
HMETAFILE make_metafile(std::vector<uint8_t> bytes)
{
    auto layout = parse_layout(bytes.data(), bytes.size());
    if (!layout || layout.value().has_placeable)
        return 0;
    // This only ever shortens: used is at most what follows start, and start is 0 here. Bytes
    // after the claimed size are dropped.
    bytes.resize(layout.value().used);
    auto obj = std::make_unique<GdiObject>();
    obj->data = MetaFileObj{std::move(bytes)};
    return make_handle<HMETAFILE>(objects().add(std::move(obj)));
}

// The pointer is to the object's own data and must not be kept across DeleteMetaFile; play()
// copies the bytes for that reason.
const MetaFileObj* get_metafile(HMETAFILE hmf) { return lookup<MetaFileObj>(handle_value(hmf)); }

// Finds the first window extent with neither side zero, and the first origin recorded before it.
// Origins (10, 20) then (0, 0), followed by extents (0, 5) and (400, 300), give org (10, 20) and
// ext 400 by 300. When it returns false, ext is untouched but org may have been set.
bool first_window(const std::vector<uint8_t>& bytes, POINT* org, SIZE* ext)
{
    ByteReader r(bytes.data(), bytes.size());
    bool have_org = false;
    *org = POINT{0, 0};
    for (size_t at = emr::size_of<wmr::Header>(); r.has(at, wmr::kParams);) {
        wmr::RecordHead head;
        emr::read(r, &head, at);
        if (head.size_words < 3 || !r.has(at, size_t(head.size_words) * 2) || head.function == META_EOF)
            return false;
        wmr::Point p;
        // pair is false for a record too short to hold two parameters; such a record is stepped
        // over, not treated as the end.
        bool pair = emr::read(ByteReader(bytes.data() + at, size_t(head.size_words) * 2), &p, wmr::kParams);
        if (head.function == META_SETWINDOWORG && pair && !have_org) {
            *org = POINT{p.x, p.y};
            have_org = true;
        } else if (head.function == META_SETWINDOWEXT && pair && p.x != 0 && p.y != 0) {
            *ext = SIZE{p.x, p.y};
            return true;
        }
        at += size_t(head.size_words) * 2;
    }
    return false;
}

}  // namespace winplat::gdi::wmf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::wmf;

// A placeable file is no metafile to these calls, as on Windows: its reader strips
// the 22 bytes and hands the rest to SetMetaFileBitsEx.
HMETAFILE WINAPI GetMetaFileA(LPCSTR lpszMetaFile)
{
    std::vector<uint8_t> bytes;
    if (!emf::read_whole_file(lpszMetaFile, &bytes))
        return 0;
    return make_metafile(std::move(bytes));
}

HMETAFILE WINAPI SetMetaFileBitsEx(UINT cbBuffer, const BYTE* lpData)
{
    if (!lpData)
        return 0;
    return make_metafile(std::vector<uint8_t>(lpData, lpData + cbBuffer));
}

// Called with no buffer it returns the size to allocate. A smaller buffer gets the leading bytes
// and their count, with no sign that more remain.
UINT WINAPI GetMetaFileBitsEx(HMETAFILE hmf, UINT cbBuffer, LPVOID lpData)
{
    const MetaFileObj* mf = get_metafile(hmf);
    if (!mf)
        return 0;
    UINT size = UINT(mf->bytes.size());
    if (!lpData)
        return size;
    UINT n = std::min(cbBuffer, size);
    std::memcpy(lpData, mf->bytes.data(), n);
    return n;
}

// The copy is independent of the source handle. With a file name the bytes are written as well,
// and a failed write returns 0 before any object is made.
HMETAFILE WINAPI CopyMetaFileA(HMETAFILE hmfSrc, LPCSTR lpszFile)
{
    const MetaFileObj* mf = get_metafile(hmfSrc);
    if (!mf)
        return 0;
    std::vector<uint8_t> bytes = mf->bytes;
    if (lpszFile && !emf::write_whole_file(lpszFile, bytes))
        return 0;
    return make_metafile(std::move(bytes));
}

BOOL WINAPI DeleteMetaFile(HMETAFILE hmf)
{
    // The lookup checks the handle's kind, so a handle to some other GDI object gets FALSE and is
    // not removed.
    if (!get_metafile(hmf))
        return FALSE;
    return objects().remove(handle_value(hmf)) ? TRUE : FALSE;
}
