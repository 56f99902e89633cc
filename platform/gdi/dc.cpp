// Device contexts: the object table, creation on Cairo surfaces, the state stack,
// attributes, clipping and device capabilities.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace winplat::gdi {

namespace {

// The screen's resolution and size, read by each DC that has no capabilities of its own.
DisplayMetrics g_display;

struct StockDef {
    int index;
    GdiObject (*make)();
};

GdiObject make_brush(UINT style, COLORREF color)
{
    GdiObject obj;
    obj.stock = true;
    BrushObj b;
    b.log.lbStyle = style;
    b.log.lbColor = color;
    obj.data = b;
    return obj;
}

GdiObject make_pen(UINT style, COLORREF color)
{
    GdiObject obj;
    obj.stock = true;
    PenObj p;
    p.log.lopnStyle = style;
    // Width 0 is GDI's cosmetic width: one pixel at any scale.
    p.log.lopnWidth = POINT{0, 0};
    p.log.lopnColor = color;
    obj.data = p;
    return obj;
}

GdiObject make_font(LONG height, LONG weight, BYTE pitch_family, BYTE charset, const char* face)
{
    GdiObject obj;
    obj.stock = true;
    FontObj f;
    f.log.lfHeight = height;
    f.log.lfWeight = weight;
    f.log.lfCharSet = charset;
    f.log.lfPitchAndFamily = pitch_family;
    // Longer names are cut so that the last byte of the face name isn't written here and stays
    // free for the terminator.
    size_t n = std::min(strlen(face), size_t(LF_FACESIZE - 1));
    memcpy(f.log.lfFaceName, face, n);
    obj.data = std::move(f);
    return obj;
}

// Stock object index -> handle value; 0 where Windows has no stock object.
uint32_t g_stock[20];

// Creates the stock objects and notes their handle values in g_stock as it goes. Indexes without
// an add keep the 0 of static storage, which stock_object passes on as "none".
ObjectTable* make_table()
{
    auto* table = new ObjectTable;
    auto add = [&](int index, GdiObject obj) {
        g_stock[index] = table->add(std::make_unique<GdiObject>(std::move(obj)));
    };
    add(WHITE_BRUSH, make_brush(BS_SOLID, RGB(255, 255, 255)));
    add(LTGRAY_BRUSH, make_brush(BS_SOLID, RGB(192, 192, 192)));
    add(GRAY_BRUSH, make_brush(BS_SOLID, RGB(128, 128, 128)));
    add(DKGRAY_BRUSH, make_brush(BS_SOLID, RGB(64, 64, 64)));
    add(BLACK_BRUSH, make_brush(BS_SOLID, RGB(0, 0, 0)));
    add(NULL_BRUSH, make_brush(BS_NULL, 0));
    add(WHITE_PEN, make_pen(PS_SOLID, RGB(255, 255, 255)));
    add(BLACK_PEN, make_pen(PS_SOLID, RGB(0, 0, 0)));
    add(NULL_PEN, make_pen(PS_NULL, 0));
    // Heights are cell heights at 96 pixels per inch, as the old system's fonts had.
    add(OEM_FIXED_FONT, make_font(12, FW_NORMAL, FIXED_PITCH | FF_MODERN, OEM_CHARSET, "Terminal"));
    add(ANSI_FIXED_FONT, make_font(13, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Courier"));
    add(ANSI_VAR_FONT, make_font(13, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "MS Sans Serif"));
    add(SYSTEM_FONT, make_font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System"));
    add(DEVICE_DEFAULT_FONT, make_font(16, FW_BOLD, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "System"));
    add(SYSTEM_FIXED_FONT, make_font(15, FW_NORMAL, FIXED_PITCH | FF_MODERN, ANSI_CHARSET, "Fixedsys"));
    // A negative height asks for the character height without internal leading: 11 pixels at 96
    // per inch are 8.25 points.
    add(DEFAULT_GUI_FONT, make_font(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, ANSI_CHARSET, "MS Shell Dlg"));
    add(DEFAULT_PALETTE, make_default_palette());
    return table;
}

}  // namespace

// Built on first use and not deleted, so handles still resolve while other static objects are
// being destroyed at exit.
ObjectTable& objects()
{
    static ObjectTable* table = make_table();
    return *table;
}

uint32_t stock_object(int index)
{
    // Called for its side effect: g_stock is filled only once the table has been made.
    objects();
    if (index < 0 || index >= int(sizeof g_stock / sizeof g_stock[0]))
        return 0;
    return g_stock[index];
}

bool is_stock(uint32_t value)
{
    GdiObject* obj = objects().get(value);
    return obj && obj->stock;
}

// Stock objects are left out, so the count covers what the program itself still holds.
size_t live_object_count()
{
    size_t n = 0;
    objects().for_each([&](uint32_t, const GdiObject& obj) {
        if (!obj.stock)
            ++n;
    });
    return n;
}

// ---- Geometry helpers ------------------------------------------------------------

int round_coord(double v)
{
    constexpr double kLimit = 1 << 27;  // far beyond any surface, far below overflow
    if (std::isnan(v))
        return 0;
    v = std::clamp(v, -kLimit, kLimit);
    return static_cast<int>(std::floor(v + 0.5));
}

bool beyond_guard(const double* xy, int count)
{
    // Written as a negated <= so that NaN, which fails each comparison, counts as beyond the guard
    // too.
    for (int i = 0; i < 2 * count; ++i)
        if (!(std::fabs(xy[i]) <= kGuard))
            return true;
    return false;
}

// Shortens the segment in place to its part inside the guard box. Returns false, with the points
// unchanged, if none of it lies inside or a coordinate isn't finite.
bool clip_segment_to_guard(double* x0, double* y0, double* x1, double* y1)
{
    if (!std::isfinite(*x0) || !std::isfinite(*y0) || !std::isfinite(*x1) || !std::isfinite(*y1))
        return false;
    // Liang-Barsky against -kGuard .. kGuard on both axes.
    double t0 = 0, t1 = 1;
    double dx = *x1 - *x0, dy = *y1 - *y0;
    // Each pair p, q is one side of the box: the point at t is inside it while t * p <= q.
    // Negative p means the segment enters across that side, positive that it leaves.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {*x0 + kGuard, kGuard - *x0, *y0 + kGuard, kGuard - *y0};
    for (int i = 0; i < 4; ++i) {
        // Parallel to this side: either wholly outside it, or not limited by it at all. This also
        // keeps the division below from dividing by zero.
        if (p[i] == 0) {
            if (q[i] < 0)
                return false;
            continue;
        }
        // For a level segment from x = 0 to twice kGuard, the right side gives t = kGuard / (2 *
        // kGuard) = 0.5, so t1 drops to 0.5 and the segment ends on the guard.
        double t = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, t);
        else
            t1 = std::min(t1, t);
        if (t0 > t1)
            return false;
    }
    // The start is copied first, because both new ends are computed from the old one.
    double sx = *x0, sy = *y0;
    *x0 = sx + t0 * dx;
    *y0 = sy + t0 * dy;
    *x1 = sx + t1 * dx;
    *y1 = sy + t1 * dy;
    return true;
}

// Cuts the polygon against one side after the other, each pass working on the output of the last.
// The result may have more points than the input, or none if it lies outside or holds a coordinate
// that isn't finite.
std::vector<double> clip_polygon_to_guard(const double* xy, int count)
{
    std::vector<double> poly(xy, xy + 2 * count);
    for (double v : poly)
        if (!std::isfinite(v))
            return {};
    // One edge of the guard box at a time: axis 0 or 1, keep v*sign <= kGuard.
    for (int edge = 0; edge < 4 && !poly.empty(); ++edge) {
        int axis = edge / 2;
        // Flipping the sign lets one comparison serve both sides of an axis: edge 0 keeps x <=
        // kGuard, and edge 1 keeps -x <= kGuard, that is x >= -kGuard.
        double sign = edge % 2 ? -1 : 1;
        auto inside = [&](size_t i) { return poly[2 * i + axis] * sign <= kGuard; };
        std::vector<double> out;
        size_t n = poly.size() / 2;
        for (size_t i = 0; i < n; ++i) {
            size_t j = (i + 1) % n;
            bool in_i = inside(i), in_j = inside(j);
            if (in_i)
                out.insert(out.end(), {poly[2 * i], poly[2 * i + 1]});
            // The edge from i to j crosses the side, so the crossing point is added. One end is
            // inside and the other outside, so a and b differ and the division is sound.
            if (in_i != in_j) {
                double a = poly[2 * i + axis] * sign, b = poly[2 * j + axis] * sign;
                double t = (kGuard - a) / (b - a);
                out.push_back(poly[2 * i] + t * (poly[2 * j] - poly[2 * i]));
                out.push_back(poly[2 * i + 1] + t * (poly[2 * j + 1] - poly[2 * i + 1]));
            }
        }
        poly = std::move(out);
    }
    return poly;
}

RECT normalized(RECT r)
{
    if (r.left > r.right)
        std::swap(r.left, r.right);
    if (r.top > r.bottom)
        std::swap(r.top, r.bottom);
    return r;
}

// The common part of two rectangles, whose right and bottom edges are exclusive: ones that merely
// touch have none. An empty result is always all zeros, so no inverted rectangle gets passed on.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.left >= r.right || r.top >= r.bottom)
        return RECT{0, 0, 0, 0};
    return r;
}

bool is_empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Keeps the red, green and blue bytes. The top byte of a COLORREF can carry palette flags, which
// aren't part of the colour.
COLORREF plain_color(COLORREF color) { return color & 0x00FFFFFF; }

void set_source_color(cairo_t* cr, COLORREF color)
{
    cairo_set_source_rgb(cr, GetRValue(color) / 255.0, GetGValue(color) / 255.0, GetBValue(color) / 255.0);
}

// ---- Display metrics and capabilities --------------------------------------------

void set_display_metrics(const DisplayMetrics& metrics)
{
    g_display = metrics;
    // Absurd resolutions would break the mapping-mode arithmetic.
    g_display.dpi_x = std::clamp(g_display.dpi_x, 1, 100000);
    g_display.dpi_y = std::clamp(g_display.dpi_y, 1, 100000);
    // Mapping modes read the resolution: refresh every screen DC.
    objects().for_each([](uint32_t value, const GdiObject&) {
        // DCs with capabilities of their own don't depend on the screen's resolution, and objects
        // that aren't DCs fail the lookup.
        if (DeviceContext* dc = lookup<DeviceContext>(value); dc && !dc->own_caps)
            update_transform(*dc);
    });
}

const DisplayMetrics& display_metrics() { return g_display; }

// What the DC reports as its device: its own capabilities, or a raster display built from the
// current screen metrics. The result is a copy, so it doesn't follow later changes.
DeviceCaps dc_caps(const DeviceContext& dc)
{
    if (dc.own_caps)
        return *dc.own_caps;
    DeviceCaps c;
    c.technology = DT_RASDISPLAY;
    // Assigns just the DisplayMetrics part of the capabilities; the technology set above stays.
    static_cast<DisplayMetrics&>(c) = g_display;
    return c;
}

// ---- Creation and deletion -------------------------------------------------------

HDC create_dc(cairo_surface_t* surface, POINT origin, RECT clip, HWND owner, std::optional<DeviceCaps> caps)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return 0;
    bool raster = false;
    if (cairo_surface_get_type(surface) == CAIRO_SURFACE_TYPE_IMAGE) {
        cairo_format_t format = cairo_image_surface_get_format(surface);
        // The pixel code addresses an image as 32-bit words with colour in the low 24 bits, which
        // holds for these two formats only.
        if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
            return 0;
        raster = true;
    }
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        // On failure cairo_create returns an error object rather than null, so there is something
        // to destroy, and the status has to be checked.
        cairo_destroy(cr);
        return 0;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);

    DeviceContext dc;
    // The DC takes its own reference, so the caller keeps, and must still release, the one it came
    // with.
    dc.surface = cairo_surface_reference(surface);
    dc.cr = cr;
    dc.raster = raster;
    dc.origin = origin;
    dc.surface_clip = normalized(clip);
    dc.owner = owner;
    dc.own_caps = caps;
    dc.state.pen = stock_object(BLACK_PEN);
    dc.state.brush = stock_object(WHITE_BRUSH);
    dc.state.font = stock_object(SYSTEM_FONT);
    // Comes after the origin and capabilities are set, since the mapping from logical units to
    // surface pixels depends on them.
    update_transform(dc);

    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(dc);
    uint32_t value = objects().add(std::move(obj));
    if (!value) {
        // The table is full; the DC itself went away with the failed add.
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
        return 0;
    }
    return make_handle<HDC>(value);
}

