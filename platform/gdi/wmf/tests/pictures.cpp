/*
 * Builds small metafiles as byte vectors, one function per family of records, and lists them by
 * name for the tests. All but the last are written record by record: the writer takes an object
 * count, then each record's words and bytes, and eof() closes the file before bytes() hands it
 * over. Objects are referred to by slot number, and each creation takes the lowest free slot, so
 * the order of creations decides what every later SELECTOBJECT picks. The last picture comes from
 * a GDI recording DC. player_test.cpp checks pixels at fixed places, so moving a shape can break
 * its tables.
 */
#include "gdi/wmf/tests/pictures.h"

#include <string>

#include <windows.h>

#include "gdi/wmf/tests/wmf_bytes.h"

namespace winplat::testing::wmf_pictures {

namespace {

using W = WmfBytes;

// The window every picture sets first, as real files do.
W start(uint16_t objects)
{
    // The count is of slots, not of creations: figures() creates four objects but asks for three,
    // because one slot is freed and taken again.
    W w(objects);
    // Many records hold their arguments in the reverse order of the GDI call: y before x, and
    // rectangles as bottom, right, top, left.
    w.record(META_SETWINDOWORG, {0, 0});
    w.record(META_SETWINDOWEXT, {kBox, kBox});
    return w;
}

void pen(W& w, int style, int width, uint32_t color)
{
    // The pen's width is a point whose y goes unused, hence the 0 after it. The colour is split
    // into words, low word first.
    w.record(META_CREATEPENINDIRECT, {style, width, 0, W::lo(color), W::hi(color)});
}

void brush(W& w, int style, uint32_t color, int hatch = 0)
{
    w.record(META_CREATEBRUSHINDIRECT, {style, W::lo(color), W::hi(color), hatch});
}

void font(W& w, int height, int weight, int charset, const std::string& face, int escapement = 0)
{
    // Eight one-byte fields come before the face name, the charset being the fourth. The extra
    // byte stays zero and ends the name.
    std::vector<uint8_t> b(8 + face.size() + 1, 0);
    b[3] = uint8_t(charset);
    for (size_t i = 0; i < face.size(); ++i)
        b[8 + i] = uint8_t(face[i]);
    // A negative height, which the callers pass, asks for the height of the characters and not of
    // their cell.
    w.record(META_CREATEFONTINDIRECT, {height, 0, escapement, escapement, weight}, b);
}

std::vector<uint8_t> chars(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Lines, rectangles, ellipses, polygons: pens and solid brushes.
std::vector<uint8_t> figures()
{
    W w = start(3);
    pen(w, PS_SOLID, 1, kRed);      // slot 0
    brush(w, BS_SOLID, kBlue);      // slot 1
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SELECTOBJECT, {1});
    // Bottom, right, top, left: the rectangle from 5, 5 to 35, 30.
    w.record(META_RECTANGLE, {30, 35, 5, 5});
    w.record(META_ELLIPSE, {30, 75, 4, 40});
    pen(w, PS_SOLID, 3, kBlack);    // slot 2
    // Selecting the black pen releases the red one in slot 0, so the next record can delete it and
    // free the slot.
    w.record(META_SELECTOBJECT, {2});
    w.record(META_DELETEOBJECT, {0});
    brush(w, BS_SOLID, kGreen);     // slot 0, the lowest free
    w.record(META_SELECTOBJECT, {0});
    w.record(META_ROUNDRECT, {12, 12, 62, 35, 38, 6});
    // Point lists are not reversed: a count, then x, y pairs.
    w.record(META_POLYGON, {3, 45, 40, 75, 40, 60, 62});
    w.record(META_SETPOLYFILLMODE, {ALTERNATE});
    // Two polygons of four points, the second inside the first and running the same way round.
    // ALTERNATE leaves the inner one a hole; WINDING would fill it.
    w.record(META_POLYPOLYGON, {2, 4, 4, 42, 66, 58, 66, 58, 78, 42, 78, 46, 69, 54, 69, 54, 75, 46, 75});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_MOVETO, {70, 4});
    w.record(META_LINETO, {78, 36});
    w.record(META_POLYLINE, {3, 4, 66, 20, 78, 36, 66});
    return w.eof().bytes();
}

// Arcs, chords and pies, with a dashed pen.
std::vector<uint8_t> arcs()
{
    W w = start(3);
    pen(w, PS_SOLID, 2, kBlue);
    brush(w, BS_SOLID, kRed);
    pen(w, PS_DASH, 1, kBlack);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SELECTOBJECT, {1});
    // End point, start point, then the box, each y first. Arcs run counterclockwise, so from 35,
    // 35 to 5, 5 this is the upper right half.
    w.record(META_ARC, {5, 5, 35, 35, 35, 35, 5, 5});
    // The end point 75, 38 lies below the box, whose bottom is 35: the points only give directions
    // from the centre.
    w.record(META_CHORD, {38, 75, 5, 45, 35, 75, 5, 45});
    w.record(META_PIE, {75, 40, 40, 5, 75, 35, 40, 5});
    w.record(META_SELECTOBJECT, {2});
    w.record(META_PIE, {75, 75, 60, 40, 75, 75, 40, 40});
    return w.eof().bytes();
}

