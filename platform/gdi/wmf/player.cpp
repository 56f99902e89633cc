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
// before it is looked at; a record shorter than its header or past the end, an
// object index beyond the table, or a creation record with no free slot ends
// playback (the result is FALSE, what was drawn stays). A record whose
// parameters do not fit its size, or that names an empty slot, is passed over and
// the result is FALSE.
#include <algorithm>
#include <array>
#include <climits>
#include <cstring>

#include "gdi/dib.h"
#include "gdi/wmf/records.h"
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

    bool i16(size_t word, int16_t* out) const { return r.i16_at(record::word(word), out); }
    bool u16(size_t word, uint16_t* out) const { return r.u16_at(record::word(word), out); }
    bool u32(size_t word, uint32_t* out) const { return r.u32_at(record::word(word), out); }
    // Words from the first parameter on.
    size_t param_words() const { return (r.size() - record::kHeaderSize) / 2; }
};

using Handler = Played (*)(Player&, const Record&);

Played ok_if(bool ok) { return ok ? Played::Ok : Played::Failed; }

// n signed words from word `from` on, widened to int.
template <size_t N>
bool words(const Record& rec, std::array<int, N>* out, size_t from = 0)
{
    for (size_t i = 0; i < N; ++i) {
        int16_t v;
        if (!rec.i16(from + i, &v))
            return false;
        (*out)[i] = v;
    }
    return true;
}

Played play_nothing(Player&, const Record&) { return Played::Ok; }

// ---- State ---------------------------------------------------------------------------

Played play_color(Player& p, const Record& rec)
{
    uint32_t color;
    if (!rec.u32(color::kColor, &color))
        return Played::Failed;
    COLORREF old = rec.function == META_SETBKCOLOR ? SetBkColor(p.hdc, color) : SetTextColor(p.hdc, color);
    return ok_if(old != CLR_INVALID);
}

// Records of one word handed to a setter; the setter's failure value is 0 or GDI_ERROR.
Played play_single(Player& p, const Record& rec)
{
    uint16_t v;
    if (!rec.u16(single::kValue, &v))
        return Played::Failed;
    switch (rec.function) {
    case META_SETBKMODE: return ok_if(SetBkMode(p.hdc, v) != 0);
    case META_SETMAPMODE: return ok_if(SetMapMode(p.hdc, v) != 0);
    case META_SETROP2: return ok_if(SetROP2(p.hdc, v) != 0);
    case META_SETPOLYFILLMODE: return ok_if(SetPolyFillMode(p.hdc, v) != 0);
    case META_SETSTRETCHBLTMODE: return ok_if(SetStretchBltMode(p.hdc, v) != 0);
    case META_SETTEXTALIGN: return ok_if(SetTextAlign(p.hdc, v) != GDI_ERROR);
    case META_SETTEXTCHAREXTRA: SetTextCharacterExtra(p.hdc, int16_t(v)); return Played::Ok;
    default: return Played::Ok;
    }
}

Played play_justification(Player& p, const Record& rec)
{
    std::array<int, 2> v;
    return ok_if(words(rec, &v) && SetTextJustification(p.hdc, v[justification::kExtra], v[justification::kCount]));
}