namespace {

// Releases the DC's references and nulls the pointers, so a second call does nothing. The surface
// itself lives on while someone else holds it.
void destroy_dc_resources(DeviceContext& dc)
{
    if (dc.cr)
        cairo_destroy(dc.cr);
    if (dc.surface)
        cairo_surface_destroy(dc.surface);
    dc.cr = nullptr;
    dc.surface = nullptr;
}

bool free_dc(uint32_t value)
{
    DeviceContext* dc = lookup<DeviceContext>(value);
    if (!dc)
        return false;
    // Runs while the DC is still in the table and its surface is alive, so the callback can still
    // look it up by its value.
    if (dc->on_delete)
        dc->on_delete(value);
    // Drawing that Cairo has held back must reach the surface before the DC lets go, since others
    // may go on using it.
    if (dc->surface)
        cairo_surface_flush(dc->surface);
    destroy_dc_resources(*dc);
    return objects().remove(value);
}

}  // namespace

// Points the DC at another surface, keeping its state. The new context is created before the old
// one goes, so on failure the DC still has a working surface.
bool replace_dc_surface(DeviceContext& dc, cairo_surface_t* surface)
{
    if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
        return false;
    cairo_t* cr = cairo_create(surface);
    if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
        cairo_destroy(cr);
        return false;
    }
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
    // The new context already holds a reference to its target, so even passing the DC's current
    // surface is fine: releasing the old reference can't free it.
    destroy_dc_resources(dc);
    dc.surface = cairo_surface_reference(surface);
    dc.cr = cr;
    return true;
}

