// The Windows metafile DC: CreateMetaFile and CloseMetaFile. The DC is an
// enhanced-metafile DC underneath, so that every GDI call it takes is recorded by
// the one recording mechanism (see "Metafile recording" in gdi_internal.h);
// CloseMetaFile writes each enhanced record as the 16-bit record of the same call,
// with the objects in the 16-bit table's lowest free slots. Calls the 16-bit GDI
// has no record for (world transforms, paths, Bézier curves) are left out.
#include <algorithm>
#include <climits>
#include <cstring>
#include <map>
#include <string>

#include "gdi/emf/emf_internal.h"
#include "gdi/wmf/records.h"
#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::wmf {

namespace {

// Where CloseMetaFile writes each open metafile DC's file (empty: memory only).
std::map<uint32_t, std::string>& open_dcs()
{
    static std::map<uint32_t, std::string> table;
    return table;
}

int16_t clamp16(int32_t v) { return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX)); }

// The 16-bit metafile being written: the records after the header, the object
// table's slots and the largest record.
class Writer {
public:
    Writer() { out_.zeros(header::kSize); }

    // A record of the given parameter words.
    void record(uint16_t function, std::initializer_list<int32_t> words)
    {
        size_t at = begin(function);
        for (int32_t w : words)
            out_.u16(uint16_t(w));
        end(at);
    }
    size_t begin(uint16_t function)
    {
        size_t at = out_.size();
        out_.u32(0);
        out_.u16(function);
        return at;
    }
    void end(size_t at)
    {
        out_.align(2);
        uint32_t words = uint32_t((out_.size() - at) / 2);
        out_.put_u32_at(at + record::kSizeAt, words);
        max_record_ = std::max(max_record_, words);
    }
    ByteWriter& out() { return out_; }

