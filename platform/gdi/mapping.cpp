// Mapping modes, window and viewport origins and extents, the world transform,
// and the conversions between logical and device points.
//
// A logical point goes through the world transform (GM_ADVANCED only) to page
// space, through the window-to-viewport mapping to device space, and then by the
// DC's origin to the pixels of its surface. update_transform composes the three
// into to_device after every change of any of them.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

// With row vectors, the result applies a first and b second, so argument order matters. If a
// doubles and b shifts by 10, x = 3 becomes 16; with the arguments swapped it becomes 26.
Affine Affine::then(const Affine& a, const Affine& b)
{
    Affine r;
    r.m11 = a.m11 * b.m11 + a.m12 * b.m21;
    r.m12 = a.m11 * b.m12 + a.m12 * b.m22;
    r.m21 = a.m21 * b.m11 + a.m22 * b.m21;
    r.m22 = a.m21 * b.m12 + a.m22 * b.m22;
    // The translation of a also passes through the linear part of b, because b acts on points that
    // a has already moved.
    r.dx = a.dx * b.m11 + a.dy * b.m21 + b.dx;
    r.dy = a.dx * b.m12 + a.dy * b.m22 + b.dy;
    return r;
}

// Leaves *out untouched and returns false when there is no inverse. Scale 2 with dx 10 inverts to
// scale 0.5 with dx -5, which takes 16 back to 3.
bool Affine::invert(Affine* out) const
{
    double det = m11 * m22 - m12 * m21;
    // A NaN determinant is not equal to 0, so it takes the finiteness test to reject it.
    if (det == 0 || !std::isfinite(det))
        return false;
    Affine r;
    r.m11 = m22 / det;
    r.m12 = -m12 / det;
    r.m21 = -m21 / det;
    r.m22 = m11 / det;
    // The offsets are built from the inverted coefficients, so they must come after them.
    r.dx = -(dx * r.m11 + dy * r.m21);
    r.dy = -(dx * r.m12 + dy * r.m22);
    *out = r;
    return true;
}

Affine affine_from_xform(const XFORM& x)
{
    return Affine{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy};
}

// Narrows double to FLOAT, so a matrix read back can differ from the stored one in its low digits.
XFORM xform_from_affine(const Affine& a)
{
    return XFORM{FLOAT(a.m11), FLOAT(a.m12), FLOAT(a.m21), FLOAT(a.m22), FLOAT(a.dx), FLOAT(a.dy)};
}

