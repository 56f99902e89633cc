// Paths: recording figures between BeginPath and EndPath instead of drawing them,
// then filling, stroking, clipping to or reading back what was recorded.
//
// Points are kept in surface pixels as they are added, so a later change of the
// mapping does not move a recorded path. Lines and Béziers keep their PT_ types
// until FlattenPath; arcs and ellipses go in as lines.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

using PathState = DcState::PathState;

// Also drops the state to None, so callers that put a new path in place must set Closed again
// afterwards.
void clear_path(DcState& s)
{
    s.path_state = PathState::None;
    s.path_xy.clear();
    s.path_types.clear();
}

// Keeps the two arrays in step: point i has its type at path_types[i] and its coordinates at
// path_xy[2 * i] and path_xy[2 * i + 1].
void add_point(DcState& s, double x, double y, BYTE type)
{
    s.path_xy.insert(s.path_xy.end(), {x, y});
    s.path_types.push_back(type);
}

// The recorded figures with curves flattened for the DC's device.
Figures path_figures(const DeviceContext& dc)
{
    const DcState& s = dc.state;
    Figures f;
    size_t n = s.path_types.size();
    for (size_t i = 0; i < n; ++i) {
        // The close flag shares the byte with the type and has to be masked off before comparing.
        BYTE type = s.path_types[i] & ~PT_CLOSEFIGURE;
        double x = s.path_xy[2 * i], y = s.path_xy[2 * i + 1];
        // The first point opens a figure whatever its type, so the curve branch can count on a
        // previous point.
        if (type == PT_MOVETO || f.counts.empty()) {
            f.begin();
            f.add(x, y);
        } else if (type == PT_BEZIERTO && i + 2 < n) {
            // A curve takes four points: the last one emitted as its start, then the three stored
            // ones. The i + 2 < n test guarantees that all three exist.
            double p[8] = {f.xy[f.xy.size() - 2], f.xy.back(), x, y, s.path_xy[2 * i + 2], s.path_xy[2 * i + 3],
                           s.path_xy[2 * i + 4], s.path_xy[2 * i + 5]};
            std::vector<double> pts;
            flatten_bezier(dc, p, &pts);
            for (size_t k = 0; k + 1 < pts.size(); k += 2)
                f.add(pts[k], pts[k + 1]);
            // Together with the loop's own step this passes the whole triple. The close test below
            // then reads the curve's last point, which is where path_close_figure puts the flag.
            i += 2;
        } else {
            f.add(x, y);
        }
        if (s.path_types[i] & PT_CLOSEFIGURE)
            f.close();
    }
    return f;
}

void fill_figures(DeviceContext& dc, const Figures& f)
{
    if (f.counts.empty())
        return;
    // All figures go in one call, so the fill mode decides how overlapping ones combine, such as a
    // hole under ALTERNATE.
    paint_polygons(dc, f.xy.data(), f.counts.data(), int(f.counts.size()), dc.state.poly_fill_mode, dc.state.brush,
                   dc.state.rop2);
}

void stroke_figures(DeviceContext& dc, const Figures& f)
{
    const double* p = f.xy.data();
    // Each figure is stroked from style phase 0, and the DC's own phase is put back at the end, so
    // stroking a path does not disturb later lines.
    int saved = dc.style_phase;
    for (size_t i = 0; i < f.counts.size(); ++i) {
        dc.style_phase = 0;
        stroke_device_path(dc, p, f.counts[i], f.closed[i] != 0);
        // Coordinates of all figures lie end to end, two doubles per point.
        p += 2 * f.counts[i];
    }
    dc.style_phase = saved;
}

// The region of the path's figures in device pixels (the DC origin taken off).
Region path_region(const DeviceContext& dc, const Figures& f)
{
    std::vector<double> xy(f.xy);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        // With a DC origin of 100, surface x 130 becomes 30, in the coordinates that clip regions
        // use.
        xy[i] -= dc.origin.x;
        xy[i + 1] -= dc.origin.y;
    }
    return Region::polygons(xy.data(), f.counts.data(), int(f.counts.size()), dc.state.poly_fill_mode);
}

// The DC of a call that needs a finished path.
DeviceContext* closed_path_dc(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    // A bad handle, a path still open and no path at all give null alike.
    return dc && dc->state.path_state == PathState::Closed ? dc : nullptr;
}

// A closed polygon with positive orientation, so that WINDING fills unite them.
void add_oriented(Figures* out, const std::vector<double>& pts)
{
    // The shoelace sum is twice the signed area, and its sign is all that matters. The square
    // (0,0), (1,0), (1,1), (0,1) sums to 2 and keeps its order.
    double area = 0;
    size_t n = pts.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        size_t j = (i + 1) % n;
        area += pts[2 * i] * pts[2 * j + 1] - pts[2 * j] * pts[2 * i + 1];
    }
    out->begin();
    for (size_t k = 0; k < n; ++k) {
        // A negative sum means the opposite orientation, so the points are emitted from last to
        // first.
        size_t i = area >= 0 ? k : n - 1 - k;
        out->add(pts[2 * i], pts[2 * i + 1]);
    }
    out->close();
}

}  // namespace

