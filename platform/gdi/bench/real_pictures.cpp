/*
 * Draws four synthetic pictures with plain GDI calls and records them as enhanced metafiles.
 * record_real_picture opens a metafile DC sized from a table entry, runs that entry's draw
 * function on it and closes it into a handle. Each draw function seeds its own Random with a
 * constant, so the pictures don't depend on each other. Within one, an added or removed draw from
 * the generator shifts all later values.
 */
#include "gdi/bench/real_pictures.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace winplat::gdi::bench {

namespace {

// A small linear congruential generator: the same pictures on every run.
struct Random {
    uint32_t seed;
    // Returns 0 to range - 1; range must be above zero, as it is the divisor.
    int next(int range)
    {
        // Unsigned arithmetic wraps by definition. The shift drops the low bits, which repeat with
        // short periods in a generator modulo 2^32.
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % uint32_t(range));
    }
};

COLORREF palette_color(int i)
{
    static const COLORREF colors[] = {RGB(31, 119, 180), RGB(255, 127, 14), RGB(44, 160, 44),
                                      RGB(214, 39, 40),  RGB(148, 103, 189), RGB(140, 86, 75)};
    return colors[i % 6];
}

HFONT arial(int height, int escapement = 0)
{
    // A negative height asks for character height, not cell height. Escapement is in tenths of a
    // degree. The caller deletes the font.
    return CreateFontA(height, 0, escapement, escapement, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
}

}  // namespace

void chart(HDC dc)
{
    // Logical units: 10000 across, 7500 up, over 800 x 600 pixels.
    SetMapMode(dc, MM_ANISOTROPIC);
    // The negative extent turns y upward, and the origin below puts logical y 7500 at the top.
    // Point (800, 700) lands on pixel (64, 544). The map mode must come first, since fixed modes
    // ignore extents.
    SetWindowExtEx(dc, 10000, -7500, nullptr);
    SetViewportExtEx(dc, 800, 600, nullptr);
    SetWindowOrgEx(dc, 0, 7500, nullptr);
    SetBkMode(dc, TRANSPARENT);
    Random r{7};
    // Width 0 gives a one-pixel line whatever the mapping; the series pens' 20 units scale to 1.6
    // pixels.
    HPEN grid = CreatePen(PS_SOLID, 0, RGB(217, 217, 217));
    HGDIOBJ old_pen = SelectObject(dc, grid);
    for (int i = 0; i <= 20; ++i) {
        POINT h[] = {{800, 700 + i * 330}, {9800, 700 + i * 330}};
        POINT v[] = {{800 + i * 450, 700}, {800 + i * 450, 7300}};
        Polyline(dc, h, 2);
        Polyline(dc, v, 2);
    }
    for (int s = 0; s < 6; ++s) {
        HPEN pen = CreatePen(PS_SOLID, 20, palette_color(s));
        SelectObject(dc, pen);
        std::vector<POINT> pts;
        int y = 2000 + s * 700;
        for (int i = 0; i < 400; ++i) {
            // A random walk in steps of -120 to 120, held inside the grid's 700 to 7300.
            y = std::max(800, std::min(7200, y + r.next(241) - 120));
            // Dividing by 399 puts the last of the 400 points exactly on the grid's right edge,
            // 9800.
            pts.push_back(POINT{800 + i * 9000 / 399, y});
        }
        Polyline(dc, pts.data(), int(pts.size()));
        // The pen has to leave the DC before it can be deleted.
        SelectObject(dc, grid);
        DeleteObject(pen);
    }
    SelectObject(dc, old_pen);
    DeleteObject(grid);
    // Labels: a font made for every tenth, as chart programs write them.
    HFONT font = arial(-110);
    HGDIOBJ old_font = SelectObject(dc, font);
    char text[32];
    for (int i = 0; i < 3000; ++i) {
        if (i % 10 == 0) {
            HFONT next = arial(-100 - 10 * (i / 10 % 3));
            SelectObject(dc, next);
            DeleteObject(font);
            font = next;
        }
        SetTextColor(dc, palette_color(i));
        SetTextAlign(dc, i % 3 == 0 ? TA_CENTER | TA_TOP : TA_LEFT | TA_BASELINE);
        int n = std::snprintf(text, sizeof text, "%d.%02d", r.next(1000), r.next(100));
        WCHAR wide[32];
        // Copies the terminator too; the text is plain ASCII, so each char widens to one WCHAR.
        for (int k = 0; k <= n; ++k)
            wide[k] = WCHAR(text[k]);
        ExtTextOutW(dc, 800 + r.next(9000), 700 + r.next(6600), 0, nullptr, wide, UINT(n), nullptr);
    }
    // 900 is 90 degrees, so the title reads upward, centred on 4000, the middle of the grid's
    // height.
    HFONT title = arial(-160, 900);
    SelectObject(dc, title);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_CENTER | TA_BOTTOM);
    TextOutA(dc, 500, 4000, "Quarterly revenue (million)", 27);
    SelectObject(dc, old_font);
    DeleteObject(title);
    DeleteObject(font);
}

