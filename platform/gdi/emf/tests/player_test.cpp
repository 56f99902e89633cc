// The player on metafiles recorded with ordinary GDI calls: each group of records
// plays to the pixels the same calls draw directly, and chosen pixels show the
// behaviour itself.
#include <cmath>

#include "gdi/emf/tests/emf_fixture.h"

namespace winplat::gdi::testing {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

void lines(HDC dc)
{
    MoveToEx(dc, 5, 5, nullptr);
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
    SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, 44, 40, 60, 60);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
    DeleteObject(blue);
}

void pens(HDC dc)
{
    HPEN wide = CreatePen(PS_SOLID, 7, kRed);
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
    SetWindowExtEx(dc, 100, 200, nullptr);
    SetViewportExtEx(dc, 64, 64, nullptr);
    SetWindowOrgEx(dc, -10, 0, nullptr);
    Rectangle(dc, 0, 0, 50, 100);
    MoveToEx(dc, 0, 150, nullptr);
    LineTo(dc, 80, 190);
}

void rotated(HDC dc)
{
    SetGraphicsMode(dc, GM_ADVANCED);
    double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    // Turns about (32, 32).
    XFORM x{FLOAT(c), FLOAT(s), FLOAT(-s), FLOAT(c), FLOAT(32 - 32 * c + 32 * s), FLOAT(32 - 32 * s - 32 * c)};
    SetWorldTransform(dc, &x);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dc, red);
    Rectangle(dc, 22, 22, 42, 42);
    SelectObject(dc, old);
    DeleteObject(red);
    ModifyWorldTransform(dc, nullptr, MWT_IDENTITY);
    SetPixel(dc, 1, 1, kBlue);
}

void text(HDC dc)
{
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
    RestoreDC(dc, -1);
    HRGN rgn = CreateRectRgn(40, 5, 60, 20);
    SelectClipRgn(dc, rgn);
    Rectangle(dc, 0, 0, 64, 64);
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
    SelectObject(dc, red);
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
    SetPolyFillMode(dc, WINDING);
    Polygon(dc, star, 5);
    POINT two[] = {{22, 2}, {30, 2}, {26, 10}, {22, 12}, {30, 12}, {26, 20}};
    INT counts[] = {3, 3};
    PolyPolygon(dc, two, counts, 2);
    Ellipse(dc, 34, 2, 50, 14);
    RoundRect(dc, 52, 2, 63, 14, 6, 6);
    Chord(dc, 2, 24, 20, 40, 20, 24, 2, 40);
    Pie(dc, 22, 24, 40, 40, 40, 32, 31, 24);
    Arc(dc, 42, 24, 62, 40, 62, 32, 42, 32);
    POINT curve[] = {{2, 44}, {10, 64}, {20, 30}, {30, 60}};
    PolyBezier(dc, curve, 4);
    MoveToEx(dc, 40, 60, nullptr);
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
    InvertRgn(dc, small);
    SetRectRgn(small, 4, 34, 20, 60);
    PaintRgn(dc, small);
    ExcludeClipRect(dc, 30, 40, 40, 50);
    BeginPath(dc);
    Ellipse(dc, 24, 34, 60, 62);
    EndPath(dc);
    SelectClipPath(dc, RGN_AND);
    SelectObject(dc, blue);
    Rectangle(dc, 20, 30, 64, 64);
    SelectObject(dc, old);
    DeleteObject(red);
    DeleteObject(blue);
    DeleteObject(rgn);
    DeleteObject(small);
}

struct DrawCase {
    const char* name;
    void (*draw)(HDC);
};

const DrawCase kDrawCases[] = {
    {"lines", lines},       {"filled rectangle", filled_rectangle}, {"pens", pens},
    {"anisotropic", anisotropic}, {"rotated", rotated},             {"text", text},
    {"clipping", clipping}, {"saved state", saved_state},
    {"figures", figures},   {"hatch and rop", hatch_and_rop},
    {"paths and regions", paths_and_regions},
};

TEST_F(EmfTest, RecordedCallsPlayToThePixelsTheyDrawDirectly)
{
    for (const DrawCase& c : kDrawCases) {
        SCOPED_TRACE(c.name);
        // Playback draws as the advanced graphics mode does.
        Canvas direct(kPx, kPx);
        SetGraphicsMode(direct.dc(), GM_ADVANCED);
        c.draw(direct.dc());
        HENHMETAFILE mf = record(c.draw);
        ASSERT_NE(mf, nullptr);
        Canvas played(kPx, kPx);
        EXPECT_TRUE(play(played, mf));
        EXPECT_TRUE(played.same_pixels(direct));
        EXPECT_FALSE(is_empty(played.ink()));
        DeleteEnhMetaFile(mf);
    }
}

