// SetWinMetaFileBits: a Windows metafile as an enhanced metafile, recorded by
// playing it onto an enhanced-metafile DC, as Windows converts it. An enhanced
// metafile carried in the file's comment escapes is the picture itself, and is
// handed back as it is.
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include <winplat/wmf_records.h>

#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::wmf {

// Joins the pieces of an enhanced metafile in the order their comment escapes appear. The result
// is empty when there are none, when they disagree on the total, or when the records end before
// the last piece; callers then fall back to playing the records.
std::vector<uint8_t> carried_emf(const std::vector<uint8_t>& bytes)
{
    ByteReader r(bytes.data(), bytes.size());
    std::vector<uint8_t> out;
    uint32_t total = 0;
    for (size_t at = emr::size_of<wmr::Header>(); r.has(at, wmr::kParams);) {
        wmr::RecordHead head;
        emr::read(r, &head, at);
        // A size under three words could not cover the record's own head, and a size of 0 would
        // keep the walk at the same offset for ever.
        if (head.size_words < 3 || !r.has(at, size_t(head.size_words) * 2) || head.function == META_EOF)
            break;
        // Reads go through a reader of this record alone, so an escape count larger than the
        // record fails instead of reaching into the next one.
        ByteReader rec(bytes.data() + at, size_t(head.size_words) * 2), data;
        wmr::Escape escape;
        wmr::EmbeddedEmf block;
        const uint8_t* piece;
        size_t data_at = wmr::kParams + emr::size_of<wmr::Escape>();
        if (head.function == META_ESCAPE && emr::read(rec, &escape, wmr::kParams) && escape.function == MFCOMMENT &&
            rec.sub_at(data_at, escape.count, &data) && emr::read(data, &block, 0) &&
            block.identifier == wmr::kEmbeddedIdentifier && block.comment_type == wmr::kEmbeddedType &&
            data.bytes_at(emr::size_of<wmr::EmbeddedEmf>(), block.this_size, &piece)) {
            // The first block fixes the total and later ones must repeat it. Pieces of 8192 and
            // 1808 bytes with a total of 10000 are returned at the second, where remaining is 0
            // and the sizes agree.
            if (out.empty())
                total = block.total_size;
            if (block.total_size != total || out.size() + block.this_size > total)
                return {};
            out.insert(out.end(), piece, piece + block.this_size);
            if (block.remaining == 0)
                return out.size() == total ? out : std::vector<uint8_t>{};
        }
        at += size_t(head.size_words) * 2;
    }
    return {};
}

}  // namespace winplat::gdi::wmf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::wmf;

HENHMETAFILE WINAPI SetWinMetaFileBits(UINT cbBuffer, const BYTE* lpbBuffer, HDC hdcRef, const METAFILEPICT* lpmfp)
{
    if (!lpbBuffer || (hdcRef && !get_dc(hdcRef)))
        return 0;
    std::vector<uint8_t> bytes(lpbBuffer, lpbBuffer + cbBuffer);
    std::vector<uint8_t> carried = carried_emf(bytes);
    // Carried bytes that SetEnhMetaFileBits refuses are no failure: the records are converted
    // instead.
    if (!carried.empty())
        if (HENHMETAFILE emf = SetEnhMetaFileBits(UINT(carried.size()), carried.data()))
            return emf;
    HMETAFILE hmf = SetMetaFileBitsEx(cbBuffer, lpbBuffer);
    if (!hmf)
        return 0;
    // Without a reference device of the caller's, the screen's size at 0.01 mm a
    // pixel, so that the picture's size in pixels of it is exact.
    DeviceCaps caps = hdcRef ? dc_caps(*get_dc(hdcRef)) : dc_caps(DeviceContext{});
    HDC own_ref = 0;
    if (!hdcRef) {
        // At 100 pixels a millimetre, 2540 to the inch, one pixel is one frame unit: an xExt of
        // 1000 gives a viewport 1000 wide.
        caps.width = caps.width_mm * 100;
        caps.height = caps.height_mm * 100;
        caps.dpi_x = caps.dpi_y = 2540;
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
        own_ref = create_dc(surface, POINT{0, 0}, RECT{0, 0, 0, 0}, 0, caps);
        cairo_surface_destroy(surface);
    }
    double px_per_mm_x = double(caps.width) / std::max(1, caps.width_mm);
    double px_per_mm_y = double(caps.height) / std::max(1, caps.height_mm);
    // The logical box: the file's first window; without one, the device's pixels.
    POINT org{0, 0};
    SIZE ext{0, 0};
    // ext is set only when this returns true, but org may hold a window origin from the file even
    // when no extent was found.
    bool has_window = first_window(get_metafile(hmf)->bytes, &org, &ext);
    RECT frame;  // 0.01 mm
    SIZE viewport;  // reference-device pixels
    if (lpmfp && (lpmfp->mm == MM_ISOTROPIC || lpmfp->mm == MM_ANISOTROPIC) && lpmfp->xExt > 0 &&
        lpmfp->yExt > 0) {
        frame = RECT{0, 0, lpmfp->xExt, lpmfp->yExt};
        // At 4 pixels a millimetre an xExt of 1000 (10 mm) gives 40 pixels; one of 5 rounds to 0
        // and is raised to 1, as a viewport extent must not be zero.
        viewport = SIZE{LONG(std::max(1L, std::lround(lpmfp->xExt * px_per_mm_x / 100))),
                        LONG(std::max(1L, std::lround(lpmfp->yExt * px_per_mm_y / 100)))};
    } else if (has_window) {
        // Each window unit counts as one pixel. The sign is dropped for the size only: ext keeps
        // it, so a flipped axis stays flipped in the mapping.
        viewport = SIZE{std::abs(ext.cx), std::abs(ext.cy)};
        frame = RECT{0, 0, LONG(std::lround(viewport.cx * 100 / px_per_mm_x)),
                     LONG(std::lround(viewport.cy * 100 / px_per_mm_y))};
    } else {
        viewport = SIZE{caps.width, caps.height};
        frame = RECT{0, 0, caps.width_mm * 100, caps.height_mm * 100};
    }
    if (!has_window)
        ext = viewport;
    HDC mdc = CreateEnhMetaFileA(hdcRef ? hdcRef : own_ref, nullptr, &frame, nullptr);
    if (own_ref)
        DeleteDC(own_ref);
    // The mode comes first, because GDI ignores extents set in the fixed mapping modes. All of
    // this precedes playback, so that the file's own mapping records work on top of it.
    SetMapMode(mdc, MM_ANISOTROPIC);
    SetWindowOrgEx(mdc, org.x, org.y, nullptr);
    SetWindowExtEx(mdc, ext.cx, ext.cy, nullptr);
    SetViewportOrgEx(mdc, 0, 0, nullptr);
    SetViewportExtEx(mdc, viewport.cx, viewport.cy, nullptr);
    PlayMetaFile(mdc, hmf);
    DeleteMetaFile(hmf);
    return CloseEnhMetaFile(mdc);
}
