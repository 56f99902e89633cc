// Filled and framed figures and single pixels: Rectangle, FillRect, FrameRect,
// InvertRect, DrawFocusRect, SetPixel, GetPixel.
//
// Under a transform that keeps the axes (every mapping mode, scaling world
// transforms) a rectangle becomes a device rectangle whose right and bottom edges
// are left out, filled pixel-exactly. Under rotation or shear it becomes a polygon
// filled by Cairo and outlined by the pen.
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// The device rectangle (surface pixels) of a logical rectangle under an axis-keeping
// transform, normalized.
RECT device_rect(const DeviceContext& dc, const RECT& r)
{
    // Each edge is mapped and rounded by itself, not as an origin plus a size, so two rectangles
    // that share a logical edge share the device edge too, without gap or overlap. Normalizing
    // comes last because a mapping with y up swaps top and bottom.
    double x0, y0, x1, y1;
    dc.to_device.apply(r.left, r.top, &x0, &y0);
    dc.to_device.apply(r.right, r.bottom, &x1, &y1);
    return normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
}

// Writes four x, y pairs, unrounded, in order around the rectangle: left top, right top, right
// bottom, left bottom. Callers join neighbouring pairs as edges, so another order would cross the
// outline over itself.
void device_corners(const DeviceContext& dc, const RECT& r, double* xy)
{
    dc.to_device.apply(r.left, r.top, &xy[0], &xy[1]);
    dc.to_device.apply(r.right, r.top, &xy[2], &xy[3]);
    dc.to_device.apply(r.right, r.bottom, &xy[4], &xy[5]);
    dc.to_device.apply(r.left, r.bottom, &xy[6], &xy[7]);
}

// r is in surface pixels with its right and bottom left out.
void fill_device_rect(DeviceContext& dc, RECT r, COLORREF color)
{
    if (is_empty(r))
        return;
    if (dc.raster) {
        PixelWriter out(dc, effective_clip(dc));
        out.fill(r, color);
        return;
    }
    // As coordinates the excluded edges are the far sides of the last pixels: 2 to 5 across covers
    // exactly pixels 2, 3 and 4.
    double xy[8] = {double(r.left), double(r.top),    double(r.right), double(r.top),
                    double(r.right), double(r.bottom), double(r.left), double(r.bottom)};
    fill_polygon(dc, xy, 4, color);
}

// A figure's edges start at the beginning of the pen's dash pattern; the DC's
// place in it is put back on every way out.
class StylePhaseFromStart {
public:
    explicit StylePhaseFromStart(DeviceContext& dc) : dc_(dc), saved_(dc.style_phase) { dc.style_phase = 0; }
    ~StylePhaseFromStart() { dc_.style_phase = saved_; }
    // A copy would put the phase back a second time, perhaps after other drawing had moved it.
    StylePhaseFromStart(const StylePhaseFromStart&) = delete;
    StylePhaseFromStart& operator=(const StylePhaseFromStart&) = delete;

private:
    DeviceContext& dc_;
    int saved_;
};

}  // namespace

