// Curve geometry shared by figures and paths: Bézier flattening, the ellipse of a
// bounding box on the device, and arcs along it.
#include <algorithm>
#include <cmath>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Segments for a curve of about this many pixels: short steps, so that rounded
// vertices give the pixels of the curve itself.
int segments_for(double length, int most)
{
    if (!std::isfinite(length))
        return 1;
    // Clamped as a double: a huge length does not fit an int.
    return int(std::clamp(std::ceil(length / 1.5), 1.0, double(most)));
}

// ---- A Windows GDI's Bézier flattening, for devices of pixels ------------------------
//
// In sixteenths of a pixel, a curve is halved (midpoints rounded up) until its
// control points lie within a pixel of the chord between its ends, at most eight
// times; each piece then ends in its last point, rounded to a pixel.

constexpr int kBezierShift = 4;
constexpr long long kBezierPixel = 1 << kBezierShift;

long long bezier_down(long long v) { return (v + (1 << (kBezierShift - 1))) >> kBezierShift; }

struct BezierPoint {
    long long x, y;
};

BezierPoint bezier_middle(const BezierPoint& a, const BezierPoint& b)
{
    return BezierPoint{(a.x + b.x + 1) / 2, (a.y + b.y + 1) / 2};
}

// Whether a piece is flat enough to draw as its chord.
bool bezier_flat(const BezierPoint* p)
{
    long long dx = p[3].x - p[0].x, dy = p[3].y - p[0].y;
    bool shallow = std::llabs(dy) <= std::llabs(dx);
    // Along the chord's longer axis (a) and across it (b).
    auto a = [&](int i) { return shallow ? p[i].x : p[i].y; };
    auto b = [&](int i) { return shallow ? p[i].y : p[i].x; };
    for (int i = 1; i <= 2; ++i) {
        if (a(i) < a(0) ? a(i) < a(3) : a(i) > a(3))
            return false;
    }
    long long da = bezier_down(shallow ? dx : dy), db = shallow ? dy : dx;
    if (!da)
        return true;
    for (int i = 1; i <= 2; ++i)
        if (std::llabs(b(i) - b(0) - (db / da) * bezier_down(a(i) - a(0))) > kBezierPixel)
            return false;
    return true;
}

void gdi_bezier(BezierPoint* p, int level, std::vector<double>* out)
{
    if (level == 0 || bezier_flat(p)) {
        out->push_back(double(bezier_down(p[3].x)));
        out->push_back(double(bezier_down(p[3].y)));
        return;
    }
    BezierPoint q[4];
    q[3] = p[3];
    q[2] = bezier_middle(p[2], p[3]);
    q[0] = bezier_middle(p[1], p[2]);
    q[1] = bezier_middle(q[0], q[2]);
    p[1] = bezier_middle(p[0], p[1]);
    p[2] = bezier_middle(p[1], q[0]);
    p[3] = bezier_middle(p[2], q[1]);
    q[0] = p[3];
    gdi_bezier(p, level - 1, out);
    gdi_bezier(q, level - 1, out);
}

}  // namespace

void flatten_bezier_units(const double* p, std::vector<double>* out)
{
    BezierPoint q[4];
    for (int i = 0; i < 4; ++i)
        q[i] = BezierPoint{(long long)round_coord(p[2 * i]) << kBezierShift,
                           (long long)round_coord(p[2 * i + 1]) << kBezierShift};
    gdi_bezier(q, 8, out);
}

void flatten_bezier(const DeviceContext& dc, const double* p, std::vector<double>* out)
{
    if (dc.raster && !beyond_guard(p, 4)) {
        flatten_bezier_units(p, out);
        return;
    }
    double length = 0;
    for (int i = 0; i < 3; ++i)
        length += std::hypot(p[2 * i + 2] - p[2 * i], p[2 * i + 3] - p[2 * i + 1]);
    int n = segments_for(length, 4096);
    for (int k = 1; k <= n; ++k) {
        double t = double(k) / n, s = 1 - t;
        double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
        out->push_back(a * p[0] + b * p[2] + c * p[4] + d * p[6]);
        out->push_back(a * p[1] + b * p[3] + c * p[5] + d * p[7]);
    }
}

RECT figure_box(const DeviceContext& dc, const RECT& box)
{
    double x0, y0, x1, y1;
    dc.to_device.apply(box.left, box.top, &x0, &y0);
    dc.to_device.apply(box.right, box.bottom, &x1, &y1);
    RECT r = normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
    if (dc.state.graphics_mode == GM_ADVANCED) {
        ++r.right;
        ++r.bottom;
    }
    return r;
}

EllipseFrame ellipse_frame(const DeviceContext& dc, RECT box)
{
    box = normalized(box);
    if (dc.to_device.axis_aligned()) {
        RECT r = figure_box(dc, box);
        double rx = std::max(0.0, (double(r.right) - r.left - 1) / 2.0);
        double ry = std::max(0.0, (double(r.bottom) - r.top - 1) / 2.0);
        double cx = double(r.left) + rx, cy = double(r.top) + ry;
        // A wide PS_INSIDEFRAME pen keeps the whole stroke inside the box.
        const PenObj* pen = lookup<PenObj>(dc.state.pen);
        int width = pen_device_width(dc);
        if (pen && (pen->log.lopnStyle & PS_STYLE_MASK) == PS_INSIDEFRAME && width > 1) {
            double inset = std::floor((width - 1) / 2.0);
            rx = std::max(0.0, rx - inset);
            ry = std::max(0.0, ry - inset);
        }
        return EllipseFrame{cx, cy, rx, 0, 0, ry};
    }
    const Affine& m = dc.to_device;
    double cx, cy;
    m.apply((double(box.left) + box.right) / 2.0, (double(box.top) + box.bottom) / 2.0, &cx, &cy);
    double rx = (double(box.right) - box.left) / 2.0, ry = (double(box.bottom) - box.top) / 2.0;
    return EllipseFrame{cx, cy, rx * m.m11, rx * m.m12, ry * m.m21, ry * m.m22};
}

void append_arc(const EllipseFrame& e, double x0, double y0, double x1, double y1, bool ccw, std::vector<double>* out)
{
    double det = e.ux * e.vy - e.uy * e.vx;
    auto angle = [&](double x, double y) {
        if (det == 0)
            return 0.0;
        double dx = x - e.cx, dy = y - e.cy;
        double a = (dx * e.vy - dy * e.vx) / det, b = (e.ux * dy - e.uy * dx) / det;
        return std::atan2(b, a);
    };
    double t0 = angle(x0, y0), t1 = angle(x1, y1);
    // Increasing t turns clockwise on the screen when det > 0 (y grows downwards).
    double dir = (ccw == (det > 0)) ? -1 : 1;
    double sweep = dir > 0 ? t1 - t0 : t0 - t1;
    while (sweep <= 1e-9)
        sweep += 2 * kPi;
    while (sweep > 2 * kPi + 1e-9)
        sweep -= 2 * kPi;
    double radius = std::max(std::hypot(e.ux, e.uy), std::hypot(e.vx, e.vy));
    int n = std::max(4, segments_for(radius * sweep, 16384));
    for (int k = 0; k <= n; ++k) {
        double x, y;
        e.at(t0 + dir * sweep * k / n, &x, &y);
        out->insert(out->end(), {x, y});
    }
}

void current_device_position(const DeviceContext& dc, double* x, double* y)
{
    dc.to_device.apply(dc.state.position.x, dc.state.position.y, x, y);
}

}  // namespace winplat::gdi
