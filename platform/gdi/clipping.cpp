// The DC's clip: its own clip region and its meta region (device pixels, as SaveDC
// keeps them), the calls that change them, and the derived clip in surface pixels
// that every drawing call honours.
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// The surface clip inside the surface: what the DC may draw on at all.
RECT base_clip(const DeviceContext& dc)
{
    RECT r = dc.surface_clip;
    // Only image surfaces have a size to ask for here; on other devices surface_clip is taken as
    // it is.
    if (dc.surface && dc.raster) {
        RECT bounds{0, 0, cairo_image_surface_get_width(dc.surface), cairo_image_surface_get_height(dc.surface)};
        r = intersect(r, bounds);
    }
    return r;
}

bool same_rect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

}  // namespace

// Recomputes the clip only when one of its inputs has changed, and compares them on each call, so
// code that changes the clip, the origin or the surface clip needs no invalidation step. The
// reference points into the DC's cache and its contents change with the next recomputation.
const DeviceContext::ClipCache& dc_clip(const DeviceContext& dc)
{
    DeviceContext::ClipCache& c = dc.clip_cache;
    RECT base = base_clip(dc);
    // Comparing the region pointers is enough because the regions are const and get replaced, not
    // edited. The cache also holds them, so an old address can't be reused by a new region while
    // it is compared.
    if (c.valid && c.clip == dc.state.clip && c.meta == dc.state.meta && c.origin.x == dc.origin.x &&
        c.origin.y == dc.origin.y && same_rect(c.base, base))
        return c;
    c.clip = dc.state.clip;
    c.meta = dc.state.meta;
    c.origin = dc.origin;
    c.base = base;
    c.valid = true;
    // A region left from the last computation would otherwise outlive the clip it came from, as
    // the early return below doesn't set one.
    c.region.reset();
    c.box = base;
    if (!c.clip && !c.meta)
        return c;
    // Works in surface pixels from here on, starting from everything the DC may draw on, so that
    // the result can't reach outside it.
    Region total(base);
    for (const auto& part : {c.clip, c.meta}) {
        if (!part)
            continue;
        Region r = *part;
        // The stored regions are relative to the DC's origin. With the origin at (10, 20), a clip
        // of (0, 0, 50, 50) becomes (10, 20, 60, 70).
        r.offset(dc.origin.x, dc.origin.y);
        total = Region::combine(total, r, Region::Op::And);
    }
    // The box alone describes an empty or rectangular clip exactly. A region is kept only for a
    // complex one, so a null region tells callers that testing the box is enough.
    c.box = total.box();
    if (total.type() == COMPLEXREGION)
        c.region = std::make_shared<const Region>(std::move(total));
    return c;
}

RECT effective_clip(const DeviceContext& dc) { return dc_clip(dc).box; }

// The rows a region needs to be built for. An inverted box gives an empty span starting at its
// top, not a negative one.
Region::Rows clip_rows(const DeviceContext& dc)
{
    RECT box = dc_clip(dc).box;
    return Region::Rows{int(box.top), int(std::max(box.top, box.bottom))};
}

// Narrows the current Cairo clip to the complex region within r. It doesn't save the state itself,
// so the caller brackets it with cairo_save and cairo_restore, as begin_cairo does for the former.
// Without a region there is nothing to add to the rectangle the caller has clipped to.
void clip_cairo_to_region(const DeviceContext& dc, cairo_t* cr, const RECT& r)
{
    const auto& c = dc_clip(dc);
    if (!c.region)
        return;
    cairo_new_path(cr);
    for (const RECT& part : c.region->rects()) {
        // The rectangles are sorted by top, so none after this one can reach r.
        if (part.top >= r.bottom)
            break;
        RECT piece = intersect(part, r);
        if (!is_empty(piece))
            cairo_rectangle(cr, piece.left, piece.top, piece.right - piece.left, piece.bottom - piece.top);
    }
    // If no piece overlapped r, the path is empty and this clips everything away, as it should.
    cairo_clip(cr);
}

namespace {

// A logical rectangle as device pixels of the DC (origin not added).
RECT logical_to_device_rect(const DeviceContext& dc, int l, int t, int r, int b)
{
    double xs[4], ys[4];
    const int px[4] = {l, r, r, l};
    const int py[4] = {t, t, b, b};
    // All four corners are mapped, since a rotation or shear can make any of them the extreme one;
    // the result is the upright box around them. to_device yields surface pixels, so the origin is
    // taken off again to match the stored clip.
    for (int i = 0; i < 4; ++i) {
        dc.to_device.apply(px[i], py[i], &xs[i], &ys[i]);
        xs[i] -= dc.origin.x;
        ys[i] -= dc.origin.y;
    }
    RECT out{round_coord(*std::min_element(xs, xs + 4)), round_coord(*std::min_element(ys, ys + 4)),
             round_coord(*std::max_element(xs, xs + 4)), round_coord(*std::max_element(ys, ys + 4))};
    return out;
}

// The result code of the clip calls. It describes the effective clip, with the meta region and
// surface bounds included, so a rectangular clip can still report COMPLEXREGION.
int clip_type(const DeviceContext& dc)
{
    const auto& c = dc_clip(dc);
    if (is_empty(c.box))
        return NULLREGION;
    return c.region ? COMPLEXREGION : SIMPLEREGION;
}

// The area a missing clip stands for: all the DC may draw on, device pixels.
Region whole_device(const DeviceContext& dc)
{
    RECT base = base_clip(dc);
    Region r(base);
    r.offset(-dc.origin.x, -dc.origin.y);
    return r;
}

Region::Op op_of(int mode)
{
    switch (mode) {
    case RGN_AND: return Region::Op::And;
    case RGN_XOR: return Region::Op::Xor;
    case RGN_DIFF: return Region::Op::Diff;
    default: return Region::Op::Or;
    }
}

}  // namespace

