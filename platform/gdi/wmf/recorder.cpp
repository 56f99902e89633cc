// The Windows metafile DC: CreateMetaFile and CloseMetaFile. The DC is an
// enhanced-metafile DC underneath, so that every GDI call it takes is recorded by
// the one recording mechanism (see "Metafile recording" in gdi_internal.h);
// CloseMetaFile writes each enhanced record as the 16-bit record of the same call,
// with the objects in the 16-bit table's lowest free slots. Bézier curves become
// the polylines of their flattening; calls the 16-bit GDI has no record for
// (world transforms, paths, curves continuing from the current position) are
// left out.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "gdi/emf/emf_internal.h"
#include "gdi/wmf/wmf_internal.h"

#include <winplat/emf_records.h>
#include <winplat/wmf_records.h>

#include "kernel/cp1252.h"

namespace winplat::gdi::wmf {

namespace {

// Where CloseMetaFile writes each open metafile DC's file (empty: memory only).
std::map<uint32_t, std::string>& open_dcs()
{
    // Built on first use. CreateMetaFileA adds an entry for the DC's handle value and
    // CloseMetaFile removes it, so having an entry is also what marks a DC as one that
    // CloseMetaFile accepts.
    static std::map<uint32_t, std::string> table;
    return table;
}

// Saturates instead of wrapping, so an out-of-range coordinate stays on its own side: 40000
// becomes 32767 and -40000 becomes -32768, where a plain cast would flip the sign.
int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }
// The fields go y before x, because 16-bit records store a call's parameters in reverse order.
// Point lists such as a polyline's are the exception, and put_points writes those x first.
wmr::Point point16(const emr::Point& p) { return wmr::Point{clamp16(p.y), clamp16(p.x)}; }
wmr::Point point16(const emr::Size& s) { return wmr::Point{clamp16(s.cy), clamp16(s.cx)}; }
// Reversed like the points: bottom, right, top, left.
wmr::Box box16(const emr::Rect& r) { return wmr::Box{clamp16(r.bottom), clamp16(r.right), clamp16(r.top), clamp16(r.left)}; }

// The 16-bit metafile being written: the records after the header, the object
// table's slots and the largest record.
class Writer {
public:
    // The default header only reserves the space at the front; finish() overwrites it once the
    // sizes are known.
    Writer() { emr::write(out_, wmr::Header{}); }

    // Returns the record's position, which must be handed to end() after the body is written.
    // Records do not nest: one is ended before the next begins.
    size_t begin(uint16_t function) { return wmr::begin_record(out_, function); }
    // Closes the record begun at that position and keeps the largest size seen, which the file
    // header has to state.
    void end(size_t at) { max_record_ = std::max(max_record_, wmr::end_record(out_, at)); }
    // A whole record of a layout and nothing after it.
    template <emr::Layout T>
    void record(uint16_t function, const T& body)
    {
        size_t at = begin(function);
        emr::write(out_, body);
        end(at);
    }
    void record(uint16_t function)
    {
        end(begin(function));
    }
    // For bodies of variable length: the caller appends between begin() and end().
    ByteWriter& out() { return out_; }

    // The lowest free slot, taken for the enhanced index (or stock object) key.
    uint16_t take_slot(uint32_t key)
    {
        // A player puts each new object into the lowest free entry of its table, so the file never
        // states a slot number on creation. This table has to make the same choice in the same
        // order, or later selections name the wrong object. With slots {5, 0, 9}, key 7 takes slot
        // 1; with {5, 6, 9} it is appended as slot 3.
        auto free = std::find(slots_.begin(), slots_.end(), 0u);
        size_t index = size_t(free - slots_.begin());
        if (free == slots_.end())
            slots_.push_back(key);
        else
            *free = key;
        return uint16_t(index);
    }
    // The slot holding key; -1 for none.
    int slot_of(uint32_t key) const
    {
        auto it = std::find(slots_.begin(), slots_.end(), key);
        return it == slots_.end() ? -1 : int(it - slots_.begin());
    }
    // The entry is zeroed and not erased, since erasing would shift the numbers of the slots after
    // it, which written records already use.
    void free_slot(int slot) { slots_[size_t(slot)] = 0; }