void fill_logical_rect(DeviceContext& dc, RECT r, COLORREF color)
{
    if (dc.to_device.axis_aligned()) {
        fill_device_rect(dc, device_rect(dc, r), color);
        return;
    }
    // The corners stay fractional: rounding each one would bend the sides of a turned rectangle.
    double xy[8];
    device_corners(dc, r, xy);
    fill_polygon(dc, xy, 4, color);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

BOOL WINAPI Rectangle(HDC hdc, int nLeftRect, int nTopRect, int nRightRect, int nBottomRect)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    RECT logical{nLeftRect, nTopRect, nRightRect, nBottomRect};
    // Recorded in logical units, before any mapping to this device, so that playback can map it
    // afresh.
    if (dc->recorder)
        record_box(*dc, EMR_RECTANGLE, logical, emr_rect(logical));
    RealizedBrush brush;
    // A brush that is null or cannot be realized only drops the filling; the outline is still
    // drawn.
    bool fill = realize_brush(*dc, dc->state.brush, &brush) && brush.kind != RealizedBrush::Kind::None;
    int pen_width = pen_device_width(*dc);
    // Needs its name: an unnamed temporary would restore the phase before anything was stroked.
    StylePhaseFromStart phase(*dc);

    if (!dc->to_device.axis_aligned() || path_open(*dc)) {
        double xy[8];
        device_corners(*dc, logical, xy);
        if (path_open(*dc)) {
            // GM_COMPATIBLE paths leave out the right and bottom edges too.
            if (dc->to_device.axis_aligned() && dc->state.graphics_mode == GM_COMPATIBLE) {
                RECT r = device_rect(*dc, logical);
                // Rectangle(0, 0, 10, 10) at one pixel a unit adds the corners 0, 0 and 9, 9.
                const double box[8] = {double(r.left),      double(r.top),       double(r.right - 1),
                                       double(r.top),       double(r.right - 1), double(r.bottom - 1),
                                       double(r.left),      double(r.bottom - 1)};
                std::copy(box, box + 8, xy);
            }
            Figures f;
            f.begin();
            for (int i = 0; i < 4; ++i)
                f.add(xy[2 * i], xy[2 * i + 1]);
            // An open path only collects the closed figure; neither brush nor pen paints now.
            f.close();
            path_add_figures(*dc, f);
            return TRUE;
        }
        const int four = 4;
        // Filled first, so that the pen's inner half lies over the filling.
        if (fill)
            paint_polygons(*dc, xy, &four, 1, ALTERNATE, dc->state.brush, dc->state.rop2);
        stroke_device_path(*dc, xy, 4, true);
        return TRUE;
    }

    RECT r = device_rect(*dc, logical);
    // GM_ADVANCED rectangles include their right and bottom edges.
    if (dc->state.graphics_mode == GM_ADVANCED) {
        ++r.right;
        ++r.bottom;
    }
    if (is_empty(r))
        return TRUE;
    if (pen_width == 0) {
        // Without a pen the filled area is one pixel smaller in both directions.
        if (fill)
            paint_region(*dc, Region(RECT{r.left, r.top, r.right - 1, r.bottom - 1}), dc->state.brush,
                         dc->state.rop2);
        return TRUE;
    }
    // The filling leaves out the one-pixel border where the outline runs. Under a mixing mode such
    // as R2_XORPEN, a border pixel painted by both brush and one-pixel pen would be combined
    // twice.
    if (fill)
        paint_region(*dc, Region(RECT{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}), dc->state.brush,
                     dc->state.rop2);
    double inset = 0;
    const PenObj* pen = lookup<PenObj>(dc->state.pen);
    // An inside-frame pen moves its centre line inward so that its width stays within the box. For
    // a box 0..10 and a width of 5 the inset is 2: the line runs at 2 and 7, covering pixels 0..4
    // and 5..9.
    if (pen && (pen->log.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && pen_width > 1)
        inset = std::floor((pen_width - 1) / 2.0);
    // The outline passes through the last pixels inside the box, hence the 1 taken off the
    // excluded edges.
    double l = r.left + inset, t = r.top + inset, rr = r.right - 1 - inset, b = r.bottom - 1 - inset;
    double xy[8] = {l, t, rr, t, rr, b, l, b};
    stroke_device_path(*dc, xy, 4, true);
    return TRUE;
}

int WINAPI FillRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = get_dc(hDC);
    if (!dc || !lprc)
        return 0;
    // Realized only to find out whether the handle is usable; the painting below goes by the
    // handle itself.
    RealizedBrush brush;
    // A null brush paints nothing; any other value is no brush at all.
    if (!realize_brush(*dc, handle_value(hbr), &brush))
        return 0;
    if (dc->to_device.axis_aligned()) {
        // Always a plain copy: the DC's own rop2, which Rectangle obeys, plays no part.
        paint_region(*dc, Region(device_rect(*dc, *lprc)), handle_value(hbr), R2_COPYPEN);
        return 1;
    }
    double xy[8];
    device_corners(*dc, *lprc, xy);
    const int four = 4;
    paint_polygons(*dc, xy, &four, 1, ALTERNATE, handle_value(hbr), R2_COPYPEN);
    return 1;
}

int WINAPI FrameRect(HDC hDC, const RECT* lprc, HBRUSH hbr)
{
    DeviceContext* dc = get_dc(hDC);
    if (!dc || !lprc)
        return 0;
    COLORREF color;
    // Without a single colour to draw in, nothing is painted; the result still tells a brush (1)
    // from a handle that is none (0).
    if (!brush_color(handle_value(hbr), &color))
        return lookup<BrushObj>(handle_value(hbr)) ? 1 : 0;
    const RECT& l = *lprc;
    // Tested on the logical values, because device_rect() would turn a reversed rectangle into a
    // proper one and draw it.
    if (l.right <= l.left || l.bottom <= l.top)
        return 1;
    if (!dc->to_device.axis_aligned()) {
        // One logical unit wide along each edge.
        fill_logical_rect(*dc, RECT{l.left, l.top, l.right, l.top + 1}, color);
        fill_logical_rect(*dc, RECT{l.left, l.bottom - 1, l.right, l.bottom}, color);
        fill_logical_rect(*dc, RECT{l.left, l.top, l.left + 1, l.bottom}, color);
        fill_logical_rect(*dc, RECT{l.right - 1, l.top, l.right, l.bottom}, color);
        return 1;
    }
    RECT r = device_rect(*dc, l);
    if (is_empty(r))
        return 1;
    // One device pixel wide whatever the scale. The strips overlap at the corners, which does no
    // harm with a solid colour.
    fill_device_rect(*dc, RECT{r.left, r.top, r.right, r.top + 1}, color);
    fill_device_rect(*dc, RECT{r.left, r.bottom - 1, r.right, r.bottom}, color);
    fill_device_rect(*dc, RECT{r.left, r.top, r.left + 1, r.bottom}, color);
    fill_device_rect(*dc, RECT{r.right - 1, r.top, r.right, r.bottom}, color);
    return 1;
}