void diagram(HDC dc)
{
    Random r{11};
    // An 8 x 8 pattern of diagonal stripes, as a DIB pattern brush.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
        // DIB rows are padded to four bytes, so each 8-pixel row takes a whole uint32_t, with its
        // pixels in the low byte, first in memory on a little-endian machine.
        uint32_t rows[8];
    } pattern{{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 0, 0, 0, 2, 0},
              {{255, 255, 255, 0}, {200, 120, 40, 0}},
              {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}};
    // The call takes a packed DIB: header, colour table and rows must follow each other without
    // gaps.
    HBRUSH stripes = CreateDIBPatternBrushPt(&pattern, DIB_RGB_COLORS);
    HPEN outline = CreatePen(PS_SOLID, 2, RGB(40, 40, 90));
    HGDIOBJ old_pen = SelectObject(dc, outline);
    for (int i = 0; i < 300; ++i) {
        int x = r.next(740), y = r.next(540), w = 30 + r.next(60), h = 20 + r.next(40);
        // The saved state covers clip and brush. Restoring it keeps the clip rectangles from
        // shrinking into one another and takes the hatch out of the DC, so that it can be deleted.
        SaveDC(dc);
        IntersectClipRect(dc, x - 5, y - 5, x + w - 10, y + h + 5);
        HBRUSH hatch = CreateHatchBrush(i % 6, palette_color(i));
        SelectObject(dc, i % 2 ? stripes : hatch);
        BeginPath(dc);
        MoveToEx(dc, x, y + h / 2, nullptr);
        // Three Béziers of three points each, starting from the current position; the last ends
        // where the first began.
        POINT curve[] = {{x, y}, {x + w / 2, y - 10}, {x + w, y}, {x + w + 10, y + h / 2}, {x + w, y + h},
                         {x + w, y + h},   {x + w / 2, y + h + 10}, {x, y + h}, {x, y + h / 2}};
        PolyBezierTo(dc, curve, 9);
        CloseFigure(dc);
        EndPath(dc);
        StrokeAndFillPath(dc);
        RestoreDC(dc, -1);
        DeleteObject(hatch);
    }
    // Connectors with arrowheads.
    HBRUSH arrow = CreateSolidBrush(RGB(40, 40, 90));
    SelectObject(dc, arrow);
    for (int i = 0; i < 200; ++i) {
        int x0 = r.next(800), y0 = r.next(600), x1 = r.next(800), y1 = r.next(600);
        POINT line[] = {{x0, y0}, {x0, (y0 + y1) / 2}, {x1, (y0 + y1) / 2}, {x1, y1}};
        Polyline(dc, line, 4);
        // The last segment is vertical, so the head's base lies 8 pixels back along it: a line
        // going down to y 300 has its base at 292.
        int d = y1 > y0 ? -8 : 8;
        POINT head[] = {{x1, y1}, {x1 - 5, y1 + d}, {x1 + 5, y1 + d}};
        Polygon(dc, head, 3);
    }
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    SelectObject(dc, old_pen);
    DeleteObject(arrow);
    DeleteObject(outline);
    DeleteObject(stripes);
}