namespace {

// Logical units per inch of the metric modes; 0 for the others.
int units_per_inch(int mode)
{
    switch (mode) {
    case MM_LOMETRIC: return 254;
    case MM_HIMETRIC: return 2540;
    case MM_LOENGLISH: return 100;
    case MM_HIENGLISH: return 1000;
    case MM_TWIPS: return 1440;
    // MM_TEXT lands here as well as the two modes whose extents the caller sets; set_fixed_extents
    // turns the 0 into a 1:1 mapping.
    default: return 0;
    }
}

// In these modes the extents follow from the mode alone, so update_transform rewrites them and the
// extent setters leave them be.
bool extents_fixed(int mode) { return mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC; }

// The extents of a fixed mode at the DC's resolution: so many units per inch, y up.
void set_fixed_extents(DeviceContext& dc, int mode)
{
    DcState& s = dc.state;
    int per_inch = units_per_inch(mode);
    if (!per_inch) {
        // One unit is one pixel on both axes, with y growing downwards.
        s.window_ext = SIZE{1, 1};
        s.viewport_ext = SIZE{1, 1};
        return;
    }
    DeviceCaps caps = dc_caps(dc);
    s.window_ext = SIZE{per_inch, per_inch};
    // The negative y extent turns the axis upwards. At 96 dpi, MM_LOENGLISH maps 100 units to 96
    // pixels along x and to -96 along y.
    s.viewport_ext = SIZE{caps.dpi_x, -caps.dpi_y};
}

// MM_ISOTROPIC: shrink one viewport extent so that a logical unit has the same
// physical length along both axes; the signs stay as given.
void fix_isotropic(DeviceContext& dc)
{
    DcState& s = dc.state;
    DeviceCaps caps = dc_caps(dc);
    long double wx = std::fabs(double(s.window_ext.cx)), wy = std::fabs(double(s.window_ext.cy));
    long double vx = std::fabs(double(s.viewport_ext.cx)), vy = std::fabs(double(s.viewport_ext.cy));
    // A zero extent has no ratio to preserve and would end up as a divisor below.
    if (wx == 0 || wy == 0 || vx == 0 || vy == 0)
        return;
    // Physical length of a unit along x against y: (vx / wx / dpi_x) : (vy / wy / dpi_y).
    long double lx = vx * wy * caps.dpi_y;
    // Both lengths are multiplied by the same denominators, so they compare without division.
    // Window 100x100 and viewport 200x100 at equal dpi give lx twice ly, and the x extent shrinks
    // from 200 to 100.
    long double ly = vy * wx * caps.dpi_x;
    if (lx > ly) {
        // The floor of 1 keeps rounding from producing a zero extent, which would make the mapping
        // impossible to invert.
        long nx = std::max(1L, std::lround(double(vy * wx * caps.dpi_x / (wy * caps.dpi_y))));
        s.viewport_ext.cx = LONG(s.viewport_ext.cx < 0 ? -nx : nx);
    } else if (ly > lx) {
        long ny = std::max(1L, std::lround(double(vx * wy * caps.dpi_y / (wx * caps.dpi_x))));
        s.viewport_ext.cy = LONG(s.viewport_ext.cy < 0 ? -ny : ny);
    }
}

// A logical coordinate rounded to the nearest integer that a LONG holds.
LONG round_logical(double v)
{
    // NaN fails both range tests below and would reach the cast, whose result is then undefined.
    if (std::isnan(v))
        return 0;
    // Halves go up, not away from zero: 2.5 gives 3 and -2.5 gives -2.
    v = std::floor(v + 0.5);
    // Clamping precedes the cast because converting an out-of-range double to an integer is
    // undefined.
    if (v > 2147483647.0)
        return 2147483647;
    if (v < -2147483648.0)
        return LONG(-2147483647 - 1);
    return LONG(v);
}

}  // namespace

void update_transform(DeviceContext& dc)
{
    DcState& s = dc.state;
    // Fixed extents are derived afresh on each update, so they follow the DC's current resolution.
    // In the other modes the setters refuse zero extents, which keeps the divisions below defined.
    if (extents_fixed(s.map_mode))
        set_fixed_extents(dc, s.map_mode);
    double sx = double(s.viewport_ext.cx) / s.window_ext.cx;
    double sy = double(s.viewport_ext.cy) / s.window_ext.cy;
    // The window origin must land on the viewport origin plus the DC origin. With scale 2, window
    // origin 10, viewport origin 50 and DC origin 100, dx is 50 - 20 + 100 = 130, and logical 10
    // maps to 150.
    Affine page_to_surface{sx, 0, 0, sy, s.viewport_org.x - s.window_org.x * sx + dc.origin.x,
                           s.viewport_org.y - s.window_org.y * sy + dc.origin.y};
    dc.to_device = s.graphics_mode == GM_ADVANCED ? Affine::then(s.world, page_to_surface) : page_to_surface;
    // When the composed mapping cannot be inverted, a default Affine replaces the inverse, so
    // from_device does not keep one that belongs to an earlier mapping.
    if (!dc.to_device.invert(&dc.from_device))
        dc.from_device = Affine{};
}

// Length in pixels of one logical unit along x. Taking both coefficients keeps it right under
// rotation: a quarter turn at scale 2 has m11 = 0 and m12 = 2, and still gives 2.
double logical_scale_x(const DeviceContext& dc) { return std::hypot(dc.to_device.m11, dc.to_device.m12); }

// The same for a unit along y; the result is not negative even when the mode points y upwards.
double logical_scale_y(const DeviceContext& dc) { return std::hypot(dc.to_device.m21, dc.to_device.m22); }

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

