// Drawing objects: pens, brushes, and the calls common to all
// objects (SelectObject, DeleteObject, GetObject, stock objects).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "gdi/bitmaps.h"
#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

template <typename H, typename T>
H add_object(T payload)
{
    // The type of the payload becomes the kind of the object, while H just chooses the handle type
    // returned. Ownership moves into the object table, so the object lives until it is removed
    // there.
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(payload);
    return make_handle<H>(objects().add(std::move(obj)));
}

// Whether any DC has the object selected, now or in a saved state.
bool selected_anywhere(uint32_t value)
{
    bool found = false;
    // The walk goes through the whole table; once a holder is found, the remaining visits return
    // at once.
    objects().for_each([&](uint32_t, const GdiObject& obj) {
        const DeviceContext* dc = std::get_if<DeviceContext>(&obj.data);
        if (!dc || found)
            return;
        // Objects are compared by handle value, as DcState stores them. Bitmaps are not among
        // these four; DeleteObject checks them through their own dc field.
        auto holds = [&](const DcState& s) {
            return s.pen == value || s.brush == value || s.font == value || s.palette == value;
        };
        if (holds(dc->state))
            found = true;
        // A saved state may become current again, so its objects count as in use.
        for (const DcState& s : dc->saved)
            if (holds(s))
                found = true;
    });
    return found;
}

int copy_out(const void* src, int size, int cb, void* dst)
{
    // A null destination asks for the size, and is tested first so that cb may be 0 in that query.
    if (!dst)
        return size;
    if (cb <= 0)
        return 0;
    // A short buffer receives a truncated structure, and the return value is the number of bytes
    // copied: 10 for a 16-byte object and a 10-byte buffer.
    int n = std::min(cb, size);
    memcpy(dst, src, size_t(n));
    return n;
}

}  // namespace

