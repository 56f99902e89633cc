// What the GDI files share: the object table (pens, brushes, fonts, regions and
// device contexts live in one table, so a handle of one kind never resolves as
// another), device-context state, transforms and the pixel writer.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <windows.h>
#include <winplat/emf_records.h>

#include "gdi/pixels.h"
#include "gdi/region.h"
#include "gdi/screen.h"
#include "kernel/handle_table.h"

typedef struct _cairo cairo_t;
typedef struct _cairo_surface cairo_surface_t;

namespace winplat::gdi {

// ---- Drawing mode ------------------------------------------------------------------

// Whether drawing follows a Windows GDI's pixel rules exactly, without grey edges
// (winplat::Antialias::None, from `[Display] Antialias=none` or set_antialias).
bool aliased_drawing();
// Forgets the mode, so that the next drawing reads the setting again (tests).
void drawing_mode_reset();

// ---- Affine transforms -----------------------------------------------------------

// Row-vector convention, as XFORM: x' = x*m11 + y*m21 + dx, y' = x*m12 + y*m22 + dy.
struct Affine {
    double m11 = 1, m12 = 0, m21 = 0, m22 = 1, dx = 0, dy = 0;

    void apply(double x, double y, double* ox, double* oy) const
    {
        *ox = x * m11 + y * m21 + dx;
        *oy = x * m12 + y * m22 + dy;
    }
    // The map that applies first, then second.
    static Affine then(const Affine& first, const Affine& second);
    bool invert(Affine* out) const;  // false when singular
    bool is_identity() const { return m11 == 1 && m12 == 0 && m21 == 0 && m22 == 1 && dx == 0 && dy == 0; }
    bool axis_aligned() const { return m12 == 0 && m21 == 0; }
};

Affine affine_from_xform(const XFORM& x);
XFORM xform_from_affine(const Affine& a);

// Nearest integer of a device coordinate, clamped so that later integer arithmetic
// (widths, Bresenham terms) never overflows whatever the caller passed.
int round_coord(double v);

// Device coordinates beyond this bound lie far outside every surface and every
// pen's reach; figures that go beyond it are cut down to it first, keeping their
// slopes, because neither integer arithmetic nor Cairo's fixed point holds them.
constexpr double kGuard = double(1 << 22);
bool beyond_guard(const double* xy, int count);
// Cuts a segment to the guard box; false when nothing of it is inside.
bool clip_segment_to_guard(double* x0, double* y0, double* x1, double* y1);
// Cuts a polygon to the guard box (Sutherland-Hodgman); xy holds x, y pairs.
std::vector<double> clip_polygon_to_guard(const double* xy, int count);

// ---- Objects ---------------------------------------------------------------------

struct PenObj {
    LOGPEN log{};  // also for extended pens: their basic style, width and colour
    // Made by ExtCreatePen: the whole style (type, style, end cap, join), the
    // brush and the dash lengths of PS_USERSTYLE.
    bool extended = false;
    DWORD ext_style = 0;
    DWORD ext_width = 0;
    LOGBRUSH brush{};
    std::vector<DWORD> user_style;
};

struct DecodedDib;  // dib.h

struct BrushObj {
    LOGBRUSH log{};
    // Pattern brushes: the tile, and whether it is monochrome (drawn in the DC's
    // text and background colours).
    std::shared_ptr<const DecodedDib> pattern;
    bool mono_pattern = false;
};

struct RealizedFont;  // fonts.cpp

struct FontObj {
    LOGFONTA log{};
    // Realizations of this font at the device heights (and resolutions) it was used
    // at; usually one.
    struct Use {
        long device_height;
        int dpi_y;
        std::shared_ptr<const RealizedFont> font;
        long device_width;  // lfWidth in device pixels; 0 for none
        bool aliased;       // realized for aliased drawing (whole-pixel glyphs)
    };
    std::vector<Use> realized;
};

struct RegionObj {
    Region rgn;  // device pixels
};

// An enhanced metafile: its bytes, the header checked (emf/metafile.cpp).
struct EnhMetaFileObj {
    std::vector<uint8_t> bytes;
};

// A Windows metafile: its bytes from the metafile header on, checked (wmf/metafile.cpp).
struct MetaFileObj {
    std::vector<uint8_t> bytes;
};

// Records the calls made on a metafile DC (emf/recorder.cpp).
class Recorder;
// A bitmap: its pixels live in an RGB24 image surface; a DIB section also has the
// bits its caller writes (see bitmaps.cpp for how the two are kept in step).
struct BitmapObj {
    std::shared_ptr<cairo_surface_t> surface;
    int width = 0;
    int height = 0;
    int bits_pixel = 32;   // 1 for monochrome bitmaps
    uint32_t dc = 0;       // the memory DC it is selected into
    // DIB sections only.
    std::vector<uint8_t> dib_info;        // header, masks and RGB colour table
    std::unique_ptr<uint8_t[]> dib_bits;  // the caller's bits
    size_t dib_size = 0;
    bool dib_shared = false;              // the surface is made on the bits themselves
    std::vector<uint8_t> dib_synced;      // the bits as last copied to or from the surface
};

struct PaletteObj {
    std::vector<PALETTEENTRY> entries;
};

// Everything SaveDC saves.
struct DcState {
    uint32_t pen = 0;    // handle values of the selected objects
    uint32_t brush = 0;
    uint32_t font = 0;
    COLORREF text_color = RGB(0, 0, 0);
    COLORREF bk_color = RGB(255, 255, 255);
    int bk_mode = OPAQUE;
    UINT text_align = TA_LEFT | TA_TOP;
    int map_mode = MM_TEXT;
    POINT window_org{0, 0};
    SIZE window_ext{1, 1};
    POINT viewport_org{0, 0};
    SIZE viewport_ext{1, 1};
    int graphics_mode = GM_COMPATIBLE;
    Affine world;        // world to page, only used under GM_ADVANCED
    POINT position{0, 0};  // current position, logical
    std::shared_ptr<const Region> clip;  // the DC's own clip, device pixels; none: no clip
    std::shared_ptr<const Region> meta;  // the meta region, device pixels; none: no meta region
    int rop2 = R2_COPYPEN;                // how pens and brushes combine with the pixels
    int poly_fill_mode = ALTERNATE;
    int arc_direction = AD_COUNTERCLOCKWISE;
    POINT brush_org{0, 0};                // device pixels
    float miter_limit = 10;
    // The path: open between BeginPath and EndPath, then closed until it is used.
    // Points are surface pixels, each with its PT_ type.
    enum class PathState { None, Open, Closed };
    PathState path_state = PathState::None;
    std::vector<double> path_xy;
    std::vector<BYTE> path_types;
    // Blits, palettes and text spacing.
    int stretch_mode = BLACKONWHITE;
    uint32_t palette = 0;     // handle value; 0 until one is selected: the default palette
    int char_extra = 0;       // logical units added after every character
    int break_extra = 0;      // SetTextJustification: logical units spread over the breaks
    int break_count = 0;
};

// A device: its raster (as a screen's) and its kind; printers add their sheet.
struct DeviceCaps : DisplayMetrics {
    int technology = DT_RASDISPLAY;
    // Pages of a printer: the whole sheet and where the printable area (width by
    // height) starts on it, in device pixels; 0 for devices without a sheet.
    int physical_width = 0;
    int physical_height = 0;
    int offset_x = 0;
    int offset_y = 0;
};

struct DeviceContext {
    cairo_surface_t* surface = nullptr;  // referenced while the DC lives
    cairo_t* cr = nullptr;
    bool raster = false;                 // an image surface whose pixels are written directly
    POINT origin{0, 0};                  // device (0, 0) in surface pixels
    RECT surface_clip{};                 // surface pixels
    HWND owner = 0;
    std::optional<DeviceCaps> own_caps;  // none: the screen's (display_metrics)
    DcState state;
    std::vector<DcState> saved;
    // Derived from state by update_transform: logical to surface pixels.
    Affine to_device;
    Affine from_device;  // inverse of to_device, for DPtoLP and clip boxes
    int style_phase = 0;  // position in the pen's dash pattern, carried along a path
    // Called with the DC's handle value just before it is freed, by devices that
    // keep state of their own (print jobs).
    void (*on_delete)(uint32_t value) = nullptr;
    // Set on DCs made by CreateEnhMetaFile; see "Metafile recording" below.
    std::shared_ptr<Recorder> recorder;
    struct ClipCache {
        std::shared_ptr<const Region> clip, meta;  // the state the cache was made from
        POINT origin{0, 0};
        RECT base{0, 0, 0, 0};
        bool valid = false;
        RECT box{0, 0, 0, 0};                   // what effective_clip answers
        std::shared_ptr<const Region> region;   // surface pixels; none when box is the whole clip
    };
    mutable ClipCache clip_cache;  // derived from the clip state by dc_clip
    uint32_t bitmap = 0;  // memory DCs: the selected bitmap's handle value; 0 for others
};

enum class ObjKind { Pen, Brush, Font, Region, Dc, EnhMetaFile, Bitmap, Palette, MetaFile };

struct GdiObject {
    bool stock = false;
    std::variant<PenObj, BrushObj, FontObj, RegionObj, DeviceContext, EnhMetaFileObj, BitmapObj, PaletteObj, MetaFileObj>
        data;

