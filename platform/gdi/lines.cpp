// Lines: the current position, LineTo, Polyline, and the pen stroking that all
// outlined figures share.
//
// Cairo does not set the pixels of a GDI line for any slope but the axes, so a pen
// one pixel wide is drawn here by Bresenham straight into the surface's pixels,
// leaving out the end point. Wider pens are stroked by Cairo, unantialiased.
#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// Dash patterns of one-pixel pens, in pixels: on, off, on, off ...
struct Pattern {
    int lengths[16];
    int count;
    int period;
};

const Pattern kDash{{6, 2}, 2, 8};
const Pattern kDot{{1, 1}, 2, 2};
const Pattern kDashDot{{3, 2, 1, 2}, 4, 8};
const Pattern kDashDotDot{{3, 1, 1, 1, 1, 1}, 6, 8};

// Under aliased drawing, the longer patterns a Windows GDI of the NT line draws.
const Pattern kGdiDash{{18, 6}, 2, 24};
const Pattern kGdiDot{{3, 3}, 2, 6};
const Pattern kGdiDashDot{{9, 6, 3, 6}, 4, 24};
const Pattern kGdiDashDotDot{{9, 3, 3, 3, 3, 3}, 6, 24};

// Every built-in pattern's period divides this.
constexpr int kPatternPeriods = 24;

const Pattern* pattern_of(UINT style)
{
    bool gdi = aliased_drawing();
    switch (style & PS_STYLE_MASK) {
    case PS_DASH: return gdi ? &kGdiDash : &kDash;
    case PS_DOT: return gdi ? &kGdiDot : &kDot;
    case PS_DASHDOT: return gdi ? &kGdiDashDot : &kDashDot;
    case PS_DASHDOTDOT: return gdi ? &kGdiDashDotDot : &kDashDotDot;
    default: return nullptr;
    }
}

bool pattern_on(const Pattern& p, long long phase)
{
    long long pos = phase % p.period;
    for (int i = 0; i < p.count; ++i) {
        if (pos < p.lengths[i])
            return i % 2 == 0;
        pos -= p.lengths[i];
    }
    return false;
}

LOGPEN current_pen(const DeviceContext& dc)
{
    if (const PenObj* p = lookup<PenObj>(dc.state.pen))
        return p->log;
    LOGPEN black{PS_SOLID, POINT{0, 0}, RGB(0, 0, 0)};
    return black;
}

struct LineStyle {
    COLORREF color;
    COLORREF gap_color;
    bool opaque_gaps;
    const Pattern* pattern;  // null for solid
};

// Bresenham from (x0, y0) towards (x1, y1), the end point left out. Only the steps
// whose major coordinate lies inside the clip are visited, so a line a million
// pixels long costs what its visible part costs. phase counts pattern pixels.
void bresenham(PixelWriter& out, RECT clip, long long x0, long long y0, long long x1, long long y1,
               const LineStyle& style, long long* phase)
{
    long long adx = std::llabs(x1 - x0), ady = std::llabs(y1 - y0);
    int sx = x1 >= x0 ? 1 : -1, sy = y1 >= y0 ? 1 : -1;
    bool x_major = adx >= ady;
    long long major = x_major ? adx : ady, minor = x_major ? ady : adx;
    if (major == 0)
        return;
    long long m0 = x_major ? x0 : y0;
    int ms = x_major ? sx : sy;
    long long lo = x_major ? clip.left : clip.top, hi = x_major ? clip.right : clip.bottom;
    // Steps i with lo <= m0 + ms*i < hi.
    long long first, last;
    if (ms > 0) {
        first = lo - m0;
        last = hi - m0;
    } else {
        first = m0 - hi + 1;
        last = m0 - lo + 1;
    }
    first = std::max(0LL, first);
    last = std::min(major, last);
    // The minor coordinate is the ideal one rounded. Halves round away from the
    // start in the octants where a Windows GDI's error term does so (y rising with
    // x falling and y-major; x falling with y not rising; x rising with y falling
    // and x-major), and toward the start in the others.
    long long dx = x1 - x0, dy = y1 - y0;
    bool away = dy > 0 ? dx <= 0 && -dx <= dy : dx < 0 || dx > -dy;
    long long tie = away ? major : major - 1;
    for (long long i = first; i < last; ++i) {
        long long off = (2 * i * minor + tie) / (2 * major);
        long long x = x_major ? x0 + sx * i : x0 + sx * off;
        long long y = x_major ? y0 + sy * off : y0 + sy * i;
        if (style.pattern && !pattern_on(*style.pattern, *phase + i)) {
            if (style.opaque_gaps)
                out.set(int(x), int(y), style.gap_color);
            continue;
        }
        out.set(int(x), int(y), style.color);
    }
    *phase += major;
}

