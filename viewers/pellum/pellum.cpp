// The bundled picture. Everything is drawn in MM_HIMETRIC, so one logical unit is
// 0.01 mm and the frame's top-left corner is the origin with the picture below it.
#include <cstdio>
#include <vector>

#include "pellum.h"

#include <cmath>

namespace {

// A rectangle of one colour without an outline.
void Fill(HDC hdc, int left, int top, int right, int bottom, COLORREF color)
{
    HBRUSH brush = CreateSolidBrush(color);
    HGDIOBJ old_brush = SelectObject(hdc, brush);
    HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(NULL_PEN));
    Rectangle(hdc, left, top, right, bottom);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    DeleteObject(brush);
}

// A gradient of rectangles from deep blue to pale yellow along the bottom.
void DrawGradient(HDC hdc)
{
    const int steps = 24;
    const int left = 600, right = PELLUM_WIDTH - 600, top = -6700, bottom = -7500;
    for (int i = 0; i < steps; ++i) {
        int r = 20 + (235 * i) / (steps - 1);
        int g = 40 + (200 * i) / (steps - 1);
        int b = 160 - (60 * i) / (steps - 1);
        Fill(hdc, left + (right - left) * i / steps, top, left + (right - left) * (i + 1) / steps, bottom,
             RGB(r, g, b));
    }
}

// A fan of lines in shades of green, from a point on the right.
void DrawFan(HDC hdc)
{
    const int cx = 9600, cy = -3800, radius = 1900;
    for (int i = 0; i <= 12; ++i) {
        double a = 3.14159 * i / 12;
        HPEN pen = CreatePen(PS_SOLID, 20, RGB(0, 90 + 12 * i, 40));
        HGDIOBJ old = SelectObject(hdc, pen);
        MoveToEx(hdc, cx, cy - 1500, NULL);
        LineTo(hdc, cx + static_cast<int>(radius * std::cos(a)), cy - 1500 + static_cast<int>(radius * std::sin(a)));
        SelectObject(hdc, old);
        DeleteObject(pen);
    }
}

// Curves: a damped wave across the middle as a fine polyline, a ribbon of Bezier
// curves and a spiral of arcs above it.
void DrawCurves(HDC hdc)
{
    POINT wave[121];
    for (int i = 0; i <= 120; ++i) {
        double t = i / 120.0;
        wave[i].x = 600 + static_cast<int>(7000 * t);
        wave[i].y = -4300 + static_cast<int>(900 * std::exp(-1.5 * t) * std::sin(t * 6 * 3.14159));
    }
    HPEN blue = CreatePen(PS_SOLID, 40, RGB(0, 60, 200));
    HGDIOBJ old = SelectObject(hdc, blue);
    Polyline(hdc, wave, 121);

    // Two Bezier segments, an S lying on its side.
    const POINT ribbon[7] = {{5000, -1700}, {5600, -900},  {6200, -2500}, {6800, -1700},
                             {7400, -900},  {7700, -2300}, {8100, -1500}};
    HPEN purple = CreatePen(PS_SOLID, 30, RGB(140, 0, 160));
    SelectObject(hdc, purple);
    PolyBezier(hdc, ribbon, 7);

    // Half-turn arcs of growing radius about two alternating centres: a spiral.
    HPEN brown = CreatePen(PS_SOLID, 20, RGB(120, 70, 20));
    SelectObject(hdc, brown);
    const int cx = 6300, cy = -3100;
    for (int k = 1; k <= 5; ++k) {
        int r = 90 * k;
        int ox = (k % 2) ? 0 : 90;
        // Upper half-turns from the right end to the left one, lower ones back.
        if (k % 2)
            Arc(hdc, cx + ox - r, cy + r, cx + ox + r, cy - r, cx + ox + r, cy, cx + ox - r, cy);
        else
            Arc(hdc, cx + ox - r, cy + r, cx + ox + r, cy - r, cx + ox - r, cy, cx + ox + r, cy);
    }
    SelectObject(hdc, old);
    DeleteObject(blue);
    DeleteObject(purple);
    DeleteObject(brown);
}

// Filled shapes: a grey panel behind the title, an orange block, a sky-blue ellipse
// and a green triangle, the last three outlined in black.
void DrawFills(HDC hdc)
{
    Fill(hdc, 1700, -250, 4800, -1350, RGB(230, 230, 230));
    HGDIOBJ old_pen = SelectObject(hdc, GetStockObject(BLACK_PEN));
    HBRUSH orange = CreateSolidBrush(RGB(250, 150, 20));
    HGDIOBJ old_brush = SelectObject(hdc, orange);
    Rectangle(hdc, 600, -5400, 3000, -6400);
    HBRUSH sky = CreateSolidBrush(RGB(120, 190, 240));
    SelectObject(hdc, sky);
    Ellipse(hdc, 1000, -1700, 3400, -3000);
    HBRUSH green = CreateSolidBrush(RGB(60, 170, 80));
    SelectObject(hdc, green);
    const POINT triangle[3] = {{8700, -600}, {11400, -600}, {10050, -2700}};
    Polygon(hdc, triangle, 3);
    SelectObject(hdc, old_brush);
    SelectObject(hdc, old_pen);
    DeleteObject(orange);
    DeleteObject(sky);
    DeleteObject(green);
}