bool brush_color(uint32_t value, COLORREF* color)
{
    // Class brushes may be a system colour index plus one.
    if (value >= 1 && value <= COLOR_MENUBAR + 1) {
        *color = GetSysColor(int(value) - 1);
        return true;
    }
    BrushObj* b = lookup<BrushObj>(value);
    // False means there is no colour to paint with, and *color is left as it was.
    if (!b || b->log.lbStyle == BS_NULL)
        return false;
    *color = plain_color(b->log.lbColor);
    return true;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

HGDIOBJ WINAPI GetStockObject(int fnObject)
{
    return make_handle<HGDIOBJ>(stock_object(fnObject));
}

// Negative widths draw as zero (one pixel); unknown styles fail.
HPEN WINAPI CreatePen(int fnPenStyle, int nWidth, COLORREF crColor)
{
    // The accepted styles are contiguous, so a range check is enough.
    if (fnPenStyle < PS_SOLID || fnPenStyle > PS_INSIDEFRAME)
        return 0;
    PenObj p;
    p.log.lopnStyle = UINT(fnPenStyle);
    p.log.lopnWidth = POINT{std::max(0, nWidth), 0};
    p.log.lopnColor = crColor;
    return add_object<HPEN>(p);
}

HPEN WINAPI CreatePenIndirect(const LOGPEN* lplgpn)
{
    if (!lplgpn)
        return 0;
    // Forwarding gives the same style check and width clamping as CreatePen; the y member of the
    // width is ignored.
    return CreatePen(int(lplgpn->lopnStyle), lplgpn->lopnWidth.x, lplgpn->lopnColor);
}

HBRUSH WINAPI CreateSolidBrush(COLORREF crColor)
{
    BrushObj b;
    b.log.lbStyle = BS_SOLID;
    b.log.lbColor = crColor;
    return add_object<HBRUSH>(b);
}

// Solid and null brushes; hatched brushes paint in their colour; pattern brushes
// from a bitmap or a packed DIB (lbColor says how its colour table is used).
HBRUSH WINAPI CreateBrushIndirect(const LOGBRUSH* lplb)
{
    if (!lplb)
        return 0;
    switch (lplb->lbStyle) {
    // For these three styles lbHatch carries no hatch: it holds a bitmap handle, a global memory
    // handle or a pointer to the DIB itself.
    case BS_PATTERN: return CreatePatternBrush(make_handle<HBITMAP>(uint32_t(lplb->lbHatch)));
    case BS_DIBPATTERN: return CreateDIBPatternBrush(make_handle<HGLOBAL>(uint32_t(lplb->lbHatch)), lplb->lbColor);
    case BS_DIBPATTERNPT: return CreateDIBPatternBrushPt(reinterpret_cast<const void*>(lplb->lbHatch), lplb->lbColor);
    default: break;
    }
    // Solid, null and hatched are the lowest style values, and the field is unsigned, so one
    // comparison rejects the remaining ones.
    if (lplb->lbStyle > BS_HATCHED)
        return 0;
    BrushObj b;
    // The whole structure is kept, so GetObject returns the hatch as given even though painting
    // uses the plain colour.
    b.log = *lplb;
    return add_object<HBRUSH>(b);
}

HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ hgdiobj)
{
    DeviceContext* dc = get_dc(hdc);
    uint32_t value = handle_value(hgdiobj);
    GdiObject* obj = objects().get(value);
    // Zero reports failure for a bad DC and a bad object alike, before anything is recorded.
    if (!dc || !obj)
        return 0;
    if (dc->recorder)
        record_select(*dc, value);
    uint32_t old = 0;
    switch (obj->kind()) {
    case ObjKind::Pen:
        // The state stores the handle value, not a pointer. DeleteObject relies on this value to
        // find out whether the object is in use.
        old = dc->state.pen;
        dc->state.pen = value;
        break;
    case ObjKind::Brush:
        old = dc->state.brush;
        dc->state.brush = value;
        break;
    case ObjKind::Font:
        old = dc->state.font;
        dc->state.font = value;
        break;
    case ObjKind::Region: {
        // For a region the result is the type of the new clip region.
        int type = SelectClipRgn(hdc, make_handle<HRGN>(value));
        // Failure is HGDI_ERROR here, not 0, and no previous object is returned.
        return type == ERROR ? HGDI_ERROR : make_handle<HGDIOBJ>(uint32_t(type));
    }
    case ObjKind::Bitmap:
        // Bitmaps belong to the DC itself, not to DcState, so they take their own route and skip
        // the common return below.
        return make_handle<HGDIOBJ>(select_bitmap(*dc, handle_value(hdc), value));
    case ObjKind::Dc:
    case ObjKind::EnhMetaFile:
    case ObjKind::MetaFile:
    case ObjKind::Palette:  // palettes go through SelectPalette
        return 0;
    }
    return make_handle<HGDIOBJ>(old);
}

// Stock objects are never deleted (the call succeeds and does nothing). An object
// selected into a DC, also in a state SaveDC keeps, is not deleted and the call
// fails, so no DC ever draws with a freed object.
BOOL WINAPI DeleteObject(HGDIOBJ hObject)
{
    uint32_t value = handle_value(hObject);
    GdiObject* obj = objects().get(value);
    // DCs and metafiles have deletion functions of their own, so they are refused here.
    if (!obj || obj->kind() == ObjKind::Dc || obj->kind() == ObjKind::EnhMetaFile ||
        obj->kind() == ObjKind::MetaFile)
        return FALSE;
    // Tested before the selection check, so deleting a stock object succeeds even while a DC uses
    // it.
    if (obj->stock)
        return TRUE;
    if (selected_anywhere(value))
        return FALSE;
    // The lookup gives null for other kinds; a bitmap with its dc field set is still selected.
    if (BitmapObj* bm = lookup<BitmapObj>(value); bm && bm->dc)
        return FALSE;
    // Must precede the removal, while the handle still refers to the object.
    record_deleted(value);
    return objects().remove(value) ? TRUE : FALSE;
}

