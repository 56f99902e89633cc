/*
 * Follows GDI objects from creation through selection to deletion, and reads their contents back
 * with GetObject and GetObjectType. Selecting an object into a DC holds it: DeleteObject refuses
 * it until the DC, and any state saved from it, has let go. Stock objects and system colour
 * brushes are shared, so deleting them reports success and leaves them usable. Tests therefore
 * swap their own objects out before deleting them, and check that stale handles fail in every call
 * tried.
 */
#include <cstring>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

using ObjectsTest = GdiTest;

TEST_F(ObjectsTest, StockObjectsHaveTheirWindowsKindsAndColours)
{
    struct Case {
        int index;
        DWORD type;
        COLORREF color;  // brushes and pens
    };
    const Case cases[] = {
        {WHITE_BRUSH, OBJ_BRUSH, RGB(255, 255, 255)}, {LTGRAY_BRUSH, OBJ_BRUSH, RGB(192, 192, 192)},
        {GRAY_BRUSH, OBJ_BRUSH, RGB(128, 128, 128)},  {DKGRAY_BRUSH, OBJ_BRUSH, RGB(64, 64, 64)},
        {BLACK_BRUSH, OBJ_BRUSH, RGB(0, 0, 0)},       {WHITE_PEN, OBJ_PEN, RGB(255, 255, 255)},
        {BLACK_PEN, OBJ_PEN, RGB(0, 0, 0)},
    };
    for (const Case& k : cases) {
        HGDIOBJ obj = GetStockObject(k.index);
        // Stops the test here, because the reads below need a real object to fill their
        // structures.
        ASSERT_TRUE(obj) << k.index;
        EXPECT_EQ(GetObjectType(obj), k.type) << k.index;
        // The kind decides which structure GetObject fills; the return value is the number of
        // bytes copied.
        if (k.type == OBJ_BRUSH) {
            LOGBRUSH lb;
            EXPECT_EQ(GetObject(obj, sizeof lb, &lb), int(sizeof lb));
            EXPECT_EQ(lb.lbColor, k.color) << k.index;
        } else {
            LOGPEN lp;
            EXPECT_EQ(GetObject(obj, sizeof lp, &lp), int(sizeof lp));
            EXPECT_EQ(lp.lopnColor, k.color) << k.index;
        }
    }
    LOGBRUSH hollow;
    GetObject(GetStockObject(HOLLOW_BRUSH), sizeof hollow, &hollow);
    EXPECT_EQ(hollow.lbStyle, UINT(BS_NULL));
    LOGPEN null_pen;
    GetObject(GetStockObject(NULL_PEN), sizeof null_pen, &null_pen);
    EXPECT_EQ(null_pen.lopnStyle, UINT(PS_NULL));
    for (int font : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                     SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT})
        EXPECT_EQ(GetObjectType(GetStockObject(font)), DWORD(OBJ_FONT)) << font;
    // Index 9 is a hole in the Windows numbering, between NULL_PEN at 8 and OEM_FIXED_FONT at 10,
    // so a plain range check would not be enough.
    EXPECT_EQ(GetStockObject(9), nullptr);
    EXPECT_EQ(GetStockObject(-1), nullptr);
    EXPECT_EQ(GetStockObject(5000), nullptr);
}

TEST_F(ObjectsTest, DeletingAStockObjectDoesNothingAndSucceeds)
{
    HGDIOBJ black = GetStockObject(BLACK_BRUSH);
    EXPECT_TRUE(DeleteObject(black));
    EXPECT_EQ(GetObjectType(black), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetStockObject(BLACK_BRUSH), black);
    Canvas c(4, 4);
    RECT r{0, 0, 4, 4};
    // Filling all 4 x 4 pixels shows that the brush still paints after the delete, not just that
    // its handle is still known.
    FillRect(c.dc(), &r, (HBRUSH)black);
    EXPECT_EQ(c.count(kBlack), 16);
}

TEST_F(ObjectsTest, ASelectedObjectIsNotDeleted)
{
    Canvas c;
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ old_pen = SelectObject(c.dc(), pen);
    EXPECT_EQ(old_pen, GetStockObject(BLACK_PEN));
    SelectObject(c.dc(), brush);
    EXPECT_FALSE(DeleteObject(pen));
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObjectType(pen), DWORD(OBJ_PEN));

    // A state SaveDC keeps holds it as well.
    SaveDC(c.dc());
    SelectObject(c.dc(), old_pen);
    EXPECT_FALSE(DeleteObject(pen));
    RestoreDC(c.dc(), -1);
    EXPECT_EQ(SelectObject(c.dc(), old_pen), pen);
    EXPECT_TRUE(DeleteObject(pen));

    // The classic pattern: deselect and delete in one go.
    EXPECT_TRUE(DeleteObject(SelectObject(c.dc(), GetStockObject(WHITE_BRUSH))));
}