// Passing no capabilities makes this a screen DC: it follows the display metrics, and DeleteDC
// refuses it, so it ends through delete_surface_dc.
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, RECT clip, HWND owner)
{
    if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return 0;
    return create_dc(surface, origin, clip, owner, std::nullopt);
}

void set_surface_clip(HDC hdc, RECT clip)
{
    // The cached clip needs no reset here: dc_clip compares the surface clip on its next call and
    // recomputes.
    if (DeviceContext* dc = get_dc(hdc))
        dc->surface_clip = normalized(clip);
}

// A borrowed pointer: no reference is added, so it holds only as long as the DC keeps this
// surface.
cairo_surface_t* dc_surface(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->surface : nullptr;
}

HWND dc_owner(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->owner : HWND(0);
}

BOOL delete_surface_dc(HDC hdc) { return free_dc(handle_value(hdc)) ? TRUE : FALSE; }

// ---- Cairo ------------------------------------------------------------------------

void begin_cairo(DeviceContext& dc, const RECT* clip)
{
    cairo_save(dc.cr);
    RECT c = clip ? *clip : effective_clip(dc);
    cairo_new_path(dc.cr);
    // Cairo draws a negative width or height in the opposite direction, so an inverted clip would
    // open an area instead of closing it; it is held at 0.
    cairo_rectangle(dc.cr, c.left, c.top, std::max(0L, long(c.right - c.left)),
                    std::max(0L, long(c.bottom - c.top)));
    cairo_clip(dc.cr);
    clip_cairo_to_region(dc, dc.cr, c);
    cairo_set_antialias(dc.cr, CAIRO_ANTIALIAS_NONE);
}

