/*
 * Draws a fixed set of small test pictures, one function each, on the DC it is handed, and lists
 * them in a table of name, function and canvas size. Pens, brushes, fonts and regions are made
 * inside each function and deleted before it returns. Most functions hold pen and brush in a
 * scoped helper, so the block braces decide when one pair gives way to the next. Fill mode, text
 * colour and mapping stay changed on the DC, so each picture needs a fresh one.
 */
#include "gdi/emf/tests/gdi_pictures.h"

#include <initializer_list>

namespace winplat::testing::gdi_pictures {

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kGreen = RGB(0, 128, 0);

// Selects a new pen and brush for the duration of a drawing.
class Tools {
public:
    // Takes ownership of both handles. A null handle selects the stock null object instead, which
    // gives no outline or no fill.
    Tools(HDC dc, HPEN pen, HBRUSH brush) : dc_(dc), pen_(pen), brush_(brush)
    {
        old_pen_ = SelectObject(dc, pen ? HGDIOBJ(pen) : GetStockObject(NULL_PEN));
        old_brush_ = SelectObject(dc, brush ? HGDIOBJ(brush) : GetStockObject(NULL_BRUSH));
    }
    ~Tools()
    {
        // The old objects go back first, because a pen or brush must not be deleted while it is
        // selected into a DC.
        SelectObject(dc_, old_pen_);
        SelectObject(dc_, old_brush_);
        if (pen_)
            DeleteObject(pen_);
        if (brush_)
            DeleteObject(brush_);
    }

private:
    HDC dc_;
    HPEN pen_;
    HBRUSH brush_;
    HGDIOBJ old_pen_, old_brush_;
};

HPEN pen(int width, COLORREF color) { return CreatePen(PS_SOLID, width, color); }

}  // namespace

void rectangles(HDC dc)
{
    {
        Tools t(dc, pen(1, RGB(0, 0, 0)), CreateSolidBrush(kRed));
        Rectangle(dc, 2, 2, 14, 11);
    }
    {
        Tools t(dc, nullptr, CreateSolidBrush(kBlue));
        Rectangle(dc, 17, 2, 29, 11);
    }
    {
        Tools t(dc, pen(3, kBlue), CreateSolidBrush(kGreen));
        Rectangle(dc, 4, 15, 27, 29);
    }
}

void ellipses(HDC dc)
{
    {
        Tools t(dc, pen(1, RGB(0, 0, 0)), CreateSolidBrush(kRed));
        Ellipse(dc, 1, 1, 14, 12);
        Ellipse(dc, 2, 17, 9, 24);
    }
    {
        Tools t(dc, nullptr, CreateSolidBrush(kBlue));
        Ellipse(dc, 16, 1, 31, 15);
    }
    {
        Tools t(dc, pen(3, kBlue), CreateSolidBrush(kGreen));
        Ellipse(dc, 11, 17, 30, 31);
    }
}

void round_rects(HDC dc)
{
    {
        Tools t(dc, pen(1, RGB(0, 0, 0)), CreateSolidBrush(kRed));
        RoundRect(dc, 1, 1, 31, 14, 9, 7);
    }
    {
        Tools t(dc, nullptr, CreateSolidBrush(kBlue));
        RoundRect(dc, 1, 16, 19, 31, 10, 10);
    }
    {
        Tools t(dc, pen(1, kGreen), nullptr);
        RoundRect(dc, 21, 16, 31, 31, 5, 13);
    }
}

void polygons(HDC dc)
{
    Tools t(dc, pen(1, RGB(0, 0, 0)), CreateSolidBrush(kBlue));
    // Joining every second corner makes the outline cross itself, so the fill mode decides about
    // the middle: ALTERNATE leaves it empty, WINDING fills it in the same star moved 16 units
    // right.
    const POINT star[] = {{8, 0}, {13, 15}, {1, 6}, {15, 6}, {3, 15}};
    SetPolyFillMode(dc, ALTERNATE);
    Polygon(dc, star, 5);
    const POINT star2[] = {{24, 0}, {29, 15}, {17, 6}, {31, 6}, {19, 15}};
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star2, 5);
    // The triangles have no outline. The black pen has now left the DC, and the destructor still
    // deletes it.
    SelectObject(dc, GetStockObject(NULL_PEN));
    const POINT tri[] = {{2, 18}, {14, 20}, {6, 31}};
    Polygon(dc, tri, 3);
    const POINT tri2[] = {{18, 18}, {30, 30}, {18, 30}};
    Polygon(dc, tri2, 3);
}

void cosmetic_lines(HDC dc)
{
    Tools t(dc, pen(1, RGB(0, 0, 0)), nullptr);
    // A fan from the centre through every octant.
    const POINT ends[] = {{31, 12}, {27, 1}, {20, 0}, {6, 2}, {0, 13}, {1, 23}, {9, 31}, {22, 30}};
    // LineTo leaves out its end point: the line to 20, 0 has its last pixel in row 1.
    for (const POINT& e : ends) {
        MoveToEx(dc, 15, 16, nullptr);
        LineTo(dc, e.x, e.y);
    }
}

void dashed_lines(HDC dc)
{
    int y = 2;
    for (int style : {PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT}) {
        Tools t(dc, CreatePen(style, 1, RGB(0, 0, 0)), nullptr);
        MoveToEx(dc, 1, y, nullptr);
        LineTo(dc, 47, y);
        // On along a second segment where the first left off.
        LineTo(dc, 47, y + 5);
        MoveToEx(dc, 1, y + 2, nullptr);
        LineTo(dc, 40, y + 10);
        // A group reaches down to y + 10, so a step of 12 keeps the groups apart. The last starts
        // at 38, and its slanted line runs off the 48-pixel canvas at row 48.
        y += 12;
    }
}

