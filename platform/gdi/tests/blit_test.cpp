#include <cstring>
#include <functional>
#include <vector>

#include <winplat/output_dc.h>

#include "gdi/tests/gdi_fixture.h"
#include "tests/print/pdf_raster.h"
#include "tests/temp_dir.h"

namespace winplat::gdi::testing {
namespace {

using BlitTest = GdiTest;

// A memory DC on a bitmap of its own, with pixels set one by one.
class MemoryBitmap {
public:
    MemoryBitmap(int width, int height, int bits = 32) : dc_(CreateCompatibleDC(0))
    {
        bitmap_ = bits == 1 ? CreateBitmap(width, height, 1, 1, nullptr) : CreateBitmap(width, height, 1, 32, nullptr);
        old_ = SelectObject(dc_, bitmap_);
    }
    ~MemoryBitmap()
    {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    HDC dc() const { return dc_; }
    HBITMAP bitmap() const { return bitmap_; }
    // Sets the pixels row by row from the top left.
    void paint(std::initializer_list<COLORREF> colors)
    {
        BITMAP b;
        GetObject(bitmap_, sizeof b, &b);
        int i = 0;
        for (COLORREF c : colors) {
            SetPixel(dc_, i % b.bmWidth, i / b.bmWidth, c);
            ++i;
        }
    }
    void fill(COLORREF c)
    {
        BITMAP b;
        GetObject(bitmap_, sizeof b, &b);
        for (int y = 0; y < b.bmHeight; ++y)
            for (int x = 0; x < b.bmWidth; ++x)
                SetPixel(dc_, x, y, c);
    }

private:
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0), kMagenta = RGB(255, 0, 255);

COLORREF grey(int v) { return RGB(v, v, v); }

TEST_F(BlitTest, EveryRasterOperationOnPatternSourceAndDestination)
{
    // With pattern F0, source CC and destination AA in every channel, each channel of
    // the result is the operation's truth table byte.
    const DWORD rops[] = {SRCCOPY,  SRCPAINT, SRCAND,    SRCINVERT, SRCERASE,  NOTSRCCOPY, NOTSRCERASE, MERGECOPY,
                          MERGEPAINT, PATCOPY, PATPAINT, PATINVERT, DSTINVERT, BLACKNESS, WHITENESS, 0x00E20746};
    MemoryBitmap src(2, 2);
    src.fill(grey(0xCC));
    HBRUSH brush = CreateSolidBrush(grey(0xF0));
    for (DWORD rop : rops) {
        Canvas dst(4, 4, grey(0xAA));
        HGDIOBJ old = SelectObject(dst.dc(), brush);
        EXPECT_TRUE(BitBlt(dst.dc(), 1, 1, 2, 2, src.dc(), 0, 0, rop)) << std::hex << rop;
        int code = int(rop >> 16);
        EXPECT_EQ(dst.at(1, 1), grey(code)) << std::hex << rop;
        EXPECT_EQ(dst.at(2, 2), grey(code)) << std::hex << rop;
        EXPECT_EQ(dst.at(3, 3), grey(0xAA)) << std::hex << rop;
        SelectObject(dst.dc(), old);
    }
    DeleteObject(brush);

    // Colours, not only greys: red AND yellow keeps red; red OR blue is magenta.
    Canvas dst(2, 1, kYellow);
    MemoryBitmap red(1, 1);
    red.fill(kRed);
    BitBlt(dst.dc(), 0, 0, 1, 1, red.dc(), 0, 0, SRCAND);
    EXPECT_EQ(dst.at(0, 0), kRed);
    dst.clear(kBlue);
    BitBlt(dst.dc(), 0, 0, 1, 1, red.dc(), 0, 0, SRCPAINT);
    EXPECT_EQ(dst.at(0, 0), kMagenta);
}

TEST_F(BlitTest, PatBltNeedsNoSourceAndRefusesOperationsThatRead)
{
    Canvas dst(4, 1, kWhite);
    HBRUSH red = CreateSolidBrush(kRed);
    HGDIOBJ old = SelectObject(dst.dc(), red);
    EXPECT_TRUE(PatBlt(dst.dc(), 0, 0, 2, 1, PATCOPY));
    EXPECT_TRUE(PatBlt(dst.dc(), 1, 0, 2, 1, DSTINVERT));
    EXPECT_FALSE(PatBlt(dst.dc(), 0, 0, 1, 1, SRCCOPY));
    EXPECT_EQ(dst.row(0, 0, 4, kRed), "#...");
    EXPECT_EQ(dst.at(1, 0), RGB(0, 255, 255));
    EXPECT_EQ(dst.at(2, 0), kBlack);
    EXPECT_EQ(dst.at(3, 0), kWhite);
    SelectObject(dst.dc(), old);
    DeleteObject(red);
}

TEST_F(BlitTest, StretchedBlitsKeepTheirEdgesAndMirror)
{
    MemoryBitmap src(2, 2);
    src.paint({kRed, kGreen, kBlue, kYellow});

    Canvas dst(16, 16);
    EXPECT_TRUE(StretchBlt(dst.dc(), 4, 4, 8, 8, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(describe(dst.ink()), describe(RECT{4, 4, 12, 12}));
    EXPECT_EQ(dst.at(4, 4), kRed);
    EXPECT_EQ(dst.at(7, 7), kRed);
    EXPECT_EQ(dst.at(8, 7), kGreen);
    EXPECT_EQ(dst.at(7, 8), kBlue);
    EXPECT_EQ(dst.at(11, 11), kYellow);

    // A negative extent mirrors and covers the pixels from its far end up to and
    // including its start, in the destination as in the source.
    dst.clear(kWhite);
    StretchBlt(dst.dc(), 4, 0, -2, 1, src.dc(), 0, 0, 2, 1, SRCCOPY);
    EXPECT_EQ(dst.row(0, 0, 6, kWhite), "###..#");
    EXPECT_EQ(dst.at(3, 0), kGreen);
    EXPECT_EQ(dst.at(4, 0), kRed);
    StretchBlt(dst.dc(), 0, 2, 1, 2, src.dc(), 0, 1, 1, -2, SRCCOPY);
    EXPECT_EQ(dst.at(0, 2), kBlue);
    EXPECT_EQ(dst.at(0, 3), kRed);
}

TEST_F(BlitTest, ShrinkingCombinesPixelsAsTheStretchModeSays)
{
    // Each source pixel counts for the destination pixel its centre falls in: eight
    // to three groups pixels 0-2, 3-4 and 5-7.
    MemoryBitmap src(8, 1);
    src.paint({kBlack, kWhite, kWhite, kBlack, kRed, kGreen, kWhite, kWhite});
    struct Case {
        int mode;
        COLORREF expected[3];
    };
    const Case cases[] = {
        {BLACKONWHITE, {kBlack, kBlack, kGreen}},
        {WHITEONBLACK, {kWhite, kRed, kWhite}},
        {COLORONCOLOR, {kWhite, kRed, kWhite}},
        {HALFTONE, {grey(170), RGB(128, 0, 0), RGB(170, 255, 170)}},
    };
    for (const Case& k : cases) {
        Canvas dst(3, 1, kBlue);
        EXPECT_EQ(SetStretchBltMode(dst.dc(), k.mode), BLACKONWHITE);
        EXPECT_EQ(GetStretchBltMode(dst.dc()), k.mode);
        StretchBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, 8, 1, SRCCOPY);
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(dst.at(x, 0), k.expected[x]) << k.mode << " at " << x;
    }
}

TEST_F(BlitTest, BlitsGoThroughTheTransformAndTheClip)
{
    MemoryBitmap src(3, 1);
    src.paint({kRed, kGreen, kBlue});

    // Turned a quarter clockwise about (8, 8): the row runs down the page.
    Canvas dst(16, 16);
    SetGraphicsMode(dst.dc(), GM_ADVANCED);
    XFORM turn{0, 1, -1, 0, 8, 8};
    SetWorldTransform(dst.dc(), &turn);
    EXPECT_TRUE(BitBlt(dst.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY));
    EXPECT_EQ(dst.at(7, 8), kRed);
    EXPECT_EQ(dst.at(7, 9), kGreen);
    EXPECT_EQ(dst.at(7, 10), kBlue);
    EXPECT_EQ(dst.count(kWhite), 16 * 16 - 3);

    Canvas clipped(8, 1);
    IntersectClipRect(clipped.dc(), 1, 0, 2, 1);
    BitBlt(clipped.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(clipped.row(0, 0, 4, kGreen), ".#..");
    EXPECT_EQ(clipped.count(kWhite), 7);

    // A clip region of two rectangles: the gap between them is left alone.
    Canvas regioned(8, 1);
    HRGN left = CreateRectRgn(0, 0, 1, 1), right = CreateRectRgn(2, 0, 3, 1);
    CombineRgn(left, left, right, RGN_OR);
    SelectClipRgn(regioned.dc(), left);
    BitBlt(regioned.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(regioned.at(0, 0), kRed);
    EXPECT_EQ(regioned.at(1, 0), kWhite);
    EXPECT_EQ(regioned.at(2, 0), kBlue);
    SelectClipRgn(regioned.dc(), nullptr);
    DeleteObject(left);
    DeleteObject(right);

    // Scaled by a mapping mode: each source pixel covers two device pixels.
    Canvas scaled(8, 1);
    SetMapMode(scaled.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(scaled.dc(), 1, 1, nullptr);
    SetViewportExtEx(scaled.dc(), 2, 2, nullptr);
    BitBlt(scaled.dc(), 0, 0, 3, 1, src.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(scaled.row(0, 0, 8, kGreen), "..##....");
}

// A stretched copy through a clip region whose bands differ row by row (an ellipse
// with a hole in it): every pixel inside the region has its source pixel, every
// pixel outside is left alone.
TEST_F(BlitTest, StretchedCopyFollowsEveryBandOfTheClipRegion)
{
    MemoryBitmap src(8, 8);
    auto colour = [](int x, int y) { return RGB(x * 30, y * 30, 77); };
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            SetPixel(src.dc(), x, y, colour(x, y));

    Canvas dst(30, 30);
    HRGN clip = CreateEllipticRgn(1, 2, 23, 25), hole = CreateRectRgn(9, 6, 13, 19);
    CombineRgn(clip, clip, hole, RGN_DIFF);
    SelectClipRgn(dst.dc(), clip);
    EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 24, 24, src.dc(), 0, 0, 8, 8, SRCCOPY));
    int inside = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            bool in = x < 24 && y < 24 && PtInRegion(clip, x, y);
            inside += in;
            ASSERT_EQ(dst.at(x, y), in ? colour(x / 3, y / 3) : kWhite) << "at " << x << ", " << y;
        }
    EXPECT_GT(inside, 200);
    SelectClipRgn(dst.dc(), nullptr);
    DeleteObject(clip);
    DeleteObject(hole);
}

TEST_F(BlitTest, ExtremeCoordinatesDrawNothingWrong)
{
    MemoryBitmap src(2, 2);
    src.fill(kRed);
    MemoryBitmap mask(2, 2, 1);
    mask.fill(kWhite);
    Canvas dst(8, 8);
    const int huge = 2000000000;
    EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, 8, 8, src.dc(), huge, huge, huge, huge, SRCCOPY));
    EXPECT_TRUE(StretchBlt(dst.dc(), -huge, -huge, huge, huge, src.dc(), 0, 0, 2, 2, SRCCOPY));
    // A mask far off takes the background operation everywhere: the destination stays.
    EXPECT_TRUE(MaskBlt(dst.dc(), 0, 0, 2, 2, src.dc(), 0, 0, mask.bitmap(), huge, huge,
                        MAKEROP4(SRCCOPY, 0x00AA0029)));
    EXPECT_EQ(dst.count(kWhite), 64);
    EXPECT_TRUE(StretchBlt(dst.dc(), 0, 0, huge, huge, src.dc(), 0, 0, 2, 2, SRCCOPY));
    EXPECT_EQ(dst.count(kRed), 64);
}

TEST_F(BlitTest, OverlappingBlitsReadTheOldPixels)
{
    Canvas c(4, 1);
    SetPixel(c.dc(), 0, 0, kRed);
    SetPixel(c.dc(), 1, 0, kGreen);
    BitBlt(c.dc(), 1, 0, 3, 1, c.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(c.at(1, 0), kRed);
    EXPECT_EQ(c.at(2, 0), kGreen);
    EXPECT_EQ(c.at(3, 0), kWhite);
}

TEST_F(BlitTest, MonochromeBitmapsTakeTheDcColours)
{
    MemoryBitmap mono(2, 1, 1);
    mono.paint({kWhite, kBlack});
    Canvas dst(2, 1);
    SetTextColor(dst.dc(), kBlue);
    SetBkColor(dst.dc(), kYellow);
    BitBlt(dst.dc(), 0, 0, 2, 1, mono.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(dst.at(0, 0), kYellow);
    EXPECT_EQ(dst.at(1, 0), kBlue);

    // Into a monochrome bitmap, the source's background colour becomes white.
    MemoryBitmap color(2, 1);
    color.paint({kRed, kGreen});
    SetBkColor(color.dc(), kRed);
    BitBlt(mono.dc(), 0, 0, 2, 1, color.dc(), 0, 0, SRCCOPY);
    EXPECT_EQ(GetPixel(mono.dc(), 0, 0), kWhite);
    EXPECT_EQ(GetPixel(mono.dc(), 1, 0), kBlack);
}

TEST_F(BlitTest, AlphaBlendMixesWithConstantAndPremultipliedAlpha)
{
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = 3;
    bi.bmiHeader.biHeight = -1;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(0, &bi, DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_TRUE(section);
    uint32_t* px = static_cast<uint32_t*>(bits);
    px[0] = 0xFFFF0000;  // opaque red
    px[1] = 0x80800000;  // red at half coverage, premultiplied
    px[2] = 0x400AC81E;  // (10, 200, 30) at a quarter coverage
    HDC mem = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(mem, section);

    Canvas dst(4, 1, kBlue);
    BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    EXPECT_TRUE(AlphaBlend(dst.dc(), 0, 0, 1, 1, mem, 0, 0, 1, 1, half));
    EXPECT_EQ(dst.at(0, 0), RGB(128, 0, 127));
    BLENDFUNCTION per_pixel{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    EXPECT_TRUE(AlphaBlend(dst.dc(), 1, 0, 2, 1, mem, 0, 0, 2, 1, per_pixel));
    EXPECT_EQ(dst.at(1, 0), kRed);
    EXPECT_EQ(dst.at(2, 0), RGB(128, 0, 127));
    EXPECT_EQ(dst.at(3, 0), kBlue);
    // Both alphas at once: the constant scales the pixel and its coverage.
    BLENDFUNCTION both{AC_SRC_OVER, 0, 100, AC_SRC_ALPHA};
    AlphaBlend(dst.dc(), 3, 0, 1, 1, mem, 2, 0, 1, 1, both);
    EXPECT_EQ(dst.at(3, 0), RGB(4, 78, 242));
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, 1, 1, mem, 2, 0, 2, 1, half)) << "source outside the bitmap";
    EXPECT_FALSE(AlphaBlend(dst.dc(), 0, 0, -1, 1, mem, 0, 0, 1, 1, half)) << "mirrored";

    SelectObject(mem, old);
    DeleteObject(section);
    DeleteDC(mem);
}

TEST_F(BlitTest, TransparentAndMaskedBlitsLeaveOutPixels)
{
    MemoryBitmap src(3, 1);
    src.paint({kRed, kMagenta, kGreen});
    Canvas dst(6, 1, kBlue);
    EXPECT_TRUE(TransparentBlt(dst.dc(), 0, 0, 6, 1, src.dc(), 0, 0, 3, 1, kMagenta));
    EXPECT_EQ(dst.row(0, 0, 6, kBlue), "..##..");
    EXPECT_EQ(dst.at(0, 0), kRed);
    EXPECT_EQ(dst.at(5, 0), kGreen);

    // White mask pixels take the foreground operation, black ones the background.
    MemoryBitmap mask(3, 1, 1);
    mask.paint({kWhite, kBlack, kWhite});
    Canvas masked(3, 1, kBlue);
    const DWORD keep_dest = 0x00AA0029;
    EXPECT_TRUE(MaskBlt(masked.dc(), 0, 0, 3, 1, src.dc(), 0, 0, mask.bitmap(), 0, 0, MAKEROP4(SRCCOPY, keep_dest)));
    EXPECT_EQ(masked.at(0, 0), kRed);
    EXPECT_EQ(masked.at(1, 0), kBlue);
    EXPECT_EQ(masked.at(2, 0), kGreen);
    EXPECT_FALSE(MaskBlt(masked.dc(), 0, 0, 3, 1, src.dc(), 0, 0, src.bitmap(), 0, 0, SRCCOPY))
        << "a mask must be monochrome";
}

TEST_F(BlitTest, PlgBltDrawsOntoAParallelogram)
{
    MemoryBitmap src(2, 2);
    src.paint({kRed, kGreen, kBlue, kYellow});
    // Upper left at (4, 0), upper right at (4, 4), lower left at (0, 0): turned a
    // quarter, the top row runs down the right-hand column.
    Canvas dst(8, 8);
    const POINT corners[3] = {{4, 0}, {4, 4}, {0, 0}};
    EXPECT_TRUE(PlgBlt(dst.dc(), corners, src.dc(), 0, 0, 2, 2, 0, 0, 0));
    EXPECT_EQ(dst.at(3, 0), kRed);
    EXPECT_EQ(dst.at(3, 3), kGreen);
    EXPECT_EQ(dst.at(0, 0), kBlue);
    EXPECT_EQ(dst.at(0, 3), kYellow);
    EXPECT_EQ(dst.at(4, 0), kWhite);

    // With a mask, black mask pixels keep the destination.
    MemoryBitmap mask(2, 2, 1);
    mask.paint({kWhite, kBlack, kBlack, kWhite});
    Canvas masked(8, 8);
    const POINT straight[3] = {{0, 0}, {2, 0}, {0, 2}};
    EXPECT_TRUE(PlgBlt(masked.dc(), straight, src.dc(), 0, 0, 2, 2, mask.bitmap(), 0, 0));
    EXPECT_EQ(masked.at(0, 0), kRed);
    EXPECT_EQ(masked.at(1, 0), kWhite);
    EXPECT_EQ(masked.at(0, 1), kWhite);
    EXPECT_EQ(masked.at(1, 1), kYellow);
}

struct Dib8 {
    BITMAPINFOHEADER h;
    RGBQUAD colors[4];
};

Dib8 dib8(LONG width, LONG height)
{
    Dib8 d{};
    d.h.biSize = sizeof d.h;
    d.h.biWidth = width;
    d.h.biHeight = height;
    d.h.biPlanes = 1;
    d.h.biBitCount = 8;
    d.h.biClrUsed = 4;
    d.colors[0] = RGBQUAD{0, 0, 255, 0};    // red
    d.colors[1] = RGBQUAD{0, 255, 0, 0};    // green
    d.colors[2] = RGBQUAD{255, 0, 0, 0};    // blue
    d.colors[3] = RGBQUAD{0, 255, 255, 0};  // yellow
    return d;
}

TEST_F(BlitTest, DibsDrawnWithStretchDIBitsAndSetDIBitsToDevice)
{
    // 2 x 3, bottom-up: stored rows red, green, blue from the bottom.
    Dib8 d = dib8(2, 3);
    const uint8_t bits[12] = {0, 0, 0, 0, 1, 1, 0, 0, 2, 2, 0, 0};
    const BITMAPINFO* info = reinterpret_cast<const BITMAPINFO*>(&d);

    Canvas c(8, 8);
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 3, 0, 0, 2, 3, bits, info, DIB_RGB_COLORS, SRCCOPY), 3);
    EXPECT_EQ(c.at(0, 0), kBlue) << "the first stored row is the bottom one";
    EXPECT_EQ(c.at(1, 2), kRed);
    // Source rows count from the bottom: row 1 upwards is green and blue.
    c.clear(kWhite);
    StretchDIBits(c.dc(), 0, 0, 4, 4, 0, 1, 2, 2, bits, info, DIB_RGB_COLORS, SRCCOPY);
    EXPECT_EQ(c.at(0, 0), kBlue);
    EXPECT_EQ(c.at(3, 3), kGreen);
    EXPECT_EQ(c.at(4, 0), kWhite);

    // A band of scan lines 1 and 2 only: the bottom row of the picture is left alone.
    c.clear(kWhite);
    EXPECT_EQ(SetDIBitsToDevice(c.dc(), 1, 1, 2, 3, 0, 0, 1, 2, bits + 4, info, DIB_RGB_COLORS), 2);
    EXPECT_EQ(c.at(1, 1), kBlue);
    EXPECT_EQ(c.at(2, 2), kGreen);
    EXPECT_EQ(c.at(1, 3), kWhite);

    // Palette indexes through the default palette: index 13 is red, 16 blue.
    struct {
        BITMAPINFOHEADER h;
        WORD indexes[2];
    } pal{d.h, {13, 16}};
    pal.h.biHeight = 1;
    pal.h.biClrUsed = 2;
    const uint8_t two[4] = {0, 1, 0, 0};
    c.clear(kWhite);
    StretchDIBits(c.dc(), 0, 0, 2, 1, 0, 0, 2, 1, two, reinterpret_cast<BITMAPINFO*>(&pal), DIB_PAL_COLORS,
                  SRCCOPY);
    EXPECT_EQ(c.at(0, 0), kRed);
    EXPECT_EQ(c.at(1, 0), kBlue);

    Dib8 broken = dib8(2, 3);
    broken.h.biBitCount = 3;
    EXPECT_EQ(StretchDIBits(c.dc(), 0, 0, 2, 3, 0, 0, 2, 3, bits, reinterpret_cast<BITMAPINFO*>(&broken),
                            DIB_RGB_COLORS, SRCCOPY),
              0);
}

// ---- Blits on vector pages --------------------------------------------------------

// Black, white, red and blue bands of eight pixels: a destination for operations
// that read it.
void paint_bands(HDC dc)
{
    const COLORREF bands[4] = {kBlack, kWhite, kRed, kBlue};
    for (int i = 0; i < 4; ++i) {
        RECT r{8 * i, 0, 8 * i + 8, 16};
        HBRUSH b = CreateSolidBrush(bands[i]);
        FillRect(dc, &r, b);
        DeleteObject(b);
    }
}

// Whether each channel of a pixel lies within those of the other picture's pixels
// around it, widened by a little: edges blended by the renderer still match.
bool within_neighbours(uint32_t v, const std::function<uint32_t(int, int)>& other, int x, int y, int w, int h)
{
    for (int shift = 0; shift < 24; shift += 8) {
        int c = (v >> shift) & 0xFF, low = 255, high = 0;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = std::clamp(x + dx, 0, w - 1), ny = std::clamp(y + dy, 0, h - 1);
                int n = (other(nx, ny) >> shift) & 0xFF;
                low = std::min(low, n);
                high = std::max(high, n);
            }
        if (c < low - 8 || c > high + 8)
            return false;
    }
    return true;
}

TEST_F(BlitTest, EveryKindOfBlitReachesAVectorPage)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    winplat::testing::TempDir dir;
    MemoryBitmap colours(2, 2);
    colours.paint({kRed, kGreen, kBlue, kYellow});
    MemoryBitmap black_white(2, 1);
    black_white.paint({kBlack, kWhite});
    MemoryBitmap keyed(2, 1);
    keyed.paint({kMagenta, kGreen});
    // For MaskBlt, which does not stretch: quarters of four colours, and a mask of
    // white (copy) cells of four pixels with black ones between.
    MemoryBitmap quarters(28, 12);
    MemoryBitmap mask(28, 12, 1);
    const COLORREF quarter_colours[4] = {kRed, kGreen, kBlue, kYellow};
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 28; ++x) {
            SetPixel(quarters.dc(), x, y, quarter_colours[(y / 6) * 2 + x / 14]);
            SetPixel(mask.dc(), x, y, (x / 4 + y / 4) % 2 ? kBlack : kWhite);
        }
    HBRUSH green = CreateSolidBrush(kGreen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 2;
    info.bmiHeader.biHeight = 2;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    const uint32_t dib[4] = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF};  // bottom row first
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};

    // Each over the middle of the bands, 2 .. 30 by 2 .. 14.
    struct Case {
        const char* name;
        std::function<void(HDC)> blit;
    } const cases[] = {
        {"SRCCOPY", [&](HDC dc) { StretchBlt(dc, 2, 2, 28, 12, colours.dc(), 0, 0, 2, 2, SRCCOPY); }},
        {"NOTSRCCOPY", [&](HDC dc) { StretchBlt(dc, 2, 2, 28, 12, colours.dc(), 0, 0, 2, 2, NOTSRCCOPY); }},
        {"SRCAND", [&](HDC dc) { StretchBlt(dc, 2, 2, 28, 12, black_white.dc(), 0, 0, 2, 1, SRCAND); }},
        {"SRCPAINT", [&](HDC dc) { StretchBlt(dc, 2, 2, 28, 12, black_white.dc(), 0, 0, 2, 1, SRCPAINT); }},
        {"SRCINVERT", [&](HDC dc) { StretchBlt(dc, 2, 2, 28, 12, black_white.dc(), 0, 0, 2, 1, SRCINVERT); }},
        {"DSTINVERT", [&](HDC dc) { PatBlt(dc, 2, 2, 28, 12, DSTINVERT); }},
        {"PATCOPY",
         [&](HDC dc) {
             HGDIOBJ old = SelectObject(dc, green);
             PatBlt(dc, 2, 2, 28, 12, PATCOPY);
             SelectObject(dc, old);
         }},
        {"AlphaBlend", [&](HDC dc) { AlphaBlend(dc, 2, 2, 28, 12, colours.dc(), 0, 0, 2, 2, half); }},
        {"TransparentBlt", [&](HDC dc) { TransparentBlt(dc, 2, 2, 28, 12, keyed.dc(), 0, 0, 2, 1, kMagenta); }},
        {"MaskBlt",
         [&](HDC dc) {
             MaskBlt(dc, 2, 2, 28, 12, quarters.dc(), 0, 0, mask.bitmap(), 0, 0, MAKEROP4(SRCCOPY, 0x00AA0029));
         }},
        {"StretchDIBits",
         [&](HDC dc) {
             StretchDIBits(dc, 2, 2, 28, 12, 0, 0, 2, 2, dib, &info, DIB_RGB_COLORS, SRCCOPY);
         }},
        {"one blend after another",
         [&](HDC dc) {
             PatBlt(dc, 2, 2, 12, 12, DSTINVERT);
             PatBlt(dc, 18, 2, 12, 12, DSTINVERT);
             StretchBlt(dc, 2, 2, 28, 6, black_white.dc(), 0, 0, 2, 1, SRCPAINT);
             StretchBlt(dc, 2, 8, 28, 6, black_white.dc(), 1, 0, -2, 1, SRCPAINT);
         }},
        {"through a clip region",
         [&](HDC dc) {
             HRGN left = CreateRectRgn(0, 0, 12, 16), right = CreateRectRgn(20, 4, 32, 16);
             CombineRgn(left, left, right, RGN_OR);
             SelectClipRgn(dc, left);
             PatBlt(dc, 2, 2, 28, 12, DSTINVERT);
             StretchBlt(dc, 2, 2, 28, 12, colours.dc(), 0, 0, 2, 2, SRCCOPY);
             PatBlt(dc, 2, 2, 28, 12, DSTINVERT);
             SelectClipRgn(dc, nullptr);
             DeleteObject(left);
             DeleteObject(right);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Canvas raster(32, 16);
        paint_bands(raster.dc());
        c.blit(raster.dc());
        std::string pdf = dir / "page.pdf";
        HDC page = create_output_dc(OutputKind::Pdf, pdf.c_str(), 32, 16, 96);
        ASSERT_TRUE(page);
        paint_bands(page);
        c.blit(page);
        ASSERT_TRUE(close_output_dc(page));
        winplat::testing::ColourPage printed;
        ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, 96, &printed));
        ASSERT_EQ(printed.width, 32);
        ASSERT_EQ(printed.height, 16);
        auto want = [&](int x, int y) {
            COLORREF p = raster.at(x, y);
            return (uint32_t(GetRValue(p)) << 16) | (uint32_t(GetGValue(p)) << 8) | GetBValue(p);
        };
        auto got = [&](int x, int y) { return uint32_t(printed.at(x, y)); };
        int apart = 0;
        std::string where;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 32; ++x) {
                // poppler may draw an image a pixel beyond its edge.
                bool at_edge = ((x == 1 || x == 2 || x == 29 || x == 30) && y >= 1 && y <= 14) ||
                               ((y == 1 || y == 2 || y == 13 || y == 14) && x >= 1 && x <= 30);
                if (at_edge)
                    continue;
                if (!within_neighbours(want(x, y), got, x, y, 32, 16) ||
                    !within_neighbours(got(x, y), want, x, y, 32, 16)) {
                    ++apart;
                    if (where.empty()) {
                        char b[160];
                        std::snprintf(b, sizeof b, "first at %d,%d: %06X on the page, %06X drawn; row:", x, y,
                                      got(x, y), want(x, y));
                        where = b;
                        for (int i = 12; i < 20; ++i) {
                            std::snprintf(b, sizeof b, " %06X/%06X", got(i, y), want(i, y));
                            where += b;
                        }
                    }
                }
            }
        // poppler samples an image half a pixel off: where an edge of the image meets
        // an edge of the page beneath (AlphaBlend), one column of the blit may blend
        // the two.
        EXPECT_LE(apart, 12) << where;
    }
    DeleteObject(green);
}

}  // namespace
}  // namespace winplat::gdi::testing
