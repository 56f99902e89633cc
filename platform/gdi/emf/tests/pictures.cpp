/*
 * Draws small GDI scenes onto whatever DC the caller passes, so one function can paint a canvas
 * directly or be recorded into a metafile. The scenes are reached through the kAll table, where a
 * caller loops up to kCount and calls draw with a DC. Scenes that create pens, brushes or fonts
 * take them out of the DC before deleting them. Mapping modes, colours, clips and the graphics
 * mode may stay changed, so each scene needs a fresh DC. The blending and mask scenes build their
 * sources with halves, which must be paired with free_halves.
 */
#include "gdi/emf/tests/pictures.h"

#include <cmath>

namespace winplat::testing::pictures {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A memory DC holding a 16 x 16 32-bit DIB section: left half one colour, right
// half another (0x00RRGGBB). free_halves releases it.
HDC halves(uint32_t left, uint32_t right, HBITMAP* bitmap)
{
    BITMAPINFO info{};
    // The negative height stores the top row first. At 32 bits a row is 64 bytes without padding,
    // so px[i] is column i % 16 of row i / 16.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 16, -16, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    *bitmap = CreateDIBSection(0, &info, DIB_RGB_COLORS, &bits, 0, 0);
    auto* px = static_cast<uint32_t*>(bits);
    // bits stays null if the section could not be created, and then nothing is written. Index 23
    // is column 7 of row 1 and takes left; index 24 is column 8 and takes right.
    for (int i = 0; px && i < 16 * 16; ++i)
        px[i] = i % 16 < 8 ? left : right;
    HDC mem = CreateCompatibleDC(0);
    SelectObject(mem, *bitmap);
    return mem;
}

void free_halves(HDC mem, HBITMAP bitmap)
{
    // The DC goes first because the bitmap is still selected into it, and a selected bitmap cannot
    // be deleted.
    DeleteDC(mem);
    DeleteObject(bitmap);
}

void fill(HDC dc, const RECT& r, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    // Without a pen, Rectangle fills one pixel less to the right and below, which the added 1
    // makes up for. For 8..40 in GM_COMPATIBLE the fill covers pixels 8 to 39; GM_ADVANCED takes
    // in pixel 40 as well.
    Rectangle(dc, r.left, r.top, r.right + 1, r.bottom + 1);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
}

}  // namespace

void lines(HDC dc)
{
    MoveToEx(dc, 5, 5, nullptr);
    // LineTo leaves out its end point, so (40, 20) stays unpainted.
    LineTo(dc, 40, 20);
    POINT pts[] = {{2, 60}, {30, 30}, {60, 58}, {62, 2}};
    Polyline(dc, pts, 4);
}

void filled_rectangle(HDC dc)
{
    HBRUSH red = CreateSolidBrush(kRed);
    HPEN blue = CreatePen(PS_SOLID, 1, kBlue);
    HGDIOBJ old_brush = SelectObject(dc, red);
    HGDIOBJ old_pen = SelectObject(dc, blue);
    Rectangle(dc, 10, 12, 40, 30);
    // The same brush without an outline shows how far a bare fill reaches: for 44..60 across, up
    // to pixel 59 in GM_ADVANCED and 58 in GM_COMPATIBLE.
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 44, 40, 60, 60);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    DeleteObject(blue);
}

void pens(HDC dc)
{
    // Seven pixels centred on y = 10 cover rows 7 to 13.
    HPEN wide = CreatePen(PS_SOLID, 7, kRed);
    // The width must stay 1, since CreatePen turns a wider dotted pen into a solid one.
    HPEN dotted = CreatePen(PS_DOT, 1, kBlue);
    HGDIOBJ old = SelectObject(dc, wide);
    MoveToEx(dc, 10, 10, nullptr);
    LineTo(dc, 50, 10);
    SelectObject(dc, dotted);
    MoveToEx(dc, 5, 40, nullptr);
    LineTo(dc, 60, 40);
    SelectObject(dc, old);
    DeleteObject(wide);
    DeleteObject(dotted);
}

void anisotropic(HDC dc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    // The extents count only once the mapping mode is set, as MM_TEXT ignores them. With the
    // origin at -10, x maps to (x + 10) * 0.64 and y to y * 0.32, so the rectangle 0..50 by 0..100
    // lands on 6.4..38.4 by 0..32.
    SetWindowExtEx(dc, 100, 200, nullptr);
    SetViewportExtEx(dc, 64, 64, nullptr);
    SetWindowOrgEx(dc, -10, 0, nullptr);
    Rectangle(dc, 0, 0, 50, 100);
    MoveToEx(dc, 0, 150, nullptr);
    LineTo(dc, 80, 190);
}

