// The layouts of enhanced metafile records, each field named once. The player
// reads a record's fixed part through read(), the recorder and the test writers
// write it through write(); what follows the fixed part (points, characters,
// bitmaps, region rectangles) lies at kBody + size_of<Layout>() and is read and
// written by the record's own code. Offsets count from the start of the record,
// whose first 8 bytes are its type and size.
//
// A layout is a plain struct with a static fields(s, f) that hands f its fields
// in file order; fields are 8-, 16- and 32-bit integers, 32-bit floats, arrays of
// them and other layouts. The Windows metafile's records (winplat/wmf_records.h)
// are layouts of the same kind.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <winplat/byte_reader.h>

namespace winplat::emr {

// Where a record's fields begin: after its type and size.
constexpr size_t kBody = 8;

// ---- Shared pieces ----------------------------------------------------------------

struct Point {
    int32_t x = 0, y = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.x, s.y); }
};

struct Size {
    int32_t cx = 0, cy = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.cx, s.cy); }
};

struct Rect {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.left, s.top, s.right, s.bottom); }
};

struct Xform {
    float m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.m11, s.m12, s.m21, s.m22, s.dx, s.dy); }
};

// A bitmap a record carries: its BITMAPINFO and its bits, each by offset from the
// start of the record and size.
struct Dib {
    uint32_t off_bmi = 0, cb_bmi = 0, off_bits = 0, cb_bits = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.off_bmi, s.cb_bmi, s.off_bits, s.cb_bits); }
};

// ---- State --------------------------------------------------------------------------

// One value: SETMAPMODE, SETBKMODE, SETTEXTALIGN, SETTEXTCOLOR, SETBKCOLOR,
// SETROP2, SETPOLYFILLMODE, SETARCDIRECTION, SETSTRETCHBLTMODE, SELECTCLIPPATH,
// RESTOREDC (the level, counted back from the latest save), SETMITERLIMIT (the
// limit's float bits, or an integer from some writers).
struct Value {
    uint32_t value = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.value); }
};

// A point: MOVETOEX, LINETO, SETWINDOWORGEX, SETVIEWPORTORGEX, SETBRUSHORGEX and
// OFFSETCLIPRGN take a Point; SETWINDOWEXTEX and SETVIEWPORTEXTEX a Size.

// SCALEWINDOWEXTEX, SCALEVIEWPORTEXTEX.
struct Scale {
    int32_t x_num = 0, x_denom = 0, y_num = 0, y_denom = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.x_num, s.x_denom, s.y_num, s.y_denom); }
};

// SETWORLDTRANSFORM takes an Xform.
struct ModifyWorldTransform {
    Xform xform;
    uint32_t mode = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.xform, s.mode); }
};

struct TextJustification {
    int32_t extra = 0, count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.extra, s.count); }
};

// ---- Objects ------------------------------------------------------------------------

// An object table index: SELECTOBJECT, DELETEOBJECT, SELECTPALETTE.
struct Object {
    uint32_t index = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.index); }
};

struct CreatePen {
    uint32_t index = 0, style = 0;
    Point width;
    uint32_t color = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.index, s.style, s.width, s.color); }
};

struct CreateBrushIndirect {
    uint32_t index = 0, style = 0, color = 0, hatch = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.index, s.style, s.color, s.hatch); }
};

// Followed by `entries` 32-bit style entries.
struct ExtCreatePen {
    uint32_t index = 0;
    Dib pattern;
    uint32_t style = 0, width = 0, brush_style = 0, color = 0, hatch = 0, entries = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.index, s.pattern, s.style, s.width, s.brush_style, s.color, s.hatch, s.entries);
    }
};

// EXTCREATEFONTINDIRECTW: the index and a LOGFONTW, the face in UTF-16.
struct CreateFont {
    uint32_t index = 0;
    int32_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0, out_precision = 0, clip_precision = 0,
            quality = 0, pitch_and_family = 0;
    std::array<uint16_t, 32> face{};
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.index, s.height, s.width, s.escapement, s.orientation, s.weight, s.italic, s.underline,
                 s.strike_out, s.char_set, s.out_precision, s.clip_precision, s.quality, s.pitch_and_family, s.face);
    }
};