TEST_F(ObjectsTest, StaleAndForeignHandlesFail)
{
    Canvas c;
    HBRUSH brush = CreateSolidBrush(RGB(1, 2, 3));
    ASSERT_TRUE(DeleteObject(brush));
    LOGBRUSH lb;
    // Each call has its own sign of failure for a stale handle: FALSE, 0 bytes, type 0 or a null
    // previous object.
    EXPECT_FALSE(DeleteObject(brush));
    EXPECT_EQ(GetObject(brush, sizeof lb, &lb), 0);
    EXPECT_EQ(GetObjectType(brush), 0u);
    EXPECT_EQ(SelectObject(c.dc(), brush), nullptr);
    // The failed selection has left the DC's initial brush in place.
    EXPECT_EQ(GetCurrentObject(c.dc(), OBJ_BRUSH), GetStockObject(WHITE_BRUSH));

    // A DC is no drawing object, and a DC cannot be selected.
    EXPECT_FALSE(DeleteObject(c.dc()));
    EXPECT_EQ(SelectObject(c.dc(), c.dc()), nullptr);
    EXPECT_EQ(GetObjectType(c.dc()), DWORD(OBJ_DC));
    // Small values are system colour brushes for FillRect, never handles.
    EXPECT_FALSE(DeleteObject((HGDIOBJ)(COLOR_WINDOW + 1)));
    EXPECT_FALSE(DeleteObject(nullptr));
}

TEST_F(ObjectsTest, GetObjectCopiesWhatFits)
{
    HPEN pen = CreatePen(PS_DASH, 3, RGB(9, 8, 7));
    // A null buffer asks for the size needed and copies nothing.
    EXPECT_EQ(GetObject(pen, 0, nullptr), int(sizeof(LOGPEN)));
    LOGPEN lp;
    // The fill pattern shows where copying stops: 4 bytes hold just lopnStyle, so the width must
    // still read 0xABABABAB.
    memset(&lp, 0xAB, sizeof lp);
    EXPECT_EQ(GetObject(pen, 4, &lp), 4);
    EXPECT_EQ(lp.lopnStyle, UINT(PS_DASH));
    EXPECT_EQ(lp.lopnWidth.x, LONG(0xABABABAB));
    EXPECT_EQ(GetObject(pen, sizeof lp, &lp), int(sizeof lp));
    EXPECT_EQ(lp.lopnWidth.x, 3);
    EXPECT_EQ(lp.lopnColor, RGB(9, 8, 7));
    EXPECT_EQ(GetObject(pen, -3, &lp), 0);
    DeleteObject(pen);

    HFONT font = CreateFont(-13, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0x22, "Helv");
    LOGFONT lf;
    EXPECT_EQ(GetObject(font, sizeof lf, &lf), int(sizeof lf));
    // The values are those asked for, not those of whatever font is matched to them: the height
    // keeps its minus sign and the face name stays as given.
    EXPECT_EQ(lf.lfHeight, -13);
    EXPECT_EQ(lf.lfWeight, FW_BOLD);
    EXPECT_EQ(lf.lfPitchAndFamily, 0x22);
    EXPECT_STREQ(lf.lfFaceName, "Helv");
    DeleteObject(font);
}

TEST_F(ObjectsTest, AbsurdPenWidthsDrawDefinedLines)
{
    struct Case {
        int width;
        int rows_set;  // rows of a horizontal line in a 40-pixel-high canvas
    };
    // Widths of 0 and below draw like width 1, and a huge width covers all 40 rows without
    // failing.
    const Case cases[] = {{0, 1}, {-5, 1}, {1, 1}, {100000, 40}};
    for (const Case& k : cases) {
        Canvas c(40, 40);
        HPEN pen = CreatePen(PS_SOLID, k.width, kBlack);
        ASSERT_TRUE(pen) << k.width;
        HGDIOBJ old = SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 5, 20, nullptr);
        LineTo(c.dc(), 30, 20);
        int rows = 0;
        // Column 15 lies between the ends at 5 and 30, so the count measures thickness alone.
        for (int y = 0; y < 40; ++y)
            rows += c.at(15, y) == kBlack;
        EXPECT_EQ(rows, k.rows_set) << k.width;
        SelectObject(c.dc(), old);
        DeleteObject(pen);
    }
    EXPECT_EQ(CreatePen(42, 1, 0), nullptr);
    EXPECT_EQ(CreatePenIndirect(nullptr), nullptr);
}

TEST_F(ObjectsTest, SystemColoursFollowTheStandardScheme)
{
    struct Case {
        int index;
        COLORREF color;
    };
    const Case cases[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},    {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},     {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNFACE, RGB(192, 192, 192)},   {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_ACTIVECAPTION, RGB(0, 0, 128)}, {COLOR_GRAYTEXT, RGB(128, 128, 128)},
        {COLOR_MENU, RGB(255, 255, 255)},      {COLOR_APPWORKSPACE, RGB(255, 255, 255)},
    };
    for (const Case& k : cases)
        EXPECT_EQ(GetSysColor(k.index), k.color) << k.index;
    // Indices outside the range give 0, which is also black, so the result alone does not tell a
    // caller that the index was wrong. The last Windows index is 30.
    EXPECT_EQ(GetSysColor(-1), 0u);
    EXPECT_EQ(GetSysColor(31), 0u);

    HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
    LOGBRUSH lb;
    GetObject(face, sizeof lb, &lb);
    EXPECT_EQ(lb.lbColor, RGB(192, 192, 192));
    // Asking twice yields the same handle, so the brush is shared by its callers. That is why the
    // delete below succeeds without destroying it.
    EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);
    EXPECT_TRUE(DeleteObject(face));
    EXPECT_EQ(GetObjectType(face), DWORD(OBJ_BRUSH));
    EXPECT_EQ(GetSysColorBrush(99), nullptr);
}

}  // namespace
}  // namespace winplat::gdi::testing