void clip_art(HDC dc)
{
    Random r{5};
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    HPEN edge = CreatePen(PS_SOLID, 1, RGB(30, 30, 30));
    HGDIOBJ old_brush = GetCurrentObject(dc, OBJ_BRUSH);
    std::vector<POINT> pts;
    for (int i = 0; i < 5000; ++i) {
        HBRUSH brush = CreateSolidBrush(RGB(r.next(256), r.next(256), r.next(256)));
        SelectObject(dc, brush);
        SelectObject(dc, i % 4 == 0 ? HGDIOBJ(edge) : GetStockObject(NULL_PEN));
        int cx = r.next(600), cy = r.next(600), radius = 4 + r.next(40), n = 3 + r.next(10);
        pts.clear();
        for (int k = 0; k < n; ++k) {
            double a = 2 * 3.14159265358979 * k / n;
            // Between half the radius and about the whole: radius 43 gives 21 to 42, which makes
            // the outline uneven.
            int rr = radius / 2 + r.next(radius / 2 + 1);
            pts.push_back(POINT{cx + int(rr * std::cos(a)), cy + int(rr * std::sin(a))});
        }
        SetPolyFillMode(dc, i % 2 ? WINDING : ALTERNATE);
        Polygon(dc, pts.data(), n);
        SelectObject(dc, old_brush);
        DeleteObject(brush);
    }
    SelectObject(dc, old_pen);
    DeleteObject(edge);
}

void bitmap_page(HDC dc)
{
    Random r{3};
    constexpr int kW = 120, kH = 90;
    BITMAPINFO info{};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), kW, kH, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
    // Rows are rounded up to four bytes; 120 pixels take 360, already a multiple. The pixel offset
    // below must use the same stride.
    std::vector<uint8_t> bits(size_t((kW * 3 + 3) / 4 * 4) * kH);
    HFONT font = arial(-12);
    HGDIOBJ old_font = SelectObject(dc, font);
    SetStretchBltMode(dc, COLORONCOLOR);
    for (int i = 0; i < 24; ++i) {
        // A photograph-like gradient with noise.
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                uint8_t* p = &bits[size_t(y) * ((kW * 3 + 3) / 4 * 4) + size_t(x) * 3];
                // Bytes go blue, green, red, and y 0 is the bottom row because the height is
                // positive. The mask wraps high sums, such as 483 to 227.
                p[0] = uint8_t((x * 2 + i * 10 + r.next(16)) & 0xFF);
                p[1] = uint8_t((y * 2 + i * 5 + r.next(16)) & 0xFF);
                p[2] = uint8_t((x + y + i * 20 + r.next(16)) & 0xFF);
            }
        int col = i % 4, row = i / 4;
        // Four columns by six rows: the last picture ends at (785, 955), leaving room for its
        // caption within 800 x 980.
        int x = 20 + col * 195, y = 20 + row * 160;
        StretchDIBits(dc, x, y, 180, 135, 0, 0, kW, kH, bits.data(), &info, DIB_RGB_COLORS, SRCCOPY);
        char caption[32];
        int n = std::snprintf(caption, sizeof caption, "Figure %d", i + 1);
        TextOutA(dc, x, y + 138, caption, n);
    }
    SelectObject(dc, old_font);
    DeleteObject(font);
}

// Order and names matter to users of the table: the PNG benchmark takes the clip art by index 2,
// and the playback benchmark uses the name to find the reference time and name the file.
const RealPicture kRealPictures[] = {
    {"chart", chart, 800, 600},
    {"diagram", diagram, 800, 600},
    {"clip_art", clip_art, 600, 600},
    {"bitmap_page", bitmap_page, 800, 980},
};
const size_t kRealPictureCount = sizeof kRealPictures / sizeof kRealPictures[0];

HENHMETAFILE record_real_picture(const RealPicture& p)
{
    // The frame is in hundredths of a millimetre, 2540 to the inch: 800 pixels at 96 dpi become
    // 21167.
    RECT frame{0, 0, LONG(std::lround(p.width * 2540.0 / 96)), LONG(std::lround(p.height * 2540.0 / 96))};
    HDC dc = CreateEnhMetaFileA(0, nullptr, &frame, nullptr);
    p.draw(dc);
    // Closing ends the DC; the caller owns the metafile and frees it with DeleteEnhMetaFile.
    return CloseEnhMetaFile(dc);
}

}  // namespace winplat::gdi::bench
