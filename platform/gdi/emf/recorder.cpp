// The metafile DC: CreateEnhMetaFile, the recording of the calls made on it (see
// "Metafile recording" in gdi_internal.h), and CloseEnhMetaFile, which writes the
// header from what was recorded. Every record's fixed part is written through its
// layout in winplat/emf_records.h, the one the player reads.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/blit.h"
#include "gdi/dib.h"
#include "gdi/emf/emf_internal.h"
#include "gdi/pixels.h"
#include "gdi/text_items.h"

namespace winplat::gdi {

// Calls made on a recording DC become padded binary records appended to one growing byte stream,
// while object slots and drawn bounds are kept beside it. A hook starts a record, puts its fixed
// layout, appends variable data such as points or pixels, then finishes it and widens the bounds.
// Pens, brushes and fonts get a creation record when first selected or used, and later records
// name them by slot index. CloseEnhMetaFile ends the stream, builds a header from the counts,
// bounds and device capabilities, and places it in front. Records share the stream, so one must be
// finished before another is started.
class Recorder {
public:
    Recorder();
    ~Recorder();
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    ByteWriter out;                // the records after the header
    // Records finished so far. The header is built separately and is not counted here, so
    // CloseEnhMetaFile adds one for it.
    uint32_t records = 0;
    // Freed entries are reused and the vector does not shrink, so its size is the highest index
    // ever used plus one. The header stores that size as the handle count.
    std::vector<uint32_t> slots;   // metafile object index -> GDI handle value; 0 is free
    RECT bounds{0, 0, -1, -1};     // reference-device pixels, inclusive; empty while left > right
    bool has_frame = false;
    RECT frame{};                  // 0.01 mm, as the program gave it
    std::string file;              // where CloseEnhMetaFile writes; empty: memory only
    std::u16string description;
    // Copied at creation, so the reference DC is not needed again when the header is written.
    DeviceCaps caps;

