// The Windows metafile player: walks the 16-bit records and plays each through
// the platform's own GDI calls on the DC, as the call it records: the records'
// coordinates are the DC's logical units, and their mapping records (window and
// viewport origins and extents, the mapping mode) change the DC's own mapping on
// top of what the caller set up. The DC's state is saved before and restored
// after, and its clip becomes the meta region, so nothing the picture does to the
// DC outlives the playback or draws outside what the caller allowed.
//
// The object table: every creation record takes the lowest free slot, as the
// format requires; DELETEOBJECT frees one. Its size is the header's count, never
// more slots than the file has creation records room for.
//
// Damage: a record's size (16-bit words) is checked against the end of the data
// before it is looked at. A record shorter than its header or past the end, one
// whose parameters, counts or bitmap do not fit its size, an object index beyond
// the table, or a creation record with no free slot ends playback (the result is
// FALSE, what was drawn stays). A record that fits but asks what cannot be done
// (an empty slot, a restore past the file's saves, a zero scale) is passed over
// and the result is FALSE.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <type_traits>

#include <winplat/wmf_records.h>

#include "gdi/dib.h"
#include "gdi/emf/emf_internal.h"
#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::wmf {

namespace {

struct Player {
    HDC hdc = 0;
    HGDIOBJ* table = nullptr;  // the metafile's object handles
    UINT table_size = 0;
    std::vector<HGDIOBJ> own_table;
    std::vector<HGDIOBJ> doomed;  // objects that were still selected when deleted
    int saves = 0;                // SAVEDC records not yet restored
};

// Players in progress, innermost last, so that PlayMetaFileRecord called from an
// enumeration callback keeps the state of its playback.
std::vector<Player*> g_active;

Player* active_player(HDC hdc)
{
    for (auto it = g_active.rbegin(); it != g_active.rend(); ++it)
        if ((*it)->hdc == hdc)
            return *it;
    return nullptr;
}

// What playing one record came to.
enum class Played { Ok, Failed, Stop };

// One record: its function and a reader over all of it, the 6-byte header included.
struct Record {
    uint16_t function = 0;
    ByteReader r;

