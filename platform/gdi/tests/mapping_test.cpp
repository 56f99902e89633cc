#include <cmath>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using MappingTest = GdiTest;

POINT to_device(HDC dc, int x, int y)
{
    POINT p{x, y};
    LPtoDP(dc, &p, 1);
    return p;
}

POINT to_logical(HDC dc, int x, int y)
{
    POINT p{x, y};
    DPtoLP(dc, &p, 1);
    return p;
}

TEST_F(MappingTest, HimetricInchIsNinetySixPixelsWithYUpward)
{
    Canvas c(120, 120);
    EXPECT_EQ(SetMapMode(c.dc(), MM_HIMETRIC), MM_TEXT);
    POINT p = to_device(c.dc(), 2540, -2540);
    EXPECT_EQ(p.x, 96);
    EXPECT_EQ(p.y, 96);
    EXPECT_LT(to_device(c.dc(), 0, 100).y, to_device(c.dc(), 0, 0).y);

    // A square inch above the origin at the bottom-left corner of the area.
    SetViewportOrgEx(c.dc(), 0, 110, nullptr);
    RECT inch{0, 2540, 2540, 0};
    HBRUSH black = (HBRUSH)GetStockObject(BLACK_BRUSH);
    FillRect(c.dc(), &inch, black);
    EXPECT_EQ(describe(c.ink()), describe(RECT{0, 14, 96, 110}));
}

TEST_F(MappingTest, FixedModesFollowTheResolution)
{
    struct Case {
        int mode;
        int per_inch;
    };
    const Case cases[] = {
        {MM_LOMETRIC, 254}, {MM_HIMETRIC, 2540}, {MM_LOENGLISH, 100}, {MM_HIENGLISH, 1000}, {MM_TWIPS, 1440},
    };
    DisplayMetrics m;
    m.dpi_x = 120;
    m.dpi_y = 144;
    set_display_metrics(m);
    Canvas c;
    for (const Case& k : cases) {
        SetMapMode(c.dc(), k.mode);
        POINT p = to_device(c.dc(), k.per_inch, k.per_inch);
        EXPECT_EQ(p.x, 120) << k.mode;
        EXPECT_EQ(p.y, -144) << k.mode;
        // Extents cannot be changed under a fixed mode.
        EXPECT_TRUE(SetWindowExtEx(c.dc(), 5, 5, nullptr));
        EXPECT_EQ(to_device(c.dc(), k.per_inch, 0).x, 120) << k.mode;
    }
    SetMapMode(c.dc(), MM_TEXT);
    EXPECT_EQ(to_device(c.dc(), 7, 9).x, 7);
    EXPECT_EQ(SetMapMode(c.dc(), 0), 0);
    EXPECT_EQ(SetMapMode(c.dc(), 9), 0);
    EXPECT_EQ(GetMapMode(c.dc()), MM_TEXT);
}

TEST_F(MappingTest, IsotropicKeepsUnitsSquareAnisotropicDoesNot)
{
    Canvas c;
    SetMapMode(c.dc(), MM_ISOTROPIC);
    SetWindowExtEx(c.dc(), 100, 100, nullptr);
    SetViewportExtEx(c.dc(), 200, -50, nullptr);
    SIZE v;
    GetViewportExtEx(c.dc(), &v);
    EXPECT_EQ(v.cx, 50);
    EXPECT_EQ(v.cy, -50);

    SetMapMode(c.dc(), MM_ANISOTROPIC);
    GetViewportExtEx(c.dc(), &v);
    EXPECT_EQ(v.cx, 50);  // the extents of the mode before stay
    SetViewportExtEx(c.dc(), 200, -50, nullptr);
    SetViewportOrgEx(c.dc(), 10, 20, nullptr);
    SetWindowOrgEx(c.dc(), 100, 100, nullptr);
    POINT p = to_device(c.dc(), 150, 200);
    EXPECT_EQ(p.x, 10 + 100);
    EXPECT_EQ(p.y, 20 - 50);
    POINT back = to_logical(c.dc(), p.x, p.y);
    EXPECT_EQ(back.x, 150);
    EXPECT_EQ(back.y, 200);

    // Zero extents are refused and change nothing.
    EXPECT_FALSE(SetWindowExtEx(c.dc(), 0, 10, nullptr));
    EXPECT_FALSE(SetViewportExtEx(c.dc(), 10, 0, nullptr));
    EXPECT_EQ(to_device(c.dc(), 150, 200).x, 110);
}

