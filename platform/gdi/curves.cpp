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

}  // namespace

void flatten_bezier(const double* p, std::vector<double>* out)
{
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
