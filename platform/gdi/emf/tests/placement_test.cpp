// Where a picture lands: its frame onto the destination rectangle, under the
// picture's own mapping and the destination's mapping mode and world transform.
#include <cmath>

#include "gdi/emf/tests/emf_fixture.h"

namespace winplat::gdi::testing {
namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);

// A red fill without a pen over the logical rectangle r.
void red_box(HDC dc, RECT r)
{
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old_brush = SelectObject(dc, red);
    HGDIOBJ old_pen = SelectObject(dc, GetStockObject(NULL_PEN));
    Rectangle(dc, r.left, r.top, r.right, r.bottom);
    SelectObject(dc, old_brush);
    SelectObject(dc, old_pen);
    DeleteObject(red);
}

struct Probe {
    int x, y;
    COLORREF color;
};

struct PlacementCase {
    const char* name;
    RECT frame;                  // 0.01 mm
    void (*draw)(HDC);           // on the metafile DC
    void (*prepare)(HDC);        // the destination DC before playback
    RECT dest;                   // in the destination's logical units
    std::vector<Probe> probes;
};

void quarter(HDC dc) { red_box(dc, RECT{16, 16, 32, 32}); }

void own_anisotropic(HDC dc)
{
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowOrgEx(dc, 100, 100, nullptr);
    SetWindowExtEx(dc, 1000, 1000, nullptr);
    SetViewportExtEx(dc, 64, 64, nullptr);
    red_box(dc, RECT{100, 100, 600, 600});
}

void whole(HDC dc) { red_box(dc, RECT{0, 0, kPx, kPx}); }

void top_left(HDC dc) { red_box(dc, RECT{0, 0, 16, 8}); }

void nothing(HDC) {}

void himetric_y_up(HDC dc)
{
    SetMapMode(dc, MM_HIMETRIC);  // at 96 pixels per inch
}

void turned_45(HDC dc)
{
    SetGraphicsMode(dc, GM_ADVANCED);
    double c = std::cos(M_PI / 4), s = std::sin(M_PI / 4);
    XFORM x{FLOAT(c), FLOAT(s), FLOAT(-s), FLOAT(c), FLOAT(32 - 32 * c + 32 * s), FLOAT(32 - 32 * s - 32 * c)};
    SetWorldTransform(dc, &x);
}

const PlacementCase kCases[] = {
    // Frame 16..48 pixels of the reference device, onto the whole canvas: twice the size.
    {"frame away from the origin", {400, 400, 1200, 1200}, quarter, nothing, {0, 0, kPx, kPx},
     {{0, 0, kRed}, {31, 31, kRed}, {32, 32, kWhite}, {32, 0, kWhite}}},
    {"frame onto a smaller rectangle", {0, 0, kFrame, kFrame}, quarter, nothing, {32, 0, 64, 32},
     {{40, 8, kRed}, {47, 15, kRed}, {48, 16, kWhite}, {39, 7, kWhite}}},
    // Window 100..1100 onto viewport 0..64: the box 100..600 fills 0..32.
    {"the picture's own anisotropic mapping", {0, 0, kFrame, kFrame}, own_anisotropic, nothing, {0, 0, kPx, kPx},
     {{0, 0, kRed}, {31, 31, kRed}, {33, 33, kWhite}}},
    // 64 pixels at 96 per inch are 1693 hundredths of a millimetre; y runs up.
    {"a destination in MM_HIMETRIC with y up", {0, 0, kFrame, kFrame}, top_left, himetric_y_up,
     {0, 0, 1693, -1693}, {{0, 0, kRed}, {15, 7, kRed}, {16, 8, kWhite}, {0, 60, kWhite}}},
    // The picture fills 16..48, turned about the centre: a diamond.
    {"a destination turned by 45 degrees", {0, 0, kFrame, kFrame}, whole, turned_45, {16, 16, 48, 48},
     {{32, 32, kRed}, {32, 12, kRed}, {12, 32, kRed}, {32, 8, kWhite}, {17, 17, kWhite}, {47, 47, kWhite}}},
};

TEST_F(EmfTest, FrameLandsOnTheDestinationRectangle)
{
    for (const PlacementCase& c : kCases) {
        SCOPED_TRACE(c.name);
        HENHMETAFILE mf = record(c.draw, c.frame);
        Canvas canvas(kPx, kPx);
        c.prepare(canvas.dc());
        EXPECT_TRUE(play(canvas, mf, c.dest));
        for (const Probe& p : c.probes)
            EXPECT_EQ(canvas.at(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
        DeleteEnhMetaFile(mf);
    }
}

TEST_F(EmfTest, PlaybackLeavesTheDestinationAsItWas)
{
    HENHMETAFILE mf = record([](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 10, 10, nullptr);
        SetTextColor(dc, kRed);
        SaveDC(dc);
        SelectObject(dc, GetStockObject(NULL_PEN));
        whole(dc);
    });
    Canvas canvas(kPx, kPx);
    HDC dc = canvas.dc();
    SetMapMode(dc, MM_HIMETRIC);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    HGDIOBJ old = SelectObject(dc, pen);
    int depth = SaveDC(dc);
    RECT dest{0, 0, 1693, -1693};
    EXPECT_TRUE(PlayEnhMetaFile(dc, mf, &dest));
    EXPECT_EQ(GetMapMode(dc), MM_HIMETRIC);
    EXPECT_EQ(GetGraphicsMode(dc), GM_COMPATIBLE);
    EXPECT_EQ(GetTextColor(dc), kBlack);
    EXPECT_EQ(GetCurrentObject(dc, OBJ_PEN), pen);
    EXPECT_EQ(SaveDC(dc), depth + 1);
    RestoreDC(dc, depth);
    SelectObject(dc, old);
    DeleteObject(pen);
    DeleteEnhMetaFile(mf);
}

}  // namespace
}  // namespace winplat::gdi::testing
