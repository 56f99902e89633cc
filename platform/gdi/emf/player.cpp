// The metafile player: walks the records of a metafile and plays each through
// the platform's own GDI calls on the destination DC.
//
// Placement: records are in the picture's logical units. The picture's own page
// mapping (its mapping mode, window and viewport, measured against the reference
// device of the header) takes them to reference-device pixels; the frame (0.01 mm,
// against the same reference device) maps those onto the destination rectangle,
// which is in the destination's logical units, and the destination's own world
// transform and mapping take it to its device. The player keeps the picture's
// mapping state itself and hands the whole composition to the destination as one
// world transform (GM_ADVANCED, MM_TEXT), so every drawing call lands where the
// composition puts it. The destination's state is saved before and restored after.
//
// Damage: every record is checked against the end of the data before it is
// looked at; a record whose size is 0, not a multiple of 4, shorter than its
// header or past the end ends playback (the result is FALSE, what was drawn
// stays). A record whose contents do not fit its size, or whose object index is
// out of range, is skipped and the result is FALSE.
#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <cstring>

#include "gdi/bitmaps.h"
#include "gdi/blit.h"
#include "gdi/dib.h"
#include "gdi/emf/emf_internal.h"
#include "gdi/pixels.h"
#include <winplat/emf_records.h>