    std::vector<uint8_t> finish()
    {
        // The end record goes first so that its own size counts in both the total and the largest
        // record.
        record(META_EOF);
        wmr::Header h;
        // The header wants 16-bit words and counts itself in: an empty metafile is an 18-byte
        // header and a 6-byte end record, 24 bytes or 12 words.
        h.size_words = uint32_t(out_.size() / 2);
        // The table never shrinks, so its length is the highest number of objects alive at once,
        // which is the table size a player must allocate.
        h.objects = uint16_t(std::min<size_t>(slots_.size(), 0xFFFF));
        h.max_record = max_record_;
        ByteWriter header;
        emr::write(header, h);
        // Takes the buffer out of the writer, so the size is read before this and finish() is the
        // last call made on a Writer.
        std::vector<uint8_t> bytes = out_.take();
        std::copy(header.data().begin(), header.data().end(), bytes.begin());
        return bytes;
    }

private:
    ByteWriter out_;
    // Keys are enhanced object indexes, or kStockKey plus a stock number. A key must not be 0, and
    // enhanced indexes meet that because 0 stands for the metafile itself.
    std::vector<uint32_t> slots_;  // key of what each slot holds; 0 is free
    uint32_t max_record_ = 0;
};

// One enhanced record being written out.
struct Emr {
    uint32_t type = 0;
    // Covers the whole record from its type field on, so the offsets an enhanced record holds to
    // its bitmap, text or advances can be used unchanged.
    ByteReader r;
    template <emr::Layout T>
    bool read(T* out) const { return emr::read(r, out); }
};

// Stock objects have no place in a 16-bit metafile: selecting one creates its
// like there, once, in a slot of its own.
constexpr uint32_t kStockKey = 0x40000000;

// Writes only the creation record. The caller takes the slot, and exactly one slot per creation
// record.
void put_logfont(Writer& w, const LOGFONTA& lf)
{
    size_t at = w.begin(META_CREATEFONTINDIRECT);
    wmr::Font f;
    f.height = clamp16(lf.lfHeight);
    f.width = clamp16(lf.lfWidth);
    f.escapement = clamp16(lf.lfEscapement);
    f.orientation = clamp16(lf.lfOrientation);
    f.weight = clamp16(lf.lfWeight);
    f.italic = lf.lfItalic;
    f.underline = lf.lfUnderline;
    f.strike_out = lf.lfStrikeOut;
    f.char_set = lf.lfCharSet;
    f.out_precision = lf.lfOutPrecision;
    f.clip_precision = lf.lfClipPrecision;
    f.quality = lf.lfQuality;
    f.pitch_and_family = lf.lfPitchAndFamily;
    emr::write(w.out(), f);
    char face[wmr::kFaceSize] = {};
    // Stops one short of the field, so the zero-filled array keeps a terminator however long the
    // name is. The whole field is then written, whatever the name's length.
    for (size_t i = 0; i + 1 < sizeof face && i < sizeof lf.lfFaceName && lf.lfFaceName[i]; ++i)
        face[i] = lf.lfFaceName[i];
    w.out().bytes(face, sizeof face);
    w.end(at);
}

void put_pen(Writer& w, uint32_t style, int32_t width, uint32_t color)
{
    // The 0 is the y half of the pen's width, which a LOGPEN has but GDI ignores.
    w.record(META_CREATEPENINDIRECT, wmr::CreatePen{uint16_t(style), clamp16(width), 0, color});
}

// The creation record of a stock object, like the object itself.
bool put_stock(Writer& w, uint32_t stock)
{
    // The object is asked for its attributes at this moment, so the record describes the stock
    // object as this GDI defines it.
    HGDIOBJ obj = GetStockObject(int(stock));
    switch (GetObjectType(obj)) {
    case OBJ_PEN: {
        LOGPEN lp{};
        GetObjectA(obj, sizeof lp, &lp);
        put_pen(w, lp.lopnStyle, lp.lopnWidth.x, lp.lopnColor);
        return true;
    }
    case OBJ_BRUSH: {
        LOGBRUSH lb{};
        GetObjectA(obj, sizeof lb, &lb);
        w.record(META_CREATEBRUSHINDIRECT, wmr::CreateBrush{uint16_t(lb.lbStyle), lb.lbColor, uint16_t(lb.lbHatch)});
        return true;
    }
    case OBJ_FONT: {
        LOGFONTA lf{};
        GetObjectA(obj, sizeof lf, &lf);
        put_logfont(w, lf);
        return true;
    }
    // Other stock objects, such as the default palette, write nothing. The caller must then take
    // no slot, because a player would not have filled one.
    default: return false;
    }
}

// A packed DIB from a bitmap an enhanced record carries.
bool put_dib(Writer& w, const Emr& e, const emr::Dib& dib)
{
    const uint8_t* info;
    const uint8_t* bits;
    // Both ranges are checked before a byte is written, so a false result leaves the output as it
    // was. A header size of 0 means the record carries no bitmap.
    if (dib.cb_bmi == 0 || !e.r.bytes_at(dib.off_bmi, dib.cb_bmi, &info) ||
        !e.r.bytes_at(dib.off_bits, dib.cb_bits, &bits))
        return false;
    // Packed means that the bits follow the header and colours directly, while the enhanced record
    // may keep the two parts apart at separate offsets.
    w.out().bytes(info, dib.cb_bmi);
    w.out().bytes(bits, dib.cb_bits);
    return true;
}

// count points from `at`, 32-bit (wide) or 16-bit, as x, y words.
// The i-th point of a list at `at`: pairs of LONGs, or of SHORTs for the 16-bit forms.
void read_point(const Emr& e, size_t at, bool wide, uint32_t i, int32_t* x, int32_t* y)
{
    // A wide point takes 8 bytes and a short one 4: with the list at byte 28, point 3 is at 52 or
    // at 40.
    size_t p = at + size_t(i) * (wide ? 8 : 4);
    *x = *y = 0;
    if (wide) {
        e.r.i32_at(p, x);
        e.r.i32_at(p + 4, y);
        return;
    }
    int16_t x16 = 0, y16 = 0;
    e.r.i16_at(p, &x16);
    e.r.i16_at(p + 2, &y16);
    *x = x16, *y = y16;
}

void put_points(Writer& w, const Emr& e, size_t at, bool wide, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i) {
        int32_t x, y;
        read_point(e, at, wide, i, &x, &y);
        w.out().i16(clamp16(x));
        w.out().i16(clamp16(y));
    }
}

