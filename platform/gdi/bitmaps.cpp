// Bitmaps and memory DCs: CreateBitmap, CreateCompatibleBitmap, CreateDIBitmap,
// CreateDIBSection, CreateCompatibleDC, GetDIBits, and selecting a bitmap into a
// memory DC, which then draws into the bitmap's surface.
//
// A DIB section's bits belong to its caller. When they are 32-bit top-down BI_RGB
// rows, the surface is made on the bits themselves and both always agree. Other
// layouts keep a surface of their own: bits the caller wrote are copied to it when
// the bitmap is selected or used by a blit, and the surface is copied back to the
// bits when it is deselected, after a blit into it, and by GetDIBits.
#include "gdi/bitmaps.h"

#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "gdi/dib.h"

namespace winplat::gdi {

namespace {

constexpr int kMaxSide = 32767;  // the largest image surface Cairo makes

// Wraps a Cairo image surface in a shared_ptr that destroys it with the last reference, or returns
// nullptr when Cairo fails. With data, Cairo draws straight into that memory and doesn't own it,
// so the memory must outlive the surface and hold rows of exactly width * 4 bytes, top row first.
std::shared_ptr<cairo_surface_t> make_surface(int width, int height, uint8_t* data = nullptr)
{
    cairo_surface_t* s = data ? cairo_image_surface_create_for_data(data, CAIRO_FORMAT_RGB24, width, height,
                                                                    width * 4)
                              : cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        // Cairo reports failure through an error surface rather than a null pointer, so the failed
        // one still gets its destroy call.
        cairo_surface_destroy(s);
        return nullptr;
    }
    return std::shared_ptr<cairo_surface_t>(s, cairo_surface_destroy);
}

// The sides are checked before they are multiplied in 64 bits, so the product can't wrap and a
// negative size can't turn into a huge unsigned one.
bool valid_size(long width, long height)
{
    return width > 0 && height > 0 && width <= kMaxSide && height <= kMaxSide &&
           uint64_t(width) * uint64_t(height) <= kMaxDibPixels;
}

// One 32-bit pixel per element, row 0 at the top. Callers flush the surface before touching the
// row and mark it dirty after writing, since Cairo can't see direct writes.
uint32_t* surface_row(cairo_surface_t* s, int y)
{
    return reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + size_t(y) * cairo_image_surface_get_stride(s));
}

}  // namespace

bool is_monochrome(const BitmapObj& bm) { return bm.bits_pixel == 1 && !bm.dib_bits; }

