// Blits: BitBlt, StretchBlt, PatBlt, MaskBlt, AlphaBlend, TransparentBlt,
// StretchDIBits, SetDIBitsToDevice and the stretch mode, through one pixel loop.
//
// The loop visits the surface pixels whose centres lie inside the destination
// parallelogram, maps each centre back to a source position and reads the nearest
// source pixel. Shrinking along the axes, the stretch mode combines the source
// pixels a destination pixel covers: AND (BLACKONWHITE), OR (WHITEONBLACK), or
// their average (HALFTONE); COLORONCOLOR keeps the nearest.
#include "gdi/blit.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/brush_paint.h"
#include "gdi/dib.h"
#include "gdi/pixels.h"

namespace winplat::gdi {

namespace {

constexpr int kMaxFootprint = 32;  // source pixels combined along each axis, at most

// Positions beyond any source (or not a number) floor to -1, which no source holds.
int fast_floor(double v)
{
    // The negated test is what catches NaN, since every comparison with NaN is false. It also
    // keeps the conversion below within the range of int, outside which the result is undefined.
    if (!(v > -1e9 && v < 1e9))
        return -1;
    int i = int(v);
    // The conversion truncates towards zero, so negative fractions need one more step down: -0.3
    // converts to 0, which is above -0.3, and gives -1.
    return v < i ? i - 1 : i;
}

// Weighs one channel of both pixels by factors out of 255 and leaves the result in its own bit
// position, so that callers can join channels with OR. With 200 and 100 at factors 128 and 127 the
// sum is 38300, and adding 127 before the division gives 150.
uint32_t mix_channel(uint32_t s, uint32_t d, uint32_t shift, uint32_t src_factor, uint32_t dst_factor)
{
    uint32_t v = (((s >> shift) & 0xFF) * src_factor + ((d >> shift) & 0xFF) * dst_factor + 127) / 255;
    // The two factors can add up to more than 255 when the source has its own alpha, so the value
    // is capped before it could spill into the next channel.
    return std::min<uint32_t>(v, 255) << shift;
}

// AlphaBlend of one pixel; with AC_SRC_ALPHA the source is premultiplied.
uint32_t alpha_blend(uint32_t s, uint32_t d, const BLENDFUNCTION& f)
{
    // Without per-pixel alpha the constant alone sets both weights: 255 gives the source, 0 leaves
    // the destination colour as it was.
    uint32_t k = f.SourceConstantAlpha;
    if (!(f.AlphaFormat & AC_SRC_ALPHA))
        return mix_channel(s, d, 16, k, 255 - k) | mix_channel(s, d, 8, k, 255 - k) | mix_channel(s, d, 0, k, 255 - k);
    // The colour channels already carry the pixel's alpha, so they are scaled by the constant
    // only, while the destination gives way by the combined alpha. A pixel alpha of 128 with a
    // constant of 255 gives a = 128, so the destination keeps 127/255 of its colour.
    uint32_t a = ((s >> 24) * k + 127) / 255;
    return mix_channel(s, d, 16, k, 255 - a) | mix_channel(s, d, 8, k, 255 - a) | mix_channel(s, d, 0, k, 255 - a);
}

// The area of source that one destination pixel covers. It is the same for the whole blit, so
// run_blit works it out once; while inactive, the nearest source pixel is read instead.
struct Footprint {
    bool active = false;
    double half_x = 0, half_y = 0;  // half a destination pixel, in source pixels
};

// The source pixels whose centres one destination pixel covers, combined as the
// stretch mode says; each source pixel thus counts for one destination pixel.
bool sample_footprint(const BlitSource& src, double fx, double fy, const Footprint& fp, int mode, uint32_t* out)
{
    // Pixel i has its centre at i + 0.5 and belongs to the half-open span from fx - half_x to fx +
    // half_x. For fx = 3 and half_x = 1 this gives x0 = 2 and x1 = 4, so pixels 2 and 3.
    // Neighbouring spans share no pixel because the upper end is excluded.
    int x0 = std::max(0, int(std::ceil(fx - fp.half_x - 0.5)));
    int x1 = std::min(src.width, int(std::ceil(fx + fp.half_x - 0.5)));
    int y0 = std::max(0, int(std::ceil(fy - fp.half_y - 0.5)));
    int y1 = std::min(src.height, int(std::ceil(fy + fp.half_y - 0.5)));
    // The cap counts from the first covered pixel, so beyond a 32 to 1 reduction the remaining
    // pixels of the span do not contribute. It bounds the work for each destination pixel to 32 x
    // 32 reads.
    x1 = std::min(x1, x0 + kMaxFootprint);
    y1 = std::min(y1, y0 + kMaxFootprint);
    // All ones and zero are the neutral starting values of AND and OR, so the first pixel read
    // passes through unchanged.
    uint32_t and_v = ~0u, or_v = 0;
    uint64_t sum[4] = {};
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // The presence table has one entry per pixel with no row padding, so it is indexed by
            // width, whereas the pixels are indexed by stride.
            if (src.present && !src.present[size_t(y) * size_t(src.width) + size_t(x)])
                continue;
            uint32_t p = src.pixels[size_t(y) * src.stride + size_t(x)];
            and_v &= p;
            or_v |= p;
            for (int c = 0; c < 4; ++c)
                sum[c] += (p >> (8 * c)) & 0xFF;
            ++n;
        }
    // Nothing was covered, because the span lies outside the source or holds only absent pixels.
    // The caller then leaves the destination pixel alone, and the average below never divides by
    // zero.
    if (!n)
        return false;
    if (mode == BLACKONWHITE)
        *out = and_v;
    else if (mode == WHITEONBLACK)
        *out = or_v;
    else {
        // Each byte is averaged on its own, rounded to nearest by adding half the count: 10 and 13
        // give (23 + 1) / 2 = 12.
        uint32_t v = 0;
        for (int c = 0; c < 4; ++c)
            v |= uint32_t((sum[c] + uint64_t(n) / 2) / uint64_t(n)) << (8 * c);
        *out = v;
    }
    return true;
}

// A DC's pixels as a blit source; copy receives them when the DC is also the
// destination, so that overlapping blits read what was there before.
bool dc_source(DeviceContext& src, const DeviceContext& dst, std::vector<uint32_t>* copy, BlitSource* out)
{
    // A DC with no raster or surface has no pixels to read, and the blit that asked for them
    // fails.
    if (!src.raster || !src.surface)
        return false;
    // A DIB section's bits may have been written directly by the program, so they are brought into
    // the surface before its pixels are read.
    if (BitmapObj* bm = dc_bitmap(src))
        bitmap_pull_bits(*bm);
    // Cairo requires a flush before the image data is accessed directly, so that pending drawing
    // has reached memory.
    cairo_surface_flush(src.surface);
    out->width = cairo_image_surface_get_width(src.surface);
    out->height = cairo_image_surface_get_height(src.surface);
    // Cairo reports the stride in bytes; blit sources count it in 32-bit pixels.
    out->stride = size_t(cairo_image_surface_get_stride(src.surface)) / 4;
    out->pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(src.surface));
    if (!out->pixels)
        return false;
    // The test compares surfaces, not DC handles, so two DCs sharing a surface are covered too.
    // The source then points into the caller's vector, which must stay alive and unchanged until
    // the blit is done.
    if (src.surface == dst.surface) {
        copy->assign(out->pixels, out->pixels + out->stride * size_t(out->height));
        out->pixels = copy->data();
    }
    out->mono = dc_is_mono(src);
    out->bk_color = src.state.bk_color;
    return true;
}