// Hatched, DIB-pattern and bitmap-pattern brushes under a null pen.
std::vector<uint8_t> brushes()
{
    W w = start(5);
    pen(w, PS_NULL, 0, kBlack);
    brush(w, BS_HATCHED, kRed, HS_CROSS);
    brush(w, BS_HATCHED, kBlue, HS_DIAGCROSS);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_RECTANGLE, {38, 38, 2, 2});
    w.record(META_SETBKMODE, {TRANSPARENT});
    w.record(META_SELECTOBJECT, {2});
    // In transparent mode the gaps between the hatch lines are left untouched; the first hatch
    // fills them with the background colour.
    w.record(META_RECTANGLE, {38, 78, 2, 42});
    w.record(META_SETBKMODE, {OPAQUE});
    // An 8 x 8 DIB pattern: a green square on white.
    std::vector<uint32_t> px(64, kWhite);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            px[size_t(y) * 8 + size_t(x)] = kGreen;
    w.record(META_DIBCREATEPATTERNBRUSH, {BS_DIBPATTERNPT, DIB_RGB_COLORS}, W::dib24(8, 8, px));
    w.record(META_SELECTOBJECT, {3});
    // The same rectangle as the diagonal hatch, which the pattern covers. It repeats every 8
    // pixels: pixel 57, 10 falls on column 1, row 2 of the pattern, which is green.
    w.record(META_RECTANGLE, {38, 78, 2, 42});
    // An 8 x 8 monochrome bitmap: stripes, drawn in the text and background colours.
    std::vector<uint8_t> stripes;
    // Rows are padded to 16 bits, so each takes a byte of pixels and a byte of zero.
    for (int y = 0; y < 8; ++y) {
        stripes.push_back(y % 2 ? 0x00 : 0xFF);
        stripes.push_back(0);
    }
    // Type, width, height, bytes per row, then planes and bits per pixel. In this record the bits
    // start at byte 32, hence the resize before they are added.
    std::vector<uint8_t> bm = {0, 0, 8, 0, 8, 0, 2, 0, 1, 1};
    bm.resize(32, 0);
    bm.insert(bm.end(), stripes.begin(), stripes.end());
    // Set bits take the background colour and clear bits the text colour, so even rows come out
    // red and odd rows blue.
    w.record(META_SETTEXTCOLOR, {W::lo(kBlue), W::hi(kBlue)});
    w.record(META_SETBKCOLOR, {W::lo(kRed), W::hi(kRed)});
    w.record(META_CREATEPATTERNBRUSH, {}, bm);
    w.record(META_SELECTOBJECT, {4});
    w.record(META_RECTANGLE, {78, 78, 42, 42});
    return w.eof().bytes();
}