// POLYBEZIER and POLYBEZIER16: the 16-bit GDI has no curve, so the curve is
// written as the polyline of its flattening in logical units, as the enhanced
// format's conversion to a Windows metafile does.
void put_bezier(Writer& w, const Emr& e, uint32_t count)
{
    bool wide = e.type == EMR_POLYBEZIER;
    size_t at = emr::kBody + emr::size_of<emr::Poly>();
    // A chain is one starting point and three more per curve, so 4, 7 and 10 are valid counts; 5
    // is not, and then no record is written.
    if (count < 4 || (count - 1) % 3 != 0)
        return;
    int32_t x, y;
    read_point(e, at, wide, 0, &x, &y);
    // Kept as x, y pairs, so the number of points is half the size.
    std::vector<double> line = {double(x), double(y)};
    // Each turn takes one curve's two control points and its end: a count of 7 runs with i at 1
    // and 4. The second condition stops the flattening once the polyline holds as many points as
    // its signed 16-bit count can state.
    for (uint32_t i = 1; i + 2 < count && line.size() / 2 < 0x7FFF; i += 3) {
        // A curve starts at the last point already in the line, so consecutive curves join without
        // a gap.
        double curve[8] = {line[line.size() - 2], line[line.size() - 1]};
        for (int k = 0; k < 3; ++k) {
            read_point(e, at, wide, i + uint32_t(k), &x, &y);
            // With k from 0 to 2 this fills x at 2, 4 and 6, and y at 3, 5 and 7.
            curve[2 + 2 * k] = x;
            curve[3 + 2 * k] = y;
        }
        flatten_bezier_units(curve, &line);
    }
    // Capped again, because the last curve can carry the line past the loop's limit.
    uint16_t points = uint16_t(std::min<size_t>(line.size() / 2, 0x7FFF));
    size_t record = w.begin(META_POLYLINE);
    emr::write(w.out(), wmr::Poly{points});
    for (uint16_t i = 0; i < points; ++i) {
        // The cast drops the fraction towards zero: 12.7 gives 12 and -12.7 gives -12.
        w.out().i16(clamp16(int32_t(line[2 * size_t(i)])));
        w.out().i16(clamp16(int32_t(line[2 * size_t(i) + 1])));
    }
    w.end(record);
}