    // Starts a record; finish() pads it and writes its size.
    size_t start(DWORD type) { return emr::begin_record(out, type); }
    // Takes the offset that start() returned. Each started record is finished exactly once,
    // because this is also where the header's record count grows.
    void finish(size_t at)
    {
        emr::end_record(out, at);
        ++records;
    }
    template <emr::Layout T>
    void put(const T& fields)
    {
        emr::write(out, fields);
    }
    // A whole record of a layout's fields.
    template <emr::Layout T>
    void record(DWORD type, const T& fields)
    {
        size_t at = start(type);
        put(fields);
        finish(at);
    }
    // A BITMAPINFOHEADER of an uncompressed DIB, rows top-down, with colours table entries.
    void put_dib_header(int width, int height, int bit_count, uint32_t colors)
    {
        out.u32(sizeof(BITMAPINFOHEADER));
        out.i32(width);
        // The negative height marks the rows as top-down, so callers write row 0 first.
        out.i32(-height);
        out.u16(1);
        out.u16(uint16_t(bit_count));
        out.u32(BI_RGB);
        // Image size and the two resolutions. Zero is a valid image size for BI_RGB, where readers
        // work it out from the dimensions.
        out.zeros(12);
        out.u32(colors);
        out.u32(0);
    }
    // Grows the picture's bounds to take in r; an empty r changes nothing.
    void widen(const RECT& r)
    {
        if (r.left > r.right)
            return;
        // The first box replaces the empty marker instead of being merged with it. Merging
        // {10,10,20,20} with {0,0,-1,-1} would wrongly pull the left and top to 0.
        if (bounds.left > bounds.right) {
            bounds = r;
            return;
        }
        bounds.left = std::min(bounds.left, r.left);
        bounds.top = std::min(bounds.top, r.top);
        bounds.right = std::max(bounds.right, r.right);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
    }
};

namespace {

// The live recorders, so that deleting an object can reach every metafile that refers to it. The
// pointers do not own: the constructor adds one and the destructor removes it.
std::vector<Recorder*> g_recorders;

void put_region(Recorder& rec, const Region& rgn);

// The device box (inclusive) of logical points, grown by margin pixels.
RECT device_box(const DeviceContext& dc, const POINT* points, int count, int margin)
{
    RECT box{0, 0, -1, -1};
    for (int i = 0; i < count; ++i) {
        double x, y;
        dc.to_device.apply(points[i].x, points[i].y, &x, &y);
        // The DC's origin is taken off again, so the boxes are relative to the DC and not to the
        // surface under it.
        int ix = round_coord(x - dc.origin.x), iy = round_coord(y - dc.origin.y);
        if (i == 0) {
            box = RECT{ix, iy, ix, iy};
            continue;
        }
        box.left = std::min<LONG>(box.left, ix);
        box.top = std::min<LONG>(box.top, iy);
        box.right = std::max<LONG>(box.right, ix);
        box.bottom = std::max<LONG>(box.bottom, iy);
    }
    // An empty box must not be grown: a margin of 1 would turn {0,0,-1,-1} into {-1,-1,0,0}, which
    // counts as drawn.
    if (box.left <= box.right) {
        box.left -= margin;
        box.top -= margin;
        box.right += margin;
        box.bottom += margin;
    }
    return box;
}

// Half the pen's device width, the reach of a stroke on either side of its line. A width of 5
// gives 2, a width of 1 gives 0.
int pen_margin(const DeviceContext& dc) { return std::max(0, pen_device_width(dc) / 2); }

// The metafile index of a stock object (with ENHMETA_STOCK_OBJECT), or 0.
uint32_t stock_index(uint32_t value)
{
    // The flag bit keeps the result nonzero even for stock number 0, so 0 can mean "not stock".
    // Testing value against 0 keeps a null handle from matching a number for which stock_object
    // gives 0.
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
        if (stock_object(i) == value && value != 0)
            return ENHMETA_STOCK_OBJECT | uint32_t(i);
    return 0;
}

// The offsets and sizes of a record's BITMAPINFO and bits, which go at the end of
// the record from offset fixed on.
emr::Dib dib_at(size_t fixed, size_t info_size, size_t bits_size)
{
    // An info_size of 0 means the record has no DIB, and both offsets are then 0. With fixed 100,
    // info 40 and bits 16, the info lies at 100 and the bits at 140.
    return emr::Dib{info_size ? uint32_t(fixed) : 0, uint32_t(info_size),
                    info_size ? uint32_t(fixed + info_size) : 0, uint32_t(bits_size)};
}

// The device box of a logical rectangle given as a corner and extents.
RECT device_box_of(const DeviceContext& dc, int x, int y, int w, int h)
{
    // All four corners are transformed, since under a rotation two opposite ones would not span
    // the box. Negative extents work too, because device_box takes minima and maxima.
    POINT corners[4] = {{x, y}, {LONG(long(x) + w), y}, {x, LONG(long(y) + h)}, {LONG(long(x) + w), LONG(long(y) + h)}};
    return device_box(dc, corners, 4, 0);
}

// The text records: bounds, graphics mode, two scales, an EMRTEXT and the
// characters of unit bytes each, then the advances. width is the text's advance
// in logical units.
void put_text(DeviceContext& dc, DWORD type, int x, int y, UINT options, const RECT* rect, const void* text,
              UINT count, size_t unit, long width, const INT* dx)
{
    Recorder& rec = *dc.recorder;
    // Bounds: the text's cell around the reference point, whatever the alignment.
    const RealizedFont& font = dc_font(dc);
    // Font metrics are in device pixels, so the height is divided by the scale to get logical
    // units. A zero scale counts as 1 to avoid dividing by zero.
    double sy = logical_scale_y(dc);
    long height = long(std::lround(font.tm.tmHeight / (sy ? sy : 1)));
    // The box reaches a full width and height to both sides of the reference point, which covers
    // left, centred and right alignment alike. For x 100 and width 40 it runs from 60 to 140.
    POINT corners[2] = {{LONG(x - width), LONG(y - height)}, {LONG(x + width), LONG(y + height)}};
    RECT box = device_box(dc, corners, 2, 0);

    constexpr size_t kTextAt = emr::kBody + emr::size_of<emr::ExtTextOut>();  // the characters follow the EMRTEXT
    // The byte length of the characters rounded up to 4: three characters of 2 bytes take 6,
    // padded to 8. This must agree with the align(4) below, or off_dx would not point at the
    // advances.
    size_t padded = (count * unit + 3) / 4 * 4;
    emr::ExtTextOut v;
    v.bounds = emr_rect(box);
    v.graphics_mode = uint32_t(dc.state.graphics_mode);
    v.text.reference = emr::Point{x, y};
    v.text.chars = count;
    v.text.off_string = uint32_t(kTextAt);
    v.text.options = options;
    // Without a rectangle an empty one is written, so the field is still well defined.
    v.text.rect = emr_rect(rect ? *rect : RECT{0, 0, -1, -1});
    v.text.off_dx = dx ? uint32_t(kTextAt + padded) : 0;
    size_t at = rec.start(type);
    rec.put(v);
    rec.out.bytes(text, size_t(count) * unit);
    rec.out.align(4);
    for (UINT i = 0; dx && i < count; ++i)
        rec.out.i32(dx[i]);
    rec.finish(at);
    rec.widen(box);
}

// The logical width of text whose device advances are given, or of its dx steps.
long text_width(const DeviceContext& dc, const std::vector<int>& advances, const INT* dx)
{
    // Each advance is rounded by itself before it is added: two advances of 7 at scale 2 give 4 +
    // 4 = 8, not 7. Steps in dx are already logical and are added unscaled.
    double sx = logical_scale_x(dc);
    long width = 0;
    for (size_t i = 0; i < advances.size(); ++i)
        width += dx ? dx[i] : long(std::lround(advances[i] / (sx ? sx : 1)));
    return width;
}

// ---- Object creation records, one writer per kind of object ---------------------------

void put_ext_pen(Recorder& rec, uint32_t index, const PenObj& pen)
{
    emr::ExtCreatePen v;
    v.index = index;  // no pattern bitmap
    v.style = pen.ext_style;
    v.width = pen.ext_width;
    v.brush_style = pen.brush.lbStyle;
    v.color = pen.brush.lbColor;
    v.hatch = uint32_t(pen.brush.lbHatch);
    // The true number of style entries, which stays 0 even when the filler entry below is written.
    v.entries = uint32_t(pen.user_style.size());
    size_t at = rec.start(EMR_EXTCREATEPEN);
    rec.put(v);
    for (DWORD entry : pen.user_style)
        rec.out.u32(entry);
    // The record always has room for one style entry, as readers expect.
    if (pen.user_style.empty())
        rec.out.u32(0);
    rec.finish(at);
}

// One of the overloads that create_object picks by the object's type. True means that the record
// was written and the index may be taken into use.
bool put_creation(Recorder& rec, uint32_t index, const PenObj& pen)
{
    const LOGPEN& lp = pen.log;
    if (pen.extended)
        put_ext_pen(rec, index, pen);
    else
        rec.record(EMR_CREATEPEN, emr::CreatePen{index, lp.lopnStyle, {lp.lopnWidth.x, 0}, lp.lopnColor});
    return true;
}

// A pattern brush is recorded with its tile: a mono brush as one bit per pixel,
// any other as 32-bit pixels.
void put_pattern_brush(Recorder& rec, uint32_t index, const BrushObj& brush)
{
    const DecodedDib& tile = *brush.pattern;
    bool mono = brush.mono_pattern;
    // Mono rows are padded to 32 bits, so a tile 10 pixels wide takes 4 bytes a row, against 40
    // bytes at 32 bits per pixel.
    size_t row = mono ? mono_row_bytes(tile.width, 32) : size_t(tile.width) * 4;
    // The 8 extra bytes are the two colour table entries that a mono tile needs.
    size_t info = sizeof(BITMAPINFOHEADER) + (mono ? 8 : 0);
    constexpr size_t kDibAt = emr::kBody + emr::size_of<emr::CreateDibBrush>();
    size_t at = rec.start(mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT);
    rec.put(emr::CreateDibBrush{index, DIB_RGB_COLORS, dib_at(kDibAt, info, row * size_t(tile.height))});
    rec.put_dib_header(tile.width, tile.height, mono ? 1 : 32, mono ? 2 : 0);
    // The table is black, then white, so a set bit must stand for a light pixel, as the loop below
    // writes it.
    if (mono) {
        rec.out.u32(0);
        rec.out.u32(0x00FFFFFF);
    }
    for (int y = 0; y < tile.height; ++y) {
        // Starting from zeroes leaves dark mono pixels and the padding at the row's end as 0.
        std::vector<uint8_t> line(row, 0);
        for (int x = 0; x < tile.width; ++x) {
            uint32_t px = tile.at(x, y);
            if (!mono)
                std::memcpy(&line[size_t(x) * 4], &px, 4);
            else if (is_light(px))
                set_mono_bit(line.data(), x);
        }
        rec.out.bytes(line.data(), line.size());
    }
    rec.finish(at);
}

bool put_creation(Recorder& rec, uint32_t index, const BrushObj& brush)
{
    const LOGBRUSH& lb = brush.log;
    if (brush.pattern)
        put_pattern_brush(rec, index, brush);
    else
        rec.record(EMR_CREATEBRUSHINDIRECT,
                   emr::CreateBrushIndirect{index, lb.lbStyle, lb.lbColor, uint32_t(lb.lbHatch)});
    return true;
}

bool put_creation(Recorder& rec, uint32_t index, const FontObj& font)
{
    const LOGFONTA& lf = font.log;
    emr::CreateFont v;
    v.index = index;
    v.height = lf.lfHeight;
    v.width = lf.lfWidth;
    v.escapement = lf.lfEscapement;
    v.orientation = lf.lfOrientation;
    v.weight = lf.lfWeight;
    v.italic = lf.lfItalic;
    v.underline = lf.lfUnderline;
    v.strike_out = lf.lfStrikeOut;
    v.char_set = lf.lfCharSet;
    v.out_precision = lf.lfOutPrecision;
    v.clip_precision = lf.lfClipPrecision;
    v.quality = lf.lfQuality;
    v.pitch_and_family = lf.lfPitchAndFamily;
    std::u16string face = emf::wide_from_ansi(lf.lfFaceName);
    // The last element is not written, so a longer name is cut and room stays for the terminator.
    for (size_t i = 0; i + 1 < v.face.size() && i < face.size(); ++i)
        v.face[i] = face[i];
    rec.record(EMR_EXTCREATEFONTINDIRECTW, v);
    return true;
}

// Objects a metafile does not create.
template <typename Obj>
bool put_creation(Recorder&, uint32_t, const Obj&)
{
    // The overloads for pens, brushes and fonts are preferred to this template, so it catches the
    // remaining kinds. Its false makes create_object leave the slot free.
    return false;
}

// Writes the creation record of an object into a free slot; its index, or 0.
uint32_t create_object(Recorder& rec, uint32_t value)
{
    GdiObject* obj = objects().get(value);
    if (!obj)
        return 0;
    // The search skips index 0, which also holds 0 and would otherwise be handed out as free.
    auto free_slot = std::find(rec.slots.begin() + 1, rec.slots.end(), 0u);
    // Taken before push_back, which may invalidate the iterator. When no slot is free the index
    // equals the old size: {0, a, b} gives 3, and the push makes that entry exist.
    uint32_t index = uint32_t(free_slot - rec.slots.begin());
    if (free_slot == rec.slots.end())
        rec.slots.push_back(0);
    if (!std::visit([&](const auto& o) { return put_creation(rec, index, o); }, obj->data))
        return 0;
    // The slot is filled only once the creation record is written, so a nonzero slot always has a
    // record behind it in the stream.
    rec.slots[index] = value;
    return index;
}

}  // namespace

Recorder::Recorder()
{
    slots.push_back(0);  // index 0 is the metafile itself
    g_recorders.push_back(this);
}

Recorder::~Recorder() { g_recorders.erase(std::find(g_recorders.begin(), g_recorders.end(), this)); }

// ---- The hooks -------------------------------------------------------------------------

size_t record_begin(DeviceContext& dc, DWORD type) { return dc.recorder->start(type); }
// With record_begin and record_end this lets a caller write a record piece by piece. The offset
// from record_begin must go to record_end, and the DC must have a recorder, since none of the
// three checks for one.
ByteWriter& record_writer(DeviceContext& dc) { return dc.recorder->out; }
void record_end(DeviceContext& dc, size_t at) { dc.recorder->finish(at); }

namespace {

bool fit_16_bits(const POINT* points, size_t count)
{
    // Logical coordinates are tested, as these are what gets stored. No points at all count as
    // fitting.
    return std::all_of(points, points + count, [](const POINT& p) {
        return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    });
}

// The record type with 16-bit points for one with 32-bit points.
DWORD short_form(DWORD type)
{
    // Types passed to start_points need a case here. Otherwise the type would stay the 32-bit one
    // while the points are written in 16 bits.
    switch (type) {
    case EMR_POLYBEZIER: return EMR_POLYBEZIER16;
    case EMR_POLYGON: return EMR_POLYGON16;
    case EMR_POLYLINE: return EMR_POLYLINE16;
    case EMR_POLYBEZIERTO: return EMR_POLYBEZIERTO16;
    case EMR_POLYLINETO: return EMR_POLYLINETO16;
    case EMR_POLYPOLYLINE: return EMR_POLYPOLYLINE16;
    case EMR_POLYPOLYGON: return EMR_POLYPOLYGON16;
    case EMR_POLYDRAW: return EMR_POLYDRAW16;
    default: return type;
    }
}

// A point takes 4 bytes when small and 8 when not; small must be the value start_points gave, so
// that the data matches the record type.
void put_points(Recorder& rec, const POINT* points, size_t count, bool small)
{
    for (size_t i = 0; i < count; ++i) {
        if (small) {
            rec.out.i16(int16_t(points[i].x));
            rec.out.i16(int16_t(points[i].y));
        } else {
            rec.out.i32(points[i].x);
            rec.out.i32(points[i].y);
        }
    }
}

// Starts a record of points: the 16-bit form when they fit; *bounds is the device
// box of the points, which widens the picture's bounds.
size_t start_points(DeviceContext& dc, DWORD type, const POINT* points, size_t count, bool* small, RECT* bounds)
{
    Recorder& rec = *dc.recorder;
    *small = fit_16_bits(points, count);
    // The record stays open on return. The caller writes the fields and points and then finishes
    // it.
    size_t at = rec.start(*small ? short_form(type) : type);
    *bounds = device_box(dc, points, int(count), pen_margin(dc));
    rec.widen(*bounds);
    return at;
}

}  // namespace

void record_points(DeviceContext& dc, DWORD type, const POINT* points, int count)
{
    bool small;
    RECT box;
    size_t at = start_points(dc, type, points, size_t(count), &small, &box);
    dc.recorder->put(emr::Poly{emr_rect(box), uint32_t(count)});
    put_points(*dc.recorder, points, size_t(count), small);
    dc.recorder->finish(at);
}

void record_poly_counts(DeviceContext& dc, DWORD type, const POINT* points, const DWORD* counts, DWORD figures)
{
    // The points of all figures lie one after another. Counts {3, 4} give a total of 7, and the
    // record holds the two counts followed by seven points.
    size_t total = 0;
    for (DWORD i = 0; i < figures; ++i)
        total += counts[i];
    bool small;
    RECT box;
    size_t at = start_points(dc, type, points, total, &small, &box);
    Recorder& rec = *dc.recorder;
    rec.put(emr::PolyPoly{emr_rect(box), figures, uint32_t(total)});
    for (DWORD i = 0; i < figures; ++i)
        rec.out.u32(counts[i]);
    put_points(rec, points, total, small);
    rec.finish(at);
}

void record_poly_draw(DeviceContext& dc, const POINT* points, const BYTE* types, int count)
{
    bool small;
    RECT box;
    size_t at = start_points(dc, EMR_POLYDRAW, points, size_t(count), &small, &box);
    Recorder& rec = *dc.recorder;
    rec.put(emr::Poly{emr_rect(box), uint32_t(count)});
    put_points(rec, points, size_t(count), small);
    // One type byte per point follows the points; finish() pads the record if count is not a
    // multiple of 4.
    rec.out.bytes(types, size_t(count));
    rec.finish(at);
}

void record_path_use(DeviceContext& dc, DWORD type)
{
    Recorder& rec = *dc.recorder;
    // The path is stored as x, y pairs that need no transform, only the origin taken off. It is
    // read from the DC's state, so this must run before the path is discarded.
    const std::vector<double>& xy = dc.state.path_xy;
    RECT box{0, 0, -1, -1};
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        int x = round_coord(xy[i] - dc.origin.x), y = round_coord(xy[i + 1] - dc.origin.y);
        // The picture's bounds include the pen's reach, while the record's own box holds just the
        // path's points.
        rec.widen(RECT{x - pen_margin(dc), y - pen_margin(dc), x + pen_margin(dc), y + pen_margin(dc)});
        box = i == 0 ? RECT{x, y, x, y}
                     : RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                            std::max<LONG>(box.bottom, y)};
    }
    // With an empty path the box is still the empty one, and the record is written all the same.
    record_fields(dc, type, emr_rect(box));
}

