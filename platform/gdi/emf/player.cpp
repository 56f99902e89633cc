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

#include "gdi/emf/emf_internal.h"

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
    HRGN initial_clip = 0;       // the destination's clip before playback, device pixels; 0: none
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

// Reads n 32-bit integers from offset 8 on.
template <size_t N>
bool ints(const Record& rec, std::array<int32_t, N>* out, size_t from = 8)
{
    for (size_t i = 0; i < N; ++i)
        if (!rec.r.i32_at(from + 4 * i, &(*out)[i]))
            return false;
    return true;
}

bool play_nothing(Player&, const Record&) { return true; }

// -- mapping --

bool play_set_map_mode(Player& p, const Record& rec)
{
    std::array<int32_t, 1> v;
    if (!ints(rec, &v) || v[0] < MM_TEXT || v[0] > MM_ANISOTROPIC)
        return false;
    if (v[0] == MM_ISOTROPIC && p.map.map_mode != MM_ISOTROPIC)
        set_fixed_extents(p, MM_LOMETRIC);
    p.map.map_mode = v[0];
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
    std::array<int32_t, 2> v;
    return ints(rec, &v) && store_extent(p, ext, v[0], v[1]);
}

bool play_window_ext(Player& p, const Record& rec) { return set_extent(p, rec, &p.map.window_ext); }
bool play_viewport_ext(Player& p, const Record& rec) { return set_extent(p, rec, &p.map.viewport_ext); }

bool set_origin(Player& p, const Record& rec, POINT* org)
{
    std::array<int32_t, 2> v;
    if (!ints(rec, &v))
        return false;
    *org = POINT{v[0], v[1]};
    apply_transform(p);
    return true;
}

bool play_window_org(Player& p, const Record& rec) { return set_origin(p, rec, &p.map.window_org); }
bool play_viewport_org(Player& p, const Record& rec) { return set_origin(p, rec, &p.map.viewport_org); }

bool scale_extent(Player& p, const Record& rec, SIZE* ext)
{
    std::array<int32_t, 4> v;  // x numerator, x denominator, y numerator, y denominator
    if (!ints(rec, &v) || v[1] == 0 || v[3] == 0)
        return false;
    return store_extent(p, ext, (long long)ext->cx * v[0] / v[1], (long long)ext->cy * v[2] / v[3]);
}

bool play_scale_window(Player& p, const Record& rec) { return scale_extent(p, rec, &p.map.window_ext); }
bool play_scale_viewport(Player& p, const Record& rec) { return scale_extent(p, rec, &p.map.viewport_ext); }

bool read_xform(const Record& rec, Affine* out)
{
    float f[6];
    for (int i = 0; i < 6; ++i)
        if (!rec.r.f32_at(8 + 4 * size_t(i), &f[i]) || !std::isfinite(f[i]))
            return false;
    *out = Affine{f[0], f[1], f[2], f[3], f[4], f[5]};
    return true;
}

bool play_set_world(Player& p, const Record& rec)
{
    Affine a;
    if (!read_xform(rec, &a))
        return false;
    p.map.world = a;
    apply_transform(p);
    return true;
}

