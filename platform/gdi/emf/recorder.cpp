// The metafile DC: CreateEnhMetaFile, the recording of the calls made on it (see
// "Metafile recording" in gdi_internal.h), and CloseEnhMetaFile, which writes the
// header from what was recorded.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "gdi/bitmaps.h"
#include "gdi/blit.h"
#include "gdi/dib.h"
#include "gdi/emf/emf_internal.h"
#include "gdi/text_items.h"

namespace winplat::gdi {

class Recorder {
public:
    Recorder();
    ~Recorder();
    // g_recorders holds one address per constructed Recorder. A copy would not be registered, and
    // its destructor would then erase an entry that is not there.
    Recorder(const Recorder&) = delete;
    Recorder& operator=(const Recorder&) = delete;

    std::vector<uint8_t> bytes;    // the records, after room for the header
    // Counted by finish(), so it includes the EMR_EOF record but not the header, which
    // CloseEnhMetaFile adds as one more.
    uint32_t records = 0;
    std::vector<uint32_t> slots;   // metafile object index -> GDI handle value; 0 is free
    RECT bounds{0, 0, -1, -1};     // reference-device pixels, inclusive; empty while left > right
    // When false, CloseEnhMetaFile derives the header's frame from bounds.
    bool has_frame = false;
    RECT frame{};                  // 0.01 mm, as the program gave it
    std::string file;              // where CloseEnhMetaFile writes; empty: memory only
    // Kept with its embedded and closing NULs, since all of them go into the header record and
    // into its character count.
    std::u16string description;
    // Sizes of the reference device in pixels and millimetres. They are copied at creation, so the
    // reference DC need not outlive the recording.
    DeviceCaps caps;