Played play_point_state(Player& p, const Record& rec)
{
    std::array<int, 2> v;
    if (!words(rec, &v))
        return Played::Failed;
    int x = v[point::kX], y = v[point::kY];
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
    std::array<int, 4> v;
    if (!words(rec, &v) || v[scale::kXDenom] == 0 || v[scale::kYDenom] == 0)
        return Played::Failed;
    bool window = rec.function == META_SCALEWINDOWEXT;
    SIZE ext;
    if (!(window ? GetWindowExtEx(p.hdc, &ext) : GetViewportExtEx(p.hdc, &ext)))
        return Played::Failed;
    long cx = long(ext.cx) * v[scale::kXNum] / v[scale::kXDenom];
    long cy = long(ext.cy) * v[scale::kYNum] / v[scale::kYDenom];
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
    int16_t n;
    if (!rec.i16(single::kValue, &n) || n >= 0 || -n > p.saves)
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

// The table entry a record names; an index beyond the table stops playback.
Played named_object(const Player& p, const Record& rec, size_t word, HGDIOBJ* out)
{
    uint16_t index;
    if (!rec.u16(word, &index))
        return Played::Failed;
    if (index >= p.table_size)
        return Played::Stop;
    *out = p.table[index];
    return *out ? Played::Ok : Played::Failed;
}

Played play_create_pen(Player& p, const Record& rec)
{
    uint16_t style;
    int16_t width;
    uint32_t color;
    if (!rec.u16(pen::kStyle, &style) || !rec.i16(pen::kWidth, &width) || !rec.u32(pen::kColor, &color))
        return Played::Failed;
    LOGPEN lp{style, POINT{width, 0}, color};
    return keep_object(p, CreatePenIndirect(&lp));
}

Played play_create_brush(Player& p, const Record& rec)
{
    uint16_t style, hatch;
    uint32_t color;
    if (!rec.u16(brush::kStyle, &style) || !rec.u32(brush::kColor, &color) || !rec.u16(brush::kHatch, &hatch))
        return Played::Failed;
    // A pattern is no LOGBRUSH of a record: those come as their own records.
    if (style != BS_SOLID && style != BS_NULL && style != BS_HATCHED)
        style = BS_SOLID;
    LOGBRUSH lb{style, color, ULONG_PTR(hatch)};
    return keep_object(p, CreateBrushIndirect(&lb));
}

Played play_create_font(Player& p, const Record& rec)
{
    std::array<int, 5> v;
    const uint8_t* bytes;
    if (!words(rec, &v) || !rec.r.bytes_at(record::word(font::kBytes), 8, &bytes))
        return Played::Failed;
    LOGFONTA lf{};
    lf.lfHeight = v[font::kHeight];
    lf.lfWidth = v[font::kWidth];
    lf.lfEscapement = v[font::kEscapement];
    lf.lfOrientation = v[font::kOrientation];
    lf.lfWeight = v[font::kWeight];
    lf.lfItalic = bytes[0];
    lf.lfUnderline = bytes[1];
    lf.lfStrikeOut = bytes[2];
    lf.lfCharSet = bytes[3];
    lf.lfOutPrecision = bytes[4];
    lf.lfClipPrecision = bytes[5];
    lf.lfQuality = bytes[6];
    lf.lfPitchAndFamily = bytes[7];
    // The face name runs to its NUL, to 32 bytes, or to the end of the record.
    size_t at = record::word(font::kFace);
    for (size_t i = 0; i + 1 < LF_FACESIZE && i < font::kFaceSize; ++i) {
        uint8_t c;
        if (!rec.r.u8_at(at + i, &c) || c == 0)
            break;
        lf.lfFaceName[i] = char(c);
    }
    return keep_object(p, CreateFontIndirectA(&lf));
}

Played play_create_palette(Player& p, const Record& rec)
{
    uint16_t count;
    const uint8_t* raw;
    if (!rec.u16(palette::kCount, &count) || !rec.r.array_at(record::word(palette::kEntries), count, 4, &raw))
        return Played::Failed;
    std::vector<uint8_t> block(sizeof(LOGPALETTE) + size_t(count) * sizeof(PALETTEENTRY), 0);
    auto* lp = reinterpret_cast<LOGPALETTE*>(block.data());
    lp->palVersion = 0x300;
    lp->palNumEntries = count;
    std::memcpy(lp->palPalEntry, raw, size_t(count) * 4);
    return keep_object(p, count ? CreatePalette(lp) : nullptr);
}

// A packed DIB from word `from` to the end of the record, checked and copied out
// aligned; its bits start at bits_offset.
struct PackedDib {
    std::vector<uint8_t> bytes;
    size_t bits_offset = 0;
    const BITMAPINFO* info() const { return reinterpret_cast<const BITMAPINFO*>(bytes.data()); }
    const uint8_t* bits() const { return bytes.data() + bits_offset; }
};

bool packed_dib(const Record& rec, size_t from, UINT usage, PackedDib* out)
{
    size_t at = record::word(from);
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
    uint16_t style, usage;
    PackedDib dib;
    if (!rec.u16(dib_brush::kStyle, &style) || !rec.u16(dib_brush::kUsage, &usage))
        return Played::Failed;
    // With BS_PATTERN the DIB is in RGB colours whatever the usage says.
    if (style == BS_PATTERN)
        usage = DIB_RGB_COLORS;
    if (!packed_dib(rec, dib_brush::kDib, usage, &dib))
        return Played::Failed;
    return keep_object(p, CreateDIBPatternBrushPt(dib.bytes.data(), usage));
}

// A device-dependent bitmap of the 16-bit GDI: header words from `from`, the bits
// at bits_word. 0 when it does not fit the record.
HBITMAP bitmap16(const Record& rec, size_t from, size_t bits_word)
{
    std::array<int, bitmap16::kHeaderWords> v;
    if (!words(rec, &v, from))
        return 0;
    int width = v[bitmap16::kWidth], height = v[bitmap16::kHeight], stride = v[bitmap16::kWidthBytes];
    int planes = v[bitmap16::kPlanesBits] & 0xFF, bits_pixel = (v[bitmap16::kPlanesBits] >> 8) & 0xFF;
    if (width <= 0 || height <= 0 || stride <= 0 || planes != 1 ||
        (bits_pixel != 1 && bits_pixel != 4 && bits_pixel != 8 && bits_pixel != 16 && bits_pixel != 24 &&
         bits_pixel != 32))
        return 0;
    // Rows of the 16-bit GDI are word-aligned, as CreateBitmap reads them.
    size_t row = (size_t(width) * size_t(bits_pixel) + 15) / 16 * 2;
    const uint8_t* bits;
    if (size_t(stride) < row || !rec.r.array_at(record::word(bits_word), size_t(height), size_t(stride), &bits))
        return 0;
    std::vector<uint8_t> packed(row * size_t(height));
    for (int y = 0; y < height; ++y)
        std::memcpy(&packed[size_t(y) * row], bits + size_t(y) * size_t(stride), row);
    return CreateBitmap(width, height, 1, UINT(bits_pixel), packed.data());
}

Played play_create_pattern_brush(Player& p, const Record& rec)
{
    HBITMAP bm = bitmap16(rec, 0, bitmap16::kBitsWord);
    if (!bm)
        return Played::Failed;
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    return keep_object(p, brush);
}

// CREATEREGION: the scans, each a band from top to bottom of x pairs.
Played play_create_region(Player& p, const Record& rec)
{
    uint16_t scans;
    if (!rec.u16(region::kScanCount, &scans))
        return Played::Failed;
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    size_t word = region::kScans;
    for (uint16_t s = 0; s < scans; ++s) {
        uint16_t count;
        int16_t top, bottom;
        if (!rec.u16(word, &count) || !rec.i16(word + 1, &top) || !rec.i16(word + 2, &bottom) || count % 2 != 0 ||
            !rec.r.has(record::word(word + 3), size_t(count) * 2 + 2)) {
            DeleteObject(rgn);
            return Played::Failed;
        }
        for (uint16_t i = 0; i < count; i += 2) {
            int16_t left = 0, right = 0;
            rec.i16(word + 3 + i, &left);
            rec.i16(word + 4 + i, &right);
            HRGN band = CreateRectRgn(left, top, right, bottom);
            CombineRgn(rgn, rgn, band, RGN_OR);
            DeleteObject(band);
        }
        word += 3 + size_t(count) + 1;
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
    Played named = named_object(p, rec, single::kValue, &obj);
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
    Played named = named_object(p, rec, single::kValue, &obj);
    if (named != Played::Ok)
        return named;
    return ok_if(SelectPalette(p.hdc, static_cast<HPALETTE>(obj), FALSE) != 0);
}

Played play_realize_palette(Player& p, const Record&) { return ok_if(RealizePalette(p.hdc) != GDI_ERROR); }

Played play_delete_object(Player& p, const Record& rec)
{
    HGDIOBJ obj = 0;
    Played named = named_object(p, rec, single::kValue, &obj);
    if (named != Played::Ok)
        return named;
    uint16_t index;
    rec.u16(single::kValue, &index);
    // An object still selected is deleted when playback has put the DC's own back.
    if (!DeleteObject(obj))
        p.doomed.push_back(obj);
    p.table[index] = 0;
    return Played::Ok;
}

// ---- Figures -------------------------------------------------------------------------

// count points (x, y words) from word `from` on.
bool read_points(const Record& rec, size_t from, size_t count, std::vector<POINT>* out)
{
    const uint8_t* raw;
    if (!rec.r.array_at(record::word(from), count, 4, &raw))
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
    uint16_t count;
    std::vector<POINT> pts;
    if (!rec.u16(poly::kCount, &count) || !read_points(rec, poly::kPoints, count, &pts))
        return Played::Failed;
    if (rec.function == META_POLYGON)
        return ok_if(Polygon(p.hdc, pts.data(), count));
    return ok_if(Polyline(p.hdc, pts.data(), count));
}

Played play_poly_polygon(Player& p, const Record& rec)
{
    uint16_t polygons;
    if (!rec.u16(poly_poly::kPolygons, &polygons) || !rec.r.has(record::word(poly_poly::kCounts), size_t(polygons) * 2))
        return Played::Failed;
    std::vector<INT> counts(polygons);
    size_t total = 0;
    for (uint16_t i = 0; i < polygons; ++i) {
        uint16_t c = 0;
        rec.u16(poly_poly::kCounts + i, &c);
        counts[i] = c;
        total += c;
    }
    std::vector<POINT> pts;
    if (!read_points(rec, poly_poly::kCounts + polygons, total, &pts))
        return Played::Failed;
    return ok_if(PolyPolygon(p.hdc, pts.data(), counts.data(), polygons));
}

bool read_box(const Record& rec, size_t from, RECT* out)
{
    std::array<int, 4> v;
    if (!words(rec, &v, from))
        return false;
    *out = RECT{v[box::kLeft], v[box::kTop], v[box::kRight], v[box::kBottom]};
    return true;
}

Played play_box(Player& p, const Record& rec)
{
    RECT b;
    if (!read_box(rec, 0, &b))
        return Played::Failed;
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
    std::array<int, 2> corner;
    RECT b;
    if (!words(rec, &corner) || !read_box(rec, round_rect::kBox, &b))
        return Played::Failed;
    return ok_if(RoundRect(p.hdc, b.left, b.top, b.right, b.bottom, corner[round_rect::kWidth],
                           corner[round_rect::kHeight]));
}

Played play_arc(Player& p, const Record& rec)
{
    std::array<int, 4> v;
    RECT b;
    if (!words(rec, &v) || !read_box(rec, arc::kBox, &b))
        return Played::Failed;
    int xs = v[arc::kStartX], ys = v[arc::kStartY], xe = v[arc::kEndX], ye = v[arc::kEndY];
    switch (rec.function) {
    case META_ARC: return ok_if(Arc(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    case META_PIE: return ok_if(Pie(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    default: return ok_if(Chord(p.hdc, b.left, b.top, b.right, b.bottom, xs, ys, xe, ye));
    }
}

Played play_set_pixel(Player& p, const Record& rec)
{
    uint32_t color;
    int16_t x, y;
    if (!rec.u32(pixel::kColor, &color) || !rec.i16(pixel::kY, &y) || !rec.i16(pixel::kX, &x))
        return Played::Failed;
    SetPixel(p.hdc, x, y, color);
    return Played::Ok;
}

// ---- Regions -------------------------------------------------------------------------

Played play_region(Player& p, const Record& rec)
{
    HGDIOBJ rgn = 0, brush = 0;
    Played named = named_object(p, rec, region_paint::kRegion, &rgn);
    if (named != Played::Ok)
        return named;
    if (GetObjectType(rgn) != OBJ_REGION)
        return Played::Failed;
    HRGN r = static_cast<HRGN>(rgn);
    switch (rec.function) {
    case META_INVERTREGION: return ok_if(InvertRgn(p.hdc, r));
    case META_PAINTREGION: return ok_if(PaintRgn(p.hdc, r));
    case META_SELECTCLIPREGION: return ok_if(SelectClipRgn(p.hdc, r) != ERROR);
    default: break;
    }
    named = named_object(p, rec, region_paint::kBrush, &brush);
    if (named != Played::Ok)
        return named;
    if (rec.function == META_FILLREGION)
        return ok_if(FillRgn(p.hdc, r, static_cast<HBRUSH>(brush)));
    std::array<int, 2> size;
    if (!words(rec, &size, region_paint::kHeight))
        return Played::Failed;
    return ok_if(FrameRgn(p.hdc, r, static_cast<HBRUSH>(brush), size[1], size[0]));
}

// SELECTCLIPREGION of index 0 is SelectClipRgn(hdc, NULL): back to no clip, as a
// Windows GDI plays it, whatever slot 0 holds.
Played play_select_clip_region(Player& p, const Record& rec)
{
    uint16_t index;
    if (rec.u16(single::kValue, &index) && index == 0)
        return ok_if(SelectClipRgn(p.hdc, nullptr) != ERROR);
    return play_region(p, rec);
}

// ---- Text ----------------------------------------------------------------------------

Played play_text_out(Player& p, const Record& rec)
{
    uint16_t count;
    const uint8_t* chars;
    if (!rec.u16(text_out::kCount, &count) || !rec.r.bytes_at(record::word(text_out::kChars), count, &chars))
        return Played::Failed;
    size_t after = text_out::kChars + (size_t(count) + 1) / 2;
    std::array<int, 2> at;  // y, x
    if (!words(rec, &at, after))
        return Played::Failed;
    return ok_if(TextOutA(p.hdc, at[1], at[0], reinterpret_cast<const char*>(chars), count));
}

Played play_ext_text_out(Player& p, const Record& rec)
{
    std::array<int, 2> at;  // y, x
    uint16_t count, options;
    if (!words(rec, &at) || !rec.u16(ext_text_out::kCount, &count) || !rec.u16(ext_text_out::kOptions, &options))
        return Played::Failed;
    size_t word = ext_text_out::kRect;
    RECT rect{};
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    // Some writers leave the rectangle out of a record without text.
    bool has_rect = (options & kBoxed) && rec.param_words() >= word + ext_text_out::kRectWords;
    if (has_rect) {
        std::array<int, 4> v;
        words(rec, &v, word);
        rect = RECT{v[0], v[1], v[2], v[3]};
        word += ext_text_out::kRectWords;
    }
    const uint8_t* chars;
    if (!rec.r.bytes_at(record::word(word), count, &chars))
        return Played::Failed;
    word += (size_t(count) + 1) / 2;
    std::vector<INT> dx;
    if (count != 0 && rec.r.has(record::word(word), size_t(count) * 2)) {
        dx.resize(count);
        for (uint16_t i = 0; i < count; ++i) {
            int16_t d = 0;
            rec.i16(word + i, &d);
            dx[i] = d;
        }
    }
    return ok_if(ExtTextOutA(p.hdc, at[ext_text_out::kX], at[ext_text_out::kY], has_rect ? options & kBoxed : 0,
                             has_rect ? &rect : nullptr, reinterpret_cast<const char*>(chars), count,
                             dx.empty() ? nullptr : dx.data()));
}

// ---- Blits ---------------------------------------------------------------------------

bool rop_has_source(DWORD rop) { return ((rop >> 2) & 0x330000) != (rop & 0x330000); }

Played play_pat_blt(Player& p, const Record& rec)
{
    uint32_t rop;
    std::array<int, 4> v;  // height, width, y, x
    if (!rec.u32(pat_blt::kRop, &rop) || !words(rec, &v, pat_blt::kHeight))
        return Played::Failed;
    return ok_if(PatBlt(p.hdc, v[3], v[2], v[1], v[0], rop));
}

// The geometry of a blit record: destination and source rectangles. BITBLT and
// DIBBITBLT copy at the size of the destination.
struct BlitBox {
    DWORD rop = 0;
    int x = 0, y = 0, w = 0, h = 0;
    int xs = 0, ys = 0, ws = 0, hs = 0;
};

// A record without a bitmap has a reserved word before the destination; with
// one, the bitmap follows the fixed words. *bitmap_word says where it starts.
bool blit_box(const Record& rec, bool stretch, BlitBox* out, size_t* bitmap_word, bool* has_bitmap)
{
    size_t fixed = stretch ? stretch_blt::kWords : bit_blt::kWords;
    *has_bitmap = rec.param_words() > fixed;
    if (!rec.u32(0, &out->rop))
        return false;
    size_t reserved = *has_bitmap ? 0 : 1;
    if (stretch) {
        std::array<int, 4> src, dst;
        if (!words(rec, &src, stretch_blt::kSrcHeight) || !words(rec, &dst, stretch_blt::kHeight + reserved))
            return false;
        *out = BlitBox{out->rop, dst[3], dst[2], dst[1], dst[0], src[3], src[2], src[1], src[0]};
    } else {
        std::array<int, 2> src;
        std::array<int, 4> dst;
        if (!words(rec, &src, bit_blt::kSrcY) || !words(rec, &dst, bit_blt::kHeight + reserved))
            return false;
        *out = BlitBox{out->rop, dst[3], dst[2], dst[1], dst[0], src[1], src[0], dst[1], dst[0]};
    }
    *bitmap_word = fixed;
    return true;
}

// DIBBITBLT, DIBSTRETCHBLT: a packed DIB as the source, its rows counted from the
// top as a blit's are.
Played play_dib_blit(Player& p, const Record& rec)
{
    BlitBox b;
    size_t at;
    bool has_bitmap;
    if (!blit_box(rec, rec.function == META_DIBSTRETCHBLT, &b, &at, &has_bitmap))
        return Played::Failed;
    if (!has_bitmap || !rop_has_source(b.rop))
        return ok_if(PatBlt(p.hdc, b.x, b.y, b.w, b.h, b.rop));
    PackedDib dib;
    if (!packed_dib(rec, at, DIB_RGB_COLORS, &dib))
        return Played::Failed;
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
    if (!blit_box(rec, rec.function == META_STRETCHBLT, &b, &at, &has_bitmap))
        return Played::Failed;
    if (!has_bitmap || !rop_has_source(b.rop))
        return ok_if(PatBlt(p.hdc, b.x, b.y, b.w, b.h, b.rop));
    HBITMAP bm = bitmap16(rec, at, at + bitmap16::kHeaderWords);
    if (!bm)
        return Played::Failed;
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
    uint32_t rop;
    uint16_t usage;
    std::array<int, 8> v;  // source height, width, y, x, destination height, width, y, x
    if (!rec.u32(stretch_dib::kRop, &rop) || !rec.u16(stretch_dib::kUsage, &usage) ||
        !words(rec, &v, stretch_dib::kSrcHeight))
        return Played::Failed;
    if (!rop_has_source(rop))
        return ok_if(PatBlt(p.hdc, v[7], v[6], v[5], v[4], rop));
    PackedDib dib;
    if (!packed_dib(rec, stretch_dib::kDib, usage, &dib))
        return Played::Failed;
    return ok_if(StretchDIBits(p.hdc, v[7], v[6], v[5], v[4], v[3], v[2], v[1], v[0], dib.bits(), dib.info(), usage,
                               rop) != 0);
}

Played play_set_dib(Player& p, const Record& rec)
{
    uint16_t usage, lines, start;
    std::array<int, 6> v;  // source y, x, height, width, destination y, x
    if (!rec.u16(set_dib::kUsage, &usage) || !rec.u16(set_dib::kLines, &lines) ||
        !rec.u16(set_dib::kStart, &start) || !words(rec, &v, set_dib::kSrcY))
        return Played::Failed;
    PackedDib dib;
    if (v[2] < 0 || v[3] < 0 || !packed_dib(rec, set_dib::kDib, usage, &dib))
        return Played::Failed;
    const BITMAPINFOHEADER& bih = dib.info()->bmiHeader;
    // The bits hold the band of lines scan lines, no more.
    if (bih.biSize >= sizeof(BITMAPINFOHEADER) && lines > (bih.biHeight < 0 ? -bih.biHeight : bih.biHeight))
        return Played::Failed;
    return ok_if(SetDIBitsToDevice(p.hdc, v[5], v[4], DWORD(v[3]), DWORD(v[2]), v[1], v[0], start, lines,
                                   dib.bits(), dib.info(), usage) != 0);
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
    {META_FILLREGION, play_region},
    {META_FRAMEREGION, play_region},
    {META_INVERTREGION, play_region},
    {META_PAINTREGION, play_region},
    {META_SELECTCLIPREGION, play_select_clip_region},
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
    rec.r.u16_at(record::kFunctionAt, &rec.function);
    const Row* row = rows()[rec.function & 0xFF];
    if (!row || row->function != rec.function)
        return Played::Ok;
    return row->play(p, rec);
}

// ---- Playback ------------------------------------------------------------------------

// The checked size in bytes of the record at offset; 0 when it is damaged.
size_t record_size_at(const ByteReader& all, size_t offset)
{
    uint32_t words;
    if (!all.u32_at(offset + record::kSizeAt, &words) || !all.has(offset, record::kHeaderSize))
        return 0;
    if (words < record::kHeaderSize / 2 || !all.has(offset, size_t(words) * 2))
        return 0;
    return size_t(words) * 2;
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
        uint16_t function = 0;
        all.u16_at(offset + record::kFunctionAt, &function);
        if (function == META_EOF)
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