namespace winplat::gdi::emf {

namespace {

// The picture's own mapping state, which SAVEDC and RESTOREDC keep.
struct MapState {
    int map_mode = MM_TEXT;
    POINT window_org{0, 0};
    SIZE window_ext{1, 1};
    POINT viewport_org{0, 0};
    SIZE viewport_ext{1, 1};
    Affine world;
};

struct Player {
    HDC hdc = 0;
    ENHMETAHEADER header{};
    double dev_per_mm_x = 96 / 25.4;  // reference device pixels per millimetre
    double dev_per_mm_y = 96 / 25.4;
    Affine placement;  // reference-device pixels to the destination's device (no surface origin)
    MapState map;
    std::vector<MapState> saved;
    HGDIOBJ* table = nullptr;  // the metafile's object handles
    UINT table_size = 0;
    std::vector<HGDIOBJ> own_table;
    std::vector<HGDIOBJ> doomed;  // objects that were still selected when deleted
    RECT shown{0, 0, 0, 0};       // what the destination could show when playback began, surface pixels
    std::vector<POINT> points;   // scratch
};

// Players in progress, innermost last, so that PlayEnhMetaFileRecord called from
// an enumeration callback finds the state of its playback.
std::vector<Player*> g_active;

Player* active_player(HDC hdc)
{
    for (auto it = g_active.rbegin(); it != g_active.rend(); ++it)
        if ((*it)->hdc == hdc)
            return *it;
    return nullptr;
}

// ---- Mapping ---------------------------------------------------------------------

// Length of one unit of a fixed mapping mode in millimetres; 0 for the others.
double unit_mm(int mode)
{
    switch (mode) {
    case MM_LOMETRIC: return 0.1;
    case MM_HIMETRIC: return 0.01;
    case MM_LOENGLISH: return 0.254;
    case MM_HIENGLISH: return 0.0254;
    case MM_TWIPS: return 25.4 / 1440;
    default: return 0;
    }
}

// The extents a fixed mode has on the reference device.
void set_fixed_extents(Player& p, int mode)
{
    MapState& m = p.map;
    double mm = unit_mm(mode);
    if (mm == 0) {
        m.window_ext = SIZE{1, 1};
        m.viewport_ext = SIZE{1, 1};
        return;
    }
    m.window_ext = SIZE{LONG(std::lround(p.header.szlMillimeters.cx / mm)),
                        LONG(std::lround(p.header.szlMillimeters.cy / mm))};
    m.viewport_ext = SIZE{p.header.szlDevice.cx, -p.header.szlDevice.cy};
}

// MM_ISOTROPIC: one viewport extent shrinks so that a unit is as long along y as along x.
void fix_isotropic(Player& p)
{
    MapState& m = p.map;
    double wx = std::fabs(double(m.window_ext.cx)), wy = std::fabs(double(m.window_ext.cy));
    double vx = std::fabs(double(m.viewport_ext.cx)), vy = std::fabs(double(m.viewport_ext.cy));
    if (wx == 0 || wy == 0 || vx == 0 || vy == 0)
        return;
    double lx = vx / wx / p.dev_per_mm_x, ly = vy / wy / p.dev_per_mm_y;
    if (lx > ly) {
        long nx = std::max(1L, std::lround(ly * wx * p.dev_per_mm_x));
        m.viewport_ext.cx = LONG(m.viewport_ext.cx < 0 ? -nx : nx);
    } else if (ly > lx) {
        long ny = std::max(1L, std::lround(lx * wy * p.dev_per_mm_y));
        m.viewport_ext.cy = LONG(m.viewport_ext.cy < 0 ? -ny : ny);
    }
}

// Hands the composition of the picture's mapping and the placement to the destination.
void apply_transform(Player& p)
{
    const MapState& m = p.map;
    if (unit_mm(m.map_mode) != 0 || m.map_mode == MM_TEXT)
        set_fixed_extents(p, m.map_mode);
    double sx = double(p.map.viewport_ext.cx) / p.map.window_ext.cx;
    double sy = double(p.map.viewport_ext.cy) / p.map.window_ext.cy;
    Affine page{sx, 0, 0, sy, m.viewport_org.x - m.window_org.x * sx, m.viewport_org.y - m.window_org.y * sy};
    Affine all = Affine::then(Affine::then(m.world, page), p.placement);
    XFORM x = xform_from_affine(all);
    SetWorldTransform(p.hdc, &x);
}

bool fixed_mode(int mode) { return mode != MM_ISOTROPIC && mode != MM_ANISOTROPIC; }

// ---- Records ---------------------------------------------------------------------

// One record: its type and a reader over all of it, the 8-byte type and size included.
struct Record {
    uint32_t type;
    ByteReader r;
};

using Handler = bool (*)(Player&, const Record&);

// The record's fields in the layout of T, from offset at (where the fields begin).
template <emr::Layout T>
bool fields(const Record& rec, T* out, size_t at = emr::kBody)
{
    return emr::read(rec.r, out, at);
}

// The value of a one-value record.
bool value(const Record& rec, int32_t* out)
{
    emr::Value v;
    if (!fields(rec, &v))
        return false;
    *out = int32_t(v.value);
    return true;
}

RECT rect_of(const emr::Rect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }

bool play_nothing(Player&, const Record&) { return true; }

// -- mapping --

bool play_set_map_mode(Player& p, const Record& rec)
{
    int32_t mode;
    if (!value(rec, &mode) || mode < MM_TEXT || mode > MM_ANISOTROPIC)
        return false;
    if (mode == MM_ISOTROPIC && p.map.map_mode != MM_ISOTROPIC)
        set_fixed_extents(p, MM_LOMETRIC);
    p.map.map_mode = mode;
    apply_transform(p);
    return true;
}

// A new window or viewport extent; the fixed modes keep theirs.
bool store_extent(Player& p, SIZE* ext, long long cx, long long cy)
{
    if (fixed_mode(p.map.map_mode))
        return true;
    if (cx == 0 || cy == 0 || cx > INT_MAX || cx < INT_MIN || cy > INT_MAX || cy < INT_MIN)
        return false;
    *ext = SIZE{LONG(cx), LONG(cy)};
    if (p.map.map_mode == MM_ISOTROPIC)
        fix_isotropic(p);
    apply_transform(p);
    return true;
}

bool set_extent(Player& p, const Record& rec, SIZE* ext)
{
    emr::Size v;
    return fields(rec, &v) && store_extent(p, ext, v.cx, v.cy);
}

bool play_window_ext(Player& p, const Record& rec) { return set_extent(p, rec, &p.map.window_ext); }
bool play_viewport_ext(Player& p, const Record& rec) { return set_extent(p, rec, &p.map.viewport_ext); }

bool set_origin(Player& p, const Record& rec, POINT* org)
{
    emr::Point v;
    if (!fields(rec, &v))
        return false;
    *org = POINT{v.x, v.y};
    apply_transform(p);
    return true;
}

bool play_window_org(Player& p, const Record& rec) { return set_origin(p, rec, &p.map.window_org); }
bool play_viewport_org(Player& p, const Record& rec) { return set_origin(p, rec, &p.map.viewport_org); }

bool scale_extent(Player& p, const Record& rec, SIZE* ext)
{
    emr::Scale v;
    if (!fields(rec, &v) || v.x_denom == 0 || v.y_denom == 0)
        return false;
    return store_extent(p, ext, (long long)ext->cx * v.x_num / v.x_denom, (long long)ext->cy * v.y_num / v.y_denom);
}

bool play_scale_window(Player& p, const Record& rec) { return scale_extent(p, rec, &p.map.window_ext); }
bool play_scale_viewport(Player& p, const Record& rec) { return scale_extent(p, rec, &p.map.viewport_ext); }

// A transform of finite numbers.
bool affine_of(const emr::Xform& x, Affine* out)
{
    for (float f : {x.m11, x.m12, x.m21, x.m22, x.dx, x.dy})
        if (!std::isfinite(f))
            return false;
    *out = Affine{x.m11, x.m12, x.m21, x.m22, x.dx, x.dy};
    return true;
}

bool play_set_world(Player& p, const Record& rec)
{
    emr::Xform x;
    Affine a;
    if (!fields(rec, &x) || !affine_of(x, &a))
        return false;
    p.map.world = a;
    apply_transform(p);
    return true;
}

bool play_modify_world(Player& p, const Record& rec)
{
    emr::ModifyWorldTransform v;
    Affine a;
    if (!fields(rec, &v) || !affine_of(v.xform, &a))
        return false;
    switch (v.mode) {
    case MWT_IDENTITY: p.map.world = Affine{}; break;
    case MWT_LEFTMULTIPLY: p.map.world = Affine::then(a, p.map.world); break;
    case MWT_RIGHTMULTIPLY: p.map.world = Affine::then(p.map.world, a); break;
    case MWT_SET: p.map.world = a; break;
    default: return false;
    }
    apply_transform(p);
    return true;
}

bool play_save_dc(Player& p, const Record&)
{
    if (!SaveDC(p.hdc))
        return false;
    p.saved.push_back(p.map);
    return true;
}

bool play_restore_dc(Player& p, const Record& rec)
{
    int32_t level;
    // Metafiles count back from the latest save.
    if (!value(rec, &level) || level >= 0 || size_t(-(long long)level) > p.saved.size())
        return false;
    if (!RestoreDC(p.hdc, level))
        return false;
    p.map = p.saved[p.saved.size() - size_t(-(long long)level)];
    p.saved.resize(p.saved.size() - size_t(-(long long)level));
    apply_transform(p);
    return true;
}

// -- records handed to one GDI call each --

// Records of one value (emr::Value), of a point and of a rectangle, each passed
// to its call; a call's failure is the record's.
struct ValueCall {
    uint32_t type;
    bool (*call)(HDC, const emr::Value&);
};
constexpr ValueCall kValueCalls[] = {
    {EMR_SETTEXTCOLOR, [](HDC dc, const emr::Value& v) { return SetTextColor(dc, v.value) != CLR_INVALID; }},
    {EMR_SETBKCOLOR, [](HDC dc, const emr::Value& v) { return SetBkColor(dc, v.value) != CLR_INVALID; }},
    {EMR_SETBKMODE, [](HDC dc, const emr::Value& v) { return SetBkMode(dc, int32_t(v.value)) != 0; }},
    {EMR_SETTEXTALIGN, [](HDC dc, const emr::Value& v) { return SetTextAlign(dc, v.value) != GDI_ERROR; }},
    {EMR_SETROP2, [](HDC dc, const emr::Value& v) { return SetROP2(dc, int32_t(v.value)) != 0; }},
    {EMR_SETPOLYFILLMODE, [](HDC dc, const emr::Value& v) { return SetPolyFillMode(dc, int32_t(v.value)) != 0; }},
    {EMR_SETARCDIRECTION, [](HDC dc, const emr::Value& v) { return SetArcDirection(dc, int32_t(v.value)) != 0; }},
    {EMR_SELECTCLIPPATH, [](HDC dc, const emr::Value& v) { return SelectClipPath(dc, int32_t(v.value)) != FALSE; }},
    {EMR_SETSTRETCHBLTMODE,
     [](HDC dc, const emr::Value& v) { return SetStretchBltMode(dc, int32_t(v.value)) != 0; }},
};

struct PointCall {
    uint32_t type;
    bool (*call)(HDC, const emr::Point&);
};
constexpr PointCall kPointCalls[] = {
    {EMR_MOVETOEX, [](HDC dc, const emr::Point& v) { return MoveToEx(dc, v.x, v.y, nullptr) != FALSE; }},
    {EMR_LINETO, [](HDC dc, const emr::Point& v) { return LineTo(dc, v.x, v.y) != FALSE; }},
    {EMR_SETBRUSHORGEX, [](HDC dc, const emr::Point& v) { return SetBrushOrgEx(dc, v.x, v.y, nullptr) != FALSE; }},
    {EMR_OFFSETCLIPRGN, [](HDC dc, const emr::Point& v) { return OffsetClipRgn(dc, v.x, v.y) != ERROR; }},
};

struct RectCall {
    uint32_t type;
    bool (*call)(HDC, const emr::Rect&);
};
constexpr RectCall kRectCalls[] = {
    {EMR_RECTANGLE,
     [](HDC dc, const emr::Rect& v) { return Rectangle(dc, v.left, v.top, v.right, v.bottom) != FALSE; }},
    {EMR_ELLIPSE, [](HDC dc, const emr::Rect& v) { return Ellipse(dc, v.left, v.top, v.right, v.bottom) != FALSE; }},
    {EMR_INTERSECTCLIPRECT,
     [](HDC dc, const emr::Rect& v) { return IntersectClipRect(dc, v.left, v.top, v.right, v.bottom) != ERROR; }},
    {EMR_EXCLUDECLIPRECT,
     [](HDC dc, const emr::Rect& v) { return ExcludeClipRect(dc, v.left, v.top, v.right, v.bottom) != ERROR; }},
};

// Reads the record's fields in the layout the table's call takes and calls it.
template <typename Fields, typename Row, size_t N>
bool call_with(Player& p, const Record& rec, const Row (&rows)[N])
{
    Fields v;
    if (!fields(rec, &v))
        return false;
    for (const Row& row : rows)
        if (row.type == rec.type)
            return row.call(p.hdc, v);
    return false;
}

bool play_value(Player& p, const Record& rec) { return call_with<emr::Value>(p, rec, kValueCalls); }
bool play_point(Player& p, const Record& rec) { return call_with<emr::Point>(p, rec, kPointCalls); }
bool play_rect(Player& p, const Record& rec) { return call_with<emr::Rect>(p, rec, kRectCalls); }

// -- objects --

// The table slot a record names for a new object: 1 .. nHandles-1 (0 is the metafile).
bool new_slot(Player& p, uint32_t index)
{
    if (index == 0 || index >= p.table_size)
        return false;
    if (HGDIOBJ old = p.table[index]; old && !DeleteObject(old))
        p.doomed.push_back(old);
    p.table[index] = 0;
    return true;
}

bool keep_object(Player& p, uint32_t index, HGDIOBJ obj)
{
    p.table[index] = obj;
    return obj != 0;
}

bool play_create_pen(Player& p, const Record& rec)
{
    emr::CreatePen v;
    if (!fields(rec, &v) || !new_slot(p, v.index))
        return false;
    LOGPEN lp{v.style, POINT{v.width.x, v.width.y}, v.color};
    return keep_object(p, v.index, CreatePenIndirect(&lp));
}

bool play_create_brush(Player& p, const Record& rec)
{
    emr::CreateBrushIndirect v;
    if (!fields(rec, &v) || !new_slot(p, v.index))
        return false;
    LOGBRUSH lb{v.style, v.color, ULONG_PTR(v.hatch)};
    return keep_object(p, v.index, CreateBrushIndirect(&lb));
}

// EXTCREATEPEN: the index, the offsets and sizes of a pattern bitmap, then the
// extended pen: style, width, brush style, colour, hatch, the number of style
// entries and the entries.
// FIXME: pens with a pattern bitmap are drawn in their colour: the platform's
// extended pens draw solid, hatched or not at all.
bool play_create_ext_pen(Player& p, const Record& rec)
{
    emr::ExtCreatePen v;
    const uint8_t* raw;
    constexpr size_t kEntriesAt = emr::kBody + emr::size_of<emr::ExtCreatePen>();
    if (!fields(rec, &v) || !rec.r.array_at(kEntriesAt, v.entries, 4, &raw) || !new_slot(p, v.index))
        return false;
    std::vector<DWORD> entries(v.entries);
    for (size_t i = 0; i < entries.size(); ++i)
        rec.r.u32_at(kEntriesAt + 4 * i, &entries[i]);
    UINT brush_style = v.brush_style;
    if (brush_style != BS_SOLID && brush_style != BS_NULL && brush_style != BS_HATCHED)
        brush_style = BS_SOLID;
    // A cosmetic pen is one pixel wide whatever width the record holds, and
    // solid in its colour: writers store 0 or their own width there.
    // A null brush draws nothing, as a null pen does.
    DWORD style = v.style, width = v.width;
    if ((style & PS_TYPE_MASK) == PS_COSMETIC) {
        width = 1;
        if (brush_style == BS_NULL)
            style = (style & ~PS_STYLE_MASK) | PS_NULL;
        brush_style = BS_SOLID;
    }
    LOGBRUSH lb{brush_style, v.color, ULONG_PTR(v.hatch)};
    return keep_object(p, v.index,
                       ExtCreatePen(style, width, &lb, DWORD(entries.size()),
                                    entries.empty() ? nullptr : entries.data()));
}

bool play_create_font(Player& p, const Record& rec)
{
    emr::CreateFont v;
    if (!fields(rec, &v) || !new_slot(p, v.index))
        return false;
    LOGFONTA lf = logfont_of(v);
    char16_t name[LF_FACESIZE];
    static_assert(std::tuple_size_v<decltype(v.face)> == LF_FACESIZE);
    for (int i = 0; i < LF_FACESIZE; ++i)
        name[i] = char16_t(v.face[size_t(i)]);
    name[LF_FACESIZE - 1] = 0;
    std::string ansi = ansi_from_wide(name, -1);
    std::memcpy(lf.lfFaceName, ansi.c_str(), ansi.size() + 1);
    return keep_object(p, v.index, CreateFontIndirectA(&lf));
}

// The object a record names: a stock object or a table entry; 0 when none.
HGDIOBJ named_object(const Player& p, const Record& rec)
{
    emr::Object v;
    if (!fields(rec, &v))
        return 0;
    uint32_t index = v.index;
    if (index & ENHMETA_STOCK_OBJECT)
        return GetStockObject(int(index & ~ENHMETA_STOCK_OBJECT));
    return index < p.table_size ? p.table[index] : 0;
}

bool play_select_object(Player& p, const Record& rec)
{
    HGDIOBJ obj = named_object(p, rec);
    return obj && SelectObject(p.hdc, obj) != 0;
}

bool play_delete_object(Player& p, const Record& rec)
{
    emr::Object v;
    if (!fields(rec, &v) || v.index == 0 || v.index >= p.table_size || !p.table[v.index])
        return false;
    uint32_t index = v.index;
    if (!DeleteObject(p.table[index]))
        p.doomed.push_back(p.table[index]);
    p.table[index] = 0;
    return true;
}

// -- lines and figures --

// count points of 32-bit (wide) or 16-bit coordinates at offset, into p.points.
bool read_points(Player& p, const Record& rec, size_t offset, uint32_t count, bool wide)
{
    const uint8_t* raw;
    if (count > INT_MAX || !rec.r.array_at(offset, count, wide ? 8 : 4, &raw))
        return false;
    p.points.resize(count);
    ByteReader r(raw, size_t(count) * (wide ? 8 : 4));
    for (uint32_t i = 0; i < count; ++i) {
        if (wide) {
            r.i32(&p.points[i].x);
            r.i32(&p.points[i].y);
        } else {
            int16_t x = 0, y = 0;
            r.i16(&x);
            r.i16(&y);
            p.points[i] = POINT{x, y};
        }
    }
    return true;
}

constexpr size_t kPointsAt = emr::kBody + emr::size_of<emr::Poly>();

// Records of bounds, a count and the points.
bool points_record(Player& p, const Record& rec, bool wide)
{
    emr::Poly v;
    return fields(rec, &v) && read_points(p, rec, kPointsAt, v.count, wide);
}

bool play_polyline(Player& p, const Record& rec)
{
    bool wide = rec.type == EMR_POLYLINE;
    return points_record(p, rec, wide) && Polyline(p.hdc, p.points.data(), int(p.points.size()));
}

bool play_polyline_to(Player& p, const Record& rec)
{
    return points_record(p, rec, rec.type == EMR_POLYLINETO) &&
           PolylineTo(p.hdc, p.points.data(), DWORD(p.points.size()));
}

bool play_polygon(Player& p, const Record& rec)
{
    return points_record(p, rec, rec.type == EMR_POLYGON) && Polygon(p.hdc, p.points.data(), int(p.points.size()));
}

bool play_polybezier(Player& p, const Record& rec)
{
    bool wide = rec.type == EMR_POLYBEZIER || rec.type == EMR_POLYBEZIERTO;
    if (!points_record(p, rec, wide))
        return false;
    bool to = rec.type == EMR_POLYBEZIERTO || rec.type == EMR_POLYBEZIERTO16;
    DWORD n = DWORD(p.points.size());
    return to ? PolyBezierTo(p.hdc, p.points.data(), n) : PolyBezier(p.hdc, p.points.data(), n);
}

// Bounds, a count, the points, then one type byte per point.
bool play_polydraw(Player& p, const Record& rec)
{
    bool wide = rec.type == EMR_POLYDRAW;
    emr::Poly v;
    const uint8_t* types;
    if (!fields(rec, &v) || !read_points(p, rec, kPointsAt, v.count, wide) ||
        !rec.r.bytes_at(kPointsAt + size_t(v.count) * (wide ? 8 : 4), v.count, &types))
        return false;
    return PolyDraw(p.hdc, p.points.data(), types, int(v.count));
}

// Bounds, the number of figures, the number of points, the figures' point counts, the points.
bool poly_counts(Player& p, const Record& rec, bool wide, std::vector<uint32_t>* counts)
{
    emr::PolyPoly v;
    const uint8_t* raw;
    constexpr size_t kCountsAt = emr::kBody + emr::size_of<emr::PolyPoly>();
    if (!fields(rec, &v) || v.polys > INT_MAX || !rec.r.array_at(kCountsAt, v.polys, 4, &raw) ||
        !read_points(p, rec, kCountsAt + size_t(v.polys) * 4, v.total, wide))
        return false;
    counts->resize(v.polys);
    uint64_t sum = 0;
    for (uint32_t i = 0; i < v.polys; ++i) {
        rec.r.u32_at(kCountsAt + size_t(i) * 4, &(*counts)[i]);
        sum += (*counts)[i];
    }
    return sum <= v.total;
}

bool play_polypolyline(Player& p, const Record& rec)
{
    std::vector<uint32_t> counts;
    if (!poly_counts(p, rec, rec.type == EMR_POLYPOLYLINE, &counts))
        return false;
    std::vector<DWORD> n(counts.begin(), counts.end());
    return PolyPolyline(p.hdc, p.points.data(), n.data(), DWORD(n.size()));
}

bool play_polypolygon(Player& p, const Record& rec)
{
    std::vector<uint32_t> counts;
    if (!poly_counts(p, rec, rec.type == EMR_POLYPOLYGON, &counts))
        return false;
    std::vector<INT> n(counts.begin(), counts.end());
    for (INT c : n)
        if (c < 0)
            return false;
    return PolyPolygon(p.hdc, p.points.data(), n.data(), int(n.size()));
}

bool play_round_rect(Player& p, const Record& rec)
{
    emr::RoundRect v;
    return fields(rec, &v) &&
           RoundRect(p.hdc, v.box.left, v.box.top, v.box.right, v.box.bottom, v.corner.cx, v.corner.cy);
}

// ARC, ARCTO, CHORD and PIE: the box, then the start and end points.
bool play_arc(Player& p, const Record& rec)
{
    emr::Arc v;
    if (!fields(rec, &v))
        return false;
    auto call = rec.type == EMR_ARC ? Arc : rec.type == EMR_ARCTO ? ArcTo : rec.type == EMR_CHORD ? Chord : Pie;
    return call(p.hdc, v.box.left, v.box.top, v.box.right, v.box.bottom, v.start.x, v.start.y, v.end.x, v.end.y);
}

bool play_angle_arc(Player& p, const Record& rec)
{
    emr::AngleArc v;
    if (!fields(rec, &v) || !std::isfinite(v.start) || !std::isfinite(v.sweep))
        return false;
    return AngleArc(p.hdc, v.center.x, v.center.y, v.radius, v.start, v.sweep);
}

bool play_set_pixel(Player& p, const Record& rec)
{
    emr::SetPixel v;
    return fields(rec, &v) && SetPixelV(p.hdc, v.at.x, v.at.y, v.color);
}

// -- drawing modes --

// The limit is written as an integer by some programs and as a float by others.
bool play_miter_limit(Player& p, const Record& rec)
{
    emr::Value v;
    if (!fields(rec, &v))
        return false;
    uint32_t raw = v.value;
    float f;
    std::memcpy(&f, &raw, sizeof f);
    float limit = raw < 0x10000 ? float(raw) : f;
    return std::isfinite(limit) && SetMiterLimit(p.hdc, limit, nullptr);
}

// -- paths --

bool play_path_call(Player& p, const Record& rec)
{
    switch (rec.type) {
    case EMR_BEGINPATH: return BeginPath(p.hdc);
    case EMR_ENDPATH: return EndPath(p.hdc);
    case EMR_CLOSEFIGURE: return CloseFigure(p.hdc);
    case EMR_ABORTPATH: return AbortPath(p.hdc);
    case EMR_FLATTENPATH: return FlattenPath(p.hdc);
    case EMR_WIDENPATH: return WidenPath(p.hdc);
    case EMR_FILLPATH: return FillPath(p.hdc);
    case EMR_STROKEPATH: return StrokePath(p.hdc);
    case EMR_STROKEANDFILLPATH: return StrokeAndFillPath(p.hdc);
    default: return false;
    }
}

// -- clipping and regions --

bool play_set_meta_region(Player& p, const Record&) { return SetMetaRgn(p.hdc) != ERROR; }

// The box of a record's units that the destination could show when playback
// began (the picture's own clips only narrow it), a unit wider all round;
// from_surface takes surface pixels to those units.
RECT visible_box(const Player& p, const Affine& from_surface)
{
    constexpr double kAll = 1 << 30;
    const RECT& c = p.shown;
    double xs[4], ys[4];
    const LONG px[4] = {c.left, c.right, c.right, c.left}, py[4] = {c.top, c.top, c.bottom, c.bottom};
    for (int i = 0; i < 4; ++i)
        from_surface.apply(px[i], py[i], &xs[i], &ys[i]);
    auto edge = [&](double v) { return LONG(std::clamp(v, -kAll, kAll)); };
    return RECT{edge(std::floor(*std::min_element(xs, xs + 4)) - 1), edge(std::floor(*std::min_element(ys, ys + 4)) - 1),
                edge(std::ceil(*std::max_element(xs, xs + 4)) + 1), edge(std::ceil(*std::max_element(ys, ys + 4)) + 1)};
}

// The region data of size bytes at offset, its rectangles cut to visible, as a
// region through xform (none: as it is); 0 when the data does not fit. Nothing
// outside visible can show, and a turned transform would make a huge rectangle a
// huge region of bands.
HRGN read_region(const Record& rec, size_t offset, uint32_t size, const RECT& visible, const XFORM* xform)
{
    ByteReader data;
    emr::RegionHeader head;
    const uint8_t* raw;
    if (!rec.r.sub_at(offset, size, &data) || !emr::read(data, &head, 0) || head.size < sizeof(RGNDATAHEADER) ||
        !data.array_at(head.size, head.count, 16, &raw))
        return 0;
    uint32_t header = head.size, count = head.count;
    std::vector<uint8_t> cut(sizeof(RGNDATAHEADER), 0);
    const uint32_t fields[2] = {uint32_t(sizeof(RGNDATAHEADER)), RDH_RECTANGLES};
    std::memcpy(cut.data(), fields, sizeof fields);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < count; ++i) {
        emr::Rect v;
        emr::read(data, &v, header + size_t(i) * emr::size_of<emr::Rect>());
        RECT r = intersect(normalized(rect_of(v)), visible);
        if (is_empty(r))
            continue;
        cut.resize(cut.size() + 16);
        std::memcpy(cut.data() + cut.size() - 16, &r, 16);
        ++kept;
    }
    std::memcpy(cut.data() + 8, &kept, 4);
    return ExtCreateRegion(xform, DWORD(cut.size()), reinterpret_cast<const RGNDATA*>(cut.data()));
}

// EXTSELECTCLIPRGN: the region is in reference-device pixels.
bool play_select_clip_region(Player& p, const Record& rec)
{
    emr::SelectClipRegion v;
    if (!fields(rec, &v))
        return false;
    uint32_t size = v.rgn_size, mode = v.mode;
    if (mode == RGN_COPY && size == 0)
        return ExtSelectClipRgn(p.hdc, nullptr, RGN_COPY) != ERROR;
    const DeviceContext* dc = get_dc(p.hdc);
    Affine back;
    if (!dc || !p.placement.invert(&back))
        return false;
    Affine from_surface = Affine::then(Affine{1, 0, 0, 1, -double(dc->origin.x), -double(dc->origin.y)}, back);
    XFORM x = xform_from_affine(p.placement);
    HRGN rgn = read_region(rec, emr::kBody + emr::size_of<emr::SelectClipRegion>(), size,
                           visible_box(p, from_surface), &x);
    if (!rgn)
        return false;
    bool ok = ExtSelectClipRgn(p.hdc, rgn, int(mode)) != ERROR;
    DeleteObject(rgn);
    return ok;
}

// The brush of a region record: a table index or a stock object.
HBRUSH record_brush(Player& p, uint32_t index)
{
    if (index & ENHMETA_STOCK_OBJECT)
        return HBRUSH(GetStockObject(int(index & ~ENHMETA_STOCK_OBJECT)));
    return index < p.table_size ? HBRUSH(p.table[index]) : nullptr;
}

// FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN: bounds, the region's size, the fields of
// each, then the region in logical units.
bool play_region(Player& p, const Record& rec)
{
    uint32_t size, brush = 0;
    int32_t w = 0, h = 0;
    size_t at;
    if (rec.type == EMR_FRAMERGN) {
        emr::FrameRegion v;
        if (!fields(rec, &v))
            return false;
        size = v.rgn_size, brush = v.brush, w = v.stroke.cx, h = v.stroke.cy;
        at = emr::kBody + emr::size_of<emr::FrameRegion>();
    } else if (rec.type == EMR_FILLRGN) {
        emr::FillRegion v;
        if (!fields(rec, &v))
            return false;
        size = v.rgn_size, brush = v.brush;
        at = emr::kBody + emr::size_of<emr::FillRegion>();
    } else {
        emr::PaintRegion v;
        if (!fields(rec, &v))
            return false;
        size = v.rgn_size;
        at = emr::kBody + emr::size_of<emr::PaintRegion>();
    }
    // A frame lies inside the region's edges: cut a frame's width further out, so
    // that the edges of the cut lie outside what shows.
    const DeviceContext* dc = get_dc(p.hdc);
    if (!dc)
        return false;
    RECT visible = visible_box(p, dc->from_device);
    constexpr long long kAll = 1 << 30;
    long long gx = std::min(kAll, std::llabs(w) + 2LL), gy = std::min(kAll, std::llabs(h) + 2LL);
    visible = RECT{LONG(std::max(-kAll, visible.left - gx)), LONG(std::max(-kAll, visible.top - gy)),
                   LONG(std::min(kAll, visible.right + gx)), LONG(std::min(kAll, visible.bottom + gy))};
    HRGN rgn = read_region(rec, at, size, visible, nullptr);
    if (!rgn)
        return false;
    bool ok;
    switch (rec.type) {
    case EMR_FILLRGN: ok = FillRgn(p.hdc, rgn, record_brush(p, brush)); break;
    case EMR_FRAMERGN: ok = FrameRgn(p.hdc, rgn, record_brush(p, brush), w, h); break;
    case EMR_INVERTRGN: ok = InvertRgn(p.hdc, rgn); break;
    default: ok = PaintRgn(p.hdc, rgn); break;
    }
    DeleteObject(rgn);
    return ok;
}

// -- bitmaps --

// A bitmap a record carries: the BITMAPINFO and the bits, each given by an offset
// and a size (an emr::Dib) that must lie inside the record, with the header's own sizes inside those. The bytes are
// copied out so that the GDI calls see them aligned.
struct RecordDib {
    std::vector<uint8_t> info;
    std::vector<uint8_t> bits;
    const BITMAPINFO* bmi() const { return reinterpret_cast<const BITMAPINFO*>(info.data()); }
};

// SETDIBITSTODEVICE carries only a band of scan lines: band_lines, when not 0, is
// the height the bits are checked against, as that call reads them.
bool record_dib(const Record& rec, const emr::Dib& d, UINT usage, RecordDib* out, uint32_t band_lines = 0)
{
    const std::array<uint32_t, 4> v{d.off_bmi, d.cb_bmi, d.off_bits, d.cb_bits};
    ByteReader info, bits;
    if (!rec.r.sub_at(v[0], v[1], &info) || !rec.r.sub_at(v[2], v[3], &bits))
        return false;
    // Room for a whole BITMAPINFOHEADER, so that no reader of the copy runs past it.
    out->info.assign(std::max<size_t>(v[1], sizeof(BITMAPINFOHEADER)), 0);
    std::memcpy(out->info.data(), info.data(), v[1]);
    out->bits.assign(bits.data(), bits.data() + v[3]);
    std::vector<uint8_t> checked = out->info;
    uint32_t header_size = 0;
    info.u32_at(0, &header_size);
    if (band_lines != 0 && header_size == sizeof(BITMAPCOREHEADER)) {
        if (band_lines > 0xFFFF)
            return false;
        uint16_t lines = uint16_t(band_lines);
        std::memcpy(&checked[6], &lines, 2);
    } else if (band_lines != 0) {
        int32_t height = 0;
        info.i32_at(8, &height);
        if (band_lines > 0x7FFFFFFF)
            return false;
        int32_t lines = height < 0 ? -int32_t(band_lines) : int32_t(band_lines);
        std::memcpy(&checked[8], &lines, 4);
    }
    ParseResult<DibHeader> header = read_dib_header(ByteReader(checked.data(), v[1]), usage);
    return header && header.value().bits_offset <= v[1] && header.value().bits_size <= v[3];
}

// The bitmap decoded against the destination's palette.
ParseResult<DecodedDib> decode_record_dib(const Player& p, const RecordDib& dib, UINT usage)
{
    return decode_dib(ByteReader(dib.info.data(), dib.info.size()), ByteReader(dib.bits.data(), dib.bits.size()),
                      usage, dc_palette_colors(*get_dc(p.hdc)));
}

bool play_stretch_dibits(Player& p, const Record& rec)
{
    emr::StretchDibits v;
    if (!fields(rec, &v))
        return false;
    RecordDib dib;
    if (!rop_uses_source(v.rop))
        return PatBlt(p.hdc, v.dest.x, v.dest.y, v.dest_ext.cx, v.dest_ext.cy, v.rop);
    if (!record_dib(rec, v.dib, v.usage, &dib))
        return false;
    return StretchDIBits(p.hdc, v.dest.x, v.dest.y, v.dest_ext.cx, v.dest_ext.cy, v.src.x, v.src.y, v.src_ext.cx,
                         v.src_ext.cy, dib.bits.data(), dib.bmi(), v.usage, v.rop) != 0;
}

bool play_set_dibits(Player& p, const Record& rec)
{
    emr::SetDibitsToDevice v;
    RecordDib dib;
    if (!fields(rec, &v) || v.ext.cx < 0 || v.ext.cy < 0 || !record_dib(rec, v.dib, v.usage, &dib, v.lines))
        return false;
    return SetDIBitsToDevice(p.hdc, v.dest.x, v.dest.y, DWORD(v.ext.cx), DWORD(v.ext.cy), v.src.x, v.src.y, v.start,
                             v.lines, dib.bits.data(), dib.bmi(), v.usage) != 0;
}

// The source of a blit record: its bitmap decoded, and the source rectangle
// through the record's source transform.
struct BlitFrom {
    DecodedDib dib;
    double sx = 0, sy = 0, sw = 0, sh = 0;
};

bool blit_from(const Player& p, const Record& rec, const emr::BlitSource& s, int xs, int ys, int ws, int hs,
               BlitFrom* out)
{
    Affine a;
    RecordDib dib;
    if (!affine_of(s.xform, &a) || !record_dib(rec, s.dib, s.usage, &dib))
        return false;
    ParseResult<DecodedDib> decoded = decode_record_dib(p, dib, s.usage);
    if (!decoded)
        return false;
    out->dib = std::move(decoded.value());
    double x1, y1;
    a.apply(xs, ys, &out->sx, &out->sy);
    a.apply(double(xs) + ws, double(ys) + hs, &x1, &y1);
    out->sw = x1 - out->sx;
    out->sh = y1 - out->sy;
    // A negative extent starts one pixel on, as a destination does.
    if (out->sw < 0)
        out->sx += 1;
    if (out->sh < 0)
        out->sy += 1;
    return true;
}

bool inside_source(const BlitFrom& from)
{
    double x0 = std::min(from.sx, from.sx + from.sw), x1 = std::max(from.sx, from.sx + from.sw);
    double y0 = std::min(from.sy, from.sy + from.sh), y1 = std::max(from.sy, from.sy + from.sh);
    return x0 >= 0 && y0 >= 0 && x1 <= from.dib.width && y1 <= from.dib.height;
}

// BITBLT, STRETCHBLT, ALPHABLEND and TRANSPARENTBLT share one layout: the
// destination, an operation word, the source corner, transform, background
// colour, usage and bitmap, and (all but BITBLT) the source extent.
bool play_blit(Player& p, const Record& rec)
{
    emr::StretchBlt v;
    if (rec.type == EMR_BITBLT) {
        if (!fields(rec, &v.blt))
            return false;
        v.src_ext = v.blt.dest_ext;
    } else if (!fields(rec, &v)) {
        return false;
    }
    const emr::BitBlt& b = v.blt;
    uint32_t op = b.op;
    BlitRule rule;
    switch (rec.type) {
    case EMR_ALPHABLEND:
        rule.mode = BlitMode::Alpha;
        std::memcpy(&rule.blend, &op, sizeof(rule.blend));
        if (rule.blend.BlendOp != AC_SRC_OVER)
            return false;
        break;
    case EMR_TRANSPARENTBLT:
        rule.mode = BlitMode::Transparent;
        rule.transparent = op;
        break;
    default:
        rule.rop = op;
        // A blit without a source bitmap fills with the brush.
        if (b.source.dib.cb_bmi == 0 && !rop_uses_source(op))
            return PatBlt(p.hdc, b.dest.x, b.dest.y, b.dest_ext.cx, b.dest_ext.cy, op);
        break;
    }
    BlitFrom from;
    if (!blit_from(p, rec, b.source, b.src.x, b.src.y, v.src_ext.cx, v.src_ext.cy, &from))
        return false;
    if (rule.mode != BlitMode::Rop && (b.dest_ext.cx < 0 || b.dest_ext.cy < 0 || !inside_source(from)))
        return false;
    DeviceContext& dc = *get_dc(p.hdc);
    BlitSource source = source_of(from.dib);
    run_blit(dc, logical_area(dc, b.dest.x, b.dest.y, b.dest_ext.cx, b.dest_ext.cy), &source, from.sx, from.sy,
             from.sw, from.sh, rule);
    return true;
}

// The mask of MASKBLT and PLGBLT; none when its BITMAPINFO is empty.
bool read_mask(const Player& p, const Record& rec, const emr::BlitMask& m, BlitRule* rule, DecodedDib* dib,
               BlitSource* mask)
{
    if (m.dib.cb_bmi == 0)
        return true;
    RecordDib raw;
    if (!record_dib(rec, m.dib, m.usage, &raw))
        return false;
    ParseResult<DecodedDib> decoded = decode_record_dib(p, raw, m.usage);
    if (!decoded)
        return false;
    *dib = std::move(decoded.value());
    *mask = source_of(*dib);
    mask->mono = true;
    rule->mask = mask;
    rule->mask_x = m.at.x;
    rule->mask_y = m.at.y;
    return true;
}

bool play_mask_blt(Player& p, const Record& rec)
{
    emr::MaskBlt v;
    if (!fields(rec, &v))
        return false;
    const emr::BitBlt& b = v.blt;
    BlitRule rule;
    DecodedDib mask_dib;
    BlitSource mask;
    BlitFrom from;
    if (!read_mask(p, rec, v.mask, &rule, &mask_dib, &mask) ||
        !blit_from(p, rec, b.source, b.src.x, b.src.y, b.dest_ext.cx, b.dest_ext.cy, &from))
        return false;
    rule.rop = rule.mask ? b.op : b.op & 0x00FFFFFF;
    DeviceContext& dc = *get_dc(p.hdc);
    BlitSource source = source_of(from.dib);
    run_blit(dc, logical_area(dc, b.dest.x, b.dest.y, b.dest_ext.cx, b.dest_ext.cy), &source, from.sx, from.sy,
             from.sw, from.sh, rule);
    return true;
}

// PLGBLT: the source rectangle onto the parallelogram of three corners.
bool play_plg_blt(Player& p, const Record& rec)
{
    emr::PlgBlt v;
    if (!fields(rec, &v))
        return false;
    BlitRule rule;
    DecodedDib mask_dib;
    BlitSource mask;
    BlitFrom from;
    if (!read_mask(p, rec, v.mask, &rule, &mask_dib, &mask) ||
        !blit_from(p, rec, v.source, v.src.x, v.src.y, v.src_ext.cx, v.src_ext.cy, &from))
        return false;
    rule.rop = rule.mask ? MAKEROP4(SRCCOPY, 0x00AA0029) : SRCCOPY;
    DeviceContext& dc = *get_dc(p.hdc);
    BlitArea area;
    double x1, y1, x2, y2;
    dc.to_device.apply(v.corners[0].x, v.corners[0].y, &area.x, &area.y);
    dc.to_device.apply(v.corners[1].x, v.corners[1].y, &x1, &y1);
    dc.to_device.apply(v.corners[2].x, v.corners[2].y, &x2, &y2);
    area.ux = x1 - area.x;
    area.uy = y1 - area.y;
    area.vx = x2 - area.x;
    area.vy = y2 - area.y;
    BlitSource source = source_of(from.dib);
    run_blit(dc, area, &source, from.sx, from.sy, from.sw, from.sh, rule);
    return true;
}

// CREATEDIBPATTERNBRUSHPT and CREATEMONOBRUSH: the index, the usage, the bitmap.
// A mono brush shows its black and white in the text and background colours.
bool play_create_dib_brush(Player& p, const Record& rec)
{
    emr::CreateDibBrush v;
    RecordDib dib;
    if (!fields(rec, &v) || !record_dib(rec, v.dib, v.usage, &dib) || !new_slot(p, v.index))
        return false;
    uint32_t index = v.index, usage = v.usage;
    if (rec.type == EMR_CREATEDIBPATTERNBRUSHPT) {
        size_t header = dib_info_size(dib.bmi(), usage);
        std::vector<uint8_t> packed(dib.info.begin(), dib.info.begin() + std::ptrdiff_t(header));
        packed.insert(packed.end(), dib.bits.begin(), dib.bits.end());
        return keep_object(p, index, CreateDIBPatternBrushPt(packed.data(), usage));
    }
    ParseResult<DecodedDib> decoded = decode_record_dib(p, dib, usage);
    if (!decoded)
        return false;
    const DecodedDib& d = decoded.value();
    // Rows of a device bitmap are padded to 16 bits, top row first.
    size_t row = mono_row_bytes(d.width, 16);
    std::vector<uint8_t> bits(row * size_t(d.height), 0);
    for (int y = 0; y < d.height; ++y)
        for (int x = 0; x < d.width; ++x)
            if (is_light(d.at(x, y)))
                set_mono_bit(&bits[size_t(y) * row], x);
    HBITMAP bm = CreateBitmap(d.width, d.height, 1, 1, bits.data());
    HBRUSH brush = bm ? CreatePatternBrush(bm) : 0;
    DeleteObject(bm);
    return keep_object(p, index, brush);
}

// -- palettes --

// CREATEPALETTE: the index, then a LOGPALETTE (version, count, entries).
bool play_create_palette(Player& p, const Record& rec)
{
    emr::CreatePalette v;
    const uint8_t* raw;
    if (!fields(rec, &v) || !rec.r.array_at(emr::kBody + emr::size_of<emr::CreatePalette>(), v.count, 4, &raw) ||
        !new_slot(p, v.index))
        return false;
    uint32_t index = v.index;
    uint16_t version = v.version, count = v.count;
    std::vector<PALETTEENTRY> storage(size_t(count) + 1);
    auto* log = reinterpret_cast<LOGPALETTE*>(storage.data());
    log->palVersion = version;
    log->palNumEntries = count;
    std::memcpy(log->palPalEntry, raw, size_t(count) * 4);
    return keep_object(p, index, CreatePalette(log));
}

bool play_select_palette(Player& p, const Record& rec)
{
    HGDIOBJ obj = named_object(p, rec);
    return obj && SelectPalette(p.hdc, static_cast<HPALETTE>(obj), FALSE) != 0;
}

bool play_realize_palette(Player& p, const Record&) { return RealizePalette(p.hdc) != GDI_ERROR; }

bool play_text_justification(Player& p, const Record& rec)
{
    emr::TextJustification v;
    return fields(rec, &v) && SetTextJustification(p.hdc, v.extra, v.count);
}

// -- text --

// One EMRTEXT: 8-bit characters through ExtTextOutA, 16-bit ones (or glyph
// indexes) through ExtTextOutW.
bool play_emr_text(Player& p, const Record& rec, const emr::Text& t, bool wide)
{
    const int32_t x = t.reference.x, y = t.reference.y;
    const uint32_t count = t.chars, off_string = t.off_string, options = t.options, off_dx = t.off_dx;
    const uint8_t* chars;
    if (count > INT_MAX || !rec.r.array_at(off_string, count, wide ? 2 : 1, &chars))
        return false;
    // With ETO_PDY the advances come in x, y pairs; this platform steps along x only.
    std::vector<INT> dx;
    if (off_dx != 0 && count != 0) {
        size_t step = options & ETO_PDY ? 2 : 1;
        const uint8_t* raw;
        if (!rec.r.array_at(off_dx, size_t(count) * step, 4, &raw))
            return false;
        dx.resize(count);
        ByteReader advances(raw, size_t(count) * step * 4);
        for (uint32_t i = 0; i < count; ++i)
            advances.i32_at(size_t(i) * step * 4, &dx[i]);
    }
    RECT r = rect_of(t.rect);
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    const RECT* box = (options & kBoxed) ? &r : nullptr;
    const INT* advances = dx.empty() ? nullptr : dx.data();
    if (!wide)
        return ExtTextOutA(p.hdc, x, y, options & kBoxed, box, reinterpret_cast<const char*>(chars), count, advances);
    std::u16string w(count, 0);
    for (uint32_t i = 0; i < count; ++i)
        w[i] = char16_t(chars[2 * i] | (chars[2 * i + 1] << 8));
    return ExtTextOutW(p.hdc, x, y, options & (kBoxed | ETO_GLYPH_INDEX), box, w.data(), count, advances);
}

// EXTTEXTOUTA/W: bounds, graphics mode, two scales, then the text.
bool play_ext_text_out(Player& p, const Record& rec)
{
    emr::ExtTextOut v;
    return fields(rec, &v) && play_emr_text(p, rec, v.text, rec.type == EMR_EXTTEXTOUTW);
}

bool play_poly_text_out(Player& p, const Record& rec)
{
    emr::PolyTextOut v;
    constexpr size_t kTextsAt = emr::kBody + emr::size_of<emr::PolyTextOut>();
    constexpr size_t kText = emr::size_of<emr::Text>();
    if (!fields(rec, &v) || !rec.r.has(kTextsAt, size_t(v.strings) * kText))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < v.strings; ++i) {
        emr::Text t;
        fields(rec, &t, kTextsAt + size_t(i) * kText);
        ok = play_emr_text(p, rec, t, rec.type == EMR_POLYTEXTOUTW) && ok;
    }
    return ok;
}