void wide_pens(HDC dc)
{
    {
        Tools t(dc, pen(4, kRed), nullptr);
        MoveToEx(dc, 3, 3, nullptr);
        LineTo(dc, 20, 3);
        MoveToEx(dc, 27, 3, nullptr);
        LineTo(dc, 27, 14);
    }
    {
        Tools t(dc, pen(5, kBlue), nullptr);
        MoveToEx(dc, 4, 9, nullptr);
        LineTo(dc, 19, 17);
        MoveToEx(dc, 44, 17, nullptr);
        LineTo(dc, 31, 7);
    }
    {
        Tools t(dc, pen(3, kGreen), nullptr);
        const POINT pl[] = {{3, 29}, {12, 21}, {20, 29}, {29, 20}};
        Polyline(dc, pl, 4);
        MoveToEx(dc, 44, 22, nullptr);
        LineTo(dc, 33, 31);
    }
    {
        Tools t(dc, pen(6, kRed), nullptr);
        const POINT pl[] = {{5, 40}, {24, 34}, {42, 42}, {30, 44}};
        Polyline(dc, pl, 4);
    }
}

void curves(HDC dc)
{
    {
        Tools t(dc, pen(1, RGB(0, 0, 0)), nullptr);
        const POINT bz[] = {{1, 1}, {10, 30}, {20, -8}, {30, 14}};
        PolyBezier(dc, bz, 4);
        // Arcs run counterclockwise by default, here from the right end at 30, 22 to the left end
        // at 2, 22, which is the upper half.
        Arc(dc, 2, 14, 30, 31, 30, 22, 2, 22);
    }
    {
        Tools t(dc, pen(1, kBlue), CreateSolidBrush(kRed));
        Pie(dc, 3, 16, 15, 28, 15, 16, 3, 22);
        Chord(dc, 17, 16, 29, 28, 29, 22, 17, 16);
    }
}

void hatches(HDC dc)
{
    SetBkColor(dc, RGB(255, 255, 255));
    for (int style = HS_HORIZONTAL; style <= HS_DIAGCROSS; ++style) {
        Tools t(dc, nullptr, CreateHatchBrush(style, style % 2 ? kBlue : kGreen));
        // Three cells across and two down: HS_CROSS is 4, so its cell starts at x = 11, y = 16.
        // The null pen keeps a fill inside its 10 columns, so neighbours do not overlap.
        int x = 1 + (style % 3) * 10, y = 1 + (style / 3) * 15;
        Rectangle(dc, x, y, x + 10, y + 14);
    }
}

void region_fills(HDC dc)
{
    HBRUSH green = CreateSolidBrush(kGreen), blue = CreateSolidBrush(kBlue);
    HRGN ellipse = CreateEllipticRgn(1, 1, 16, 13);
    HRGN round = CreateRoundRectRgn(16, 16, 31, 31, 8, 8);
    const POINT pts[] = {{18, 1}, {31, 5}, {21, 14}};
    HRGN poly = CreatePolygonRgn(pts, 3, ALTERNATE);
    HRGN rect = CreateRectRgn(2, 17, 12, 29);
    FillRgn(dc, ellipse, green);
    FillRgn(dc, round, green);
    FillRgn(dc, poly, blue);
    // The side strokes are 2 wide and the top and bottom strokes 1 high.
    FrameRgn(dc, rect, blue, 2, 1);
    for (HGDIOBJ o : {HGDIOBJ(green), HGDIOBJ(blue), HGDIOBJ(ellipse), HGDIOBJ(round), HGDIOBJ(poly), HGDIOBJ(rect)})
        DeleteObject(o);
}

void text(HDC dc)
{
    HFONT font = CreateFontA(-13, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 1, 1, "Hil", 3);
    SetTextColor(dc, kBlue);
    TextOutA(dc, 1, 16, "T=", 2);
    SelectObject(dc, old);
    DeleteObject(font);
}

void flipped_escapement(HDC dc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    // Extents only take effect once the mode is MM_ANISOTROPIC. The text point 300, 150 then maps
    // to x = 300 * 64 / 1000 = 19.2 and y = (150 - 1000) * 64 / -1000 = 54.4.
    SetWindowExtEx(dc, 1000, -1000, nullptr);
    SetViewportExtEx(dc, 64, 64, nullptr);
    SetWindowOrgEx(dc, 0, 1000, nullptr);
    HFONT font = CreateFontA(-160, 0, 2700, 2700, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 300, 150, "Axis", 4);
    SelectObject(dc, old);
    DeleteObject(font);
}

const Picture kAll[] = {
    {"rectangles", rectangles, kSize},       {"ellipses", ellipses, kSize},
    {"round_rects", round_rects, kSize},     {"polygons", polygons, kSize},
    {"cosmetic_lines", cosmetic_lines, kSize}, {"dashed_lines", dashed_lines, 48},
    {"wide_pens", wide_pens, 48},
    {"region_fills", region_fills, kSize},   {"text", text, kSize},
    {"curves", curves, kSize},               {"hatches", hatches, kSize},
    {"flipped_escapement", flipped_escapement, 64},
};
const size_t kCount = sizeof kAll / sizeof kAll[0];

}  // namespace winplat::testing::gdi_pictures