void rotated(HDC dc)
{
    // SetWorldTransform fails unless the DC is in the advanced mode.
    SetGraphicsMode(dc, GM_ADVANCED);
    double c = std::cos(kPi / 4), s = std::sin(kPi / 4);
    // Turns about (32, 32).
    XFORM x{FLOAT(c), FLOAT(s), FLOAT(-s), FLOAT(c), FLOAT(32 - 32 * c + 32 * s), FLOAT(32 - 32 * s - 32 * c)};
    // The square's corner (22, 22) moves to (32, 17.9) and (42, 42) to (32, 46.1), a diamond about
    // the same centre.
    SetWorldTransform(dc, &x);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    Rectangle(dc, 22, 22, 42, 42);
    SelectObject(dc, old);
    DeleteObject(red);
    // MWT_IDENTITY ignores the matrix argument, hence the null. Were the rotation still in force,
    // the pixel at (1, 1) would go to about (32, -12), outside the picture.
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetPixel(dc, 1, 1, kBlue);
}

void text(HDC dc)
{
    // A negative height asks for a character height of 12 units rather than a cell height.
    HFONT font = CreateFontA(-12, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, kBlue);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 2, 2, "Left", 4);
    SetTextAlign(dc, TA_CENTER | TA_BASELINE);
    TextOutA(dc, 32, 32, "Mid", 3);
    SetTextAlign(dc, TA_RIGHT | TA_BOTTOM);
    TextOutA(dc, 62, 62, "Right", 5);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetBkMode(dc, OPAQUE);
    SetBkColor(dc, RGB(255, 255, 0));
    RECT box{30, 40, 50, 50};
    INT dx[] = {8, 8, 8};
    // The text is made to overrun its box on two sides. It starts at y = 38, two rows above the
    // box, and three advances of 8 take it to x = 54, past the right edge at 50. ETO_CLIPPED must
    // cut both.
    ExtTextOutA(dc, 30, 38, ETO_OPAQUE | ETO_CLIPPED, &box, "WWW", 3, dx);
    SelectObject(dc, old);
    DeleteObject(font);
}

void clipping(HDC dc)
{
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    SaveDC(dc);
    IntersectClipRect(dc, 10, 10, 30, 50);
    Rectangle(dc, 0, 0, 64, 64);
    // A region selected in place of the narrower clip, then added to.
    HRGN rgn = CreateRectRgn(40, 5, 60, 20);
    // The DC takes a copy of the region, so rgn can be given new bounds and combined again without
    // touching the clip already set.
    SelectClipRgn(dc, rgn);
    SetRectRgn(rgn, 2, 56, 8, 62);
    ExtSelectClipRgn(dc, rgn, RGN_OR);
    Rectangle(dc, 0, 0, 64, 64);
    // This pops the latest SaveDC and brings back the clip from before it. The red brush was
    // selected before the save, so it stays in use for the last rectangle.
    RestoreDC(dc, -1);
    SelectClipRgn(dc, nullptr);
    DeleteObject(rgn);
    Rectangle(dc, 40, 40, 50, 50);
    SelectObject(dc, old);
    DeleteObject(red);
}

void saved_state(HDC dc)
{
    SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 2, 2, nullptr);
    SetViewportExtEx(dc, 1, 1, nullptr);
    HPEN red = CreatePen(PS_SOLID, 1, kRed);
    // The previous pen is not kept because RestoreDC selects it back. That is why the red pen is
    // deleted only after the restore.
    SelectObject(dc, red);
    // Two window units to one viewport unit halve everything: 10..100 lands on 5..50.
    Rectangle(dc, 10, 10, 100, 100);
    RestoreDC(dc, -1);
    DeleteObject(red);
    Rectangle(dc, 10, 10, 30, 30);
}

