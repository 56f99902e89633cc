// Figures made of points: Polygon, PolyPolygon, PolyPolyline, PolylineTo, the
// Bézier calls and PolyDraw. Each builds its figures in surface pixels and hands
// them to draw_figures, which records them while a path is open.
#include <algorithm>

#include "gdi/gdi_internal.h"

using namespace winplat;
using namespace winplat::gdi;

namespace {

void add_logical(const DeviceContext& dc, Figures* f, const POINT& p)
{
    double x, y;
    dc.to_device.apply(p.x, p.y, &x, &y);
    f->add(x, y);
}

// xy needs room for two doubles; callers pass addresses inside larger arrays to fill them point by
// point.
void device_point(const DeviceContext& dc, const POINT& p, double* xy)
{
    dc.to_device.apply(p.x, p.y, &xy[0], &xy[1]);
}

// Polygons of counts[i] points each (at least two each).
BOOL draw_poly(HDC hdc, const POINT* apt, const INT* counts, int polygons, bool closed, bool fill)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !apt || !counts || polygons <= 0)
        return FALSE;
    Figures f;
    const POINT* p = apt;
    for (int i = 0; i < polygons; ++i) {
        // Figures are only collected in this loop, so a bad count draws nothing at all: with
        // counts of 4 and 1, the first polygon is dropped too.
        if (counts[i] < 2)
            return FALSE;
        f.begin();
        for (int k = 0; k < counts[i]; ++k)
            add_logical(*dc, &f, p[k]);
        if (closed)
            f.close();
        // The polygons' points lie end to end: with counts of 4 and 3, the second polygon starts
        // at apt[4].
        p += counts[i];
    }
    draw_figures(*dc, f, fill);
    return TRUE;
}

}  // namespace

BOOL WINAPI Polygon(HDC hdc, const POINT* apt, int cpt)
{
    if (DeviceContext* dc = recording_dc(hdc); dc && apt && cpt > 0)
        record_points(*dc, EMR_POLYGON, apt, cpt);
    // The single count is passed as an array of one, and draw_poly makes the remaining checks,
    // including the minimum of two points.
    return draw_poly(hdc, apt, &cpt, 1, true, true);
}

BOOL WINAPI PolyPolygon(HDC hdc, const POINT* apt, const INT* asz, int csz)
{
    // Negative counts are kept out of the record because the conversion to DWORD would turn -1
    // into 4294967295.
    if (DeviceContext* dc = recording_dc(hdc); dc && apt && asz && csz > 0 && std::all_of(asz, asz + csz, [](INT n) { return n >= 0; })) {
        std::vector<DWORD> counts(asz, asz + csz);
        record_poly_counts(*dc, EMR_POLYPOLYGON, apt, counts.data(), DWORD(csz));
    }
    return draw_poly(hdc, apt, asz, csz, true, true);
}

BOOL WINAPI PolyPolyline(HDC hdc, const POINT* apt, const DWORD* asz, DWORD csz)
{
    // Both the number of polylines and each count must fit an INT, as draw_poly takes them signed.
    // All are converted before recording, so an oversized count leaves no record.
    if (!asz || csz == 0 || csz > 0x7FFFFFFF)
        return FALSE;
    std::vector<INT> counts(csz);
    for (DWORD i = 0; i < csz; ++i) {
        if (asz[i] > 0x7FFFFFFF)
            return FALSE;
        counts[i] = INT(asz[i]);
    }
    if (DeviceContext* dc = recording_dc(hdc); dc && apt)
        record_poly_counts(*dc, EMR_POLYPOLYLINE, apt, asz, csz);
    return draw_poly(hdc, apt, counts.data(), int(csz), false, false);
}