bool play_small_text_out(Player& p, const Record& rec)
{
    constexpr uint32_t kNoRect = emr::kSmallNoRect, kSmallChars = emr::kSmallChars;
    emr::SmallTextOut v;
    if (!fields(rec, &v))
        return false;
    const int32_t x = v.reference.x, y = v.reference.y;
    const uint32_t count = v.chars, options = v.options;
    size_t at = emr::kBody + emr::size_of<emr::SmallTextOut>();
    RECT r{};
    if (!(options & kNoRect)) {
        emr::Rect box;
        if (!fields(rec, &box, at))
            return false;
        r = rect_of(box);
        at += emr::size_of<emr::Rect>();
    }
    bool wide = !(options & kSmallChars);
    const uint8_t* chars;
    if (count > INT_MAX || !rec.r.array_at(at, count, wide ? 2 : 1, &chars))
        return false;
    std::u16string text(count, 0);
    for (uint32_t i = 0; i < count; ++i)
        text[i] = wide ? char16_t(chars[2 * i] | (chars[2 * i + 1] << 8)) : char16_t(chars[i]);
    constexpr UINT kBoxed = ETO_OPAQUE | ETO_CLIPPED;
    bool with_rect = !(options & kNoRect) && (options & kBoxed);
    return ExtTextOutW(p.hdc, x, y, (with_rect ? options & kBoxed : 0) | (options & ETO_GLYPH_INDEX),
                       with_rect ? &r : nullptr, text.data(), count, nullptr);
}