bool path_open(const DeviceContext& dc) { return dc.state.path_state == PathState::Open; }

void path_move_to(DeviceContext& dc, double x, double y)
{
    DcState& s = dc.state;
    // A move after a move replaces it.
    if (!s.path_types.empty() && s.path_types.back() == PT_MOVETO) {
        s.path_xy[s.path_xy.size() - 2] = x;
        s.path_xy.back() = y;
        return;
    }
    add_point(s, x, y, PT_MOVETO);
}

namespace {

void ensure_figure(DeviceContext& dc)
{
    DcState& s = dc.state;
    // A line or curve needs a starting point. In an empty path, or after a closed figure, that is
    // the current position; otherwise the last recorded point already serves.
    if (s.path_types.empty() || (s.path_types.back() & PT_CLOSEFIGURE)) {
        double x, y;
        current_device_position(dc, &x, &y);
        add_point(s, x, y, PT_MOVETO);
    }
}

}  // namespace

void path_line_to(DeviceContext& dc, double x, double y)
{
    ensure_figure(dc);
    add_point(dc.state, x, y, PT_LINETO);
}

void path_bezier_to(DeviceContext& dc, const double* p)
{
    ensure_figure(dc);
    // p holds three points in six doubles. Adding them together keeps the groups of three that
    // path_figures relies on.
    for (int i = 0; i < 3; ++i)
        add_point(dc.state, p[2 * i], p[2 * i + 1], PT_BEZIERTO);
}

void path_close_figure(DeviceContext& dc)
{
    DcState& s = dc.state;
    // A lone move has nothing to close. The flag is ORed into the last point, so closing twice
    // changes nothing.
    if (!s.path_types.empty() && s.path_types.back() != PT_MOVETO)
        s.path_types.back() |= PT_CLOSEFIGURE;
}

void path_add_figures(DeviceContext& dc, const Figures& f)
{
    const double* p = f.xy.data();
    for (size_t i = 0; i < f.counts.size(); ++i) {
        // Each figure brings its own starting move, so no current position is consulted.
        for (int k = 0; k < f.counts[i]; ++k)
            add_point(dc.state, p[2 * k], p[2 * k + 1], k == 0 ? PT_MOVETO : PT_LINETO);
        // Must follow the figure's points and precede the next figure, because it marks whichever
        // point is last.
        if (f.closed[i])
            path_close_figure(dc);
        p += 2 * f.counts[i];
    }
}

void draw_figures(DeviceContext& dc, const Figures& f, bool fill)
{
    // While a path is open nothing is painted, and the fill flag has no effect.
    if (path_open(dc)) {
        path_add_figures(dc, f);
        return;
    }
    if (fill)
        fill_figures(dc, f);
    // Stroked after the fill so that the outline stays on top.
    stroke_figures(dc, f);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

BOOL WINAPI BeginPath(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_BEGINPATH);
    // An earlier path, open or finished, is discarded.
    clear_path(dc->state);
    dc->state.path_state = PathState::Open;
    return TRUE;
}

BOOL WINAPI EndPath(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !path_open(*dc))
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_ENDPATH);
    dc->state.path_state = PathState::Closed;
    return TRUE;
}

BOOL WINAPI AbortPath(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_ABORTPATH);
    // Works in any path state, and succeeds even when there is no path.
    clear_path(dc->state);
    return TRUE;
}

BOOL WINAPI CloseFigure(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !path_open(*dc))
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_CLOSEFIGURE);
    path_close_figure(*dc);
    return TRUE;
}

namespace {

enum class PathUse { Fill, Stroke, Both };

BOOL use_path(HDC hdc, PathUse use)
{
    DeviceContext* dc = closed_path_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_path_use(*dc, use == PathUse::Fill ? EMR_FILLPATH : use == PathUse::Stroke ? EMR_STROKEPATH
                                                                                       : EMR_STROKEANDFILLPATH);
    Figures f = path_figures(*dc);
    // Using a path consumes it. The figures are copied out first, since clearing empties the
    // arrays they come from.
    clear_path(dc->state);
    if (use != PathUse::Stroke)
        fill_figures(*dc, f);
    if (use != PathUse::Fill)
        stroke_figures(*dc, f);
    return TRUE;
}

}  // namespace

BOOL WINAPI FillPath(HDC hdc) { return use_path(hdc, PathUse::Fill); }
BOOL WINAPI StrokePath(HDC hdc) { return use_path(hdc, PathUse::Stroke); }
BOOL WINAPI StrokeAndFillPath(HDC hdc) { return use_path(hdc, PathUse::Both); }