namespace {

// Draws decoded pixels into a bitmap's surface; monochrome bitmaps keep black or
// white. Pixels the DIB leaves out (RLE) stay as they are.
void put_pixels(BitmapObj& bm, const DecodedDib& dib)
{
    cairo_surface_t* s = bm.surface.get();
    cairo_surface_flush(s);
    // Only the overlap of the two sizes is written. A DIB smaller than the bitmap leaves the rest
    // of the surface as it was, and a larger one is cut off.
    int w = std::min(bm.width, dib.width), h = std::min(bm.height, dib.height);
    for (int y = 0; y < h; ++y) {
        uint32_t* row = surface_row(s, y);
        for (int x = 0; x < w; ++x)
            if (dib.has(x, y))
                row[x] = is_monochrome(bm) ? (is_light(dib.at(x, y)) ? kRgbMask : 0u) : dib.at(x, y);
    }
    cairo_surface_mark_dirty(s);
}

template <typename H>
H add_bitmap(BitmapObj bm)
{
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(bm);
    return make_handle<H>(objects().add(std::move(obj)));
}

// The surface has 32-bit pixels whatever the depth. bits_pixel is only recorded, for is_monochrome
// and for the sizes reported to callers. Cairo clears a new image, so the bitmap starts black. A
// bad size or a failed surface gives 0.
HBITMAP new_bitmap(int width, int height, int bits_pixel)
{
    if (!valid_size(width, height))
        return 0;
    BitmapObj bm;
    bm.surface = make_surface(width, height);
    if (!bm.surface)
        return 0;
    bm.width = width;
    bm.height = height;
    bm.bits_pixel = bits_pixel;
    return add_bitmap<HBITMAP>(std::move(bm));
}

// A caller's BITMAPINFO as a BITMAPINFOHEADER (with its masks) and an RGBQUAD table,
// palette indexes resolved through the DC's palette.
ParseResult<std::vector<uint8_t>> rgb_info(const BITMAPINFO* info, UINT usage, const DeviceContext* dc)
{
    if (!info)
        return ParseError{"no bitmap info", 0, 0};
    ByteReader reader(info, dib_info_size(info, usage));
    ParseResult<DibHeader> header = read_dib_header(reader, usage);
    if (!header)
        return header.error();
    const DibHeader& h = header.value();
    // Without a DC the palette is empty, as when CreateDIBSection is called with a null HDC.
    std::vector<COLORREF> palette = dc ? dc_palette_colors(*dc) : std::vector<COLORREF>{};
    ParseResult<std::vector<uint32_t>> table = read_color_table(reader, h, usage, palette);
    if (!table)
        return table.error();
    BITMAPINFOHEADER bih{};
    bih.biSize = sizeof bih;
    bih.biWidth = h.width;
    // The parsed height is positive with the direction kept apart, so the sign is put back here.
    // Losing it would turn a top-down section into a bottom-up one.
    bih.biHeight = h.top_down ? -h.height : h.height;
    bih.biPlanes = 1;
    bih.biBitCount = WORD(h.bit_count);
    bih.biCompression = h.compression;
    bih.biSizeImage = DWORD(h.bits_size);
    bih.biClrUsed = h.bit_count <= 8 ? DWORD(table.value().size()) : 0;
    std::vector<uint8_t> out(sizeof bih);
    std::memcpy(out.data(), &bih, sizeof bih);
    // The three colour masks, 12 bytes, go directly after the 40-byte header and before any colour
    // table, which is where a BI_BITFIELDS reader looks for them.
    if (h.compression == BI_BITFIELDS) {
        const uint8_t* m = reinterpret_cast<const uint8_t*>(h.masks);
        out.insert(out.end(), m, m + 12);
    }
    for (uint32_t c : table.value()) {
        // Table entries are 0xRRGGBB while an RGBQUAD stores blue first: 0xFF8000 becomes the
        // bytes 00 80 FF 00.
        const uint8_t q[4] = {uint8_t(c), uint8_t(c >> 8), uint8_t(c >> 16), 0};
        out.insert(out.end(), q, q + 4);
    }
    return out;
}

// For DIB sections only. value() is taken unchecked because CreateDIBSection has already parsed
// these same bytes with the same usage before storing them.
DibHeader section_header(const BitmapObj& bm)
{
    return read_dib_header(ByteReader(bm.dib_info.data(), bm.dib_info.size()), DIB_RGB_COLORS).value();
}

}  // namespace

uint32_t default_bitmap()
{
    // Built on the first call and kept for the life of the process, so the same handle value comes
    // back each time and memory DCs share this one bitmap.
    static uint32_t value = [] {
        BitmapObj bm;
        bm.surface = make_surface(1, 1);
        bm.width = 1;
        bm.height = 1;
        bm.bits_pixel = 1;
        cairo_surface_flush(bm.surface.get());
        surface_row(bm.surface.get(), 0)[0] = 0xFFFFFF;
        cairo_surface_mark_dirty(bm.surface.get());
        auto obj = std::make_unique<GdiObject>();
        // The stock mark lets select_bitmap put this bitmap into several DCs at once.
        obj->stock = true;
        obj->data = std::move(bm);
        return objects().add(std::move(obj));
    }();
    return value;
}

BitmapObj* dc_bitmap(const DeviceContext& dc) { return dc.bitmap ? lookup<BitmapObj>(dc.bitmap) : nullptr; }

bool dc_is_mono(const DeviceContext& dc)
{
    BitmapObj* bm = dc_bitmap(dc);
    return bm && is_monochrome(*bm);
}

// Call this before reading or drawing on the surface. Any difference from the last synced copy
// decodes the whole section again over the surface. Shared sections need nothing, because their
// surface is the bits.
void bitmap_pull_bits(BitmapObj& bm)
{
    if (!bm.dib_bits || bm.dib_shared)
        return;
    // dib_synced holds the bits as they were at the last copy in either direction. Comparing
    // against it is how writes through the caller's raw pointer are noticed, as nothing announces
    // them.
    if (bm.dib_synced.size() == bm.dib_size && std::memcmp(bm.dib_synced.data(), bm.dib_bits.get(), bm.dib_size) == 0)
        return;
    ByteReader info(bm.dib_info.data(), bm.dib_info.size());
    ParseResult<DecodedDib> dib = decode_dib(info, ByteReader(bm.dib_bits.get(), bm.dib_size), DIB_RGB_COLORS, {});
    if (dib)
        put_pixels(bm, dib.value());
    // Recorded even when decoding failed, so the same undecodable bits aren't tried again on the
    // next pull.
    bm.dib_synced.assign(bm.dib_bits.get(), bm.dib_bits.get() + bm.dib_size);
}