// A source extent that is negative starts one pixel on, as a destination does.
void mirrored_source_start(double* sx, double* sy, double sw, double sh)
{
    // With start 9 and extent -10 the span becomes 10 down to 0, which covers pixels 9 to 0.
    // Without the step it would run from 9 to -1 and lose pixel 9. A null sy leaves the vertical
    // start as it is.
    if (sw < 0)
        *sx += 1;
    if (sy && sh < 0)
        *sy += 1;
}

// A logical source rectangle of a DC in its surface pixels.
void source_rect(const DeviceContext& src, int x, int y, int w, int h, double* sx, double* sy, double* sw, double* sh)
{
    double x1, y1;
    src.to_device.apply(x, y, sx, sy);
    // The extent is the difference of two transformed corners, so it carries the source DC's scale
    // and sign. The sums are made in double, where large coordinates cannot overflow int.
    src.to_device.apply(double(x) + w, double(y) + h, &x1, &y1);
    *sw = x1 - *sx;
    *sh = y1 - *sy;
    mirrored_source_start(sx, sy, *sw, *sh);
}

// AlphaBlend and TransparentBlt read only pixels inside the source.
bool source_inside(const BlitSource& src, double sx, double sy, double sw, double sh)
{
    // Extents can be negative under a mirroring transform, so the ends are put in order before
    // they are compared with the source size.
    double x0 = std::min(sx, sx + sw), x1 = std::max(sx, sx + sw);
    double y0 = std::min(sy, sy + sh), y1 = std::max(sy, sy + sh);
    return x0 >= 0 && y0 >= 0 && x1 <= src.width && y1 <= src.height;
}

// A source DC's transform to its surface pixels, for the blit records.
Affine source_xform(const DeviceContext* src)
{
    Affine a = src ? src->to_device : Affine{};
    // The DC's origin offset is taken out of the translation, so the record holds the transform
    // without it. With no source DC a default transform is returned.
    a.dx -= src ? src->origin.x : 0;
    a.dy -= src ? src->origin.y : 0;
    return a;
}

// Shared path of the blits that read from a DC: check the handles and source, record, then draw. A
// blit refused by the checks is therefore neither recorded nor drawn. Without a needed source the
// source handle is not even looked up, and the source rectangle stays zero.
BOOL blit_from_dc(HDC hdc_dest, int x, int y, int w, int h, HDC hdc_src, int xs, int ys, int ws, int hs,
                  const BlitRule& rule, bool needs_source)
{
    DeviceContext* dst = get_dc(hdc_dest);
    if (!dst)
        return FALSE;
    BlitSource source;
    std::vector<uint32_t> copy;
    double sx = 0, sy = 0, sw = 0, sh = 0;
    DeviceContext* src = needs_source ? get_dc(hdc_src) : nullptr;
    if (needs_source) {
        if (!src || !dc_source(*src, *dst, &copy, &source))
            return FALSE;
        // The rectangle is converted to surface pixels first, because the bounds check compares it
        // with the surface size. Raster operations skip that check; run_blit passes over their
        // positions outside the source.
        source_rect(*src, xs, ys, ws, hs, &sx, &sy, &sw, &sh);
        if (rule.mode != BlitMode::Rop && !source_inside(source, sx, sy, sw, sh))
            return FALSE;
    }
    // The record takes the caller's logical coordinates, not the transformed ones. Its operation
    // word holds the raster operation, the four bytes of the BLENDFUNCTION or the transparent
    // colour, depending on the mode.
    if (dst->recorder) {
        RecordedSource from;
        from.pixels = src ? &source : nullptr;
        from.xform = source_xform(src);
        from.bk = src ? src->state.bk_color : 0;
        from.mask = rule.mask;
        from.mask_x = rule.mask_x;
        from.mask_y = rule.mask_y;
        DWORD type = EMR_STRETCHBLT, op = rule.rop;
        if (rule.mode == BlitMode::Alpha) {
            type = EMR_ALPHABLEND;
            std::memcpy(&op, &rule.blend, sizeof(op));
        } else if (rule.mode == BlitMode::Transparent) {
            type = EMR_TRANSPARENTBLT;
            op = rule.transparent;
        }
        record_blit(*dst, type, x, y, w, h, op, from, xs, ys, ws, hs);
    }
    run_blit(*dst, logical_area(*dst, x, y, w, h), needs_source ? &source : nullptr, sx, sy, sw, sh, rule);
    return TRUE;
}

// Copies the header and colour table, so a caller can change the copy without touching the
// program's BITMAPINFO. An unusable header, reported as size 0, gives an empty vector.
std::vector<uint8_t> info_bytes(const BITMAPINFO* info, UINT usage)
{
    size_t n = dib_info_size(info, usage);
    const uint8_t* p = reinterpret_cast<const uint8_t*>(info);
    return n ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>{};
}

}  // namespace

// The result only borrows the DIB's memory, so the DecodedDib must outlive the blit. Decoded rows
// have no padding, hence a stride equal to the width.
BlitSource source_of(const DecodedDib& dib)
{
    BlitSource s;
    s.pixels = dib.pixels.data();
    s.stride = size_t(dib.width);
    s.width = dib.width;
    s.height = dib.height;
    s.present = dib.present.empty() ? nullptr : dib.present.data();
    return s;
}

