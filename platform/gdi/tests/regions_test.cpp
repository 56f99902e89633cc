/*
 * Checks region handles from creation through combination, query, serialisation and painting. Most
 * tests reduce a region to text, either its bounding box or the full list of rectangles read back
 * through GetRegionData, so the exact split into bands is tested as well as the covered area.
 * Coordinates are half-open: the right and bottom edges are not part of a region. Tests own the
 * handles they create, and the painting test also needs the brush swapped out of the canvas before
 * it is deleted.
 */
#include <cstring>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using RegionsTest = GdiTest;

const COLORREF kRed = RGB(255, 0, 0);

// Returns the rectangles in the order the region stores them. An empty region has a count of zero
// and gives an empty vector.
std::vector<RECT> rects_of(HRGN rgn)
{
    // With a null buffer the call only reports the bytes needed, header included, so the buffer
    // can be sized before the real read.
    DWORD size = GetRegionData(rgn, 0, nullptr);
    std::vector<char> buf(size);
    auto* data = reinterpret_cast<RGNDATA*>(buf.data());
    EXPECT_EQ(GetRegionData(rgn, size, data), size);
    std::vector<RECT> out(data->rdh.nCount);
    // The rectangles follow the header directly, and their number comes from the header rather
    // than from the buffer size.
    memcpy(out.data(), buf.data() + sizeof(RGNDATAHEADER), out.size() * sizeof(RECT));
    return out;
}

// Joins the rectangles without a separator, so one string comparison covers their number, order
// and coordinates.
std::string describe_all(const std::vector<RECT>& rects)
{
    std::string s;
    for (const RECT& r : rects)
        s += describe(r);
    return s;
}

// Two squares overlapping at a corner, combined every way.
TEST_F(RegionsTest, CombineBuildsBandedRectangles)
{
    struct Case {
        int mode;
        int type;
        const char* rects;
    };
    // Expected lists run by band from top to bottom, then left to right. For RGN_OR, rows 0-5 hold
    // only a (0 to 10), rows 5-10 hold both (0 to 15) and rows 10-15 only b (5 to 15). RGN_XOR
    // splits the middle band into 0-5 and 10-15, since 5-10 is shared.
    const Case cases[] = {
        {RGN_AND, SIMPLEREGION, "(5, 5, 10, 10)"},
        {RGN_OR, COMPLEXREGION, "(0, 0, 10, 5)(0, 5, 15, 10)(5, 10, 15, 15)"},
        {RGN_XOR, COMPLEXREGION, "(0, 0, 10, 5)(0, 5, 5, 10)(10, 5, 15, 10)(5, 10, 15, 15)"},
        {RGN_DIFF, COMPLEXREGION, "(0, 0, 10, 5)(0, 5, 5, 10)"},
        {RGN_COPY, SIMPLEREGION, "(0, 0, 10, 10)"},
    };
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    // CombineRgn writes into an existing region, so dst must be created first. Its empty content
    // is replaced on each pass.
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        EXPECT_EQ(CombineRgn(dst, a, b, c.mode), c.type);
        EXPECT_EQ(describe_all(rects_of(dst)), c.rects);
    }
    // Zero is not one of the combine modes, and RGN_OR needs both sources.
    EXPECT_EQ(CombineRgn(dst, a, b, 0), ERROR);
    EXPECT_EQ(CombineRgn(dst, a, nullptr, RGN_OR), ERROR);
    // Disjoint pieces cancel out to the empty region.
    EXPECT_EQ(CombineRgn(dst, a, a, RGN_XOR), NULLREGION);
    RECT box;
    // An empty region still fills in the box, with zeros, so callers can read it without testing
    // the type first.
    EXPECT_EQ(GetRgnBox(dst, &box), NULLREGION);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 0, 0}));
    DeleteObject(a);
    DeleteObject(b);
    DeleteObject(dst);
}

