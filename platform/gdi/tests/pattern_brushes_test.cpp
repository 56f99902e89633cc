/*
 * Checks that brushes built from bitmaps and packed DIBs repeat in the right phase, orientation
 * and colours. The tests paint 2 x 2 tiles with known pixels through FillRect, PatBlt or Rectangle
 * and read the canvas back, mostly as strings with one letter per pixel, so a shifted or flipped
 * tile changes the string. The expected strings follow from the tile being fixed to the DC's brush
 * origin and not to the shape being filled.
 */
#include <cstring>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using PatternBrushesTest = GdiTest;

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

// A 2 x 2 bitmap: red, green on top; blue, yellow below.
HBITMAP checker()
{
    // Pixels are stored blue, green, red, unused, top row first: {0, 0, 255, 0} is red and the
    // last four bytes, {0, 255, 255, 0}, are yellow.
    const uint8_t bits[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 0, 255, 255, 0};
    return CreateBitmap(2, 2, 1, 32, bits);
}

// Rows of a canvas as letters: r, g, b, y, w (white), k (black), ? (other).
std::string letters(const Canvas& c, int y, int x0, int x1)
{
    std::string s;
    for (int x = x0; x < x1; ++x) {
        COLORREF p = c.at(x, y);
        s += p == kRed ? 'r' : p == kGreen ? 'g' : p == kBlue ? 'b' : p == kYellow ? 'y' : p == kWhite ? 'w'
           : p == kBlack ? 'k' : '?';
    }
    return s;
}

TEST_F(PatternBrushesTest, BitmapPatternsTileFromTheBrushOrigin)
{
    HBITMAP bm = checker();
    HBRUSH brush = CreatePatternBrush(bm);
    ASSERT_TRUE(brush);
    DeleteObject(bm);  // the brush keeps its own tile
    LOGBRUSH lb;
    GetObject(brush, sizeof lb, &lb);
    EXPECT_EQ(lb.lbStyle, UINT(BS_PATTERN));

    Canvas c(6, 3);
    RECT r{1, 0, 5, 2};
    FillRect(c.dc(), &r, brush);
    // Column 1 is the first one filled and takes tile column 1 % 2 = 1, green; a tile anchored to
    // the rectangle would begin with red.
    EXPECT_EQ(letters(c, 0, 0, 6), "wgrgrw");
    EXPECT_EQ(letters(c, 1, 0, 6), "wybybw");
    EXPECT_EQ(letters(c, 2, 0, 6), "wwwwww");

    POINT old;
    EXPECT_TRUE(SetBrushOrgEx(c.dc(), 1, 1, &old));
    EXPECT_EQ(old.x, 0);
    HGDIOBJ prev = SelectObject(c.dc(), brush);
    EXPECT_TRUE(PatBlt(c.dc(), 0, 0, 4, 2, PATCOPY));
    // With the origin at (1, 1), pixel (0, 0) takes tile pixel (-1, -1), which wraps to (1, 1),
    // yellow.
    EXPECT_EQ(letters(c, 0, 0, 4), "ybyb");
    EXPECT_EQ(letters(c, 1, 0, 4), "grgr");
    // The interior of a rectangle drawn with no pen.
    c.clear(kWhite);
    HGDIOBJ pen = SelectObject(c.dc(), GetStockObject(NULL_PEN));
    Rectangle(c.dc(), 0, 0, 4, 3);
    // Without a pen the fill stops one column short of the right edge, so x 3 stays white; the
    // origin is still (1, 1).
    EXPECT_EQ(letters(c, 1, 0, 4), "grgw");
    SelectObject(c.dc(), pen);
    SelectObject(c.dc(), prev);
    DeleteObject(brush);
}

TEST_F(PatternBrushesTest, MonochromePatternsPaintInTheDcColours)
{
    // CreateBitmap takes rows padded to 16 bits, hence the zero after each byte; the top bit is
    // the leftmost pixel.
    const uint8_t bits[] = {0x80, 0, 0x40, 0};  // 2 x 2: white at (0, 0) and (1, 1)
    HBITMAP bm = CreateBitmap(2, 2, 1, 1, bits);
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    Canvas c(2, 2);
    SetTextColor(c.dc(), kBlue);
    SetBkColor(c.dc(), kYellow);
    RECT r{0, 0, 2, 2};
    FillRect(c.dc(), &r, brush);
    // Set bits take the background colour and clear bits the text colour: 0x80 gives yellow, then
    // blue.
    EXPECT_EQ(letters(c, 0, 0, 2), "yb");
    EXPECT_EQ(letters(c, 1, 0, 2), "by");
    DeleteObject(brush);
}