// Widens the picture's bounds and writes no record; that is left to the caller.
void record_box_bounds(DeviceContext& dc, const RECT& r)
{
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    RECT box = device_box(dc, corners, 2, pen_margin(dc));
    // Rectangles leave out their right and bottom edges.
    if (box.left < box.right && box.top < box.bottom) {
        // At scale 1 with a one-pixel pen, a rectangle from 10 to 20 gives the inclusive box 10 to
        // 19. A box one pixel wide or high is left alone, since shrinking it would make it empty.
        --box.right;
        --box.bottom;
    }
    dc.recorder->widen(box);
}

// Like record_box_bounds, but the right and bottom edges stay in the box.
void record_widen(DeviceContext& dc, const RECT& box)
{
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    dc.recorder->widen(device_box(dc, corners, 2, pen_margin(dc)));
}

void record_line_to(DeviceContext& dc, int x, int y)
{
    record_fields(dc, EMR_LINETO, emr::Point{x, y});
    // The line starts at the DC's current position, so this must run before the position moves to
    // x, y. Afterwards the box would cover just the end point.
    POINT ends[2] = {dc.state.position, {x, y}};
    dc.recorder->widen(device_box(dc, ends, 2, pen_margin(dc)));
}

void record_pixel(DeviceContext& dc, int x, int y, COLORREF color)
{
    record_fields(dc, EMR_SETPIXELV, emr::SetPixel{emr::Point{x, y}, color});
    POINT at{x, y};
    // A pixel is not drawn with the pen, so no margin is added.
    dc.recorder->widen(device_box(dc, &at, 1, 0));
}