void figures(HDC dc)
{
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    POINT star[] = {{10, 2}, {16, 20}, {2, 8}, {18, 8}, {4, 20}};
    // The star's outline crosses itself. WINDING fills its centre, which ALTERNATE would leave
    // hollow.
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    POINT two[] = {{22, 2}, {30, 2}, {26, 10}, {22, 12}, {30, 12}, {26, 20}};
    // The six points are split into two triangles, so the counts must add up to the number of
    // points.
    INT counts[] = {3, 3};
    PolyPolygon(dc, two, counts, 2);
    Ellipse(dc, 34, 2, 50, 14);
    RoundRect(dc, 52, 2, 63, 14, 6, 6);
    // The last two points give directions from the ellipse's centre, not points on it. The arc
    // runs counterclockwise from the upper right to the lower left, and the chord closes it.
    Chord(dc, 2, 24, 20, 40, 20, 24, 2, 40);
    Pie(dc, 22, 24, 40, 40, 40, 32, 31, 24);
    Arc(dc, 42, 24, 62, 40, 62, 32, 42, 32);
    POINT curve[] = {{2, 44}, {10, 64}, {20, 30}, {30, 60}};
    // A Bezier takes one start point and three more for each curve, so 4 points make one curve.
    PolyBezier(dc, curve, 4);
    MoveToEx(dc, 40, 60, nullptr);
    // A line first joins the current position (40, 60) to the arc's start at (58, 52). The 270
    // degree counterclockwise sweep then ends at (50, 60).
    AngleArc(dc, 50, 52, 8, 0, 270);
    POINT draw[] = {{34, 44}, {38, 50}, {34, 56}};
    BYTE types[] = {PT_MOVETO, PT_LINETO, PT_LINETO | PT_CLOSEFIGURE};
    PolyDraw(dc, draw, types, 3);
    SelectObject(dc, old);
    DeleteObject(red);
}

void hatch_and_rop(HDC dc)
{
    HBRUSH hatch = CreateHatchBrush(HS_CROSS, kBlue);
    HGDIOBJ old = SelectObject(dc, hatch);
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 40, 40);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    // R2_NOT inverts what is on the surface and ignores the pen's colour, but a visible pen is
    // still needed, so the null pen was replaced first.
    SetROP2(dc, R2_NOT);
    MoveToEx(dc, 0, 50, nullptr);
    LineTo(dc, 64, 50);
    SetROP2(dc, R2_COPYPEN);
    SelectObject(dc, old);
    DeleteObject(hatch);
}

void paths_and_regions(HDC dc)
{
    HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
    HGDIOBJ old = SelectObject(dc, red);
    // Until EndPath, the calls add to the path instead of painting.
    BeginPath(dc);
    MoveToEx(dc, 4, 4, nullptr);
    LineTo(dc, 28, 4);
    LineTo(dc, 16, 28);
    CloseFigure(dc);
    EndPath(dc);
    StrokeAndFillPath(dc);
    HRGN rgn = CreateRectRgn(34, 4, 60, 28);
    FillRgn(dc, rgn, blue);
    FrameRgn(dc, rgn, red, 2, 2);
    HRGN small = CreateRectRgn(40, 10, 50, 20);
    // Blue (0, 0, 255) becomes yellow (255, 255, 0). The region was filled first so that there is
    // a colour to invert.
    InvertRgn(dc, small);
    SetRectRgn(small, 4, 34, 20, 60);
    PaintRgn(dc, small);
    ExcludeClipRect(dc, 30, 40, 40, 50);
    BeginPath(dc);
    Ellipse(dc, 24, 34, 60, 62);
    EndPath(dc);
    // RGN_AND keeps the hole cut just before: the clip becomes the ellipse without 30..40 by
    // 40..50. RGN_COPY would drop the hole.
    SelectClipPath(dc, RGN_AND);
    SelectObject(dc, blue);
    Rectangle(dc, 20, 30, 64, 64);
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(rgn);
    DeleteObject(small);
}

void ext_pens(HDC dc)
{
    LOGBRUSH red{BS_SOLID, kRed, 0};
    // The mitre join carries the corner at (50, 10) out to a point near (53, 7), and the flat caps
    // stop at the end points.
    HPEN flat = ExtCreatePen(PS_GEOMETRIC | PS_SOLID | PS_ENDCAP_FLAT | PS_JOIN_MITER, 6, &red, 0, nullptr);
    LOGBRUSH blue{BS_SOLID, kBlue, 0};
    // Three pixels on, two off: from x = 4 the line is blue at 4 to 6 and blank at 7 and 8.
    DWORD dashes[] = {3, 2};
    HPEN user = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &blue, 2, dashes);
    HGDIOBJ old = SelectObject(dc, flat);
    POINT corner[] = {{10, 10}, {50, 10}, {50, 40}};
    Polyline(dc, corner, 3);
    SelectObject(dc, user);
    MoveToEx(dc, 4, 56, nullptr);
    LineTo(dc, 60, 56);
    SelectObject(dc, old);
    DeleteObject(flat);
    DeleteObject(user);
}