// The code is a truth table indexed by 4 x pattern + 2 x source + destination. Shifting by 2 lines
// up entries that differ only in the source bit, and any difference means the source matters. 0xCC
// leaves 0x33 after the mask, so it reads the source; 0xF0 leaves 0.
bool rop_uses_source(DWORD rop)
{
    uint8_t code = uint8_t(rop >> 16);
    return ((code >> 2) ^ code) & 0x33;
}

// The same comparison for the pattern, whose entries lie four bits apart: 0xF0 leaves 0x0F, while
// 0xCC leaves 0.
bool rop_uses_pattern(DWORD rop)
{
    uint8_t code = uint8_t(rop >> 16);
    return ((code >> 4) ^ code) & 0x0F;
}

// Works on all 32 bits at once, so operations that invert also set the top byte; run_blit masks it
// off afterwards.
uint32_t apply_rop3(uint8_t code, uint32_t p, uint32_t s, uint32_t d)
{
    switch (code) {
    case 0xCC: return s;       // SRCCOPY
    case 0xEE: return s | d;   // SRCPAINT
    case 0x88: return s & d;   // SRCAND
    case 0x66: return s ^ d;   // SRCINVERT
    case 0xF0: return p;       // PATCOPY
    case 0x5A: return p ^ d;   // PATINVERT
    case 0x55: return ~d;      // DSTINVERT
    case 0x33: return ~s;      // NOTSRCCOPY
    case 0x00: return 0;       // BLACKNESS
    case 0xFF: return ~0u;     // WHITENESS
    default: break;
    }
    // Bit i of the code is the result for pattern bit i>>2, source bit i>>1 & 1 and
    // destination bit i & 1.
    uint32_t r = 0;
    // Each set bit adds the positions where pattern, source and destination have that combination.
    // 0xB8 has bits 3, 4, 5 and 7 set, which together give the destination where the source is 1
    // and the pattern where it is 0.
    for (int i = 0; i < 8; ++i)
        if ((code >> i) & 1)
            r |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    return r;
}

// The rectangle becomes an origin with two edge vectors in device pixels, so a rotating or
// shearing transform needs no special case in run_blit.
BlitArea logical_area(const DeviceContext& dc, int x, int y, int w, int h)
{
    BlitArea a;
    double x1, y1, x2, y2;
    dc.to_device.apply(x, y, &a.x, &a.y);
    dc.to_device.apply(double(x) + w, y, &x1, &y1);
    dc.to_device.apply(x, double(y) + h, &x2, &y2);
    a.ux = x1 - a.x;
    a.uy = y1 - a.y;
    a.vx = x2 - a.x;
    a.vy = y2 - a.y;
    // A mirrored extent covers the pixels from its far end up to and including its
    // start: the edge moves one pixel on.
    if (a.uy == 0 && a.vx == 0) {
        // With an unscaled transform, x = 4 and w = -3 give a start of 5 and an edge of -3, which
        // covers pixels 2, 3 and 4.
        if (a.ux < 0)
            a.x += 1;
        if (a.vy < 0)
            a.y += 1;
    }
    return a;
}

namespace {

// What the loop found for one destination pixel, before the destination is read:
// the raster operation's code, pattern and source (or the source alone, for
// AlphaBlend and TransparentBlt).
struct Shade {
    uint8_t code = 0;
    uint32_t pattern = 0;
    uint32_t source = 0;
};

uint32_t combine(const BlitRule& rule, const Shade& sh, uint32_t d)
{
    switch (rule.mode) {
    case BlitMode::Alpha: return alpha_blend(sh.source, d, rule.blend);
    case BlitMode::Transparent: return sh.source;
    default: return apply_rop3(sh.code, sh.pattern, sh.source, d);
    }
}

// The results go straight into the pixels of an image surface, one run a row.
class RasterSink {
public:
    RasterSink(DeviceContext& dc, const RECT& box, const RECT& clip, const BlitRule& rule, bool reads_dest)
        : out_(dc, clip), rule_(rule), reads_dest_(reads_dest), left_(box.left), run_(size_t(box.right - box.left))
    {
    }
    void begin_row() { std::fill(run_.begin(), run_.end(), CLR_INVALID); }
    bool inside(int px, int py) const { return out_.inside(px, py); }
    // Only for pixels that inside() accepted.
    void put(int px, int py, const Shade& sh)
    {
        uint32_t d = reads_dest_ ? out_.pixel(px, py) & kRgbMask : 0;
        run_[size_t(px - left_)] = colorref_of(combine(rule_, sh, d) & kRgbMask);
    }
    // A source pixel copied as it is (the run's own write checks the clip).
    void put_copy(int px, int, uint32_t s) { run_[size_t(px - left_)] = colorref_of(s & kRgbMask); }
    void end_row(int py) { out_.set_run(left_, py, int(run_.size()), run_.data()); }
    // Source pixels copied as they are into row py from px on, pixel i from source
    // column column_of[i]; a whole row in place of begin_row, puts and end_row.
    void copy_row(int px, int py, int n, const int* column_of, const uint32_t* source_row)
    {
        copied_.resize(size_t(n));
        for (int i = 0; i < n; ++i)
            copied_[size_t(i)] = source_row[column_of[i]];
        out_.set_pixels(px, py, n, copied_.data());
    }

private:
    PixelWriter out_;
    const BlitRule& rule_;
    bool reads_dest_;
    int left_;
    std::vector<COLORREF> run_;
    std::vector<uint32_t> copied_;  // the row copy_row writes
};

// A vector surface (a printed page, PDF, SVG) has no pixels to read back. The blit
// is worked out at device resolution into images that are then painted over the
// page: where the result does not depend on the destination, as it is; where it
// does, as the blend that gives the operation's result on black and white
// destinations (AND multiplies, OR lightens, XOR is the difference); any other
// operation as it would come out on white paper.
class VectorSink {
public:
    VectorSink(DeviceContext& dc, const RECT& box, const BlitRule& rule) : dc_(dc), box_(box), rule_(rule)
    {
        const cairo_operator_t ops[kKinds] = {CAIRO_OPERATOR_OVER, CAIRO_OPERATOR_MULTIPLY, CAIRO_OPERATOR_LIGHTEN,
                                              CAIRO_OPERATOR_DIFFERENCE};
        for (int k = 0; k < kKinds; ++k)
            layers_[k].op = ops[k];
        band_rows_ = std::max(1, kBandPixels / std::max(1, int(box.right - box.left)));
        band_ = RECT{box.left, box.top, box.right, box.top};
    }
    ~VectorSink() { flush(); }
    VectorSink(const VectorSink&) = delete;
    VectorSink& operator=(const VectorSink&) = delete;