// ---- The record table --------------------------------------------------------------

struct Row {
    uint32_t type;
    Handler play;
};

// Records not in this table are passed over; so are GDI comments (EMF+ and others)
// and records of state this platform's GDI does not keep.
constexpr Row kRecords[] = {
    {EMR_HEADER, play_nothing},
    {EMR_GDICOMMENT, play_nothing},
    {EMR_SETMAPMODE, play_set_map_mode},
    {EMR_SETWINDOWEXTEX, play_window_ext},
    {EMR_SETWINDOWORGEX, play_window_org},
    {EMR_SETVIEWPORTEXTEX, play_viewport_ext},
    {EMR_SETVIEWPORTORGEX, play_viewport_org},
    {EMR_SCALEWINDOWEXTEX, play_scale_window},
    {EMR_SCALEVIEWPORTEXTEX, play_scale_viewport},
    {EMR_SETWORLDTRANSFORM, play_set_world},
    {EMR_MODIFYWORLDTRANSFORM, play_modify_world},
    {EMR_SAVEDC, play_save_dc},
    {EMR_RESTOREDC, play_restore_dc},
    {EMR_SETTEXTCOLOR, play_value},
    {EMR_SETBKCOLOR, play_value},
    {EMR_SETBKMODE, play_value},
    {EMR_SETTEXTALIGN, play_value},
    {EMR_CREATEPEN, play_create_pen},
    {EMR_CREATEBRUSHINDIRECT, play_create_brush},
    {EMR_EXTCREATEFONTINDIRECTW, play_create_font},
    {EMR_SELECTOBJECT, play_select_object},
    {EMR_DELETEOBJECT, play_delete_object},
    {EMR_MOVETOEX, play_point},
    {EMR_LINETO, play_point},
    {EMR_SETROP2, play_value},
    {EMR_SETPOLYFILLMODE, play_value},
    {EMR_SETARCDIRECTION, play_value},
    {EMR_SETMITERLIMIT, play_miter_limit},
    {EMR_SETBRUSHORGEX, play_point},
    {EMR_EXTCREATEPEN, play_create_ext_pen},
    {EMR_POLYLINE, play_polyline},
    {EMR_POLYLINE16, play_polyline},
    {EMR_POLYLINETO, play_polyline_to},
    {EMR_POLYLINETO16, play_polyline_to},
    {EMR_POLYPOLYLINE, play_polypolyline},
    {EMR_POLYPOLYLINE16, play_polypolyline},
    {EMR_POLYGON, play_polygon},
    {EMR_POLYGON16, play_polygon},
    {EMR_POLYPOLYGON, play_polypolygon},
    {EMR_POLYPOLYGON16, play_polypolygon},
    {EMR_POLYBEZIER, play_polybezier},
    {EMR_POLYBEZIER16, play_polybezier},
    {EMR_POLYBEZIERTO, play_polybezier},
    {EMR_POLYBEZIERTO16, play_polybezier},
    {EMR_POLYDRAW, play_polydraw},
    {EMR_POLYDRAW16, play_polydraw},
    {EMR_RECTANGLE, play_rect},
    {EMR_ELLIPSE, play_rect},
    {EMR_ROUNDRECT, play_round_rect},
    {EMR_ARC, play_arc},
    {EMR_ARCTO, play_arc},
    {EMR_CHORD, play_arc},
    {EMR_PIE, play_arc},
    {EMR_ANGLEARC, play_angle_arc},
    {EMR_SETPIXELV, play_set_pixel},
    {EMR_BEGINPATH, play_path_call},
    {EMR_ENDPATH, play_path_call},
    {EMR_CLOSEFIGURE, play_path_call},
    {EMR_ABORTPATH, play_path_call},
    {EMR_FLATTENPATH, play_path_call},
    {EMR_WIDENPATH, play_path_call},
    {EMR_FILLPATH, play_path_call},
    {EMR_STROKEPATH, play_path_call},
    {EMR_STROKEANDFILLPATH, play_path_call},
    {EMR_SELECTCLIPPATH, play_value},
    {EMR_INTERSECTCLIPRECT, play_rect},
    {EMR_EXCLUDECLIPRECT, play_rect},
    {EMR_OFFSETCLIPRGN, play_point},
    {EMR_SETMETARGN, play_set_meta_region},
    {EMR_EXTSELECTCLIPRGN, play_select_clip_region},
    {EMR_FILLRGN, play_region},
    {EMR_FRAMERGN, play_region},
    {EMR_INVERTRGN, play_region},
    {EMR_PAINTRGN, play_region},
    {EMR_EXTTEXTOUTA, play_ext_text_out},
    {EMR_EXTTEXTOUTW, play_ext_text_out},
    {EMR_POLYTEXTOUTA, play_poly_text_out},
    {EMR_POLYTEXTOUTW, play_poly_text_out},
    {EMR_SMALLTEXTOUT, play_small_text_out},
    {EMR_SETTEXTJUSTIFICATION, play_text_justification},
    {EMR_SETSTRETCHBLTMODE, play_value},
    {EMR_STRETCHDIBITS, play_stretch_dibits},
    {EMR_SETDIBITSTODEVICE, play_set_dibits},
    {EMR_BITBLT, play_blit},
    {EMR_STRETCHBLT, play_blit},
    {EMR_ALPHABLEND, play_blit},
    {EMR_TRANSPARENTBLT, play_blit},
    {EMR_MASKBLT, play_mask_blt},
    {EMR_PLGBLT, play_plg_blt},
    {EMR_CREATEDIBPATTERNBRUSHPT, play_create_dib_brush},
    {EMR_CREATEMONOBRUSH, play_create_dib_brush},
    {EMR_CREATEPALETTE, play_create_palette},
    {EMR_SELECTPALETTE, play_select_palette},
    {EMR_REALIZEPALETTE, play_realize_palette},
};

