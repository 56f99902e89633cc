// Text output and measurement: TextOut, ExtTextOut, GetTextExtentPoint,
// GetTextMetrics, GetTextFace.
//
// Text is placed at whole device pixels; the alignment flags choose which point of
// the text (left, centre or right; top, baseline or bottom of the cell) lies at the
// reference point. Under GM_ADVANCED the world transform turns the text with it.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/gdi_internal.h"
#include "gdi/text_items.h"

namespace winplat::gdi {

namespace {

// Unit length of a 2-vector, or false when it has none.
bool unit(double* x, double* y)
{
    // std::hypot takes the length without squaring the components into overflow.
    double len = std::hypot(*x, *y);
    // Writing the test as !(len > 0) also turns NaN away, which len <= 0 would let through. On
    // false the caller's values are untouched.
    if (!(len > 0) || !std::isfinite(len))
        return false;
    *x /= len;
    *y /= len;
    return true;
}

// Beyond this size glyphs are filled as outlines instead of being cached as images.
constexpr int kLargeGlyphPpem = 256;

}  // namespace

// Takes only directions from the world transform: b runs along the baseline, d points down the
// glyph cell, both in device space. unit() strips the lengths. A transform that has no usable
// direction falls back to the default upright direction.
TextDirection text_direction(const DeviceContext& dc)
{
    TextDirection dir;
    const Affine& a = dc.to_device;
    if (dc.state.graphics_mode != GM_ADVANCED || (a.axis_aligned() && a.m11 > 0))
        return dir;
    // A quarter turn with m11 0, m12 1, m21 -1, m22 0 gives b (0,1) and d (-1,0), so the text runs
    // down the device.
    double bx = a.m11, by = a.m12, dx = a.m21, dy = a.m22;
    if (!unit(&bx, &by) || !unit(&dx, &dy))
        return dir;
    // A page that turns y upward must not mirror the glyphs.
    if (a.m11 * a.m22 - a.m12 * a.m21 < 0) {
        // Reversing d makes the pair a plain rotation again. With m11 -1 and m22 1, b is (-1,0)
        // and d changes from (0,1) to (0,-1): text turned half way round instead of a mirror
        // image.
        dx = -dx;
        dy = -dy;
    }
    dir.upright = false;
    dir.bx = bx;
    dir.by = by;
    dir.dx = dx;
    dir.dy = dy;
    return dir;
}

namespace {

// ANSI characters as glyphs placed along the baseline.
std::vector<PlacedGlyph> place_ansi(const RealizedFont& font, const char* text, int n, const int* advances)
{
    std::vector<PlacedGlyph> placed;
    placed.reserve(size_t(std::max(n, 0)));
    double pen = 0;
    for (int i = 0; i < n; ++i) {
        // char may be signed: without the cast, byte 0xE9 would index the tables at -23.
        unsigned char c = static_cast<unsigned char>(text[i]);
        placed.push_back(PlacedGlyph{font.glyph[c], pen, 0});
        // The pen moves after the glyph is stored, so the first glyph sits at 0. A null advances
        // array means the font's own steps.
        pen += advances ? advances[i] : font.advance[c];
    }
    return placed;
}

}  // namespace

// Upright text uses the ready scaled font. Turned text gets the bare face with a matrix built from
// the direction, and then needs its font options set separately, which show_glyphs does.
void set_glyph_font(cairo_t* cr, const RealizedFont& font, const TextDirection& dir)
{
    if (dir.upright) {
        cairo_set_scaled_font(cr, static_cast<cairo_scaled_font_t*>(font.scaled_font));
        return;
    }
    cairo_set_font_face(cr, static_cast<cairo_font_face_t*>(font.cairo_face));
    double bx = dir.bx, by = dir.by, dx = dir.dx, dy = dir.dy;
    // glyph_turn rotates only the glyph shapes, counter-clockwise on a device whose y points down:
    // a quarter turn takes (1,0) to (0,-1). Glyph positions still follow the unturned dir.
    if (dir.glyph_turn != 0) {
        double c = std::cos(dir.glyph_turn), s = std::sin(dir.glyph_turn);
        bx = dir.bx * c + dir.by * s;
        by = -dir.bx * s + dir.by * c;
        dx = dir.dx * c + dir.dy * s;
        dy = -dir.dx * s + dir.dy * c;
    }
    double across = font.ppem * font.x_scale;
    cairo_matrix_t m;
    // The first pair is where one glyph unit to the right lands, the second one unit down. At ppem
    // 20 and x_scale 1, b (0,1) and d (-1,0) give 0, 20, -20, 0. x_scale stretches only along the
    // baseline.
    cairo_matrix_init(&m, bx * across, by * across, dx * font.ppem, dy * font.ppem, 0, 0);
    cairo_set_font_matrix(cr, &m);
}

// x and y are the baseline start in device space. Each glyph's offset is applied along dir here,
// so callers pass offsets that know nothing of the turn.
void show_glyphs(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double x, double y,
                 const PlacedGlyph* placed, int n, COLORREF color, RECT clip)
{
    if (!font.scaled_font || n <= 0 || is_empty(clip))
        return;
    std::vector<cairo_glyph_t> glyphs;
    glyphs.reserve(size_t(n));
    // The test below looks at glyph origins, and ink can reach into the clip from an origin
    // outside it, hence the margin. For a clip from 0 to 100 at ppem 20, origins between -40 and
    // 140 are kept.
    RECT bounds{clip.left - font.ppem * 2, clip.top - font.ppem * 2, clip.right + font.ppem * 2,
                clip.bottom + font.ppem * 2};
    for (int i = 0; i < n; ++i) {
        const PlacedGlyph& g = placed[i];
        // up is measured against d, so it is subtracted. With b (1,0) and d (0,1), a start of
        // (10,50), along 7 and up 3 give (17,47).
        double gx = x + g.along * dir.bx - g.up * dir.dx, gy = y + g.along * dir.by - g.up * dir.dy;
        // Glyphs far outside the clip are not handed to Cairo at all.
        if (g.glyph && gx > bounds.left && gx < bounds.right && gy > bounds.top && gy < bounds.bottom)
            glyphs.push_back(cairo_glyph_t{g.glyph, gx, gy});
    }
    if (glyphs.empty())
        return;
    cairo_t* cr = dc.cr;
    cairo_save(cr);
    // cairo_save does not cover the current path, so leftovers would otherwise join the clip
    // rectangle. cairo_clip then empties the path again before any glyph outlines are added.
    cairo_new_path(cr);
    cairo_rectangle(cr, clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top);
    cairo_clip(cr);
    clip_cairo_to_region(dc, cr, clip);
    set_glyph_font(cr, font, dir);
    if (!dir.upright) {
        // cairo_set_font_face brings no options with it, while the scaled font of the upright case
        // does. Copying them keeps turned text rendered with the same settings.
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_scaled_font_get_font_options(static_cast<cairo_scaled_font_t*>(font.scaled_font), options);
        cairo_set_font_options(cr, options);
        cairo_font_options_destroy(options);
    }
    set_source_color(cr, color);
    if (font.ppem > kLargeGlyphPpem) {
        cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
        cairo_fill(cr);
    } else {
        cairo_show_glyphs(cr, glyphs.data(), int(glyphs.size()));
    }
    // Undoes the clip, font and colour set above, so the DC's context is as it was for the next
    // call.
    cairo_restore(cr);
}

// Underline and strikeout share this. The point is the corner at the start of the bar, which
// extends by length along the baseline and by thickness down the cell.
void draw_text_bar(DeviceContext& dc, const TextDirection& dir, double x, double y, double length, int thickness,
                   COLORREF color, RECT clip)
{
    if (length <= 0 || thickness <= 0 || is_empty(clip))
        return;
    // Pixel-aligned bars are written straight to the raster; a turned bar, or a DC without a
    // raster, goes through the polygon fill.
    if (dir.upright && dc.raster) {
        PixelWriter out(dc, clip);
        int x0 = round_coord(x), y0 = round_coord(y);
        out.fill(RECT{x0, y0, round_coord(x + length), y0 + thickness}, color);
        return;
    }
    // The corners go round the outline in order: start, end, then back along the far edge.
    // Swapping two of them would make the shape cross itself.
    double xy[8] = {x,
                    y,
                    x + length * dir.bx,
                    y + length * dir.by,
                    x + length * dir.bx + thickness * dir.dx,
                    y + length * dir.by + thickness * dir.dy,
                    x + thickness * dir.dx,
                    y + thickness * dir.dy};
    fill_polygon(dc, xy, 4, color, &clip);
}

// Entry for ANSI bytes already positioned by their caller. width is not checked against advances;
// it sizes only the background and the bars.
void paint_run(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double bx, double by,
               const char* text, int n, const int* advances, long width, RECT clip)
{
    std::vector<PlacedGlyph> placed = place_ansi(font, text, n, advances);
    paint_glyph_run(dc, font, dir, bx, by, placed.data(), n, width, clip);
}

// The order matters: the background cell first, then the glyphs, then the bars, each over the
// last. bx and by are the start of the baseline, not the cell's corner.
void paint_glyph_run(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double bx, double by,
                     const PlacedGlyph* glyphs, int n, long width, RECT clip)
{
    const TEXTMETRICA& tm = font.tm;
    COLORREF fg = resolve_color(dc, dc.state.text_color), bg = resolve_color(dc, dc.state.bk_color);
    if (dc.state.bk_mode == OPAQUE) {
        // Steps up from the baseline by the ascent to reach the cell's top. With baseline (10,50),
        // ascent 16, height 20 and width 35, the cell spans (10,34) to (45,54).
        double top_x = bx - tm.tmAscent * dir.dx, top_y = by - tm.tmAscent * dir.dy;
        double cell[8] = {top_x,
                          top_y,
                          top_x + width * dir.bx,
                          top_y + width * dir.by,
                          top_x + width * dir.bx + tm.tmHeight * dir.dx,
                          top_y + width * dir.by + tm.tmHeight * dir.dy,
                          top_x + tm.tmHeight * dir.dx,
                          top_y + tm.tmHeight * dir.dy};
        if (dir.upright && dc.raster) {
            PixelWriter out(dc, clip);
            // Entries 0, 1 and 4, 5 are opposite corners, enough for an upright cell. A negative
            // width, possible with negative steps, puts them out of order, so they are normalized.
            out.fill(normalized(RECT{round_coord(cell[0]), round_coord(cell[1]), round_coord(cell[4]),
                                     round_coord(cell[5])}),
                     bg);
        } else {
            fill_polygon(dc, cell, 4, bg, &clip);
        }
    }
    show_glyphs(dc, font, dir, bx, by, glyphs, n, fg, clip);
    if (tm.tmUnderlined)
        draw_text_bar(dc, dir, bx + font.underline_position * dir.dx, by + font.underline_position * dir.dy,
                      double(width), font.underline_thickness, fg, clip);
    // The strikeout position counts upward from the baseline, the underline position downward,
    // hence the opposite signs. Both bars use the underline thickness.
    if (tm.tmStruckOut)
        draw_text_bar(dc, dir, bx - font.strikeout_position * dir.dx, by - font.strikeout_position * dir.dy,
                      double(width), font.underline_thickness, fg, clip);
}

// Everything the text calls share: measures, aligns, paints the background and the
// text, and moves the current position under TA_UPDATECP. Advances come from
// logical_dx (pairs of x and y steps with ETO_PDY) or from the font, with the DC's
// character extra and justification.
BOOL text_out(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const std::vector<TextItem>& items,
              const INT* logical_dx)
{
    const RealizedFont& font = dc_font(dc);
    // The world transform's direction comes first, and the font's escapement is then turned
    // relative to it.
    TextDirection dir = turned_by_font(dc, text_direction(dc));
    const TEXTMETRICA& tm = font.tm;
    COLORREF bg = resolve_color(dc, dc.state.bk_color);
    RECT clip = effective_clip(dc);
    int n = int(items.size());

    // The rectangle is handled before the empty-string return below, so a call with no characters
    // can still fill it. This fill does not depend on the background mode.
    if (rect && (options & (ETO_OPAQUE | ETO_CLIPPED))) {
        RECT r = normalized(*rect);
        if (options & ETO_OPAQUE)
            fill_logical_rect(dc, r, bg);
        if (options & ETO_CLIPPED) {
            double x0, y0, x1, y1;
            dc.to_device.apply(r.left, r.top, &x0, &y0);
            dc.to_device.apply(r.right, r.bottom, &x1, &y1);
            // A mapping may flip an axis, so the mapped corners are put in order before
            // intersecting. The clip can only shrink here.
            RECT device = normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
            clip = intersect(clip, device);
        }
    }
    if (n == 0)
        return TRUE;

    std::vector<PlacedGlyph> placed(static_cast<size_t>(n));
    long width = 0;
    if (logical_dx) {
        // Per-character advances in logical units, accumulated before rounding.
        bool pairs = options & ETO_PDY;
        // Rounding the running sum keeps errors from piling up. Three steps of 3 at scale 1.5 sum
        // to 4.5, 9 and 13.5, giving glyphs at 0, 5 and 9 and a width of 14; rounding each step
        // would give 15.
        double scale = logical_scale_x(dc), scale_y = logical_scale_y(dc), sum = 0, sum_y = 0;
        long placed_x = 0, placed_y = 0;
        for (int i = 0; i < n; ++i) {
            placed[size_t(i)] = PlacedGlyph{items[size_t(i)].glyph, double(placed_x), double(placed_y)};
            // With pairs, even entries are x steps and odd ones y steps, so the caller's array
            // must hold 2 * n values.
            sum += double(logical_dx[pairs ? 2 * i : i]) * scale;
            // The clamp bounds the value before it is turned into an integer.
            placed_x = std::lround(std::clamp(sum, -1e9, 1e9));
            if (pairs) {
                sum_y += double(logical_dx[2 * i + 1]) * scale_y;
                placed_y = std::lround(std::clamp(sum_y, -1e9, 1e9));
            }
        }
        width = placed_x;
    } else {
        // Only this branch applies character extra and justification; steps given by the caller
        // are taken as they are.
        std::vector<int> advances = spaced_advances(dc, items);
        long pen = 0;
        for (int i = 0; i < n; ++i) {
            placed[size_t(i)] = PlacedGlyph{items[size_t(i)].glyph, double(pen), 0};
            pen += advances[size_t(i)];
        }
        width = std::min(pen, long(1 << 30));
    }

    POINT ref{x, y};
    // TA_UPDATECP makes the current position the reference point, and the x and y arguments are
    // ignored.
    bool update_cp = dc.state.text_align & TA_UPDATECP;
    if (update_cp)
        ref = dc.state.position;
    double px, py;
    dc.to_device.apply(ref.x, ref.y, &px, &py);

    // The values overlap: TA_CENTER (6) contains TA_RIGHT (2), and TA_BASELINE (24) contains
    // TA_BOTTOM (8). Masking with the larger and comparing for equality tells them apart; a plain
    // bit test would take centred text for right-aligned.
    UINT horizontal = dc.state.text_align & TA_CENTER;
    UINT vertical = dc.state.text_align & TA_BASELINE;
    // Distance from the reference point back to the text's start. A width of 35 at x 100 starts at
    // 65 when right-aligned and at 82.5, before rounding, when centred.
    double along = horizontal == TA_RIGHT ? -double(width) : horizontal == TA_CENTER ? -double(width) / 2 : 0;
    // Distance down to the baseline. With ascent 16, descent 4 and y 50, the baseline is at 66 for
    // top, 46 for bottom and 50 for baseline alignment.
    double down = vertical == TA_BASELINE ? 0 : vertical == TA_BOTTOM ? -double(tm.tmDescent) : double(tm.tmAscent);
    double bx = px + along * dir.bx + down * dir.dx;
    double by = py + along * dir.by + down * dir.dy;
    if (dir.upright) {
        bx = round_coord(bx);
        by = round_coord(by);
    }

    // An open path receives the glyph outlines only, with no background or bars. The current
    // position below is updated either way.
    if (path_open(dc))
        path_add_text(dc, font, dir, bx, by, placed.data(), n);
    else
        paint_glyph_run(dc, font, dir, bx, by, placed.data(), n, width, clip);

    if (update_cp) {
        // Left-aligned text moves the position to its end, right-aligned to its start.
        double ex = px, ey = py;
        // Measured from the reference point, not from the aligned start: with px 100 and width 35,
        // left gives 135 and right 65. Centred text takes neither branch and stays at the
        // reference point.
        if (horizontal == TA_LEFT) {
            ex = px + width * dir.bx;
            ey = py + width * dir.by;
        } else if (horizontal == TA_RIGHT) {
            ex = px - width * dir.bx;
            ey = py - width * dir.by;
        }
        double lx, ly;
        // The position is kept in logical units, so the device point is mapped back and rounded.
        dc.from_device.apply(ex, ey, &lx, &ly);
        dc.state.position = POINT{round_coord(lx), round_coord(ly)};
    }
    return TRUE;
}

namespace {

// Divides by device pixels per logical unit: 25 pixels at scale 2 become 12.5, rounded to 13. A
// zero, negative or NaN scale returns the value unconverted, and the clamp keeps the result within
// a 32-bit LONG.
LONG to_logical(long device, double scale)
{
    if (!(scale > 0))
        return LONG(device);
    return LONG(std::lround(std::clamp(device / scale, -2e9, 2e9)));
}

BOOL text_extent(HDC hdc, LPCSTR s, int n, LPSIZE size)
{
    DeviceContext* dc = get_dc(hdc);
    // A null string is accepted when n is 0; the result is then zero width with the font's full
    // height.
    if (!dc || !size || n < 0 || (n > 0 && !s))
        return FALSE;
    return text_extent_of(*dc, ansi_items(dc_font(*dc), s, n), size);
}

}  // namespace

// Sums the same spaced advances that text_out uses without caller steps, so measured and drawn
// widths agree. size must not be null; text_extent checks that.
BOOL text_extent_of(DeviceContext& dc, const std::vector<TextItem>& items, LPSIZE size)
{
    const RealizedFont& font = dc_font(dc);
    long width = 0;
    for (int advance : spaced_advances(dc, items))
        width += advance;
    // The total is converted once: three 5-pixel advances at scale 2 give 7.5, so 8, where
    // converting each would give 9.
    size->cx = to_logical(std::min(width, long(1 << 30)), logical_scale_x(dc));
    size->cy = to_logical(font.tm.tmHeight, logical_scale_y(dc));
    return TRUE;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

BOOL WINAPI TextOutA(HDC hdc, int nXStart, int nYStart, LPCSTR lpString, int cbString)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || cbString < 0 || (cbString > 0 && !lpString))
        return FALSE;
    // Recording does not replace drawing; the call goes on to text_out.
    if (dc->recorder && lpString && cbString > 0)
        record_text_a(*dc, nXStart, nYStart, 0, nullptr, lpString, UINT(cbString), nullptr);
    return text_out(*dc, nXStart, nYStart, 0, nullptr, ansi_items(dc_font(*dc), lpString, cbString), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC hdc, int X, int Y, UINT fuOptions, const RECT* lprc, LPCSTR lpString, UINT cbCount,
                        const INT* lpDx)
{
    DeviceContext* dc = get_dc(hdc);
    // The count becomes an int below, so anything above its maximum is refused.
    if (!dc || cbCount > 0x7FFFFFFF || (cbCount > 0 && !lpString))
        return FALSE;
    // Unlike in TextOutA, an empty string is recorded too, since the rectangle may still be
    // filled.
    if (dc->recorder && (lpString || !cbCount))
        record_text_a(*dc, X, Y, fuOptions, lprc, lpString, cbCount, lpDx);
    const RealizedFont& font = dc_font(*dc);
    std::vector<TextItem> items = fuOptions & ETO_GLYPH_INDEX ? glyph_items(font, lpString, int(cbCount))
                                                              : ansi_items(font, lpString, int(cbCount));
    return text_out(*dc, X, Y, fuOptions, lprc, items, lpDx);
}

// Goes through the same helper as GetTextExtentPoint32A, so the two return the same sizes.
BOOL WINAPI GetTextExtentPointA(HDC hdc, LPCSTR lpString, int cbString, LPSIZE lpSize)
{
    return text_extent(hdc, lpString, cbString, lpSize);
}

BOOL WINAPI GetTextExtentPoint32A(HDC hdc, LPCSTR lpString, int c, LPSIZE lpSize)
{
    return text_extent(hdc, lpString, c, lpSize);
}

BOOL WINAPI GetTextMetricsA(HDC hdc, LPTEXTMETRICA lptm)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lptm)
        return FALSE;
    const RealizedFont& font = dc_font(*dc);
    // Works on a copy: the realized font's own metrics must stay in device pixels for the drawing
    // code.
    TEXTMETRICA tm = font.tm;
    double sx = logical_scale_x(*dc), sy = logical_scale_y(*dc);
    if (sx != 1 || sy != 1) {
        // Each field is rounded by itself, so sums may drift: height 20, ascent 15 and descent 5
        // at scale 2 become 10, 8 and 3.
        tm.tmHeight = to_logical(tm.tmHeight, sy);
        tm.tmAscent = to_logical(tm.tmAscent, sy);
        tm.tmDescent = to_logical(tm.tmDescent, sy);
        tm.tmInternalLeading = to_logical(tm.tmInternalLeading, sy);
        tm.tmExternalLeading = to_logical(tm.tmExternalLeading, sy);
        tm.tmAveCharWidth = to_logical(tm.tmAveCharWidth, sx);
        tm.tmMaxCharWidth = to_logical(tm.tmMaxCharWidth, sx);
    }
    *lptm = tm;
    return TRUE;
}

int WINAPI GetTextFaceA(HDC hdc, int nCount, LPSTR lpFaceName)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return 0;
    const std::string& name = dc_font(*dc).family;
    // A null buffer asks for the size needed, terminator included, whatever nCount says.
    if (!lpFaceName)
        return int(name.size()) + 1;
    // Must precede the subtraction below, where nCount 0 would become a huge size_t.
    if (nCount <= 0)
        return 0;
    // One place is kept for the terminator. A 5-letter name with nCount 4 is cut to 3 letters, and
    // the return value is 4.
    size_t n = std::min(name.size(), size_t(nCount - 1));
    memcpy(lpFaceName, name.data(), n);
    lpFaceName[n] = 0;
    return int(n) + 1;
}