// A packed 2 x 2 8-bit DIB, bottom-up: stored rows red red, then green blue.
std::vector<uint8_t> packed_dib()
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = 2;
    h.biHeight = 2;
    h.biPlanes = 1;
    h.biBitCount = 8;
    // Three palette entries put the pixels 12 bytes after the header; with 0 here a table of 256
    // entries would come first.
    h.biClrUsed = 3;
    std::vector<uint8_t> out(sizeof h);
    std::memcpy(out.data(), &h, sizeof h);
    const uint8_t table[] = {0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0};
    const uint8_t bits[] = {0, 0, 0, 0, 1, 2, 0, 0};
    out.insert(out.end(), table, table + sizeof table);
    out.insert(out.end(), bits, bits + sizeof bits);
    return out;
}

TEST_F(PatternBrushesTest, DibPatternsFromMemoryAndFromGlobalHandles)
{
    std::vector<uint8_t> dib = packed_dib();
    HBRUSH pt = CreateDIBPatternBrushPt(dib.data(), DIB_RGB_COLORS);
    ASSERT_TRUE(pt);
    LOGBRUSH lb{BS_DIBPATTERNPT, DIB_RGB_COLORS, ULONG_PTR(dib.data())};
    HBRUSH indirect = CreateBrushIndirect(&lb);
    HGLOBAL mem = GlobalAlloc(GMEM_MOVEABLE, dib.size());
    std::memcpy(GlobalLock(mem), dib.data(), dib.size());
    GlobalUnlock(mem);
    HBRUSH global = CreateDIBPatternBrush(mem, DIB_RGB_COLORS);
    for (HBRUSH brush : {pt, indirect, global}) {
        ASSERT_TRUE(brush);
        Canvas c(2, 2);
        RECT r{0, 0, 2, 2};
        FillRect(c.dc(), &r, brush);
        EXPECT_EQ(letters(c, 0, 0, 2), "gb") << "the first stored row is the bottom one";
        EXPECT_EQ(letters(c, 1, 0, 2), "rr");
        DeleteObject(brush);
    }
    GlobalFree(mem);

    // A global block too short for the bits the header describes.
    HGLOBAL short_mem = GlobalAlloc(GMEM_MOVEABLE, dib.size() - 4);
    // 56 of the 60 bytes remain, so the second stored row is missing. A global block has a size to
    // check this against; a bare pointer has none.
    std::memcpy(GlobalLock(short_mem), dib.data(), dib.size() - 4);
    GlobalUnlock(short_mem);
    EXPECT_FALSE(CreateDIBPatternBrush(short_mem, DIB_RGB_COLORS));
    GlobalFree(short_mem);
}

TEST_F(PatternBrushesTest, TurnedFillsTileInDeviceSpace)
{
    HBITMAP bm = checker();
    HBRUSH brush = CreatePatternBrush(bm);
    DeleteObject(bm);
    Canvas c(16, 16);
    SetGraphicsMode(c.dc(), GM_ADVANCED);
    // A turn by 45 degrees, then 8 to the right: the square becomes a diamond from (8, 0) to about
    // (8, 11.3). SetWorldTransform needs the GM_ADVANCED mode set before it.
    XFORM turn{0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 8, 0};
    SetWorldTransform(c.dc(), &turn);
    RECT r{0, 0, 8, 8};
    FillRect(c.dc(), &r, brush);
    // The tile stays upright on the device: pixel (8, 6) is in the bitmap's row 0.
    EXPECT_EQ(c.at(8, 6), kRed);
    EXPECT_EQ(c.at(9, 6), kGreen);
    EXPECT_EQ(c.at(8, 7), kBlue);
    EXPECT_EQ(c.at(0, 0), kWhite);
    DeleteObject(brush);
}

}  // namespace
}  // namespace winplat::gdi::testing