    // The record's parameters as a layout; false when they do not fit the record.
    template <emr::Layout T>
    bool read(T* out, size_t at = wmr::kParams) const
    {
        return emr::read(r, out, at);
    }
    // Where what follows a layout begins.
    template <emr::Layout T>
    static constexpr size_t after(size_t at = wmr::kParams)
    {
        return at + emr::size_of<T>();
    }
    // Words from the first parameter on.
    size_t param_words() const { return (r.size() - wmr::kParams) / 2; }
};

using Handler = Played (*)(Player&, const Record&);

Played ok_if(bool ok) { return ok ? Played::Ok : Played::Failed; }

Played play_nothing(Player&, const Record&) { return Played::Ok; }

// ---- State ---------------------------------------------------------------------------

Played play_color(Player& p, const Record& rec)
{
    wmr::Color v;
    if (!rec.read(&v))
        return Played::Stop;
    COLORREF old = rec.function == META_SETBKCOLOR ? SetBkColor(p.hdc, v.color) : SetTextColor(p.hdc, v.color);
    return ok_if(old != CLR_INVALID);
}

// Records of one word handed to a setter; the setter's failure value is 0 or GDI_ERROR.
Played play_single(Player& p, const Record& rec)
{
    wmr::Value v;
    if (!rec.read(&v))
        return Played::Stop;
    switch (rec.function) {
    case META_SETBKMODE: return ok_if(SetBkMode(p.hdc, v.value) != 0);
    case META_SETMAPMODE: return ok_if(SetMapMode(p.hdc, v.value) != 0);
    case META_SETROP2: return ok_if(SetROP2(p.hdc, v.value) != 0);
    case META_SETPOLYFILLMODE: return ok_if(SetPolyFillMode(p.hdc, v.value) != 0);
    case META_SETSTRETCHBLTMODE: return ok_if(SetStretchBltMode(p.hdc, v.value) != 0);
    case META_SETTEXTALIGN: return ok_if(SetTextAlign(p.hdc, v.value) != GDI_ERROR);
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(p.hdc, int16_t(v.value)); return Played::Ok;
    default: return Played::Ok;
    }
}

Played play_justification(Player& p, const Record& rec)
{
    wmr::TextJustification v;
    return ok_if(rec.read(&v) && SetTextJustification(p.hdc, v.extra, v.count));
}

Played play_point_state(Player& p, const Record& rec)
{
    wmr::Point v;
    if (!rec.read(&v))
        return Played::Stop;
    int x = v.x, y = v.y;
    switch (rec.function) {
    case META_SETWINDOWORG: return ok_if(SetWindowOrgEx(p.hdc, x, y, nullptr));
    case META_SETWINDOWEXT: return ok_if(x != 0 && y != 0 && SetWindowExtEx(p.hdc, x, y, nullptr));
    case META_SETVIEWPORTORG: return ok_if(SetViewportOrgEx(p.hdc, x, y, nullptr));
    case META_SETVIEWPORTEXT: return ok_if(x != 0 && y != 0 && SetViewportExtEx(p.hdc, x, y, nullptr));
    case META_OFFSETWINDOWORG: return ok_if(OffsetWindowOrgEx(p.hdc, x, y, nullptr));
    case META_OFFSETVIEWPORTORG: return ok_if(OffsetViewportOrgEx(p.hdc, x, y, nullptr));
    case META_MOVETO: return ok_if(MoveToEx(p.hdc, x, y, nullptr));
    case META_LINETO: return ok_if(LineTo(p.hdc, x, y));
    case META_OFFSETCLIPRGN: return ok_if(OffsetClipRgn(p.hdc, x, y) != ERROR);
    default: return Played::Ok;
    }
}

Played play_scale(Player& p, const Record& rec)
{
    wmr::Scale v;
    if (!rec.read(&v))
        return Played::Stop;
    if (v.x_denom == 0 || v.y_denom == 0)
        return Played::Failed;
    bool window = rec.function == META_SCALEWINDOWEXT;
    SIZE ext;
    if (!(window ? GetWindowExtEx(p.hdc, &ext) : GetViewportExtEx(p.hdc, &ext)))
        return Played::Failed;
    long cx = long(ext.cx) * v.x_num / v.x_denom;
    long cy = long(ext.cy) * v.y_num / v.y_denom;
    if (cx == 0 || cy == 0)
        return Played::Failed;
    return ok_if(window ? SetWindowExtEx(p.hdc, int(cx), int(cy), nullptr)
                        : SetViewportExtEx(p.hdc, int(cx), int(cy), nullptr));
}

Played play_save_dc(Player& p, const Record&)
{
    if (!SaveDC(p.hdc))
        return Played::Failed;
    ++p.saves;
    return Played::Ok;
}

// Metafiles restore relative to the latest save, never past the player's own.
Played play_restore_dc(Player& p, const Record& rec)
{
    wmr::Value v;
    if (!rec.read(&v))
        return Played::Stop;
    int n = int16_t(v.value);
    if (n >= 0 || -n > p.saves)
        return Played::Failed;
    if (!RestoreDC(p.hdc, n))
        return Played::Failed;
    p.saves += n;
    return Played::Ok;
}

// ---- Objects -------------------------------------------------------------------------

// The lowest free slot; none: the table is full and playback stops.
bool free_slot(const Player& p, UINT* index)
{
    for (UINT i = 0; i < p.table_size; ++i) {
        if (!p.table[i]) {
            *index = i;
            return true;
        }
    }
    return false;
}

// Keeps a new object in the lowest free slot. A full table stops playback; an
// object the GDI would not make leaves the slot free and the record failed.
Played keep_object(Player& p, HGDIOBJ obj)
{
    UINT index;
    if (!free_slot(p, &index)) {
        if (obj)
            DeleteObject(obj);
        return Played::Stop;
    }
    p.table[index] = obj;
    return ok_if(obj != 0);
}

// The table entry an index names; an index beyond the table stops playback.
Played object_at(const Player& p, uint16_t index, HGDIOBJ* out)
{
    if (index >= p.table_size)
        return Played::Stop;
    *out = p.table[index];
    return *out ? Played::Ok : Played::Failed;
}

// The table entry a one-word record names.
Played named_object(const Player& p, const Record& rec, HGDIOBJ* out, uint16_t* index = nullptr)
{
    wmr::Value v;
    if (!rec.read(&v))
        return Played::Stop;
    if (index)
        *index = v.value;
    return object_at(p, v.value, out);
}

Played play_create_pen(Player& p, const Record& rec)
{
    wmr::CreatePen v;
    if (!rec.read(&v))
        return Played::Stop;
    LOGPEN lp{v.style, POINT{v.width, 0}, v.color};
    return keep_object(p, CreatePenIndirect(&lp));
}

Played play_create_brush(Player& p, const Record& rec)
{
    wmr::CreateBrush v;
    if (!rec.read(&v))
        return Played::Stop;
    // A pattern is no LOGBRUSH of a record: those come as their own records.
    UINT style = v.style;
    if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
        style = BS_SOLID;
    LOGBRUSH lb{style, v.color, ULONG_PTR(v.hatch)};
    return keep_object(p, CreateBrushIndirect(&lb));
}

Played play_create_font(Player& p, const Record& rec)
{
    wmr::Font v;
    if (!rec.read(&v))
        return Played::Stop;
    LOGFONTA lf = emf::logfont_of(v);
    // The face name runs to its NUL, to 32 bytes, or to the end of the record.
    size_t at = Record::after<wmr::Font>();
    for (size_t i = 0; i + 1 < LF_FACESIZE && i < wmr::kFaceSize; ++i) {
        uint8_t c;
        if (!rec.r.u8_at(at + i, &c) || c == 0)
            break;
        lf.lfFaceName[i] = char(c);
    }
    return keep_object(p, CreateFontIndirectA(&lf));
}

Played play_create_palette(Player& p, const Record& rec)
{
    wmr::CreatePalette v;
    const uint8_t* raw;
    if (!rec.read(&v) || !rec.r.array_at(Record::after<wmr::CreatePalette>(), v.count, 4, &raw))
        return Played::Stop;
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + size_t(v.count) * sizeof(PALETTEENTRY), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = v.count;
    std::memcpy(lp->palPalEntry, raw, size_t(v.count) * 4);
    return keep_object(p, v.count ? CreatePalette(lp) : nullptr);
}

// A packed DIB from byte `at` to the end of the record, checked and copied out
// aligned; its bits start at bits_offset.
struct PackedDib {
    std::vector<uint8_t> bytes;
    size_t bits_offset = 0;
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const uint8_t* bits() const { return bytes.data() + bits_offset; }
};

bool packed_dib(const Record& rec, size_t at, UINT usage, PackedDib* out)
{
    ByteReader dib;
    if (!rec.r.sub_at(at, rec.r.size() - std::min(rec.r.size(), at), &dib))
        return false;
    ParseResult<DibHeader> h = read_dib_header(dib, usage);
    if (!h || h.value().bits_offset > dib.size() || h.value().bits_size > dib.size() - h.value().bits_offset)
        return false;
    // Compressed bits can claim far more pixels than they hold: no more than the
    // bytes could reasonably draw.
    uint64_t pixels = uint64_t(h.value().width) * uint64_t(h.value().height);
    if (h.value().compression != BI_RGB && h.value().compression != BI_BITFIELDS &&
        pixels > std::max<uint64_t>(uint64_t(1) << 16, uint64_t(dib.size()) * 256))
        return false;
    out->bytes.assign(dib.data(), dib.data() + dib.size());
    out->bytes.resize(std::max(out->bytes.size(), sizeof(BITMAPINFOHEADER)), 0);
    out->bits_offset = h.value().bits_offset;
    return true;
}

Played play_create_dib_brush(Player& p, const Record& rec)
{
    wmr::DibBrush v;
    PackedDib dib;
    if (!rec.read(&v))
        return Played::Stop;
    // With BS_PATTERN the DIB is in RGB colours whatever the usage says.
    UINT usage = v.style == BS_PATTERN ? DIB_RGB_COLORS : v.usage;
    if (!packed_dib(rec, Record::after<wmr::DibBrush>(), usage, &dib))
        return Played::Stop;
    return keep_object(p, CreateDIBPatternBrushPt(dib.bytes.data(), usage));
}

// A device-dependent bitmap of the 16-bit GDI: its header at `at`, its bits at
// bits_at. 0 when it does not fit the record.
HBITMAP bitmap16(const Record& rec, size_t at, size_t bits_at)
{
    wmr::Bitmap16 v;
    if (!rec.read(&v, at))
        return 0;
    int bits_pixel = v.bits_pixel;
    if (v.width <= 0 || v.height <= 0 || v.width_bytes <= 0 || v.planes != 1 ||
        (bits_pixel != 1 && bits_pixel != 4 && bits_pixel != 8 && bits_pixel != 16 && bits_pixel != 24 &&
         bits_pixel != 32))
        return 0;
    // Rows of the 16-bit GDI are word-aligned, as CreateBitmap reads them.
    size_t row = (size_t(v.width) * size_t(bits_pixel) + 15) / 16 * 2;
    const uint8_t* bits;
    if (size_t(v.width_bytes) < row || !rec.r.array_at(bits_at, size_t(v.height), size_t(v.width_bytes), &bits))
        return 0;
    std::vector<uint8_t> packed(row * size_t(v.height));
    for (int y = 0; y < v.height; ++y)
        std::memcpy(&packed[size_t(y) * row], bits + size_t(y) * size_t(v.width_bytes), row);
    return CreateBitmap(v.width, v.height, 1, UINT(bits_pixel), packed.data());
}

Played play_create_pattern_brush(Player& p, const Record& rec)
{
    HBITMAP bm = bitmap16(rec, wmr::kParams, wmr::kPatternBitsAt);
    if (!bm)
        return Played::Stop;
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return keep_object(p, brush);
}

// CREATEREGION: the scans, each a band from top to bottom of x pairs.
Played play_create_region(Player& p, const Record& rec)
{
    wmr::CreateRegion v;
    if (!rec.read(&v) || v.scans < 0)
        return Played::Stop;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    size_t at = Record::after<wmr::CreateRegion>();
    for (int s = 0; s < v.scans; ++s) {
        wmr::Scan scan;
        size_t pairs = Record::after<wmr::Scan>(at);
        if (!rec.read(&scan, at) || scan.count % 2 != 0 || !rec.r.has(pairs, size_t(scan.count) * 2 + 2)) {
            DeleteObject(rgn);
            return Played::Stop;
        }
        for (uint16_t i = 0; i < scan.count; i += 2) {
            int16_t left = 0, right = 0;
            rec.r.i16_at(pairs + 2 * size_t(i), &left);
            rec.r.i16_at(pairs + 2 * size_t(i) + 2, &right);
            HRGN band = CreateRectRgn(left, scan.top, right, scan.bottom);
            CombineRgn(rgn, rgn, band, RGN_OR);
            DeleteObject(band);
        }
        at = pairs + size_t(scan.count) * 2 + 2;
    }
    return keep_object(p, rgn);
}

// Objects deleted while selected go when a selection puts them out of the DC, as
// clip art deletes each brush right after its figure: the table of live objects
// stays small.
void free_deselected(Player& p, HGDIOBJ old)
{
    auto it = std::find(p.doomed.begin(), p.doomed.end(), old);
    if (it != p.doomed.end() && DeleteObject(old))
        p.doomed.erase(it);
}

Played play_select_object(Player& p, const Record& rec)
{
    HGDIOBJ obj = 0;
    Played named = named_object(p, rec, &obj);
    if (named != Played::Ok)
        return named;
    switch (GetObjectType(obj)) {
    case OBJ_REGION: return ok_if(SelectClipRgn(p.hdc, static_cast<HRGN>(obj)) != ERROR);
    case OBJ_PAL: return ok_if(SelectPalette(p.hdc, static_cast<HPALETTE>(obj), FALSE) != 0);
    default: break;
    }
    HGDIOBJ old = SelectObject(p.hdc, obj);
    if (old && !p.doomed.empty())
        free_deselected(p, old);
    return ok_if(old != 0);
}

Played play_select_palette(Player& p, const Record& rec)
{
    HGDIOBJ obj = 0;
    Played named = named_object(p, rec, &obj);
    if (named != Played::Ok)
        return named;
    return ok_if(SelectPalette(p.hdc, static_cast<HPALETTE>(obj), FALSE) != 0);
}

Played play_realize_palette(Player& p, const Record&) { return ok_if(RealizePalette(p.hdc) != GDI_ERROR); }

Played play_delete_object(Player& p, const Record& rec)
{
    HGDIOBJ obj = 0;
    uint16_t index = 0;
    Played named = named_object(p, rec, &obj, &index);
    if (named != Played::Ok)
        return named;
    // An object still selected is deleted when playback has put the DC's own back.
    if (!DeleteObject(obj))
        p.doomed.push_back(obj);
    p.table[index] = 0;
    return Played::Ok;
}

// ---- Figures -------------------------------------------------------------------------

// count points (x, y words) from byte `at` on.
bool read_points(const Record& rec, size_t at, size_t count, std::vector<POINT>* out)
{
    const uint8_t* raw;
    if (!rec.r.array_at(at, count, 4, &raw))
        return false;
    out->resize(count);
    ByteReader points(raw, count * 4);
    for (size_t i = 0; i < count; ++i) {
        int16_t x = 0, y = 0;
        points.i16_at(4 * i, &x);
        points.i16_at(4 * i + 2, &y);
        (*out)[i] = POINT{x, y};
    }
    return true;
}

Played play_poly(Player& p, const Record& rec)
{
    wmr::Poly v;
    std::vector<POINT> pts;
    if (!rec.read(&v) || !read_points(rec, Record::after<wmr::Poly>(), v.count, &pts))
        return Played::Stop;
    if (rec.function == META_POLYGON)
        return ok_if(Polygon(p.hdc, pts.data(), v.count));
    return ok_if(Polyline(p.hdc, pts.data(), v.count));
}

Played play_poly_polygon(Player& p, const Record& rec)
{
    wmr::PolyPolygon v;
    size_t counts_at = Record::after<wmr::PolyPolygon>();
    if (!rec.read(&v) || !rec.r.has(counts_at, size_t(v.polygons) * 2))
        return Played::Stop;
    std::vector<INT> counts(v.polygons);
    size_t total = 0;
    for (uint16_t i = 0; i < v.polygons; ++i) {
        uint16_t c = 0;
        rec.r.u16_at(counts_at + 2 * size_t(i), &c);
        counts[i] = c;
        total += c;
    }
    std::vector<POINT> pts;
    if (!read_points(rec, counts_at + size_t(v.polygons) * 2, total, &pts))
        return Played::Stop;
    return ok_if(PolyPolygon(p.hdc, pts.data(), counts.data(), v.polygons));
}

Played play_box(Player& p, const Record& rec)
{
    wmr::Box b;
    if (!rec.read(&b))
        return Played::Stop;
    switch (rec.function) {
    case META_RECTANGLE: return ok_if(Rectangle(p.hdc, b.left, b.top, b.right, b.bottom));
    case META_ELLIPSE: return ok_if(Ellipse(p.hdc, b.left, b.top, b.right, b.bottom));
    case META_INTERSECTCLIPRECT: return ok_if(IntersectClipRect(p.hdc, b.left, b.top, b.right, b.bottom) != ERROR);
    case META_EXCLUDECLIPRECT: return ok_if(ExcludeClipRect(p.hdc, b.left, b.top, b.right, b.bottom) != ERROR);
    default: return Played::Ok;
    }
}

Played play_round_rect(Player& p, const Record& rec)
{
    wmr::RoundRect v;
    if (!rec.read(&v))
        return Played::Stop;
    const wmr::Box& b = v.box;
    return ok_if(RoundRect(p.hdc, b.left, b.top, b.right, b.bottom, v.width, v.height));
}

Played play_arc(Player& p, const Record& rec)
{
    wmr::Arc v;
    if (!rec.read(&v))
        return Played::Stop;
    const wmr::Box& b = v.box;
    int xs = v.start.x, ys = v.start.y, xe = v.end.x, ye = v.end.y;
    switch (rec.function) {
    case META_ARC: return ok_if(Arc(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    case META_PIE: return ok_if(Pie(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    default: return ok_if(Chord(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    }
}

Played play_set_pixel(Player& p, const Record& rec)
{
    wmr::SetPixel v;
    if (!rec.read(&v))
        return Played::Stop;
    SetPixel(p.hdc, v.at.x, v.at.y, v.color);
    return Played::Ok;
}

// ---- Regions -------------------------------------------------------------------------

HRGN region_at(const Player& p, uint16_t index, Played* played)
{
    HGDIOBJ obj = 0;
    *played = object_at(p, index, &obj);
    if (*played != Played::Ok)
        return 0;
    if (GetObjectType(obj) != OBJ_REGION) {
        *played = Played::Failed;
        return 0;
    }
    return static_cast<HRGN>(obj);
}

// INVERTREGION, PAINTREGION, SELECTCLIPREGION: the region alone. SELECTCLIPREGION
// of index 0 is SelectClipRgn(hdc, NULL): back to no clip, as a Windows GDI plays
// it, whatever slot 0 holds.
Played play_region(Player& p, const Record& rec)
{
    wmr::Value v;
    if (!rec.read(&v))
        return Played::Stop;
    if (rec.function == META_SELECTCLIPREGION && v.value == 0)
        return ok_if(SelectClipRgn(p.hdc, nullptr) != ERROR);
    Played played;
    HRGN r = region_at(p, v.value, &played);
    if (!r)
        return played;
    switch (rec.function) {
    case META_INVERTREGION: return ok_if(InvertRgn(p.hdc, r));
    case META_PAINTREGION: return ok_if(PaintRgn(p.hdc, r));
    default: return ok_if(SelectClipRgn(p.hdc, r) != ERROR);
    }
}

// FILLREGION, FRAMEREGION: a region and a brush.
Played play_region_brush(Player& p, const Record& rec)
{
    wmr::FrameRegion v;
    bool frame = rec.function == META_FRAMEREGION;
    wmr::FillRegion fill;
    if (frame ? !rec.read(&v) : !rec.read(&fill))
        return Played::Stop;
    if (!frame) {
        v.region = fill.region;
        v.brush = fill.brush;
    }
    Played played;
    HRGN r = region_at(p, v.region, &played);
    if (!r)
        return played;
    HGDIOBJ brush = 0;
    played = object_at(p, v.brush, &brush);
    if (played != Played::Ok)
        return played;
    if (!frame)
        return ok_if(FillRgn(p.hdc, r, static_cast<HBRUSH>(brush)));
    return ok_if(FrameRgn(p.hdc, r, static_cast<HBRUSH>(brush), v.width, v.height));
}

// ---- Text ----------------------------------------------------------------------------

Played play_text_out(Player& p, const Record& rec)
{
    wmr::Text v;
    const uint8_t* chars;
    size_t chars_at = Record::after<wmr::Text>();
    wmr::Point at;
    if (!rec.read(&v) || !rec.r.bytes_at(chars_at, v.count, &chars) ||
        !rec.read(&at, chars_at + (size_t(v.count) + 1) / 2 * 2))
        return Played::Stop;
    return ok_if(TextOutA(p.hdc, at.x, at.y, reinterpret_cast<const char*>(chars), v.count));
}

Played play_ext_text_out(Player& p, const Record& rec)
{
    wmr::ExtText v;
    if (!rec.read(&v))
        return Played::Stop;
    size_t at = Record::after<wmr::ExtText>();
    RECT rect{};
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    // Some writers leave the rectangle out of a record without text.
    wmr::Rect r;
    bool has_rect = (v.options & kBoxed) && rec.r.size() >= Record::after<wmr::Rect>(at) && rec.read(&r, at);
    if (has_rect) {
        rect = RECT{r.left, r.top, r.right, r.bottom};
        at = Record::after<wmr::Rect>(at);
    }
    const uint8_t* chars;
    if (!rec.r.bytes_at(at, v.count, &chars))
        return Played::Stop;
    at += (size_t(v.count) + 1) / 2 * 2;
    std::vector<INT> dx;
    if (v.count != 0 && rec.r.has(at, size_t(v.count) * 2)) {
        dx.resize(v.count);
        for (uint16_t i = 0; i < v.count; ++i) {
            int16_t d = 0;
            rec.r.i16_at(at + 2 * size_t(i), &d);
            dx[i] = d;
        }
    }
    return ok_if(ExtTextOutA(p.hdc, v.at.x, v.at.y, has_rect ? v.options & kBoxed : 0, has_rect ? &rect : nullptr,
                             reinterpret_cast<const char*>(chars), v.count, dx.empty() ? nullptr : dx.data()));
}

// ---- Blits ---------------------------------------------------------------------------

bool rop_has_source(DWORD rop) { return ((rop >> 2) & 0x330000) != (rop & 0x330000); }

Played play_pat_blt(Player& p, const Record& rec)
{
    wmr::PatBlt v;
    if (!rec.read(&v))
        return Played::Stop;
    return ok_if(PatBlt(p.hdc, v.at.x, v.at.y, v.width, v.height, v.rop));
}

// The geometry of a blit record: destination and source rectangles. BITBLT and
// DIBBITBLT copy at the size of the destination.
struct BlitBox {
    DWORD rop = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int xs = 0, ys = 0, ws = 0, hs = 0;
};

// A record without a bitmap has a reserved word before the destination's size;
// with one, the bitmap follows the fixed part at *bitmap_at.
template <typename Layout>
bool blit_box(const Record& rec, size_t reserved_at, BlitBox* out, size_t* bitmap_at, bool* has_bitmap)
{
    size_t fixed = Record::after<Layout>();
    *has_bitmap = rec.r.size() > fixed;
    // Without a bitmap the fields from the reserved word on lie a word further.
    std::vector<uint8_t> body;
    const uint8_t* raw;
    if (*has_bitmap) {
        if (!rec.r.bytes_at(0, fixed, &raw))
            return false;
        body.assign(raw, raw + fixed);
    } else {
        if (!rec.r.bytes_at(0, fixed + 2, &raw))
            return false;
        body.assign(raw, raw + reserved_at);
        body.insert(body.end(), raw + reserved_at + 2, raw + fixed + 2);
    }
    Layout v;
    if (!emr::read(ByteReader(body.data(), body.size()), &v, wmr::kParams))
        return false;
    if constexpr (std::is_same_v<Layout, wmr::StretchBlt>)
        *out = BlitBox{v.rop, v.dest.x, v.dest.y, v.width, v.height, v.source.x, v.source.y, v.source_width,
                       v.source_height};
    else
        *out = BlitBox{v.rop, v.dest.x, v.dest.y, v.width, v.height, v.source.x, v.source.y, v.width, v.height};
    *bitmap_at = fixed;
    return true;
}

bool blit_of(const Record& rec, BlitBox* b, size_t* at, bool* has_bitmap)
{
    bool stretch = rec.function == META_STRETCHBLT || rec.function == META_DIBSTRETCHBLT;
    return stretch ? blit_box<wmr::StretchBlt>(rec, wmr::kStretchBltReservedAt, b, at, has_bitmap)
                   : blit_box<wmr::BitBlt>(rec, wmr::kBitBltReservedAt, b, at, has_bitmap);
}

// DIBBITBLT, DIBSTRETCHBLT: a packed DIB as the source, its rows counted from the
// top as a blit's are.
Played play_dib_blit(Player& p, const Record& rec)
{
    BlitBox b;
    size_t at;
    bool has_bitmap;
    if (!blit_of(rec, &b, &at, &has_bitmap))
        return Played::Stop;
    if (!has_bitmap || !rop_has_source(b.rop))
        return ok_if(PatBlt(p.hdc, b.x, b.y, b.w, b.h, b.rop));
    PackedDib dib;
    if (!packed_dib(rec, at, DIB_RGB_COLORS, &dib))
        return Played::Stop;
    const BITMAPINFOHEADER& bih = dib.info()->bmiHeader;
    int rows = bih.biHeight < 0 ? -bih.biHeight : bih.biHeight;
    int ys = bih.biHeight < 0 ? b.ys : rows - b.ys - b.hs;
    return ok_if(StretchDIBits(p.hdc, b.x, b.y, b.w, b.h, b.xs, ys, b.ws, b.hs, dib.bits(), dib.info(),
                               DIB_RGB_COLORS, b.rop) != 0);
}

// BITBLT, STRETCHBLT: a device-dependent bitmap as the source, through a memory DC.
Played play_bitmap_blit(Player& p, const Record& rec)
{
    BlitBox b;
    size_t at;
    bool has_bitmap;
    if (!blit_of(rec, &b, &at, &has_bitmap))
        return Played::Stop;
    if (!has_bitmap || !rop_has_source(b.rop))
        return ok_if(PatBlt(p.hdc, b.x, b.y, b.w, b.h, b.rop));
    HBITMAP bm = bitmap16(rec, at, at + emr::size_of<wmr::Bitmap16>());
    if (!bm)
        return Played::Stop;
    HDC mem = CreateCompatibleDC(p.hdc);
    HGDIOBJ old = SelectObject(mem, bm);
    BOOL done = StretchBlt(p.hdc, b.x, b.y, b.w, b.h, mem, b.xs, b.ys, b.ws, b.hs, b.rop);
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bm);
    return ok_if(done);
}

Played play_stretch_dib(Player& p, const Record& rec)
{
    wmr::StretchDib v;
    if (!rec.read(&v))
        return Played::Stop;
    if (!rop_has_source(v.rop))
        return ok_if(PatBlt(p.hdc, v.dest.x, v.dest.y, v.width, v.height, v.rop));
    PackedDib dib;
    if (!packed_dib(rec, Record::after<wmr::StretchDib>(), v.usage, &dib))
        return Played::Stop;
    return ok_if(StretchDIBits(p.hdc, v.dest.x, v.dest.y, v.width, v.height, v.source.x, v.source.y,
                               v.source_width, v.source_height, dib.bits(), dib.info(), v.usage, v.rop) != 0);
}

Played play_set_dib(Player& p, const Record& rec)
{
    wmr::SetDibToDev v;
    PackedDib dib;
    if (!rec.read(&v) || v.height < 0 || v.width < 0 ||
        !packed_dib(rec, Record::after<wmr::SetDibToDev>(), v.usage, &dib))
        return Played::Stop;
    const BITMAPINFOHEADER& bih = dib.info()->bmiHeader;
    // The bits hold the band of lines scan lines, no more.
    if (bih.biSize >= sizeof(BITMAPINFOHEADER) && v.lines > (bih.biHeight < 0 ? -bih.biHeight : bih.biHeight))
        return Played::Stop;
    return ok_if(SetDIBitsToDevice(p.hdc, v.dest.x, v.dest.y, DWORD(v.width), DWORD(v.height), v.source.x,
                                   v.source.y, v.start, v.lines, dib.bits(), dib.info(), v.usage) != 0);
}

// ---- The record table ----------------------------------------------------------------

struct Row {
    uint16_t function;
    Handler play;
};

// Records not in this table are passed over, as are comments and the state this
// platform's GDI does not keep (relative mode, mapper flags, layout, palette
// animation); flood fills too, which this GDI has not.
constexpr Row kRecords[] = {
    {META_SETBKCOLOR, play_color},
    {META_SETTEXTCOLOR, play_color},
    {META_SETBKMODE, play_single},
    {META_SETMAPMODE, play_single},
    {META_SETROP2, play_single},
    {META_SETPOLYFILLMODE, play_single},
    {META_SETSTRETCHBLTMODE, play_single},
    {META_SETTEXTALIGN, play_single},
    {META_SETTEXTCHAREXTRA, play_single},
    {META_SETTEXTJUSTIFICATION, play_justification},
    {META_SETWINDOWORG, play_point_state},
    {META_SETWINDOWEXT, play_point_state},
    {META_SETVIEWPORTORG, play_point_state},
    {META_SETVIEWPORTEXT, play_point_state},
    {META_OFFSETWINDOWORG, play_point_state},
    {META_OFFSETVIEWPORTORG, play_point_state},
    {META_SCALEWINDOWEXT, play_scale},
    {META_SCALEVIEWPORTEXT, play_scale},
    {META_MOVETO, play_point_state},
    {META_LINETO, play_point_state},
    {META_OFFSETCLIPRGN, play_point_state},
    {META_SAVEDC, play_save_dc},
    {META_RESTOREDC, play_restore_dc},
    {META_CREATEPENINDIRECT, play_create_pen},
    {META_CREATEBRUSHINDIRECT, play_create_brush},
    {META_CREATEFONTINDIRECT, play_create_font},
    {META_CREATEPALETTE, play_create_palette},
    {META_DIBCREATEPATTERNBRUSH, play_create_dib_brush},
    {META_CREATEPATTERNBRUSH, play_create_pattern_brush},
    {META_CREATEREGION, play_create_region},
    {META_SELECTOBJECT, play_select_object},
    {META_SELECTPALETTE, play_select_palette},
    {META_REALIZEPALETTE, play_realize_palette},
    {META_DELETEOBJECT, play_delete_object},
    {META_POLYLINE, play_poly},
    {META_POLYGON, play_poly},
    {META_POLYPOLYGON, play_poly_polygon},
    {META_RECTANGLE, play_box},
    {META_ELLIPSE, play_box},
    {META_INTERSECTCLIPRECT, play_box},
    {META_EXCLUDECLIPRECT, play_box},
    {META_ROUNDRECT, play_round_rect},
    {META_ARC, play_arc},
    {META_PIE, play_arc},
    {META_CHORD, play_arc},
    {META_SETPIXEL, play_set_pixel},
    {META_FILLREGION, play_region_brush},
    {META_FRAMEREGION, play_region_brush},
    {META_INVERTREGION, play_region},
    {META_PAINTREGION, play_region},
    {META_SELECTCLIPREGION, play_region},
    {META_TEXTOUT, play_text_out},
    {META_EXTTEXTOUT, play_ext_text_out},
    {META_PATBLT, play_pat_blt},
    {META_BITBLT, play_bitmap_blit},
    {META_STRETCHBLT, play_bitmap_blit},
    {META_DIBBITBLT, play_dib_blit},
    {META_DIBSTRETCHBLT, play_dib_blit},
    {META_STRETCHDIB, play_stretch_dib},
    {META_SETDIBTODEV, play_set_dib},
    {META_ESCAPE, play_nothing},
};

// The handlers by the record function's low byte, built once from kRecords; the
// full function is compared, so a stray high byte plays nothing.
const std::array<const Row*, 256>& rows()
{
    static const std::array<const Row*, 256> index = [] {
        std::array<const Row*, 256> a{};
        for (const Row& row : kRecords)
            a[row.function & 0xFF] = &row;
        return a;
    }();
    return index;
}

Played play_record(Player& p, const uint8_t* data, size_t size)
{
    Record rec{0, ByteReader(data, size)};
    wmr::RecordHead head;
    emr::read(rec.r, &head, 0);
    rec.function = head.function;
    const Row* row = rows()[rec.function & 0xFF];
    if (!row || row->function != rec.function)
        return Played::Ok;
    return row->play(p, rec);
}

// ---- Playback ------------------------------------------------------------------------

// The checked size in bytes of the record at offset; 0 when it is damaged.
size_t record_size_at(const ByteReader& all, size_t offset)
{
    wmr::RecordHead head;
    if (!emr::read(all, &head, offset))
        return 0;
    if (head.size_words < wmr::kParams / 2 || !all.has(offset, size_t(head.size_words) * 2))
        return 0;
    return size_t(head.size_words) * 2;
}

// The DC's state saved and its clip made the meta region.
bool begin(Player& p, HDC hdc)
{
    if (!get_dc(hdc) || !SaveDC(hdc))
        return false;
    p.hdc = hdc;
    SetMetaRgn(hdc);
    g_active.push_back(&p);
    return true;
}

void end(Player& p, int depth)
{
    g_active.erase(std::find(g_active.begin(), g_active.end(), &p));
    RestoreDC(p.hdc, depth);
    for (UINT i = 0; i < p.table_size; ++i)
        if (p.table[i] && DeleteObject(p.table[i]))
            p.table[i] = 0;
    for (HGDIOBJ obj : p.doomed)
        DeleteObject(obj);
}

// Plays the records onto hdc (when not 0), each through callback when one is
// given. FALSE when a record was damaged or failed.
BOOL play(HDC hdc, HMETAFILE hmf, MFENUMPROC callback, LPARAM data)
{
    const MetaFileObj* mf = get_metafile(hmf);
    if (!mf || (!callback && !hdc))
        return FALSE;
    // The records are read from a copy: a callback may delete the metafile.
    std::vector<uint8_t> bytes = mf->bytes;
    auto layout = parse_layout(bytes.data(), bytes.size());
    if (!layout)
        return FALSE;
    // A picture carried as an enhanced metafile is what plays, over the file's window.
    if (!callback) {
        std::vector<uint8_t> carried = carried_emf(bytes);
        POINT org;
        SIZE ext;
        if (!carried.empty() && first_window(bytes, &org, &ext))
            if (HENHMETAFILE emf = SetEnhMetaFileBits(UINT(carried.size()), carried.data())) {
                RECT dest{org.x, org.y, org.x + ext.cx, org.y + ext.cy};
                BOOL played = PlayEnhMetaFile(hdc, emf, &dest);
                DeleteEnhMetaFile(emf);
                return played;
            }
    }
    Player p;
    // Each object needs a creation record of at least three words.
    p.own_table.assign(std::min<size_t>(layout.value().objects, bytes.size() / 6), nullptr);
    p.table = p.own_table.data();
    p.table_size = UINT(p.own_table.size());
    int depth = 0;
    if (hdc) {
        if (!begin(p, hdc))
            return FALSE;
        depth = int(get_dc(hdc)->saved.size());
    }
    ByteReader all(bytes.data(), bytes.size());
    bool ok = true;
    for (size_t offset = size_t(layout.value().header_words) * 2; offset < bytes.size();) {
        size_t size = record_size_at(all, offset);
        if (size == 0) {
            ok = false;
            break;
        }
        wmr::RecordHead head;
        emr::read(all, &head, offset);
        if (head.function == META_EOF)
            break;
        uint8_t* rec = bytes.data() + offset;
        if (callback) {
            // An empty table is still a table to the callback.
            HGDIOBJ none = 0;
            HANDLETABLE* table = reinterpret_cast<HANDLETABLE*>(p.table_size ? p.table : &none);
            if (!callback(hdc, table, reinterpret_cast<METARECORD*>(rec), int(p.table_size), data)) {
                ok = false;
                break;
            }
        } else {
            Played played = play_record(p, rec, size);
            ok = ok && played == Played::Ok;
            if (played == Played::Stop)
                break;
        }
        offset += size;
    }
    if (hdc)
        end(p, depth);
    return ok ? TRUE : FALSE;
}

}  // namespace

}  // namespace winplat::gdi::wmf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::wmf;

BOOL WINAPI PlayMetaFile(HDC hdc, HMETAFILE hmf) { return play(hdc, hmf, nullptr, 0); }

BOOL WINAPI EnumMetaFile(HDC hdc, HMETAFILE hmf, MFENUMPROC lpMetaFunc, LPARAM lParam)
{
    if (!lpMetaFunc)
        return FALSE;
    return play(hdc, hmf, lpMetaFunc, lParam);
}

// Plays one record, normally from inside an EnumMetaFile callback, with the table
// that enumeration handed it; rdSize is the caller's word for the record's length.
BOOL WINAPI PlayMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, LPMETARECORD lpMetaRecord, UINT nHandles)
{
    if (!lpHandletable || !lpMetaRecord || lpMetaRecord->rdSize < 3 || lpMetaRecord->rdSize > 0x7FFFFFFF ||
        !get_dc(hdc))
        return FALSE;
    // Inside an enumeration the record plays in that playback's state (its saves,
    // the objects it deletes at its end); outside one, on the DC as it is.
    Player local;
    local.hdc = hdc;
    local.saves = INT_MAX / 2;
    Player* p = active_player(hdc);
    if (!p)
        p = &local;
    HGDIOBJ* table = p->table;
    UINT size = p->table_size;
    p->table = lpHandletable->objectHandle;
    p->table_size = nHandles;
    Played played =
        play_record(*p, reinterpret_cast<const uint8_t*>(lpMetaRecord), size_t(lpMetaRecord->rdSize) * 2);
    p->table = table;
    p->table_size = size;
    for (HGDIOBJ obj : local.doomed)
        DeleteObject(obj);
    return played == Played::Ok ? TRUE : FALSE;
}