    void begin_row() {}
    bool inside(int x, int y) const { return !region_ || region_->contains(x, y); }  // box is inside the clip box
    void put(int px, int py, const Shade& sh)
    {
        if (rule_.mode == BlitMode::Alpha) {
            set(Over, px, py, premultiplied(sh.source));
            return;
        }
        if (rule_.mode == BlitMode::Transparent) {
            set(Over, px, py, 0xFF000000u | (sh.source & kRgbMask));
            return;
        }
        uint32_t on_black = combine(rule_, sh, 0) & kRgbMask, on_white = combine(rule_, sh, kRgbMask) & kRgbMask;
        if (on_black == on_white)
            set(Over, px, py, 0xFF000000u | on_black);
        else if (on_black == 0)
            set(Multiply, px, py, 0xFF000000u | on_white);
        else if (on_white == kRgbMask)
            set(Lighten, px, py, 0xFF000000u | on_black);
        else if ((on_black ^ on_white) == kRgbMask)
            set(Difference, px, py, 0xFF000000u | on_black);
        else
            set(Over, px, py, 0xFF000000u | on_white);
    }
    void put_copy(int px, int py, uint32_t s)
    {
        if (inside(px, py))
            set(Over, px, py, 0xFF000000u | (s & kRgbMask));
    }
    void end_row(int) {}
    void copy_row(int px, int py, int n, const int* column_of, const uint32_t* source_row)
    {
        for (int i = 0; i < n; ++i)
            put_copy(px + i, py, source_row[column_of[i]]);
    }

private:
    enum Kind { Over, Multiply, Lighten, Difference, kKinds };
    // A large blit is painted in bands of rows, each an image of at most this many pixels.
    static constexpr int kBandPixels = 1 << 22;
    // Pixels set in one row, from x0 up to x1.
    struct Run {
        int y, x0, x1;
    };
    struct Layer {
        cairo_operator_t op = CAIRO_OPERATOR_OVER;
        cairo_surface_t* surface = nullptr;
        std::vector<Run> runs;     // row by row, left to right
        Run open{0, 0, 0};         // the run being extended
        std::vector<uint8_t> set;  // per pixel of the image: whether the blit set it
    };

    // Paints the band's layers over the page and drops them.
    void flush()
    {
        for (Layer& l : layers_) {
            if (!l.surface)
                continue;
            end_run(l);
            fill_holes(l);
            cairo_surface_mark_dirty(l.surface);
            // Only the pixels the blit set, which lie inside the DC's clip, filled as
            // a path with no clip: Cairo's PDF pages lose a blend drawn through a
            // clip narrower than its image after another of the same blend.
            cairo_save(dc_.cr);
            cairo_reset_clip(dc_.cr);
            cairo_set_antialias(dc_.cr, CAIRO_ANTIALIAS_NONE);
            cairo_new_path(dc_.cr);
            add_runs_path(l.runs);
            cairo_set_operator(dc_.cr, l.op);
            cairo_set_source_surface(dc_.cr, l.surface, band_.left - 1, band_.top - 1);
            cairo_pattern_set_filter(cairo_get_source(dc_.cr), CAIRO_FILTER_NEAREST);
            cairo_fill(dc_.cr);
            cairo_restore(dc_.cr);
            cairo_surface_destroy(l.surface);
            l.surface = nullptr;
            l.runs.clear();
            l.set.clear();
        }
    }

    // Pixels left out next to pixels set take their colour: a viewer that samples an
    // image between pixels then blends a set pixel only with its own colour.
    void fill_holes(Layer& l) const
    {
        int w = band_.right - band_.left + 2, h = band_.bottom - band_.top + 2;
        unsigned char* data = cairo_image_surface_get_data(l.surface);
        size_t stride = size_t(cairo_image_surface_get_stride(l.surface));
        auto pixel = [&](int x, int y) -> uint32_t& { return reinterpret_cast<uint32_t*>(data + size_t(y) * stride)[x]; };
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (l.set[size_t(y) * size_t(w) + size_t(x)])
                    continue;
                for (int n = 0; n < 8; ++n) {
                    static const int dx[8] = {-1, 1, 0, 0, -1, 1, -1, 1}, dy[8] = {0, 0, -1, 1, -1, -1, 1, 1};
                    int nx = x + dx[n], ny = y + dy[n];
                    if (nx >= 0 && ny >= 0 && nx < w && ny < h && l.set[size_t(ny) * size_t(w) + size_t(nx)]) {
                        pixel(x, y) = pixel(nx, ny);
                        break;
                    }
                }
            }
    }

    static void end_run(Layer& l)
    {
        if (l.open.x1 > l.open.x0)
            l.runs.push_back(l.open);
        l.open = Run{0, 0, 0};
    }

    // The runs as rectangles, each run joined with the same run of the rows below.
    void add_runs_path(const std::vector<Run>& runs) const
    {
        struct Open {
            int x0, x1, top;
        };
        std::vector<Open> open, next;
        auto close = [&](const Open& o, int bottom) {
            cairo_rectangle(dc_.cr, o.x0, o.top, o.x1 - o.x0, bottom - o.top);
        };
        int row = 0;
        size_t i = 0;
        while (i < runs.size()) {
            int y = runs[i].y;
            bool continues = i > 0 && y == row + 1;
            next.clear();
            size_t k = 0;
            for (; i < runs.size() && runs[i].y == y; ++i) {
                const Run& r = runs[i];
                if (continues) {
                    while (k < open.size() && open[k].x0 < r.x0)
                        close(open[k++], row + 1);
                    if (k < open.size() && open[k].x0 == r.x0 && open[k].x1 == r.x1) {
                        next.push_back(open[k++]);
                        continue;
                    }
                }
                next.push_back(Open{r.x0, r.x1, y});
            }
            for (; k < open.size(); ++k)
                close(open[k], row + 1);
            open.swap(next);
            row = y;
        }
        for (const Open& o : open)
            close(o, row + 1);
    }

    // AlphaBlend's source over the page: its alpha scaled by the constant alpha,
    // premultiplied as Cairo's images are.
    uint32_t premultiplied(uint32_t s) const
    {
        uint32_t k = rule_.blend.SourceConstantAlpha;
        uint32_t a = rule_.blend.AlphaFormat & AC_SRC_ALPHA ? ((s >> 24) * k + 127) / 255 : k;
        uint32_t colour_k = rule_.blend.AlphaFormat & AC_SRC_ALPHA ? k : a;  // a premultiplied source scales by k
        uint32_t v = a << 24;
        for (int shift = 0; shift < 24; shift += 8)
            v |= std::min<uint32_t>(a, (((s >> shift) & 0xFF) * colour_k + 127) / 255) << shift;
        return v;
    }