// The table by record type, built once from kRecords.
constexpr uint32_t kMaxType = 128;
const std::array<Handler, kMaxType>& handlers()
{
    static const std::array<Handler, kMaxType> index = [] {
        std::array<Handler, kMaxType> a{};
        for (const Row& row : kRecords)
            a[row.type] = row.play;
        return a;
    }();
    return index;
}

bool play_record(Player& p, const uint8_t* data, size_t size)
{
    Record rec{0, ByteReader(data, size)};
    rec.r.u32_at(0, &rec.type);
    Handler h = rec.type < kMaxType ? handlers()[rec.type] : nullptr;
    return h ? h(p, rec) : true;
}

// ---- Playback ----------------------------------------------------------------------

// The checked size of the record at offset; 0 when the record is damaged.
size_t record_size_at(const ByteReader& all, size_t offset)
{
    uint32_t type, size;
    if (!all.u32_at(offset, &type) || !all.u32_at(offset + 4, &size))
        return 0;
    if (size < 8 || size % 4 != 0 || !all.has(offset, size))
        return 0;
    return size;
}

// Sets up the destination: its state saved, the placement computed, defaults selected.
bool begin(Player& p, HDC hdc, const Header& header, const RECT& dest)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return false;
    p.hdc = hdc;
    p.header = header.h;
    const ENHMETAHEADER& h = p.header;
    if (h.szlDevice.cx > 0 && h.szlMillimeters.cx > 0)
        p.dev_per_mm_x = double(h.szlDevice.cx) / h.szlMillimeters.cx;
    if (h.szlDevice.cy > 0 && h.szlMillimeters.cy > 0)
        p.dev_per_mm_y = double(h.szlDevice.cy) / h.szlMillimeters.cy;
    // Frame in reference-device pixels, onto the destination rectangle.
    double fl = h.rclFrame.left * p.dev_per_mm_x / 100, fr = h.rclFrame.right * p.dev_per_mm_x / 100;
    double ft = h.rclFrame.top * p.dev_per_mm_y / 100, fb = h.rclFrame.bottom * p.dev_per_mm_y / 100;
    double sx = fr != fl ? (double(dest.right) - dest.left) / (fr - fl) : 1;
    double sy = fb != ft ? (double(dest.bottom) - dest.top) / (fb - ft) : 1;
    Affine frame{sx, 0, 0, sy, dest.left - fl * sx, dest.top - ft * sy};
    Affine device = dc->to_device;
    device.dx -= dc->origin.x;
    device.dy -= dc->origin.y;
    p.placement = Affine::then(frame, device);
    // A header whose frame is far smaller than a reference pixel, or a reference
    // device of a few pixels on a kilometre, is damaged: no picture is drawn at a
    // hundred thousand device pixels per reference pixel.
    constexpr double kMaxScale = 1e5;
    if (!(std::hypot(p.placement.m11, p.placement.m12) <= kMaxScale) ||
        !(std::hypot(p.placement.m21, p.placement.m22) <= kMaxScale))
        return false;

    if (!SaveDC(hdc))
        return false;
    // The destination's clip becomes the meta region, which bounds every clip the
    // picture sets.
    SetMetaRgn(hdc);
    p.shown = effective_clip(*get_dc(hdc));
    SetGraphicsMode(hdc, GM_ADVANCED);
    SetMapMode(hdc, MM_TEXT);
    SetWindowOrgEx(hdc, 0, 0, nullptr);
    SetViewportOrgEx(hdc, 0, 0, nullptr);
    SelectObject(hdc, GetStockObject(BLACK_PEN));
    SelectObject(hdc, GetStockObject(WHITE_BRUSH));
    SelectObject(hdc, GetStockObject(DEVICE_DEFAULT_FONT));
    SetTextColor(hdc, RGB(0, 0, 0));
    SetBkColor(hdc, RGB(255, 255, 255));
    SetBkMode(hdc, OPAQUE);
    SetTextAlign(hdc, TA_LEFT | TA_TOP);
    MoveToEx(hdc, 0, 0, nullptr);
    apply_transform(p);
    g_active.push_back(&p);
    return true;
}

