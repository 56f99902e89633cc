// Extended pens: ExtCreatePen's cosmetic and geometric pens, their end caps,
// joins and dash styles on wide strokes, and their EXTLOGPEN.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// Null both for a handle that isn't a pen and for a pen without the extended flag, so callers
// treat the two alike.
const PenObj* extended_pen(const DeviceContext& dc)
{
    const PenObj* pen = lookup<PenObj>(dc.state.pen);
    return pen && pen->extended ? pen : nullptr;
}

// Dash lengths of the geometric styles, in pen widths.
struct Dashes {
    UINT style;
    // Dash and gap lengths in turn, starting with a dash; only the first count entries are used.
    double lengths[6];
    int count;
};
// PS_SOLID and PS_INSIDEFRAME have no row, so they add no dashes.
const Dashes kGeometricDashes[] = {
    {PS_DASH, {3, 1}, 2},
    {PS_DOT, {1, 1}, 2},
    {PS_DASHDOT, {3, 1, 1, 1}, 4},
    {PS_DASHDOTDOT, {3, 1, 1, 1, 1, 1}, 6},
};

}  // namespace

// Prepares cr for a stroke of the given width. Without a geometric extended pen it sets round caps
// and joins and returns early, leaving the miter limit and dashes of cr as they were.
void set_wide_pen_style(const DeviceContext& dc, cairo_t* cr, double width)
{
    const PenObj* pen = extended_pen(dc);
    if (!pen || (pen->ext_style & PS_TYPE_MASK) != PS_GEOMETRIC) {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        return;
    }
    switch (pen->ext_style & PS_ENDCAP_MASK) {
    case PS_ENDCAP_SQUARE: cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE); break;
    case PS_ENDCAP_FLAT: cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT); break;
    default: cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND); break;
    }
    switch (pen->ext_style & PS_JOIN_MASK) {
    case PS_JOIN_BEVEL: cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL); break;
    case PS_JOIN_MITER: cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER); break;
    default: cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND); break;
    }
    cairo_set_miter_limit(cr, dc.state.miter_limit);
    UINT style = pen->ext_style & PS_STYLE_MASK;
    std::vector<double> dashes;
    if (style == PS_USERSTYLE) {
        // Entries are logical lengths.
        double scale = (logical_scale_x(dc) + logical_scale_y(dc)) / 2;
        for (DWORD d : pen->user_style)
            dashes.push_back(std::max(0.0, double(d) * scale));
    }
    // PS_DASH at a width of 10 gives 30 on and 10 off. PS_USERSTYLE matches no row, so the lengths
    // gathered above stand alone.
    for (const Dashes& d : kGeometricDashes)
        if (d.style == style)
            for (int i = 0; i < d.count; ++i)
                dashes.push_back(d.lengths[i] * width);
    // Cairo puts the context in an error state when all dash lengths are zero, so a user style
    // made of zeros must not reach cairo_set_dash.
    double total = 0;
    for (double d : dashes)
        total += d;
    if (total > 0)
        cairo_set_dash(cr, dashes.data(), int(dashes.size()), 0);
}

// True when the pen is cosmetic with PS_ALTERNATE or PS_USERSTYLE, with its on and off lengths in
// lengths. For a cosmetic pen of another style the list is cleared before false is returned; for
// other pens it is left alone.
bool cosmetic_user_pattern(const DeviceContext& dc, std::vector<int>* lengths)
{
    const PenObj* pen = extended_pen(dc);
    if (!pen || (pen->ext_style & PS_TYPE_MASK) != PS_COSMETIC)
        return false;
    UINT style = pen->ext_style & PS_STYLE_MASK;
    lengths->clear();
    if (style == PS_ALTERNATE) {
        lengths->assign({1, 1});
        return true;
    }
    if (style != PS_USERSTYLE)
        return false;
    // The cap of 65536 keeps each length within int, and with the 16 entries ExtCreatePen allows,
    // their sum too (1048576).
    for (DWORD d : pen->user_style)
        lengths->push_back(int(std::min<DWORD>(d, 1 << 16)));
    return true;
}