// The pen's path and line settings on a Cairo context.
void trace_stroke(const DeviceContext& dc, cairo_t* cr, const double* xy, int count, bool closed, double width,
                  const LOGPEN& pen)
{
    // Odd widths centre on pixel centres, even widths on pixel corners, so that the
    // stroke covers whole pixels symmetrically about the line.
    double centre = (width <= 1 || std::lround(width) % 2 == 1) ? 0.5 : 0.0;
    for (int i = 0; i < count; ++i) {
        double x = std::round(xy[2 * i]) + centre, y = std::round(xy[2 * i + 1]) + centre;
        if (i == 0)
            cairo_move_to(cr, x, y);
        else
            cairo_line_to(cr, x, y);
    }
    if (closed)
        cairo_close_path(cr);
    cairo_set_line_width(cr, width);
    if (width <= 1) {
        // Hairlines on devices without pixel access (printers): butt ends, the
        // dash pattern of the pen.
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
        if (const Pattern* p = pattern_of(pen.lopnStyle)) {
            double dashes[16];
            for (int i = 0; i < p->count; ++i)
                dashes[i] = p->lengths[i];
            cairo_set_dash(cr, dashes, p->count, 0);
        }
    } else {
        set_wide_pen_style(dc, cr, width);
    }
}

// A wide stroke under a raster operation other than R2_COPYPEN: Cairo draws the
// stroke into a mask, and the pen's colour combines with the pixels it covers.
void stroke_with_rop(DeviceContext& dc, const double* xy, int count, bool closed, double width, const LOGPEN& pen)
{
    RECT reach{0, 0, 0, 0};
    for (int i = 0; i < count; ++i) {
        RECT p{round_coord(xy[2 * i] - width - 2), round_coord(xy[2 * i + 1] - width - 2),
               round_coord(xy[2 * i] + width + 3), round_coord(xy[2 * i + 1] + width + 3)};
        reach = i == 0 ? p
                       : RECT{std::min(reach.left, p.left), std::min(reach.top, p.top),
                              std::max(reach.right, p.right), std::max(reach.bottom, p.bottom)};
    }
    RECT area = intersect(reach, effective_clip(dc));
    if (is_empty(area))
        return;
    int w = int(area.right - area.left), h = int(area.bottom - area.top);
    cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
    cairo_t* cr = cairo_create(mask);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    cairo_translate(cr, -double(area.left), -double(area.top));
    trace_stroke(dc, cr, xy, count, closed, width, pen);
    cairo_stroke(cr);
    cairo_destroy(cr);
    cairo_surface_flush(mask);
    const unsigned char* bits = cairo_image_surface_get_data(mask);
    int stride = cairo_image_surface_get_stride(mask);
    PixelWriter out(dc, area);
    out.set_rop(dc.state.rop2);
    COLORREF color = plain_color(pen.lopnColor);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[size_t(y) * stride + x] >= 128)
                out.set(int(area.left) + x, int(area.top) + y, color);
    cairo_surface_destroy(mask);
}