// TEXTOUT and EXTTEXTOUT: opaque and clipped rectangles, spacing, alignment.
std::vector<uint8_t> text()
{
    W w = start(2);
    font(w, -16, FW_NORMAL, ANSI_CHARSET, "Arial");
    font(w, -12, FW_BOLD, ANSI_CHARSET, "Times New Roman");
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SETTEXTCOLOR, {W::lo(kBlue), W::hi(kBlue)});
    w.record(META_SETBKMODE, {TRANSPARENT});
    w.record(META_TEXTOUT, {4}, chars("Wave"), {2, 2});
    w.record(META_SETBKMODE, {OPAQUE});
    w.record(META_SETBKCOLOR, {W::lo(kGreen), W::hi(kGreen)});
    // Here y, x, count and options are followed by the rectangle as left, top, right, bottom. The
    // advances, one per character, come after the string.
    w.record(META_EXTTEXTOUT, {22, 2, 3, ETO_OPAQUE, 0, 20, 70, 38}, chars("Hi!"), {12, 12, 12});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_SETTEXTCOLOR, {W::lo(kRed), W::hi(kRed)});
    w.record(META_SETBKMODE, {TRANSPARENT});
    // The text starts at y 42 but the rectangle at 44, so the top two rows of the character cells
    // are cut off.
    w.record(META_EXTTEXTOUT, {42, 4, 7, ETO_CLIPPED, 4, 44, 40, 52}, chars("Clipped"));
    w.record(META_SETTEXTALIGN, {TA_BASELINE | TA_CENTER});
    w.record(META_SETTEXTCOLOR, {W::lo(kBlack), W::hi(kBlack)});
    // With this alignment the point is the middle of the baseline: x 40, y 74.
    w.record(META_TEXTOUT, {5}, chars("Aloft"), {74, 40});
    return w.eof().bytes();
}

// Text in a symbol font: Greek letters and an operator, as an equation draws them.
std::vector<uint8_t> symbol()
{
    W w = start(2);
    font(w, -20, FW_NORMAL, SYMBOL_CHARSET, "Symbol");
    font(w, -20, FW_NORMAL, ANSI_CHARSET, "Times New Roman");
    w.record(META_SETBKMODE, {TRANSPARENT});
    w.record(META_SELECTOBJECT, {0});
    w.record(META_TEXTOUT, {5}, chars("abgdp"), {6, 4});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_TEXTOUT, {3}, chars("x ="), {36, 4});
    w.record(META_SELECTOBJECT, {0});
    // The hex escape ends at the p, which is no hex digit; a letter from a to f there would be
    // read as part of it.
    w.record(META_TEXTOUT, {2}, chars("\xD6p"), {36, 36});
    return w.eof().bytes();
}

// Mapping records: the window moved, scaled and offset; an anisotropic viewport.
std::vector<uint8_t> mapping()
{
    W w(2);
    // This has to come before the extents, which MM_TEXT ignores. No record sets the viewport, so
    // the player decides the size; on 80 pixels, 400 units give 5 units a pixel.
    w.record(META_SETMAPMODE, {MM_ANISOTROPIC});
    w.record(META_SETWINDOWORG, {-200, -200});
    w.record(META_SETWINDOWEXT, {400, 400});
    brush(w, BS_SOLID, kRed);
    pen(w, PS_SOLID, 1, kBlue);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SELECTOBJECT, {1});
    // From -180 to 0 with the origin at -200: pixels 4 to 40.
    w.record(META_RECTANGLE, {0, 0, -180, -180});
    w.record(META_OFFSETWINDOWORG, {-100, -100});     // the window's origin at -300, -300
    // The same coordinates now land at pixels 24 to 60.
    w.record(META_RECTANGLE, {0, 0, -180, -180});
    // Each pair is divisor, then multiplier: 400 * 2 / 1 = 800, or 10 units a pixel. The ellipse
    // from 100 to 300 then covers pixels 40 to 60.
    w.record(META_SCALEWINDOWEXT, {1, 2, 1, 2});      // the window twice as large
    w.record(META_ELLIPSE, {300, 300, 100, 100});
    return w.eof().bytes();
}