bool play_modify_world(Player& p, const Record& rec)
{
    Affine a;
    uint32_t mode;
    if (!read_xform(rec, &a) || !rec.r.u32_at(32, &mode))
        return false;
    switch (mode) {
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
    std::array<int32_t, 1> v;
    // Metafiles count back from the latest save.
    if (!ints(rec, &v) || v[0] >= 0 || size_t(-(long long)v[0]) > p.saved.size())
        return false;
    if (!RestoreDC(p.hdc, v[0]))
        return false;
    p.map = p.saved[p.saved.size() - size_t(-(long long)v[0])];
    p.saved.resize(p.saved.size() - size_t(-(long long)v[0]));
    apply_transform(p);
    return true;
}

// -- attributes --

bool play_text_color(Player& p, const Record& rec)
{
    std::array<int32_t, 1> v;
    return ints(rec, &v) && SetTextColor(p.hdc, COLORREF(v[0])) != CLR_INVALID;
}

bool play_bk_color(Player& p, const Record& rec)
{
    std::array<int32_t, 1> v;
    return ints(rec, &v) && SetBkColor(p.hdc, COLORREF(v[0])) != CLR_INVALID;
}

bool play_bk_mode(Player& p, const Record& rec)
{
    std::array<int32_t, 1> v;
    return ints(rec, &v) && SetBkMode(p.hdc, v[0]) != 0;
}

bool play_text_align(Player& p, const Record& rec)
{
    std::array<int32_t, 1> v;
    return ints(rec, &v) && SetTextAlign(p.hdc, UINT(v[0])) != GDI_ERROR;
}

// -- objects --

// The table slot a record names for a new object: 1 .. nHandles-1 (0 is the metafile).
bool new_slot(Player& p, const Record& rec, uint32_t* index)
{
    if (!rec.r.u32_at(8, index) || *index == 0 || *index >= p.table_size)
        return false;
    if (HGDIOBJ old = p.table[*index]; old && !DeleteObject(old))
        p.doomed.push_back(old);
    p.table[*index] = 0;
    return true;
}

bool keep_object(Player& p, uint32_t index, HGDIOBJ obj)
{
    p.table[index] = obj;
    return obj != 0;
}

bool play_create_pen(Player& p, const Record& rec)
{
    uint32_t index;
    std::array<int32_t, 4> v;  // style, width x, width y, colour
    if (!ints(rec, &v, 12) || !new_slot(p, rec, &index))
        return false;
    LOGPEN lp{UINT(v[0]), POINT{v[1], v[2]}, COLORREF(v[3])};
    return keep_object(p, index, CreatePenIndirect(&lp));
}

bool play_create_brush(Player& p, const Record& rec)
{
    uint32_t index;
    std::array<int32_t, 3> v;  // style, colour, hatch
    if (!ints(rec, &v, 12) || !new_slot(p, rec, &index))
        return false;
    LOGBRUSH lb{UINT(v[0]), COLORREF(v[1]), ULONG_PTR(uint32_t(v[2]))};
    return keep_object(p, index, CreateBrushIndirect(&lb));
}

bool play_create_font(Player& p, const Record& rec)
{
    uint32_t index;
    std::array<int32_t, 5> v;  // height, width, escapement, orientation, weight
    const uint8_t* bytes;
    const uint8_t* face;
    if (!ints(rec, &v, 12) || !rec.r.bytes_at(32, 8, &bytes) || !rec.r.bytes_at(40, 2 * LF_FACESIZE, &face) ||
        !new_slot(p, rec, &index))
        return false;
    LOGFONTA lf{};
    lf.lfHeight = v[0];
    lf.lfWidth = v[1];
    lf.lfEscapement = v[2];
    lf.lfOrientation = v[3];
    lf.lfWeight = v[4];
    lf.lfItalic = bytes[0];
    lf.lfUnderline = bytes[1];
    lf.lfStrikeOut = bytes[2];
    lf.lfCharSet = bytes[3];
    lf.lfOutPrecision = bytes[4];
    lf.lfClipPrecision = bytes[5];
    lf.lfQuality = bytes[6];
    lf.lfPitchAndFamily = bytes[7];
    char16_t name[LF_FACESIZE];
    for (int i = 0; i < LF_FACESIZE; ++i)
        name[i] = char16_t(face[2 * i] | (face[2 * i + 1] << 8));
    name[LF_FACESIZE - 1] = 0;
    std::string ansi = ansi_from_wide(name, -1);
    std::memcpy(lf.lfFaceName, ansi.c_str(), ansi.size() + 1);
    return keep_object(p, index, CreateFontIndirectA(&lf));
}

bool play_select_object(Player& p, const Record& rec)
{
    uint32_t index;
    if (!rec.r.u32_at(8, &index))
        return false;
    HGDIOBJ obj;
    if (index & ENHMETA_STOCK_OBJECT)
        obj = GetStockObject(int(index & ~ENHMETA_STOCK_OBJECT));
    else
        obj = index < p.table_size ? p.table[index] : 0;
    return obj && SelectObject(p.hdc, obj) != 0;
}

bool play_delete_object(Player& p, const Record& rec)
{
    uint32_t index;
    if (!rec.r.u32_at(8, &index) || index == 0 || index >= p.table_size || !p.table[index])
        return false;
    if (!DeleteObject(p.table[index]))
        p.doomed.push_back(p.table[index]);
    p.table[index] = 0;
    return true;
}

// -- lines and figures --

bool play_move_to(Player& p, const Record& rec)
{
    std::array<int32_t, 2> v;
    return ints(rec, &v) && MoveToEx(p.hdc, v[0], v[1], nullptr);
}

bool play_line_to(Player& p, const Record& rec)
{
    std::array<int32_t, 2> v;
    return ints(rec, &v) && LineTo(p.hdc, v[0], v[1]);
}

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

// Records of bounds, a count and the points.
bool points_record(Player& p, const Record& rec, bool wide)
{
    uint32_t count;
    return rec.r.u32_at(24, &count) && read_points(p, rec, 28, count, wide);
}

bool play_polyline(Player& p, const Record& rec)
{
    bool wide = rec.type == EMR_POLYLINE;
    return points_record(p, rec, wide) && Polyline(p.hdc, p.points.data(), int(p.points.size()));
}

bool play_polyline_to(Player& p, const Record& rec)
{
    if (!points_record(p, rec, rec.type == EMR_POLYLINETO))
        return false;
    for (const POINT& pt : p.points)
        if (!LineTo(p.hdc, pt.x, pt.y))
            return false;
    return true;
}

bool play_polypolyline(Player& p, const Record& rec)
{
    bool wide = rec.type == EMR_POLYPOLYLINE;
    uint32_t polys, total;
    const uint8_t* counts;
    if (!rec.r.u32_at(24, &polys) || !rec.r.u32_at(28, &total) || !rec.r.array_at(32, polys, 4, &counts) ||
        !read_points(p, rec, 32 + size_t(polys) * 4, total, wide))
        return false;
    ByteReader cr(counts, size_t(polys) * 4);
    size_t at = 0;
    bool ok = true;
    for (uint32_t i = 0; i < polys; ++i) {
        uint32_t n = 0;
        cr.u32(&n);
        if (n > total - at)
            return false;
        ok = Polyline(p.hdc, p.points.data() + at, int(n)) && ok;
        at += n;
    }
    return ok;
}

bool play_rectangle(Player& p, const Record& rec)
{
    std::array<int32_t, 4> v;
    return ints(rec, &v) && Rectangle(p.hdc, v[0], v[1], v[2], v[3]);
}

bool play_set_pixel(Player& p, const Record& rec)
{
    std::array<int32_t, 3> v;
    return ints(rec, &v) && SetPixel(p.hdc, v[0], v[1], COLORREF(v[2])) != CLR_INVALID;
}

// -- clipping --

bool play_intersect_clip(Player& p, const Record& rec)
{
    std::array<int32_t, 4> v;
    return ints(rec, &v) && IntersectClipRect(p.hdc, v[0], v[1], v[2], v[3]) != ERROR;
}

// EXTSELECTCLIPRGN: the region's rectangles are in reference-device pixels.
bool play_select_clip_region(Player& p, const Record& rec)
{
    constexpr uint32_t kCopy = 5, kAnd = 1;
    uint32_t data_size, mode;
    if (!rec.r.u32_at(8, &data_size) || !rec.r.u32_at(12, &mode))
        return false;
    if (mode == kCopy && data_size == 0)
        return SelectClipRgn(p.hdc, p.initial_clip) != ERROR;
    uint32_t header_size, count;
    int32_t box[4];
    // One rectangle is all a region of this platform holds.
    if (!rec.r.has(16, data_size) || !rec.r.u32_at(16, &header_size) || !rec.r.u32_at(24, &count) ||
        header_size != 32 || count != 1 || data_size < 48)
        return false;
    for (int i = 0; i < 4; ++i)
        rec.r.i32_at(16 + 32 + 4 * size_t(i), &box[i]);
    if (mode != kCopy && mode != kAnd)
        return false;
    double x0, y0, x1, y1;
    p.placement.apply(box[0], box[1], &x0, &y0);
    p.placement.apply(box[2], box[3], &x1, &y1);
    RECT r = normalized(RECT{round_coord(x0), round_coord(y0), round_coord(x1), round_coord(y1)});
    if (p.initial_clip) {
        RECT c;
        GetRgnBox(p.initial_clip, &c);
        r = intersect(r, c);
    }
    if (mode == kAnd) {
        DeviceContext* dc = get_dc(p.hdc);
        if (dc && dc->state.has_clip)
            r = intersect(r, dc->state.clip);
    }
    HRGN rgn = CreateRectRgnIndirect(&r);
    bool ok = SelectClipRgn(p.hdc, rgn) != ERROR;
    DeleteObject(rgn);
    return ok;
}

// -- text --

// The EMRTEXT at offset: reference point, characters, options, rectangle, advances;
// plays it with the characters as given (8-bit) or converted (16-bit).
bool play_emr_text(Player& p, const Record& rec, size_t at, bool wide)
{
    int32_t x, y, rc[4];
    uint32_t count, off_string, options, off_dx;
    if (!rec.r.i32_at(at, &x) || !rec.r.i32_at(at + 4, &y) || !rec.r.u32_at(at + 8, &count) ||
        !rec.r.u32_at(at + 12, &off_string) || !rec.r.u32_at(at + 16, &options) || !rec.r.u32_at(at + 36, &off_dx))
        return false;
    for (int i = 0; i < 4; ++i)
        rec.r.i32_at(at + 20 + 4 * size_t(i), &rc[i]);
    const uint8_t* chars;
    if (count > INT_MAX || !rec.r.array_at(off_string, count, wide ? 2 : 1, &chars))
        return false;
    std::string text;
    if (wide) {
        std::u16string w(count, 0);
        for (uint32_t i = 0; i < count; ++i)
            w[i] = char16_t(chars[2 * i] | (chars[2 * i + 1] << 8));
        text = ansi_from_wide(w.data(), long(count));
    } else {
        text.assign(reinterpret_cast<const char*>(chars), count);
    }
    std::vector<INT> dx;
    if (off_dx != 0 && count != 0) {
        const uint8_t* raw;
        if (!rec.r.array_at(off_dx, count, 4, &raw))
            return false;
        dx.resize(count);
        std::memcpy(dx.data(), raw, size_t(count) * 4);
    }
    RECT r{rc[0], rc[1], rc[2], rc[3]};
    constexpr UINT kKnown = ETO_OPAQUE | ETO_CLIPPED;
    return ExtTextOutA(p.hdc, x, y, options & kKnown, (options & kKnown) ? &r : nullptr, text.data(), count,
                       dx.empty() ? nullptr : dx.data());
}

// EXTTEXTOUTA/W: bounds, graphics mode, two scales, then the text.
bool play_ext_text_out(Player& p, const Record& rec) { return play_emr_text(p, rec, 36, rec.type == EMR_EXTTEXTOUTW); }

bool play_poly_text_out(Player& p, const Record& rec)
{
    uint32_t strings;
    if (!rec.r.u32_at(36, &strings) || !rec.r.has(40, size_t(strings) * 40))
        return false;
    bool ok = true;
    for (uint32_t i = 0; i < strings; ++i)
        ok = play_emr_text(p, rec, 40 + size_t(i) * 40, rec.type == EMR_POLYTEXTOUTW) && ok;
    return ok;
}

bool play_small_text_out(Player& p, const Record& rec)
{
    constexpr uint32_t kNoRect = 0x100, kSmallChars = 0x200;
    int32_t x, y;
    uint32_t count, options;
    if (!rec.r.i32_at(8, &x) || !rec.r.i32_at(12, &y) || !rec.r.u32_at(16, &count) || !rec.r.u32_at(20, &options))
        return false;
    size_t at = 36;
    RECT r{};
    if (!(options & kNoRect)) {
        std::array<int32_t, 4> v;
        if (!ints(rec, &v, at))
            return false;
        r = RECT{v[0], v[1], v[2], v[3]};
        at += 16;
    }
    bool wide = !(options & kSmallChars);
    const uint8_t* chars;
    if (count > INT_MAX || !rec.r.array_at(at, count, wide ? 2 : 1, &chars))
        return false;
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t c = wide ? uint32_t(chars[2 * i] | (chars[2 * i + 1] << 8)) : chars[i];
        text += c < 256 ? char(c) : '?';
    }
    constexpr UINT kKnown = ETO_OPAQUE | ETO_CLIPPED;
    bool with_rect = !(options & kNoRect) && (options & kKnown);
    return ExtTextOutA(p.hdc, x, y, with_rect ? options & kKnown : 0, with_rect ? &r : nullptr, text.data(), count,
                       nullptr);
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
    {EMR_SETTEXTCOLOR, play_text_color},
    {EMR_SETBKCOLOR, play_bk_color},
    {EMR_SETBKMODE, play_bk_mode},
    {EMR_SETTEXTALIGN, play_text_align},
    {EMR_CREATEPEN, play_create_pen},
    {EMR_CREATEBRUSHINDIRECT, play_create_brush},
    {EMR_EXTCREATEFONTINDIRECTW, play_create_font},
    {EMR_SELECTOBJECT, play_select_object},
    {EMR_DELETEOBJECT, play_delete_object},
    {EMR_MOVETOEX, play_move_to},
    {EMR_LINETO, play_line_to},
    {EMR_POLYLINE, play_polyline},
    {EMR_POLYLINE16, play_polyline},
    {EMR_POLYLINETO, play_polyline_to},
    {EMR_POLYLINETO16, play_polyline_to},
    {EMR_POLYPOLYLINE, play_polypolyline},
    {EMR_POLYPOLYLINE16, play_polypolyline},
    {EMR_RECTANGLE, play_rectangle},
    {EMR_SETPIXELV, play_set_pixel},
    {EMR_INTERSECTCLIPRECT, play_intersect_clip},
    {EMR_EXTSELECTCLIPRGN, play_select_clip_region},
    {EMR_EXTTEXTOUTA, play_ext_text_out},
    {EMR_EXTTEXTOUTW, play_ext_text_out},
    {EMR_POLYTEXTOUTA, play_poly_text_out},
    {EMR_POLYTEXTOUTW, play_poly_text_out},
    {EMR_SMALLTEXTOUT, play_small_text_out},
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
    double sx = fr != fl ? (dest.right - dest.left) / (fr - fl) : 1;
    double sy = fb != ft ? (dest.bottom - dest.top) / (fb - ft) : 1;
    Affine frame{sx, 0, 0, sy, dest.left - fl * sx, dest.top - ft * sy};
    Affine device = dc->to_device;
    device.dx -= dc->origin.x;
    device.dy -= dc->origin.y;
    p.placement = Affine::then(frame, device);
    if (dc->state.has_clip)
        p.initial_clip = CreateRectRgnIndirect(&dc->state.clip);

    if (!SaveDC(hdc))
        return false;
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
    if (p.initial_clip)
        DeleteObject(p.initial_clip);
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