void end(Player& p, int depth)
{
    g_active.erase(std::find(g_active.begin(), g_active.end(), &p));
    RestoreDC(p.hdc, depth);
    for (UINT i = 1; i < p.table_size; ++i)
        if (p.table[i] && DeleteObject(p.table[i]))
            p.table[i] = 0;
    for (HGDIOBJ obj : p.doomed)
        DeleteObject(obj);
}

// Plays the records of a metafile onto hdc (when not 0), each through callback
// when one is given. FALSE when a record was damaged or failed.
BOOL play(HDC hdc, HENHMETAFILE hemf, ENHMFENUMPROC callback, LPVOID data, const RECT* dest)
{
    const EnhMetaFileObj* mf = get_metafile(hemf);
    if (!mf || (!callback && (!hdc || !dest)))
        return FALSE;
    // The records are read from a copy: a callback may delete the metafile.
    std::vector<uint8_t> bytes = mf->bytes;
    auto header = parse_header(bytes.data(), bytes.size());
    if (!header)
        return FALSE;
    Player p;
    p.own_table.assign(std::max<size_t>(1, header.value().h.nHandles), nullptr);
    p.own_table[0] = hemf;
    p.table = p.own_table.data();
    p.table_size = UINT(p.own_table.size());
    int depth = 0;
    if (hdc) {
        RECT whole{0, 0, 0, 0};
        if (!begin(p, hdc, header.value(), dest ? *dest : whole))
            return FALSE;
        depth = int(get_dc(hdc)->saved.size());
    }
    ByteReader all(bytes.data(), bytes.size());
    bool ok = true;
    for (size_t offset = 0; offset < bytes.size();) {
        size_t size = record_size_at(all, offset);
        if (size == 0) {
            ok = false;
            break;
        }
        const uint8_t* rec = bytes.data() + offset;
        uint32_t type;
        all.u32_at(offset, &type);
        if (callback) {
            if (!callback(hdc, reinterpret_cast<HANDLETABLE*>(p.table), reinterpret_cast<const ENHMETARECORD*>(rec),
                          int(p.table_size), LPARAM(data))) {
                ok = false;
                break;
            }
        } else if (!play_record(p, rec, size)) {
            ok = false;
        }
        offset += size;
        if (type == EMR_EOF)
            break;
    }
    if (hdc)
        end(p, depth);
    return ok ? TRUE : FALSE;
}

}  // namespace

}  // namespace winplat::gdi::emf