    ObjKind kind() const { return static_cast<ObjKind>(data.index()); }
};

// Values below 64 are never handles, so that (HBRUSH)(COLOR_x + 1) can be told apart.
using ObjectTable = HandleTable<GdiObject, 12, 64>;
ObjectTable& objects();

template <typename T>
T* lookup(uint32_t value)
{
    GdiObject* obj = objects().get(value);
    return obj ? std::get_if<T>(&obj->data) : nullptr;
}

template <typename H>
DeviceContext* get_dc(H hdc)
{
    return lookup<DeviceContext>(handle_value(hdc));
}

// Creates the stock objects on first use and answers their handle values.
uint32_t stock_object(int index);
bool is_stock(uint32_t value);

// The capabilities a DC reports: its own, or the screen's.
DeviceCaps dc_caps(const DeviceContext& dc);

// A DC on any Cairo surface; surface DCs and (later) printer DCs are made by it.
HDC create_dc(cairo_surface_t* surface, POINT origin, RECT clip, HWND owner, std::optional<DeviceCaps> caps);

// Points a DC at another surface (a printer's next document), keeping its state;
// false when the surface is not usable.
bool replace_dc_surface(DeviceContext& dc, cairo_surface_t* surface);

// ---- Mapping ---------------------------------------------------------------------

// Recomputes to_device and from_device from the DC state; every setter of mapping
// state calls it.
void update_transform(DeviceContext& dc);

// The device scale of one logical unit along x and y (lengths, always positive).
double logical_scale_x(const DeviceContext& dc);
double logical_scale_y(const DeviceContext& dc);

// ---- Clipping and pixels ---------------------------------------------------------

// The rectangle (surface pixels) all drawing is limited to; may be empty. It bounds
// the clip region: the surface clip, the DC's clip and its meta region together.
RECT effective_clip(const DeviceContext& dc);

// The DC's whole clip in surface pixels: its bounding box and, when that box is not
// all of it, the region itself.
const DeviceContext::ClipCache& dc_clip(const DeviceContext& dc);

// Combines the DC's clip with rgn (device pixels) by an RGN_ mode, a missing clip
// standing for the whole device; RGN_COPY with no region removes the clip. Answers
// the type of the resulting clip, or ERROR.
int combine_clip(DeviceContext& dc, const Region* rgn, int mode);

// The rows of the DC's clip (surface pixels), for building only the part of a
// shape that can show.
Region::Rows clip_rows(const DeviceContext& dc);

// Narrows Cairo's clip to the DC's clip region within r (surface pixels).
void clip_cairo_to_region(const DeviceContext& dc, cairo_t* cr, const RECT& r);

// Direct access to the pixels of a raster DC, limited to a clip rectangle and the
// DC's clip region. Flushes Cairo on creation and marks what it touched dirty when
// it goes away. Writes combine with the pixels by a raster operation (an R2_ code,
// R2_COPYPEN unless set).
class PixelWriter {
public:
    PixelWriter(DeviceContext& dc, RECT clip);
    ~PixelWriter();
    PixelWriter(const PixelWriter&) = delete;
    PixelWriter& operator=(const PixelWriter&) = delete;