BOOL WINAPI PolylineTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !apt || cpt == 0)
        return FALSE;
    if (dc->recorder && cpt <= 0x7FFFFFFF)
        record_points(*dc, EMR_POLYLINETO, apt, int(cpt));
    // An open path already has an end point to continue from; without one, the line has to be
    // given the current position as its first point.
    if (path_open(*dc)) {
        for (DWORD i = 0; i < cpt; ++i) {
            double xy[2];
            device_point(*dc, apt[i], xy);
            path_line_to(*dc, xy[0], xy[1]);
        }
    } else {
        // One point more than cpt, for the current position: three points need 8 doubles. Widening
        // before the addition keeps it from wrapping at 32 bits.
        std::vector<double> xy(2 * (size_t(cpt) + 1));
        current_device_position(*dc, &xy[0], &xy[1]);
        for (DWORD i = 0; i < cpt; ++i)
            device_point(*dc, apt[i], &xy[2 * (i + 1)]);
        stroke_device_path(*dc, xy.data(), int(cpt + 1), false);
    }
    // The position is kept in logical units and moves only after drawing, since the line starts
    // from the old one.
    dc->state.position = apt[cpt - 1];
    return TRUE;
}

namespace {

// Béziers from a start point through cpt more points, three per curve.
BOOL draw_beziers(DeviceContext& dc, const double* start, const POINT* apt, DWORD cpt)
{
    // start isn't used here: the curves continue from the path's own end, which PolyBezier sets
    // beforehand with path_move_to.
    if (path_open(dc)) {
        for (DWORD i = 0; i + 2 < cpt; i += 3) {
            double p[6];
            for (int k = 0; k < 3; ++k)
                device_point(dc, apt[i + k], &p[2 * k]);
            path_bezier_to(dc, p);
        }
        return TRUE;
    }
    std::vector<double> xy(start, start + 2);
    for (DWORD i = 0; i + 2 < cpt; i += 3) {
        // Each curve starts at the last point in xy, where the previous curve ended, so all the
        // curves become one polyline and are stroked in a single call.
        double p[8] = {xy[xy.size() - 2], xy.back()};
        for (int k = 0; k < 3; ++k)
            device_point(dc, apt[i + k], &p[2 + 2 * k]);
        flatten_bezier(dc, p, &xy);
    }
    // The stroke runs with a phase of 0, and the DC's own phase is put back afterwards, so it
    // neither affects these curves nor is changed by them.
    int saved = dc.style_phase;
    dc.style_phase = 0;
    stroke_device_path(dc, xy.data(), int(xy.size() / 2), false);
    dc.style_phase = saved;
    return TRUE;
}

}  // namespace

BOOL WINAPI PolyBezier(HDC hdc, const POINT* apt, DWORD cpt)
{
    DeviceContext* dc = get_dc(hdc);
    // One start point plus three per curve: 4, 7 and 10 are valid counts, 5 and 6 are not.
    if (!dc || !apt || cpt < 4 || (cpt - 1) % 3 != 0)
        return FALSE;
    if (dc->recorder && cpt <= 0x7FFFFFFF)
        record_points(*dc, EMR_POLYBEZIER, apt, int(cpt));
    double start[2];
    device_point(*dc, apt[0], start);
    if (path_open(*dc))
        path_move_to(*dc, start[0], start[1]);
    // Unlike PolyBezierTo, this leaves the current position where it was.
    return draw_beziers(*dc, start, apt + 1, cpt - 1);
}

BOOL WINAPI PolyBezierTo(HDC hdc, const POINT* apt, DWORD cpt)
{
    DeviceContext* dc = get_dc(hdc);
    // The start is the current position, so the count is a plain multiple of three.
    if (!dc || !apt || cpt < 3 || cpt % 3 != 0)
        return FALSE;
    if (dc->recorder && cpt <= 0x7FFFFFFF)
        record_points(*dc, EMR_POLYBEZIERTO, apt, int(cpt));
    double start[2];
    current_device_position(*dc, &start[0], &start[1]);
    draw_beziers(*dc, start, apt, cpt);
    dc->state.position = apt[cpt - 1];
    return TRUE;
}