// CREATEDIBPATTERNBRUSHPT, CREATEMONOBRUSH.
struct CreateDibBrush {
    uint32_t index = 0, usage = 0;
    Dib dib;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.index, s.usage, s.dib); }
};

// Followed by `count` PALETTEENTRY of 4 bytes.
struct CreatePalette {
    uint32_t index = 0;
    uint16_t version = 0, count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.index, s.version, s.count); }
};

// ---- Figures ------------------------------------------------------------------------

// RECTANGLE, ELLIPSE, INTERSECTCLIPRECT and EXCLUDECLIPRECT take a Rect; the
// path records that draw (FILLPATH, STROKEPATH, STROKEANDFILLPATH) their bounds,
// a Rect.

struct RoundRect {
    Rect box;
    Size corner;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.box, s.corner); }
};

// ARC, ARCTO, CHORD, PIE.
struct Arc {
    Rect box;
    Point start, end;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.box, s.start, s.end); }
};

struct AngleArc {
    Point center;
    uint32_t radius = 0;
    float start = 0, sweep = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.center, s.radius, s.start, s.sweep); }
};

struct SetPixel {
    Point at;
    uint32_t color = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.at, s.color); }
};

// POLYLINE, POLYGON, POLYBEZIER(TO), POLYLINETO and their 16-bit forms; POLYDRAW
// (followed by the points, then one type byte per point).
struct Poly {
    Rect bounds;
    uint32_t count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.count); }
};

// POLYPOLYLINE, POLYPOLYGON and their 16-bit forms: followed by `polys` point
// counts, then `total` points.
struct PolyPoly {
    Rect bounds;
    uint32_t polys = 0, total = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.polys, s.total); }
};

// ---- Regions ------------------------------------------------------------------------

// RGNDATAHEADER, at the start of a record's region data; `count` rectangles follow.
struct RegionHeader {
    uint32_t size = 32, type = 1, count = 0, rgn_size = 0;
    Rect bounds;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.size, s.type, s.count, s.rgn_size, s.bounds); }
};

// EXTSELECTCLIPRGN: followed by the region data (none for a reset).
struct SelectClipRegion {
    uint32_t rgn_size = 0, mode = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.rgn_size, s.mode); }
};

// PAINTRGN, INVERTRGN; FILLRGN adds a brush, FRAMERGN a brush and the stroke size.
// Each is followed by the region data.
struct PaintRegion {
    Rect bounds;
    uint32_t rgn_size = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.rgn_size); }
};

struct FillRegion {
    Rect bounds;
    uint32_t rgn_size = 0, brush = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.rgn_size, s.brush); }
};

struct FrameRegion {
    Rect bounds;
    uint32_t rgn_size = 0, brush = 0;
    Size stroke;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.rgn_size, s.brush, s.stroke); }
};

// ---- Text ---------------------------------------------------------------------------

// EMRTEXT: a string's reference point, its characters by count and offset from
// the start of the record, the options, the rectangle, and the offset of its
// advances (0: none).
struct Text {
    Point reference;
    uint32_t chars = 0, off_string = 0, options = 0;
    Rect rect;
    uint32_t off_dx = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.reference, s.chars, s.off_string, s.options, s.rect, s.off_dx);
    }
};

// EXTTEXTOUTA, EXTTEXTOUTW.
struct ExtTextOut {
    Rect bounds;
    uint32_t graphics_mode = 0;
    float x_scale = 0, y_scale = 0;
    Text text;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.graphics_mode, s.x_scale, s.y_scale, s.text); }
};

// POLYTEXTOUTA, POLYTEXTOUTW: followed by `strings` Texts.
struct PolyTextOut {
    Rect bounds;
    uint32_t graphics_mode = 0;
    float x_scale = 0, y_scale = 0;
    uint32_t strings = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.bounds, s.graphics_mode, s.x_scale, s.y_scale, s.strings);
    }
};

// SMALLTEXTOUT: followed by a Rect unless the options hold kSmallNoRect, then the
// characters, one byte each with kSmallChars, else two.
struct SmallTextOut {
    Point reference;
    uint32_t chars = 0, options = 0, graphics_mode = 0;
    float x_scale = 0, y_scale = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.reference, s.chars, s.options, s.graphics_mode, s.x_scale, s.y_scale);
    }
};
constexpr uint32_t kSmallNoRect = 0x100;
constexpr uint32_t kSmallChars = 0x200;