    void set(Kind kind, int px, int py, uint32_t argb)
    {
        if (py >= band_.bottom) {
            flush();
            band_.top = py;
            band_.bottom = std::min<int>(box_.bottom, py + band_rows_);
        }
        Layer& l = layers_[kind];
        // A pixel more all round, filled from the edge, for the same reason.
        int w = band_.right - band_.left + 2, h = band_.bottom - band_.top + 2;
        if (!l.surface) {
            // Only AlphaBlend's pixels are partly transparent.
            cairo_format_t format = rule_.mode == BlitMode::Alpha ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
            l.surface = cairo_image_surface_create(format, w, h);
            if (cairo_surface_status(l.surface) != CAIRO_STATUS_SUCCESS) {
                cairo_surface_destroy(l.surface);
                l.surface = nullptr;
                return;
            }
            cairo_surface_flush(l.surface);
            l.set.assign(size_t(w) * size_t(h), 0);
        }
        int x = px - band_.left + 1, y = py - band_.top + 1;
        l.set[size_t(y) * size_t(w) + size_t(x)] = 1;
        unsigned char* row = cairo_image_surface_get_data(l.surface) +
                             size_t(y) * size_t(cairo_image_surface_get_stride(l.surface));
        reinterpret_cast<uint32_t*>(row)[x] = argb;
        if (l.open.y == py && l.open.x1 == px && l.open.x1 > l.open.x0) {
            ++l.open.x1;
        } else {
            end_run(l);
            l.open = Run{py, px, px + 1};
        }
    }

    DeviceContext& dc_;
    RECT box_;
    const BlitRule& rule_;
    std::shared_ptr<const Region> region_ = dc_clip(dc_).region;
    int band_rows_ = 1;
    RECT band_;  // the rows the layers hold now
    Layer layers_[kKinds];
};

// The pixel loop: each surface pixel of box inside the area, its source pixel (or
// the pixels it covers) and pattern, handed to the sink that writes the result.
template <class Sink>
void blit_pixels(DeviceContext& dc, const BlitArea& area, const BlitSource* src, double sx, double sy, double sw,
                 double sh, const BlitRule& rule, const RECT& box, Sink& sink)
{
    double det = area.ux * area.vy - area.uy * area.vx;
    bool mono_dest = dc_is_mono(dc);
    uint32_t fg = rgb_of(resolve_color(dc, dc.state.text_color)), bg = rgb_of(resolve_color(dc, dc.state.bk_color));
    uint8_t fore = uint8_t(rule.rop >> 16);
    uint8_t back = rule.mask ? uint8_t(rule.rop >> 24) : fore;
    bool pattern = rule.mode == BlitMode::Rop &&
                   (rop_uses_pattern(rule.rop) || (rule.mask && rop_uses_pattern(DWORD(back) << 16)));
    BrushPaint brush(dc, dc.state.brush);
    if (pattern && brush.none())
        return;  // a null brush paints nothing

    Footprint fp;
    bool axis = std::fabs(area.uy) < 1e-9 && std::fabs(area.vx) < 1e-9;
    if (src && rule.mode == BlitMode::Rop && dc.state.stretch_mode != COLORONCOLOR && axis &&
        (std::fabs(sw) > std::fabs(area.ux) + 1e-9 || std::fabs(sh) > std::fabs(area.vy) + 1e-9)) {
        fp.active = true;
        fp.half_x = std::max(0.5, std::fabs(sw / area.ux) / 2);
        fp.half_y = std::max(0.5, std::fabs(sh / area.vy) / 2);
    }
    int mask_w = 0, mask_h = 0;
    if (rule.mask) {
        mask_w = int(std::lround(std::fabs(sw)));
        mask_h = int(std::lround(std::fabs(sh)));
    }

    // u and v (the position in the source rectangle, 0 to 1) change linearly along a row.
    double du = area.vy / det, dv = -area.uy / det;
    // Along the axes each column has one source column and each row one source row:
    // found once, as the nearest source pixel (-1: none).
    std::vector<int> column_of;
    if (axis && src && !fp.active) {
        column_of.resize(size_t(box.right - box.left));
        for (int px = box.left; px < box.right; ++px) {
            double u = (px + 0.5 - area.x) / area.ux;
            int ix = fast_floor(sx + u * sw);
            column_of[size_t(px - box.left)] = u < 0 || u >= 1 || ix < 0 || ix >= src->width ? -1 : ix;
        }
    }
    // A plain copy along the axes takes each pixel from its source column as it is.
    bool plain_copy = !column_of.empty() && rule.mode == BlitMode::Rop && !rule.mask && fore == 0xCC &&
                      !src->present && !src->mono && !mono_dest;
    // The columns that have a source pixel, first to last: a whole run of them is
    // copied a row at a time.
    int first_column = 0, last_column = 0;
    if (plain_copy) {
        auto has_source = [](int ix) { return ix >= 0; };
        auto first = std::find_if(column_of.begin(), column_of.end(), has_source);
        auto last = std::find_if(column_of.rbegin(), column_of.rend(), has_source).base();
        if (first < last && std::all_of(first, last, has_source)) {
            first_column = int(first - column_of.begin());
            last_column = int(last - column_of.begin());
        }
    }
    if (plain_copy && first_column < last_column) {
        // Each row has one source row, found from v at the row's first pixel centre.
        double cx0 = box.left + 0.5 - area.x;
        for (int py = box.top; py < box.bottom; ++py) {
            double cy = py + 0.5 - area.y;
            double v = (area.ux * cy - area.uy * cx0) / det;
            int iy = fast_floor(sy + v * sh);
            if (v < 0 || v >= 1 || iy < 0 || iy >= src->height)
                continue;
            sink.copy_row(box.left + first_column, py, last_column - first_column, column_of.data() + first_column,
                          src->pixels + size_t(iy) * src->stride);
        }
        return;
    }
    for (int py = box.top; py < box.bottom; ++py) {
        sink.begin_row();
        double cx0 = box.left + 0.5 - area.x, cy = py + 0.5 - area.y;
        double u0 = (cx0 * area.vy - cy * area.vx) / det;
        double v0 = (area.ux * cy - area.uy * cx0) / det;
        int row_iy = -1;
        if (!column_of.empty()) {
            row_iy = fast_floor(sy + v0 * sh);
            if (v0 < 0 || v0 >= 1 || row_iy < 0 || row_iy >= src->height)
                continue;
        }
        if (plain_copy) {
            const uint32_t* source_row = src->pixels + size_t(row_iy) * src->stride;
            for (int px = box.left; px < box.right; ++px)
                if (int ix = column_of[size_t(px - box.left)]; ix >= 0)
                    sink.put_copy(px, py, source_row[ix]);
            sink.end_row(py);
            continue;
        }
        bool mapped = !column_of.empty();
        for (int px = box.left; px < box.right; ++px) {
            double u = 0, v = 0;
            if (!mapped || rule.mask) {
                double k = px - box.left;
                u = u0 + k * du;
                v = v0 + k * dv;
            }
            int ix = -1, iy = row_iy;
            double fx = 0, fy = 0;
            if (mapped) {
                ix = column_of[size_t(px - box.left)];
                if (ix < 0)
                    continue;
            } else if (u < 0 || u >= 1 || v < 0 || v >= 1) {
                continue;
            }
            if (!sink.inside(px, py))
                continue;
            Shade shade;
            uint32_t& s = shade.source;
            if (src) {
                if (!mapped) {
                    fx = sx + u * sw;
                    fy = sy + v * sh;
                    ix = fast_floor(fx);
                    iy = fast_floor(fy);
                }
                if (ix < 0 || iy < 0 || ix >= src->width || iy >= src->height)
                    continue;
                if (fp.active) {
                    if (!sample_footprint(*src, fx, fy, fp, dc.state.stretch_mode, &s))
                        continue;
                } else {
                    if (src->present && !src->present[size_t(iy) * size_t(src->width) + size_t(ix)])
                        continue;
                    s = src->pixels[size_t(iy) * src->stride + size_t(ix)];
                }
                if (rule.mode == BlitMode::Transparent && (s & kRgbMask) == rgb_of(rule.transparent))
                    continue;
                if (rule.mode == BlitMode::Rop) {
                    if (src->mono && !mono_dest)
                        s = is_light(s) ? bg : fg;
                    else if (!src->mono && mono_dest)
                        s = (s & kRgbMask) == rgb_of(src->bk_color) ? kRgbMask : 0;
                }
            }
            if (rule.mode == BlitMode::Rop) {
                shade.code = fore;
                if (rule.mask) {
                    long mx = long(rule.mask_x) + long(std::floor(u * mask_w));
                    long my = long(rule.mask_y) + long(std::floor(v * mask_h));
                    bool on = mx >= 0 && my >= 0 && mx < rule.mask->width && my < rule.mask->height &&
                              is_light(rule.mask->pixels[size_t(my) * rule.mask->stride + size_t(mx)]);
                    shade.code = on ? fore : back;
                }
                shade.pattern = pattern ? rgb_of(brush.at(px, py)) : 0;
                if (mono_dest && pattern)
                    shade.pattern = is_light(shade.pattern) ? kRgbMask : 0;
            }
            sink.put(px, py, shade);
        }
        sink.end_row(py);
    }
}

}  // namespace