// The two halves share the same left and right edges and touch at y = 5, so their union has to
// collapse into one rectangle. If the bands stayed apart, the type would be COMPLEXREGION.
TEST_F(RegionsTest, AdjacentBandsMergeSoEqualSetsCompareEqual)
{
    HRGN top = CreateRectRgn(0, 0, 10, 5);
    HRGN bottom = CreateRectRgn(0, 5, 10, 10);
    HRGN whole = CreateRectRgn(10, 10, 0, 0);  // corners in any order
    HRGN dst = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(CombineRgn(dst, top, bottom, RGN_OR), SIMPLEREGION);
    EXPECT_TRUE(EqualRgn(dst, whole));
    EXPECT_FALSE(EqualRgn(top, whole));
    // The move happens in place: (0, 0, 10, 10) shifted by 3 and -2 gives (3, -2, 13, 8). Negative
    // coordinates are kept, not clipped.
    EXPECT_EQ(OffsetRgn(dst, 3, -2), SIMPLEREGION);
    RECT box;
    GetRgnBox(dst, &box);
    EXPECT_EQ(describe(box), describe(RECT{3, -2, 13, 8}));
    // SetRectRgn reuses the handle and discards the shifted shape, so dst equals whole again.
    EXPECT_TRUE(SetRectRgn(dst, 0, 0, 10, 10));
    EXPECT_TRUE(EqualRgn(dst, whole));
    DeleteObject(top);
    DeleteObject(bottom);
    DeleteObject(whole);
    DeleteObject(dst);
}

TEST_F(RegionsTest, PointAndRectangleQueries)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN hole = CreateRectRgn(3, 3, 7, 7);
    // The destination is also a source here, so the result must not depend on a being left
    // untouched during the combination. It leaves a 10 by 10 square with a 4 by 4 hole.
    CombineRgn(a, a, hole, RGN_DIFF);
    struct Case {
        int x, y;
        BOOL in;
    };
    // The points sit on both sides of each kind of edge. Column 9 is in and 10 is out; for the
    // hole, 3 and 6 are out of the region while 2 and 7 belong to it.
    const Case points[] = {{0, 0, TRUE}, {9, 9, TRUE}, {10, 5, FALSE}, {5, 10, FALSE},
                           {3, 3, FALSE}, {6, 6, FALSE}, {2, 5, TRUE}, {7, 5, TRUE}};
    for (const Case& p : points)
        EXPECT_EQ(PtInRegion(a, p.x, p.y), p.in) << p.x << "," << p.y;
    // inside_hole covers columns 4 and 5, which are all missing from the region. across reaches
    // column 7, the first one right of the hole, and a single shared pixel is enough for TRUE.
    RECT inside_hole{4, 4, 6, 6}, across{4, 4, 8, 6}, outside{20, 20, 30, 30};
    EXPECT_FALSE(RectInRegion(a, &inside_hole));
    EXPECT_TRUE(RectInRegion(a, &across));
    EXPECT_FALSE(RectInRegion(a, &outside));
    EXPECT_FALSE(PtInRegion(nullptr, 0, 0));
    DeleteObject(a);
    DeleteObject(hole);
}

TEST_F(RegionsTest, EllipseAndRoundRectReachTheirBoxEdges)
{
    HRGN e = CreateEllipticRgn(0, 0, 20, 10);
    RECT box;
    EXPECT_EQ(GetRgnBox(e, &box), COMPLEXREGION);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 20, 10}));
    // The middle of each side touches the bounding box, while the corner pixels stay outside the
    // curve.
    EXPECT_TRUE(PtInRegion(e, 0, 5));
    EXPECT_TRUE(PtInRegion(e, 19, 4));
    EXPECT_TRUE(PtInRegion(e, 10, 0));
    EXPECT_TRUE(PtInRegion(e, 9, 9));
    EXPECT_FALSE(PtInRegion(e, 0, 0));
    EXPECT_FALSE(PtInRegion(e, 19, 9));
    // Symmetric: the row above the middle is the mirror of the row below.
    for (int x = 0; x < 20; ++x)
        EXPECT_EQ(PtInRegion(e, x, 1), PtInRegion(e, 19 - x, 8)) << x;

    // The last two arguments are the full width and height of the corner ellipse, so the radius is
    // 4. Pixel (0, 0) falls outside that arc and (2, 2) inside it; the straight parts of the sides
    // still reach the edge.
    HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 8, 8);
    EXPECT_FALSE(PtInRegion(rr, 0, 0));
    EXPECT_TRUE(PtInRegion(rr, 10, 0));
    EXPECT_TRUE(PtInRegion(rr, 0, 10));
    EXPECT_TRUE(PtInRegion(rr, 2, 2));
    // Corners too small to round leave the rectangle.
    HRGN square = CreateRoundRectRgn(0, 0, 20, 20, 1, 1);
    EXPECT_EQ(GetRgnBox(square, &box), SIMPLEREGION);
    DeleteObject(e);
    DeleteObject(rr);
    DeleteObject(square);
}