namespace {

// The metafile index of an object, its creation recorded on first use; 0 for none.
uint32_t object_index(Recorder& rec, uint32_t value)
{
    GdiObject* obj = objects().get(value);
    if (!obj || (obj->kind() != ObjKind::Pen && obj->kind() != ObjKind::Brush && obj->kind() != ObjKind::Font))
        return 0;
    // Stock objects come first because they exist in every metafile and need neither a slot nor a
    // creation record.
    if (uint32_t stock = stock_index(value))
        return stock;
    auto slot = std::find(rec.slots.begin() + 1, rec.slots.end(), value);
    return slot != rec.slots.end() ? uint32_t(slot - rec.slots.begin()) : create_object(rec, value);
}

}  // namespace

void record_select(DeviceContext& dc, uint32_t value)
{
    // The index is found before the select record starts, so a creation record lands in front of
    // the selection that uses it. Kinds without an index are not recorded.
    if (uint32_t index = object_index(*dc.recorder, value))
        record_fields(dc, EMR_SELECTOBJECT, emr::Object{index});
}

namespace {

// The size of a region's RGNDATA: its header and its rectangles.
uint32_t region_size(const Region& rgn)
{
    // Must equal the number of bytes put_region writes. With a 32-byte header and 16 bytes a
    // rectangle, two rectangles make 64.
    return uint32_t(emr::size_of<emr::RegionHeader>() + emr::size_of<emr::Rect>() * rgn.rects().size());
}

}  // namespace