void run_blit(DeviceContext& dc, const BlitArea& area, const BlitSource* src, double sx, double sy, double sw,
              double sh, const BlitRule& rule)
{
    double det = area.ux * area.vy - area.uy * area.vx;
    if (!(std::fabs(det) > 1e-9) || !std::isfinite(det) || !dc.surface)
        return;
    if (src && (!src->pixels || src->width <= 0 || src->height <= 0))
        return;
    double xs[4] = {area.x, area.x + area.ux, area.x + area.vx, area.x + area.ux + area.vx};
    double ys[4] = {area.y, area.y + area.uy, area.y + area.vy, area.y + area.uy + area.vy};
    for (int i = 0; i < 4; ++i) {
        xs[i] = std::clamp(xs[i], -kGuard, kGuard);
        ys[i] = std::clamp(ys[i], -kGuard, kGuard);
    }
    RECT box{int(std::floor(*std::min_element(xs, xs + 4))), int(std::floor(*std::min_element(ys, ys + 4))),
             int(std::ceil(*std::max_element(xs, xs + 4))), int(std::ceil(*std::max_element(ys, ys + 4)))};
    RECT clip = effective_clip(dc);
    box = intersect(box, clip);
    if (is_empty(box))
        return;

    BitmapObj* target = dc_bitmap(dc);
    if (target)
        bitmap_pull_bits(*target);
    uint8_t fore = uint8_t(rule.rop >> 16);
    // The destination reads only for operations that depend on it.
    bool reads_dest = rule.mode != BlitMode::Rop || rule.mask || (((fore >> 1) ^ fore) & 0x55);
    if (dc.raster) {
        RasterSink sink(dc, box, clip, rule, reads_dest);
        blit_pixels(dc, area, src, sx, sy, sw, sh, rule, box, sink);
    } else {
        VectorSink sink(dc, box, rule);
        blit_pixels(dc, area, src, sx, sy, sw, sh, rule, box, sink);
    }
    if (target)
        bitmap_push_bits(*target);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

int WINAPI SetStretchBltMode(HDC hdc, int iStretchMode)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || iStretchMode < BLACKONWHITE || iStretchMode > HALFTONE)
        return 0;
    if (dc->recorder)
        record_fields(*dc, EMR_SETSTRETCHBLTMODE, emr::Value{uint32_t(iStretchMode)});
    int old = dc->state.stretch_mode;
    dc->state.stretch_mode = iStretchMode;
    return old;
}

int WINAPI GetStretchBltMode(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.stretch_mode : 0;
}

// The source DC is needed only if the operation reads it, so BLACKNESS or PATCOPY work with a null
// source handle.
BOOL WINAPI StretchBlt(HDC hdcDest, int nXOriginDest, int nYOriginDest, int nWidthDest, int nHeightDest,
                       HDC hdcSrc, int nXOriginSrc, int nYOriginSrc, int nWidthSrc, int nHeightSrc, DWORD dwRop)
{
    BlitRule rule;
    rule.rop = dwRop;
    return blit_from_dc(hdcDest, nXOriginDest, nYOriginDest, nWidthDest, nHeightDest, hdcSrc, nXOriginSrc,
                        nYOriginSrc, nWidthSrc, nHeightSrc, rule, rop_uses_source(dwRop));
}