BOOL WINAPI InvertRect(HDC hDC, const RECT* lprc)
{
    DeviceContext* dc = get_dc(hDC);
    if (!dc || !lprc)
        return FALSE;
    if (!dc->raster) {
        double xy[8];
        device_corners(*dc, *lprc, xy);
        begin_cairo(*dc);
        cairo_move_to(dc->cr, xy[0], xy[1]);
        for (int i = 1; i < 4; ++i)
            cairo_line_to(dc->cr, xy[2 * i], xy[2 * i + 1]);
        cairo_close_path(dc->cr);
        // Difference against white gives 1 minus each colour component, so 0.25 becomes 0.75 and a
        // second call brings it back.
        cairo_set_operator(dc->cr, CAIRO_OPERATOR_DIFFERENCE);
        cairo_set_source_rgb(dc->cr, 1, 1, 1);
        cairo_fill(dc->cr);
        cairo_restore(dc->cr);
        return TRUE;
    }
    // Clipped before the loops, so a huge rectangle costs no more than its visible part.
    RECT r = intersect(device_rect(*dc, *lprc), effective_clip(*dc));
    PixelWriter out(*dc, r);
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            out.invert(x, y);
    return TRUE;
}

// The frame of every other pixel, inverted, so that drawing it twice removes it.
BOOL WINAPI DrawFocusRect(HDC hDC, const RECT* lprc)
{
    DeviceContext* dc = get_dc(hDC);
    if (!dc || !lprc)
        return FALSE;
    if (!dc->raster)
        return TRUE;
    RECT r = device_rect(*dc, *lprc);
    if (is_empty(r))
        return TRUE;
    RECT clip = effective_clip(*dc);
    PixelWriter out(*dc, clip);
    // The parity counts from the rectangle's own corner, not from the clip, so a call under
    // another clip hits the same pixels and can still undo the first.
    auto dot = [&](long x, long y) {
        if (((x - r.left) + (y - r.top)) % 2 == 0)
            out.invert(int(x), int(y));
    };
    RECT visible = intersect(r, clip);
    if (is_empty(visible))
        return TRUE;
    for (long x = visible.left; x < visible.right; ++x) {
        dot(x, r.top);
        // In a rectangle one pixel high both edges are the same row, and inverting it twice would
        // leave nothing.
        if (r.bottom - 1 != r.top)
            dot(x, r.bottom - 1);
    }
    // The sides skip the top and bottom rows, whose corner dots are already inverted.
    for (long y = std::max(r.top + 1, visible.top); y < std::min(r.bottom - 1, visible.bottom); ++y) {
        dot(r.left, y);
        if (r.right - 1 != r.left)
            dot(r.right - 1, y);
    }
    return TRUE;
}

COLORREF WINAPI SetPixel(HDC hdc, int X, int Y, COLORREF crColor)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return CLR_INVALID;
    // Recorded ahead of the clip test, so a pixel outside this device's clip still reaches the
    // metafile.
    if (dc->recorder)
        record_pixel(*dc, X, Y, crColor);
    double fx, fy;
    dc->to_device.apply(X, Y, &fx, &fy);
    int x = round_coord(fx), y = round_coord(fy);
    RECT clip = effective_clip(*dc);
    if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)
        return CLR_INVALID;
    // The caller gets back this plain colour, which need not equal the value passed in.
    COLORREF color = plain_color(crColor);
    if (dc->raster) {
        PixelWriter out(*dc, clip);
        out.set(x, y, color);
    } else {
        fill_device_rect(*dc, RECT{x, y, x + 1, y + 1}, color);
    }
    return color;
}

COLORREF WINAPI GetPixel(HDC hdc, int nXPos, int nYPos)
{
    DeviceContext* dc = get_dc(hdc);
    // Without a raster there are no pixels to read back.
    if (!dc || !dc->raster)
        return CLR_INVALID;
    double fx, fy;
    dc->to_device.apply(nXPos, nYPos, &fx, &fy);
    PixelWriter in(*dc, effective_clip(*dc));
    return in.get(round_coord(fx), round_coord(fy));
}
