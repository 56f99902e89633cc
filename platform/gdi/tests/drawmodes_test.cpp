/*
 * Checks the drawing modes of a DC: how the raster operation mixes pen or brush with the pixels
 * already there, and how the modes are validated, saved and restored. Results are read back from a
 * Canvas or compared with a second one that was left untouched.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using DrawModesTest = GdiTest;

// In the red bytes 0xF0 and 0xAA, pen and destination bits meet in all four pairings, so no two
// raster operations give the same colour.
const COLORREF kPen = RGB(0xF0, 0x0F, 0x33);
const COLORREF kDest = RGB(0xAA, 0x55, 0x0F);

// Every raster operation on one pixel of a one-pixel line and of a brush fill:
// pen P = kPen over destination D = kDest.
TEST_F(DrawModesTest, RasterOperationsCombinePenAndPixels)
{
    // Inverting also sets the top byte, which is not part of a colour, so it is masked off.
    auto rgb = [](uint32_t v) { return COLORREF(v & 0xFFFFFF); };
    const uint32_t p = kPen, d = kDest;
    struct Case {
        int rop;
        COLORREF expected;
    };
    // For example, R2_XORPEN gives 0xF0 ^ 0xAA = 0x5A for red, 0x0F ^ 0x55 = 0x5A for green and
    // 0x33 ^ 0x0F = 0x3C for blue.
    const Case cases[] = {
        {R2_BLACK, 0},           {R2_NOTMERGEPEN, rgb(~(p | d))}, {R2_MASKNOTPEN, rgb(~p & d)},
        {R2_NOTCOPYPEN, rgb(~p)}, {R2_MASKPENNOT, rgb(p & ~d)},   {R2_NOT, rgb(~d)},
        {R2_XORPEN, rgb(p ^ d)},  {R2_NOTMASKPEN, rgb(~(p & d))}, {R2_MASKPEN, rgb(p & d)},
        {R2_NOTXORPEN, rgb(~(p ^ d))}, {R2_NOP, d},               {R2_MERGENOTPEN, rgb(~p | d)},
        {R2_COPYPEN, p},          {R2_MERGEPENNOT, rgb(p | ~d)},  {R2_MERGEPEN, rgb(p | d)},
        {R2_WHITE, 0xFFFFFF},
    };
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    HBRUSH brush = CreateSolidBrush(kPen);
    for (const Case& t : cases) {
        SCOPED_TRACE(t.rop);
        Canvas c(10, 10, kDest);
        HGDIOBJ old_pen = SelectObject(c.dc(), pen);
        HGDIOBJ old_brush = SelectObject(c.dc(), brush);
        // The Canvas is new in each pass, so the previous mode must be the default R2_COPYPEN.
        EXPECT_EQ(SetROP2(c.dc(), t.rop), R2_COPYPEN);
        EXPECT_EQ(GetROP2(c.dc()), t.rop);
        MoveToEx(c.dc(), 0, 0, nullptr);
        LineTo(c.dc(), 5, 0);
        EXPECT_EQ(c.at(2, 0), t.expected) << "line";
        Rectangle(c.dc(), 0, 3, 8, 9);
        // Well inside the outline, which the pen draws with the same operation, so only the brush
        // has touched this pixel.
        EXPECT_EQ(c.at(4, 6), t.expected) << "brush";
        // The pen and brush serve every case, so they are taken out before this Canvas goes away
        // and deleted after the loop.
        SelectObject(c.dc(), old_pen);
        SelectObject(c.dc(), old_brush);
    }
    DeleteObject(pen);
    DeleteObject(brush);
}

TEST_F(DrawModesTest, XorTwiceLeavesTheBackground)
{
    Canvas c(30, 30, kDest);
    Canvas before(30, 30, kDest);
    HPEN pen = CreatePen(PS_SOLID, 1, kPen);
    SelectObject(c.dc(), pen);
    SetROP2(c.dc(), R2_XORPEN);
    // D ^ P ^ P is D again, provided both passes touch the same pixels.
    for (int pass = 0; pass < 2; ++pass) {
        MoveToEx(c.dc(), 1, 2, nullptr);
        LineTo(c.dc(), 27, 19);
        // Without this check, a line that drew nothing at all would pass.
        if (pass == 0) {
            EXPECT_FALSE(c.same_pixels(before));
        }
    }
    EXPECT_TRUE(c.same_pixels(before));
    SelectObject(c.dc(), GetStockObject(BLACK_PEN));
    DeleteObject(pen);
}

TEST_F(DrawModesTest, ModesAreCheckedAndSavedWithTheDc)
{
    Canvas c;
    HDC dc = c.dc();
    // Valid operations run from 1 to 16; 0 and 17 are the nearest values outside.
    EXPECT_EQ(SetROP2(dc, 0), 0);
    EXPECT_EQ(SetROP2(dc, 17), 0);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(SetPolyFillMode(dc, 3), 0);
    EXPECT_EQ(GetArcDirection(dc), AD_COUNTERCLOCKWISE);
    int level = SaveDC(dc);
    SetROP2(dc, R2_XORPEN);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    EXPECT_EQ(SetArcDirection(dc, AD_CLOCKWISE), AD_COUNTERCLOCKWISE);
    FLOAT old = 0, now = 0;
    EXPECT_TRUE(SetMiterLimit(dc, 4, &old));
    EXPECT_EQ(old, 10.0f);
    // A limit below 1 is refused, and the pointer for the old value may be null.
    EXPECT_FALSE(SetMiterLimit(dc, 0.5f, nullptr));
    // Must bring back all four attributes changed since SaveDC, the miter limit of 4 included.
    RestoreDC(dc, level);
    EXPECT_EQ(GetROP2(dc), R2_COPYPEN);
    EXPECT_EQ(GetPolyFillMode(dc), ALTERNATE);
    EXPECT_EQ(GetArcDirection(dc), AD_COUNTERCLOCKWISE);
    EXPECT_TRUE(GetMiterLimit(dc, &now));
    EXPECT_EQ(now, 10.0f);
}

TEST_F(DrawModesTest, SetPixelVReportsSuccessOnly)
{
    Canvas c(10, 10);
    EXPECT_TRUE(SetPixelV(c.dc(), 3, 4, RGB(1, 2, 3)));
    EXPECT_EQ(c.at(3, 4), RGB(1, 2, 3));
    // Column 30 is off the 10-pixel canvas, so nothing is painted and the call reports failure.
    EXPECT_FALSE(SetPixelV(c.dc(), 30, 4, RGB(1, 2, 3)));
}

}  // namespace
}  // namespace winplat::gdi::testing