void record_region(DeviceContext& dc, DWORD type, uint32_t region, uint32_t brush, int w, int h)
{
    Recorder& rec = *dc.recorder;
    const RegionObj* rgn = lookup<RegionObj>(region);
    if (!rgn)
        return;
    uint32_t index = 0;
    // Only these two types carry a brush. Its index is fetched before the record starts, since
    // that may write a creation record, and without one nothing is recorded.
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
        index = object_index(rec, brush);
        if (!index)
            return;
    }
    RECT box = rgn->rgn.box();
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    RECT bounds = device_box(dc, corners, 2, 0);
    size_t at = rec.start(type);
    uint32_t size = region_size(rgn->rgn);
    if (type == EMR_FRAMERGN)
        rec.put(emr::FrameRegion{emr_rect(bounds), size, index, emr::Size{w, h}});
    else if (type == EMR_FILLRGN)
        rec.put(emr::FillRegion{emr_rect(bounds), size, index});
    else
        rec.put(emr::PaintRegion{emr_rect(bounds), size});
    put_region(rec, rgn->rgn);
    rec.finish(at);
    rec.widen(bounds);
}

namespace {

// The region as RGNDATA: its header, then its rectangles.
void put_region(Recorder& rec, const Region& rgn)
{
    const std::vector<RECT>& rects = rgn.rects();
    emr::RegionHeader head;
    head.count = uint32_t(rects.size());
    // Counts the rectangles alone, unlike region_size, which adds the header: 32 against 64 bytes
    // for two rectangles.
    head.rgn_size = uint32_t(rects.size() * emr::size_of<emr::Rect>());
    head.bounds = emr_rect(rgn.box());
    rec.put(head);
    for (const RECT& r : rects)
        rec.put(emr_rect(r));
}

}  // namespace

void record_clip_region(DeviceContext& dc, uint32_t region, int mode)
{
    Recorder& rec = *dc.recorder;
    const RegionObj* rgn = lookup<RegionObj>(region);
    size_t at = rec.start(EMR_EXTSELECTCLIPRGN);
    // Unlike record_region, this writes a record even without a region: size 0 and the mode. A
    // null region with RGN_COPY is how a program removes its clip, and playback has to see that.
    rec.put(emr::SelectClipRegion{rgn ? region_size(rgn->rgn) : 0, uint32_t(mode)});
    if (rgn)
        put_region(rec, rgn->rgn);
    rec.finish(at);
}

void record_text_a(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                   const INT* dx)
{
    const RealizedFont& font = dc_font(dc);
    std::vector<int> advances(count);
    for (UINT i = 0; i < count; ++i)
        advances[i] = font.advance[static_cast<unsigned char>(text[i])];
    put_text(dc, EMR_EXTTEXTOUTA, x, y, options, rect, text, count, 1, text_width(dc, advances, dx), dx);
}