// Moves, lines and Béziers by point type; a PT_CLOSEFIGURE flag closes the figure
// back to its start. The types are checked before anything is drawn.
BOOL WINAPI PolyDraw(HDC hdc, const POINT* apt, const BYTE* aj, int cpt)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !apt || !aj || cpt < 0)
        return FALSE;
    if (dc->recorder)
        record_poly_draw(*dc, apt, aj, cpt);
    // This pass lets the drawing loops read apt[i + 1] and apt[i + 2] unchecked. A curve starting
    // at index 1 needs cpt of at least 4, and all three of its entries must be PT_BEZIERTO.
    for (int i = 0; i < cpt; ++i) {
        BYTE type = aj[i] & ~PT_CLOSEFIGURE;
        if (type == PT_BEZIERTO) {
            if (i + 2 >= cpt || (aj[i + 1] & ~PT_CLOSEFIGURE) != PT_BEZIERTO ||
                (aj[i + 2] & ~PT_CLOSEFIGURE) != PT_BEZIERTO)
                return FALSE;
            i += 2;
        } else if (type != PT_MOVETO && type != PT_LINETO) {
            return FALSE;
        }
    }
    if (path_open(*dc)) {
        for (int i = 0; i < cpt; ++i) {
            BYTE type = aj[i] & ~PT_CLOSEFIGURE;
            double p[6];
            device_point(*dc, apt[i], p);
            if (type == PT_MOVETO) {
                path_move_to(*dc, p[0], p[1]);
            } else if (type == PT_LINETO) {
                path_line_to(*dc, p[0], p[1]);
            } else {
                device_point(*dc, apt[i + 1], &p[2]);
                device_point(*dc, apt[i + 2], &p[4]);
                path_bezier_to(*dc, p);
                // Moving on to the curve's third point makes the close flag and the new position
                // below come from its end point.
                i += 2;
            }
            if (aj[i] & PT_CLOSEFIGURE)
                path_close_figure(*dc);
            dc->state.position = apt[i];
        }
        return TRUE;
    }
    Figures f;
    double x, y;
    current_device_position(*dc, &x, &y);
    // A figure is opened at the current position so that a leading line or curve has a start.
    f.begin();
    f.add(x, y);
    for (int i = 0; i < cpt; ++i) {
        BYTE type = aj[i] & ~PT_CLOSEFIGURE;
        // The first two slots are left for a curve's start, which is the last point already in the
        // figure.
        double p[8];
        device_point(*dc, apt[i], &p[2]);
        if (type == PT_MOVETO) {
            f.begin();
            f.add(p[2], p[3]);
        } else if (type == PT_LINETO) {
            f.add(p[2], p[3]);
        } else {
            p[0] = f.xy[f.xy.size() - 2];
            p[1] = f.xy.back();
            device_point(*dc, apt[i + 1], &p[4]);
            device_point(*dc, apt[i + 2], &p[6]);
            // The flattened points pass through a temporary list so that they enter by f.add; the
            // close step below relies on the figure's point count.
            std::vector<double> pts;
            flatten_bezier(*dc, p, &pts);
            for (size_t k = 0; k + 1 < pts.size(); k += 2)
                f.add(pts[k], pts[k + 1]);
            i += 2;
        }
        dc->state.position = apt[i];
        if (aj[i] & PT_CLOSEFIGURE) {
            // Back to the figure's start, which becomes the current position.
            f.close();
            // Steps back over the last figure: with 14 doubles in xy and a count of 3, its first
            // point is at index 8.
            size_t first = f.xy.size() - 2 * size_t(f.counts.back());
            double sx = f.xy[first], sy = f.xy[first + 1];
            double lx, ly;
            // Figures hold device coordinates while the position is logical, so the start is
            // mapped back and rounded.
            dc->from_device.apply(sx, sy, &lx, &ly);
            dc->state.position = POINT{round_coord(lx), round_coord(ly)};
            // Later lines without a move continue from the closed figure's start, in a figure of
            // their own.
            f.begin();
            f.add(sx, sy);
        }
    }
    // All figures are drawn together and unfilled, even the closed ones.
    draw_figures(*dc, f, false);
    return TRUE;
}