// EXTTEXTOUTA/W: characters in the ANSI code page, advances as words.
void put_text(Writer& w, const Emr& e)
{
    emr::ExtTextOut t;
    if (!e.read(&t))
        return;
    const emr::Text& text = t.text;
    // Bounds the characters and the advances alike, so the two stay in step with the count written
    // in the record.
    uint32_t count = std::min<uint32_t>(text.chars, 0x7FFF);
    bool wide = e.type == EMR_EXTTEXTOUTW;
    std::string chars;
    for (uint32_t i = 0; i < count; ++i) {
        uint16_t c = 0;
        uint8_t b = 0;
        if (wide)
            e.r.u16_at(text.off_string + 2 * size_t(i), &c);
        else
            e.r.u8_at(text.off_string + i, &b), c = b;
        chars += c < 256 ? char(c) : '?';
    }
    // Only these two options are carried over. They also decide the layout: the rectangle is in
    // the record just when one of them is set, so the mask and the test below must agree.
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    size_t at = w.begin(META_EXTTEXTOUT);
    ByteWriter& o = w.out();
    emr::write(o, wmr::ExtText{point16(text.reference), uint16_t(count), uint16_t(text.options & kBoxed)});
    if (text.options & kBoxed)
        emr::write(o, wmr::Rect{clamp16(text.rect.left), clamp16(text.rect.top), clamp16(text.rect.right),
                                clamp16(text.rect.bottom)});
    o.bytes(chars.data(), chars.size());
    // The advances must start on a word boundary: 5 characters take 6 bytes.
    o.align(2);
    // An offset of 0 means the record has no advances, and the 16-bit record then ends after the
    // characters.
    for (uint32_t i = 0; text.off_dx != 0 && i < count; ++i) {
        int32_t d = 0;
        // With ETO_PDY the array holds dx, dy pairs and only dx is kept: the advance of character
        // 3 is 24 bytes into the array, without the flag 12.
        e.r.i32_at(text.off_dx + 4 * size_t(i) * (text.options & ETO_PDY ? 2 : 1), &d);
        o.i16(clamp16(d));
    }
    w.end(at);
}