// Encodes the whole surface over the caller's bits, so a write that was not pulled first is lost.
// run_blit therefore pulls before it draws and pushes afterwards.
void bitmap_push_bits(BitmapObj& bm)
{
    if (!bm.dib_bits || bm.dib_shared)
        return;
    DibHeader h = section_header(bm);
    ByteReader info(bm.dib_info.data(), bm.dib_info.size());
    std::vector<uint32_t> table = read_color_table(info, h, DIB_RGB_COLORS, {}).value();
    cairo_surface_t* s = bm.surface.get();
    cairo_surface_flush(s);
    // The row pitch is passed in pixels, hence the division of Cairo's byte stride by 4.
    encode_dib(h, table, surface_row(s, 0), size_t(cairo_image_surface_get_stride(s)) / 4, bm.dib_bits.get());
    // Without this, the next pull would take our own output for a write by the caller and decode
    // it back over the surface.
    bm.dib_synced.assign(bm.dib_bits.get(), bm.dib_bits.get() + bm.dib_size);
}

// Fails with 0 when the DC holds no bitmap, which is how a DC that isn't a memory DC is told
// apart, or when the value isn't a bitmap.
uint32_t select_bitmap(DeviceContext& dc, uint32_t dc_value, uint32_t value)
{
    BitmapObj* bm = lookup<BitmapObj>(value);
    if (!dc.bitmap || !bm)
        return 0;
    bool stock = is_stock(value);
    if (!stock && bm->dc && bm->dc != dc_value)
        return 0;  // a bitmap is selected into one DC at a time
    uint32_t old = dc.bitmap;
    // Selecting the bitmap already in place succeeds without any copying and keeps the Cairo
    // context with its state.
    if (old == value)
        return old;
    if (BitmapObj* previous = dc_bitmap(dc)) {
        // The outgoing section gets its drawing back in its bits before it is released, so the
        // caller can read them and another DC can take the bitmap.
        bitmap_push_bits(*previous);
        previous->dc = 0;
    }
    bitmap_pull_bits(*bm);
    // A stock bitmap never records an owner, otherwise the first DC to select it would lock the
    // others out.
    if (!stock)
        bm->dc = dc_value;
    cairo_destroy(dc.cr);
    cairo_surface_destroy(dc.surface);
    // The DC takes its own reference, apart from the one the bitmap object holds, so its surface
    // must be destroyed separately, as the line above does.
    dc.surface = cairo_surface_reference(bm->surface.get());
    dc.cr = cairo_create(dc.surface);
    // A new Cairo context starts from Cairo's defaults, so antialiasing has to be turned off again
    // after each selection.
    cairo_set_antialias(dc.cr, CAIRO_ANTIALIAS_NONE);
    dc.surface_clip = RECT{0, 0, bm->width, bm->height};
    dc.raster = true;
    dc.bitmap = value;
    return old;
}

// Pushing comes first, while dc.bitmap still finds the bitmap; clearing it then makes dc_bitmap
// return nullptr for this DC. The Cairo context and surface are left for the caller to handle.
void release_memory_dc(DeviceContext& dc)
{
    if (BitmapObj* bm = dc_bitmap(dc)) {
        bitmap_push_bits(*bm);
        bm->dc = 0;
    }
    dc.bitmap = 0;
}