    bool inside(int x, int y) const
    {
        return x >= clip_.left && x < clip_.right && y >= clip_.top && y < clip_.bottom &&
               (!region_ || region_->contains(x, y));
    }
    void set_rop(int rop2) { rop_ = rop2; }
    // Silently ignores points outside the clip.
    void set(int x, int y, COLORREF color)
    {
        if (!inside(x, y))
            return;
        uint32_t& px = reinterpret_cast<uint32_t*>(data_ + size_t(y) * stride_)[x];
        px = rop_ == R2_COPYPEN ? opaque_of(color) : apply_rop(rop_, opaque_of(color), px);
        touch(x, y);
    }
    // Sets n pixels of row y from x on, as set does; CLR_INVALID entries are left alone.
    void set_run(int x, int y, int n, const COLORREF* colors);
    void invert(int x, int y);                  // XOR with white
    void fill(RECT r, COLORREF color);          // r is clipped
    COLORREF get(int x, int y) const;           // CLR_INVALID outside the clip

private:
    void touch(int x, int y)
    {
        if (dirty_.left >= dirty_.right) {
            dirty_ = RECT{x, y, x + 1, y + 1};
            return;
        }
        dirty_.left = std::min<LONG>(dirty_.left, x);
        dirty_.top = std::min<LONG>(dirty_.top, y);
        dirty_.right = std::max<LONG>(dirty_.right, x + 1);
        dirty_.bottom = std::max<LONG>(dirty_.bottom, y + 1);
    }
    void touch_rect(const RECT& r);
    // The raster operation's result for pen (or brush) pixel p over destination d:
    // the operation's index is a truth table over the bits of p and d.
    static uint32_t apply_rop(int rop, uint32_t p, uint32_t d)
    {
        unsigned n = unsigned(rop - 1) & 15;
        uint32_t r = 0;
        if (n & 8)
            r |= p & d;
        if (n & 4)
            r |= p & ~d;
        if (n & 2)
            r |= ~p & d;
        if (n & 1)
            r |= ~p & ~d;
        return 0xFF000000u | (r & 0x00FFFFFFu);
    }
    void fill_rows(const RECT& r, COLORREF color);