// One enhanced record as 16-bit records.
void translate(Writer& w, const Emr& e)
{
    // Scratch bodies shared by the lambdas below, which cover the calls that differ only in their
    // record number. A body that cannot be read writes no record.
    emr::Value value;
    emr::Point point;
    emr::Size size;
    emr::Rect rect;
    auto one = [&](uint16_t function) {
        // Keeps the low 16 bits; the modes and flags sent through here fit in them.
        if (e.read(&value))
            w.record(function, wmr::Value{uint16_t(value.value)});
    };
    auto color = [&](uint16_t function) {
        if (e.read(&value))
            w.record(function, wmr::Color{value.value});
    };
    auto at_point = [&](uint16_t function) {
        if (e.read(&point))
            w.record(function, point16(point));
    };
    auto at_size = [&](uint16_t function) {
        if (e.read(&size))
            w.record(function, point16(size));
    };
    auto box = [&](uint16_t function) {
        if (e.read(&rect))
            w.record(function, box16(rect));
    };
    switch (e.type) {
    case EMR_SETMAPMODE: one(META_SETMAPMODE); break;
    case EMR_SETWINDOWEXTEX: at_size(META_SETWINDOWEXT); break;
    case EMR_SETWINDOWORGEX: at_point(META_SETWINDOWORG); break;
    case EMR_SETVIEWPORTEXTEX: at_size(META_SETVIEWPORTEXT); break;
    case EMR_SETVIEWPORTORGEX: at_point(META_SETVIEWPORTORG); break;
    case EMR_SCALEWINDOWEXTEX:
    case EMR_SCALEVIEWPORTEXTEX: {
        emr::Scale v;
        // Parameters in reverse again: the y denominator comes first and the x numerator last.
        if (e.read(&v))
            w.record(e.type == EMR_SCALEWINDOWEXTEX ? META_SCALEWINDOWEXT : META_SCALEVIEWPORTEXT,
                     wmr::Scale{clamp16(v.y_denom), clamp16(v.y_num), clamp16(v.x_denom), clamp16(v.x_num)});
        break;
    }
    case EMR_SAVEDC: w.record(META_SAVEDC); break;
    case EMR_RESTOREDC:
        // The level is signed, so it goes through int32_t before clamping: 0xFFFFFFFF is -1 and is
        // written as 0xFFFF. Clamping the unsigned value would give 32767.
        if (e.read(&value))
            w.record(META_RESTOREDC, wmr::Value{uint16_t(clamp16(int32_t(value.value)))});
        break;
    case EMR_SETTEXTCOLOR: color(META_SETTEXTCOLOR); break;
    case EMR_SETBKCOLOR: color(META_SETBKCOLOR); break;
    case EMR_SETBKMODE: one(META_SETBKMODE); break;
    case EMR_SETTEXTALIGN: one(META_SETTEXTALIGN); break;
    case EMR_SETROP2: one(META_SETROP2); break;
    case EMR_SETPOLYFILLMODE: one(META_SETPOLYFILLMODE); break;
    case EMR_SETSTRETCHBLTMODE: one(META_SETSTRETCHBLTMODE); break;
    case EMR_SETTEXTJUSTIFICATION: {
        emr::TextJustification v;
        if (e.read(&v))
            w.record(META_SETTEXTJUSTIFICATION, wmr::TextJustification{clamp16(v.count), clamp16(v.extra)});
        break;
    }
    case EMR_CREATEPEN: {
        emr::CreatePen v;
        if (!e.read(&v))
            break;
        // The slot is not written anywhere, as a player derives it from the order of creations.
        // Taking it only after a successful read keeps the table in step with the records really
        // written.
        w.take_slot(v.index);
        put_pen(w, v.style, v.width.x, v.color);
        break;
    }
    case EMR_EXTCREATEPEN: {
        emr::ExtCreatePen v;
        if (!e.read(&v))
            break;
        w.take_slot(v.index);
        // Drops the geometric or cosmetic type, which lies above the low 16 bits, and keeps dash
        // style, end cap and join: 0x10201 becomes 0x0201. Any custom dash list or brush pattern
        // is left behind.
        put_pen(w, v.style & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK), int32_t(v.width), v.color);
        break;
    }
    case EMR_CREATEBRUSHINDIRECT: {
        emr::CreateBrushIndirect v;
        if (!e.read(&v))
            break;
        w.take_slot(v.index);
        w.record(META_CREATEBRUSHINDIRECT, wmr::CreateBrush{uint16_t(v.style), v.color, uint16_t(v.hatch)});
        break;
    }
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        emr::CreateDibBrush v;
        if (!e.read(&v))
            break;
        w.take_slot(v.index);
        // Both kinds of enhanced pattern brush become this one record, whose body is the style and
        // colour usage followed by a packed DIB.
        size_t at = w.begin(META_DIBCREATEPATTERNBRUSH);
        emr::write(w.out(), wmr::DibBrush{BS_DIBPATTERNPT, uint16_t(v.usage)});
        put_dib(w, e, v.dib);
        w.end(at);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        emr::CreateFont v;
        if (!e.read(&v))
            break;
        w.take_slot(v.index);
        LOGFONTA lf = emf::logfont_of(v);
        for (size_t i = 0; i + 1 < LF_FACESIZE && v.face[i]; ++i) {
            // The enhanced record has the face name in UTF-16 and the 16-bit one in the ANSI code
            // page; a character with no counterpart there becomes a question mark.
            int c = cp1252::from_unicode(v.face[i]);
            lf.lfFaceName[i] = c > 0 ? char(c) : '?';
        }
        put_logfont(w, lf);
        break;
    }
    case EMR_CREATEPALETTE: {
        emr::CreatePalette v;
        const uint8_t* entries;
        // The entries are checked against the record before a slot is taken, so a palette with a
        // bad count is dropped without shifting the slots of later objects.
        if (!e.read(&v) || !e.r.array_at(emr::kBody + emr::size_of<emr::CreatePalette>(), v.count, 4, &entries))
            break;
        w.take_slot(v.index);
        size_t at = w.begin(META_CREATEPALETTE);
        emr::write(w.out(), wmr::CreatePalette{0x300, v.count});
        w.out().bytes(entries, size_t(v.count) * 4);
        w.end(at);
        break;
    }
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE: {
        emr::Object v;
        if (!e.read(&v))
            break;
        // Stock objects are moved to a key range of their own: stock object 7 arrives as
        // 0x80000007 and is looked up as 0x40000007, apart from the small indexes of created
        // objects.
        uint32_t key = v.index & ENHMETA_STOCK_OBJECT ? kStockKey | (v.index & 0xFF) : v.index;
        int slot = w.slot_of(key);
        // Only the first selection creates the object. Its slot is never freed, since deletions
        // look up the plain index, so later selections find it again.
        if (slot < 0 && (v.index & ENHMETA_STOCK_OBJECT)) {
            if (!put_stock(w, v.index & 0xFF))
                break;
            // Creation record first, then the slot, then the selection below: the player fills the
            // slot before it is told to use it.
            slot = w.take_slot(key);
        }
        // An object whose creation was left out has no slot, and selecting it is left out too, so
        // the previous one stays selected.
        if (slot >= 0)
            w.record(e.type == EMR_SELECTPALETTE ? META_SELECTPALETTE : META_SELECTOBJECT,
                     wmr::Value{uint16_t(slot)});
        break;
    }
    case EMR_REALIZEPALETTE: w.record(META_REALIZEPALETTE); break;
    case EMR_DELETEOBJECT: {
        emr::Object v;
        int slot = e.read(&v) ? w.slot_of(v.index) : -1;
        // Deleting an object that was never written is skipped. Otherwise the slot is freed here
        // at the same point as in the player, so both give it to the next creation.
        if (slot >= 0) {
            w.record(META_DELETEOBJECT, wmr::Value{uint16_t(slot)});
            w.free_slot(slot);
        }
        break;
    }
    case EMR_MOVETOEX: at_point(META_MOVETO); break;
    case EMR_LINETO: at_point(META_LINETO); break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16: {
        emr::Poly v;
        if (!e.read(&v))
            break;
        bool wide = e.type == EMR_POLYLINE || e.type == EMR_POLYGON;
        uint16_t function = e.type == EMR_POLYLINE || e.type == EMR_POLYLINE16 ? META_POLYLINE : META_POLYGON;
        // The count field is a signed 16-bit number, so a longer list is cut to its first 32767
        // points.
        uint32_t count = std::min<uint32_t>(v.count, 0x7FFF);
        size_t at = w.begin(function);
        emr::write(w.out(), wmr::Poly{uint16_t(count)});
        put_points(w, e, emr::kBody + emr::size_of<emr::Poly>(), wide, count);
        w.end(at);
        break;
    }
    case EMR_POLYBEZIER:
    case EMR_POLYBEZIER16: {
        emr::Poly v;
        if (e.read(&v))
            put_bezier(w, e, v.count);
        break;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
        emr::PolyPoly v;
        if (!e.read(&v))
            break;
        bool wide = e.type == EMR_POLYPOLYGON || e.type == EMR_POLYPOLYLINE;
        uint32_t figures = std::min<uint32_t>(v.polys, 0x7FFF);
        size_t counts_at = emr::kBody + emr::size_of<emr::PolyPoly>();
        // Uses the full figure count from the record, not the capped one, because the points start
        // after the whole array of counts.
        size_t points_at = counts_at + size_t(v.polys) * 4;
        auto count_of = [&](uint32_t f) {
            uint32_t n = 0;
            e.r.u32_at(counts_at + 4 * size_t(f), &n);
            return std::min<uint32_t>(n, 0x7FFF);
        };
        if (e.type == EMR_POLYPOLYLINE || e.type == EMR_POLYPOLYLINE16) {
            // There is no 16-bit record for several polylines, so each figure becomes a polyline
            // of its own.
            for (uint32_t f = 0; f < figures; ++f) {
                uint32_t n = count_of(f);
                size_t at = w.begin(META_POLYLINE);
                emr::write(w.out(), wmr::Poly{uint16_t(n)});
                put_points(w, e, points_at, wide, n);
                w.end(at);
                // Steps over the figure just written: 3 short points move the position by 12
                // bytes.
                points_at += size_t(n) * (wide ? 8 : 4);
            }
            break;
        }
        size_t at = w.begin(META_POLYPOLYGON);
        emr::write(w.out(), wmr::PolyPolygon{uint16_t(figures)});
        uint32_t total = 0;
        for (uint32_t f = 0; f < figures; ++f) {
            // All counts come before any point, so the points are written in one run afterwards:
            // counts 3 and 5 are followed by 8 points.
            w.out().u16(uint16_t(count_of(f)));
            total += count_of(f);
        }
        put_points(w, e, points_at, wide, total);
        w.end(at);
        break;
    }
    case EMR_RECTANGLE: box(META_RECTANGLE); break;
    case EMR_ELLIPSE: box(META_ELLIPSE); break;
    case EMR_INTERSECTCLIPRECT: box(META_INTERSECTCLIPRECT); break;
    case EMR_EXCLUDECLIPRECT: box(META_EXCLUDECLIPRECT); break;
    case EMR_OFFSETCLIPRGN: at_point(META_OFFSETCLIPRGN); break;
    case EMR_ROUNDRECT: {
        emr::RoundRect v;
        if (e.read(&v))
            w.record(META_ROUNDRECT, wmr::RoundRect{clamp16(v.corner.cy), clamp16(v.corner.cx), box16(v.box)});
        break;
    }
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE: {
        emr::Arc v;
        // Reversed order puts the end point before the start point and the box last.
        if (e.read(&v))
            w.record(e.type == EMR_ARC ? META_ARC : e.type == EMR_CHORD ? META_CHORD : META_PIE,
                     wmr::Arc{point16(v.end), point16(v.start), box16(v.box)});
        break;
    }
    case EMR_SETPIXELV: {
        emr::SetPixel v;
        if (e.read(&v))
            w.record(META_SETPIXEL, wmr::SetPixel{v.color, point16(v.at)});
        break;
    }
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: put_text(w, e); break;
    case EMR_STRETCHDIBITS: {
        emr::StretchDibits v;
        if (!e.read(&v))
            break;
        size_t at = w.begin(META_STRETCHDIB);
        // The raster operation stays 32 bits wide; the rest is in reverse order, from usage and
        // source size to the destination point.
        emr::write(w.out(), wmr::StretchDib{v.rop, uint16_t(v.usage), clamp16(v.src_ext.cy), clamp16(v.src_ext.cx),
                                            point16(v.src), clamp16(v.dest_ext.cy), clamp16(v.dest_ext.cx),
                                            point16(v.dest)});
        put_dib(w, e, v.dib);
        w.end(at);
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        emr::StretchBlt v;
        bool stretch = e.type == EMR_STRETCHBLT;
        // The plain blit's body is the first part of the stretching one, so v.src_ext is read, and
        // later used, only for a stretch.
        if (stretch ? !e.read(&v) : !e.read(&v.blt))
            break;
        const emr::BitBlt& b = v.blt;
        // With no source bitmap the blit only combines the brush and the destination, which is a
        // PATBLT; source position and size have no meaning there and are dropped.
        if (b.source.dib.cb_bmi == 0) {
            w.record(META_PATBLT, wmr::PatBlt{b.op, clamp16(b.dest_ext.cy), clamp16(b.dest_ext.cx), point16(b.dest)});
            break;
        }
        size_t at = w.begin(stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT);
        if (stretch)
            emr::write(w.out(), wmr::StretchBlt{b.op, clamp16(v.src_ext.cy), clamp16(v.src_ext.cx), point16(b.src),
                                                clamp16(b.dest_ext.cy), clamp16(b.dest_ext.cx), point16(b.dest)});
        else
            emr::write(w.out(), wmr::BitBlt{b.op, point16(b.src), clamp16(b.dest_ext.cy), clamp16(b.dest_ext.cx),
                                            point16(b.dest)});
        put_dib(w, e, b.source.dib);
        w.end(at);
        break;
    }
    case EMR_SETDIBITSTODEVICE: {
        emr::SetDibitsToDevice v;
        if (!e.read(&v))
            break;
        size_t at = w.begin(META_SETDIBTODEV);
        emr::write(w.out(), wmr::SetDibToDev{uint16_t(v.usage), uint16_t(v.lines), uint16_t(v.start), point16(v.src),
                                             clamp16(v.ext.cy), clamp16(v.ext.cx), point16(v.dest)});
        put_dib(w, e, v.dib);
        w.end(at);
        break;
    }
    // Records with no 16-bit counterpart, the enhanced header among them, add nothing to the
    // output.
    default: break;
    }
}

}  // namespace