// Lays the pen out as an EXTLOGPEN whose style entries run on past the fixed part. The result's
// size is the exact byte count: three entries give head + 12 bytes, none gives head alone.
std::vector<unsigned char> ext_pen_bytes(const PenObj& pen)
{
    size_t head = offsetof(EXTLOGPEN, elpStyleEntry);
    // EXTLOGPEN itself includes room for one entry, so the buffer starts at least that large and
    // is trimmed to the real length at the end.
    std::vector<unsigned char> out(std::max(sizeof(EXTLOGPEN), head + pen.user_style.size() * sizeof(DWORD)));
    EXTLOGPEN log{};
    log.elpPenStyle = pen.ext_style;
    log.elpWidth = pen.ext_width;
    log.elpBrushStyle = pen.brush.lbStyle;
    log.elpColor = pen.brush.lbColor;
    log.elpHatch = pen.brush.lbHatch;
    log.elpNumEntries = DWORD(pen.user_style.size());
    memcpy(out.data(), &log, head);
    if (!pen.user_style.empty())
        memcpy(out.data() + head, pen.user_style.data(), pen.user_style.size() * sizeof(DWORD));
    out.resize(head + pen.user_style.size() * sizeof(DWORD));
    return out;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

// Cosmetic pens are one pixel wide and solid-coloured; geometric pens have a width
// in logical units, an end cap and a join. PS_USERSTYLE takes 1 to 16 dash lengths.
HPEN WINAPI ExtCreatePen(DWORD iPenStyle, DWORD cWidth, const LOGBRUSH* plbrush, DWORD cStyle, const DWORD* pstyle)
{
    if (!plbrush)
        return 0;
    DWORD type = iPenStyle & PS_TYPE_MASK, style = iPenStyle & PS_STYLE_MASK;
    DWORD cap = iPenStyle & PS_ENDCAP_MASK, join = iPenStyle & PS_JOIN_MASK;
    if (iPenStyle & ~(PS_TYPE_MASK | PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK))
        return 0;
    // The masks let through more values than there are named styles, caps and joins, so each field
    // is also checked against its highest one.
    if ((type != PS_COSMETIC && type != PS_GEOMETRIC) || style > PS_ALTERNATE || cap > PS_ENDCAP_FLAT ||
        join > PS_JOIN_MITER)
        return 0;
    if (type == PS_COSMETIC && (cWidth != 1 || plbrush->lbStyle != BS_SOLID || style == PS_INSIDEFRAME))
        return 0;
    if (type == PS_GEOMETRIC && style == PS_ALTERNATE)
        return 0;
    // The count must fit the style: 1 to 16 entries with an array for PS_USERSTYLE, zero for the
    // others. PS_DASH with a count of 2 is refused. This also bounds the read of pstyle below.
    if (style == PS_USERSTYLE ? (cStyle == 0 || cStyle > 16 || !pstyle) : cStyle != 0)
        return 0;
    // The width is stored in a LONG below, where a larger value would turn negative.
    if (cWidth > 0x7FFFFFFF)
        return 0;

    PenObj p;
    p.extended = true;
    p.ext_style = iPenStyle;
    p.ext_width = cWidth;
    p.brush = *plbrush;
    if (style == PS_USERSTYLE)
        p.user_style.assign(pstyle, pstyle + cStyle);
    // A null brush draws nothing, as a null pen.
    p.log.lopnStyle = plbrush->lbStyle == BS_NULL ? PS_NULL : style;
    // The plain description gives a cosmetic pen a width of 0, while ext_width keeps the 1 that
    // ext_pen_bytes reports.
    p.log.lopnWidth = POINT{type == PS_GEOMETRIC ? LONG(cWidth) : 0, 0};
    p.log.lopnColor = plbrush->lbColor;
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(p);
    return make_handle<HPEN>(objects().add(std::move(obj)));
}