// Takes points in surface pixels and closes the outline itself, so the first point needn't be
// repeated.
void fill_polygon(DeviceContext& dc, const double* xy, int count, COLORREF color, const RECT* clip)
{
    if (count < 3)
        return;
    std::vector<double> cut;
    if (beyond_guard(xy, count)) {
        // Cutting can leave fewer than three points, or none, so the count is checked again before
        // the first point is read.
        cut = clip_polygon_to_guard(xy, count);
        count = int(cut.size() / 2);
        xy = cut.data();
        if (count < 3)
            return;
    }
    begin_cairo(dc, clip);
    cairo_move_to(dc.cr, xy[0], xy[1]);
    for (int i = 1; i < count; ++i)
        cairo_line_to(dc.cr, xy[2 * i], xy[2 * i + 1]);
    cairo_close_path(dc.cr);
    set_source_color(dc.cr, color);
    cairo_fill(dc.cr);
    cairo_restore(dc.cr);
}

// ---- Pixel writer ------------------------------------------------------------------

PixelWriter::PixelWriter(DeviceContext& dc, RECT clip) : dc_(dc), clip_(clip)
{
    if (!dc.raster || !dc.surface) {
        // An empty clip turns the later drawing calls into no-ops, so users needn't check whether
        // the DC has pixels.
        clip_ = RECT{0, 0, 0, 0};
        return;
    }
    // Cairo may hold back drawing, so it is flushed before the memory is read or written directly.
    cairo_surface_flush(dc.surface);
    data_ = cairo_image_surface_get_data(dc.surface);
    stride_ = cairo_image_surface_get_stride(dc.surface);
    RECT bounds{0, 0, cairo_image_surface_get_width(dc.surface), cairo_image_surface_get_height(dc.surface)};
    // Cutting the clip to the image is what keeps the row and column arithmetic below inside the
    // buffer.
    clip_ = intersect(clip_, bounds);
    if (!data_)
        clip_ = RECT{0, 0, 0, 0};
    region_ = dc_clip(dc).region;
}