    // Writes byte by byte, lowest first, so the layout doesn't depend on the host: 0x12345678
    // becomes 78 56 34 12.
    void put32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(uint8_t(v >> (8 * i)));
    }
    void put16(uint16_t v)
    {
        bytes.push_back(uint8_t(v));
        bytes.push_back(uint8_t(v >> 8));
    }
    // Copies the float's bit pattern through an integer, so it gets the byte order of put32.
    void putf(float f)
    {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        put32(v);
    }
    // Starts a record; finish() writes its size.
    size_t start(DWORD type)
    {
        // An offset rather than a pointer is handed out, because later appends may move the
        // vector's storage.
        size_t at = bytes.size();
        put32(type);
        put32(0);
        return at;
    }
    // Pads to four bytes before measuring, so the size includes the padding and the next record
    // starts aligned. The size belongs in the second word, four bytes after the record's start: a
    // body of 13 bytes after the 8-byte prefix gives 21, padded to 24.
    void finish(size_t at)
    {
        while (bytes.size() % 4)
            bytes.push_back(0);
        uint32_t size = uint32_t(bytes.size() - at);
        std::memcpy(bytes.data() + at + 4, &size, 4);
        ++records;
    }
    void put_rect(const RECT& r)
    {
        put32(uint32_t(r.left));
        put32(uint32_t(r.top));
        put32(uint32_t(r.right));
        put32(uint32_t(r.bottom));
    }
    // A BITMAPINFOHEADER of an uncompressed DIB, rows top-down, with colours table entries.
    void put_dib_header(int width, int height, int bit_count, uint32_t colors)
    {
        put32(sizeof(BITMAPINFOHEADER));
        put32(uint32_t(width));
        // A negative height marks the rows as top-down. Callers must then append the rows from the
        // top.
        put32(uint32_t(-height));
        put16(1);
        put16(uint16_t(bit_count));
        put32(BI_RGB);
        put32(0);
        put32(0);
        put32(0);
        put32(colors);
        put32(0);
    }
    // Grows the drawing's bounds to cover r. An empty r is ignored, and the first real box
    // replaces the empty initial value instead of being merged with it, which would wrongly pull
    // in the point 0,0.
    void widen(const RECT& r)
    {
        if (r.left > r.right)
            return;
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

// Lets record_deleted reach every recording in progress, since an object can be known to several
// of them and a deletion names no DC.
std::vector<Recorder*> g_recorders;

// Declared ahead because record_region uses it before its definition.
void put_region(Recorder& rec, const Region& rgn);

// The device box (inclusive) of logical points, grown by margin pixels.
RECT device_box(const DeviceContext& dc, const POINT* points, int count, int margin)
{
    // With no points the box stays empty, and widen() will ignore it.
    RECT box{0, 0, -1, -1};
    for (int i = 0; i < count; ++i) {
        double x, y;
        dc.to_device.apply(points[i].x, points[i].y, &x, &y);
        // Subtracting the DC's origin makes the box relative to the DC's own corner.
        int ix = round_coord(x - dc.origin.x), iy = round_coord(y - dc.origin.y);
        if (i == 0) {
            // The first point sets the box outright, so that the empty start value doesn't count
            // as a point.
            box = RECT{ix, iy, ix, iy};
            continue;
        }
        box.left = std::min<LONG>(box.left, ix);
        box.top = std::min<LONG>(box.top, iy);
        box.right = std::max<LONG>(box.right, ix);
        box.bottom = std::max<LONG>(box.bottom, iy);
    }
    // An empty box must not be grown: a margin of 1 would turn 0,0,-1,-1 into -1,-1,0,0, which
    // looks like drawn pixels.
    if (box.left <= box.right) {
        box.left -= margin;
        box.top -= margin;
        box.right += margin;
        box.bottom += margin;
    }
    return box;
}

// Half the pen's width in device pixels, rounded down, is what a stroke reaches beyond its points:
// a width of 5 gives 2, a width of 1 gives 0.
int pen_margin(const DeviceContext& dc) { return std::max(0, pen_device_width(dc) / 2); }

// The metafile index of a stock object (with ENHMETA_STOCK_OBJECT), or 0.
uint32_t stock_index(uint32_t value)
{
    // Searches by handle value. The flag in the result keeps stock index 0 distinct from the 0
    // that means no match, and a zero value matches nothing.
    for (int i = 0; i <= DEFAULT_GUI_FONT; ++i)
        if (stock_object(i) == value && value != 0)
            return ENHMETA_STOCK_OBJECT | uint32_t(i);
    return 0;
}


// Where the BITMAPINFO and bits of a record go: the offsets and sizes, then the
// bytes themselves at the end of the record.
struct DibPlacement {
    // Zero means the record carries no bitmap, and put_dib_fields then writes both offsets as 0.
    size_t info_size = 0;
    size_t bits_size = 0;
};

// fixed is the length of the record before its variable data, counted from the record's start. The
// caller must append the info and then the bits exactly there: with fixed 80 and an info of 40
// bytes, the bits are announced at 120.
void put_dib_fields(Recorder& rec, size_t fixed, const DibPlacement& d)
{
    rec.put32(d.info_size ? uint32_t(fixed) : 0);
    rec.put32(uint32_t(d.info_size));
    rec.put32(d.info_size ? uint32_t(fixed + d.info_size) : 0);
    rec.put32(uint32_t(d.bits_size));
}

void put_bytes(Recorder& rec, const void* data, size_t n)
{
    const uint8_t* b = static_cast<const uint8_t*>(data);
    rec.bytes.insert(rec.bytes.end(), b, b + n);
}

// The device box of a logical rectangle given as a corner and extents.
RECT device_box_of(const DeviceContext& dc, int x, int y, int w, int h)
{
    // All four corners are needed because a rotation or shear can make any of them the extreme
    // one. The sums are done in long, which avoids int overflow where long is the wider type.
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
    double sy = logical_scale_y(dc);
    // tmHeight is in device pixels here, so dividing by the vertical scale gives logical units. A
    // scale of zero is taken as 1 to avoid dividing by it.
    long height = long(std::lround(font.tm.tmHeight / (sy ? sy : 1)));
    POINT corners[2] = {{LONG(x - width), LONG(y - height)}, {LONG(x + width), LONG(y + height)}};
    RECT box = device_box(dc, corners, 2, 0);

    size_t at = rec.start(type);
    rec.put_rect(box);
    rec.put32(uint32_t(dc.state.graphics_mode));
    rec.putf(0);
    rec.putf(0);
    // The prefix takes 8 bytes, the bounds 16, the mode and scales 12 and the EMRTEXT 40, so the
    // characters start at 76. Any change to the fields below must change this sum too.
    const size_t text_at = 8 + 16 + 12 + 40;  // the characters follow the EMRTEXT
    // The advances must start on a 4-byte boundary. Five 2-byte characters take 10 bytes, padded
    // to 12, which puts the advances at 76 + 12 = 88.
    size_t padded = (count * unit + 3) / 4 * 4;
    rec.put32(uint32_t(x));
    rec.put32(uint32_t(y));
    rec.put32(count);
    rec.put32(uint32_t(text_at));
    rec.put32(options);
    // Without a rectangle an empty one is written, as the field has a fixed place in the record.
    rec.put_rect(rect ? *rect : RECT{0, 0, -1, -1});
    rec.put32(dx ? uint32_t(text_at + padded) : 0);
    put_bytes(rec, text, size_t(count) * unit);
    // Must add the same padding as padded assumed, or the advances would not be where the offset
    // written above says.
    while ((rec.bytes.size() - at) % 4)
        rec.bytes.push_back(0);
    // Reads one advance per character, so dx must hold at least count entries. Without dx nothing
    // is appended and the offset is 0.
    for (UINT i = 0; dx && i < count; ++i)
        rec.put32(uint32_t(dx[i]));
    rec.finish(at);
    rec.widen(box);
}

// The logical width of text whose device advances are given, or of its dx steps.
long text_width(const DeviceContext& dc, const std::vector<int>& advances, const INT* dx)
{
    // The dx steps are already logical and are summed as they are. Font advances are device
    // pixels, each divided by the scale and rounded on its own: at scale 2, advances of 7 and 8
    // give 4 + 4 = 8.
    double sx = logical_scale_x(dc);
    long width = 0;
    for (size_t i = 0; i < advances.size(); ++i)
        width += dx ? dx[i] : long(std::lround(advances[i] / (sx ? sx : 1)));
    return width;
}


// Writes the creation record of an object into a free slot; its index, or 0.
uint32_t create_object(Recorder& rec, uint32_t value)
{
    GdiObject* obj = objects().get(value);
    if (!obj)
        return 0;
    // Index 0 is skipped since it stands for the metafile itself. Slots freed by record_deleted
    // are reused before the table grows, which keeps the handle count in the header low.
    auto free_slot = std::find(rec.slots.begin() + 1, rec.slots.end(), 0u);
    // Taken before push_back, which may move the table and invalidate the iterator.
    uint32_t index = uint32_t(free_slot - rec.slots.begin());
    if (free_slot == rec.slots.end())
        rec.slots.push_back(0);
    // Extended pens need their own record for the brush and the user style; plain pens fall to the
    // next branch, where the same pen pointer is still in scope.
    if (const PenObj* pen = std::get_if<PenObj>(&obj->data); pen && pen->extended) {
        size_t at = rec.start(EMR_EXTCREATEPEN);
        rec.put32(index);
        for (int i = 0; i < 4; ++i)
            rec.put32(0);  // no pattern bitmap
        rec.put32(pen->ext_style);
        rec.put32(pen->ext_width);
        rec.put32(pen->brush.lbStyle);
        rec.put32(pen->brush.lbColor);
        rec.put32(uint32_t(pen->brush.lbHatch));
        rec.put32(uint32_t(pen->user_style.size()));
        for (DWORD entry : pen->user_style)
            rec.put32(entry);
        // The record always has room for one style entry, as readers expect.
        if (pen->user_style.empty())
            rec.put32(0);
        rec.finish(at);
    } else if (pen) {
        size_t at = rec.start(EMR_CREATEPEN);
        rec.put32(index);
        rec.put32(pen->log.lopnStyle);
        rec.put32(uint32_t(pen->log.lopnWidth.x));
        // The pen's width is stored as a point, of which x alone carries the width; y is written
        // as 0.
        rec.put32(0);
        rec.put32(pen->log.lopnColor);
        rec.finish(at);
    } else if (const BrushObj* brush = std::get_if<BrushObj>(&obj->data); brush && brush->pattern) {
        // A pattern brush is recorded with its tile: a mono brush as one bit per
        // pixel, any other as 32-bit pixels.
        const DecodedDib& tile = *brush->pattern;
        bool mono = brush->mono_pattern;
        // DIB rows are padded to 32 bits: a mono tile 33 pixels wide takes (33 + 31) / 32 * 4 = 8
        // bytes a row. Rows of 32-bit pixels need no padding.
        size_t row = mono ? (size_t(tile.width) + 31) / 32 * 4 : size_t(tile.width) * 4;
        size_t info = sizeof(BITMAPINFOHEADER) + (mono ? 8 : 0);
        size_t at = rec.start(mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT);
        rec.put32(index);
        rec.put32(DIB_RGB_COLORS);
        // The fixed part is 32 bytes: the 8-byte prefix, index, usage and the four placement
        // fields.
        put_dib_fields(rec, 32, DibPlacement{info, row * size_t(tile.height)});
        rec.put_dib_header(tile.width, tile.height, mono ? 1 : 32, mono ? 2 : 0);
        // The two colour table entries counted in info: bit 0 is black and bit 1 is white.
        if (mono) {
            rec.put32(0);
            rec.put32(0x00FFFFFF);
        }
        for (int y = 0; y < tile.height; ++y) {
            std::vector<uint8_t> line(row, 0);
            for (int x = 0; x < tile.width; ++x) {
                uint32_t px = tile.at(x, y);
                // A mono pixel is white when its three channels add up to at least 384, so
                // 0x808080 sets its bit and 0x7F7F7F (381) does not. The leftmost pixel is the
                // highest bit: x = 9 sets 0x40 in byte 1.
                if (!mono)
                    std::memcpy(&line[size_t(x) * 4], &px, 4);
                else if (((px >> 16) & 0xFF) + ((px >> 8) & 0xFF) + (px & 0xFF) >= 3 * 128)
                    line[size_t(x) / 8] |= uint8_t(0x80 >> (x % 8));
            }
            put_bytes(rec, line.data(), line.size());
        }
        rec.finish(at);
    } else if (const BrushObj* brush = std::get_if<BrushObj>(&obj->data)) {
        size_t at = rec.start(EMR_CREATEBRUSHINDIRECT);
        rec.put32(index);
        rec.put32(brush->log.lbStyle);
        rec.put32(brush->log.lbColor);
        rec.put32(uint32_t(brush->log.lbHatch));
        rec.finish(at);
    } else if (const FontObj* font = std::get_if<FontObj>(&obj->data)) {
        // The wide record is written from the ANSI LOGFONTA: five 32-bit values, eight single
        // bytes, then the face name as 16-bit units.
        const LOGFONTA& lf = font->log;
        size_t at = rec.start(EMR_EXTCREATEFONTINDIRECTW);
        rec.put32(index);
        for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
            rec.put32(uint32_t(v));
        for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                       lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
            rec.bytes.push_back(b);
        std::u16string face = emf::wide_from_ansi(lf.lfFaceName);
        // The face field has a fixed length, so a short name is filled with zeros and a long one
        // is cut, its last unit forced to NUL.
        face.resize(LF_FACESIZE, 0);
        face[LF_FACESIZE - 1] = 0;
        for (char16_t c : face)
            rec.put16(c);
        rec.finish(at);
    } else {
        return 0;
    }
    // Claimed last, after a record was written. An object of another kind returns above and leaves
    // the slot free.
    rec.slots[index] = value;
    return index;
}


}  // namespace

Recorder::Recorder()
{
    // Its value is 0 like a free slot, so every search of the table starts at index 1.
    slots.push_back(0);  // index 0 is the metafile itself
    // Reserves zeroed room at the front, so that record offsets don't shift; CloseEnhMetaFile
    // fills the final header in.
    bytes.resize(emf::kHeaderFull);
    g_recorders.push_back(this);
}

// Unregisters, so that record_deleted doesn't write to a Recorder that is gone.
Recorder::~Recorder() { g_recorders.erase(std::find(g_recorders.begin(), g_recorders.end(), this)); }

// ---- The hooks -------------------------------------------------------------------------

void record_words(DeviceContext& dc, DWORD type, std::initializer_list<int32_t> body)
{
    Recorder& rec = *dc.recorder;
    size_t at = rec.start(type);
    for (int32_t v : body)
        rec.put32(uint32_t(v));
    rec.finish(at);
}

void record_xform(DeviceContext& dc, DWORD type, const XFORM& x, DWORD mode)
{
    Recorder& rec = *dc.recorder;
    size_t at = rec.start(type);
    for (float f : {x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy})
        rec.putf(f);
    // The mode says how the matrix is combined with the current one. The other transform records
    // end after the six floats.
    if (type == EMR_MODIFYWORLDTRANSFORM)
        rec.put32(mode);
    rec.finish(at);
}

namespace {

// One point outside the signed 16-bit range puts the entire record in its 32-bit form, as a record
// can't mix the two.
bool fit_16_bits(const POINT* points, size_t count)
{
    return std::all_of(points, points + count, [](const POINT& p) {
        return p.x >= -32768 && p.x <= 32767 && p.y >= -32768 && p.y <= 32767;
    });
}

// The record type with 16-bit points for one with 32-bit points.
DWORD short_form(DWORD type)
{
    // start_points picks the width of the points by their range alone, so the types given to it
    // must be listed here; one that isn't keeps its 32-bit type whatever the points' width.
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

// small must be the answer fit_16_bits gave for these same points, since the casts drop the high
// bits. Negative values keep their two's complement form: -2 becomes 0xFFFE.
void put_points(Recorder& rec, const POINT* points, size_t count, bool small)
{
    for (size_t i = 0; i < count; ++i) {
        if (small) {
            rec.put16(uint16_t(points[i].x));
            rec.put16(uint16_t(points[i].y));
        } else {
            rec.put32(uint32_t(points[i].x));
            rec.put32(uint32_t(points[i].y));
        }
    }
}

// Starts a record of points: the 16-bit form when they fit, then the bounds.
size_t start_points(DeviceContext& dc, DWORD type, const POINT* points, size_t count, bool* small)
{
    Recorder& rec = *dc.recorder;
    *small = fit_16_bits(points, count);
    size_t at = rec.start(*small ? short_form(type) : type);
    RECT box = device_box(dc, points, int(count), pen_margin(dc));
    rec.put_rect(box);
    rec.widen(box);
    return at;
}

}  // namespace

void record_points(DeviceContext& dc, DWORD type, const POINT* points, int count)
{
    bool small;
    size_t at = start_points(dc, type, points, size_t(count), &small);
    dc.recorder->put32(uint32_t(count));
    put_points(*dc.recorder, points, size_t(count), small);
    dc.recorder->finish(at);
}

// Points of all figures lie one after another, and counts tells where each ends: counts of 3 and 4
// give a total of 7, the second figure starting at point 3. The counts are written before the
// points.
void record_poly_counts(DeviceContext& dc, DWORD type, const POINT* points, const DWORD* counts, DWORD figures)
{
    size_t total = 0;
    for (DWORD i = 0; i < figures; ++i)
        total += counts[i];
    bool small;
    size_t at = start_points(dc, type, points, total, &small);
    Recorder& rec = *dc.recorder;
    rec.put32(figures);
    rec.put32(uint32_t(total));
    for (DWORD i = 0; i < figures; ++i)
        rec.put32(counts[i]);
    put_points(rec, points, total, small);
    rec.finish(at);
}

void record_poly_draw(DeviceContext& dc, const POINT* points, const BYTE* types, int count)
{
    bool small;
    size_t at = start_points(dc, EMR_POLYDRAW, points, size_t(count), &small);
    Recorder& rec = *dc.recorder;
    rec.put32(uint32_t(count));
    put_points(rec, points, size_t(count), small);
    // One type byte for each point, after all the points. finish() pads them, so 5 points end with
    // 5 type bytes and 3 zeros.
    rec.bytes.insert(rec.bytes.end(), types, types + count);
    rec.finish(at);
}

// The path is kept as x, y pairs in device pixels, so the transform is not applied again and only
// the DC's origin is taken off. An empty path gives a record with an empty box.
void record_path_use(DeviceContext& dc, DWORD type)
{
    Recorder& rec = *dc.recorder;
    const std::vector<double>& xy = dc.state.path_xy;
    RECT box{0, 0, -1, -1};
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        int x = round_coord(xy[i] - dc.origin.x), y = round_coord(xy[i + 1] - dc.origin.y);
        // The drawing's bounds include the pen's reach, whereas the box written in the record
        // covers the bare points.
        rec.widen(RECT{x - pen_margin(dc), y - pen_margin(dc), x + pen_margin(dc), y + pen_margin(dc)});
        box = i == 0 ? RECT{x, y, x, y}
                     : RECT{std::min<LONG>(box.left, x), std::min<LONG>(box.top, y), std::max<LONG>(box.right, x),
                            std::max<LONG>(box.bottom, y)};
    }
    size_t at = rec.start(type);
    rec.put_rect(box);
    rec.finish(at);
}

// The rectangle is written in logical units as given, followed by the words in after. Its device
// box goes only into the drawing's bounds.
void record_box(DeviceContext& dc, DWORD type, const RECT& r, std::initializer_list<int32_t> after)
{
    Recorder& rec = *dc.recorder;
    size_t at = rec.start(type);
    rec.put_rect(r);
    for (int32_t v : after)
        rec.put32(uint32_t(v));
    rec.finish(at);
    POINT corners[2] = {{r.left, r.top}, {r.right, r.bottom}};
    RECT box = device_box(dc, corners, 2, pen_margin(dc));
    // Rectangles leave out their right and bottom edges.
    if (box.left < box.right && box.top < box.bottom) {
        --box.right;
        --box.bottom;
    }
    rec.widen(box);
}

// Extends the bounds without writing a record.
void record_widen(DeviceContext& dc, const RECT& box)
{
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    dc.recorder->widen(device_box(dc, corners, 2, pen_margin(dc)));
}

void record_line_to(DeviceContext& dc, int x, int y)
{
    record_words(dc, EMR_LINETO, {x, y});
    // Takes the line's start from the DC's current position, so this must run before that position
    // moves to x, y. Afterwards the box would cover the end point alone.
    POINT ends[2] = {dc.state.position, {x, y}};
    dc.recorder->widen(device_box(dc, ends, 2, pen_margin(dc)));
}

void record_pixel(DeviceContext& dc, int x, int y, COLORREF color)
{
    record_words(dc, EMR_SETPIXELV, {x, y, int32_t(color)});
    POINT at{x, y};
    // The pen plays no part in setting a pixel, hence no margin.
    dc.recorder->widen(device_box(dc, &at, 1, 0));
}

namespace {

// The metafile index of an object, its creation recorded on first use; 0 for none.
uint32_t object_index(Recorder& rec, uint32_t value)
{
    GdiObject* obj = objects().get(value);
    if (!obj || (obj->kind() != ObjKind::Pen && obj->kind() != ObjKind::Brush && obj->kind() != ObjKind::Font))
        return 0;
    // Stock objects are tried first, so they take no slot and get no creation record.
    if (uint32_t stock = stock_index(value))
        return stock;
    // May append a whole creation record through create_object, so callers must ask for the index
    // before they start their own record.
    auto slot = std::find(rec.slots.begin() + 1, rec.slots.end(), value);
    return slot != rec.slots.end() ? uint32_t(slot - rec.slots.begin()) : create_object(rec, value);
}

}  // namespace

void record_select(DeviceContext& dc, uint32_t value)
{
    // Values that aren't a pen, brush or font give index 0, and no selection is recorded.
    if (uint32_t index = object_index(*dc.recorder, value))
        record_words(dc, EMR_SELECTOBJECT, {int32_t(index)});
}

void record_region(DeviceContext& dc, DWORD type, uint32_t region, uint32_t brush, int w, int h)
{
    Recorder& rec = *dc.recorder;
    const RegionObj* rgn = lookup<RegionObj>(region);
    if (!rgn)
        return;
    uint32_t index = 0;
    // Resolved before start(), because a first use of the brush writes its creation record. If the
    // brush can't be recorded, the region record is dropped as well.
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN) {
        index = object_index(rec, brush);
        if (!index)
            return;
    }
    RECT box = rgn->rgn.box();
    POINT corners[2] = {{box.left, box.top}, {box.right, box.bottom}};
    RECT bounds = device_box(dc, corners, 2, 0);
    size_t at = rec.start(type);
    rec.put_rect(bounds);
    // Size of the region data that put_region appends: 32 bytes of header and 16 for each
    // rectangle, so two rectangles give 64. The two must stay in step.
    rec.put32(uint32_t(32 + 16 * rgn->rgn.rects().size()));
    if (type == EMR_FILLRGN || type == EMR_FRAMERGN)
        rec.put32(index);
    if (type == EMR_FRAMERGN) {
        rec.put32(uint32_t(w));
        rec.put32(uint32_t(h));
    }
    put_region(rec, rgn->rgn);
    rec.finish(at);
    rec.widen(bounds);
}

