// Windows metafiles as objects: the placeable and metafile headers checked,
// loading from files and bytes, copies and deletion. The records are read by the
// player (wmf/player.cpp).
#include <algorithm>
#include <cstring>

#include "gdi/emf/emf_internal.h"
#include "gdi/wmf/records.h"
#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::wmf {

ParseResult<Layout> parse_layout(const uint8_t* data, size_t size)
{
    ByteReader r(data, size);
    Layout out;
    uint32_t key = 0;
    if (r.u32_at(placeable::kKeyAt, &key) && key == placeable::kKey) {
        int16_t box[4];
        if (!r.has(0, placeable::kSize) || !r.i16_at(placeable::kLeftAt, &box[0]) ||
            !r.i16_at(placeable::kTopAt, &box[1]) || !r.i16_at(placeable::kRightAt, &box[2]) ||
            !r.i16_at(placeable::kBottomAt, &box[3]) || !r.u16_at(placeable::kInchAt, &out.placeable.inch))
            return r.fail("placeable header");
        uint16_t sum = 0, word = 0, stored = 0;
        for (size_t i = 0; i < placeable::kChecksumWords; ++i) {
            r.u16_at(2 * i, &word);
            sum ^= word;
        }
        r.u16_at(placeable::kChecksumAt, &stored);
        out.has_placeable = true;
        out.placeable.box = RECT{box[0], box[1], box[2], box[3]};
        out.placeable.checksum_ok = sum == stored;
        out.start = placeable::kSize;
    }
    ByteReader h;
    uint16_t type, words;
    if (!r.sub_at(out.start, size - std::min(size, out.start), &h) || !h.u16_at(header::kTypeAt, &type) ||
        !h.u16_at(header::kHeaderSizeAt, &words) || !h.u32_at(header::kSizeAt, &out.size_words) ||
        !h.u16_at(header::kObjectsAt, &out.objects) || !h.has(0, header::kSize))
        return ParseError{"metafile header at offset " + std::to_string(out.start) + " runs past the end (limit " +
                              std::to_string(size) + ")",
                          out.start, size};
    if (type != 1 && type != 2)
        return ParseError{"metafile type " + std::to_string(type) + " at offset " + std::to_string(out.start) +
                              " is neither 1 nor 2",
                          out.start, size};
    if (words != header::kHeaderWords)
        return ParseError{"metafile header of " + std::to_string(words) + " words at offset " +
                              std::to_string(out.start) + " (limit " + std::to_string(size) + ")",
                          out.start + header::kHeaderSizeAt, size};
    out.header_words = words;
    // A header that claims more words than there are keeps what is there; playback
    // stops where the records run out.
    out.used = std::max<size_t>(header::kSize, std::min<uint64_t>(uint64_t(out.size_words) * 2, h.size()));
    return out;
}

HMETAFILE make_metafile(std::vector<uint8_t> bytes)
{
    auto layout = parse_layout(bytes.data(), bytes.size());
    if (!layout || layout.value().has_placeable)
        return 0;
    bytes.resize(layout.value().used);
    auto obj = std::make_unique<GdiObject>();
    obj->data = MetaFileObj{std::move(bytes)};
    return make_handle<HMETAFILE>(objects().add(std::move(obj)));
}

const MetaFileObj* get_metafile(HMETAFILE hmf) { return lookup<MetaFileObj>(handle_value(hmf)); }

bool first_window(const std::vector<uint8_t>& bytes, POINT* org, SIZE* ext)
{
    ByteReader r(bytes.data(), bytes.size());
    bool have_org = false;
    *org = POINT{0, 0};
    for (size_t at = header::kSize; r.has(at, record::kHeaderSize);) {
        uint32_t words = 0;
        uint16_t function = 0;
        int16_t y = 0, x = 0;
        r.u32_at(at + record::kSizeAt, &words);
        r.u16_at(at + record::kFunctionAt, &function);
        if (words < 3 || !r.has(at, size_t(words) * 2) || function == META_EOF)
            return false;
        bool pair = r.i16_at(at + record::word(point::kY), &y) && r.i16_at(at + record::word(point::kX), &x);
        if (function == META_SETWINDOWORG && pair && !have_org) {
            *org = POINT{x, y};
            have_org = true;
        } else if (function == META_SETWINDOWEXT && pair && x != 0 && y != 0) {
            *ext = SIZE{x, y};
            return true;
        }
        at += size_t(words) * 2;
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
    if (!get_metafile(hmf))
        return FALSE;
    return objects().remove(handle_value(hmf)) ? TRUE : FALSE;
}