// Equal logical extents do not rule out scaling: each DC applies its own transform, so the pixel
// sizes may differ and the stretch mode still matters.
BOOL WINAPI BitBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                   DWORD dwRop)
{
    return StretchBlt(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, nWidth, nHeight, dwRop);
}

BOOL WINAPI PatBlt(HDC hdc, int nXLeft, int nYLeft, int nWidth, int nHeight, DWORD dwRop)
{
    // There is no source DC to read from here, so an operation that depends on one is refused
    // before StretchBlt is called.
    if (rop_uses_source(dwRop))
        return FALSE;
    return StretchBlt(hdc, nXLeft, nYLeft, nWidth, nHeight, 0, 0, 0, 0, 0, dwRop);
}

namespace {

// A monochrome bitmap as the mask of a blit; false when it is not one.
bool mask_source(HBITMAP hbm, BlitSource* out)
{
    BitmapObj* mask = lookup<BitmapObj>(handle_value(hbm));
    if (!mask || mask->bits_pixel != 1)
        return false;
    // The pixels are borrowed from the bitmap's surface, so the bitmap must exist until the blit
    // ends.
    cairo_surface_t* s = mask->surface.get();
    cairo_surface_flush(s);
    out->pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s));
    out->stride = size_t(cairo_image_surface_get_stride(s)) / 4;
    out->width = mask->width;
    out->height = mask->height;
    out->mono = true;
    return true;
}

}  // namespace

BOOL WINAPI MaskBlt(HDC hdcDest, int nXDest, int nYDest, int nWidth, int nHeight, HDC hdcSrc, int nXSrc, int nYSrc,
                    HBITMAP hbmMask, int xMask, int yMask, DWORD dwRop)
{
    // Without a mask only the foreground operation applies, so the background code in the top byte
    // is removed before the call to BitBlt.
    DWORD fore = dwRop & 0x00FFFFFF;
    if (!hbmMask)
        return BitBlt(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, fore);
    BlitSource mask;
    if (!mask_source(hbmMask, &mask))
        return FALSE;
    BlitRule rule;
    rule.rop = dwRop;
    rule.mask = &mask;
    rule.mask_x = xMask;
    rule.mask_y = yMask;
    // Shifting right by 8 moves the background code to where rop_uses_source looks: 0xAACC0020
    // becomes 0x00AA0000. The source is needed if either code reads it.
    bool needs_source = rop_uses_source(fore) || rop_uses_source((dwRop >> 8) & 0x00FF0000);
    return blit_from_dc(hdcDest, nXDest, nYDest, nWidth, nHeight, hdcSrc, nXSrc, nYSrc, nWidth, nHeight, rule,
                        needs_source);
}

// The source rectangle onto the parallelogram whose first three corners (upper
// left, upper right, lower left) are given; white mask pixels copy, black ones
// leave the destination alone.
BOOL WINAPI PlgBlt(HDC hdcDest, const POINT* lpPoint, HDC hdcSrc, int nXSrc, int nYSrc, int nWidth, int nHeight,
                   HBITMAP hbmMask, int xMask, int yMask)
{
    DeviceContext* dst = get_dc(hdcDest);
    DeviceContext* src = get_dc(hdcSrc);
    if (!dst || !src || !lpPoint)
        return FALSE;
    BlitRule rule;
    // White mask pixels use SRCCOPY, while black ones use code 0xAA, which returns the destination
    // unchanged. The combined value has 0xAA in its top byte and 0xCC below it.
    rule.rop = MAKEROP4(SRCCOPY, 0x00AA0029);
    BlitSource mask;
    if (hbmMask) {
        if (!mask_source(hbmMask, &mask))
            return FALSE;
        rule.mask = &mask;
        rule.mask_x = xMask;
        rule.mask_y = yMask;
    } else {
        rule.rop = SRCCOPY;
    }
    BlitSource source;
    std::vector<uint32_t> copy;
    if (!dc_source(*src, *dst, &copy, &source))
        return FALSE;
    // The record is made from the logical points and source rectangle, before either DC's
    // transform is applied.
    if (dst->recorder) {
        RecordedSource from;
        from.pixels = &source;
        from.xform = source_xform(src);
        from.bk = src->state.bk_color;
        from.mask = rule.mask;
        from.mask_x = xMask;
        from.mask_y = yMask;
        record_plg_blt(*dst, lpPoint, from, nXSrc, nYSrc, nWidth, nHeight);
    }
    double sx, sy, sw, sh;
    source_rect(*src, nXSrc, nYSrc, nWidth, nHeight, &sx, &sy, &sw, &sh);
    BlitArea area;
    double x1, y1, x2, y2;
    dst->to_device.apply(lpPoint[0].x, lpPoint[0].y, &area.x, &area.y);
    dst->to_device.apply(lpPoint[1].x, lpPoint[1].y, &x1, &y1);
    dst->to_device.apply(lpPoint[2].x, lpPoint[2].y, &x2, &y2);
    // Both edges start at the first corner, so the fourth is implied as the sum of the two. The
    // points may describe a rotated or sheared shape, which run_blit handles through the same
    // inverse mapping.
    area.ux = x1 - area.x;
    area.uy = y1 - area.y;
    area.vx = x2 - area.x;
    area.vy = y2 - area.y;
    run_blit(*dst, area, &source, sx, sy, sw, sh, rule);
    return TRUE;
}