// Tells Cairo which pixels changed underneath it. Until then it may work from stale contents, so a
// writer should be gone before Cairo draws on the surface again.
PixelWriter::~PixelWriter()
{
    if (data_ && !is_empty(dirty_))
        cairo_surface_mark_dirty_rectangle(dc_.surface, dirty_.left, dirty_.top, dirty_.right - dirty_.left,
                                           dirty_.bottom - dirty_.top);
}

// Grows one box around everything written. It may cover untouched pixels in between, which costs a
// little but misses nothing.
void PixelWriter::touch_rect(const RECT& r)
{
    if (is_empty(dirty_)) {
        dirty_ = r;
        return;
    }
    dirty_.left = std::min(dirty_.left, r.left);
    dirty_.top = std::min(dirty_.top, r.top);
    dirty_.right = std::max(dirty_.right, r.right);
    dirty_.bottom = std::max(dirty_.bottom, r.bottom);
}

// Writes n colours from (x, y) rightwards, with CLR_INVALID leaving a pixel as it is. The row
// check comes first, because the row's address is valid only inside the clip.
void PixelWriter::set_run(int x, int y, int n, const COLORREF* colors)
{
    if (y < clip_.top || y >= clip_.bottom || n <= 0)
        return;
    uint32_t* row = reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_);
    int first = std::max(x, int(clip_.left)), last = std::min(x + n, int(clip_.right));
    for (int i = first; i < last; ++i) {
        // Indexed from the unclipped start: with x = -3 and the clip at 0, the first pixel written
        // takes colors[3].
        COLORREF c = colors[i - x];
        if (c == CLR_INVALID || (region_ && !region_->contains(i, y)))
            continue;
        // Plain copying skips the raster operation, which would have to read the old pixel.
        row[i] = rop_ == R2_COPYPEN ? opaque_of(c) : apply_rop(rop_, opaque_of(c), row[i]);
    }
    if (first < last)
        touch_rect(RECT{first, y, last, y + 1});
}

// As set_run, but for pixels already in the surface's layout. There is no mark for a skipped
// pixel, and the source's top byte is replaced, so each one written is opaque.
void PixelWriter::set_pixels(int x, int y, int n, const uint32_t* pixels)
{
    if (y < clip_.top || y >= clip_.bottom || n <= 0)
        return;
    int first = std::max(x, int(clip_.left)), last = std::min(x + n, int(clip_.right));
    if (first >= last)
        return;
    uint32_t* row = reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_);
    auto copy = [&](int from, int to) {
        const uint32_t* src = pixels + (from - x);
        if (rop_ == R2_COPYPEN) {
            for (int i = from; i < to; ++i)
                row[i] = 0xFF000000u | (*src++ & kRgbMask);
            return;
        }
        for (int i = from; i < to; ++i)
            row[i] = apply_rop(rop_, 0xFF000000u | (*src++ & kRgbMask), row[i]);
    };
    if (!region_) {
        copy(first, last);
    } else {
        // The rectangles of the region's band that holds row y, left to right.
        const std::vector<RECT>& rects = region_->rects();
        // Bands are sorted from top to bottom, so a binary search finds the first one ending below
        // y. If it starts after y, the row falls in a gap of the region and the loop doesn't run.
        auto it = std::partition_point(rects.begin(), rects.end(), [&](const RECT& r) { return r.bottom <= y; });
        for (; it != rects.end() && it->top <= y && it->left < last; ++it) {
            int from = std::max(first, int(it->left)), to = std::min(last, int(it->right));
            if (from < to)
                copy(from, to);
        }
    }
    touch_rect(RECT{first, y, last, y + 1});
}