void stroke_cairo(DeviceContext& dc, const double* xy, int count, bool closed, double width, const LOGPEN& pen)
{
    if (dc.state.rop2 == R2_NOP)
        return;
    if (dc.raster && dc.state.rop2 != R2_COPYPEN) {
        stroke_with_rop(dc, xy, count, closed, width, pen);
        return;
    }
    begin_cairo(dc);
    trace_stroke(dc, dc.cr, xy, count, closed, width, pen);
    set_source_color(dc.cr, plain_color(pen.lopnColor));
    cairo_stroke(dc.cr);
    cairo_restore(dc.cr);
}

// A wide round pen as a Windows GDI draws it (gdi_wide_stroke), set once in the
// pen's colour.
void stroke_gdi_wide(DeviceContext& dc, const double* xy, int count, bool closed, int width, COLORREF color)
{
    Region total = gdi_wide_stroke(dc, xy, count, closed, width);
    PixelWriter out(dc, effective_clip(dc));
    out.set_rop(dc.state.rop2);
    for (const RECT& part : total.rects())
        out.fill(part, color);
}

long gdi_round(double v) { return long(std::floor(v + 0.5)); }

}  // namespace

bool gdi_wide_pen(const DeviceContext& dc)
{
    const PenObj* pen = lookup<PenObj>(dc.state.pen);
    if (!pen)
        return true;
    UINT style = pen->log.lopnStyle & PS_STYLE_MASK;
    if (style != PS_SOLID && style != PS_INSIDEFRAME)
        return false;
    if (!pen->extended)
        return true;
    return (pen->ext_style & PS_ENDCAP_MASK) == PS_ENDCAP_ROUND && (pen->ext_style & PS_JOIN_MASK) == PS_JOIN_ROUND &&
           pen->brush.lbStyle == BS_SOLID;
}

// Each segment is a band of whole pixels: a rectangle along the axes, else the
// polygon of its two faces with the half widths rounded, the wider half on the
// right; every point gets a disc of the pen's width.
Region gdi_wide_stroke(const DeviceContext& dc, const double* xy, int count, bool closed, int width)
{
    RECT disc_box{-(width / 2), -(width / 2), (width + 1) / 2, (width + 1) / 2};
    Region disc = width > 2 ? gdi_round_area(disc_box, width, width) : Region(disc_box);
    // Every band and disc becomes polygons turning the same way round, so that one
    // scan under WINDING gives their union.
    std::vector<double> polygons;
    std::vector<int> counts;
    auto add = [&](const double* p, int n) {
        double area = 0;
        for (int i = 0; i < n; ++i) {
            int j = (i + 1) % n;
            area += p[2 * i] * p[2 * j + 1] - p[2 * j] * p[2 * i + 1];
        }
        if (area == 0)
            return;
        for (int i = 0; i < n; ++i) {
            int k = area > 0 ? i : n - 1 - i;
            polygons.insert(polygons.end(), {p[2 * k], p[2 * k + 1]});
        }
        counts.push_back(n);
    };
    auto add_rect = [&](double l, double t, double r, double b) {
        double quad[8] = {l, t, r, t, r, b, l, b};
        add(quad, 4);
    };
    std::vector<POINT> pts;
    for (int i = 0; i < count; ++i)
        pts.push_back(POINT{round_coord(xy[2 * i]), round_coord(xy[2 * i + 1])});
    int segments = closed ? count : count - 1;
    for (int i = 0; i < segments; ++i) {
        POINT a = pts[size_t(i)], b = pts[size_t((i + 1) % count)];
        long dx = b.x - a.x, dy = b.y - a.y;
        if (dx == 0 && dy == 0)
            continue;
        if (dy == 0) {
            double top = a.y - width / 2;
            add_rect(std::min(a.x, b.x), top, std::max(a.x, b.x) + 1, top + width);
        } else if (dx == 0) {
            double left = a.x - width / 2;
            add_rect(left, std::min(a.y, b.y), left + width, std::max(a.y, b.y) + 1);
        } else {
            double len = std::hypot(double(dx), double(dy));
            double wx = width * std::fabs(double(dy)) / len, wy = width * std::fabs(double(dx)) / len;
            long nx = gdi_round(wx / 2), ny = gdi_round(wy / 2);
            long fx = gdi_round((wx + 1) / 2), fy = gdi_round((wy + 1) / 2);
            // The narrower half lies on the left of the line, the wider on the right.
            if ((dx < 0) != (dy < 0)) {
                ny = -ny;
                fy = -fy;
            }
            double quad[8] = {double(a.x - nx), double(a.y + ny), double(a.x + fx), double(a.y - fy),
                              double(b.x + fx), double(b.y - fy), double(b.x - nx), double(b.y + ny)};
            add(quad, 4);
        }
    }
    for (const POINT& p : pts)
        for (const RECT& r : disc.rects())
            add_rect(p.x + r.left, p.y + r.top, p.x + r.right, p.y + r.bottom);
    if (counts.empty())
        return Region();
    return Region::polygons(polygons.data(), counts.data(), int(counts.size()), WINDING, clip_rows(dc));
}

