// Region objects: creating them from rectangles, ellipses, polygons and region data,
// combining and querying them, and painting them on a DC.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <winplat/byte_reader.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// Moves the region into a new object in the handle table and returns its handle. An empty region
// gets a handle like any other.
HRGN add_region(Region rgn)
{
    auto obj = std::make_unique<GdiObject>();
    obj->data = RegionObj{std::move(rgn)};
    return make_handle<HRGN>(objects().add(std::move(obj)));
}

// The pointer refers to the stored object, so assigning to its rgn changes what the handle stands
// for. Callers check it for null before use.
RegionObj* get_region(HRGN h) { return lookup<RegionObj>(handle_value(h)); }

// A region under an affine map: rectangles stay rectangles under maps that keep
// the axes; otherwise each becomes a polygon.
Region transform_region(const Region& rgn, const Affine& m)
{
    std::vector<RECT> rects;
    std::vector<double> xy;
    std::vector<int> counts;
    for (const RECT& r : rgn.rects()) {
        // Corners run top-left, top-right, bottom-right, bottom-left, so every rectangle is traced
        // in the same direction and entries 0 and 2 are opposite corners.
        const double px[4] = {double(r.left), double(r.right), double(r.right), double(r.left)};
        const double py[4] = {double(r.top), double(r.top), double(r.bottom), double(r.bottom)};
        double x[4], y[4];
        for (int i = 0; i < 4; ++i)
            m.apply(px[i], py[i], &x[i], &y[i]);
        // Two opposite corners are enough when the axes are kept, but a mirroring map swaps their
        // order: negating x turns (0, 0, 10, 5) into corners (0, 0) and (-10, 5), normalized to
        // (-10, 0, 0, 5).
        if (m.axis_aligned()) {
            rects.push_back(normalized(RECT{round_coord(x[0]), round_coord(y[0]), round_coord(x[2]), round_coord(y[2])}));
            continue;
        }
        for (int i = 0; i < 4; ++i)
            xy.insert(xy.end(), {x[i], y[i]});
        counts.push_back(4);
    }
    // Rounding can make mapped rectangles overlap, touch or vanish, and a flip reverses the band
    // order, so the list is rebuilt instead of being taken as banded.
    if (m.axis_aligned())
        return Region::from_rects(rects.data(), rects.size());
    // All the outlines turn the same way, so with WINDING any overlap adds up and stays filled;
    // ALTERNATE would cut it out.
    return Region::polygons(xy.data(), counts.data(), int(counts.size()), WINDING);
}

// A region given in a DC's logical units, in its surface pixels.
Region logical_to_surface(const DeviceContext& dc, const Region& rgn)
{
    return transform_region(rgn, dc.to_device);
}

}  // namespace

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

// ---- Creation ----------------------------------------------------------------------

HRGN WINAPI CreateRectRgn(int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    // Corners may come in any order, and a rectangle without area still yields a valid handle, to
    // the empty region.
    return add_region(Region(RECT{nLeftRect, nTopRect, nRightRect, nBottomRect}));
}

HRGN WINAPI CreateRectRgnIndirect(const RECT* lprc)
{
    if (!lprc)
        return 0;
    return CreateRectRgn(lprc->left, lprc->top, lprc->right, lprc->bottom);
}

HRGN WINAPI CreateRoundRectRgn(int x1, int y1, int x2, int y2, int w, int h)
{
    // No rows are passed, so the default range of RegionRows applies and anything beyond 1 << 20
    // rows above or below zero is cut off. The same holds for the elliptic and polygon regions.
    return add_region(Region::round_rect(RECT{x1, y1, x2, y2}, w, h));
}

HRGN WINAPI CreateEllipticRgn(int x1, int y1, int x2, int y2)
{
    return add_region(Region::ellipse(RECT{x1, y1, x2, y2}));
}

HRGN WINAPI CreateEllipticRgnIndirect(const RECT* lprc)
{
    if (!lprc)
        return 0;
    return CreateEllipticRgn(lprc->left, lprc->top, lprc->right, lprc->bottom);
}

HRGN WINAPI CreatePolyPolygonRgn(const POINT* pptl, const INT* pc, int cPoly, int iMode)
{
    if (!pptl || !pc || cPoly <= 0 || (iMode != ALTERNATE && iMode != WINDING))
        return 0;
    std::vector<double> xy;
    std::vector<int> counts;
    // The points of all polygons are packed one after another, so this index runs on across them:
    // with counts 3 and 4 the second polygon starts at point 3.
    size_t at = 0;
    for (int i = 0; i < cPoly; ++i) {
        // A negative count fails the whole call. A count of zero passes and adds no edges, but is
        // still recorded so that counts keeps cPoly entries.
        if (pc[i] < 0)
            return 0;
        for (int k = 0; k < pc[i]; ++k, ++at)
            xy.insert(xy.end(), {double(pptl[at].x), double(pptl[at].y)});
        counts.push_back(pc[i]);
    }
    return add_region(Region::polygons(xy.data(), counts.data(), cPoly, iMode));
}