int bitmap_object(BitmapObj& bm, int cb, void* out)
{
    BITMAP b{};
    b.bmWidth = bm.width;
    b.bmHeight = bm.height;
    b.bmPlanes = 1;
    b.bmBitsPixel = WORD(bm.bits_pixel);
    // Device bitmap rows are padded to 16-bit words: 17 pixels at 1 bit give (17 + 15) / 16 * 2 =
    // 4 bytes. A DIB section replaces this below with its own stride.
    b.bmWidthBytes = ((bm.width * bm.bits_pixel + 15) / 16) * 2;
    DIBSECTION ds{};
    if (bm.dib_bits) {
        DibHeader h = section_header(bm);
        b.bmWidthBytes = LONG(h.stride);
        b.bmBits = bm.dib_bits.get();
        std::memcpy(&ds.dsBmih, bm.dib_info.data(), sizeof ds.dsBmih);
        // The stored header has a negative height for a top-down section; callers of GetObject get
        // it as a positive number.
        ds.dsBmih.biHeight = std::abs(ds.dsBmih.biHeight);
        std::memcpy(ds.dsBitfields, h.masks, sizeof ds.dsBitfields);
    }
    ds.dsBm = b;
    const void* src = &b;
    int size = int(sizeof b);
    // A buffer too small for DIBSECTION still gets the plain BITMAP part. The size returned for a
    // null out also depends on cb.
    if (bm.dib_bits && cb >= int(sizeof ds)) {
        src = &ds;
        size = int(sizeof ds);
    }
    if (!out)
        return size;
    if (cb < int(sizeof b))
        return 0;
    std::memcpy(out, src, size_t(size));
    return size;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

HDC WINAPI CreateCompatibleDC(HDC hdc)
{
    // A null HDC takes the capabilities of a default-constructed context; otherwise they come from
    // the reference DC. Its bitmap and size aren't copied.
    DeviceCaps caps;
    if (hdc) {
        DeviceContext* ref = get_dc(hdc);
        if (!ref)
            return 0;
        caps = dc_caps(*ref);
    } else {
        DeviceContext none;
        caps = dc_caps(none);
    }
    uint32_t bitmap = default_bitmap();
    BitmapObj* bm = lookup<BitmapObj>(bitmap);
    HDC mem = create_dc(bm->surface.get(), POINT{0, 0}, RECT{0, 0, 1, 1}, 0, caps);
    // A nonzero dc->bitmap is what makes this a memory DC: select_bitmap refuses a DC without one.
    if (DeviceContext* dc = get_dc(mem))
        dc->bitmap = bitmap;
    return mem;
}

HBITMAP WINAPI CreateBitmap(int nWidth, int nHeight, UINT cPlanes, UINT cBitsPerPel, const VOID* lpvBits)
{
    UINT depth = cPlanes * cBitsPerPel;
    if (nWidth < 0 || nHeight < 0 || cPlanes != 1 ||
        (depth != 1 && depth != 4 && depth != 8 && depth != 16 && depth != 24 && depth != 32))
        return 0;
    // A zero side isn't an error: the caller gets the shared stock bitmap, and lpvBits is ignored.
    if (nWidth == 0 || nHeight == 0)
        return make_handle<HBITMAP>(default_bitmap());
    HBITMAP h = new_bitmap(nWidth, nHeight, int(depth));
    BitmapObj* bm = lookup<BitmapObj>(handle_value(h));
    if (!bm || !lpvBits)
        return h;
    // Device bitmap rows are whole 16-bit words, top row first.
    const uint8_t* bits = static_cast<const uint8_t*>(lpvBits);
    // For example, 3 pixels at 24 bits are 72 bits, (72 + 15) / 16 = 5 words, so 10 bytes a row.
    size_t stride = ((size_t(nWidth) * depth + 15) / 16) * 2;
    cairo_surface_t* s = bm->surface.get();
    cairo_surface_flush(s);
    for (int y = 0; y < nHeight; ++y) {
        const uint8_t* src = bits + size_t(y) * stride;
        uint32_t* row = surface_row(s, y);
        for (int x = 0; x < nWidth; ++x) {
            switch (depth) {
            // The leftmost pixel is the highest bit of its byte: x = 10 reads byte 1, shifted
            // right by 5. A set bit is white.
            case 1: row[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 0xFFFFFF : 0; break;
            case 16: {
                uint32_t v = uint32_t(src[2 * x] | (src[2 * x + 1] << 8));
                // Five bits per channel, the top bit unused. Each is widened by repeating its high
                // bits below, so 0x1F becomes 0xFF and 0x10 becomes 0x84; a shift alone would
                // leave white at 0xF8.
                uint32_t r = (v >> 10) & 0x1F, g = (v >> 5) & 0x1F, b = v & 0x1F;
                row[x] = (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
                break;
            }
            case 24:
                row[x] = uint32_t(src[3 * x]) | (uint32_t(src[3 * x + 1]) << 8) | (uint32_t(src[3 * x + 2]) << 16);
                break;
            // All four bytes are kept. Cairo ignores the top one in this format, but AlphaBlend
            // reads it as the source's alpha.
            case 32: std::memcpy(&row[x], src + 4 * x, 4); break;
            default: break;  // indexed device bitmaps have no colours of their own
            }
        }
    }
    cairo_surface_mark_dirty(s);
    return h;
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC hdc, int nWidth, int nHeight)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || nWidth < 0 || nHeight < 0)
        return 0;
    if (nWidth == 0 || nHeight == 0)
        return make_handle<HBITMAP>(default_bitmap());
    // A memory DC fresh from CreateCompatibleDC still holds the 1 x 1 monochrome bitmap, so asking
    // it for a compatible bitmap gives a monochrome one. Pass the screen or window DC to get
    // colour.
    return new_bitmap(nWidth, nHeight, dc_is_mono(*dc) ? 1 : 32);
}

HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT iUsage, VOID** ppvBits, HANDLE hSection,
                                DWORD dwOffset)
{
    // Cleared first, so that each failure below leaves the caller a null pointer.
    if (ppvBits)
        *ppvBits = nullptr;
    DeviceContext* dc = hdc ? get_dc(hdc) : nullptr;
    if ((hdc && !dc) || hSection || dwOffset || (iUsage != DIB_RGB_COLORS && iUsage != DIB_PAL_COLORS))
        return 0;
    ParseResult<std::vector<uint8_t>> info = rgb_info(pbmi, iUsage, dc);
    if (!info)
        return 0;
    // rgb_info has already turned palette indexes into colours, so from here on the description is
    // read as DIB_RGB_COLORS whatever iUsage was, and later palette changes don't affect the
    // section.
    DibHeader h = read_dib_header(ByteReader(info.value().data(), info.value().size()), DIB_RGB_COLORS).value();
    if ((h.compression != BI_RGB && h.compression != BI_BITFIELDS) || !valid_size(h.width, h.height))
        return 0;
    BitmapObj bm;
    bm.width = h.width;
    bm.height = h.height;
    bm.bits_pixel = h.bit_count;
    bm.dib_info = std::move(info.value());
    bm.dib_size = h.bits_size;
    bm.dib_bits.reset(new (std::nothrow) uint8_t[h.bits_size]());
    if (!bm.dib_bits)
        return 0;
    // Only this layout matches Cairo's rows byte for byte: four bytes a pixel, no padding, top row
    // first. A bottom-up section would need its rows reversed, so it goes through pull and push.
    bm.dib_shared = h.bit_count == 32 && h.compression == BI_RGB && h.top_down;
    bm.surface = make_surface(h.width, h.height, bm.dib_shared ? bm.dib_bits.get() : nullptr);
    if (!bm.surface)
        return 0;
    bm.dib_synced.assign(bm.dib_size, 0);
    // Taken before bm is moved into the object table. The move hands over the buffer without
    // relocating it, so the address stays valid.
    void* bits = bm.dib_bits.get();
    HBITMAP result = add_bitmap<HBITMAP>(std::move(bm));
    if (result && ppvBits)
        *ppvBits = bits;
    return result;
}

