/*
 * Follows a small palette from creation and lookup through selection into a DC to drawing with it.
 * A PALETTEINDEX colour is only a number until the DC's selected palette resolves it, so
 * SelectPalette must come before the drawing, and the old palette must go back before the delete.
 */
#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using PalettesTest = GdiTest;

HPALETTE three_colours()
{
    // LOGPALETTE declares room for one entry, so this structure repeats its head and adds space
    // for three. The count must match the array.
    struct {
        WORD version, count;
        PALETTEENTRY entries[3];
    } pal{0x300, 3, {{255, 0, 0, 0}, {0, 128, 0, 0}, {10, 20, 200, 0}}};
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&pal));
}

TEST_F(PalettesTest, PalettesAreLookedUpAndResolvePaletteColours)
{
    HPALETTE pal = three_colours();
    ASSERT_TRUE(pal);
    EXPECT_EQ(GetObjectType(pal), DWORD(OBJ_PAL));
    WORD count = 0;
    EXPECT_EQ(GetObject(pal, sizeof count, &count), int(sizeof count));
    EXPECT_EQ(count, 3);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 120, 10)), 1u);
    EXPECT_EQ(GetNearestPaletteIndex(pal, RGB(0, 0, 255)), 2u);
    PALETTEENTRY e[4];
    // Four entries are asked for from index 1 but only 1 and 2 exist, so two are copied and e[1]
    // holds palette entry 2.
    EXPECT_EQ(GetPaletteEntries(pal, 1, 4, e), 2u);
    EXPECT_EQ(e[1].peBlue, 200);

    Canvas c(3, 1);
    HPALETTE old = SelectPalette(c.dc(), pal, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(c.dc()), 0u);
    EXPECT_FALSE(DeleteObject(pal)) << "a selected palette is not deleted";
    HBRUSH index = CreateSolidBrush(PALETTEINDEX(2));
    HGDIOBJ prev = SelectObject(c.dc(), index);
    PatBlt(c.dc(), 0, 0, 1, 1, PATCOPY);
    EXPECT_EQ(c.at(0, 0), RGB(10, 20, 200));
    EXPECT_EQ(GetNearestColor(c.dc(), PALETTEINDEX(0)), RGB(255, 0, 0));
    EXPECT_EQ(GetNearestColor(c.dc(), PALETTERGB(1, 2, 3)), RGB(1, 2, 3));
    SelectObject(c.dc(), prev);
    DeleteObject(index);
    // Text and its opaque background in palette colours.
    SetTextColor(c.dc(), PALETTEINDEX(1));
    SetBkColor(c.dc(), PALETTEINDEX(0));
    RECT cell{1, 0, 3, 1};
    // The length is 0, so the colour in the cell comes from the ETO_OPAQUE fill alone.
    ExtTextOutA(c.dc(), 1, 0, ETO_OPAQUE, &cell, "", 0, nullptr);
    EXPECT_EQ(c.at(1, 0), RGB(255, 0, 0));

    // The default palette holds the twenty static colours.
    SelectPalette(c.dc(), old, FALSE);
    EXPECT_EQ(GetNearestColor(c.dc(), PALETTEINDEX(19)), RGB(255, 255, 255));
    EXPECT_EQ(GetNearestColor(c.dc(), PALETTEINDEX(7)), RGB(192, 192, 192));
    EXPECT_TRUE(DeleteObject(pal));

    // The version must be 0x300, as in the palette above.
    LOGPALETTE bad{0x200, 1, {{0, 0, 0, 0}}};
    EXPECT_FALSE(CreatePalette(&bad));
}

}  // namespace
}  // namespace winplat::gdi::testing