// Clipping: intersected, excluded, offset, saved and restored.
std::vector<uint8_t> clipping()
{
    W w = start(1);
    brush(w, BS_SOLID, kBlue);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SAVEDC, {});
    w.record(META_INTERSECTCLIPRECT, {40, 40, 10, 10});
    w.record(META_EXCLUDECLIPRECT, {30, 30, 20, 20});
    w.record(META_RECTANGLE, {50, 50, 0, 0});
    // The clip moves with its hole: 46 to 76 on both axes, without 56 to 66. Inverting white there
    // gives black.
    w.record(META_OFFSETCLIPRGN, {36, 36});
    w.record(META_SETROP2, {R2_NOT});
    w.record(META_RECTANGLE, {80, 80, 40, 40});
    // Brings back both the clip and the mixing mode from before SAVEDC. The last rectangle lies
    // outside the old clip and would not show without this.
    w.record(META_RESTOREDC, {-1});
    w.record(META_RECTANGLE, {78, 10, 70, 2});
    return w.eof().bytes();
}

// CREATEREGION and the region records; a region as the clip.
std::vector<uint8_t> regions()
{
    W w = start(3);
    // Two scans: 10..20 wide at the top, 5..30 below it.
    std::vector<int32_t> rgn = {0, 6, 0, 0, 0, 2, 0, 5, 10, 30, 40,
                                2, 10, 20, 10, 20, 2,
                                2, 20, 40, 5, 30, 2};
    // Each scan above is a count, top, bottom, left, right and the count again. The box before
    // them, 5, 10, 30, 40, encloses both scans.
    std::vector<uint8_t> body;
    for (int32_t v : rgn) {
        body.push_back(uint8_t(v));
        body.push_back(uint8_t(v >> 8));
    }
    w.record(META_CREATEREGION, {}, body);  // slot 0
    brush(w, BS_SOLID, kRed);               // slot 1
    brush(w, BS_SOLID, kBlue);              // slot 2
    w.record(META_FILLREGION, {0, 1});
    w.record(META_FRAMEREGION, {0, 2, 2, 2});
    w.record(META_SELECTOBJECT, {2});
    // Moving the origin 40 to the left shifts the drawing 40 to the right, clear of the filled
    // region. Painted blue and then inverted, it ends up yellow.
    w.record(META_OFFSETWINDOWORG, {0, -40});
    w.record(META_PAINTREGION, {0});
    w.record(META_INVERTREGION, {0});
    w.record(META_SETWINDOWORG, {0, 0});
    w.record(META_SELECTCLIPREGION, {0});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_ELLIPSE, {40, 45, 0, 0});
    return w.eof().bytes();
}

// The blits: DIBs copied and stretched, a device-dependent bitmap, patterns.
std::vector<uint8_t> blits()
{
    W w = start(1);
    std::vector<uint32_t> px = {kRed, kGreen, kBlue, kBlack, kBlue, kBlack, kRed, kGreen};  // 4 x 2
    std::vector<uint8_t> dib = W::dib24(4, 2, px);
    w.record(META_DIBBITBLT, {W::lo(SRCCOPY), W::hi(SRCCOPY), 0, 0, 2, 4, 4, 4}, dib);
    // After the operation come the source height, width, y and x, then the same four for the
    // destination: 4 x 2 pixels grow to 32 x 16 at 40, 4.
    w.record(META_DIBSTRETCHBLT, {W::lo(SRCCOPY), W::hi(SRCCOPY), 2, 4, 0, 0, 16, 32, 4, 40}, dib);
    w.record(META_STRETCHDIB, {W::lo(SRCCOPY), W::hi(SRCCOPY), DIB_RGB_COLORS, 2, 4, 0, 0, 16, 32, 24, 4}, dib);
    w.record(META_SETDIBTODEV, {DIB_RGB_COLORS, 2, 0, 0, 0, 2, 4, 12, 4}, dib);
    brush(w, BS_SOLID, kGreen);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_PATBLT, {W::lo(PATCOPY), W::hi(PATCOPY), 12, 30, 44, 4});
    // Inverts part of the green block just painted, giving magenta, so it must follow that record.
    w.record(META_PATBLT, {W::lo(DSTINVERT), W::hi(DSTINVERT), 8, 20, 48, 10});
    // A monochrome 8 x 8 bitmap: a black diagonal on white, stretched four times.
    std::vector<uint8_t> bm = {0, 0, 8, 0, 8, 0, 2, 0, 1, 1};
    for (int y = 0; y < 8; ++y) {
        // Clears one bit per row, one column further right each time: 0x7F, then 0xBF. Clear bits
        // take the text colour, black by default. Unlike in the pattern brush record, the bits
        // follow the ten header bytes directly.
        bm.push_back(uint8_t(~(0x80 >> y)));
        bm.push_back(0);
    }
    w.record(META_STRETCHBLT, {W::lo(SRCCOPY), W::hi(SRCCOPY), 8, 8, 0, 0, 32, 32, 44, 44}, bm);
    return w.eof().bytes();
}