// A small bitmap: a 16 x 16 8-bit DIB of teal and white cells crossed by two navy
// diagonals, stretched onto the picture's 11.2 mm square.
void DrawBitmap(HDC hdc)
{
    const int left = PELLUM_BITMAP_LEFT, top = -PELLUM_BITMAP_TOP, side = PELLUM_BITMAP_SIDE;
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[3];
    } info = {{sizeof(BITMAPINFOHEADER), 16, 16, 1, 8, BI_RGB, 0, 0, 0, 3, 0},
              {{128, 128, 0, 0},
               {255, 255, 255, 0},
               {GetBValue(PELLUM_BITMAP_NAVY), GetGValue(PELLUM_BITMAP_NAVY), GetRValue(PELLUM_BITMAP_NAVY), 0}}};
    BYTE bits[16 * 16];
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            bits[y * 16 + x] = BYTE(x == y || x == 15 - y ? 2 : (x / 2 + y / 2) % 2);
    // MM_HIMETRIC grows upward: the destination runs down from its top.
    StretchDIBits(hdc, left, top, side, -side, 0, 0, 16, 16, bits, (const BITMAPINFO*)&info, DIB_RGB_COLORS,
                  SRCCOPY);
}

void DrawTitle(HDC hdc)
{
    HFONT font = CreateFontA(-700, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Arial");
    HGDIOBJ old = SelectObject(hdc, font);
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(30, 30, 90));
    TextOutA(hdc, 1900, -400, "Pellum", 6);
    SelectObject(hdc, old);
    DeleteObject(font);
}

}  // namespace

void DrawPellum(HDC hdc)
{
    // The border on the frame's edges, one device pixel wide, then the corner mark inside it.
    HGDIOBJ old_brush = SelectObject(hdc, GetStockObject(NULL_BRUSH));
    HPEN border = CreatePen(PS_SOLID, 0, RGB(0, 0, 0));
    HGDIOBJ old_pen = SelectObject(hdc, border);
    Rectangle(hdc, 0, 0, PELLUM_WIDTH, -PELLUM_HEIGHT);
    SelectObject(hdc, old_pen);
    SelectObject(hdc, old_brush);
    DeleteObject(border);
    Fill(hdc, PELLUM_MARK_INSET, -PELLUM_MARK_INSET, PELLUM_MARK_INSET + PELLUM_MARK_SIDE,
         -(PELLUM_MARK_INSET + PELLUM_MARK_SIDE), PELLUM_MARK_COLOR);

    DrawFills(hdc);
    DrawTitle(hdc);
    DrawCurves(hdc);
    DrawFan(hdc);
    DrawBitmap(hdc);
    DrawGradient(hdc);
}

BOOL WritePellum(LPCSTR path)
{
    RECT frame = {0, 0, PELLUM_WIDTH, PELLUM_HEIGHT};
    HDC hdc = CreateEnhMetaFileA(NULL, path, &frame, "Pellum\0A picture for the metafile viewers\0");
    if (!hdc)
        return FALSE;
    SetMapMode(hdc, MM_HIMETRIC);
    DrawPellum(hdc);
    HENHMETAFILE hemf = CloseEnhMetaFile(hdc);
    if (!hemf)
        return FALSE;
    DeleteEnhMetaFile(hemf);
    return TRUE;
}

BOOL WritePellumWmf(LPCSTR path)
{
    // The window is the frame in 0.01 mm, y upward as MM_HIMETRIC has it.
    HDC hdc = CreateMetaFileA(NULL);
    if (!hdc)
        return FALSE;
    SetMapMode(hdc, MM_ANISOTROPIC);
    SetWindowOrgEx(hdc, 0, 0, NULL);
    SetWindowExtEx(hdc, PELLUM_WIDTH, -PELLUM_HEIGHT, NULL);
    DrawPellum(hdc);
    HMETAFILE hmf = CloseMetaFile(hdc);
    if (!hmf)
        return FALSE;
    std::vector<BYTE> bits(GetMetaFileBitsEx(hmf, 0, NULL));
    GetMetaFileBitsEx(hmf, static_cast<UINT>(bits.size()), bits.data());
    DeleteMetaFile(hmf);
    // The placeable header: the same box at 2540 units per inch, and its checksum.
    WORD header[11] = {0xCDD7, 0x9AC6, 0, 0, 0, PELLUM_WIDTH, static_cast<WORD>(-PELLUM_HEIGHT), 2540, 0, 0, 0};
    for (int i = 0; i < 10; ++i)
        header[10] ^= header[i];
    std::vector<BYTE> file;
    for (WORD w : header) {
        file.push_back(static_cast<BYTE>(w & 0xFF));
        file.push_back(static_cast<BYTE>(w >> 8));
    }
    file.insert(file.end(), bits.begin(), bits.end());
    FILE* f = std::fopen(path, "wb");
    if (!f)
        return FALSE;
    BOOL ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    return std::fclose(f) == 0 && ok;
}
