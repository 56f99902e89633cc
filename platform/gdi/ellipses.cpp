// Figures bounded by ellipses: Ellipse, RoundRect, Arc, ArcTo, Chord, Pie and
// AngleArc.
//
// Under a transform that keeps the axes, the outline runs through the centres of
// the outermost pixels of the box (right and bottom edges left out, as for
// rectangles; kept under GM_ADVANCED) and the interior is filled as a region of
// whole pixels. Arcs run counter-clockwise on the screen unless SetArcDirection
// says otherwise.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "gdi/gdi_internal.h"

using namespace winplat;
using namespace winplat::gdi;

namespace {

constexpr double kPi = 3.14159265358979323846;

// The device box of a logical box under an axis-keeping transform, as the fill
// covers it: one pixel smaller without a pen.
RECT fill_box(const DeviceContext& dc, const RECT& box)
{
    RECT r = figure_box(dc, box);
    if (pen_device_width(dc) == 0) {
        --r.right;
        --r.bottom;
    }
    return r;
}

// Fills the closed figure f[0] unless a path records it, then draws or records it.
void draw_closed(DeviceContext& dc, const Figures& f, const Region* area)
{
    if (path_open(dc)) {
        path_add_figures(dc, f);
        return;
    }
    if (area)
        paint_region(dc, *area, dc.state.brush, dc.state.rop2);
    draw_figures(dc, f, area == nullptr);
}

void whole_ellipse(const EllipseFrame& e, std::vector<double>* out)
{
    double x, y;
    e.at(0, &x, &y);
    append_arc(e, x, y, x, y, true, out);
    out->resize(out->size() - 2);  // the closing point repeats the first
}

// The one-pixel outline of the ellipse of centre (cx, cy) and radii a, b in pixel
// indices (2cx and 2cy whole): one pixel a column where the curve is flat and one
// a row where it is steep, each the pixel nearest the curve by the ellipse's
// equation, mirrored about the centre so that the outline is symmetric. Returns the
// pixels sorted by row, each once.
std::vector<POINT> ellipse_outline(double cx, double cy, double a, double b, const RECT& clip)
{
    std::vector<POINT> pts;
    auto f = [&](double x, double y) {
        return std::fabs(b * b * (x - cx) * (x - cx) + a * a * (y - cy) * (y - cy) - a * a * b * b);
    };
    double diag = std::sqrt(a * a + b * b);
    double xlim = a * a / diag, ylim = b * b / diag;
    // Columns and rows outside the clip give no pixel that shows.
    long x0 = std::max<long>(long(std::ceil(cx - xlim)), clip.left - 1);
    long x1 = std::min<long>(long(std::floor(cx + xlim)), clip.right + 1);
    for (long x = x0; x <= x1; ++x) {
        double off = b * std::sqrt(std::max(0.0, 1 - ((x - cx) / a) * ((x - cx) / a)));
        double y = std::floor(cy - off);
        if (f(x, y + 1) < f(x, y))
            ++y;
        pts.push_back(POINT{LONG(x), LONG(y)});
        pts.push_back(POINT{LONG(x), LONG(2 * cy - y)});
    }
    long y0 = std::max<long>(long(std::ceil(cy - ylim)), clip.top - 1);
    long y1 = std::min<long>(long(std::floor(cy + ylim)), clip.bottom + 1);
    for (long y = y0; y <= y1; ++y) {
        double off = a * std::sqrt(std::max(0.0, 1 - ((y - cy) / b) * ((y - cy) / b)));
        double x = std::floor(cx - off);
        if (f(x + 1, y) < f(x, y))
            ++x;
        pts.push_back(POINT{LONG(x), LONG(y)});
        pts.push_back(POINT{LONG(2 * cx - x), LONG(y)});
    }
    std::sort(pts.begin(), pts.end(), [](const POINT& p, const POINT& q) {
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    pts.erase(std::unique(pts.begin(), pts.end(), [](const POINT& p, const POINT& q) {
                  return p.x == q.x && p.y == q.y;
              }),
              pts.end());
    return pts;
}

Region region_of_pixels(const std::vector<POINT>& pts)
{
    Region::Builder out;
    std::vector<int> spans;
    for (size_t i = 0; i < pts.size();) {
        LONG y = pts[i].y;
        spans.clear();
        for (; i < pts.size() && pts[i].y == y; ++i) {
            if (!spans.empty() && spans.back() == pts[i].x)
                spans.back() = int(pts[i].x + 1);
            else
                spans.insert(spans.end(), {int(pts[i].x), int(pts[i].x + 1)});
        }
        out.add_band(int(y), int(y + 1), spans);
    }
    return out.finish();
}

// Whether the DC's pen draws ellipse outlines pixel by pixel: solid, one pixel wide,
// on a raster device.
bool exact_outline(const DeviceContext& dc)
{
    if (!dc.raster || pen_device_width(dc) != 1)
        return false;
    const PenObj* pen = lookup<PenObj>(dc.state.pen);
    UINT style = pen ? pen->log.lopnStyle & PS_STYLE_MASK : PS_SOLID;
    std::vector<int> lengths;
    return (style == PS_SOLID || style == PS_INSIDEFRAME) && !cosmetic_user_pattern(dc, &lengths);
}

// Outline pixels in the pen's colour, by the raster operation.
void paint_outline(DeviceContext& dc, const Region& outline)
{
    const PenObj* pen = lookup<PenObj>(dc.state.pen);
    COLORREF color = pen ? plain_color(pen->log.lopnColor) : RGB(0, 0, 0);
    PixelWriter out(dc, effective_clip(dc));
    out.set_rop(dc.state.rop2);
    for (const RECT& part : outline.rects())
        out.fill(part, color);
}

// A full ellipse on an axis-keeping transform with a one-pixel solid pen: the
// interior as a region, the outline as exact pixels, neither touching the other.
void draw_exact_ellipse(DeviceContext& dc, const RECT& box)
{
    RECT r = figure_box(dc, box);
    if (is_empty(r))
        return;
    double a = (r.right - r.left - 1) / 2.0, b = (r.bottom - r.top - 1) / 2.0;
    double cx = r.left + a, cy = r.top + b;
    Region outline = a < 0.5 || b < 0.5 ? Region(r) : region_of_pixels(ellipse_outline(cx, cy, a, b, effective_clip(dc)));
    Region inside = Region::combine(Region::ellipse_at(cx + 0.5, cy + 0.5, a, b, clip_rows(dc)), outline, Region::Op::Diff);
    paint_region(dc, inside, dc.state.brush, dc.state.rop2);
    paint_outline(dc, outline);
}

// ---- Aliased drawing: the outlines a Windows GDI draws ------------------------------

// The first quadrant of the outline of an ellipse width x height pixels (both at
// least 3), in pixels of its box: from the middle of its right side down to the
// middle of its bottom, by the integer midpoint walk a Windows GDI takes.
std::vector<POINT> gdi_quadrant(int width, int height)
{
    const long long a = width - 1, b = height - 1;
    const long long asq = 8 * a * a, bsq = 8 * b * b;
    long long dx = 4 * b * b * (1 - a), dy = 4 * a * a * (1 + (b % 2));
    long long err = dx + dy + a * a * (b % 2);
    std::vector<POINT> pts;
    POINT pt{LONG(a), LONG(height / 2)};
    while (pt.x >= width / 2 && pt.y <= b) {
        long long e2 = 2 * err;
        pts.push_back(pt);
        if (e2 >= dx) {
            --pt.x;
            err += dx += bsq;
        }
        if (e2 <= dy) {
            ++pt.y;
            err += dy += asq;
        }
    }
    return pts;
}

// The closed outline of box r with corners of ew x eh pixels (the whole box for an
// ellipse), as the ordered points a Windows GDI joins with its pen.
std::vector<double> gdi_round_outline(const RECT& r, int ew, int eh)
{
    std::vector<POINT> q = gdi_quadrant(ew, eh);
    for (POINT& p : q) {
        p.x += r.right - ew;
        p.y += r.bottom - eh;
    }
    // Mirrored across, then down, each half walked back so that the points go round.
    std::vector<POINT> half(q);
    for (size_t i = q.size(); i-- > 0;)
        half.push_back(POINT{r.left + r.right - 1 - q[i].x, q[i].y});
    std::vector<POINT> all(half);
    for (size_t i = half.size(); i-- > 0;)
        all.push_back(POINT{half[i].x, r.top + r.bottom - 1 - half[i].y});
    std::vector<double> xy;
    for (const POINT& p : all)
        if (xy.empty() || xy[xy.size() - 2] != p.x || xy.back() != p.y)
            xy.insert(xy.end(), {double(p.x), double(p.y)});
    return xy;
}

}  // namespace

namespace winplat::gdi {

Region gdi_round_area(const RECT& r, int ew, int eh, std::vector<double>* points, Region* outline_pixels)
{
    std::vector<double> xy = gdi_round_outline(r, ew, eh);
    int n = int(xy.size() / 2);
    // Every row's outline pixels: the points and the straight runs between them.
    std::map<LONG, std::pair<LONG, LONG>> extent;
    std::vector<POINT> outline;
    for (int i = 0; i < n; ++i) {
        int j = (i + 1) % n;
        LONG x0 = LONG(xy[2 * i]), y0 = LONG(xy[2 * i + 1]), x1 = LONG(xy[2 * j]), y1 = LONG(xy[2 * j + 1]);
        int steps = int(std::max(std::labs(x1 - x0), std::labs(y1 - y0)));
        for (int k = 0; k < std::max(steps, 1); ++k) {
            LONG x = steps ? x0 + (x1 - x0) * k / steps : x0, y = steps ? y0 + (y1 - y0) * k / steps : y0;
            outline.push_back(POINT{x, y});
            auto [it, fresh] = extent.try_emplace(y, x, x);
            it->second.first = std::min(it->second.first, x);
            it->second.second = std::max(it->second.second, x);
        }
    }
    Region::Builder b;
    for (const auto& [y, span] : extent) {
        std::vector<int> spans{int(span.first), int(span.second + 1)};
        b.add_band(int(y), int(y + 1), spans);
    }
    std::sort(outline.begin(), outline.end(), [](const POINT& p, const POINT& q) {
        return p.y != q.y ? p.y < q.y : p.x < q.x;
    });
    if (outline_pixels)
        *outline_pixels = region_of_pixels(outline);
    if (points)
        *points = std::move(xy);
    return b.finish();
}

}  // namespace winplat::gdi

namespace {

// An ellipse or round rectangle with a one-pixel solid pen or none as a Windows
// GDI draws it: the outline's points joined by the pen, the brush inside it on
// every row (and on the outline itself without a pen). r is the device box
// without its right and bottom edges, whatever the mode.
void draw_gdi_round(DeviceContext& dc, const RECT& r, int ew, int eh)
{
    std::vector<double> xy;
    Region outline;
    Region area = gdi_round_area(r, ew, eh, &xy, &outline);
    int width = pen_device_width(dc);
    int n = int(xy.size() / 2);
    // A wide pen covers the band along the outline, and the brush what it leaves.
    if (width > 1)
        outline = gdi_wide_stroke(dc, xy.data(), n, true, width);
    paint_region(dc, width ? Region::combine(area, outline, Region::Op::Diff) : area, dc.state.brush, dc.state.rop2);
    if (width)
        stroke_device_path(dc, xy.data(), n, true);
}

// Whether an outline of ew x eh pixels is walked pixel by pixel: at least 3 each
// way, and not far beyond any surface (larger ones are drawn as the other mode
// draws them).
bool gdi_round_fits(long ew, long eh)
{
    constexpr long kMost = 1 << 15;
    return ew > 2 && eh > 2 && ew <= kMost && eh <= kMost;
}

// Whether a figure of ellipses on dc is drawn by draw_gdi_round.
bool gdi_round_applies(const DeviceContext& dc)
{
    if (!aliased_drawing() || !dc.raster || !dc.to_device.axis_aligned() || path_open(dc))
        return false;
    int width = pen_device_width(dc);
    const PenObj* pen = lookup<PenObj>(dc.state.pen);
    bool inside_frame = pen && (pen->log.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME;
    return width == 0 || exact_outline(dc) || (width > 1 && gdi_wide_pen(dc) && !inside_frame);
}

// The device box of a logical box as a Windows GDI bounds its ellipses: right and
// bottom edges left out in both graphics modes.
RECT gdi_round_box(const DeviceContext& dc, const RECT& box)
{
    RECT r = figure_box(dc, box);
    if (dc.state.graphics_mode == GM_ADVANCED) {
        --r.right;
        --r.bottom;
    }
    return r;
}

enum class ArcKind { Arc, Chord, Pie };

// The quadrant walk's index of the ray through (x, y) from the ellipse's centre:
// 0 .. count-1 along the first quadrant of gdi_quadrant (centred), then on round.
int gdi_ray_index(const std::vector<POINT>& q, long x, long y)
{
    int count = int(q.size());
    int i = 0;
    auto at = [&](auto test) {
        for (i = 0; i < count; ++i)
            if (test(q[size_t(i)]))
                break;
        return i;
    };
    if (y >= 0) {
        if (x >= 0)
            return at([&](const POINT& p) { return static_cast<long long>(p.x) * y <= static_cast<long long>(p.y) * x; });
        return 2 * count - at([&](const POINT& p) { return static_cast<long long>(p.x) * y < static_cast<long long>(p.y) * -x; });
    }
    if (x >= 0)
        return 4 * count - at([&](const POINT& p) { return static_cast<long long>(p.x) * -y <= static_cast<long long>(p.y) * x; });
    return 2 * count + at([&](const POINT& p) { return static_cast<long long>(p.x) * -y < static_cast<long long>(p.y) * -x; });
}

// The points of the arc of the ellipse in box r from the ray through start to the
// ray through end (both relative to the box's centre pixel), in the arc direction,
// as a Windows GDI walks them.
std::vector<double> gdi_arc_points(const RECT& r, POINT start, POINT end, bool clockwise)
{
    int w = int(r.right - r.left), h = int(r.bottom - r.top);
    std::vector<POINT> q = gdi_quadrant(w, h);
    for (POINT& p : q) {
        p.x -= w / 2;
        p.y -= h / 2;
    }
    if (!clockwise) {
        start.y = -start.y;
        end.y = -end.y;
    }
    int count = int(q.size());
    int from = gdi_ray_index(q, start.x, start.y), to = gdi_ray_index(q, end.x, end.y);
    if (to <= from)
        to += 4 * count;
    long cx = r.left + w / 2, cy = r.top + h / 2, rx = r.right - 1 - w / 2, by = r.bottom - 1 - h / 2;
    std::vector<double> xy;
    for (int i = from; i < to; ++i) {
        const POINT& a = q[size_t(i % count)];
        const POINT& b = q[size_t(count - 1 - i % count)];
        long x = 0, y = 0;
        switch ((i / count) % 4) {
        case 0: x = cx + a.x, y = clockwise ? cy + a.y : by - a.y; break;
        case 1: x = rx - b.x, y = clockwise ? cy + b.y : by - b.y; break;
        case 2: x = rx - a.x, y = clockwise ? by - a.y : cy + a.y; break;
        case 3: x = cx + b.x, y = clockwise ? by - b.y : cy + b.y; break;
        }
        xy.insert(xy.end(), {double(x), double(y)});
    }
    return xy;
}

double wrap_angle(double v)
{
    v = std::fmod(v, 2 * kPi);
    return v < 0 ? v + 2 * kPi : v;
}

// An arc, chord or pie on an axis-keeping transform with a one-pixel solid pen: the
// arc is the part of the exact ellipse outline between the rays, the straight
// sides are pen lines, and the interior fills what is inside them. e is the frame
// in pixel indices; (sx, sy) and (ex, ey) are the rays' points in surface pixels;
// pts is the arc as a polyline from its start to its end.
void draw_exact_arc(DeviceContext& dc, const EllipseFrame& e, ArcKind kind, const double* from, double sx, double sy,
                    double ex, double ey, const std::vector<double>& pts)
{
    double a = e.ux, b = e.vy, cx = e.cx, cy = e.cy;
    auto angle = [&](double x, double y) { return std::atan2((y - cy) / b, (x - cx) / a); };
    // The rays' points are continuous surface coordinates, pixel indices half a pixel less.
    double t0 = angle(sx - 0.5, sy - 0.5), t1 = angle(ex - 0.5, ey - 0.5);
    bool ccw = dc.state.arc_direction == AD_COUNTERCLOCKWISE;
    double sweep = ccw ? wrap_angle(t0 - t1) : wrap_angle(t1 - t0);
    if (sweep < 1e-9)
        sweep = 2 * kPi;
    std::vector<POINT> ring = ellipse_outline(cx, cy, a, b, effective_clip(dc));
    std::vector<POINT> arc;
    for (const POINT& p : ring) {
        double t = angle(p.x, p.y);
        if ((ccw ? wrap_angle(t0 - t) : wrap_angle(t - t0)) <= sweep + 1e-9)
            arc.push_back(p);
    }
    Region outline = region_of_pixels(arc);
    std::vector<double> sides;
    size_t n = pts.size();
    if (kind == ArcKind::Chord)
        sides = {pts[n - 2], pts[n - 1], pts[0], pts[1]};
    else if (kind == ArcKind::Pie)
        sides = {pts[n - 2], pts[n - 1], cx, cy, pts[0], pts[1]};
    if (kind != ArcKind::Arc) {
        std::vector<double> shape(pts);
        if (kind == ArcKind::Pie)
            shape.insert(shape.end(), {cx, cy});
        int count = int(shape.size() / 2);
        Region inside = Region::polygons(shape.data(), &count, 1, ALTERNATE, clip_rows(dc));
        paint_region(dc, Region::combine(inside, outline, Region::Op::Diff), dc.state.brush, dc.state.rop2);
    }
    if (from) {
        double line[4] = {from[0], from[1], pts[0], pts[1]};
        stroke_device_path(dc, line, 2, false);
    }
    paint_outline(dc, outline);
    if (!sides.empty())
        stroke_device_path(dc, sides.data(), int(sides.size() / 2), false);
}

BOOL draw_arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4, ArcKind kind, bool to)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    EllipseFrame e = ellipse_frame(*dc, RECT{x1, y1, x2, y2});
    double sx, sy, ex, ey;
    dc->to_device.apply(x3, y3, &sx, &sy);
    dc->to_device.apply(x4, y4, &ex, &ey);
    Figures f;
    f.begin();
    if (to) {
        double cx, cy;
        current_device_position(*dc, &cx, &cy);
        f.add(cx, cy);
    }
    std::vector<double> pts;
    append_arc(e, sx, sy, ex, ey, dc->state.arc_direction == AD_COUNTERCLOCKWISE, &pts);
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        f.add(pts[i], pts[i + 1]);
    if (to) {
        double lx, ly;
        dc->from_device.apply(pts[pts.size() - 2], pts.back(), &lx, &ly);
        dc->state.position = POINT{round_coord(lx), round_coord(ly)};
    }
    if (gdi_round_applies(*dc)) {
        RECT r = gdi_round_box(*dc, RECT{x1, y1, x2, y2});
        long w = r.right - r.left, h = r.bottom - r.top;
        if (gdi_round_fits(w, h)) {
            if (dc->state.rop2 == R2_NOP)
                return TRUE;
            long cx = r.left + w / 2, cy = r.top + h / 2;
            POINT from{LONG(round_coord(sx) - cx), LONG(round_coord(sy) - cy)};
            POINT to_ray{LONG(round_coord(ex) - cx), LONG(round_coord(ey) - cy)};
            std::vector<double> arc =
                gdi_arc_points(r, from, to_ray, dc->state.arc_direction == AD_CLOCKWISE);
            if (to) {
                double px, py;
                current_device_position(*dc, &px, &py);
                arc.insert(arc.begin(), {double(round_coord(px)), double(round_coord(py))});
            }
            if (kind == ArcKind::Pie)
                arc.insert(arc.end(), {double(cx), double(cy)});
            int n = int(arc.size() / 2);
            if (n < 2)
                return TRUE;
            // The interior first; the outline is drawn over it.
            if (kind != ArcKind::Arc)
                paint_region(*dc, Region::polygons(arc.data(), &n, 1, ALTERNATE, clip_rows(*dc)), dc->state.brush,
                             dc->state.rop2);
            stroke_device_path(*dc, arc.data(), n, kind != ArcKind::Arc);
            return TRUE;
        }
    }
    if (!path_open(*dc) && dc->to_device.axis_aligned() && exact_outline(*dc) && e.ux >= 0.5 && e.vy >= 0.5) {
        if (dc->state.rop2 != R2_NOP)
            draw_exact_arc(*dc, e, kind, to ? f.xy.data() : nullptr, sx, sy, ex, ey, pts);
        return TRUE;
    }
    if (kind == ArcKind::Pie)
        f.add(e.cx, e.cy);
    if (kind == ArcKind::Arc) {
        if (path_open(*dc)) {
            // ArcTo continues the figure from the current position; Arc starts one.
            if (!to)
                path_move_to(*dc, f.xy[0], f.xy[1]);
            for (size_t i = 2; i + 1 < f.xy.size(); i += 2)
                path_line_to(*dc, f.xy[i], f.xy[i + 1]);
            return TRUE;
        }
        draw_figures(*dc, f, false);
        return TRUE;
    }
    f.close();
    draw_closed(*dc, f, nullptr);
    return TRUE;
}

}  // namespace

BOOL WINAPI Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    RECT box{left, top, right, bottom};
    if (dc->recorder)
        record_box(*dc, EMR_ELLIPSE, box, emr_rect(box));
    if (gdi_round_applies(*dc)) {
        RECT r = gdi_round_box(*dc, box);
        if (gdi_round_fits(r.right - r.left, r.bottom - r.top)) {
            if (dc->state.rop2 != R2_NOP)
                draw_gdi_round(*dc, r, int(r.right - r.left), int(r.bottom - r.top));
            return TRUE;
        }
    }
    if (dc->to_device.axis_aligned() && !path_open(*dc) && exact_outline(*dc)) {
        if (dc->state.rop2 != R2_NOP)
            draw_exact_ellipse(*dc, box);
        return TRUE;
    }
    EllipseFrame e = ellipse_frame(*dc, box);
    Figures f;
    f.begin();
    std::vector<double> pts;
    whole_ellipse(e, &pts);
    for (size_t i = 0; i + 1 < pts.size(); i += 2)
        f.add(pts[i], pts[i + 1]);
    f.close();
    if (dc->to_device.axis_aligned()) {
        Region area = Region::ellipse(fill_box(*dc, box), clip_rows(*dc));
        draw_closed(*dc, f, &area);
    } else {
        draw_closed(*dc, f, nullptr);
    }
    return TRUE;
}