void PixelWriter::invert(int x, int y)
{
    if (!inside(x, y))
        return;
    // XOR on the colour bits only, so alpha stays as it was, and inverting twice brings the old
    // pixel back.
    reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_)[x] ^= 0x00FFFFFFu;
    touch(x, y);
}

// Does no clipping: fill passes rectangles already cut to the clip and the region, and a larger
// one would write outside the image.
void PixelWriter::fill_rows(const RECT& r, COLORREF color)
{
    uint32_t p = opaque_of(color);
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_);
        if (rop_ == R2_COPYPEN) {
            std::fill(row + r.left, row + r.right, p);
            continue;
        }
        for (int x = r.left; x < r.right; ++x)
            row[x] = apply_rop(rop_, p, row[x]);
    }
    touch_rect(r);
}

void PixelWriter::fill(RECT r, COLORREF color)
{
    r = intersect(r, clip_);
    if (is_empty(r))
        return;
    if (!region_) {
        fill_rows(r, color);
        return;
    }
    for (const RECT& part : region_->rects()) {
        // Sorted by top, so the rest of the region lies below r as well.
        if (part.top >= r.bottom)
            break;
        RECT piece = intersect(part, r);
        if (!is_empty(piece))
            fill_rows(piece, color);
    }
}

COLORREF PixelWriter::get(int x, int y) const
{
    if (!inside(x, y))
        return CLR_INVALID;
    uint32_t p = reinterpret_cast<const uint32_t*>(data_ + size_t(y) * stride_)[x];
    return colorref_of(p);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

// ---- The state stack ---------------------------------------------------------------

int WINAPI SaveDC(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return 0;
    if (dc->recorder)
        record_fields(*dc, EMR_SAVEDC);
    // Copying the state is cheap where clips are concerned: the regions are shared, and later clip
    // calls replace them instead of changing them.
    dc->saved.push_back(dc->state);
    return static_cast<int>(dc->saved.size());
}

// Goes back to a saved level and discards it along with those above, so a level can be restored
// once. A level that doesn't exist changes nothing.
BOOL WINAPI RestoreDC(HDC hdc, int nSavedDC)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return FALSE;
    int depth = static_cast<int>(dc->saved.size());
    // Positive: the level SaveDC returned; negative: counted back from the latest.
    int level = nSavedDC > 0 ? nSavedDC : depth + nSavedDC + 1;
    if (nSavedDC == 0 || level < 1 || level > depth)
        return FALSE;
    // Recorded as a relative level: with three saved and level 2 asked for, 2 - 3 - 1 = -2, the
    // second from the top.
    if (dc->recorder)
        record_fields(*dc, EMR_RESTOREDC, emr::Value{uint32_t(level - depth - 1)});
    dc->state = dc->saved[level - 1];
    dc->saved.resize(level - 1);
    // The transform is derived from the state, so it has to follow. The clip cache notices the
    // restored regions by itself.
    update_transform(*dc);
    return TRUE;
}

BOOL WINAPI DeleteDC(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    // DCs on the screen's surfaces (window and screen DCs) belong to the user layer
    // and go back through ReleaseDC; DeleteDC ends DCs with devices of their own.
    if (!dc || dc->owner || !dc->own_caps)
        return FALSE;
    // Comes before free_dc, as it needs the DC still whole.
    release_memory_dc(*dc);
    return free_dc(handle_value(hdc)) ? TRUE : FALSE;
}