// Pixels and the mixing modes of pens.
std::vector<uint8_t> pixels()
{
    W w = start(2);
    for (int i = 0; i < 10; ++i)
        w.record(META_SETPIXEL, {W::lo(kRed), W::hi(kRed), 4 + i, 4 + 2 * i});
    pen(w, PS_SOLID, 5, kBlue);
    brush(w, BS_SOLID, kGreen);
    w.record(META_SELECTOBJECT, {0});
    w.record(META_SELECTOBJECT, {1});
    w.record(META_RECTANGLE, {70, 70, 30, 30});
    // XOR with the blue pen turns white to yellow, green to cyan and the rectangle's blue border
    // to black.
    w.record(META_SETROP2, {R2_XORPEN});
    w.record(META_MOVETO, {50, 10});
    w.record(META_LINETO, {50, 78});
    // Inverts whatever is there and ignores the pen's colour: green becomes magenta, and the cyan
    // line turns red where the two cross.
    w.record(META_SETROP2, {R2_NOT});
    w.record(META_MOVETO, {20, 40});
    w.record(META_LINETO, {70, 78});
    return w.eof().bytes();
}

// The same kind of picture drawn with GDI calls on the recording DC.
std::vector<uint8_t> recorded()
{
    HDC dc = CreateMetaFileA(nullptr);
    SetWindowOrgEx(dc, 0, 0, nullptr);
    SetWindowExtEx(dc, kBox, kBox, nullptr);
    HPEN p = CreatePen(PS_SOLID, 2, RGB(0, 0, 255));
    HBRUSH b = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ old_pen = SelectObject(dc, p);
    HGDIOBJ old_brush = SelectObject(dc, b);
    Rectangle(dc, 4, 4, 40, 30);
    Ellipse(dc, 44, 4, 76, 30);
    POINT tri[3] = {{4, 76}, {40, 40}, {40, 76}};
    Polygon(dc, tri, 3);
    // A stock object, so it needs no deleting. It leaves the round rectangle unfilled.
    SelectObject(dc, GetStockObject(NULL_BRUSH));
    RoundRect(dc, 44, 40, 76, 76, 10, 10);
    HFONT f = CreateFontA(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HGDIOBJ old_font = SelectObject(dc, f);
    SetBkMode(dc, TRANSPARENT);
    TextOutA(dc, 48, 50, "Ok", 2);
    // The old objects go back first, so that none of the three is still selected when it is
    // deleted.
    SelectObject(dc, old_font);
    SelectObject(dc, old_pen);
    SelectObject(dc, old_brush);
    DeleteObject(f);
    DeleteObject(p);
    DeleteObject(b);
    HMETAFILE mf = CloseMetaFile(dc);
    // The first call, without a buffer, returns only the size; the second copies the bits, which
    // must happen before the metafile is deleted.
    std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
    DeleteMetaFile(mf);
    return bytes;
}

}  // namespace

// The tests find pictures by these names, so a renamed entry must be renamed there too.
const Picture kAll[] = {
    {"figures", figures}, {"arcs", arcs},       {"brushes", brushes}, {"text", text},     {"symbol", symbol},
    {"mapping", mapping}, {"clipping", clipping}, {"regions", regions}, {"blits", blits}, {"pixels", pixels},
    {"recorded", recorded},
};
// The header declares the array without a size, so the count has to be worked out here, where the
// size is known.
const size_t kCount = sizeof kAll / sizeof kAll[0];

}  // namespace winplat::testing::wmf_pictures