int pen_device_width(const DeviceContext& dc)
{
    LOGPEN pen = current_pen(dc);
    if ((pen.lopnStyle & PS_STYLE_MASK) == PS_NULL)
        return 0;
    if (pen.lopnWidth.x <= 1)
        return 1;
    double scale = (logical_scale_x(dc) + logical_scale_y(dc)) / 2;
    double w = pen.lopnWidth.x * scale;
    // No pen is wider than any surface can be.
    return std::clamp(int(std::lround(std::min(w, 1e6))), 1, 1 << 20);
}

void stroke_device_path(DeviceContext& dc, const double* xy, int count, bool closed)
{
    if (count < 2)
        return;
    LOGPEN pen = current_pen(dc);
    int width = pen_device_width(dc);
    if (width == 0)
        return;
    bool huge = beyond_guard(xy, count);
    int segments = closed ? count : count - 1;
    if (width > 1 || !dc.raster) {
        if (aliased_drawing() && dc.raster && !huge && width <= 4096 && gdi_wide_pen(dc)) {
            if (dc.state.rop2 != R2_NOP)
                stroke_gdi_wide(dc, xy, count, closed, width, plain_color(pen.lopnColor));
            return;
        }
        if (!huge) {
            stroke_cairo(dc, xy, count, closed, width, pen);
            return;
        }
        // Segment by segment, each cut to the guard box.
        for (int i = 0; i < segments; ++i) {
            int j = (i + 1) % count;
            double seg[4] = {xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]};
            if (clip_segment_to_guard(&seg[0], &seg[1], &seg[2], &seg[3]))
                stroke_cairo(dc, seg, 2, false, width, pen);
        }
        return;
    }
    LineStyle style;
    style.color = plain_color(pen.lopnColor);
    style.gap_color = plain_color(dc.state.bk_color);
    style.opaque_gaps = dc.state.bk_mode == OPAQUE;
    style.pattern = pattern_of(pen.lopnStyle);
    Pattern user{};
    std::vector<int> lengths;
    if (cosmetic_user_pattern(dc, &lengths)) {
        user.count = int(std::min<size_t>(lengths.size(), 16));
        for (int i = 0; i < user.count; ++i) {
            user.lengths[i] = lengths[size_t(i)];
            user.period += lengths[size_t(i)];
        }
        style.pattern = user.period > 0 ? &user : nullptr;
    }
    if (dc.state.rop2 == R2_NOP)
        return;
    RECT clip = effective_clip(dc);
    PixelWriter out(dc, clip);
    out.set_rop(dc.state.rop2);
    long long phase = dc.style_phase;
    for (int i = 0; i < segments; ++i) {
        int j = (i + 1) % count;
        double seg[4] = {xy[2 * i], xy[2 * i + 1], xy[2 * j], xy[2 * j + 1]};
        if (huge) {
            double sx = seg[0], sy = seg[1];
            double full = std::max(std::fabs(seg[2] - seg[0]), std::fabs(seg[3] - seg[1]));
            long long after = phase + (std::isfinite(full) ? static_cast<long long>(std::fmod(std::round(full), kPatternPeriods)) : 0);
            if (clip_segment_to_guard(&seg[0], &seg[1], &seg[2], &seg[3])) {
                // The dash pattern goes on where it would be along the whole segment.
                double skipped = std::max(std::fabs(seg[0] - sx), std::fabs(seg[1] - sy));
                long long at = phase + static_cast<long long>(std::fmod(std::round(skipped), kPatternPeriods));
                bresenham(out, clip, round_coord(seg[0]), round_coord(seg[1]), round_coord(seg[2]),
                          round_coord(seg[3]), style, &at);
            }
            phase = after;
            continue;
        }
        bresenham(out, clip, round_coord(seg[0]), round_coord(seg[1]), round_coord(seg[2]), round_coord(seg[3]),
                  style, &phase);
    }
    dc.style_phase = int(phase % (style.pattern ? style.pattern->period : kPatternPeriods));
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