void record_text_w(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx)
{
    std::vector<TextItem> items = wide_items(dc_font(dc), text, int(count), options & ETO_GLYPH_INDEX);
    std::vector<int> advances(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        advances[i] = items[i].advance;
    // The characters are split into bytes, low byte first, whatever the machine's own order:
    // 0x20AC is stored as AC 20.
    std::vector<uint8_t> units(size_t(count) * 2);
    for (UINT i = 0; i < count; ++i) {
        units[2 * i] = uint8_t(text[i]);
        units[2 * i + 1] = uint8_t(text[i] >> 8);
    }
    put_text(dc, EMR_EXTTEXTOUTW, x, y, options, rect, units.data(), count, 2, text_width(dc, advances, dx), dx);
}

namespace {

size_t pixels_size(const BlitSource* s) { return s ? size_t(s->width) * size_t(s->height) * 4 : 0; }

// Pixels as a top-down 32-bit DIB. as_drawn: a monochrome source in the colours it
// draws in on dc, black as the text colour, white as the background colour.
void put_pixels(Recorder& rec, const DeviceContext& dc, const BlitSource& src, bool as_drawn)
{
    // Masks are passed with as_drawn false, because their pixels select and are not painted, so
    // they keep their own values.
    bool mono = as_drawn && src.mono;
    uint32_t fg = 0, bg = 0;
    if (mono) {
        // The colours are resolved now, so later changes to the DC's text or background colour do
        // not affect this picture.
        COLORREF text = resolve_color(dc, dc.state.text_color), back = resolve_color(dc, dc.state.bk_color);
        fg = rgb_of(text);
        bg = rgb_of(back);
    }
    rec.put_dib_header(src.width, src.height, 32, 0);
    std::vector<uint32_t> line(size_t(src.width));
    for (int row = 0; row < src.height; ++row) {
        // The stride counts pixels, not bytes, and may exceed the width; only width pixels of each
        // row are written.
        const uint32_t* px = src.pixels + size_t(row) * src.stride;
        for (size_t i = 0; i < line.size(); ++i) {
            uint32_t c = px[i];
            line[i] = !mono ? c : is_light(c) ? bg : fg;
        }
        rec.out.bytes(line.data(), line.size() * 4);
    }
}

// The source transform, background colour, usage and bitmap fields, the source's
// DIB going to offset at of the record.
emr::BlitSource source_fields(const RecordedSource& from, size_t at)
{
    const Affine& a = from.xform;
    // Without a source the size is 0, which makes dib_at clear the bitmap fields. For a 2 by 2
    // source at offset 100 they are info 100 and 40, bits 140 and 16.
    size_t bits = pixels_size(from.pixels);
    return emr::BlitSource{emr::Xform{float(a.m11), float(a.m12), float(a.m21), float(a.m22), float(a.dx), float(a.dy)},
                           from.bk, DIB_RGB_COLORS, dib_at(at, bits ? sizeof(BITMAPINFOHEADER) : 0, bits)};
}

// The mask's corner, usage and bitmap fields; its DIB follows the source's.
emr::BlitMask mask_fields(const RecordedSource& from, size_t at)
{
    size_t bits = pixels_size(from.mask);
    return emr::BlitMask{emr::Point{from.mask_x, from.mask_y}, DIB_RGB_COLORS,
                         dib_at(at, bits ? sizeof(BITMAPINFOHEADER) : 0, bits)};
}

// The order, source and then mask, is what the offsets from source_fields and mask_fields rely on.
void put_source_dibs(Recorder& rec, const DeviceContext& dc, const RecordedSource& from)
{
    if (from.pixels)
        put_pixels(rec, dc, *from.pixels, true);
    if (from.mask)
        put_pixels(rec, dc, *from.mask, false);
}

// The bytes the source's DIB takes in the record, and so how far the mask's DIB lies behind the
// fixed part.
size_t source_dib_size(const RecordedSource& from)
{
    return from.pixels ? sizeof(BITMAPINFOHEADER) + pixels_size(from.pixels) : 0;
}

}  // namespace

void record_blit(DeviceContext& dc, DWORD type, int x, int y, int w, int h, DWORD op, const RecordedSource& from,
                 int xs, int ys, int ws, int hs)
{
    Recorder& rec = *dc.recorder;
    // A mask needs the fields of MaskBlt, so it overrides the caller's type. This comes first
    // because the fixed size and the layout below depend on the type.
    if (from.mask)
        type = EMR_MASKBLT;
    RECT box = device_box_of(dc, x, y, w, h);
    size_t fixed = emr::kBody + (type == EMR_BITBLT    ? emr::size_of<emr::BitBlt>()
                                 : type == EMR_MASKBLT ? emr::size_of<emr::MaskBlt>()
                                                       : emr::size_of<emr::StretchBlt>());
    // The part that all three layouts begin with. A mask blit adds the mask fields, a stretch adds
    // the source extents, and ws and hs are unused otherwise.
    emr::BitBlt blt{emr_rect(box), emr::Point{x, y}, emr::Size{w, h}, op, emr::Point{xs, ys},
                    source_fields(from, fixed)};
    size_t at = rec.start(type);
    if (type == EMR_MASKBLT)
        rec.put(emr::MaskBlt{blt, mask_fields(from, fixed + source_dib_size(from))});
    else if (type != EMR_BITBLT)
        rec.put(emr::StretchBlt{blt, emr::Size{ws, hs}});
    else
        rec.put(blt);
    put_source_dibs(rec, dc, from);
    rec.finish(at);
    rec.widen(box);
}

void record_plg_blt(DeviceContext& dc, const POINT* corners, const RecordedSource& from, int xs, int ys, int w, int h)
{
    Recorder& rec = *dc.recorder;
    // A parallelogram is given by three corners; the fourth is the second plus the third minus the
    // first. From (0,0), (10,0) and (2,5) it is (12,5), which the bounds need too.
    POINT all[4] = {corners[0], corners[1], corners[2],
                    {LONG(long(corners[1].x) + corners[2].x - corners[0].x),
                     LONG(long(corners[1].y) + corners[2].y - corners[0].y)}};
    RECT box = device_box(dc, all, 4, 0);
    constexpr size_t kFixed = emr::kBody + emr::size_of<emr::PlgBlt>();
    emr::PlgBlt v;
    v.bounds = emr_rect(box);
    for (size_t i = 0; i < 3; ++i)
        v.corners[i] = emr::Point{corners[i].x, corners[i].y};
    v.src = emr::Point{xs, ys};
    v.src_ext = emr::Size{w, h};
    v.source = source_fields(from, kFixed);
    v.mask = mask_fields(from, kFixed + source_dib_size(from));
    size_t at = rec.start(EMR_PLGBLT);
    rec.put(v);
    put_source_dibs(rec, dc, from);
    rec.finish(at);
    rec.widen(box);
}

void record_stretch_dibits(DeviceContext& dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                           const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    Recorder& rec = *dc.recorder;
    size_t info_size = 0, bits_size = 0;
    // An operation that ignores the source, or null bits, is recorded without a DIB, all its sizes
    // 0. A DIB whose info size comes out as 0 is not recorded at all.
    if (rop_uses_source(rop) && bits) {
        info_size = dib_info_size(info, usage);
        bits_size = info_size ? dib_bits_size(info, usage) : 0;
        if (!info_size)
            return;
    }
    RECT box = device_box_of(dc, x, y, w, h);
    constexpr size_t kFixed = emr::kBody + emr::size_of<emr::StretchDibits>();
    size_t at = rec.start(EMR_STRETCHDIBITS);
    rec.put(emr::StretchDibits{emr_rect(box), emr::Point{x, y}, emr::Point{xs, ys}, emr::Size{ws, hs},
                               dib_at(kFixed, info_size, bits_size), usage, rop, emr::Size{w, h}});
    rec.out.bytes(info, info_size);
    rec.out.bytes(bits, bits_size);
    rec.finish(at);
    rec.widen(box);
}

void record_set_dibits(DeviceContext& dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                       const void* bits, const BITMAPINFO* info, UINT usage)
{
    Recorder& rec = *dc.recorder;
    size_t info_size = dib_info_size(info, usage);
    // The upper limit lets lines be converted to a signed height, and negated, without overflow.
    if (!info_size || lines == 0 || lines > 0x7FFFFFFF)
        return;
    // The bits hold the band of lines only: their size is that of a DIB of that height.
    std::vector<uint8_t> band(reinterpret_cast<const uint8_t*>(info), reinterpret_cast<const uint8_t*>(info) + info_size);
    if (info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)) {
        if (lines > 0xFFFF)
            return;
        // In a core header the height is a 16-bit field at offset 6, behind the size and the
        // width.
        uint16_t n = uint16_t(lines);
        std::memcpy(&band[6], &n, 2);
    } else {
        // The sign is kept because it tells top-down from bottom-up. Ten lines of a 24-bit DIB 5
        // pixels wide and -100 high give -10, so 10 rows of 16 bytes: 160 bytes, not 1600.
        int32_t n = info->bmiHeader.biHeight < 0 ? -int32_t(lines) : int32_t(lines);
        std::memcpy(&band[8], &n, 4);
    }
    ParseResult<DibHeader> header = read_dib_header(ByteReader(band.data(), band.size()), usage);
    if (!header)
        return;
    size_t bits_size = header.value().bits_size;
    RECT box = device_box_of(dc, x, y, int(w), int(h));
    constexpr size_t kFixed = emr::kBody + emr::size_of<emr::SetDibitsToDevice>();
    size_t at = rec.start(EMR_SETDIBITSTODEVICE);
    rec.put(emr::SetDibitsToDevice{emr_rect(box), emr::Point{x, y}, emr::Point{xs, ys},
                                   emr::Size{int32_t(w), int32_t(h)}, dib_at(kFixed, info_size, bits_size), usage,
                                   start, lines});
    // The caller's own info is written, with its full height. The changed copy served only to size
    // the bits, and start and lines tell which band they hold.
    rec.out.bytes(info, info_size);
    rec.out.bytes(bits, bits_size);
    rec.finish(at);
    rec.widen(box);
}