    // The lowest free slot, taken for the enhanced index (or stock object) key.
    uint16_t take_slot(uint32_t key)
    {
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
    void free_slot(int slot) { slots_[size_t(slot)] = 0; }

    std::vector<uint8_t> finish()
    {
        record(META_EOF, {});
        out_.put_u16_at(header::kTypeAt, 1);
        out_.put_u16_at(header::kHeaderSizeAt, header::kHeaderWords);
        out_.put_u16_at(header::kVersionAt, header::kVersion3);
        out_.put_u32_at(header::kSizeAt, uint32_t(out_.size() / 2));
        out_.put_u16_at(header::kObjectsAt, uint16_t(std::min<size_t>(slots_.size(), 0xFFFF)));
        out_.put_u32_at(header::kMaxRecordAt, max_record_);
        return out_.take();
    }

private:
    ByteWriter out_;
    std::vector<uint32_t> slots_;  // key of what each slot holds; 0 is free
    uint32_t max_record_ = 0;
};

// One enhanced record being written out.
struct Emr {
    uint32_t type = 0;
    ByteReader r;
    int32_t i(size_t at) const
    {
        int32_t v = 0;
        r.i32_at(at, &v);
        return v;
    }
    uint32_t u(size_t at) const
    {
        uint32_t v = 0;
        r.u32_at(at, &v);
        return v;
    }
    int16_t s(size_t at) const { return clamp16(i(at)); }
};

// Stock objects have no place in a 16-bit metafile: selecting one creates its
// like there, once, in a slot of its own.
constexpr uint32_t kStockKey = 0x40000000;

void put_logfont(Writer& w, const LOGFONTA& lf)
{
    size_t at = w.begin(META_CREATEFONTINDIRECT);
    ByteWriter& o = w.out();
    for (LONG v : {lf.lfHeight, lf.lfWidth, lf.lfEscapement, lf.lfOrientation, lf.lfWeight})
        o.i16(clamp16(v));
    for (BYTE b : {lf.lfItalic, lf.lfUnderline, lf.lfStrikeOut, lf.lfCharSet, lf.lfOutPrecision,
                   lf.lfClipPrecision, lf.lfQuality, lf.lfPitchAndFamily})
        o.u8(b);
    char face[font::kFaceSize] = {};
    for (size_t i = 0; i + 1 < sizeof face && i < sizeof lf.lfFaceName && lf.lfFaceName[i]; ++i)
        face[i] = lf.lfFaceName[i];
    o.bytes(face, sizeof face);
    w.end(at);
}

// The creation record of a stock object, like the object itself.
bool put_stock(Writer& w, uint32_t stock)
{
    HGDIOBJ obj = GetStockObject(int(stock));
    switch (GetObjectType(obj)) {
    case OBJ_PEN: {
        LOGPEN lp{};
        GetObjectA(obj, sizeof lp, &lp);
        w.record(META_CREATEPENINDIRECT, {int32_t(lp.lopnStyle), lp.lopnWidth.x, 0, int32_t(lp.lopnColor & 0xFFFF),
                                          int32_t(lp.lopnColor >> 16)});
        return true;
    }
    case OBJ_BRUSH: {
        LOGBRUSH lb{};
        GetObjectA(obj, sizeof lb, &lb);
        w.record(META_CREATEBRUSHINDIRECT, {int32_t(lb.lbStyle), int32_t(lb.lbColor & 0xFFFF),
                                            int32_t(lb.lbColor >> 16), int32_t(lb.lbHatch)});
        return true;
    }
    case OBJ_FONT: {
        LOGFONTA lf{};
        GetObjectA(obj, sizeof lf, &lf);
        put_logfont(w, lf);
        return true;
    }
    default: return false;
    }
}

// Takes a slot for the object an enhanced record creates at index `at`.
void created(Writer& w, const Emr& e) { w.take_slot(e.u(8)); }

// A packed DIB from the record's offBmi, cbBmi, offBits, cbBits at `at`.
bool put_dib(Writer& w, const Emr& e, size_t at)
{
    const uint8_t* info;
    const uint8_t* bits;
    uint32_t off_bmi = e.u(at), cb_bmi = e.u(at + 4), off_bits = e.u(at + 8), cb_bits = e.u(at + 12);
    if (cb_bmi == 0 || !e.r.bytes_at(off_bmi, cb_bmi, &info) || !e.r.bytes_at(off_bits, cb_bits, &bits))
        return false;
    w.out().bytes(info, cb_bmi);
    w.out().bytes(bits, cb_bits);
    return true;
}

void put_points(Writer& w, uint16_t function, const Emr& e, size_t points_at, bool wide, uint32_t count)
{
    size_t at = w.begin(function);
    w.out().u16(uint16_t(count));
    for (uint32_t i = 0; i < count; ++i) {
        size_t p = points_at + size_t(i) * (wide ? 8 : 4);
        int16_t x = wide ? e.s(p) : int16_t(e.u(p) & 0xFFFF);
        int16_t y = wide ? e.s(p + 4) : int16_t(e.u(p) >> 16);
        w.out().i16(x);
        w.out().i16(y);
    }
    w.end(at);
}

// EXTTEXTOUTA/W: the EMRTEXT at 36, characters in the ANSI code page.
void put_text(Writer& w, const Emr& e)
{
    const size_t t = 36;
    uint32_t count = std::min<uint32_t>(e.u(t + 8), 0x7FFF), off_string = e.u(t + 12), options = e.u(t + 16);
    uint32_t off_dx = e.u(t + 36);
    bool wide = e.type == EMR_EXTTEXTOUTW;
    std::string chars;
    for (uint32_t i = 0; i < count; ++i) {
        if (wide) {
            uint16_t c = 0;
            e.r.u16_at(off_string + 2 * size_t(i), &c);
            chars += c < 256 ? char(c) : '?';
        } else {
            uint8_t c = 0;
            e.r.u8_at(off_string + i, &c);
            chars += char(c);
        }
    }
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    size_t at = w.begin(META_EXTTEXTOUT);
    ByteWriter& o = w.out();
    o.i16(e.s(t + 4));
    o.i16(e.s(t));
    o.u16(uint16_t(count));
    o.u16(uint16_t(options & kBoxed));
    if (options & kBoxed)
        for (size_t k = 0; k < 4; ++k)
            o.i16(e.s(t + 20 + 4 * k));
    o.bytes(chars.data(), chars.size());
    o.align(2);
    if (off_dx != 0)
        for (uint32_t i = 0; i < count; ++i)
            o.i16(e.s(off_dx + 4 * size_t(i) * (options & ETO_PDY ? 2 : 1)));
    w.end(at);
}

// One enhanced record as 16-bit records.
void translate(Writer& w, const Emr& e)
{
    auto pair = [&](uint16_t function) { w.record(function, {e.s(12), e.s(8)}); };
    auto one = [&](uint16_t function) { w.record(function, {int32_t(e.u(8))}); };
    auto color = [&](uint16_t function) { w.record(function, {int32_t(e.u(8) & 0xFFFF), int32_t(e.u(8) >> 16)}); };
    auto box = [&](uint16_t function, size_t at) { w.record(function, {e.s(at + 12), e.s(at + 8), e.s(at + 4), e.s(at)}); };
    switch (e.type) {
    case EMR_SETMAPMODE: one(META_SETMAPMODE); break;
    case EMR_SETWINDOWEXTEX: pair(META_SETWINDOWEXT); break;
    case EMR_SETWINDOWORGEX: pair(META_SETWINDOWORG); break;
    case EMR_SETVIEWPORTEXTEX: pair(META_SETVIEWPORTEXT); break;
    case EMR_SETVIEWPORTORGEX: pair(META_SETVIEWPORTORG); break;
    case EMR_SCALEWINDOWEXTEX:
    case EMR_SCALEVIEWPORTEXTEX:
        w.record(e.type == EMR_SCALEWINDOWEXTEX ? META_SCALEWINDOWEXT : META_SCALEVIEWPORTEXT,
                 {e.s(20), e.s(16), e.s(12), e.s(8)});
        break;
    case EMR_SAVEDC: w.record(META_SAVEDC, {}); break;
    case EMR_RESTOREDC: w.record(META_RESTOREDC, {e.s(8)}); break;
    case EMR_SETTEXTCOLOR: color(META_SETTEXTCOLOR); break;
    case EMR_SETBKCOLOR: color(META_SETBKCOLOR); break;
    case EMR_SETBKMODE: one(META_SETBKMODE); break;
    case EMR_SETTEXTALIGN: one(META_SETTEXTALIGN); break;
    case EMR_SETROP2: one(META_SETROP2); break;
    case EMR_SETPOLYFILLMODE: one(META_SETPOLYFILLMODE); break;
    case EMR_SETSTRETCHBLTMODE: one(META_SETSTRETCHBLTMODE); break;
    case EMR_SETTEXTJUSTIFICATION: w.record(META_SETTEXTJUSTIFICATION, {e.s(12), e.s(8)}); break;
    case EMR_CREATEPEN:
        created(w, e);
        w.record(META_CREATEPENINDIRECT, {int32_t(e.u(12)), e.s(16), 0, int32_t(e.u(24) & 0xFFFF), int32_t(e.u(24) >> 16)});
        break;
    case EMR_EXTCREATEPEN:
        created(w, e);
        w.record(META_CREATEPENINDIRECT, {int32_t(e.u(28) & (PS_STYLE_MASK | PS_ENDCAP_MASK | PS_JOIN_MASK)),
                                          e.s(32), 0, int32_t(e.u(40) & 0xFFFF), int32_t(e.u(40) >> 16)});
        break;
    case EMR_CREATEBRUSHINDIRECT:
        created(w, e);
        w.record(META_CREATEBRUSHINDIRECT, {int32_t(e.u(12)), int32_t(e.u(16) & 0xFFFF), int32_t(e.u(16) >> 16),
                                            int32_t(e.u(20))});
        break;
    case EMR_CREATEDIBPATTERNBRUSHPT:
    case EMR_CREATEMONOBRUSH: {
        created(w, e);
        size_t at = w.begin(META_DIBCREATEPATTERNBRUSH);
        w.out().u16(BS_DIBPATTERNPT);
        w.out().u16(uint16_t(e.u(12)));
        put_dib(w, e, 16);
        w.end(at);
        break;
    }
    case EMR_EXTCREATEFONTINDIRECTW: {
        created(w, e);
        LOGFONTA lf{};
        lf.lfHeight = e.i(12);
        lf.lfWidth = e.i(16);
        lf.lfEscapement = e.i(20);
        lf.lfOrientation = e.i(24);
        lf.lfWeight = e.i(28);
        const uint8_t* b = nullptr;
        if (e.r.bytes_at(32, 8, &b)) {
            lf.lfItalic = b[0];
            lf.lfUnderline = b[1];
            lf.lfStrikeOut = b[2];
            lf.lfCharSet = b[3];
            lf.lfOutPrecision = b[4];
            lf.lfClipPrecision = b[5];
            lf.lfQuality = b[6];
            lf.lfPitchAndFamily = b[7];
        }
        for (size_t i = 0; i + 1 < LF_FACESIZE; ++i) {
            uint16_t c = 0;
            if (!e.r.u16_at(40 + 2 * i, &c) || c == 0)
                break;
            lf.lfFaceName[i] = c < 256 ? char(c) : '?';
        }
        put_logfont(w, lf);
        break;
    }
    case EMR_CREATEPALETTE: {
        created(w, e);
        uint16_t count = 0;
        e.r.u16_at(14, &count);
        const uint8_t* entries;
        if (!e.r.array_at(16, count, 4, &entries))
            break;
        size_t at = w.begin(META_CREATEPALETTE);
        w.out().u16(0x300);
        w.out().u16(count);
        w.out().bytes(entries, size_t(count) * 4);
        w.end(at);
        break;
    }
    case EMR_SELECTOBJECT:
    case EMR_SELECTPALETTE: {
        uint32_t index = e.u(8);
        uint32_t key = index & ENHMETA_STOCK_OBJECT ? kStockKey | (index & 0xFF) : index;
        int slot = w.slot_of(key);
        if (slot < 0 && (index & ENHMETA_STOCK_OBJECT)) {
            if (!put_stock(w, index & 0xFF))
                break;
            slot = w.take_slot(key);
        }
        if (slot >= 0)
            w.record(e.type == EMR_SELECTPALETTE ? META_SELECTPALETTE : META_SELECTOBJECT, {slot});
        break;
    }
    case EMR_REALIZEPALETTE: w.record(META_REALIZEPALETTE, {}); break;
    case EMR_DELETEOBJECT: {
        int slot = w.slot_of(e.u(8));
        if (slot >= 0) {
            w.record(META_DELETEOBJECT, {slot});
            w.free_slot(slot);
        }
        break;
    }
    case EMR_MOVETOEX: pair(META_MOVETO); break;
    case EMR_LINETO: pair(META_LINETO); break;
    case EMR_POLYLINE:
    case EMR_POLYLINE16:
    case EMR_POLYGON:
    case EMR_POLYGON16: {
        bool wide = e.type == EMR_POLYLINE || e.type == EMR_POLYGON;
        uint16_t function = e.type == EMR_POLYLINE || e.type == EMR_POLYLINE16 ? META_POLYLINE : META_POLYGON;
        put_points(w, function, e, 28, wide, std::min<uint32_t>(e.u(24), 0x7FFF));
        break;
    }
    case EMR_POLYPOLYGON:
    case EMR_POLYPOLYGON16:
    case EMR_POLYPOLYLINE:
    case EMR_POLYPOLYLINE16: {
        bool wide = e.type == EMR_POLYPOLYGON || e.type == EMR_POLYPOLYLINE;
        uint32_t figures = std::min<uint32_t>(e.u(24), 0x7FFF);
        size_t points_at = 32 + size_t(figures) * 4;
        if (e.type == EMR_POLYPOLYLINE || e.type == EMR_POLYPOLYLINE16) {
            for (uint32_t f = 0; f < figures; ++f) {
                uint32_t n = std::min<uint32_t>(e.u(32 + 4 * size_t(f)), 0x7FFF);
                put_points(w, META_POLYLINE, e, points_at, wide, n);
                points_at += size_t(n) * (wide ? 8 : 4);
            }
            break;
        }
        size_t at = w.begin(META_POLYPOLYGON);
        w.out().u16(uint16_t(figures));
        uint32_t total = 0;
        for (uint32_t f = 0; f < figures; ++f) {
            w.out().u16(uint16_t(e.u(32 + 4 * size_t(f))));
            total += e.u(32 + 4 * size_t(f)) & 0xFFFF;
        }
        for (uint32_t i = 0; i < total; ++i) {
            size_t p = points_at + size_t(i) * (wide ? 8 : 4);
            w.out().i16(wide ? e.s(p) : int16_t(e.u(p) & 0xFFFF));
            w.out().i16(wide ? e.s(p + 4) : int16_t(e.u(p) >> 16));
        }
        w.end(at);
        break;
    }
    case EMR_RECTANGLE: box(META_RECTANGLE, 8); break;
    case EMR_ELLIPSE: box(META_ELLIPSE, 8); break;
    case EMR_INTERSECTCLIPRECT: box(META_INTERSECTCLIPRECT, 8); break;
    case EMR_EXCLUDECLIPRECT: box(META_EXCLUDECLIPRECT, 8); break;
    case EMR_OFFSETCLIPRGN: pair(META_OFFSETCLIPRGN); break;
    case EMR_ROUNDRECT:
        w.record(META_ROUNDRECT, {e.s(28), e.s(24), e.s(20), e.s(16), e.s(12), e.s(8)});
        break;
    case EMR_ARC:
    case EMR_CHORD:
    case EMR_PIE:
        w.record(e.type == EMR_ARC ? META_ARC : e.type == EMR_CHORD ? META_CHORD : META_PIE,
                 {e.s(36), e.s(32), e.s(28), e.s(24), e.s(20), e.s(16), e.s(12), e.s(8)});
        break;
    case EMR_SETPIXELV:
        w.record(META_SETPIXEL, {int32_t(e.u(16) & 0xFFFF), int32_t(e.u(16) >> 16), e.s(12), e.s(8)});
        break;
    case EMR_EXTTEXTOUTA:
    case EMR_EXTTEXTOUTW: put_text(w, e); break;
    case EMR_STRETCHDIBITS: {
        // bounds, x, y, source x, y, width, height, the DIB's fields, usage, rop, width, height
        uint32_t rop = e.u(68);
        size_t at = w.begin(META_STRETCHDIB);
        ByteWriter& o = w.out();
        o.u32(rop);
        o.u16(uint16_t(e.u(64)));
        for (size_t f : {44, 40, 36, 32, 76, 72, 28, 24})
            o.i16(e.s(f));
        put_dib(w, e, 48);
        w.end(at);
        break;
    }
    case EMR_BITBLT:
    case EMR_STRETCHBLT: {
        // bounds, x, y, width, height, rop, source x, y, transform, colour, usage, the DIB's fields[, width, height]
        bool stretch = e.type == EMR_STRETCHBLT;
        uint32_t rop = e.u(40);
        if (e.u(88) == 0) {
            w.record(META_PATBLT, {int32_t(rop & 0xFFFF), int32_t(rop >> 16), e.s(36), e.s(32), e.s(28), e.s(24)});
            break;
        }
        size_t at = w.begin(stretch ? META_DIBSTRETCHBLT : META_DIBBITBLT);
        ByteWriter& o = w.out();
        o.u32(rop);
        if (stretch) {
            o.i16(e.s(104));
            o.i16(e.s(100));
        }
        o.i16(e.s(48));
        o.i16(e.s(44));
        for (size_t f : {36, 32, 28, 24})
            o.i16(e.s(f));
        put_dib(w, e, 84);
        w.end(at);
        break;
    }
    case EMR_SETDIBITSTODEVICE: {
        // bounds, x, y, source x, y, width, height, the DIB's fields, usage, first line, lines
        size_t at = w.begin(META_SETDIBTODEV);
        ByteWriter& o = w.out();
        o.u16(uint16_t(e.u(64)));
        o.u16(uint16_t(e.u(72)));
        o.u16(uint16_t(e.u(68)));
        for (size_t f : {36, 32, 44, 40, 28, 24})
            o.i16(e.s(f));
        put_dib(w, e, 48);
        w.end(at);
        break;
    }
    default: break;
    }
}

}  // namespace