void dib_bottom_up(HDC dc)
{
    // BITMAPINFO has room for one colour only, so the table of four is laid out behind the header
    // here. The header's colour count of 4 must match it, or a reader would expect 256 entries.
    // Entries are ordered blue, green, red.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[4];
    } info{{sizeof(BITMAPINFOHEADER), 4, 4, 1, 8, BI_RGB, 0, 0, 0, 4, 0},
           {{0, 0, 255, 0}, {0, 255, 0, 0}, {255, 0, 0, 0}, {0, 0, 0, 0}}};
    // Rows as stored: red, green, blue, then black ending in red.
    const BYTE bits[16] = {0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 0};
    const BITMAPINFO* bmi = reinterpret_cast<const BITMAPINFO*>(&info);
    // Each source pixel becomes 8 x 8. The first stored row lands lowest, at y 32 to 39.
    StretchDIBits(dc, 8, 8, 32, 32, 0, 0, 4, 4, bits, bmi, DIB_RGB_COLORS, SRCCOPY);
    // The same pixels at their own size, and a band of its upper two rows only.
    SetDIBitsToDevice(dc, 48, 4, 4, 4, 0, 0, 0, 4, bits, bmi, DIB_RGB_COLORS);
    SetDIBitsToDevice(dc, 48, 12, 4, 4, 0, 0, 2, 2, bits + 8, bmi, DIB_RGB_COLORS);
}

void dib_stretched(HDC dc)
{
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), 2, -2, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Top row red, green; bottom row blue, black; rows padded to 8 bytes.
    const BYTE bits[16] = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 0};
    SetStretchBltMode(dc, COLORONCOLOR);
    // Each source pixel covers 28 x 24, so the red one fills x 4 to 31 and y 4 to 27. COLORONCOLOR
    // keeps the edges between them hard.
    StretchDIBits(dc, 4, 4, 56, 48, 0, 0, 2, 2, bits, &info, DIB_RGB_COLORS, SRCCOPY);
}

void blends(HDC dc)
{
    fill(dc, RECT{8, 8, 40, 40}, kBlue);
    HBITMAP bm;
    HDC red = halves(0xFF0000, 0xFF0000, &bm);
    // The constant alpha of 128 alone sets the strength, as the last member 0 turns the source's
    // own alpha off. Red over blue gives 128 red and 127 blue.
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    AlphaBlend(dc, 16, 16, 16, 16, red, 0, 0, 16, 16, half);
    free_halves(red, bm);
    // Green is the transparent colour: the blue shows through the left half.
    fill(dc, RECT{40, 44, 63, 63}, kBlue);
    // Pixels are written as 0x00RRGGBB, but a COLORREF has red in the low byte. Green has the same
    // value in both.
    HDC green_red = halves(0x00FF00, 0xFF0000, &bm);
    TransparentBlt(dc, 44, 46, 16, 16, green_red, 0, 0, 16, 16, RGB(0, 255, 0));
    // A plain copy from a memory DC, and a pattern fill without a source.
    BitBlt(dc, 0, 44, 16, 16, green_red, 0, 0, SRCCOPY);
    PatBlt(dc, 20, 44, 8, 8, BLACKNESS);
    free_halves(green_red, bm);
}