int WINAPI GetObjectA(HANDLE hgdiobj, int cbBuffer, LPVOID lpvObject)
{
    GdiObject* obj = objects().get(handle_value(hgdiobj));
    if (!obj)
        return 0;
    switch (obj->kind()) {
    case ObjKind::Pen: {
        // An extended pen has a variable-length description, so its size comes from the generated
        // bytes and not from a fixed structure.
        if (std::get<PenObj>(obj->data).extended) {
            std::vector<unsigned char> bytes = ext_pen_bytes(std::get<PenObj>(obj->data));
            return copy_out(bytes.data(), int(bytes.size()), cbBuffer, lpvObject);
        }
        LOGPEN log = std::get<PenObj>(obj->data).log;
        return copy_out(&log, sizeof log, cbBuffer, lpvObject);
    }
    case ObjKind::Brush: {
        LOGBRUSH log = std::get<BrushObj>(obj->data).log;
        return copy_out(&log, sizeof log, cbBuffer, lpvObject);
    }
    case ObjKind::Font: {
        LOGFONTA log = std::get<FontObj>(obj->data).log;
        return copy_out(&log, sizeof log, cbBuffer, lpvObject);
    }
    case ObjKind::Bitmap:
        return bitmap_object(std::get<BitmapObj>(obj->data), cbBuffer, lpvObject);
    case ObjKind::Palette: {
        // A palette reports just its entry count, in a single WORD; the colours are not copied.
        WORD entries = WORD(std::get<PaletteObj>(obj->data).entries.size());
        return copy_out(&entries, sizeof entries, cbBuffer, lpvObject);
    }
    // Regions, DCs and metafiles have no description to return here.
    default:
        return 0;
    }
}

DWORD WINAPI GetObjectType(HGDIOBJ h)
{
    GdiObject* obj = objects().get(handle_value(h));
    if (!obj)
        return 0;
    switch (obj->kind()) {
    case ObjKind::Pen: return std::get<PenObj>(obj->data).extended ? OBJ_EXTPEN : OBJ_PEN;
    case ObjKind::Brush: return OBJ_BRUSH;
    case ObjKind::Font: return OBJ_FONT;
    case ObjKind::Region: return OBJ_REGION;
    case ObjKind::Dc: {
        const DeviceContext& dc = std::get<DeviceContext>(obj->data);
        // The recorder is tested first, so a recording DC reports OBJ_ENHMETADC whether or not it
        // has a bitmap.
        return dc.recorder ? OBJ_ENHMETADC : dc.bitmap ? OBJ_MEMDC : OBJ_DC;
    }
    case ObjKind::EnhMetaFile: return OBJ_ENHMETAFILE;
    case ObjKind::MetaFile: return OBJ_METAFILE;
    case ObjKind::Bitmap: return OBJ_BITMAP;
    case ObjKind::Palette: return OBJ_PAL;
    }
    return 0;
}

HGDIOBJ WINAPI GetCurrentObject(HDC hdc, UINT uObjectType)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return 0;
    switch (uObjectType) {
    case OBJ_PEN: return make_handle<HGDIOBJ>(dc->state.pen);
    case OBJ_BRUSH: return make_handle<HGDIOBJ>(dc->state.brush);
    case OBJ_FONT: return make_handle<HGDIOBJ>(dc->state.font);
    // The bitmap sits outside DcState, so it is not part of the states in dc->saved.
    case OBJ_BITMAP: return make_handle<HGDIOBJ>(dc->bitmap);
    // A stored palette of 0 stands for the default one, so the caller gets the stock handle
    // instead of null.
    case OBJ_PAL: return make_handle<HGDIOBJ>(dc->state.palette ? dc->state.palette : stock_object(DEFAULT_PALETTE));
    default: return 0;
    }
}