int WINAPI SetMapMode(HDC hdc, int fnMapMode)
{
    DeviceContext* dc = get_dc(hdc);
    // The mode constants are contiguous, so a range check covers them; 0 is not a mode and can
    // signal failure.
    if (!dc || fnMapMode < MM_TEXT || fnMapMode > MM_ANISOTROPIC)
        return 0;
    if (dc->recorder)
        record_fields(*dc, EMR_SETMAPMODE, emr::Value{uint32_t(fnMapMode)});
    int old = dc->state.map_mode;
    // Choosing the current mode again must not reset anything: a repeated MM_ISOTROPIC keeps the
    // extents set since it was first chosen.
    if (fnMapMode == old)
        return old;
    dc->state.map_mode = fnMapMode;
    // MM_ISOTROPIC starts from the extents of MM_LOMETRIC; MM_ANISOTROPIC keeps
    // the extents the previous mode had.
    if (fnMapMode == MM_ISOTROPIC)
        set_fixed_extents(*dc, MM_LOMETRIC);
    update_transform(*dc);
    return old;
}

int WINAPI GetMapMode(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.map_mode : 0;
}

BOOL WINAPI SetWindowOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETWINDOWORGEX, emr::Point{X, Y});
    // The old origin is handed out before it is overwritten below.
    if (lpPoint)
        *lpPoint = dc->state.window_org;
    dc->state.window_org = POINT{X, Y};
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI GetWindowOrgEx(HDC hdc, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpPoint)
        return FALSE;
    *lpPoint = dc->state.window_org;
    return TRUE;
}

BOOL WINAPI OffsetWindowOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    POINT o = dc->state.window_org;
    // Going through the setter gives the recording, the old value in lpPoint and the transform
    // update; a recorder therefore sees an absolute origin, not an offset.
    return SetWindowOrgEx(hdc, o.x + nXOffset, o.y + nYOffset, lpPoint);
}

BOOL WINAPI SetViewportOrgEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETVIEWPORTORGEX, emr::Point{X, Y});
    if (lpPoint)
        *lpPoint = dc->state.viewport_org;
    dc->state.viewport_org = POINT{X, Y};
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI GetViewportOrgEx(HDC hdc, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpPoint)
        return FALSE;
    *lpPoint = dc->state.viewport_org;
    return TRUE;
}

BOOL WINAPI OffsetViewportOrgEx(HDC hdc, int nXOffset, int nYOffset, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    POINT o = dc->state.viewport_org;
    // As with the window origin, the offset becomes an absolute origin and the setter does the
    // rest.
    return SetViewportOrgEx(hdc, o.x + nXOffset, o.y + nYOffset, lpPoint);
}

// Under the fixed modes extents cannot be set: the call does nothing and succeeds.
BOOL WINAPI SetWindowExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETWINDOWEXTEX, emr::Size{nXExtent, nYExtent});
    // The current size is reported before any validation, so lpSize is filled even when a zero
    // extent makes the call fail.
    if (lpSize)
        *lpSize = dc->state.window_ext;
    // This test comes before the zero check, so under a fixed mode even zero extents succeed.
    if (extents_fixed(dc->state.map_mode))
        return TRUE;
    // update_transform divides by the window extents.
    if (nXExtent == 0 || nYExtent == 0)
        return FALSE;
    dc->state.window_ext = SIZE{nXExtent, nYExtent};
    // The viewport is what gets adjusted, not the window just set, and this must happen before the
    // transform is rebuilt.
    if (dc->state.map_mode == MM_ISOTROPIC)
        fix_isotropic(*dc);
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI GetWindowExtEx(HDC hdc, LPSIZE lpSize)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpSize)
        return FALSE;
    *lpSize = dc->state.window_ext;
    return TRUE;
}

BOOL WINAPI SetViewportExtEx(HDC hdc, int nXExtent, int nYExtent, LPSIZE lpSize)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETVIEWPORTEXTEX, emr::Size{nXExtent, nYExtent});
    if (lpSize)
        *lpSize = dc->state.viewport_ext;
    if (extents_fixed(dc->state.map_mode))
        return TRUE;
    // A zero viewport extent would collapse an axis and leave device points with no logical
    // counterpart.
    if (nXExtent == 0 || nYExtent == 0)
        return FALSE;
    dc->state.viewport_ext = SIZE{nXExtent, nYExtent};
    // The extent just stored may shrink to fit the window, so call order matters. With square
    // pixels, window 200x100 and then viewport 200x100 stays 200x100. Viewport 200x100 against a
    // 100x100 window becomes 100x100, and a later window of 200x100 cuts it to 100x50.
    if (dc->state.map_mode == MM_ISOTROPIC)
        fix_isotropic(*dc);
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI GetViewportExtEx(HDC hdc, LPSIZE lpSize)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpSize)
        return FALSE;
    *lpSize = dc->state.viewport_ext;
    return TRUE;
}