// ---- Bitmaps ------------------------------------------------------------------------

struct StretchDibits {
    Rect bounds;
    Point dest, src;
    Size src_ext;
    Dib dib;
    uint32_t usage = 0, rop = 0;
    Size dest_ext;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.bounds, s.dest, s.src, s.src_ext, s.dib, s.usage, s.rop, s.dest_ext);
    }
};

// SETDIBITSTODEVICE: the bits hold `lines` scan lines from `start` on.
struct SetDibitsToDevice {
    Rect bounds;
    Point dest, src;
    Size ext;
    Dib dib;
    uint32_t usage = 0, start = 0, lines = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.bounds, s.dest, s.src, s.ext, s.dib, s.usage, s.start, s.lines);
    }
};

// The source of a blit: the source DC's transform, its background colour, and
// its bitmap.
struct BlitSource {
    Xform xform;
    uint32_t bk_color = 0, usage = 0;
    Dib dib;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.xform, s.bk_color, s.usage, s.dib); }
};

// BITBLT; op is the raster operation (the blend function of ALPHABLEND, the
// transparent colour of TRANSPARENTBLT).
struct BitBlt {
    Rect bounds;
    Point dest;
    Size dest_ext;
    uint32_t op = 0;
    Point src;
    BlitSource source;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bounds, s.dest, s.dest_ext, s.op, s.src, s.source); }
};

// STRETCHBLT, ALPHABLEND, TRANSPARENTBLT.
struct StretchBlt {
    BitBlt blt;
    Size src_ext;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.blt, s.src_ext); }
};

// The mask of MASKBLT and PLGBLT: its corner and bitmap (none when cb_bmi is 0).
struct BlitMask {
    Point at;
    uint32_t usage = 0;
    Dib dib;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.at, s.usage, s.dib); }
};

struct MaskBlt {
    BitBlt blt;
    BlitMask mask;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.blt, s.mask); }
};

// PLGBLT: the source rectangle onto the parallelogram of three corners.
struct PlgBlt {
    Rect bounds;
    std::array<Point, 3> corners{};
    Point src;
    Size src_ext;
    BlitSource source;
    BlitMask mask;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.bounds, s.corners, s.src, s.src_ext, s.source, s.mask);
    }
};

// ---- The file -----------------------------------------------------------------------

// EMR_HEADER's fixed part (ENHMETAHEADER with both extensions); the description,
// when there is one, follows.
struct Header {
    Rect bounds;
    Rect frame;
    uint32_t signature = 0x464D4520, version = 0x10000, bytes = 0, records = 0;
    uint16_t handles = 0, reserved = 0;
    uint32_t n_description = 0, off_description = 0, palette_entries = 0;
    Size device, millimeters;
    uint32_t cb_pixel_format = 0, off_pixel_format = 0, opengl = 0;
    Size micrometers;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.bounds, s.frame, s.signature, s.version, s.bytes, s.records, s.handles, s.reserved,
                 s.n_description, s.off_description, s.palette_entries, s.device, s.millimeters,
                 s.cb_pixel_format, s.off_pixel_format, s.opengl, s.micrometers);
    }
};
// Where the header's totals lie, for writers that set them last.
constexpr size_t kHeaderSignatureAt = 40;
constexpr size_t kHeaderBytesAt = 48;
constexpr size_t kHeaderRecordsAt = 52;

struct Eof {
    uint32_t palette_entries = 0, off_palette = 16, size_last = 20;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.palette_entries, s.off_palette, s.size_last); }
};

// ---- Reading and writing ------------------------------------------------------------

template <typename T>
concept Layout = requires(T& t) { T::fields(t, [](auto&...) { return 0; }); };