namespace {

// The region as RGNDATA: its header, then its rectangles.
void put_region(Recorder& rec, const Region& rgn)
{
    const std::vector<RECT>& rects = rgn.rects();
    // The header's own size in bytes; the last count below covers the rectangles without it.
    rec.put32(32);
    rec.put32(1);  // rectangles
    rec.put32(uint32_t(rects.size()));
    rec.put32(uint32_t(rects.size() * 16));
    rec.put_rect(rgn.box());
    for (const RECT& r : rects)
        rec.put_rect(r);
}

}  // namespace

void record_clip_region(DeviceContext& dc, uint32_t region, int mode)
{
    Recorder& rec = *dc.recorder;
    const RegionObj* rgn = lookup<RegionObj>(region);
    size_t at = rec.start(EMR_EXTSELECTCLIPRGN);
    // A missing region is still recorded, with a data size of 0 and just the mode, unlike in
    // record_region. Clipping draws nothing, so the bounds are not widened.
    rec.put32(rgn ? uint32_t(32 + 16 * rgn->rgn.rects().size()) : 0);
    rec.put32(uint32_t(mode));
    if (rgn)
        put_region(rec, rgn->rgn);
    rec.finish(at);
}

void record_text_a(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                   const INT* dx)
{
    const RealizedFont& font = dc_font(dc);
    std::vector<int> advances(count);
    // The cast keeps characters from 0x80 up from becoming negative indices where char is signed.
    for (UINT i = 0; i < count; ++i)
        advances[i] = font.advance[static_cast<unsigned char>(text[i])];
    put_text(dc, EMR_EXTTEXTOUTA, x, y, options, rect, text, count, 1, text_width(dc, advances, dx), dx);
}

