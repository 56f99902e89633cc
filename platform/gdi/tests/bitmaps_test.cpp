/*
 * Checks bitmaps by writing pixels on one side and reading them on the other: through a memory DC,
 * GetDIBits, a DIB section's own memory or a blit to a Canvas. Each test selects its bitmap into a
 * memory DC, keeps the handle that SelectObject returns and selects that back before deleting the
 * bitmap, since a selected bitmap cannot be deleted. Expected byte positions follow from DIB row
 * order, row padding and blue-green-red byte order.
 */
#include <cstring>
#include <vector>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using BitmapsTest = GdiTest;

// A negative height asks for top-down rows, a positive one for bottom-up. Fields not set stay
// zero, so biClrUsed 0 means the full colour table for the depth: two entries at 1 bit.
BITMAPINFOHEADER header(LONG width, LONG height, WORD bits, DWORD compression = BI_RGB)
{
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biCompression = compression;
    return h;
}

TEST_F(BitmapsTest, AMemoryDcDrawsIntoTheSelectedBitmap)
{
    HDC mem = CreateCompatibleDC(0);
    ASSERT_TRUE(mem);
    EXPECT_EQ(GetObjectType(mem), DWORD(OBJ_MEMDC));
    HBITMAP bm = CreateCompatibleBitmap(mem, 8, 8);
    BITMAP info;
    ASSERT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
    // A memory DC starts on a monochrome bitmap, so a bitmap compatible with it is too.
    EXPECT_EQ(info.bmBitsPixel, 1);
    DeleteObject(bm);

    Canvas screen(4, 4);
    bm = CreateCompatibleBitmap(screen.dc(), 8, 6);
    ASSERT_EQ(GetObject(bm, sizeof info, &info), int(sizeof info));
    EXPECT_EQ(info.bmWidth, 8);
    EXPECT_EQ(info.bmHeight, 6);
    EXPECT_EQ(info.bmBitsPixel, 32);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetObjectType(old), DWORD(OBJ_BITMAP));
    EXPECT_EQ(GetCurrentObject(mem, OBJ_BITMAP), bm);
    EXPECT_FALSE(DeleteObject(bm)) << "a selected bitmap is not deleted";

    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The right and bottom edges are exclusive: x 2 to 4 and y 1 to 2 are filled, so (5, 1) stays
    // black.
    RECT r{2, 1, 5, 3};
    FillRect(mem, &r, red);
    EXPECT_EQ(GetPixel(mem, 2, 1), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 5, 1), RGB(0, 0, 0));
    RECT clip;
    GetClipBox(mem, &clip);
    EXPECT_EQ(describe(clip), describe(RECT{0, 0, 8, 6}));

    // The same pixels read back through GetDIBits, bottom-up 24-bit rows.
    BITMAPINFO bi{};
    bi.bmiHeader = header(8, 6, 24);
    // A row is 8 * 3 = 24 bytes, already a multiple of four, so it needs no padding.
    std::vector<uint8_t> bits(24 * 6);
    EXPECT_EQ(GetDIBits(mem, bm, 0, 6, bits.data(), &bi, DIB_RGB_COLORS), 6);
    // Of six bottom-up rows, y = 1 is stored row 4, at byte 96; the red of x = 2 is then byte 96 +
    // 6 + 2 = 104.
    size_t row_of_y1 = size_t(6 - 1 - 1) * 24;
    EXPECT_EQ(bits[row_of_y1 + 3 * 2 + 2], 255);  // red of (2, 1)
    EXPECT_EQ(bits[row_of_y1 + 3 * 2 + 0], 0);

    // Asked for the format only, and for 32-bit top-down rows.
    BITMAPINFO format{};
    format.bmiHeader.biSize = sizeof format.bmiHeader;
    EXPECT_EQ(GetDIBits(mem, bm, 0, 0, nullptr, &format, DIB_RGB_COLORS), 6);
    EXPECT_EQ(format.bmiHeader.biWidth, 8);
    EXPECT_EQ(format.bmiHeader.biBitCount, 32);
    EXPECT_EQ(format.bmiHeader.biSizeImage, DWORD(8 * 4 * 6));
    bi.bmiHeader = header(8, -6, 32);
    std::vector<uint32_t> rows(8 * 6);
    EXPECT_EQ(GetDIBits(mem, bm, 0, 6, rows.data(), &bi, DIB_RGB_COLORS), 6);
    // The mask drops the unused high byte; what is left reads 0xRRGGBB, unlike a COLORREF.
    EXPECT_EQ(rows[8 * 1 + 2] & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(rows[8 * 1 + 5] & 0xFFFFFF, 0u);

    // Putting the old bitmap back releases bm, so the delete refused earlier now succeeds.
    EXPECT_EQ(SelectObject(mem, old), bm);
    EXPECT_TRUE(DeleteObject(bm));
    DeleteObject(red);
    EXPECT_TRUE(DeleteDC(mem));
}