TEST_F(EmfTest, ChosenPixelsOfPlayedRecords)
{
    struct Probe {
        void (*draw)(HDC);
        int x, y;
        COLORREF color;
        const char* what;
    };
    const Probe probes[] = {
        {filled_rectangle, 10, 12, kBlue, "the pen's top-left corner"},
        {filled_rectangle, 40, 30, kBlue, "played as the advanced mode draws: the right and bottom edges in"},
        {filled_rectangle, 41, 30, kWhite, "and nothing beyond them"},
        {filled_rectangle, 11, 13, kRed, "the fill inside the frame"},
        {filled_rectangle, 44, 40, kRed, "a null pen fills from the corner"},
        {filled_rectangle, 59, 59, kRed, "a null pen fills up to the excluded edges"},
        {filled_rectangle, 60, 59, kWhite, "and not beyond"},
        {lines, 5, 5, kBlack, "a line's first point"},
        {lines, 39, 20, kBlack, "the point before the end"},
        {lines, 40, 20, kWhite, "a line leaves out its end point"},
        {pens, 10, 7, kRed, "a wide pen reaches half its width above the line"},
        {pens, 10, 13, kRed, "and below it"},
        {pens, 7, 10, kRed, "wide pens have round caps beyond the first point"},
        {pens, 5, 40, kBlue, "dots start on"},
        {pens, 6, 40, kWhite, "one pixel off"},
        {rotated, 32, 20, kRed, "the rotated square's top corner"},
        {rotated, 32, 44, kRed, "its bottom corner"},
        {rotated, 22, 22, kWhite, "its unrotated corner stays white"},
        {rotated, 1, 1, kBlue, "the identity world transform after MWT_IDENTITY"},
        {clipping, 10, 10, kRed, "the clip's corner is filled"},
        {clipping, 9, 30, kWhite, "left of the clip is not"},
        {clipping, 30, 30, kWhite, "the clip excludes its right edge"},
        {clipping, 45, 10, kRed, "inside the clip region"},
        {clipping, 45, 25, kWhite, "below the clip region"},
        {clipping, 45, 45, kRed, "after the clip is removed"},
        {saved_state, 5, 5, kRed, "the half-scale rectangle before RestoreDC"},
        {figures, 10, 10, kRed, "the winding star's centre is filled"},
        {figures, 42, 8, kRed, "the ellipse's centre"},
        {figures, 34, 2, kWhite, "outside the ellipse's corner"},
        {hatch_and_rop, 10, 50, kBlack, "R2_NOT turns white to black"},
        {paths_and_regions, 16, 10, kRed, "the filled path"},
        {paths_and_regions, 45, 8, kBlue, "the filled region"},
        {paths_and_regions, 34, 4, kRed, "its frame"},
        {paths_and_regions, 45, 15, kBlue ^ 0xFFFFFF, "the inverted part"},
        {paths_and_regions, 42, 48, kBlue, "inside the clip path"},
        {paths_and_regions, 35, 45, kWhite, "the excluded rectangle"},
        {paths_and_regions, 21, 31, kWhite, "outside the clip path"},
        {saved_state, 29, 10, kBlack, "the black pen after RestoreDC"},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        HENHMETAFILE mf = record(p.draw);
        Canvas canvas(kPx, kPx);
        EXPECT_TRUE(play(canvas, mf));
        EXPECT_EQ(canvas.at(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
        DeleteEnhMetaFile(mf);
    }
}

// Pixels in r that are not white (text is drawn with grey edges).
int ink(const Canvas& canvas, RECT r)
{
    return (r.right - r.left) * (r.bottom - r.top) - canvas.count(kWhite, r);
}

TEST_F(EmfTest, HatchedBrushRepeatsEveryEightPixels)
{
    HENHMETAFILE mf = record(hatch_and_rop);
    Canvas canvas(kPx, kPx);
    ASSERT_TRUE(play(canvas, mf));
    DeleteEnhMetaFile(mf);
    // A cross hatch: one row and one column of each 8 x 8 cell, 15 pixels.
    EXPECT_EQ(canvas.count(kBlue, RECT{8, 8, 16, 16}), 15);
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(canvas.row(y, 0, 8, kBlue), canvas.row(y + 8, 8, 16, kBlue)) << "row " << y;
}

TEST_F(EmfTest, TextIsPlacedByEachAlignment)
{
    HENHMETAFILE mf = record(text);
    Canvas canvas(kPx, kPx);
    ASSERT_TRUE(play(canvas, mf));
    DeleteEnhMetaFile(mf);
    // TA_LEFT | TA_TOP: ink right of and below the reference point.
    RECT left = canvas.ink();
    EXPECT_GE(left.left, 2);
    EXPECT_GE(left.top, 2);
    // TA_CENTER | TA_BASELINE: "Mid" straddles x = 32 and sits on y = 32.
    EXPECT_GT(ink(canvas, RECT{20, 22, 32, 32}), 0);
    EXPECT_GT(ink(canvas, RECT{32, 22, 44, 32}), 0);
    EXPECT_EQ(ink(canvas, RECT{20, 33, 30, 36}), 0);
    // TA_RIGHT | TA_BOTTOM: ink up to x = 62 and y = 62 (one pixel of grey edge aside).
    EXPECT_GT(ink(canvas, RECT{52, 50, 62, 62}), 0);
    EXPECT_EQ(ink(canvas, RECT{63, 48, 64, 64}), 0);
    EXPECT_EQ(ink(canvas, RECT{40, 63, 64, 64}), 0);
    // The opaque rectangle is filled, and clips the text.
    EXPECT_EQ(canvas.at(49, 49), RGB(255, 255, 0));
    EXPECT_EQ(ink(canvas, RECT{50, 36, 64, 46}), 0);
    EXPECT_EQ(ink(canvas, RECT{30, 36, 50, 40}), 0);
}

}  // namespace
}  // namespace winplat::gdi::testing