// The one place where the calls below combine a region into the clip; rgn is in device pixels
// relative to the DC's origin. A new region is stored each time, so states saved by SaveDC that
// share the old one keep it unchanged.
int combine_clip(DeviceContext& dc, const Region* rgn, int mode)
{
    if (mode < RGN_MIN || mode > RGN_MAX)
        return ERROR;
    if (mode == RGN_COPY) {
        // Copying a null region removes the clip; in the other modes a null region is an error.
        dc.state.clip = rgn ? std::make_shared<const Region>(*rgn) : nullptr;
        return clip_type(dc);
    }
    if (!rgn)
        return ERROR;
    // No clip means no limit, so the operation starts from the whole drawable area: RGN_DIFF with
    // a rectangle then leaves everything around it.
    Region current = dc.state.clip ? *dc.state.clip : whole_device(dc);
    dc.state.clip = std::make_shared<const Region>(Region::combine(current, *rgn, op_of(mode)));
    return clip_type(dc);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

int WINAPI ExtSelectClipRgn(HDC hdc, HRGN hrgn, int mode)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return ERROR;
    if (dc->recorder)
        record_clip_region(*dc, handle_value(hrgn), mode);
    const Region* rgn = nullptr;
    if (hrgn) {
        const RegionObj* obj = lookup<RegionObj>(handle_value(hrgn));
        if (!obj)
            return ERROR;
        rgn = &obj->rgn;
    }
    return combine_clip(*dc, rgn, mode);
}

int WINAPI SelectClipRgn(HDC hdc, HRGN hrgn) { return ExtSelectClipRgn(hdc, hrgn, RGN_COPY); }

int WINAPI IntersectClipRect(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return ERROR;
    if (dc->recorder)
        record_fields(*dc, EMR_INTERSECTCLIPRECT, emr::Rect{nLeftRect, nTopRect, nRightRect, nBottomRect});
    Region r(logical_to_device_rect(*dc, nLeftRect, nTopRect, nRightRect, nBottomRect));
    return combine_clip(*dc, &r, RGN_AND);
}

int WINAPI ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return ERROR;
    if (dc->recorder)
        record_fields(*dc, EMR_EXCLUDECLIPRECT, emr::Rect{left, top, right, bottom});
    Region r(logical_to_device_rect(*dc, left, top, right, bottom));
    return combine_clip(*dc, &r, RGN_DIFF);
}

// The offset is in logical units, scaled to device pixels.
int WINAPI OffsetClipRgn(HDC hdc, int x, int y)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return ERROR;
    if (dc->recorder)
        record_fields(*dc, EMR_OFFSETCLIPRGN, emr::Point{x, y});
    if (dc->state.clip) {
        double x0, y0, x1, y1;
        // Subtracting the mapped origin cancels the translation, leaving the scaled vector: at two
        // pixels per unit, an offset of (5, 0) moves the clip by 10 pixels.
        dc->to_device.apply(0, 0, &x0, &y0);
        dc->to_device.apply(x, y, &x1, &y1);
        Region moved = *dc->state.clip;
        moved.offset(round_coord(x1 - x0), round_coord(y1 - y0));
        dc->state.clip = std::make_shared<const Region>(std::move(moved));
    }
    return clip_type(*dc);
}

int WINAPI GetClipBox(HDC hdc, LPRECT lprc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lprc)
        return ERROR;
    RECT c = effective_clip(*dc);
    if (is_empty(c)) {
        *lprc = RECT{0, 0, 0, 0};
        return NULLREGION;
    }
    double x0, y0, x1, y1;
    // The box is in surface pixels, which from_device takes back to logical units. An axis that
    // runs upwards swaps top and bottom, hence the normalizing.
    dc->from_device.apply(c.left, c.top, &x0, &y0);
    dc->from_device.apply(c.right, c.bottom, &x1, &y1);
    *lprc = normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
    return clip_type(*dc);
}

namespace {

// 1 with the region copied into hrgn, 0 when there is none, -1 on error.
int copy_clip_part(HDC hdc, HRGN hrgn, std::shared_ptr<const Region> DcState::*part)
{
    DeviceContext* dc = get_dc(hdc);
    RegionObj* out = lookup<RegionObj>(handle_value(hrgn));
    if (!dc || !out)
        return -1;
    const auto& rgn = dc->state.*part;
    if (!rgn)
        return 0;
    out->rgn = *rgn;
    return 1;
}

}  // namespace

int WINAPI GetClipRgn(HDC hdc, HRGN hrgn) { return copy_clip_part(hdc, hrgn, &DcState::clip); }

int WINAPI GetMetaRgn(HDC hdc, HRGN hrgn) { return copy_clip_part(hdc, hrgn, &DcState::meta); }

// The meta region becomes its intersection with the clip, and the clip is reset.
int WINAPI SetMetaRgn(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return ERROR;
    if (dc->recorder)
        record_fields(*dc, EMR_SETMETARGN);
    // The clip is folded into the meta region before it is reset, so the effective clip stays the
    // same. Without a clip the meta region is left alone.
    if (dc->state.clip) {
        Region meta = dc->state.meta ? Region::combine(*dc->state.meta, *dc->state.clip, Region::Op::And)
                                     : *dc->state.clip;
        dc->state.meta = std::make_shared<const Region>(std::move(meta));
        dc->state.clip.reset();
    }
    if (!dc->state.meta)
        return SIMPLEREGION;
    return dc->state.meta->type();
}