std::vector<uint8_t> wmf_from_emf(const std::vector<uint8_t>& emf)
{
    Writer w;
    ByteReader all(emf.data(), emf.size());
    for (size_t offset = 0; offset + 8 <= emf.size();) {
        uint32_t type = 0, size = 0;
        all.u32_at(offset, &type);
        all.u32_at(offset + 4, &size);
        if (size < 8 || !all.has(offset, size) || type == EMR_EOF)
            break;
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
    HDC hdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    if (hdc)
        open_dcs()[handle_value(hdc)] = lpszFile ? lpszFile : "";
    return hdc;
}

HMETAFILE WINAPI CloseMetaFile(HDC hdc)
{
    auto it = open_dcs().find(handle_value(hdc));
    if (it == open_dcs().end())
        return 0;
    std::string file = it->second;
    open_dcs().erase(it);
    HENHMETAFILE emf = CloseEnhMetaFile(hdc);
    const EnhMetaFileObj* mf = emf ? lookup<EnhMetaFileObj>(handle_value(emf)) : nullptr;
    if (!mf)
        return 0;
    std::vector<uint8_t> bytes = wmf_from_emf(mf->bytes);
    DeleteEnhMetaFile(emf);
    if (!file.empty() && !emf::write_whole_file(file.c_str(), bytes))
        return 0;
    return make_metafile(std::move(bytes));
}