HRGN WINAPI CreatePolygonRgn(const POINT* pptl, int cPoint, int iMode)
{
    if (cPoint < 0)
        return 0;
    // The address of the parameter serves as a count array with one entry.
    return CreatePolyPolygonRgn(pptl, &cPoint, 1, iMode);
}

// nCount is the size in bytes of the data; every read of it is bounds-checked.
HRGN WINAPI ExtCreateRegion(const XFORM* lpx, DWORD nCount, const RGNDATA* lpData)
{
    if (!lpData)
        return 0;
    // Fields are read by byte offset: header size at 0, type at 4, rectangle count at 8. The
    // bounding box and data size in the header are not consulted, since the region computes its
    // own.
    ByteReader in(lpData, nCount);
    uint32_t header_size, type, count;
    if (!in.u32_at(0, &header_size) || !in.u32_at(4, &type) || !in.u32_at(8, &count))
        return 0;
    // The header may be larger than the known structure; the rectangles start where header_size
    // says it ends.
    if (header_size < sizeof(RGNDATAHEADER) || type != RDH_RECTANGLES)
        return 0;
    const uint8_t* bytes;
    // Confirms that count entries of 16 bytes, four 32-bit values each, lie within the data. This
    // has to precede the vector below, which would otherwise be sized from an unchecked count.
    if (!in.array_at(header_size, count, 16, &bytes))
        return 0;
    std::vector<RECT> rects(count);
    ByteReader list(bytes, size_t(count) * 16);
    for (uint32_t i = 0; i < count; ++i) {
        int32_t v[4];
        for (int k = 0; k < 4; ++k)
            list.i32_at(size_t(i) * 16 + size_t(k) * 4, &v[k]);
        rects[i] = RECT{v[0], v[1], v[2], v[3]};
    }
    // The rectangles may come in any order and overlap; from_rects brings them into banded form.
    Region rgn = Region::from_rects(rects.data(), rects.size());
    if (lpx) {
        Affine m = affine_from_xform(*lpx);
        if (!m.is_identity())
            rgn = transform_region(rgn, m);
    }
    return add_region(std::move(rgn));
}

DWORD WINAPI GetRegionData(HRGN hrgn, DWORD nCount, LPRGNDATA lpRgnData)
{
    RegionObj* r = get_region(hrgn);
    if (!r)
        return 0;
    const std::vector<RECT>& rects = r->rgn.rects();
    DWORD body = DWORD(rects.size() * sizeof(RECT));
    DWORD needed = DWORD(sizeof(RGNDATAHEADER)) + body;
    // A null buffer asks for the size. Two rectangles need 64 bytes: 32 for the header and 16 for
    // each rectangle.
    if (!lpRgnData)
        return needed;
    if (nCount < needed)
        return 0;
    RGNDATAHEADER h{};
    h.dwSize = sizeof(RGNDATAHEADER);
    h.iType = RDH_RECTANGLES;
    h.nCount = DWORD(rects.size());
    h.nRgnSize = body;
    h.rcBound = r->rgn.box();
    memcpy(&lpRgnData->rdh, &h, sizeof h);
    // An empty region has only a header, and its vector may have a null data pointer, which memcpy
    // must not be given even for zero bytes.
    if (body)
        memcpy(reinterpret_cast<char*>(lpRgnData) + sizeof(RGNDATAHEADER), rects.data(), body);
    // Success returns the size the caller passed in, which can be more than was written.
    return nCount;
}

BOOL WINAPI SetRectRgn(HRGN hrgn, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    RegionObj* r = get_region(hrgn);
    if (!r)
        return FALSE;
    // The region is replaced inside its object, so the handle stays valid and whoever holds it
    // sees the new shape.
    r->rgn = Region(RECT{nLeftRect, nTopRect, nRightRect, nBottomRect});
    return TRUE;
}

// ---- Combining and queries ---------------------------------------------------------

int WINAPI CombineRgn(HRGN hrgnDst, HRGN hrgnSrc1, HRGN hrgnSrc2, int iMode)
{
    RegionObj* dst = get_region(hrgnDst);
    RegionObj* a = get_region(hrgnSrc1);
    // The destination must already be a region, even though its old contents are replaced. The
    // second source is looked up only after RGN_COPY has been dealt with, as a copy ignores it.
    if (!dst || !a || iMode < RGN_MIN || iMode > RGN_MAX)
        return ERROR;
    if (iMode == RGN_COPY) {
        dst->rgn = a->rgn;
        return dst->rgn.type();
    }
    RegionObj* b = get_region(hrgnSrc2);
    if (!b)
        return ERROR;
    // Ordered like the RGN_ constants from RGN_AND on: RGN_DIFF is 4, RGN_AND is 1, and index 3 is
    // Diff. The range check and the RGN_COPY branch keep the index within 0 to 3.
    static const Region::Op kOps[] = {Region::Op::And, Region::Op::Or, Region::Op::Xor, Region::Op::Diff};
    // The result is complete before it is assigned, so the destination may also be one of the
    // sources.
    dst->rgn = Region::combine(a->rgn, b->rgn, kOps[iMode - RGN_AND]);
    return dst->rgn.type();
}