HBITMAP WINAPI CreateDIBitmap(HDC hdc, const BITMAPINFOHEADER* lpbmih, DWORD fdwInit, const VOID* lpbInit,
                              const BITMAPINFO* lpbmi, UINT fuUsage)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !lpbmih)
        return 0;
    LONG width = 0, height = 0;
    // The older core header has its own layout for width and height, so biSize must be checked
    // before the fields are read.
    if (lpbmih->biSize == sizeof(BITMAPCOREHEADER)) {
        auto core = reinterpret_cast<const BITMAPCOREHEADER*>(lpbmih);
        width = core->bcWidth;
        height = core->bcHeight;
    } else if (lpbmih->biSize >= sizeof(BITMAPINFOHEADER)) {
        width = lpbmih->biWidth;
        height = std::abs(lpbmih->biHeight);
    } else {
        return 0;
    }
    // A bitmap compatible with a DC on a monochrome bitmap is monochrome.
    HBITMAP h = new_bitmap(width, height, dc_is_mono(*dc) ? 1 : 32);
    BitmapObj* bm = lookup<BitmapObj>(handle_value(h));
    // Without CBM_INIT, or with no bits or no description of them, the new bitmap is returned
    // blank.
    if (!bm || !(fdwInit & CBM_INIT) || !lpbInit || !lpbmi)
        return h;
    // The size came from lpbmih but the pixels are described by lpbmi. If the two differ,
    // put_pixels copies just the part they share.
    ByteReader info(lpbmi, dib_info_size(lpbmi, fuUsage));
    ByteReader bits(lpbInit, dib_bits_size(lpbmi, fuUsage));
    ParseResult<DecodedDib> dib = decode_dib(info, bits, fuUsage, dc_palette_colors(*dc));
    if (!dib) {
        // The handle is already in the object table, so it must be deleted here or it would leak.
        DeleteObject(h);
        return 0;
    }
    put_pixels(*bm, dib.value());
    return h;
}