TEST_F(RegionsTest, PolygonFillModes)
{
    // Two squares, the inner one drawn in the same direction: ALTERNATE leaves a
    // hole, WINDING fills it.
    const POINT pts[] = {{0, 0}, {20, 0}, {20, 20}, {0, 20}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
    // Splits the flat point array into two closed polygons of four vertices each.
    const INT counts[] = {4, 4};
    HRGN alt = CreatePolyPolygonRgn(pts, counts, 2, ALTERNATE);
    HRGN wind = CreatePolyPolygonRgn(pts, counts, 2, WINDING);
    // A line at y = 10 crosses edges at x = 0, 5, 15 and 20. Left of x = 10 there are two
    // crossings, an even number, so ALTERNATE leaves it out; both cross in the same direction, so
    // WINDING counts 2 and keeps it.
    EXPECT_FALSE(PtInRegion(alt, 10, 10));
    EXPECT_TRUE(PtInRegion(wind, 10, 10));
    EXPECT_TRUE(PtInRegion(alt, 2, 10));
    RECT box;
    GetRgnBox(wind, &box);
    EXPECT_EQ(describe(box), describe(RECT{0, 0, 20, 20}));
    // A fill mode that is neither ALTERNATE nor WINDING yields no region, so there is no handle to
    // delete.
    EXPECT_EQ(CreatePolyPolygonRgn(pts, counts, 2, 3), nullptr);

    // A triangle: the pixels whose corner points lie inside; the hypotenuse is a right edge.
    const POINT tri[] = {{0, 0}, {10, 0}, {0, 10}};
    HRGN t = CreatePolygonRgn(tri, 3, ALTERNATE);
    EXPECT_TRUE(PtInRegion(t, 0, 0));
    EXPECT_TRUE(PtInRegion(t, 8, 0));
    EXPECT_TRUE(PtInRegion(t, 0, 8));
    // Both points satisfy x + y = 10, which puts them exactly on the hypotenuse, and a right edge
    // is exclusive. (8, 0) and (0, 8) add up to 8 and are inside.
    EXPECT_FALSE(PtInRegion(t, 5, 5));
    EXPECT_FALSE(PtInRegion(t, 9, 1));
    DeleteObject(alt);
    DeleteObject(wind);
    DeleteObject(t);
}

// Lays a header and room for three rectangles out in one block, so it can be passed as RGNDATA.
// Three is exactly what the union of the two test squares needs.
struct RegionBytes {
    RGNDATAHEADER h{};
    RECT r[3];
};

TEST_F(RegionsTest, RegionDataRoundTripsAndIsBoundsChecked)
{
    HRGN a = CreateRectRgn(0, 0, 10, 10);
    HRGN b = CreateRectRgn(5, 5, 15, 15);
    CombineRgn(a, a, b, RGN_OR);
    DWORD size = GetRegionData(a, 0, nullptr);
    EXPECT_EQ(size, sizeof(RGNDATAHEADER) + 3 * sizeof(RECT));
    RegionBytes bytes;
    // A buffer one byte short gives 0 instead of a truncated list.
    EXPECT_EQ(GetRegionData(a, size - 1, reinterpret_cast<RGNDATA*>(&bytes)), 0u);
    EXPECT_EQ(GetRegionData(a, size, reinterpret_cast<RGNDATA*>(&bytes)), size);
    EXPECT_EQ(bytes.h.nCount, 3u);
    EXPECT_EQ(describe(bytes.h.rcBound), describe(RECT{0, 0, 15, 15}));

    HRGN copy = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(&bytes));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(EqualRgn(copy, a));

    // Rectangles past the given size, a count that overflows, a wrong type, a
    // header shorter than its own size field.
    EXPECT_EQ(ExtCreateRegion(nullptr, size - 1, reinterpret_cast<RGNDATA*>(&bytes)), nullptr);
    RegionBytes bad = bytes;
    // Multiplied by the 16 bytes of a RECT, this count is 2 to the power 34, which wraps to 0 in
    // 32 bits. A size check done in 32-bit arithmetic would accept it.
    bad.h.nCount = 0x40000000;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(&bad)), nullptr);
    bad = bytes;
    bad.h.iType = 2;
    EXPECT_EQ(ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(&bad)), nullptr);
    // Eight bytes end before the count field, so the call has to reject the size before relying on
    // the header.
    EXPECT_EQ(ExtCreateRegion(nullptr, 8, reinterpret_cast<RGNDATA*>(&bytes)), nullptr);

    // Overlapping rectangles in any order come out as their union; a transform
    // moves and scales them.
    RegionBytes loose = bytes;
    // The count of 3 stays valid because the header is copied from bytes. The third rectangle lies
    // wholly within the second and adds nothing to the union.
    loose.r[0] = RECT{5, 5, 15, 15};
    loose.r[1] = RECT{0, 0, 10, 10};
    loose.r[2] = RECT{2, 2, 3, 3};
    HRGN merged = ExtCreateRegion(nullptr, size, reinterpret_cast<RGNDATA*>(&loose));
    EXPECT_TRUE(EqualRgn(merged, a));
    // Doubles both axes and then adds 100 to x, so the bounds (0, 0, 15, 15) become (100, 0, 130,
    // 30).
    XFORM x{2, 0, 0, 2, 100, 0};
    HRGN scaled = ExtCreateRegion(&x, size, reinterpret_cast<RGNDATA*>(&bytes));
    RECT box;
    GetRgnBox(scaled, &box);
    EXPECT_EQ(describe(box), describe(RECT{100, 0, 130, 30}));
    for (HRGN h : {a, b, copy, merged, scaled})
        DeleteObject(h);
}