// Must get a nonzero value, as 0 marks free slots, and must not run while a record is open.
// Recorders that never created the object are passed over.
void record_deleted(uint32_t value)
{
    for (Recorder* rec : g_recorders) {
        auto slot = std::find(rec->slots.begin() + 1, rec->slots.end(), value);
        if (slot == rec->slots.end())
            continue;
        // The record goes out while the slot still gives the index. Clearing it then lets the
        // index be reused, and an object that later gets the same handle value is created anew.
        rec->record(EMR_DELETEOBJECT, emr::Object{uint32_t(slot - rec->slots.begin())});
        *slot = 0;
    }
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

namespace {

// A description is two strings, each ending in a NUL, and a final NUL.
template <typename C>
size_t description_length(const C* text)
{
    // Stops at the first of two NULs in a row and counts both. "AB", NUL, "CD", NUL, NUL stops at
    // 5 and gives 7. The text must end in such a pair.
    size_t n = 0;
    while (text[n] || text[n + 1])
        ++n;
    return n + 2;
}

}  // namespace

HDC WINAPI CreateEnhMetaFileW(HDC hdcRef, LPCWSTR lpFilename, const RECT* lpRect, LPCWSTR lpDescription)
{
    auto rec = std::make_shared<Recorder>();
    DeviceContext* ref = hdcRef ? get_dc(hdcRef) : nullptr;
    // A handle that is not a DC fails, while a null one takes the capabilities of a default
    // DeviceContext.
    if (hdcRef && !ref)
        return 0;
    rec->caps = ref ? dc_caps(*ref) : dc_caps(DeviceContext{});
    if (lpFilename)
        rec->file = emf::utf8_from_wide(lpFilename);
    if (lpRect) {
        rec->has_frame = true;
        rec->frame = *lpRect;
    }
    if (lpDescription)
        rec->description.assign(lpDescription, description_length(lpDescription));
    // The DC draws on an empty clip of a one-pixel surface: only its state matters.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    HDC hdc = create_dc(surface, POINT{0, 0}, RECT{0, 0, 0, 0}, 0, rec->caps);
    // Drops this function's own reference to the counted surface, which the DC goes on using.
    cairo_surface_destroy(surface);
    // From here on the DC is a recording one. If no DC was made, the recorder is freed on return.
    if (DeviceContext* dc = get_dc(hdc))
        dc->recorder = std::move(rec);
    return hdc;
}

HDC WINAPI CreateEnhMetaFileA(HDC hdcRef, LPCSTR lpFilename, const RECT* lpRect, LPCSTR lpDescription)
{
    std::u16string file = emf::wide_from_ansi(lpFilename);
    std::u16string description;
    // The length includes the inner and final NULs, so they are copied too and the wide version
    // finds the same end.
    for (size_t i = 0; lpDescription && i < description_length(lpDescription); ++i)
        description += emf::wide_of_ansi(lpDescription[i]);
    return CreateEnhMetaFileW(hdcRef, lpFilename ? file.c_str() : nullptr, lpRect,
                              lpDescription ? description.c_str() : nullptr);
}

HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !dc->recorder)
        return 0;
    // Holds the recorder past DeleteDC, which may drop the DC's own reference to it.
    std::shared_ptr<Recorder> keep = dc->recorder;
    Recorder& rec = *keep;
    // Written before the header is filled in, so the end record is part of the count.
    rec.record(EMR_EOF, emr::Eof{});

    ByteWriter head;
    bool drawn = rec.bounds.left <= rec.bounds.right;
    const DeviceCaps& c = rec.caps;
    emr::Header h;
    h.bounds = emr_rect(drawn ? rec.bounds : RECT{0, 0, -1, -1});
    // The program's frame wins over the measured one. With neither a frame nor any drawing, the
    // layout's initial frame stays.
    if (rec.has_frame) {
        h.frame = emr_rect(rec.frame);
    } else if (drawn) {
        // Pixels to hundredths of a millimetre: pixel 500 on a device 1000 pixels and 300 mm wide
        // gives 15000, or 150 mm. The maximum avoids dividing by a zero resolution.
        auto mm100 = [](long px, int mm, int res) { return LONG(std::lround(px * 100.0 * mm / std::max(1, res))); };
        h.frame = emr::Rect{mm100(rec.bounds.left, c.width_mm, c.width), mm100(rec.bounds.top, c.height_mm, c.height),
                            mm100(rec.bounds.right, c.width_mm, c.width),
                            mm100(rec.bounds.bottom, c.height_mm, c.height)};
    }
    h.records = rec.records + 1;
    // Includes the reserved index 0, and is capped because the field has 16 bits.
    h.handles = uint16_t(std::min<size_t>(rec.slots.size(), 0xFFFF));
    // Counted in characters, with the NULs, not in bytes.
    h.n_description = uint32_t(rec.description.size());
    h.off_description = rec.description.empty() ? 0 : uint32_t(emf::kHeaderFull);
    h.device = emr::Size{c.width, c.height};
    h.millimeters = emr::Size{c.width_mm, c.height_mm};
    h.micrometers = emr::Size{c.width_mm * 1000, c.height_mm * 1000};
    // The description goes inside the header record, after its fixed part.
    size_t at = emr::begin_record(head, EMR_HEADER);
    emr::write(head, h);
    for (char16_t ch : rec.description)
        head.u16(ch);
    emr::end_record(head, at);
    head.append(rec.out.data());
    // The size of the whole metafile is known only once the records are appended, so it is patched
    // into the header afterwards.
    head.put_u32_at(emr::kHeaderBytesAt, uint32_t(head.size()));
    std::vector<uint8_t> out = head.take();

    std::string file = rec.file;
    // The DC goes before the file is written, so it is gone even when writing fails and 0 is
    // returned.
    DeleteDC(hdc);
    if (!file.empty() && !emf::write_whole_file(file.c_str(), out))
        return 0;
    return emf::make_metafile(std::move(out));
}