BOOL WINAPI SelectClipPath(HDC hdc, int mode)
{
    DeviceContext* dc = closed_path_dc(hdc);
    // A bad mode fails before the path is consumed, so it can still be used.
    if (!dc || mode < RGN_MIN || mode > RGN_MAX)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_SELECTCLIPPATH, emr::Value{uint32_t(mode)});
    Region rgn = path_region(*dc, path_figures(*dc));
    // The region is already built, so the path is gone even if combining it with the clip fails.
    clear_path(dc->state);
    return combine_clip(*dc, &rgn, mode) != ERROR;
}

HRGN WINAPI PathToRegion(HDC hdc)
{
    DeviceContext* dc = closed_path_dc(hdc);
    if (!dc)
        return 0;
    Region rgn = path_region(*dc, path_figures(*dc));
    clear_path(dc->state);
    auto obj = std::make_unique<GdiObject>();
    obj->data = RegionObj{std::move(rgn)};
    // The region becomes an ordinary object in the table, which the caller frees with
    // DeleteObject.
    return make_handle<HRGN>(objects().add(std::move(obj)));
}

BOOL WINAPI FlattenPath(HDC hdc)
{
    DeviceContext* dc = closed_path_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_FLATTENPATH);
    Figures f = path_figures(*dc);
    clear_path(dc->state);
    path_add_figures(*dc, f);
    // clear_path reset the state to None; without this the flattened path could not be used.
    dc->state.path_state = PathState::Closed;
    return TRUE;
}

// The path becomes the area the pen would cover: a quadrilateral along each segment
// and a disc at each vertex for pens wider than a pixel, all oriented alike so that
// they fill as one under WINDING.
BOOL WINAPI WidenPath(HDC hdc)
{
    DeviceContext* dc = closed_path_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_WIDENPATH);
    // Half the pen width, at least 0.5: a pen 4 pixels wide gives 2.
    double half = std::max(1, pen_device_width(*dc)) / 2.0;
    Figures f = path_figures(*dc);
    Figures wide;
    const double* p = f.xy.data();
    for (size_t i = 0; i < f.counts.size(); ++i) {
        int n = f.counts[i];
        // A closed figure has one more segment, from the last point back to the first: 4 points
        // make 4 segments closed and 3 open.
        int segments = f.closed[i] ? n : n - 1;
        for (int k = 0; k < segments; ++k) {
            int j = (k + 1) % n;
            double x0 = p[2 * k], y0 = p[2 * k + 1], x1 = p[2 * j], y1 = p[2 * j + 1];
            double len = std::hypot(x1 - x0, y1 - y0);
            // A zero length would be a divisor in the normal below.
            if (len == 0)
                continue;
            // The segment's normal, scaled to half the width. From (0,0) to (10,0) with half 2 it
            // is (0,2), and the quadrilateral spans y from -2 to 2.
            double nx = -(y1 - y0) / len * half, ny = (x1 - x0) / len * half;
            add_oriented(&wide, {x0 + nx, y0 + ny, x1 + nx, y1 + ny, x1 - nx, y1 - ny, x0 - nx, y0 - ny});
        }
        // Discs round the joins and ends; at one pixel, where half is 0.5, they are left out.
        for (int k = 0; k < n && half > 0.5; ++k) {
            std::vector<double> disc;
            for (int a = 0; a < 16; ++a) {
                // Sixteen steps of 22.5 degrees approximate the circle.
                double t = a * 3.14159265358979323846 / 8;
                disc.insert(disc.end(), {p[2 * k] + half * std::cos(t), p[2 * k + 1] + half * std::sin(t)});
            }
            add_oriented(&wide, disc);
        }
        p += 2 * n;
    }
    // The figures were copied into f, so the old path can go before the widened one is added.
    clear_path(dc->state);
    path_add_figures(*dc, wide);
    dc->state.path_state = PathState::Closed;
    return TRUE;
}

// Points come back in logical units; cpt 0 asks for the number of points.
int WINAPI GetPath(HDC hdc, LPPOINT apt, LPBYTE aj, int cpt)
{
    DeviceContext* dc = closed_path_dc(hdc);
    if (!dc)
        return -1;
    int n = int(dc->state.path_types.size());
    // Tested before the pointers, so a size query may pass null arrays.
    if (cpt == 0)
        return n;
    // A buffer that is too small fails outright; no partial path is copied.
    if (cpt < n || !apt || !aj)
        return -1;
    for (int i = 0; i < n; ++i) {
        double x, y;
        // The inverse of the mapping in force now is used, so a mapping changed since recording
        // gives different logical points.
        dc->from_device.apply(dc->state.path_xy[2 * i], dc->state.path_xy[2 * i + 1], &x, &y);
        apt[i] = POINT{round_coord(x), round_coord(y)};
        // The close flag stays in the byte. The path itself is not consumed and can be read again.
        aj[i] = dc->state.path_types[i];
    }
    return n;
}