int WINAPI GetDeviceCaps(HDC hdc, int nIndex)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return 0;
    DeviceCaps c = dc_caps(*dc);
    bool display = c.technology == DT_RASDISPLAY;
    switch (nIndex) {
    case DRIVERVERSION: return 0x0400;
    case TECHNOLOGY: return c.technology;
    case HORZSIZE: return c.width_mm;
    case VERTSIZE: return c.height_mm;
    case HORZRES: return c.width;
    case VERTRES: return c.height;
    case BITSPIXEL: return c.bits_per_pixel;
    case PLANES: return 1;
    case NUMBRUSHES: return -1;
    case NUMPENS: return -1;
    case NUMMARKERS: return 0;
    case NUMFONTS: return 0;
    // Eight bits give 1 << 8 = 256 colours; deeper devices report -1.
    case NUMCOLORS: return c.bits_per_pixel > 8 ? -1 : 1 << c.bits_per_pixel;
    case PDEVICESIZE: return 0;
    case CURVECAPS: return CC_NONE;
    case LINECAPS: return LC_POLYLINE | LC_WIDE | LC_STYLED | LC_INTERIORS;
    case POLYGONALCAPS: return PC_RECTANGLE | PC_INTERIORS;
    case TEXTCAPS: return TC_CR_ANY | TC_SA_DOUBLE | TC_UA_ABLE | TC_SO_ABLE;
    case CLIPCAPS: return CP_RECTANGLE;
    case RASTERCAPS:
        return RC_BITBLT | RC_BITMAP64 | RC_GDI20_OUTPUT | RC_DI_BITMAP | RC_DIBTODEV | RC_BIGFONT |
               RC_STRETCHBLT | RC_STRETCHDIB | (display ? 0 : RC_BANDING);
    case ASPECTX: return 36;
    case ASPECTY: return 36;
    // The diagonal of the two aspects above: the root of 36² + 36² is 50.9, rounded to 51.
    case ASPECTXY: return 51;
    case LOGPIXELSX: return c.dpi_x;
    case LOGPIXELSY: return c.dpi_y;
    case SIZEPALETTE: return 0;
    case NUMRESERVED: return 0;
    // The fourth byte of a 32-bit pixel holds no colour, so the answer stops at 24.
    case COLORRES: return c.bits_per_pixel >= 24 ? 24 : c.bits_per_pixel;
    // Displays have no physical page. Other devices without a page size of their own fall back to
    // the drawable width.
    case PHYSICALWIDTH: return display ? 0 : (c.physical_width ? c.physical_width : c.width);
    case PHYSICALHEIGHT: return display ? 0 : (c.physical_height ? c.physical_height : c.height);
    case PHYSICALOFFSETX: return display ? 0 : c.offset_x;
    case PHYSICALOFFSETY: return display ? 0 : c.offset_y;
    default: return 0;
    }
}

// ---- Attributes ------------------------------------------------------------------

COLORREF WINAPI SetTextColor(HDC hdc, COLORREF crColor)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->recorder)
        record_fields(*dc, EMR_SETTEXTCOLOR, emr::Value{crColor});
    COLORREF old = dc->state.text_color;
    dc->state.text_color = crColor;
    return old;
}

COLORREF WINAPI GetTextColor(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.text_color : CLR_INVALID;
}

COLORREF WINAPI SetBkColor(HDC hdc, COLORREF crColor)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return CLR_INVALID;
    if (dc->recorder)
        record_fields(*dc, EMR_SETBKCOLOR, emr::Value{crColor});
    COLORREF old = dc->state.bk_color;
    dc->state.bk_color = crColor;
    return old;
}

COLORREF WINAPI GetBkColor(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.bk_color : CLR_INVALID;
}

int WINAPI SetBkMode(HDC hdc, int iBkMode)
{
    DeviceContext* dc = get_dc(hdc);
    // Other modes are refused with 0 and the old one is kept, so the stored mode is either OPAQUE
    // or TRANSPARENT.
    if (!dc || (iBkMode != OPAQUE && iBkMode != TRANSPARENT))
        return 0;
    if (dc->recorder)
        record_fields(*dc, EMR_SETBKMODE, emr::Value{uint32_t(iBkMode)});
    int old = dc->state.bk_mode;
    dc->state.bk_mode = iBkMode;
    return old;
}

int WINAPI GetBkMode(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.bk_mode : 0;
}

UINT WINAPI SetTextAlign(HDC hdc, UINT fMode)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return GDI_ERROR;
    if (dc->recorder)
        record_fields(*dc, EMR_SETTEXTALIGN, emr::Value{fMode});
    UINT old = dc->state.text_align;
    // The three masks cover the other alignments too: TA_RIGHT is a bit of TA_CENTER, and
    // TA_BOTTOM one of TA_BASELINE. Flags beyond them are dropped from the state, though the
    // recorder above gets the value as passed.
    dc->state.text_align = fMode & (TA_UPDATECP | TA_CENTER | TA_BASELINE);
    return old;
}

UINT WINAPI GetTextAlign(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.text_align : GDI_ERROR;
}