int WINAPI GetDIBits(HDC hdc, HBITMAP hbmp, UINT uStartScan, UINT cScanLines, LPVOID lpvBits, LPBITMAPINFO lpbi,
                     UINT uUsage)
{
    DeviceContext* dc = get_dc(hdc);
    BitmapObj* bm = lookup<BitmapObj>(handle_value(hbmp));
    if (!dc || !bm || !lpbi || uUsage != DIB_RGB_COLORS)
        return 0;
    BITMAPINFOHEADER& bih = lpbi->bmiHeader;
    if (bih.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    // A zero bit count is a query: the header is filled in and neither colours nor pixels are
    // written. Image rows are padded to 4 bytes, so 10 pixels at 24 bits take (240 + 31) / 32 * 4
    // = 32 bytes.
    if (bih.biBitCount == 0) {
        // Only the format is asked for.
        bih.biWidth = bm->width;
        bih.biHeight = bm->height;
        bih.biPlanes = 1;
        bih.biBitCount = WORD(bm->bits_pixel);
        bih.biCompression = BI_RGB;
        bih.biSizeImage = DWORD(((size_t(bm->width) * bm->bits_pixel + 31) / 32) * 4 * size_t(bm->height));
        bih.biClrUsed = 0;
        return bm->height;
    }
    if (bih.biBitCount != 1 && bih.biBitCount != 24 && bih.biBitCount != 32)
        return 0;
    // The rows come out in the bitmap's own size, in the order the caller asks for.
    BITMAPINFOHEADER want{};
    want.biSize = sizeof want;
    want.biWidth = bm->width;
    // From the caller's header only the sign of the height and the bit count are used. Both must
    // be read before bih, a reference to that same header, is overwritten below.
    want.biHeight = bih.biHeight < 0 ? -bm->height : bm->height;
    want.biPlanes = 1;
    want.biBitCount = bih.biBitCount;
    want.biCompression = BI_RGB;
    ParseResult<DibHeader> header = read_dib_header(ByteReader(&want, sizeof want), DIB_RGB_COLORS);
    if (!header)
        return 0;
    const DibHeader& h = header.value();
    bih = want;
    bih.biSizeImage = DWORD(h.bits_size);
    std::vector<uint32_t> table;
    if (h.bit_count == 1) {
        table = {0xFF000000u, 0xFFFFFFFFu};
        // Two colours are written after the header, although BITMAPINFO declares room for one. A
        // caller asking for 1 bit must supply space for both, even when lpvBits is null.
        lpbi->bmiColors[0] = RGBQUAD{0, 0, 0, 0};
        (&lpbi->bmiColors[0])[1] = RGBQUAD{255, 255, 255, 0};
        bih.biClrUsed = 2;
    }
    if (!lpvBits)
        return bm->height;
    if (uStartScan >= UINT(bm->height))
        return 0;
    // The check above keeps the subtraction from wrapping. With 100 rows, a start of 90 and 20
    // lines asked for, 10 are copied and 10 is returned.
    UINT lines = std::min<UINT>(cScanLines, UINT(bm->height) - uStartScan);
    // Brings in what the caller last wrote to a DIB section's bits, so that the result doesn't
    // come from an outdated surface.
    bitmap_pull_bits(*bm);
    cairo_surface_t* s = bm->surface.get();
    cairo_surface_flush(s);
    // The whole image is encoded first and the requested lines are cut out of it, so reading a
    // tall bitmap in small bands encodes it again on each call.
    std::vector<uint8_t> all(h.bits_size);
    encode_dib(h, table, surface_row(s, 0), size_t(cairo_image_surface_get_stride(s)) / 4, all.data());
    // Scan lines count from the first stored row (the bottom one of a bottom-up DIB).
    std::memcpy(lpvBits, all.data() + size_t(uStartScan) * h.stride, size_t(lines) * h.stride);
    return int(lines);
}