BOOL WINAPI RoundRect(HDC hdc, int left, int top, int right, int bottom, int width, int height)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_box(*dc, EMR_ROUNDRECT, RECT{left, top, right, bottom},
                   emr::RoundRect{emr::Rect{left, top, right, bottom}, emr::Size{width, height}});
    RECT box = normalized(RECT{left, top, right, bottom});
    bool aligned = dc->to_device.axis_aligned();
    if (gdi_round_applies(*dc)) {
        RECT r = gdi_round_box(*dc, box);
        long ew = std::min<long>(r.right - r.left, std::lround(std::fabs(width * logical_scale_x(*dc))));
        long eh = std::min<long>(r.bottom - r.top, std::lround(std::fabs(height * logical_scale_y(*dc))));
        if (gdi_round_fits(ew, eh) && gdi_round_fits(r.right - r.left, r.bottom - r.top)) {
            if (dc->state.rop2 != R2_NOP)
                draw_gdi_round(*dc, r, int(ew), int(eh));
            return TRUE;
        }
    }
    // The outline's corners: quarter ellipses width by height (logical) in the
    // corners of the outline's box, device pixels when the axes are kept.
    double l, t, r, b, rx, ry;
    if (aligned) {
        EllipseFrame e = ellipse_frame(*dc, box);
        l = e.cx - e.ux;
        r = e.cx + e.ux;
        t = e.cy - e.vy;
        b = e.cy + e.vy;
        rx = std::min(std::fabs(width * logical_scale_x(*dc)), r - l) / 2;
        ry = std::min(std::fabs(height * logical_scale_y(*dc)), b - t) / 2;
    } else {
        l = box.left, t = box.top, r = box.right, b = box.bottom;
        rx = std::min(double(std::abs(width)), r - l) / 2;
        ry = std::min(double(std::abs(height)), b - t) / 2;
    }
    const double centres[4][2] = {{l + rx, t + ry}, {r - rx, t + ry}, {r - rx, b - ry}, {l + rx, b - ry}};
    Figures f;
    f.begin();
    for (int c = 0; c < 4; ++c) {
        int steps = std::clamp(int(std::ceil(std::max(rx, ry))), 1, 1024);
        for (int k = 0; k <= steps; ++k) {
            double a = kPi + (c + double(k) / steps) * kPi / 2;
            double x = centres[c][0] + rx * std::cos(a), y = centres[c][1] + ry * std::sin(a);
            if (!aligned)
                dc->to_device.apply(x, y, &x, &y);
            f.add(x, y);
        }
    }
    f.close();
    if (aligned) {
        Region area = Region::round_rect(fill_box(*dc, box), int(std::lround(2 * rx + 1)), int(std::lround(2 * ry + 1)),
                                         clip_rows(*dc));
        draw_closed(*dc, f, &area);
    } else {
        draw_closed(*dc, f, nullptr);
    }
    return TRUE;
}