int WINAPI SetGraphicsMode(HDC hdc, int iMode)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || (iMode != GM_COMPATIBLE && iMode != GM_ADVANCED))
        return 0;
    // Back to the compatible mode only once the world transform is the identity.
    if (iMode == GM_COMPATIBLE && !dc->state.world.is_identity())
        return 0;
    int old = dc->state.graphics_mode;
    dc->state.graphics_mode = iMode;
    // The mode decides whether the world transform takes part in to_device, so the composition is
    // redone.
    update_transform(*dc);
    return old;
}

int WINAPI GetGraphicsMode(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.graphics_mode : 0;
}

BOOL WINAPI SetWorldTransform(HDC hdc, const XFORM* lpXform)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpXform || dc->state.graphics_mode != GM_ADVANCED)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SETWORLDTRANSFORM, emr_xform(*lpXform));
    // The inverse is computed just to reject singular matrices before the state changes;
    // update_transform inverts the full composition itself.
    Affine a = affine_from_xform(*lpXform), inverse;
    if (!a.invert(&inverse))
        return FALSE;
    dc->state.world = a;
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI ModifyWorldTransform(HDC hdc, const XFORM* lpXform, DWORD iMode)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || dc->state.graphics_mode != GM_ADVANCED)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_MODIFYWORLDTRANSFORM,
                      emr::ModifyWorldTransform{emr_xform(lpXform ? *lpXform : XFORM{1, 0, 0, 1, 0, 0}), iMode});
    Affine result;
    switch (iMode) {
    // The result stays a default Affine and lpXform is not read.
    case MWT_IDENTITY:
        break;
    case MWT_LEFTMULTIPLY:
        if (!lpXform)
            return FALSE;
        // The new matrix acts before the existing world transform. With a world of scale 2 and a
        // shift of 10, x = 3 becomes (3 + 10) * 2 = 26.
        result = Affine::then(affine_from_xform(*lpXform), dc->state.world);
        break;
    case MWT_RIGHTMULTIPLY:
        if (!lpXform)
            return FALSE;
        // The new matrix acts after the world transform; the same values give 3 * 2 + 10 = 16.
        result = Affine::then(dc->state.world, affine_from_xform(*lpXform));
        break;
    default:
        return FALSE;
    }
    Affine inverse;
    // A singular product is refused before the assignment, so the previous world transform stays
    // in force.
    if (!result.invert(&inverse))
        return FALSE;
    dc->state.world = result;
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI GetWorldTransform(HDC hdc, LPXFORM lpXform)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpXform)
        return FALSE;
    *lpXform = xform_from_affine(dc->state.world);
    return TRUE;
}

BOOL WINAPI LPtoDP(HDC hdc, LPPOINT lpPoints, int nCount)
{
    DeviceContext* dc = get_dc(hdc);
    // A count of 0 succeeds even with a null array.
    if (!dc || nCount < 0 || (nCount > 0 && !lpPoints))
        return FALSE;
    for (int i = 0; i < nCount; ++i) {
        double x, y;
        dc->to_device.apply(lpPoints[i].x, lpPoints[i].y, &x, &y);
        // to_device ends in surface pixels, while callers expect coordinates relative to the DC,
        // so its origin comes off again.
        lpPoints[i] = POINT{round_coord(x - dc->origin.x), round_coord(y - dc->origin.y)};
    }
    return TRUE;
}

BOOL WINAPI DPtoLP(HDC hdc, LPPOINT lpPoints, int nCount)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || nCount < 0 || (nCount > 0 && !lpPoints))
        return FALSE;
    for (int i = 0; i < nCount; ++i) {
        double x, y;
        // The DC origin goes back on first, because from_device starts from surface pixels.
        // Widening to double before the addition avoids integer overflow.
        dc->from_device.apply(double(lpPoints[i].x) + dc->origin.x, double(lpPoints[i].y) + dc->origin.y, &x, &y);
        lpPoints[i] = POINT{round_logical(x), round_logical(y)};
    }
    return TRUE;
}
