/*
 * Checks that clip and meta regions limit what drawing reaches. The usual pattern is to set a clip
 * on a fresh Canvas, paint far more than it lets through, often with fill_all, and count the
 * coloured pixels, so that the count equals the area of the effective clip. Probes on either side
 * of an edge then show where that area lies. Regions are given in device pixels, while rectangles
 * passed to drawing and clip calls are logical, and several tests depend on that difference.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using ClippingTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

// A square ring: (2, 2, 18, 18) without (6, 6, 14, 14).
HRGN make_ring()
{
    HRGN ring = CreateRectRgn(2, 2, 18, 18);
    HRGN hole = CreateRectRgn(6, 6, 14, 14);
    // The result may go into one of its own sources, so ring is reused and only the hole has to be
    // deleted. The caller owns the ring, which covers 256 - 64 = 192 pixels.
    CombineRgn(ring, ring, hole, RGN_DIFF);
    DeleteObject(hole);
    return ring;
}

void fill_all(HDC dc, COLORREF color)
{
    HBRUSH b = CreateSolidBrush(color);
    // Logical units: wide enough to cover each canvas here even when the window origin is at -100.
    RECT all{-100, -100, 100, 100};
    FillRect(dc, &all, b);
    DeleteObject(b);
}

// Each way of drawing goes through a clip that is not a rectangle.
TEST_F(ClippingTest, EveryKindOfDrawingHonoursAClipRegion)
{
    // The lambdas capture nothing, so they convert to plain function pointers. Each must be able
    // to paint the whole 20 x 20 canvas red, or the pixel count at the end fails.
    struct Case {
        const char* name;
        void (*draw)(HDC dc);
    };
    const Case cases[] = {
        {"FillRect", [](HDC dc) { fill_all(dc, kRed); }},
        {"one-pixel lines", [](HDC dc) {
             HPEN pen = CreatePen(PS_SOLID, 1, kRed);
             HGDIOBJ old = SelectObject(dc, pen);
             for (int y = 0; y < 20; ++y) {
                 MoveToEx(dc, 0, y, nullptr);
                 // LineTo leaves out its end point, so x = 20 paints columns 0 to 19, the full
                 // width.
                 LineTo(dc, 20, y);
             }
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"wide pen", [](HDC dc) {
             // A width of 30 around y = 10 reaches from about -5 to 25, so a single line covers
             // all 20 rows.
             HPEN pen = CreatePen(PS_SOLID, 30, kRed);
             HGDIOBJ old = SelectObject(dc, pen);
             MoveToEx(dc, 0, 10, nullptr);
             LineTo(dc, 20, 10);
             SelectObject(dc, old);
             DeleteObject(pen);
         }},
        {"glyphs", [](HDC dc) {
             // Text far larger than the canvas: the glyph of a block covers it all.
             HFONT big = CreateFontA(-60, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
             HGDIOBJ old = SelectObject(dc, big);
             SetTextColor(dc, kRed);
             // In opaque mode each text would paint its white background box over the red strokes
             // of the texts before it.
             SetBkMode(dc, TRANSPARENT);
             // The steps are much smaller than the glyphs, so the strokes overlap until no gap is
             // left.
             for (int y = -60; y < 20; y += 6)
                 for (int x = -30; x < 20; x += 4)
                     TextOutA(dc, x, y, "WM", 2);
             SelectObject(dc, old);
             DeleteObject(big);
         }},
        {"opaque text", [](HDC dc) {
             SetBkColor(dc, kRed);
             RECT all{0, 0, 20, 20};
             // With no characters to draw, ETO_OPAQUE still fills the rectangle with the
             // background colour.
             ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
         }},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.name);
        Canvas c(20, 20);
        HRGN ring = make_ring();
        EXPECT_EQ(SelectClipRgn(c.dc(), ring), COMPLEXREGION);
        // Deleted before drawing on purpose: the DC must not depend on the caller's handle.
        DeleteObject(ring);
        t.draw(c.dc());
        EXPECT_EQ(c.at(10, 10), kWhite) << "inside the hole";
        EXPECT_EQ(c.at(1, 1), kWhite) << "outside the ring";
        EXPECT_EQ(c.at(3, 10), kRed);
        // The last pixel inside, as the right and bottom edges at 18 are exclusive.
        EXPECT_EQ(c.at(17, 17), kRed);
        // The exact area, 192, catches leaks and gaps that the four probes miss.
        EXPECT_EQ(c.count(kRed), 16 * 16 - 8 * 8);
    }
}

TEST_F(ClippingTest, ExtSelectClipRgnCombinesWithTheClip)
{
    // Both rectangles are 10 x 10 and share columns 5 to 9. AND keeps those 50 pixels, and OR
    // gives one rectangle of 150. XOR leaves two separate strips of 50, which is why it alone is
    // complex here.
    struct Case {
        int mode;
        int type;
        int red;  // pixels a full fill then paints
    };
    // The clip (0, 0, 10, 10) against the region (5, 0, 15, 10) on a 20 x 10 canvas.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, 50},
        {RGN_OR, SIMPLEREGION, 150},
        {RGN_XOR, COMPLEXREGION, 100},
        {RGN_DIFF, SIMPLEREGION, 50},
        {RGN_COPY, SIMPLEREGION, 100},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.mode);
        Canvas c(20, 10);
        IntersectClipRect(c.dc(), 0, 0, 10, 10);
        HRGN r = CreateRectRgn(5, 0, 15, 10);
        EXPECT_EQ(ExtSelectClipRgn(c.dc(), r, t.mode), t.type);
        DeleteObject(r);
        fill_all(c.dc(), kRed);
        EXPECT_EQ(c.count(kRed), t.red);
    }
    // Without a clip the whole device takes part; a missing region only copies.
    Canvas c(20, 10);
    HRGN r = CreateRectRgn(5, 0, 15, 10);
    // The region is taken from the full 20 x 10 device, which leaves strips at columns 0 to 4 and
    // 15 to 19, 100 pixels in two parts.
    EXPECT_EQ(ExtSelectClipRgn(c.dc(), r, RGN_DIFF), COMPLEXREGION);
    fill_all(c.dc(), kRed);
    EXPECT_EQ(c.count(kRed), 100);
    EXPECT_EQ(ExtSelectClipRgn(c.dc(), nullptr, RGN_AND), ERROR);
    // 0 is not a combine mode, so even a valid region is refused.
    EXPECT_EQ(ExtSelectClipRgn(c.dc(), r, 0), ERROR);
    EXPECT_EQ(ExtSelectClipRgn(c.dc(), nullptr, RGN_COPY), SIMPLEREGION);
    fill_all(c.dc(), kBlack);
    EXPECT_EQ(c.count(kBlack), 200);
    DeleteObject(r);
}

TEST_F(ClippingTest, ExcludeAndOffsetClip)
{
    Canvas c(20, 20);
    EXPECT_EQ(ExcludeClipRect(c.dc(), 5, 5, 10, 10), COMPLEXREGION);
    RECT box;
    // The hole lies inside, so the bounding box stays the whole canvas although the region is
    // complex.
    EXPECT_EQ(GetClipBox(c.dc(), &box), COMPLEXREGION);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 20, 20}));
    EXPECT_EQ(IntersectClipRect(c.dc(), 0, 0, 10, 10), COMPLEXREGION);
    // Logical units scaled to device pixels.
    SetMapMode(c.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(c.dc(), 1, 1, nullptr);
    SetViewportExtEx(c.dc(), 2, 2, nullptr);
    // One logical unit is two pixels here, so (2, 1) moves the clip by (4, 2). It now spans (4, 2,
    // 14, 12), and the excluded square sits at (9, 7, 14, 12).
    EXPECT_EQ(OffsetClipRgn(c.dc(), 2, 1), COMPLEXREGION);
    SetMapMode(c.dc(), MM_TEXT);
    fill_all(c.dc(), kRed);
    EXPECT_EQ(c.at(3, 2), kWhite);
    EXPECT_EQ(c.at(4, 2), kRed);
    EXPECT_EQ(c.at(10, 8), kWhite) << "the excluded square moved with the clip";
    // The last column of the clip, one row above the excluded square.
    EXPECT_EQ(c.at(13, 6), kRed);
    EXPECT_EQ(c.at(14, 12), kWhite);
    EXPECT_EQ(c.count(kRed), 100 - 25);
}

TEST_F(ClippingTest, ClipRegionsAreInDevicePixels)
{
    // A child window's DC: device (0, 0) is surface (5, 5); the window origin moves
    // logical coordinates but not the clip.
    Canvas c(30, 30, kWhite, POINT{5, 5});
    SetWindowOrgEx(c.dc(), -100, -100, nullptr);
    HRGN r = CreateRectRgn(0, 0, 4, 4);
    SelectClipRgn(c.dc(), r);
    fill_all(c.dc(), kRed);
    RECT all{-100, -100, 100, 100};
    FillRect(c.dc(), &all, (HBRUSH)GetStockObject(BLACK_BRUSH));
    // Read in surface pixels: the device clip 0 to 4 shifted by the DC's origin of 5.
    EXPECT_EQ(describe(c.ink()), describe(RECT{5, 5, 9, 9}));

    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc(), out), 1);
    EXPECT_TRUE(EqualRgn(out, r));
    RECT box;
    GetClipBox(c.dc(), &box);
    // Unlike GetClipRgn, GetClipBox answers in logical units, so device 0 comes back as -100.
    EXPECT_EQ(describe(box), describe(RECT{-100, -100, -96, -96}));
    SelectClipRgn(c.dc(), nullptr);
    EXPECT_EQ(GetClipRgn(c.dc(), out), 0);
    // -1 reports a bad region handle, as distinct from 0 for a DC without a clip.
    EXPECT_EQ(GetClipRgn(c.dc(), nullptr), -1);
    DeleteObject(r);
    DeleteObject(out);
}

TEST_F(ClippingTest, MetaRegionStaysUnderEveryClip)
{
    Canvas c(20, 20);
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetMetaRgn(c.dc(), out), 0);
    IntersectClipRect(c.dc(), 0, 0, 10, 10);
    EXPECT_EQ(SetMetaRgn(c.dc()), SIMPLEREGION);
    EXPECT_EQ(GetClipRgn(c.dc(), out), 0) << "the clip went into the meta region";
    EXPECT_EQ(GetMetaRgn(c.dc(), out), 1);
    RECT box;
    GetRgnBox(out, &box);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 10, 10}));

    // A new clip and even no clip stay inside the meta region.
    HRGN wide = CreateRectRgn(5, 5, 20, 20);
    SelectClipRgn(c.dc(), wide);
    fill_all(c.dc(), kRed);
    // The clip from 5 to 20 and the meta region from 0 to 10 share a 5 x 5 square.
    EXPECT_EQ(c.count(kRed), 25);
    SelectClipRgn(c.dc(), nullptr);
    fill_all(c.dc(), kRed);
    EXPECT_EQ(c.count(kRed), 100);
    // A second SetMetaRgn intersects.
    SelectClipRgn(c.dc(), wide);
    SetMetaRgn(c.dc());
    GetMetaRgn(c.dc(), out);
    GetRgnBox(out, &box);
    EXPECT_EQ(describe(box), describe(RECT{5, 5, 10, 10}));
    DeleteObject(wide);
    DeleteObject(out);
}

TEST_F(ClippingTest, SaveAndRestoreKeepTheClipAndMetaRegion)
{
    Canvas c(20, 20);
    int level = SaveDC(c.dc());
    HRGN ring = make_ring();
    SelectClipRgn(c.dc(), ring);
    SetMetaRgn(c.dc());
    // SetMetaRgn has just emptied the clip, so this sets a new one. Both regions are then in use
    // when RestoreDC has to drop them.
    IntersectClipRect(c.dc(), 0, 0, 5, 5);
    EXPECT_TRUE(RestoreDC(c.dc(), level));
    HRGN out = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetClipRgn(c.dc(), out), 0);
    EXPECT_EQ(GetMetaRgn(c.dc(), out), 0);
    fill_all(c.dc(), kRed);
    EXPECT_EQ(c.count(kRed), 400);
    DeleteObject(ring);
    DeleteObject(out);
}

}  // namespace
}  // namespace winplat::gdi::testing