namespace {

// The four arc figures record their box and the two points that end the arc.
void record_arc(HDC hdc, DWORD type, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    if (DeviceContext* dc = recording_dc(hdc))
        record_box(*dc, type, RECT{x1, y1, x2, y2},
                   emr::Arc{emr::Rect{x1, y1, x2, y2}, emr::Point{x3, y3}, emr::Point{x4, y4}});
}

}  // namespace

BOOL WINAPI Arc(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    record_arc(hdc, EMR_ARC, x1, y1, x2, y2, x3, y3, x4, y4);
    return draw_arc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc, false);
}

BOOL WINAPI ArcTo(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    record_arc(hdc, EMR_ARCTO, x1, y1, x2, y2, x3, y3, x4, y4);
    return draw_arc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Arc, true);
}

BOOL WINAPI Chord(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    record_arc(hdc, EMR_CHORD, x1, y1, x2, y2, x3, y3, x4, y4);
    return draw_arc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Chord, false);
}

BOOL WINAPI Pie(HDC hdc, int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4)
{
    record_arc(hdc, EMR_PIE, x1, y1, x2, y2, x3, y3, x4, y4);
    return draw_arc(hdc, x1, y1, x2, y2, x3, y3, x4, y4, ArcKind::Pie, false);
}

// A line from the current position to the start of a circular arc, then the arc;
// angles in degrees, counter-clockwise from the x axis, whatever the arc direction.
BOOL WINAPI AngleArc(HDC hdc, int x, int y, DWORD r, FLOAT StartAngle, FLOAT SweepAngle)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || r > 0x7FFFFFFF || !std::isfinite(StartAngle) || !std::isfinite(SweepAngle))
        return FALSE;
    if (dc->recorder) {
        int32_t radius = int32_t(r);
        record_fields(*dc, EMR_ANGLEARC, emr::AngleArc{emr::Point{x, y}, r, StartAngle, SweepAngle});
        auto edge = [](long long v) { return LONG(std::clamp<long long>(v, INT32_MIN, INT32_MAX)); };
        record_widen(*dc, RECT{edge(0LL + x - radius), edge(0LL + y - radius), edge(0LL + x + radius),
                               edge(0LL + y + radius)});
    }
    double a0 = StartAngle * kPi / 180, sweep = std::clamp(double(SweepAngle), -3600.0, 3600.0) * kPi / 180;
    double radius = double(r) * std::max(logical_scale_x(*dc), logical_scale_y(*dc));
    int n = std::clamp(int(std::ceil(std::fabs(sweep) * radius / 1.5)), 4, 16384);
    Figures f;
    f.begin();
    double cx, cy;
    current_device_position(*dc, &cx, &cy);
    f.add(cx, cy);
    double lx = x, ly = y;
    for (int k = 0; k <= n; ++k) {
        double a = a0 + sweep * k / n;
        lx = x + double(r) * std::cos(a);
        ly = y - double(r) * std::sin(a);
        double dx, dy;
        dc->to_device.apply(lx, ly, &dx, &dy);
        f.add(dx, dy);
    }
    dc->state.position = POINT{round_coord(lx), round_coord(ly)};
    if (path_open(*dc)) {
        for (size_t i = 2; i + 1 < f.xy.size(); i += 2)
            path_line_to(*dc, f.xy[i], f.xy[i + 1]);
        return TRUE;
    }
    draw_figures(*dc, f, false);
    return TRUE;
}