// Extreme extents and origins give defined mappings: what is drawn stays inside the
// surface and nothing overflows.
TEST_F(MappingTest, AbsurdExtentsGiveDefinedMappings)
{
    struct Case {
        int mode;
        SIZE window, viewport;
        POINT origin;
        int filled;  // pixels FillRect(0, 0, 1, 1) sets in a 20 x 20 canvas
    };
    const Case cases[] = {
        {MM_ANISOTROPIC, {1, 1}, {100000, 100000}, {0, 0}, 400},
        {MM_ANISOTROPIC, {100000, 100000}, {1, 1}, {0, 0}, 0},
        {MM_ANISOTROPIC, {-1, 1}, {100000, 100000}, {0, 0}, 0},  // flipped away to the left
        {MM_ANISOTROPIC, {1, 1}, {1, 1}, {2147483647, 0}, 0},
        {MM_ISOTROPIC, {1, 2147483647}, {2147483647, 1}, {0, 0}, 0},
        {MM_ISOTROPIC, {2147483647, -2147483647}, {-2147483647, 2147483647}, {5, 5}, 1},  // mirrored
    };
    for (const Case& k : cases) {
        Canvas c(20, 20);
        SetMapMode(c.dc(), k.mode);
        SetWindowExtEx(c.dc(), k.window.cx, k.window.cy, nullptr);
        SetViewportExtEx(c.dc(), k.viewport.cx, k.viewport.cy, nullptr);
        SetViewportOrgEx(c.dc(), k.origin.x, k.origin.y, nullptr);
        RECT unit{0, 0, 1, 1};
        FillRect(c.dc(), &unit, (HBRUSH)GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(c.count(kBlack), k.filled) << k.window.cx << " " << k.viewport.cx;
        POINT p{2147483647, -2147483647};
        EXPECT_TRUE(DPtoLP(c.dc(), &p, 1));
        EXPECT_TRUE(LPtoDP(c.dc(), &p, 1));
        EXPECT_TRUE(Rectangle(c.dc(), -2147483647, -2147483647, 2147483647, 2147483647));
    }
}

TEST_F(MappingTest, WorldTransformTurnsPointsAndIsRefusedInCompatibleMode)
{
    Canvas c;
    const double a = 3.14159 / 4;
    XFORM turn{FLOAT(std::cos(a)), FLOAT(std::sin(a)), FLOAT(-std::sin(a)), FLOAT(std::cos(a)), 0, 0};
    EXPECT_FALSE(SetWorldTransform(c.dc(), &turn));
    EXPECT_EQ(SetGraphicsMode(c.dc(), GM_ADVANCED), GM_COMPATIBLE);
    EXPECT_TRUE(SetWorldTransform(c.dc(), &turn));
    POINT p = to_device(c.dc(), 1000, 0);
    EXPECT_NEAR(p.x, 707, 1);
    EXPECT_NEAR(p.y, 707, 1);
    // The compatible mode needs the identity back first.
    EXPECT_EQ(SetGraphicsMode(c.dc(), GM_COMPATIBLE), 0);
    EXPECT_TRUE(ModifyWorldTransform(c.dc(), nullptr, MWT_IDENTITY));
    EXPECT_EQ(SetGraphicsMode(c.dc(), GM_COMPATIBLE), GM_ADVANCED);
    // A singular transform is refused.
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    XFORM flat{1, 1, 1, 1, 0, 0};
    EXPECT_FALSE(SetWorldTransform(c.dc(), &flat));
}

TEST_F(MappingTest, TheRotatedViewerPlacementLandsOnTheAreaCentre)
{
    // Picture placement of the rotated viewer: HIMETRIC, origin at the centre,
    // a turn of a hair under 45 degrees.
    Canvas c(400, 300);
    SetMapMode(c.dc(), MM_HIMETRIC);
    SetViewportOrgEx(c.dc(), 200, 150, nullptr);
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    const double a = 0.7853975;
    XFORM turn{FLOAT(std::cos(a)), FLOAT(std::sin(a)), FLOAT(-std::sin(a)), FLOAT(std::cos(a)), 0, 0};
    SetWorldTransform(c.dc(), &turn);
    // One inch along x goes up and to the right on the screen.
    POINT p = to_device(c.dc(), 2540, 0);
    EXPECT_NEAR(p.x, 200 + 68, 1);
    EXPECT_NEAR(p.y, 150 - 68, 1);
    EXPECT_EQ(to_device(c.dc(), 0, 0).x, 200);
}

TEST_F(MappingTest, ModifyWorldTransformMultipliesOnTheRequestedSide)
{
    Canvas c;
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    XFORM scale{2, 0, 0, 2, 0, 0};
    XFORM shift{1, 0, 0, 1, 10, 0};
    SetWorldTransform(c.dc(), &scale);
    ModifyWorldTransform(c.dc(), &shift, MWT_LEFTMULTIPLY);  // shift first, then scale
    EXPECT_EQ(to_device(c.dc(), 1, 0).x, 22);
    SetWorldTransform(c.dc(), &scale);
    ModifyWorldTransform(c.dc(), &shift, MWT_RIGHTMULTIPLY);  // scale first, then shift
    EXPECT_EQ(to_device(c.dc(), 1, 0).x, 12);
    XFORM got;
    GetWorldTransform(c.dc(), &got);
    EXPECT_EQ(got.eM11, 2);
    EXPECT_EQ(got.eDx, 10);
    EXPECT_FALSE(ModifyWorldTransform(c.dc(), &shift, 7));
}

TEST_F(MappingTest, UprightViewerFindsTheAreaSizeWithDPtoLP)
{
    // Placement of the upright viewer: origin at the bottom-left corner, the
    // top-right corner converted back to logical units.
    Canvas c;
    SetMapMode(c.dc(), MM_HIMETRIC);
    SetViewportOrgEx(c.dc(), 0, 480, nullptr);
    POINT p = to_logical(c.dc(), 640, 0);
    EXPECT_EQ(p.x, 16933);  // 640 / 96 inch
    EXPECT_EQ(p.y, 12700);  // 480 / 96 inch, positive: y grows upward
    EXPECT_FALSE(DPtoLP(c.dc(), &p, -1));
    EXPECT_TRUE(DPtoLP(c.dc(), nullptr, 0));
}

TEST_F(MappingTest, RotatedRectangleIsFilledAsAPolygon)
{
    Canvas c(100, 100);
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    const double a = 3.14159265358979 / 4;
    XFORM turn{FLOAT(std::cos(a)), FLOAT(std::sin(a)), FLOAT(-std::sin(a)), FLOAT(std::cos(a)), 50, 20};
    SetWorldTransform(c.dc(), &turn);
    HGDIOBJ old = SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
    Rectangle(c.dc(), 0, 0, 40, 40);
    SelectObject(c.dc(), old);
    // A diamond: its centre and tips are set, the corners of its box are not.
    EXPECT_EQ(c.at(50, 48), kBlack);
    EXPECT_EQ(c.at(50, 22), kBlack);
    EXPECT_EQ(c.at(50 + 26, 48), kBlack);
    EXPECT_EQ(c.at(50 - 26, 48), kBlack);
    EXPECT_EQ(c.at(50 - 25, 24), kWhite);
    EXPECT_EQ(c.at(50 + 25, 72), kWhite);
}

}  // namespace
}  // namespace winplat::gdi::testing