BOOL WINAPI AlphaBlend(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                       int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, BLENDFUNCTION ftn)
{
    // Negative extents are refused, so mirroring can come only from a DC's transform. A blend
    // operation other than AC_SRC_OVER fails before anything is recorded.
    if (ftn.BlendOp != AC_SRC_OVER || wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    BlitRule rule;
    rule.mode = BlitMode::Alpha;
    rule.blend = ftn;
    return blit_from_dc(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                        rule, true);
}

BOOL WINAPI TransparentBlt(HDC hdcDest, int xoriginDest, int yoriginDest, int wDest, int hDest, HDC hdcSrc,
                           int xoriginSrc, int yoriginSrc, int wSrc, int hSrc, UINT crTransparent)
{
    if (wDest < 0 || hDest < 0 || wSrc < 0 || hSrc < 0)
        return FALSE;
    BlitRule rule;
    rule.mode = BlitMode::Transparent;
    rule.transparent = crTransparent;
    return blit_from_dc(hdcDest, xoriginDest, yoriginDest, wDest, hDest, hdcSrc, xoriginSrc, yoriginSrc, wSrc, hSrc,
                        rule, true);
}

int WINAPI StretchDIBits(HDC hdc, int XDest, int YDest, int nDestWidth, int nDestHeight, int XSrc, int YSrc,
                         int nSrcWidth, int nSrcHeight, const VOID* lpBits, const BITMAPINFO* lpBitsInfo,
                         UINT iUsage, DWORD dwRop)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpBitsInfo || (iUsage != DIB_RGB_COLORS && iUsage != DIB_PAL_COLORS))
        return 0;
    if (dc->recorder)
        record_stretch_dibits(*dc, XDest, YDest, nDestWidth, nDestHeight, XSrc, YSrc, nSrcWidth, nSrcHeight, lpBits,
                              lpBitsInfo, iUsage, dwRop);
    BlitRule rule;
    rule.rop = dwRop;
    BlitArea area = logical_area(*dc, XDest, YDest, nDestWidth, nDestHeight);
    // An operation without a source never looks at the bits, so lpBits may be null, yet the call
    // still reports the source height as its result.
    if (!rop_uses_source(dwRop)) {
        run_blit(*dc, area, nullptr, 0, 0, 0, 0, rule);
        return std::abs(nSrcHeight);
    }
    if (!lpBits)
        return 0;
    std::vector<uint8_t> info = info_bytes(lpBitsInfo, iUsage);
    // The colour table may refer to the DC's palette, so its colours go along to the decoder. The
    // decoded pixels live in this result, which must stay in scope until run_blit returns.
    ParseResult<DecodedDib> dib = decode_dib(ByteReader(info.data(), info.size()),
                                             ByteReader(lpBits, dib_bits_size(lpBitsInfo, iUsage)), iUsage,
                                             dc_palette_colors(*dc));
    if (!dib)
        return 0;
    // For a bottom-up DIB 100 rows high, YSrc = 10 and a height of 20 give sy = 70, so rows 70 to
    // 89 from the top are read.
    const DecodedDib& d = dib.value();
    // A bottom-up DIB counts its source rows from the bottom.
    // A bottom-up DIB's mirrored rows cover the source rectangle itself.
    double sy = d.top_down ? YSrc : double(d.height) - YSrc - nSrcHeight;
    double sx = XSrc;
    // In the bottom-up case a height of -20 from YSrc = 30 gives sy = 90, running back to 70. That
    // already covers the right rows, so a null pointer suppresses the one-pixel step; a top-down
    // DIB still needs it.
    mirrored_source_start(&sx, d.top_down ? &sy : nullptr, nSrcWidth, nSrcHeight);
    BlitSource source = source_of(d);
    run_blit(*dc, area, &source, sx, sy, nSrcWidth, nSrcHeight, rule);
    return std::abs(nSrcHeight);
}

int WINAPI SetDIBitsToDevice(HDC hdc, int XDest, int YDest, DWORD dwWidth, DWORD dwHeight, int XSrc, int YSrc,
                             UINT uStartScan, UINT cScanLines, const VOID* lpvBits, const BITMAPINFO* lpbmi,
                             UINT fuColorUse)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpbmi || !lpvBits || cScanLines == 0 || cScanLines > 0x7FFFFFFF || dwWidth > 0x7FFFFFFF ||
        dwHeight > 0x7FFFFFFF || uStartScan > 0x7FFFFFFF)
        return 0;
    if (dc->recorder)
        record_set_dibits(*dc, XDest, YDest, dwWidth, dwHeight, XSrc, YSrc, uStartScan, cScanLines, lpvBits, lpbmi,
                          fuColorUse);
    // The bits hold only the scan lines uStartScan .. uStartScan + cScanLines.
    std::vector<uint8_t> info = info_bytes(lpbmi, fuColorUse);
    // At least 12 bytes must be present, because the height fields overwritten below end at byte 8
    // in the core header and byte 12 in the others.
    if (info.size() < sizeof(BITMAPCOREHEADER))
        return 0;
    bool core = lpbmi->bmiHeader.biSize == sizeof(BITMAPCOREHEADER);
    bool top_down = !core && lpbmi->bmiHeader.biHeight < 0;
    // The copied header's height is replaced by the number of lines supplied, so the decoder does
    // not expect bits for the full image. The core header has a 16-bit height and no sign, so
    // larger counts fail; the other headers keep a negative height for top-down rows.
    if (core) {
        if (cScanLines > 0xFFFF)
            return 0;
        uint16_t lines = uint16_t(cScanLines);
        std::memcpy(&info[6], &lines, 2);
    } else {
        int32_t lines = top_down ? -int32_t(cScanLines) : int32_t(cScanLines);
        std::memcpy(&info[8], &lines, 4);
    }
    ByteReader info_reader(info.data(), info.size());
    // The changed header is read first to learn how many bytes of bits the band takes, which sets
    // the limit of the reader over lpvBits.
    ParseResult<DibHeader> header = read_dib_header(info_reader, fuColorUse);
    if (!header)
        return 0;
    ParseResult<DecodedDib> dib = decode_dib(info_reader, ByteReader(lpvBits, header.value().bits_size), fuColorUse,
                                             dc_palette_colors(*dc));
    if (!dib)
        return 0;
    const DecodedDib& d = dib.value();
    // Rows of the source rectangle that the band holds, counted as the DIB stores them.
    long first = std::max<long>(YSrc, long(uStartScan));
    long last = std::min<long>(long(YSrc) + long(dwHeight), long(uStartScan) + long(cScanLines));
    if (first >= last)
        return 0;
    long rows = last - first;
    double band_row, dest_row;
    if (top_down) {
        band_row = double(first - long(uStartScan));
        dest_row = double(first - YSrc);
    } else {
        band_row = double(long(uStartScan) + long(cScanLines) - last);
        dest_row = double(long(YSrc) + long(dwHeight) - last);
    }
    // The destination is in device pixels from the transformed origin: no stretching.
    double x0, y0;
    dc->to_device.apply(XDest, YDest, &x0, &y0);
    BlitArea area;
    area.x = std::round(x0);
    area.y = std::round(y0) + dest_row;
    // The destination has the same size as the source rectangle in pixels, so neither axis shrinks
    // and the stretch mode has no effect.
    area.ux = double(dwWidth);
    area.vy = double(rows);
    BlitSource source = source_of(d);
    BlitRule rule;
    run_blit(*dc, area, &source, XSrc, band_row, double(dwWidth), double(rows), rule);
    // The result is the number of lines passed in, even when only some of them fell inside the
    // source rectangle or the clip.
    return int(cScanLines);
}