TEST_F(RegionsTest, PaintingRegions)
{
    Canvas c(20, 20);
    HRGN ring = CreateRectRgn(2, 2, 12, 12);
    HRGN hole = CreateRectRgn(4, 4, 10, 10);
    CombineRgn(ring, ring, hole, RGN_DIFF);
    HBRUSH red = CreateSolidBrush(kRed);
    EXPECT_TRUE(FillRgn(c.dc(), ring, red));
    // The ring is the 10 by 10 square less its 6 by 6 hole, 64 pixels. An exact count shows that
    // no edge is painted twice or missed.
    EXPECT_EQ(c.count(kRed), 100 - 36);
    EXPECT_EQ(c.at(5, 5), kWhite);
    // A pen handle in place of the brush must be refused, although it is a valid GDI object.
    EXPECT_FALSE(FillRgn(c.dc(), ring, (HBRUSH)GetStockObject(BLACK_PEN)));

    // Inverting twice gives the pixels back.
    InvertRgn(c.dc(), hole);
    EXPECT_EQ(c.at(5, 5), kBlack);
    InvertRgn(c.dc(), hole);
    EXPECT_EQ(c.at(5, 5), kWhite);

    // A frame two wide and one high around the hole.
    c.clear(kWhite);
    EXPECT_TRUE(FrameRgn(c.dc(), hole, red, 2, 1));
    // The strings cover columns 3 to 10, one more than the region on each side. The outer dots
    // show that the frame grows inward. Row 4 is the one-pixel top bar; row 5 has two red columns
    // at each side and the gap between.
    EXPECT_EQ(c.row(4, 3, 11, kRed), ".######.");
    EXPECT_EQ(c.row(5, 3, 11, kRed), ".##..##.");
    EXPECT_EQ(c.row(9, 3, 11, kRed), ".######.");

    // Regions are in logical units for painting: a window origin moves them.
    c.clear(kWhite);
    // Logical (4, 4) now maps to device (0, 0), so the region (4, 4, 10, 10) lands at (0, 0, 6,
    // 6).
    SetWindowOrgEx(c.dc(), 4, 4, nullptr);
    SelectObject(c.dc(), red);
    EXPECT_TRUE(PaintRgn(c.dc(), hole));
    EXPECT_EQ(describe(c.ink()), describe(RECT{0, 0, 6, 6}));
    // PaintRgn takes its brush from the DC, so red is still selected and must be replaced before
    // it is deleted.
    SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteObject(ring);
    DeleteObject(hole);
}

}  // namespace
}  // namespace winplat::gdi::testing
