// Pattern brushes: CreatePatternBrush, CreateDIBPatternBrushPt,
// CreateDIBPatternBrush, their realization for a DC, and the paint of any brush at
// a device pixel. A pattern brush keeps its own copy of the tile, so the bitmap it
// was made from may be deleted; a tile of a monochrome bitmap draws in the DC's
// text colour (black) and background colour (white).
#include "gdi/brush_paint.h"

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/dib.h"

namespace winplat::gdi {

// Everything that depends on the DC is worked out here, once, so that at() needs only arithmetic
// for each pixel. The object therefore keeps the colours and origin of this moment and doesn't
// follow later changes to the DC.
BrushPaint::BrushPaint(const DeviceContext& dc, uint32_t value)
{
    if (!realize_brush(dc, value, &brush_))
        brush_ = RealizedBrush{};
    // at() divides by the width and height and indexes the pixels unchecked, so a tile must have
    // positive sides and exactly width times height pixels: 64 for one of 8 x 8. Any other tile is
    // replaced by a default brush.
    if (brush_.kind == RealizedBrush::Kind::Tile &&
        (brush_.width <= 0 || brush_.height <= 0 || brush_.pixels.size() != size_t(brush_.width) * brush_.height))
        brush_ = RealizedBrush{};
    gap_ = resolve_color(dc, dc.state.bk_color);
    org_x_ = dc.origin.x + dc.state.brush_org.x;
    org_y_ = dc.origin.y + dc.state.brush_org.y;
}

COLORREF BrushPaint::at(int x, int y) const
{
    if (brush_.kind != RealizedBrush::Kind::Tile)
        return brush_.color;
    // The C++ remainder takes the sign of the dividend, so pixels left of or above the origin need
    // the correction below: with a width of 8, an offset of -3 gives -3, which becomes column 5.
    long tx = (x - org_x_) % brush_.width, ty = (y - org_y_) % brush_.height;
    if (tx < 0)
        tx += brush_.width;
    if (ty < 0)
        ty += brush_.height;
    COLORREF c = brush_.pixels[size_t(ty) * size_t(brush_.width) + size_t(tx)];
    // CLR_INVALID marks a gap that shows the background colour. A colour made by colorref_of has a
    // zero top byte and can't be mistaken for it.
    return c == CLR_INVALID ? gap_ : c;
}

bool realize_pattern(const DeviceContext& dc, const BrushObj& brush, RealizedBrush* out)
{
    // Fails before anything is written, so *out is unchanged when the brush has no tile.
    if (!brush.pattern)
        return false;
    const DecodedDib& tile = *brush.pattern;
    COLORREF fg = resolve_color(dc, dc.state.text_color), bg = resolve_color(dc, dc.state.bk_color);
    out->kind = RealizedBrush::Kind::Tile;
    out->width = tile.width;
    out->height = tile.height;
    out->pixels.resize(tile.pixels.size());
    for (size_t i = 0; i < tile.pixels.size(); ++i) {
        uint32_t p = tile.pixels[i];
        // The alpha is masked off first: CreatePatternBrush stores black as 0xFF000000, which
        // would otherwise test as nonzero and take the background colour.
        if (brush.mono_pattern)
            out->pixels[i] = (p & 0xFFFFFF) ? bg : fg;
        else
            out->pixels[i] = colorref_of(p);
    }
    return true;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

namespace {

HBRUSH add_pattern_brush(LOGBRUSH log, std::shared_ptr<const DecodedDib> tile, bool mono)
{
    BrushObj b;
    b.log = log;
    b.pattern = std::move(tile);
    b.mono_pattern = mono;
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(b);
    return make_handle<HBRUSH>(objects().add(std::move(obj)));
}

// DIB_PAL_COLORS tiles take their colours from the default palette.
HBRUSH dib_pattern_brush(const ByteReader& packed, UINT usage, LOGBRUSH log)
{
    if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS)
        return 0;
    // No DC is given when a brush is made, so a default-constructed one supplies the palette
    // colours.
    DeviceContext none;
    ParseResult<DecodedDib> dib = decode_packed_dib(packed, usage, dc_palette_colors(none));
    if (!dib)
        return 0;
    DecodedDib& tile = dib.value();
    tile.present.clear();  // pixels an RLE tile skips are black
    // Passing false keeps the DIB's own colours, even for a tile of one bit per pixel.
    return add_pattern_brush(log, std::make_shared<DecodedDib>(std::move(tile)), false);
}

}  // namespace

HBRUSH WINAPI CreatePatternBrush(HBITMAP hbmp)
{
    BitmapObj* bm = lookup<BitmapObj>(handle_value(hbmp));
    if (!bm)
        return 0;
    bitmap_pull_bits(*bm);
    cairo_surface_t* s = bm->surface.get();
    // Cairo must finish pending drawing before the pixels are read directly from memory.
    cairo_surface_flush(s);
    auto tile = std::make_shared<DecodedDib>();
    tile->width = bm->width;
    tile->height = bm->height;
    tile->bit_count = bm->bits_pixel;
    tile->pixels.resize(size_t(bm->width) * size_t(bm->height));
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < bm->height; ++y) {
        // The stride counts bytes and may exceed four times the width, so rows are found by stride
        // here while the tile is packed without padding.
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        // The top byte of an RGB24 pixel is undefined in Cairo, so it is replaced by full alpha.
        for (int x = 0; x < bm->width; ++x)
            tile->pixels[size_t(y) * size_t(bm->width) + size_t(x)] = 0xFF000000u | (row[x] & 0xFFFFFF);
    }
    LOGBRUSH log{BS_PATTERN, 0, ULONG_PTR(handle_value(hbmp))};
    return add_pattern_brush(log, std::move(tile), is_monochrome(*bm));
}

HBRUSH WINAPI CreateDIBPatternBrushPt(const VOID* lpPackedDIB, UINT iUsage)
{
    const BITMAPINFO* info = static_cast<const BITMAPINFO*>(lpPackedDIB);
    // The pointer comes without a length, so the reader's limit is the sum of two sizes computed
    // from the DIB's own header.
    size_t header = dib_info_size(info, iUsage);
    if (!header)
        return 0;
    LOGBRUSH log{BS_DIBPATTERNPT, iUsage, ULONG_PTR(lpPackedDIB)};
    return dib_pattern_brush(ByteReader(lpPackedDIB, header + dib_bits_size(info, iUsage)), iUsage, log);
}

HBRUSH WINAPI CreateDIBPatternBrush(HGLOBAL hglbDIBPacked, UINT fuColorSpec)
{
    const void* p = GlobalLock(hglbDIBPacked);
    if (!p)
        return 0;
    LOGBRUSH log{BS_DIBPATTERN, fuColorSpec, ULONG_PTR(handle_value(hglbDIBPacked))};
    // The block stays locked while it is decoded. The brush owns the decoded pixels, so the unlock
    // below is due whether or not a brush was made.
    HBRUSH brush = dib_pattern_brush(ByteReader(p, GlobalSize(hglbDIBPacked)), fuColorSpec, log);
    GlobalUnlock(hglbDIBPacked);
    return brush;
}