namespace detail {

inline bool get(ByteReader& r, uint8_t* v) { return r.u8(v); }
inline bool get(ByteReader& r, uint16_t* v) { return r.u16(v); }
inline bool get(ByteReader& r, uint32_t* v) { return r.u32(v); }
inline bool get(ByteReader& r, int16_t* v) { return r.i16(v); }
inline bool get(ByteReader& r, int32_t* v) { return r.i32(v); }
inline bool get(ByteReader& r, float* v) { return r.f32(v); }
template <typename E, size_t N>
bool get(ByteReader& r, std::array<E, N>* v);
template <Layout T>
bool get(ByteReader& r, T* v);

template <typename E, size_t N>
bool get(ByteReader& r, std::array<E, N>* v)
{
    for (E& e : *v)
        if (!get(r, &e))
            return false;
    return true;
}
template <Layout T>
bool get(ByteReader& r, T* v)
{
    return T::fields(*v, [&r](auto&... f) { return (get(r, &f) && ...); });
}

inline void put(ByteWriter& w, uint8_t v) { w.u8(v); }
inline void put(ByteWriter& w, uint16_t v) { w.u16(v); }
inline void put(ByteWriter& w, uint32_t v) { w.u32(v); }
inline void put(ByteWriter& w, int16_t v) { w.i16(v); }
inline void put(ByteWriter& w, int32_t v) { w.i32(v); }
inline void put(ByteWriter& w, float v) { w.f32(v); }
template <typename E, size_t N>
void put(ByteWriter& w, const std::array<E, N>& v);
template <Layout T>
void put(ByteWriter& w, const T& v);

template <typename E, size_t N>
void put(ByteWriter& w, const std::array<E, N>& v)
{
    for (const E& e : v)
        put(w, e);
}
template <Layout T>
void put(ByteWriter& w, const T& v)
{
    T::fields(v, [&w](const auto&... f) {
        (put(w, f), ...);
        return 0;
    });
}

template <typename T>
constexpr size_t width(const T&)
{
    return sizeof(T);
}
template <typename E, size_t N>
constexpr size_t width(const std::array<E, N>& v);
template <Layout T>
constexpr size_t width(const T& v);

template <typename E, size_t N>
constexpr size_t width(const std::array<E, N>& v)
{
    return N * width(v[0]);
}
template <Layout T>
constexpr size_t width(const T& v)
{
    return T::fields(v, [](const auto&... f) { return (width(f) + ... + size_t(0)); });
}

}  // namespace detail

// The size in bytes of a layout.
template <Layout T>
constexpr size_t size_of()
{
    return detail::width(T{});
}

// Reads a layout at offset `at` of a record (by default where the fields begin);
// false, and *out untouched, when it does not lie inside the record.
template <Layout T>
bool read(const ByteReader& record, T* out, size_t at = kBody)
{
    ByteReader r;
    if (!record.sub_at(at, size_of<T>(), &r))
        return false;
    T v;
    detail::get(r, &v);
    *out = v;
    return true;
}

template <Layout T>
void write(ByteWriter& w, const T& v)
{
    detail::put(w, v);
}

// A record in w: begin_record writes the type and room for the size;
// end_record pads the record to 4 bytes and writes its size.
inline size_t begin_record(ByteWriter& w, uint32_t type)
{
    size_t at = w.size();
    w.u32(type);
    w.u32(0);
    return at;
}
inline void end_record(ByteWriter& w, size_t at)
{
    w.align(4);
    w.put_u32_at(at + 4, uint32_t(w.size() - at));
}

// A whole record of a layout and nothing after it.
template <Layout T>
void write_record(ByteWriter& w, uint32_t type, const T& body)
{
    size_t at = begin_record(w, type);
    write(w, body);
    end_record(w, at);
}

// The fixed parts, as the offsets of their tails say.
static_assert(kBody + size_of<ExtCreatePen>() == 52);
static_assert(kBody + size_of<CreateFont>() == 104);
static_assert(kBody + size_of<ExtTextOut>() == 76);
static_assert(kBody + size_of<StretchDibits>() == 80);
static_assert(kBody + size_of<SetDibitsToDevice>() == 76);
static_assert(kBody + size_of<BitBlt>() == 100);
static_assert(kBody + size_of<StretchBlt>() == 108);
static_assert(kBody + size_of<MaskBlt>() == 128);
static_assert(kBody + size_of<PlgBlt>() == 140);
static_assert(kBody + size_of<Header>() == 108);

}  // namespace winplat::emr