BOOL WINAPI MoveToEx(HDC hdc, int X, int Y, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_fields(*dc, EMR_MOVETOEX, emr::Point{X, Y});
    if (lpPoint)
        *lpPoint = dc->state.position;
    dc->state.position = POINT{X, Y};
    dc->style_phase = 0;
    if (path_open(*dc)) {
        double x, y;
        current_device_position(*dc, &x, &y);
        path_move_to(*dc, x, y);
    }
    return TRUE;
}

DWORD WINAPI MoveTo(HDC hdc, int X, int Y)
{
    POINT old{0, 0};
    if (!MoveToEx(hdc, X, Y, &old))
        return 0;
    return DWORD(MAKELONG(old.x, old.y));
}

BOOL WINAPI GetCurrentPositionEx(HDC hdc, LPPOINT lpPoint)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpPoint)
        return FALSE;
    *lpPoint = dc->state.position;
    return TRUE;
}

BOOL WINAPI LineTo(HDC hdc, int nXEnd, int nYEnd)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    if (dc->recorder)
        record_line_to(*dc, nXEnd, nYEnd);
    double xy[4];
    dc->to_device.apply(dc->state.position.x, dc->state.position.y, &xy[0], &xy[1]);
    dc->to_device.apply(nXEnd, nYEnd, &xy[2], &xy[3]);
    // A Windows GDI starts the pen's pattern afresh with each line.
    if (aliased_drawing())
        dc->style_phase = 0;
    if (path_open(*dc))
        path_line_to(*dc, xy[2], xy[3]);
    else
        stroke_device_path(*dc, xy, 2, false);
    dc->state.position = POINT{nXEnd, nYEnd};
    return TRUE;
}

BOOL WINAPI Polyline(HDC hdc, const POINT* lppt, int cPoints)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lppt || cPoints < 2)
        return FALSE;
    if (dc->recorder)
        record_points(*dc, EMR_POLYLINE, lppt, cPoints);
    std::vector<double> xy(size_t(cPoints) * 2);
    for (int i = 0; i < cPoints; ++i)
        dc->to_device.apply(lppt[i].x, lppt[i].y, &xy[2 * i], &xy[2 * i + 1]);
    if (path_open(*dc)) {
        Figures f;
        f.begin();
        for (int i = 0; i < cPoints; ++i)
            f.add(xy[2 * i], xy[2 * i + 1]);
        path_add_figures(*dc, f);
        return TRUE;
    }
    int phase = dc->style_phase;
    dc->style_phase = 0;
    stroke_device_path(*dc, xy.data(), cPoints, false);
    dc->style_phase = phase;
    return TRUE;
}