void masks(HDC dc)
{
    HBITMAP bm;
    HDC red_blue = halves(0xFF0000, 0x0000FF, &bm);
    // The mask's top half white (the source is copied), its bottom half black (the
    // destination stays).
    BYTE rows[32] = {};
    // A one-bit row of 16 pixels takes 2 bytes, so 16 bytes of 0xFF are the mask's upper 8 rows.
    for (int i = 0; i < 16; ++i)
        rows[i] = 0xFF;
    HBITMAP mask = CreateBitmap(16, 16, 1, 1, rows);
    MaskBlt(dc, 4, 4, 16, 16, red_blue, 0, 0, mask, 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
    // PlgBlt takes the upper-left, upper-right and lower-left corners and works out the fourth,
    // here (56, 20).
    const POINT square[3] = {{40, 4}, {56, 4}, {40, 20}};
    PlgBlt(dc, square, red_blue, 0, 0, 16, 16, 0, 0, 0);
    // Turned a quarter: the source's rows run down, its columns to the left.
    const POINT turned[3] = {{56, 30}, {56, 46}, {40, 30}};
    // The mask turns with the source. Its white rows 0 to 7 land on x 48 to 55, and x 40 to 47
    // keep the destination.
    PlgBlt(dc, turned, red_blue, 0, 0, 16, 16, mask, 0, 0);
    DeleteObject(mask);
    free_halves(red_blue, bm);
}

void dib_pattern_brush(HDC dc)
{
    // The brush call expects the pixels directly behind the header, which this layout gives
    // without a gap.
    struct {
        BITMAPINFOHEADER h;
        uint32_t px[64];
    } packed{{sizeof(BITMAPINFOHEADER), 8, -8, 1, 32, BI_RGB, 0, 0, 0, 0, 0}, {}};
    // Red in the first two columns of the first four rows, white elsewhere.
    for (int i = 0; i < 64; ++i)
        packed.px[i] = i % 8 < 2 && i / 8 < 4 ? 0xFF0000 : 0xFFFFFF;
    HBRUSH brush = CreateDIBPatternBrushPt(&packed, DIB_RGB_COLORS);
    HGDIOBJ old_brush = SelectObject(dc, brush);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 0, 0, 49, 49);
    // A mono pattern draws in the text and background colours; a mono bitmap
    // copied by BitBlt does too.
    // The left half of the first two rows white, the rest black; rows of 16 bits.
    const BYTE rows[16] = {0xF0, 0, 0xF0, 0};
    HBITMAP mono = CreateBitmap(8, 8, 1, 1, rows);
    HBRUSH mono_brush = CreatePatternBrush(mono);
    SetTextColor(dc, kBlue);
    SetBkColor(dc, RGB(255, 255, 0));
    SelectObject(dc, mono_brush);
    Rectangle(dc, 48, 0, 65, 65);
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old_bitmap = SelectObject(mem, mono);
    BitBlt(dc, 0, 52, 8, 8, mem, 0, 0, SRCCOPY);
    // The bitmap is taken out of the memory DC so that it can be deleted below.
    SelectObject(mem, old_bitmap);
    DeleteDC(mem);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(brush);
    DeleteObject(mono_brush);
    DeleteObject(mono);
}

void wide_text(HDC dc)
{
    HFONT font = CreateFontA(-16, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetTextColor(dc, kBlue);
    SetBkColor(dc, RGB(255, 255, 0));
    RECT box{2, 2, 60, 22};
    // Characters beyond Latin-1, then glyph indexes.
    const WCHAR cyrillic[] = {0x0416, 0x0414, 0x042F};
    ExtTextOutW(dc, 4, 4, ETO_OPAQUE, &box, cyrillic, 3, nullptr);
    const WCHAR glyphs[] = {36, 37, 38};
    SetBkMode(dc, TRANSPARENT);
    // The values number glyphs within the selected font, so the shapes drawn depend on that font.
    ExtTextOutW(dc, 4, 40, ETO_GLYPH_INDEX, nullptr, glyphs, 3, nullptr);
    SelectObject(dc, old);
    DeleteObject(font);
}

// The header's extern declaration gives this const table external linkage; without it the table
// would be private to this source. A new scene needs a row here to be seen by those who loop over
// the table.
const Picture kAll[] = {
    {"lines", lines},
    {"filled_rectangle", filled_rectangle},
    {"pens", pens},
    {"anisotropic", anisotropic},
    {"rotated", rotated},
    {"text", text},
    {"clipping", clipping},
    {"saved_state", saved_state},
    {"figures", figures},
    {"hatch_and_rop", hatch_and_rop},
    {"paths_and_regions", paths_and_regions},
    {"ext_pens", ext_pens},
    {"dib_bottom_up", dib_bottom_up},
    {"dib_stretched", dib_stretched},
    {"blends", blends},
    {"masks", masks},
    {"dib_pattern_brush", dib_pattern_brush},
    {"wide_text", wide_text},
};
// The length can be worked out only here, where the array is complete. The header's declaration
// has no size.
const size_t kCount = sizeof kAll / sizeof kAll[0];

}  // namespace winplat::testing::pictures