void record_text_w(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx)
{
    // The advances come from the laid-out items, with ETO_GLYPH_INDEX telling whether text holds
    // glyph indices. The record itself stores the given units unchanged.
    std::vector<TextItem> items = wide_items(dc_font(dc), text, int(count), options & ETO_GLYPH_INDEX);
    std::vector<int> advances(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        advances[i] = items[i].advance;
    std::vector<uint8_t> units(size_t(count) * 2);
    for (UINT i = 0; i < count; ++i) {
        // Splits each unit low byte first, so put_text can copy the text as raw bytes.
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
    bool mono = as_drawn && src.mono;
    uint32_t fg = 0, bg = 0;
    if (mono) {
        COLORREF text = resolve_color(dc, dc.state.text_color), back = resolve_color(dc, dc.state.bk_color);
        // A COLORREF has red in its low byte while these pixels have it in bits 16 to 23, so the
        // channels are swapped: 0x000000FF becomes 0x00FF0000.
        fg = (uint32_t(GetRValue(text)) << 16) | (uint32_t(GetGValue(text)) << 8) | GetBValue(text);
        bg = (uint32_t(GetRValue(back)) << 16) | (uint32_t(GetGValue(back)) << 8) | GetBValue(back);
    }
    rec.put_dib_header(src.width, src.height, 32, 0);
    std::vector<uint32_t> line(size_t(src.width));
    for (int row = 0; row < src.height; ++row) {
        // stride counts pixels, not bytes, and may exceed the width. Only width pixels a row are
        // copied, which matches pixels_size.
        const uint32_t* px = src.pixels + size_t(row) * src.stride;
        for (size_t i = 0; i < line.size(); ++i) {
            uint32_t c = px[i];
            // Same threshold as for mono brushes: a channel sum of 384 or more counts as white and
            // takes the background colour.
            line[i] = !mono ? c : ((c >> 16) & 0xFF) + ((c >> 8) & 0xFF) + (c & 0xFF) >= 3 * 128 ? bg : fg;
        }
        put_bytes(rec, line.data(), line.size() * 4);
    }
}

// The source transform, background colour, usage and bitmap fields, the source's
// DIB going to offset dib_at of the record.
void put_source_fields(Recorder& rec, const RecordedSource& from, size_t dib_at)
{
    const Affine& a = from.xform;
    for (double v : {a.m11, a.m12, a.m21, a.m22, a.dx, a.dy})
        rec.putf(float(v));
    rec.put32(from.bk);
    rec.put32(DIB_RGB_COLORS);
    // Without source pixels both sizes are 0, so all four placement fields are zero.
    size_t bits = pixels_size(from.pixels);
    put_dib_fields(rec, dib_at, DibPlacement{bits ? sizeof(BITMAPINFOHEADER) : 0, bits});
}

// The mask's corner, usage and bitmap fields; its DIB follows the source's.
void put_mask_fields(Recorder& rec, const RecordedSource& from, size_t dib_at)
{
    rec.put32(uint32_t(from.mask_x));
    rec.put32(uint32_t(from.mask_y));
    rec.put32(DIB_RGB_COLORS);
    size_t bits = pixels_size(from.mask);
    put_dib_fields(rec, dib_at, DibPlacement{bits ? sizeof(BITMAPINFOHEADER) : 0, bits});
}

// The source must come first, since the mask's offset is computed as the fixed part plus
// source_dib_size. The mask keeps its raw pixels rather than the DC's colours.
void put_source_dibs(Recorder& rec, const DeviceContext& dc, const RecordedSource& from)
{
    if (from.pixels)
        put_pixels(rec, dc, *from.pixels, true);
    if (from.mask)
        put_pixels(rec, dc, *from.mask, false);
}

size_t source_dib_size(const RecordedSource& from)
{
    return from.pixels ? sizeof(BITMAPINFOHEADER) + pixels_size(from.pixels) : 0;
}

}  // namespace

void record_blit(DeviceContext& dc, DWORD type, int x, int y, int w, int h, DWORD op, const RecordedSource& from,
                 int xs, int ys, int ws, int hs)
{
    Recorder& rec = *dc.recorder;
    // A mask needs the record type that has fields for it, whatever type the caller chose. ws and
    // hs are then not written.
    if (from.mask)
        type = EMR_MASKBLT;
    RECT box = device_box_of(dc, x, y, w, h);
    // Length of the fields before the DIBs. The common part is 100 bytes; the mask's corner, usage
    // and placement add 28, and the source extents of the other types add 8. With a 10 by 10
    // source, a mask's DIB starts at 128 + 40 + 400 = 568.
    size_t fixed = type == EMR_BITBLT ? 100 : type == EMR_MASKBLT ? 128 : 108;
    size_t at = rec.start(type);
    rec.put_rect(box);
    for (int32_t v : {x, y, w, h})
        rec.put32(uint32_t(v));
    rec.put32(op);
    rec.put32(uint32_t(xs));
    rec.put32(uint32_t(ys));
    put_source_fields(rec, from, fixed);
    if (type == EMR_MASKBLT) {
        put_mask_fields(rec, from, fixed + source_dib_size(from));
    } else if (type != EMR_BITBLT) {
        rec.put32(uint32_t(ws));
        rec.put32(uint32_t(hs));
    }
    put_source_dibs(rec, dc, from);
    rec.finish(at);
    rec.widen(box);
}

void record_plg_blt(DeviceContext& dc, const POINT* corners, const RecordedSource& from, int xs, int ys, int w, int h)
{
    Recorder& rec = *dc.recorder;
    // Three corners are given and the fourth completes the parallelogram: (0,0), (10,0) and (3,8)
    // give (13,8). It counts for the bounds but is not written.
    POINT all[4] = {corners[0], corners[1], corners[2],
                    {LONG(long(corners[1].x) + corners[2].x - corners[0].x),
                     LONG(long(corners[1].y) + corners[2].y - corners[0].y)}};
    RECT box = device_box(dc, all, 4, 0);
    // 8 for the prefix, 16 bounds, 24 corners, 16 source rectangle, 48 source fields and 28 mask
    // fields. The mask fields are written even without a mask, as zeros.
    const size_t fixed = 140;
    size_t at = rec.start(EMR_PLGBLT);
    rec.put_rect(box);
    for (int i = 0; i < 3; ++i) {
        rec.put32(uint32_t(corners[i].x));
        rec.put32(uint32_t(corners[i].y));
    }
    for (int32_t v : {xs, ys, w, h})
        rec.put32(uint32_t(v));
    put_source_fields(rec, from, fixed);
    put_mask_fields(rec, from, fixed + source_dib_size(from));
    put_source_dibs(rec, dc, from);
    rec.finish(at);
    rec.widen(box);
}

void record_stretch_dibits(DeviceContext& dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                           const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop)
{
    Recorder& rec = *dc.recorder;
    DibPlacement dib;
    // An operation that ignores the source, or a call without bits, is recorded with zero
    // placement fields. If a needed header can't be measured, the call returns before start() and
    // leaves no partial record.
    if (rop_uses_source(rop) && bits) {
        dib.info_size = dib_info_size(info, usage);
        dib.bits_size = dib.info_size ? dib_bits_size(info, usage) : 0;
        if (!dib.info_size)
            return;
    }
    RECT box = device_box_of(dc, x, y, w, h);
    size_t at = rec.start(EMR_STRETCHDIBITS);
    rec.put_rect(box);
    for (int32_t v : {x, y, xs, ys, ws, hs})
        rec.put32(uint32_t(v));
    // The four words after the placement fields, usage to h, are part of the 80 bytes.
    put_dib_fields(rec, 80, dib);
    rec.put32(usage);
    rec.put32(rop);
    rec.put32(uint32_t(w));
    rec.put32(uint32_t(h));
    put_bytes(rec, info, dib.info_size);
    put_bytes(rec, bits, dib.bits_size);
    rec.finish(at);
    rec.widen(box);
}

void record_set_dibits(DeviceContext& dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                       const void* bits, const BITMAPINFO* info, UINT usage)
{
    Recorder& rec = *dc.recorder;
    DibPlacement dib;
    dib.info_size = dib_info_size(info, usage);
    // The upper limit lets the line count fit the signed height of a BITMAPINFOHEADER.
    if (!dib.info_size || lines == 0 || lines > 0x7FFFFFFF)
        return;
    // The bits hold the band of lines only: their size is that of a DIB of that height.
    std::vector<uint8_t> band(reinterpret_cast<const uint8_t*>(info), reinterpret_cast<const uint8_t*>(info) + dib.info_size);
    // The height is patched in a copy used just for measuring; the record gets the caller's header
    // unchanged. A core header has a 16-bit height at byte 6, the larger ones a 32-bit height at
    // byte 8.
    if (info->bmiHeader.biSize == sizeof(BITMAPCOREHEADER)) {
        if (lines > 0xFFFF)
            return;
        uint16_t n = uint16_t(lines);
        std::memcpy(&band[6], &n, 2);
    } else {
        // Keeps the sign, which gives the row order: a height of -100 with 10 lines is measured as
        // -10.
        int32_t n = info->bmiHeader.biHeight < 0 ? -int32_t(lines) : int32_t(lines);
        std::memcpy(&band[8], &n, 4);
    }
    ParseResult<DibHeader> header = read_dib_header(ByteReader(band.data(), band.size()), usage);
    if (!header)
        return;
    dib.bits_size = header.value().bits_size;
    RECT box = device_box_of(dc, x, y, int(w), int(h));
    size_t at = rec.start(EMR_SETDIBITSTODEVICE);
    rec.put_rect(box);
    for (int32_t v : {x, y, xs, ys, int32_t(w), int32_t(h)})
        rec.put32(uint32_t(v));
    put_dib_fields(rec, 76, dib);
    rec.put32(usage);
    rec.put32(start);
    rec.put32(lines);
    put_bytes(rec, info, dib.info_size);
    put_bytes(rec, bits, dib.bits_size);
    rec.finish(at);
    rec.widen(box);
}

// Writes the deletion into each recording that knows the handle and frees its slot. Without this,
// a later object given the same handle value would be taken for the old one and get no creation
// record. value must not be 0, which marks a free slot.
void record_deleted(uint32_t value)
{
    for (Recorder* rec : g_recorders) {
        auto slot = std::find(rec->slots.begin() + 1, rec->slots.end(), value);
        if (slot == rec->slots.end())
            continue;
        size_t at = rec->start(EMR_DELETEOBJECT);
        rec->put32(uint32_t(slot - rec->slots.begin()));
        rec->finish(at);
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
    // Stops at the first two NULs in a row, so the text must contain such a pair. For "app", NUL,
    // "title", NUL, NUL, n stops at 9 and the length is 11, both closing NULs included.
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
    // An invalid reference DC fails the call, while a null one selects the capabilities of a
    // default DeviceContext.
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
    cairo_surface_destroy(surface);
    // From here on the DC owns the recording. If no DC was created, rec is released at return.
    if (DeviceContext* dc = get_dc(hdc))
        dc->recorder = std::move(rec);
    return hdc;
}

HDC WINAPI CreateEnhMetaFileA(HDC hdcRef, LPCSTR lpFilename, const RECT* lpRect, LPCSTR lpDescription)
{
    std::u16string file = emf::wide_from_ansi(lpFilename);
    std::u16string description;
    // Widened byte by byte up to the full length, because a conversion that ends at the first NUL
    // would lose the second string.
    for (size_t i = 0; lpDescription && i < description_length(lpDescription); ++i)
        description += char16_t(static_cast<unsigned char>(lpDescription[i]));
    // Null arguments are passed on as null, so that a missing name or description isn't mistaken
    // for an empty one.
    return CreateEnhMetaFileW(hdcRef, lpFilename ? file.c_str() : nullptr, lpRect,
                              lpDescription ? description.c_str() : nullptr);
}

HENHMETAFILE WINAPI CloseEnhMetaFile(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    // A DC that isn't recording is left untouched.
    if (!dc || !dc->recorder)
        return 0;
    // Holds the Recorder for the rest of the function, so that rec doesn't depend on the DC's
    // reference once DeleteDC runs.
    std::shared_ptr<Recorder> keep = dc->recorder;
    Recorder& rec = *keep;
    // Three words after the 8-byte prefix make the 20 bytes stated in the last of them.
    size_t eof = rec.start(EMR_EOF);
    rec.put32(0);   // palette entries
    rec.put32(16);  // their offset
    rec.put32(20);  // this record's size, last
    rec.finish(eof);

    // The description is appended to the buffer for a moment, after the last record, to reuse
    // put16; desc_at then divides the two. Eleven units take 22 bytes and are padded to 24.
    size_t desc_at = rec.bytes.size();
    for (char16_t c : rec.description)
        rec.put16(c);
    while (rec.bytes.size() % 4)
        rec.bytes.push_back(0);
    // The description goes inside the header record, after its fixed part.
    std::vector<uint8_t> out(rec.bytes.begin(), rec.bytes.begin() + emf::kHeaderFull);
    out.insert(out.end(), rec.bytes.begin() + desc_at, rec.bytes.end());
    // Measured before the records are added, so it covers the fixed header and the padded
    // description. The first record starts at this offset.
    size_t header_size = out.size();
    out.insert(out.end(), rec.bytes.begin() + emf::kHeaderFull, rec.bytes.begin() + desc_at);

    ENHMETAHEADER h{};
    h.iType = EMR_HEADER;
    h.nSize = DWORD(header_size);
    bool drawn = rec.bounds.left <= rec.bounds.right;
    h.rclBounds = drawn ? rec.bounds : RECT{0, 0, -1, -1};
    const DeviceCaps& c = rec.caps;
    if (rec.has_frame) {
        // A frame given by the program wins over the drawn bounds. With neither, the frame stays
        // all zeros.
        h.rclFrame = rec.frame;
    } else if (drawn) {
        // Pixels to hundredths of a millimetre: on a device 1920 pixels and 508 mm wide, pixel 192
        // gives 192 * 100 * 508 / 1920 = 5080. The maximum guards against a resolution of zero.
        auto mm100 = [](long px, int mm, int res) { return LONG(std::lround(px * 100.0 * mm / std::max(1, res))); };
        h.rclFrame = RECT{mm100(rec.bounds.left, c.width_mm, c.width), mm100(rec.bounds.top, c.height_mm, c.height),
                          mm100(rec.bounds.right, c.width_mm, c.width),
                          mm100(rec.bounds.bottom, c.height_mm, c.height)};
    }
    h.dSignature = ENHMETA_SIGNATURE;
    h.nVersion = 0x10000;
    h.nBytes = DWORD(out.size());
    // The added one is the header record, which did not go through finish().
    h.nRecords = rec.records + 1;
    // The table doesn't shrink, so its size is the highest number of slots used at once, index 0
    // included. The field has 16 bits, hence the cap.
    h.nHandles = WORD(std::min<size_t>(rec.slots.size(), 0xFFFF));
    // Counted in 16-bit units with the NULs, without the padding.
    h.nDescription = DWORD(rec.description.size());
    h.offDescription = rec.description.empty() ? 0 : DWORD(emf::kHeaderFull);
    h.szlDevice = SIZE{c.width, c.height};
    h.szlMillimeters = SIZE{c.width_mm, c.height_mm};
    h.szlMicrometers = SIZE{c.width_mm * 1000, c.height_mm * 1000};
    std::memcpy(out.data(), &h, sizeof h);

    std::string file = rec.file;
    // The DC is gone from here on, even if writing the file fails and 0 is returned.
    DeleteDC(hdc);
    if (!file.empty() && !emf::write_whole_file(file.c_str(), out))
        return 0;
    // Comes after the file is written, since the move gives the bytes away.
    return emf::make_metafile(std::move(out));
}