int WINAPI OffsetRgn(HRGN hrgn, int x, int y)
{
    RegionObj* r = get_region(hrgn);
    if (!r)
        return ERROR;
    r->rgn.offset(x, y);
    return r->rgn.type();
}

int WINAPI GetRgnBox(HRGN hrgn, LPRECT lprc)
{
    RegionObj* r = get_region(hrgn);
    if (!r || !lprc)
        return ERROR;
    *lprc = r->rgn.box();
    return r->rgn.type();
}

BOOL WINAPI PtInRegion(HRGN hrgn, int x, int y)
{
    RegionObj* r = get_region(hrgn);
    return r && r->rgn.contains(x, y) ? TRUE : FALSE;
}

BOOL WINAPI RectInRegion(HRGN hrgn, const RECT* lprect)
{
    RegionObj* r = get_region(hrgn);
    if (!r || !lprect)
        return FALSE;
    // intersects() treats a reversed rectangle as empty, so the corners are put in order first.
    return r->rgn.intersects(normalized(*lprect)) ? TRUE : FALSE;
}

BOOL WINAPI EqualRgn(HRGN hrgn1, HRGN hrgn2)
{
    RegionObj* a = get_region(hrgn1);
    RegionObj* b = get_region(hrgn2);
    // ERROR and FALSE are both 0, so an invalid handle reads the same as two different regions.
    if (!a || !b)
        return ERROR;
    return a->rgn == b->rgn ? TRUE : FALSE;
}

// ---- Painting ----------------------------------------------------------------------

BOOL WINAPI FillRgn(HDC hdc, HRGN hrgn, HBRUSH hbr)
{
    DeviceContext* dc = get_dc(hdc);
    RegionObj* r = get_region(hrgn);
    RealizedBrush probe;
    // The probe only establishes that the brush can be realized, so that failure is reported
    // before anything is painted; paint_region is given the handle, not the probe.
    if (!dc || !r || !realize_brush(*dc, handle_value(hbr), &probe))
        return FALSE;
    paint_region(*dc, logical_to_surface(*dc, r->rgn), handle_value(hbr), R2_COPYPEN);
    return TRUE;
}

BOOL WINAPI PaintRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = get_dc(hdc);
    RegionObj* r = get_region(hrgn);
    if (!dc || !r)
        return FALSE;
    // Unlike FillRgn, this takes both the brush and the raster operation from the DC's current
    // state.
    paint_region(*dc, logical_to_surface(*dc, r->rgn), dc->state.brush, dc->state.rop2);
    return TRUE;
}

// The frame is what the region loses when it shrinks by w logical units on the
// left and right and h on the top and bottom.
BOOL WINAPI FrameRgn(HDC hdc, HRGN hrgn, HBRUSH hbr, int w, int h)
{
    DeviceContext* dc = get_dc(hdc);
    RegionObj* r = get_region(hrgn);
    RealizedBrush probe;
    if (!dc || !r || !realize_brush(*dc, handle_value(hbr), &probe))
        return FALSE;
    Region area = logical_to_surface(*dc, r->rgn);
    // The thickness is scaled to device pixels and is at least 1, so a thin frame does not vanish
    // at small scales. The cap at 1e6 keeps the rounded value within int.
    int dw = std::max(1, int(std::lround(std::min(1e6, std::abs(w) * logical_scale_x(*dc)))));
    int dh = std::max(1, int(std::lround(std::min(1e6, std::abs(h) * logical_scale_y(*dc)))));
    Region inner = area;
    const int shifts[4][2] = {{dw, 0}, {-dw, 0}, {0, dh}, {0, -dh}};
    // A pixel stays in inner only if all four shifted copies cover it as well. For a span [0, 10)
    // and dw 2 the copies [2, 12) and [-2, 8) leave [2, 8), so the frame is [0, 2) and [8, 10).
    // With dw 6 nothing is left and the whole region is painted.
    for (const auto& s : shifts) {
        Region moved = area;
        moved.offset(s[0], s[1]);
        inner = Region::combine(inner, moved, Region::Op::And);
    }
    paint_region(*dc, Region::combine(area, inner, Region::Op::Diff), handle_value(hbr), R2_COPYPEN);
    return TRUE;
}

BOOL WINAPI InvertRgn(HDC hdc, HRGN hrgn)
{
    DeviceContext* dc = get_dc(hdc);
    RegionObj* r = get_region(hrgn);
    if (!dc || !r)
        return FALSE;
    // R2_NOT inverts what is already on the surface whatever the brush colour, so the stock brush
    // merely fills the parameter.
    paint_region(*dc, logical_to_surface(*dc, r->rgn), stock_object(BLACK_BRUSH), R2_NOT);
    return TRUE;
}