    DeviceContext& dc_;
    RECT clip_;
    std::shared_ptr<const Region> region_;  // the DC's clip region, when it is not a rectangle
    int rop_ = R2_COPYPEN;
    unsigned char* data_ = nullptr;
    int stride_ = 0;
    RECT dirty_{0, 0, 0, 0};
};

// A rectangle with left <= right and top <= bottom.
RECT normalized(RECT r);
RECT intersect(const RECT& a, const RECT& b);
bool is_empty(const RECT& r);

// A COLORREF as Cairo source components (palette flags dropped).
void set_source_color(cairo_t* cr, COLORREF color);
COLORREF plain_color(COLORREF color);

// Fills a polygon of surface points with Cairo, unantialiased, clipped to clip
// (surface pixels) or, without one, to the DC's effective clip.
void fill_polygon(DeviceContext& dc, const double* xy, int count, COLORREF color, const RECT* clip = nullptr);

// Saves the Cairo context and clips it to clip or to the DC's effective clip; pair
// with cairo_restore.
void begin_cairo(DeviceContext& dc, const RECT* clip = nullptr);

// ---- Pens ------------------------------------------------------------------------

// Strokes a path of surface points with the DC's pen. Pens one device pixel wide set
// the pixels Bresenham sets, each segment leaving out its end point (so a closed
// path sets every corner once); wider pens go through Cairo with round caps and
// joins. closed adds the segment back to the first point.
void stroke_device_path(DeviceContext& dc, const double* xy, int count, bool closed);

// The pixels a Windows GDI sets for a wide round pen along a path of surface points
// under aliased drawing: each segment a band of whole pixels, a disc at every point.
Region gdi_wide_stroke(const DeviceContext& dc, const double* xy, int count, bool closed, int width);

// Whether the DC's pen is one gdi_wide_stroke draws: solid, round at ends and joins.
bool gdi_wide_pen(const DeviceContext& dc);

// The pen's width in device pixels (0 for PS_NULL); 1 means a one-pixel pen.
int pen_device_width(const DeviceContext& dc);

// Sets cap, join, miter limit and dashes of the DC's pen on a Cairo stroke width
// pixels wide: extended geometric pens as they were made, other pens round.
void set_wide_pen_style(const DeviceContext& dc, cairo_t* cr, double width);

// The on, off, ... pixel lengths of a one-pixel extended pen with a pattern of its
// own (PS_USERSTYLE, PS_ALTERNATE); false for every other pen.
bool cosmetic_user_pattern(const DeviceContext& dc, std::vector<int>* lengths);

// The EXTLOGPEN of an extended pen with its style entries, as GetObject copies it.
std::vector<unsigned char> ext_pen_bytes(const PenObj& pen);

// ---- Brushes -----------------------------------------------------------------------

// The colour a brush value paints with; false for a null brush or an invalid handle.
// Accepts the system colour values (COLOR_x + 1) that class brushes use.
bool brush_color(uint32_t brush_value, COLORREF* color);

// Fills a logical rectangle with a colour: axis-aligned transforms fill device pixels
// exactly (right and bottom edges excluded); others fill the transformed polygon.
void fill_logical_rect(DeviceContext& dc, RECT r, COLORREF color);

// A brush made ready to paint on one DC: one colour, or a tile repeated from the
// DC's brush origin (device pixels).
struct RealizedBrush {
    enum class Kind { None, Solid, Tile };
    Kind kind = Kind::None;
    COLORREF color = 0;
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;  // width * height, row by row; CLR_INVALID leaves the pixel alone
};

// Realizes one brush style; brushes.cpp keeps one row per style ({style, realizer})
// and pattern brushes plug in there with a row of their own.
using BrushRealizer = bool (*)(const DeviceContext& dc, const BrushObj& brush, RealizedBrush* out);
struct BrushStyleRow {
    UINT style;
    BrushRealizer realize;
};

// The brush value (a handle or a system colour index plus one) made ready for dc;
// false for an invalid value. A null brush realizes as Kind::None.
bool realize_brush(const DeviceContext& dc, uint32_t brush_value, RealizedBrush* out);

// The one entry point that fills a device area with a brush: area is in surface
// pixels; the DC's clip applies, and rop (an R2_ code) combines brush and pixels.
void paint_region(DeviceContext& dc, const Region& area, uint32_t brush_value, int rop);

// Fills polygons of surface points with a brush by the fill mode, through
// paint_region (raster DCs) or Cairo (others).
void paint_polygons(DeviceContext& dc, const double* xy, const int* counts, int polygon_count, int fill_mode,
                    uint32_t brush_value, int rop);

// ---- Figures and paths -------------------------------------------------------------

// Figures in surface pixels: counts[i] points each, closed or open.
struct Figures {
    std::vector<double> xy;
    std::vector<int> counts;
    std::vector<char> closed;

