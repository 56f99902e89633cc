// The player on metafiles recorded with ordinary GDI calls: each group of records
// plays to the pixels the same calls draw directly, and chosen pixels show the
// behaviour itself.
#include <cmath>

#include "gdi/emf/tests/emf_fixture.h"
#include "gdi/emf/tests/pictures.h"

namespace winplat::gdi::testing {
namespace {

using namespace winplat::testing::pictures;

// Draws each picture twice, directly on one canvas and through a metafile on another, then
// compares the two. Both canvases are new for each picture, so state that one picture leaves in
// its DC cannot reach the next.
TEST_F(EmfTest, RecordedCallsPlayToThePixelsTheyDrawDirectly)
{
    for (size_t i = 0; i < kCount; ++i) {
        const Picture& c = kAll[i];
        SCOPED_TRACE(c.name);
        // Playback draws as the advanced graphics mode does.
        Canvas direct(kPx, kPx);
        // The mode changes which pixels a rectangle covers. The one at 10, 12, 40, 30 has its blue
        // corner at (40, 30) here, but at (39, 29) in GM_COMPATIBLE, and the comparison would then
        // fail.
        SetGraphicsMode(direct.dc(), GM_ADVANCED);
        c.draw(direct.dc());
        HENHMETAFILE mf = record(c.draw);
        // Without a metafile there is nothing to play, so the whole test stops here. The EXPECT
        // checks below let the remaining pictures run.
        ASSERT_NE(mf, nullptr);
        Canvas played(kPx, kPx);
        EXPECT_TRUE(play(played, mf));
        EXPECT_TRUE(played.same_pixels(direct));
        // Two blank canvases would also compare equal, so the played picture must have left
        // something.
        EXPECT_FALSE(is_empty(played.ink()));
        DeleteEnhMetaFile(mf);
    }
}

// Complements the comparison with direct drawing. An error shared by both ways of drawing would
// pass there, while these expected colours are fixed by hand.
TEST_F(EmfTest, ChosenPixelsOfPlayedRecords)
{
    // One expected pixel. x and y are canvas pixels after all mapping, not the logical units
    // passed to the drawing calls: the half-scale rectangle that starts at logical (10, 10) is
    // probed at (5, 5).
    struct Probe {
        void (*draw)(HDC);
        int x, y;
        COLORREF color;
        const char* what;
    };
    // Expected places follow from the numbers in the pictures, so changing a picture means working
    // its rows out again. The first pixel of the stretched 2 x 2 DIB ends at 4 + 28 - 1 = 31
    // across and 4 + 24 - 1 = 27 down, so (31, 27) is still red and (32, 4) is already green. Many
    // rows come in pairs, one just inside an edge and one just outside, to pin the edge to a
    // single pixel.
    const Probe probes[] = {
        {filled_rectangle, 10, 12, kBlue, "the pen's top-left corner"},
        {filled_rectangle, 40, 30, kBlue, "played as the advanced mode draws: the right and bottom edges in"},
        {filled_rectangle, 41, 30, kWhite, "and nothing beyond them"},
        {filled_rectangle, 11, 13, kRed, "the fill inside the frame"},
        {filled_rectangle, 44, 40, kRed, "a null pen fills from the corner"},
        {filled_rectangle, 59, 59, kRed, "a null pen fills up to the excluded edges"},
        {filled_rectangle, 60, 59, kWhite, "and not beyond"},
        {lines, 5, 5, kBlack, "a line's first point"},
        {lines, 39, 20, kBlack, "the point before the end"},
        {lines, 40, 20, kWhite, "a line leaves out its end point"},
        {pens, 10, 7, kRed, "a wide pen reaches half its width above the line"},
        {pens, 10, 13, kRed, "and below it"},
        {pens, 7, 10, kRed, "wide pens have round caps beyond the first point"},
        {pens, 5, 40, kBlue, "dots start on"},
        {pens, 6, 40, kWhite, "one pixel off"},
        {rotated, 32, 20, kRed, "the rotated square's top corner"},
        {rotated, 32, 44, kRed, "its bottom corner"},
        {rotated, 22, 22, kWhite, "its unrotated corner stays white"},
        {rotated, 1, 1, kBlue, "the identity world transform after MWT_IDENTITY"},
        {clipping, 10, 10, kRed, "the clip's corner is filled"},
        {clipping, 9, 30, kWhite, "left of the clip is not"},
        {clipping, 30, 30, kWhite, "the clip excludes its right edge"},
        {clipping, 45, 10, kRed, "inside the clip region"},
        {clipping, 45, 25, kWhite, "below the clip region"},
        {clipping, 4, 58, kRed, "inside the region added to the clip"},
        {clipping, 45, 45, kRed, "after the clip is removed"},
        {saved_state, 5, 5, kRed, "the half-scale rectangle before RestoreDC"},
        {ext_pens, 12, 10, kRed, "a flat-capped pen along its line"},
        {ext_pens, 8, 10, kWhite, "a flat cap ends at the first point"},
        {ext_pens, 52, 8, kRed, "a mitred corner"},
        {ext_pens, 6, 56, kBlue, "a user style's dash"},
        {ext_pens, 7, 56, kWhite, "and its gap"},
        {figures, 10, 10, kRed, "the winding star's centre is filled"},
        {figures, 42, 8, kRed, "the ellipse's centre"},
        {figures, 34, 2, kWhite, "outside the ellipse's corner"},
        {hatch_and_rop, 10, 50, kBlack, "R2_NOT turns white to black"},
        {paths_and_regions, 16, 10, kRed, "the filled path"},
        {paths_and_regions, 45, 8, kBlue, "the filled region"},
        {paths_and_regions, 34, 4, kRed, "its frame"},
        {paths_and_regions, 45, 15, kBlue ^ 0xFFFFFF, "the inverted part"},
        {paths_and_regions, 42, 48, kBlue, "inside the clip path"},
        {paths_and_regions, 35, 45, kWhite, "the excluded rectangle"},
        {paths_and_regions, 21, 31, kWhite, "outside the clip path"},
        {saved_state, 29, 10, kBlack, "the black pen after RestoreDC"},
        {dib_bottom_up, 10, 38, kRed, "a bottom-up DIB's first row lands at the bottom"},
        {dib_bottom_up, 10, 30, kGreen, "its second row above it"},
        {dib_bottom_up, 10, 10, kBlack, "its last row at the top"},
        {dib_bottom_up, 38, 10, kRed, "the last row's last pixel"},
        {dib_bottom_up, 40, 20, kWhite, "nothing beyond the destination"},
        {dib_bottom_up, 48, 7, kRed, "SetDIBitsToDevice: the first row at the bottom"},
        {dib_bottom_up, 48, 4, kBlack, "the last row at the top"},
        {dib_bottom_up, 51, 4, kRed, "the last row's last pixel"},
        {dib_bottom_up, 48, 13, kBlue, "a band of the upper rows: the third row"},
        {dib_bottom_up, 48, 12, kBlack, "the fourth above it"},
        {dib_bottom_up, 48, 14, kWhite, "the rows outside the band stay"},
        {dib_stretched, 4, 4, kRed, "a top-down DIB's first row at the top"},
        {dib_stretched, 31, 27, kRed, "each source pixel stretched to 28 x 24"},
        {dib_stretched, 32, 4, kGreen, "the next column"},
        {dib_stretched, 4, 28, kBlue, "the next row"},
        {dib_stretched, 59, 51, kBlack, "the last pixel"},
        {dib_stretched, 60, 51, kWhite, "and nothing beyond it"},
        {blends, 24, 24, RGB(128, 0, 127), "half red over blue"},
        {blends, 12, 12, kBlue, "blue outside the blended square"},
        {blends, 48, 50, kBlue, "the transparent colour is left out"},
        {blends, 56, 50, kRed, "the other colour is copied"},
        {blends, 4, 50, kGreen, "BitBlt from a memory DC"},
        {blends, 22, 46, kBlack, "PatBlt without a source"},
        {masks, 6, 6, kRed, "MaskBlt copies where the mask is white"},
        {masks, 18, 6, kBlue, "the source's other half"},
        {masks, 6, 18, kWhite, "and leaves the destination where it is black"},
        {masks, 42, 6, kRed, "PlgBlt onto a square"},
        {masks, 54, 18, kBlue, "its far corner"},
        {masks, 50, 31, kRed, "PlgBlt turned: the source's first columns at the top"},
        {masks, 50, 37, kRed, "down to the middle"},
        {masks, 50, 39, kBlue, "the source's other half below"},
        {masks, 47, 31, kWhite, "the mask's black half keeps the destination, to the left"},
        {dib_pattern_brush, 0, 0, kRed, "the pattern's first pixel"},
        {dib_pattern_brush, 1, 3, kRed, "the corner of its red part"},
        {dib_pattern_brush, 2, 0, kWhite, "right of it"},
        {dib_pattern_brush, 0, 4, kWhite, "below it"},
        {dib_pattern_brush, 9, 3, kRed, "the pattern repeats after 8 pixels across"},
        {dib_pattern_brush, 1, 11, kRed, "and down"},
        {dib_pattern_brush, 10, 8, kWhite, "and stays 2 pixels wide"},
        {dib_pattern_brush, 41, 43, kRed, "at the far end of the fill"},
        {dib_pattern_brush, 59, 1, RGB(255, 255, 0), "a mono pattern's white in the background colour"},
        {dib_pattern_brush, 60, 1, kBlue, "its black in the text colour"},
        {dib_pattern_brush, 59, 2, kBlue, "its next row"},
        {dib_pattern_brush, 59, 9, RGB(255, 255, 0), "its period of 8"},
        {dib_pattern_brush, 0, 52, RGB(255, 255, 0), "a mono bitmap's white in the background colour"},
        {dib_pattern_brush, 4, 52, kBlue, "and its black in the text colour"},
        {wide_text, 3, 3, RGB(255, 255, 0), "the wide text's opaque box"},
    };
    // Each row records and plays its picture anew, even when the row before used the same one.
    // Rows are thus independent and can be added or reordered freely.
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.what);
        HENHMETAFILE mf = record(p.draw);
        Canvas canvas(kPx, kPx);
        EXPECT_TRUE(play(canvas, mf));
        EXPECT_EQ(canvas.at(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
        DeleteEnhMetaFile(mf);
    }
}

// Pixels in r that are not white (text is drawn with grey edges).
int ink(const Canvas& canvas, RECT r)
{
    // The area less the white pixels. RECT{40, 63, 64, 64} holds 24 pixels, so the result is 0
    // only if all 24 are white. A coloured background counts as ink too.
    return (r.right - r.left) * (r.bottom - r.top) - canvas.count(kWhite, r);
}

// The square probed and its neighbours lie inside the hatched 40 x 40 fill, clear of the line at y
// = 50.
TEST_F(EmfTest, HatchedBrushRepeatsEveryEightPixels)
{
    HENHMETAFILE mf = record(hatch_and_rop);
    Canvas canvas(kPx, kPx);
    ASSERT_TRUE(play(canvas, mf));
    DeleteEnhMetaFile(mf);
    // A cross hatch: one row and one column of each 8 x 8 cell, 15 pixels.
    EXPECT_EQ(canvas.count(kBlue, RECT{8, 8, 16, 16}), 15);
    // Each row is compared with the one 8 lower and 8 further right, which checks the period in
    // both directions at once. The lowest row reached is 23 + 8 = 31, still inside the fill.
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(canvas.row(y, 0, 8, kBlue), canvas.row(y + 8, 8, 16, kBlue)) << "row " << y;
}

// Checks regions rather than exact pixels, because letter shapes depend on the font in use.
TEST_F(EmfTest, WideTextIsPlacedAtItsReferencePoint)
{
    HENHMETAFILE mf = record(wide_text);
    Canvas canvas(kPx, kPx);
    ASSERT_TRUE(play(canvas, mf));
    // The canvas keeps the pixels, so the metafile is no longer needed for the checks.
    DeleteEnhMetaFile(mf);
    // The three letters: blue ink inside the opaque box, right of and below (4, 4).
    EXPECT_GE(canvas.count(kBlue, RECT{4, 4, 60, 22}), 20);
    // Only blue is counted in these two strips, because the yellow box starts at 2 and would count
    // as ink.
    EXPECT_EQ(canvas.count(kBlue, RECT{0, 0, 4, 64}), 0);
    EXPECT_EQ(canvas.count(kBlue, RECT{0, 0, 64, 4}), 0);
    // The glyph indexes are drawn too, below y = 40.
    EXPECT_GT(ink(canvas, RECT{4, 40, 64, 64}), 0);
    // The rows between the box, which ends at 22, and the glyphs, which start at 40, must stay
    // blank. Ink here would mean that one of the two texts is misplaced.
    EXPECT_EQ(ink(canvas, RECT{0, 24, 64, 40}), 0);
}

// One playback holds four texts, and each is checked in its own part of the canvas.
TEST_F(EmfTest, TextIsPlacedByEachAlignment)
{
    HENHMETAFILE mf = record(text);
    Canvas canvas(kPx, kPx);
    ASSERT_TRUE(play(canvas, mf));
    DeleteEnhMetaFile(mf);
    // TA_LEFT | TA_TOP: ink right of and below the reference point.
    RECT left = canvas.ink();
    // These are bounds of everything drawn. "Left" is the leftmost and topmost text, so they speak
    // for its position.
    EXPECT_GE(left.left, 2);
    EXPECT_GE(left.top, 2);
    // TA_CENTER | TA_BASELINE: "Mid" straddles x = 32 and sits on y = 32.
    EXPECT_GT(ink(canvas, RECT{20, 22, 32, 32}), 0);
    EXPECT_GT(ink(canvas, RECT{32, 22, 44, 32}), 0);
    // "Mid" has no letter that reaches below the baseline, so the rows just under y = 32 must be
    // blank.
    EXPECT_EQ(ink(canvas, RECT{20, 33, 30, 36}), 0);
    // TA_RIGHT | TA_BOTTOM: ink up to x = 62 and y = 62 (one pixel of grey edge aside).
    EXPECT_GT(ink(canvas, RECT{52, 50, 62, 62}), 0);
    // The strip starts at 63, not 62, which leaves column 62 for the grey edge. The next check
    // does the same for row 62.
    EXPECT_EQ(ink(canvas, RECT{63, 48, 64, 64}), 0);
    EXPECT_EQ(ink(canvas, RECT{40, 63, 64, 64}), 0);
    // The opaque rectangle is filled, and clips the text.
    EXPECT_EQ(canvas.at(49, 49), RGB(255, 255, 0));
    // Three advances of 8 from x = 30 reach 54, so unclipped text would leave ink right of 50.
    EXPECT_EQ(ink(canvas, RECT{50, 36, 64, 46}), 0);
    // The text starts at y = 38, above the box, so the rows over y = 40 check the clipping at the
    // top.
    EXPECT_EQ(ink(canvas, RECT{30, 36, 50, 40}), 0);
}

}  // namespace
}  // namespace winplat::gdi::testing