using namespace winplat;
using namespace winplat::gdi;
using namespace winplat::gdi::emf;

BOOL WINAPI PlayEnhMetaFile(HDC hdc, HENHMETAFILE hemf, const RECT* lpRect)
{
    return play(hdc, hemf, nullptr, nullptr, lpRect);
}

BOOL WINAPI EnumEnhMetaFile(HDC hdc, HENHMETAFILE hemf, ENHMFENUMPROC lpEnhMetaFunc, LPVOID lpData,
                            const RECT* lpRect)
{
    if (!lpEnhMetaFunc)
        return FALSE;
    return play(hdc, hemf, lpEnhMetaFunc, lpData, lpRect);
}

// Plays one record, normally from inside an EnumEnhMetaFile callback, with the
// placement of that enumeration. Outside one, the picture's mapping starts at the
// destination's current transform.
BOOL WINAPI PlayEnhMetaFileRecord(HDC hdc, LPHANDLETABLE lpHandletable, const ENHMETARECORD* lpEnhMetaRecord,
                                  UINT nHandles)
{
    if (!lpHandletable || !lpEnhMetaRecord || lpEnhMetaRecord->nSize < 8 || lpEnhMetaRecord->nSize % 4 != 0)
        return FALSE;
    Player local;
    Player* p = active_player(hdc);
    if (!p) {
        DeviceContext* dc = get_dc(hdc);
        if (!dc)
            return FALSE;
        local.hdc = hdc;
        local.placement = dc->to_device;
        local.placement.dx -= dc->origin.x;
        local.placement.dy -= dc->origin.y;
        local.shown = effective_clip(*dc);
        p = &local;
    }
    HGDIOBJ* table = p->table;
    UINT size = p->table_size;
    p->table = lpHandletable->objectHandle;
    p->table_size = nHandles;
    bool ok = play_record(*p, reinterpret_cast<const uint8_t*>(lpEnhMetaRecord), lpEnhMetaRecord->nSize);
    p->table = table;
    p->table_size = size;
    return ok ? TRUE : FALSE;
}