// Walks the enhanced records in order and sends each through translate() with one Writer, whose
// slot table lives for the whole conversion.
std::vector<uint8_t> wmf_from_emf(const std::vector<uint8_t>& emf)
{
    Writer w;
    ByteReader all(emf.data(), emf.size());
    for (size_t offset = 0; offset + 8 <= emf.size();) {
        uint32_t type = 0, size = 0;
        all.u32_at(offset, &type);
        all.u32_at(offset + 4, &size);
        // A size below 8 cannot hold its own type and size, and a size of 0 would keep the loop on
        // the same record. The enhanced end record stops the walk too, as finish() writes the
        // 16-bit one.
        if (size < 8 || !all.has(offset, size) || type == EMR_EOF)
            break;
        // The reader spans this record alone, so offsets count from its start and are checked
        // against its own size.
        Emr e{type, ByteReader(emf.data() + offset, size)};
        translate(w, e);
        offset += size;
    }
    return w.finish();
}

}  // namespace winplat::gdi::wmf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::wmf;

HDC WINAPI CreateMetaFileA(LPCSTR lpszFile)
{
    // No file name is passed down, because the file to be written is the 16-bit one and exists
    // only at CloseMetaFile. Until then the name waits in open_dcs().
    HDC hdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    if (hdc)
        open_dcs()[handle_value(hdc)] = lpszFile ? lpszFile : "";
    return hdc;
}

HMETAFILE WINAPI CloseMetaFile(HDC hdc)
{
    auto it = open_dcs().find(handle_value(hdc));
    // A DC that CreateMetaFileA did not make, or one already closed, is left untouched and gives
    // 0.
    if (it == open_dcs().end())
        return 0;
    // Copied out, since erasing the entry destroys its string. The entry goes before the DC is
    // closed, so a reused handle value cannot meet a stale one.
    std::string file = it->second;
    open_dcs().erase(it);
    HENHMETAFILE emf = CloseEnhMetaFile(hdc);
    const EnhMetaFileObj* mf = emf ? lookup<EnhMetaFileObj>(handle_value(emf)) : nullptr;
    if (!mf)
        return 0;
    // The enhanced metafile owns mf and its bytes, so the conversion has to finish before the
    // delete below; mf must not be used after it.
    std::vector<uint8_t> bytes = wmf_from_emf(mf->bytes);
    DeleteEnhMetaFile(emf);
    // A failed write gives 0 and no handle. The enhanced metafile is already released by then, so
    // this path has nothing left to free.
    if (!file.empty() && !emf::write_whole_file(file.c_str(), bytes))
        return 0;
    return make_metafile(std::move(bytes));
}