TEST_F(BitmapsTest, DibSectionBitsAndDrawingAgree)
{
    HDC mem = CreateCompatibleDC(0);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    RECT r{0, 0, 1, 1};
    struct Case {
        const char* name;
        LONG height;
        WORD bits;
        size_t offset;     // of pixel (0, 0) in the bits
        uint8_t expected;  // its first byte after drawing blue
    };
    // Rows are 8 bytes at 32 bits and also at 24, where 6 bytes are padded to 8, so the top row of
    // a bottom-up section starts at byte 8. Blue is the first byte of a pixel, or the low five
    // bits (0x1F) in 5-5-5.
    const Case cases[] = {
        {"32 bit top-down, drawn into the bits themselves", -2, 32, 0, 255},
        {"32 bit bottom-up", 2, 32, 8, 255},
        {"24 bit bottom-up", 2, 24, 8, 255},
        {"16 bit 5-5-5", -2, 16, 0, 0x1F},
    };
    for (const Case& k : cases) {
        BITMAPINFO bi{};
        bi.bmiHeader = header(2, k.height, k.bits);
        void* bits = nullptr;
        HBITMAP section = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, 0, 0);
        ASSERT_TRUE(section && bits) << k.name;
        // Bits written before selecting show in the DC.
        static_cast<uint8_t*>(bits)[k.offset + (k.bits == 16 ? 2 : k.bits / 8) + 1] = 0xFF;
        // The byte just set lies in pixel (1, 0): its green at 24 and 32 bits, its high byte at
        // 16. The fill below covers only (0, 0).
        HGDIOBJ old = SelectObject(mem, section);
        EXPECT_NE(GetPixel(mem, 1, 0), RGB(0, 0, 0)) << k.name;
        FillRect(mem, &r, blue);
        // Deselecting comes before the bits are read, so the check does not depend on their being
        // current while the section is selected.
        SelectObject(mem, old);
        EXPECT_EQ(static_cast<uint8_t*>(bits)[k.offset], k.expected) << k.name;
        DIBSECTION ds;
        ASSERT_EQ(GetObject(section, sizeof ds, &ds), int(sizeof ds)) << k.name;
        EXPECT_EQ(ds.dsBm.bmBits, bits) << k.name;
        EXPECT_EQ(ds.dsBmih.biBitCount, k.bits) << k.name;
        EXPECT_EQ(ds.dsBm.bmWidthBytes, k.bits == 24 ? 8 : LONG(2 * k.bits / 8)) << k.name;
        DeleteObject(section);
    }
    DeleteObject(blue);

    // A one-bit DIB section keeps its colour table, also as a blit source.
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } mono{header(2, -1, 1), {{0, 0, 255, 0}, {255, 0, 0, 0}}};
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(mem, reinterpret_cast<BITMAPINFO*>(&mono), DIB_RGB_COLORS, &bits, 0, 0);
    ASSERT_TRUE(section);
    static_cast<uint8_t*>(bits)[0] = 0x40;  // pixel 1 takes colour 1
    HGDIOBJ old = SelectObject(mem, section);
    Canvas screen(2, 1);
    // Green is in neither table entry, so it would show up if the blit used the DC's text colour
    // instead of the section's table.
    SetTextColor(screen.dc(), RGB(0, 255, 0));
    BitBlt(screen.dc(), 0, 0, 2, 1, mem, 0, 0, SRCCOPY);
    EXPECT_EQ(screen.at(0, 0), RGB(255, 0, 0));
    EXPECT_EQ(screen.at(1, 0), RGB(0, 0, 255));
    // Drawing into it stores the nearest table colour.
    SetPixel(mem, 0, 0, RGB(10, 10, 240));
    SelectObject(mem, old);
    // (10, 10, 240) is nearest to blue, entry 1, so bit 7 joins the bit set before: 0x80 | 0x40 =
    // 0xC0.
    EXPECT_EQ(static_cast<uint8_t*>(bits)[0], 0xC0);
    DeleteObject(section);
    DeleteDC(mem);
}

TEST_F(BitmapsTest, DeviceBitmapsFromBitsAndFromDibs)
{
    HDC mem = CreateCompatibleDC(0);
    // A monochrome bitmap of 10 x 2: word-aligned rows, set bits white.
    const uint8_t mono[] = {0x80, 0x40, 0x01, 0x00};
    // Ten pixels take two bytes a row, highest bit leftmost: 0x80 0x40 sets pixels 0 and 9, and
    // 0x01 0x00 sets pixel 7 of the second row.
    HBITMAP bm = CreateBitmap(10, 2, 1, 1, mono);
    HGDIOBJ old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 9, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(mem, 7, 1), RGB(255, 255, 255));
    SelectObject(mem, old);
    DeleteObject(bm);

    Canvas screen(2, 2);
    struct {
        BITMAPINFOHEADER h;
        RGBQUAD colors[2];
    } bi{header(2, 1, 1), {{0, 0, 255, 0}, {0, 255, 0, 0}}};
    // DIB rows are padded to four bytes, not two as for CreateBitmap. 0x40 gives pixel 0 entry 0
    // (red) and pixel 1 entry 1 (green).
    const uint8_t bits[4] = {0x40, 0, 0, 0};
    bm = CreateDIBitmap(screen.dc(), &bi.h, CBM_INIT, bits, reinterpret_cast<BITMAPINFO*>(&bi), DIB_RGB_COLORS);
    ASSERT_TRUE(bm);
    old = SelectObject(mem, bm);
    EXPECT_EQ(GetPixel(mem, 0, 0), RGB(255, 0, 0));
    EXPECT_EQ(GetPixel(mem, 1, 0), RGB(0, 255, 0));
    SelectObject(mem, old);
    DeleteObject(bm);

    EXPECT_FALSE(CreateBitmap(-1, 2, 1, 1, nullptr));
    EXPECT_FALSE(CreateBitmap(4, 4, 1, 7, nullptr));
    // At 32 bits a pixel this would need 40,000,000,000 bytes, more than a 32-bit size can hold.
    EXPECT_FALSE(CreateCompatibleBitmap(screen.dc(), 100000, 100000));
    BITMAPINFO broken{};
    broken.bmiHeader = header(4, 4, 13);
    EXPECT_FALSE(CreateDIBSection(mem, &broken, DIB_RGB_COLORS, nullptr, 0, 0));
    DeleteDC(mem);
}

}  // namespace
}  // namespace winplat::gdi::testing