    void begin() { counts.push_back(0), closed.push_back(0); }
    void add(double x, double y)
    {
        xy.insert(xy.end(), {x, y});
        ++counts.back();
    }
    void close() { closed.back() = 1; }
    int points() const { return int(xy.size() / 2); }
};

// Appends the points of a cubic Bézier after its start p[0..1]; p holds four points.
// On a device of pixels the curve is halved as a Windows GDI halves it, to whole
// pixels within a pixel of the curve; elsewhere (printed and vector pages) it is cut
// into steps of about 1.5 device units.
void flatten_bezier(const DeviceContext& dc, const double* p, std::vector<double>* out);
// The same halving on four points of whole units (a Windows GDI's flattening
// on a device of pixels, with a unit for the pixel); appends the end points.
void flatten_bezier_units(const double* p, std::vector<double>* out);

// The device box (surface pixels) of a logical figure box under an axis-keeping
// transform: right and bottom edges left out, kept under GM_ADVANCED.
RECT figure_box(const DeviceContext& dc, const RECT& box);

// An ellipse as centre plus cos t * u + sin t * v, surface pixels.
struct EllipseFrame {
    double cx, cy, ux, uy, vx, vy;
    void at(double t, double* x, double* y) const
    {
        *x = cx + std::cos(t) * ux + std::sin(t) * vx;
        *y = cy + std::sin(t) * vy + std::cos(t) * uy;
    }
};

// The ellipse inscribed in a logical box: through the centres of the outermost
// pixels when the transform keeps the axes (the box's right and bottom edges left
// out, kept under GM_ADVANCED), the transformed ellipse otherwise.
EllipseFrame ellipse_frame(const DeviceContext& dc, RECT box);

// The pixels a Windows GDI covers with a round rectangle in the device box r (right
// and bottom edges left out) with corners ew x eh pixels (both at least 3; the
// box's own size for an ellipse): its one-pixel outline and all inside it. points,
// when not null, receives the outline as the ordered points its pen joins, and
// outline_pixels the outline's own pixels.
Region gdi_round_area(const RECT& r, int ew, int eh, std::vector<double>* points = nullptr,
                      Region* outline_pixels = nullptr);

// Appends the arc of the ellipse from the ray through (x0, y0) to the ray through
// (x1, y1), surface pixels, in the DC's arc direction (or counter-clockwise on the
// screen when ccw says so); equal rays give the whole ellipse.
void append_arc(const EllipseFrame& e, double x0, double y0, double x1, double y1, bool ccw, std::vector<double>* out);

// Whether a path is being recorded (between BeginPath and EndPath).
bool path_open(const DeviceContext& dc);
void path_move_to(DeviceContext& dc, double x, double y);
// Lines and Béziers continue the current figure, starting it at the current
// position when none is open.
void path_line_to(DeviceContext& dc, double x, double y);
void path_bezier_to(DeviceContext& dc, const double* three_points);
void path_close_figure(DeviceContext& dc);
void path_add_figures(DeviceContext& dc, const Figures& f);

// Adds the outlines of n placed glyphs to the open path, laid out as show_glyphs
// lays them out (text_paths.cpp).
struct TextDirection;
struct PlacedGlyph;
void path_add_text(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double x, double y,
                   const PlacedGlyph* glyphs, int n);
// Sets the font of cr for glyphs placed in dir: the realized font when upright,
// else its face turned along the baseline and by the glyphs' own turn (text.cpp).
void set_glyph_font(cairo_t* cr, const RealizedFont& font, const TextDirection& dir);

// Draws figures: filled with the brush by the fill mode when fill says so (all
// figures taken as closed), then outlined with the pen. While a path is open they
// go into the path instead.
void draw_figures(DeviceContext& dc, const Figures& f, bool fill);

// The current position in surface pixels.
void current_device_position(const DeviceContext& dc, double* x, double* y);

// ---- Fonts -----------------------------------------------------------------------

struct RealizedFont {
    std::string family;        // the installed family drawn with
    std::string file;
    int ppem = 0;              // pixels per em
    double x_scale = 1;        // glyphs stretched across to the LOGFONT's width
    TEXTMETRICA tm{};          // device pixels
    int advance[256] = {};     // hinted advances in pixels, per ANSI character
    unsigned glyph[256] = {};  // glyph indices, per ANSI character
    int underline_position = 1;  // pixels below the baseline
    int underline_thickness = 1;
    int strikeout_position = 3;  // pixels above the baseline
    void* cairo_face = nullptr;    // cairo_font_face_t*
    void* scaled_font = nullptr;   // cairo_scaled_font_t* at ppem, unrotated
    void* ft_face = nullptr;       // FT_Face, for glyphs by code point
    // Glyphs and advances beyond the ANSI tables, found on first use (text_wide.cpp).
    mutable std::map<uint32_t, unsigned> wide_glyph;
    mutable std::map<unsigned, int> glyph_advance;
    ~RealizedFont();
};

// The font selected into a DC, realized at the DC's scale.
const RealizedFont& dc_font(DeviceContext& dc);

// Width in device pixels of n ANSI characters.
int text_width(const RealizedFont& font, const char* text, int n);

// The direction text runs in on the device: upright, or turned (and scaled back
// to unit length) by the world transform under GM_ADVANCED.
struct TextDirection {
    bool upright = true;
    double bx = 1, by = 0;  // unit step along the baseline, surface pixels
    double dx = 0, dy = 1;  // unit step from the baseline downwards
    double glyph_turn = 0;  // radians the glyphs turn from the baseline, counter-clockwise on the device
};
TextDirection text_direction(const DeviceContext& dc);

// A glyph of a run and its origin, in pixels along the baseline and up from it,
// counted from the run's start.
struct PlacedGlyph {
    unsigned glyph;
    double along;
    double up;
};

// Draws glyphs of a run whose baseline starts at (x, y), surface pixels, in colour,
// clipped to clip; glyph 0 (none) and glyphs far outside the clip are left out.
void show_glyphs(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double x, double y,
                 const PlacedGlyph* glyphs, int n, COLORREF color, RECT clip);

// paint_run for placed glyphs.
void paint_glyph_run(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double bx, double by,
                     const PlacedGlyph* glyphs, int n, long width, RECT clip);

// The glyph of a Unicode code point and the hinted advance of a glyph, in pixels.
unsigned glyph_of_code_point(const RealizedFont& font, uint32_t code_point);
int advance_of_glyph(const RealizedFont& font, unsigned glyph);

// Paints a run of text whose baseline starts at (bx, by), surface pixels: the cell
// background when the background mode is OPAQUE, the glyphs in the text colour, and
// the font's underline and strike-out; width is the run's advance in pixels.
void paint_run(DeviceContext& dc, const RealizedFont& font, const TextDirection& dir, double bx, double by,
               const char* text, int n, const int* advances, long width, RECT clip);

// A bar along the baseline direction from (x, y) for length pixels, thickness pixels
// thick below that line: underlines, strike-outs and prefix underlines.
void draw_text_bar(DeviceContext& dc, const TextDirection& dir, double x, double y, double length,
                   int thickness, COLORREF color, RECT clip);

// ---- Metafile recording ------------------------------------------------------------

// One mechanism records every call made on a metafile DC: the DC carries a
// recorder, and each public GDI call that a metafile keeps begins with
// `if (dc->recorder) record_...(*dc, ...)`, before it changes anything. The recorder
// appends the call's record (objects get their creation record on first
// selection) and widens the picture's bounds through the DC's current mapping;
// the call then goes on as on any DC (a metafile DC draws on an empty surface), so
// the DC's own state follows the program's calls and later records see it.
//
// Every record's fixed part is written through its layout (winplat/emf_records.h),
// the one the player reads.
size_t record_begin(DeviceContext& dc, DWORD type);
ByteWriter& record_writer(DeviceContext& dc);
void record_end(DeviceContext& dc, size_t at);
// A record of a layout's fields and nothing after them; one of no fields.
template <emr::Layout T>
void record_fields(DeviceContext& dc, DWORD type, const T& fields)
{
    size_t at = record_begin(dc, type);
    emr::write(record_writer(dc), fields);
    record_end(dc, at);
}
inline void record_fields(DeviceContext& dc, DWORD type) { record_end(dc, record_begin(dc, type)); }
inline emr::Rect emr_rect(const RECT& r) { return emr::Rect{r.left, r.top, r.right, r.bottom}; }
inline emr::Xform emr_xform(const XFORM& x) { return emr::Xform{x.eM11, x.eM12, x.eM21, x.eM22, x.eDx, x.eDy}; }
// Widens the picture's bounds by a figure's logical box, which leaves out its
// right and bottom edges as a rectangle does.
void record_box_bounds(DeviceContext& dc, const RECT& box);
// A figure's record: its fields, then its box widens the bounds.
template <emr::Layout T>
void record_box(DeviceContext& dc, DWORD type, const RECT& box, const T& fields)
{
    record_fields(dc, type, fields);
    record_box_bounds(dc, box);
}
void record_points(DeviceContext& dc, DWORD type, const POINT* points, int count);
void record_poly_counts(DeviceContext& dc, DWORD type, const POINT* points, const DWORD* counts, DWORD figures);
void record_poly_draw(DeviceContext& dc, const POINT* points, const BYTE* types, int count);
// Widens the picture's bounds by a logical box (for records without one).
void record_widen(DeviceContext& dc, const RECT& box);
// A path's fill or stroke: bounds of the path, then nothing else.
void record_path_use(DeviceContext& dc, DWORD type);
// FILLRGN, FRAMERGN, INVERTRGN, PAINTRGN: the region (logical units) and the brush.
void record_region(DeviceContext& dc, DWORD type, uint32_t region, uint32_t brush, int w, int h);
void record_line_to(DeviceContext& dc, int x, int y);
void record_pixel(DeviceContext& dc, int x, int y, COLORREF color);
void record_select(DeviceContext& dc, uint32_t value);
void record_clip_region(DeviceContext& dc, uint32_t region, int mode);
void record_text_a(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const char* text, UINT count,
                   const INT* dx);
void record_text_w(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const WCHAR* text, UINT count,
                   const INT* dx);
// The source side of a recorded blit: its pixels (nullptr for none), which go into
// the record as a 32-bit DIB, the source DC's transform to them, its background
// colour, and a monochrome mask (nullptr for none) with its corner.
struct BlitSource;
struct RecordedSource {
    const BlitSource* pixels = nullptr;
    Affine xform;
    COLORREF bk = 0;
    const BlitSource* mask = nullptr;
    int mask_x = 0, mask_y = 0;
};
// STRETCHBLT, ALPHABLEND, TRANSPARENTBLT (op: the raster operation, blend function
// or transparent colour); MASKBLT when there is a mask.
void record_blit(DeviceContext& dc, DWORD type, int x, int y, int w, int h, DWORD op, const RecordedSource& from,
                 int xs, int ys, int ws, int hs);
void record_plg_blt(DeviceContext& dc, const POINT* corners, const RecordedSource& from, int xs, int ys, int w, int h);
void record_stretch_dibits(DeviceContext& dc, int x, int y, int w, int h, int xs, int ys, int ws, int hs,
                           const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
void record_set_dibits(DeviceContext& dc, int x, int y, DWORD w, DWORD h, int xs, int ys, UINT start, UINT lines,
                       const void* bits, const BITMAPINFO* info, UINT usage);
// An object went away: every recorder that holds it records its deletion.
void record_deleted(uint32_t value);

// The DC when it is a metafile DC; for hooks in calls that take no DC yet.
template <typename H>
DeviceContext* recording_dc(H hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc && dc->recorder ? dc : nullptr;
}

// Number of live non-stock objects and DCs (tests look for leaks with it).
size_t live_object_count();

}  // namespace winplat::gdi
