// Played with aliased drawing, metafiles land on the pixels a Windows GDI sets for
// them. The expected pictures were taken by playing the same metafiles (written by
// emf_gdi_pictures, one logical unit a pixel) through a Windows GDI into a bitmap of
// the picture's size: '.' white, 'k' black, 'r' red, 'b' blue, 'g' dark green.
// Text is Arial, drawn there and here with the same installed face (Liberation
// Sans); turned text differs by a pixel where the glyphs are placed.
#include <string>
#include <vector>

#include <winplat/output_dc.h>

#include "gdi/emf/tests/emf_fixture.h"
#include "gdi/emf/tests/gdi_pictures.h"
#include "tests/emf/emf_bytes.h"

namespace winplat::gdi::testing {
namespace {

namespace gp = winplat::testing::gdi_pictures;
using winplat::testing::EmfBytes;

// Holds the drawing mode for the pixel comparisons. Aliased drawing is the state each test starts
// in, and a test that wants smoothed edges has to switch the mode itself before it plays anything.
// The mode is set by a free function that takes no DC, so it is shared state and not a property of
// one canvas.
class GdiPixelsTest : public EmfTest {
protected:
    void SetUp() override
    {
        // The base class goes first because it sets the reference screen of 4 pixels per
        // millimetre. The frame computed in play_picture is only right on that screen.
        EmfTest::SetUp();
        // With smoothing on, edge pixels would be mixtures of two colours. letter_of has no letter
        // for a mixture, so the comparison with the expected rows would fail along slanted and
        // curved edges and in text.
        winplat::set_antialias(winplat::Antialias::None);
    }
    void TearDown() override
    {
        // Puts the mode back to Gray whatever the test left behind, so that aliased drawing does
        // not carry over into tests that run later in the same process. It is a fixed value, not
        // the one found in SetUp: code that runs these tests under another mode finds Gray
        // afterwards.
        winplat::set_antialias(winplat::Antialias::Gray);
        EmfTest::TearDown();
    }

    // Records a picture of size x size pixels and plays it onto a canvas of its size.
    static void play_picture(const gp::Picture& p, Canvas* canvas)
    {
        // One pixel is 0.25 mm, or 25 units of 0.01 mm. A picture of 32 pixels gets a frame of 800
        // units, which is 8 mm and so 32 pixels again; 48 gives 1200 and 64 gives 1600. Because
        // the frame and the destination rectangle below have the same size in pixels, playback
        // does not scale the picture. A different factor would stretch it and move its edges off
        // the expected pixels.
        LONG frame = p.size * 25;  // 0.01 mm at 4 pixels a millimetre
        HENHMETAFILE mf = record(p.draw, RECT{0, 0, frame, frame});
        // ASSERT_NE returns from this helper only, not from the test that called it. After a
        // failed recording the caller goes on and examines a canvas nothing was played on, so a
        // second failure may follow the first.
        ASSERT_NE(mf, nullptr);
        // A failed playback is reported without leaving the function, so the metafile is still
        // deleted below.
        EXPECT_TRUE(play(*canvas, mf, RECT{0, 0, p.size, p.size}));
        DeleteEnhMetaFile(mf);
    }
};

// Finds a picture by its exact name with a linear search and returns a reference into the static
// table, so the result stays valid for the whole run. The names in kExpected and in the tests have
// to match the table letter for letter.
const gp::Picture& picture_named(const std::string& name)
{
    for (size_t i = 0; i < gp::kCount; ++i)
        if (gp::kAll[i].name == name)
            return gp::kAll[i];
    // This marks the test as failed but lets it run on, since the function still has to return a
    // reference. The first picture stands in for the unknown one, which relies on the table not
    // being empty. The message names the missing picture, and a mismatch reported after it is only
    // a consequence.
    ADD_FAILURE() << "no picture " << name;
    return gp::kAll[0];
}

// Colours are compared exactly, with no tolerance: a red of 254 is already not 'r'. The five
// colours are the ones the pictures draw with, plus the white of the canvas. A picture that uses a
// new colour needs a letter here before its expected rows can be written.
char letter_of(COLORREF c)
{
    switch (c) {
    case RGB(255, 255, 255): return '.';
    case RGB(0, 0, 0): return 'k';
    case RGB(255, 0, 0): return 'r';
    case RGB(0, 0, 255): return 'b';
    case RGB(0, 128, 0): return 'g';
    // No expected row contains '?', so a stray or blended colour shows up as a mismatch. The grey
    // edge test counts these same marks to find smoothed pixels, so a letter added for a mixed
    // colour would lower its count.
    default: return '?';
    }
}

// The canvas against rows of letters; on a mismatch both pictures, side by side.
::testing::AssertionResult same_picture(const Canvas& canvas, const std::vector<std::string>& expected)
{
    // The row count is checked up front because the loop below only visits rows of the canvas. If
    // the expected picture has more rows than that, the surplus is not printed, but the result is
    // still a failure.
    bool same = int(expected.size()) == canvas.height();
    // Lines up the headings with the columns. A row has a 2-character mark, the played pixels and
    // 2 spaces, so the expected part starts at column width + 4. The heading has used 8 characters
    // after "played", which leaves width - 4 spaces: 28 for a 32-pixel canvas. The width must be
    // at least 4, as the unsigned subtraction would wrap below that.
    std::string shown = "\n  played" + std::string(size_t(canvas.width()) - 4, ' ') + "expected\n";
    for (int y = 0; y < canvas.height(); ++y) {
        std::string row;
        for (int x = 0; x < canvas.width(); ++x)
            row += letter_of(canvas.at(x, y));
        // A canvas row beyond the end of the expected picture is compared with an empty string, so
        // it counts as different and the vector is not read out of range. The reference keeps the
        // temporary string alive until the end of the loop body.
        const std::string& want = y < int(expected.size()) ? expected[size_t(y)] : std::string();
        // The string comparison covers the length as well, so an expected row that is too short or
        // too long fails even if the shared part agrees.
        same = same && row == want;
        // Every row is added, also after the first difference, and the differing ones are marked
        // with "! ". That way a failure shows whether one edge is off or the whole picture has
        // moved.
        shown += (row == want ? "  " : "! ") + row + "  " + want + "\n";
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << shown;
}

// One expected picture: rows run from top to bottom, and the character at index x of row y stands
// for the pixel x, y. The number of rows and the length of each must equal the size given for that
// name in the picture table.
struct Expected {
    const char* name;
    std::vector<std::string> rows;
};

// These are measured pixels, so they also record edge rules that the drawing calls do not show. In
// rectangles, the outlined box 2, 2, 14, 11 covers columns 2 to 14 and rows 2 to 11, while the box
// without a pen, 17, 2, 29, 11, ends at column 28 and row 10. In dashed_lines, the dash pattern
// starts afresh at a corner: with PS_DASH, columns 43 to 46 are a gap, yet column 47, where the
// downward segment begins, is set. The flipped_escapement picture has no entry and is checked by
// its ink bounds further down.
const Expected kExpected[] = {
    {"rectangles",
     {
         "................................",
         "................................",
         "..kkkkkkkkkkkkk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..krrrrrrrrrrrk..bbbbbbbbbbbb...",
         "..kkkkkkkkkkkkk.................",
         "................................",
         "................................",
         "....bbbbbbbbbbbbbbbbbbbbbbbb....",
         "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
         "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbggggggggggggggggggggbbb...",
         "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
         "...bbbbbbbbbbbbbbbbbbbbbbbbbb...",
         "....bbbbbbbbbbbbbbbbbbbbbbbb....",
         "................................",
     }},
    {"ellipses",
     {
         "................................",
         ".....kkkkk...........bbbbb......",
         "...kkrrrrrkk.......bbbbbbbbb....",
         "..krrrrrrrrrk.....bbbbbbbbbbb...",
         "..krrrrrrrrrk....bbbbbbbbbbbbb..",
         ".krrrrrrrrrrrk...bbbbbbbbbbbbb..",
         ".krrrrrrrrrrrk..bbbbbbbbbbbbbbb.",
         ".krrrrrrrrrrrk..bbbbbbbbbbbbbbb.",
         "..krrrrrrrrrk...bbbbbbbbbbbbbbb.",
         "..krrrrrrrrrk...bbbbbbbbbbbbbbb.",
         "...kkrrrrrkk.....bbbbbbbbbbbbb..",
         ".....kkkkk.......bbbbbbbbbbbbb..",
         "..................bbbbbbbbbbb...",
         "...................bbbbbbbbb....",
         ".....................bbbbb......",
         "................................",
         ".................bbbbbbbbb......",
         "....kkk........bbbbbbbbbbbbb....",
         "...krrrk.....bbbbbbbbbbbbbbbbb..",
         "..krrrrrk..bbbbbbbbgggggbbbbb...",
         "..krrrrrk..bbbbbbgggggggggbbbbb.",
         "..krrrrrk.bbbbbggggggggggggbbb..",
         "...krrrk..bbbggggggggggggggbbbb.",
         "....kkk...bbbbggggggggggggggbbb.",
         "..........bbbbggggggggggggggbbb.",
         "..........bbbggggggggggggggbbbb.",
         "..........bbbbbggggggggggggbbb..",
         "...........bbbbbbgggggggggbbbbb.",
         "...........bbbbbbbbgggggbbbbb...",
         ".............bbbbbbbbbbbbbbbbb..",
         "...............bbbbbbbbbbbbb....",
         ".................bbbbbbbbb......",
     }},
    {"round_rects",
     {
         "................................",
         "...kkkkkkkkkkkkkkkkkkkkkkkkkk...",
         "..krrrrrrrrrrrrrrrrrrrrrrrrrrk..",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         ".krrrrrrrrrrrrrrrrrrrrrrrrrrrrk.",
         "..krrrrrrrrrrrrrrrrrrrrrrrrrrk..",
         "...kkkkkkkkkkkkkkkkkkkkkkkkkk...",
         "................................",
         "................................",
         "....bbbbbbbbbbbb.......gggggg...",
         "...bbbbbbbbbbbbbb.....g......g..",
         "..bbbbbbbbbbbbbbbb....g......g..",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         ".bbbbbbbbbbbbbbbbbb..g........g.",
         "..bbbbbbbbbbbbbbbb....g......g..",
         "...bbbbbbbbbbbbbb.....g......g..",
         "....bbbbbbbbbbbb.......gggggg...",
         "................................",
     }},
    {"polygons",
     {
         "........k...............k.......",
         "........k...............k.......",
         ".......kbk.............kbk......",
         ".......kbk.............kbk......",
         ".......kbk.............kbk......",
         "......kbbbk...........kbbbk.....",
         ".kkkkkkkkkkkkkkk.kkkkkkkkkkkkkkk",
         "..kkbbk...kbbkk...kkbbkbbbkbbkk.",
         "....kk.....kk.......kkbbbbbkk...",
         ".....k.....k.........kbbbbbk....",
         ".....kkk.kkk.........kkkbkkk....",
         "....kbbbkbbbk.......kbbbkbbbk...",
         "....kbbk.kbbk.......kbbk.kbbk...",
         "....kkk...kkk.......kkk...kkk...",
         "...kk.......kk.....kk.......kk..",
         "...k.........k.....k.........k..",
         "................................",
         "................................",
         "................................",
         "...bbbbb..........b.............",
         "...bbbbbbbbbbb....bb............",
         "...bbbbbbbbbbb....bbb...........",
         "....bbbbbbbbb.....bbbb..........",
         "....bbbbbbbb......bbbbb.........",
         "....bbbbbbbb......bbbbbb........",
         ".....bbbbbb.......bbbbbbb.......",
         ".....bbbbb........bbbbbbbb......",
         ".....bbbb.........bbbbbbbbb.....",
         "......bbb.........bbbbbbbbbb....",
         "......bb..........bbbbbbbbbbb...",
         "......b.........................",
         "................................",
     }},
    {"cosmetic_lines",
     {
         "................................",
         "....................k...........",
         "...................k......k.....",
         ".......k...........k.....k......",
         ".......k...........k.....k......",
         "........k.........k.....k.......",
         ".........k........k....k........",
         ".........k........k...k.........",
         "..........k......k...k..........",
         "..........k......k...k..........",
         "...........k.....k..k...........",
         "............k....k.k............",
         "............k...k.k..........kk.",
         ".kk..........k..kk.......kkkk...",
         "...kkkkk......k.kk...kkkk.......",
         "........kkkkk.kkkkkkk...........",
         ".............kkkk...............",
         "............kk.k................",
         "..........kk..k.k...............",
         "........kk....k.k...............",
         "......kk.....k...k..............",
         "....kk.......k...k..............",
         "..kk.........k....k.............",
         "............k.....k.............",
         "............k......k............",
         "...........k.......k............",
         "...........k........k...........",
         "...........k........k...........",
         "..........k..........k..........",
         "..........k..........k..........",
         ".........k......................",
         "................................",
     }},
    {"dashed_lines",
     {
         "................................................",
         "................................................",
         ".kkkkkkkkkkkkkkkkkk......kkkkkkkkkkkkkkkkkk....k",
         "...............................................k",
         ".kkk...........................................k",
         "....kkkkk......................................k",
         ".........kkkkk.................................k",
         "..............kkkkk.............................",
         "................................................",
         ".........................kkk....................",
         "............................kkkkk...............",
         ".................................kkkkk..........",
         "......................................kk........",
         "................................................",
         ".kkk...kkk...kkk...kkk...kkk...kkk...kkk...kkk.k",
         "...............................................k",
         ".kkk...........................................k",
         ".......kk.......................................",
         ".........k...k..................................",
         "..............kk................................",
         "...................kkk..........................",
         ".........................kkk....................",
         "...............................kk...............",
         ".................................k...k..........",
         "......................................kk........",
         "................................................",
         ".kkkkkkkkk......kkk......kkkkkkkkk......kkk....k",
         "...............................................k",
         ".kkk...........................................k",
         "....kkkkk......................................k",
         ".........k.....................................k",
         "................kkk.............................",
         "................................................",
         ".........................kkk....................",
         "............................kkkkk...............",
         ".................................k..............",
         "................................................",
         "................................................",
         ".kkkkkkkkk...kkk...kkk...kkkkkkkkk...kkk...kkk.k",
         "...............................................k",
         ".kkk...........................................k",
         "....kkkkk......................................k",
         ".........k...k.................................k",
         "..............kk................................",
         "...................kkk..........................",
         ".........................kkk....................",
         "............................kkkkk...............",
         ".................................k...k..........",
     }},
    {"wide_pens",
     {
         "................................................",
         "..rrrrrrrrrrrrrrrrrrr.....rr....................",
         ".rrrrrrrrrrrrrrrrrrrrr...rrrr...................",
         ".rrrrrrrrrrrrrrrrrrrrr...rrrr...................",
         "..rrrrrrrrrrrrrrrrrrr....rrrr...................",
         ".........................rrrr.bbb...............",
         ".........................rrrrbbbbbb.............",
         "...bbbbb.................rrrrbbbbbbb............",
         "..bbbbbbbb...............rrrrbbbbbbbb...........",
         "..bbbbbbbbbb.............rrrrbbbbbbbbbb.........",
         "..bbbbbbbbbbbb...........rrrr..bbbbbbbbb........",
         "...bbbbbbbbbbbbb.........rrrr...bbbbbbbbb.......",
         ".....bbbbbbbbbbbbb.......rrrr....bbbbbbbbbb.....",
         ".......bbbbbbbbbbbbb.....rrrr......bbbbbbbbb....",
         ".........bbbbbbbbbbbb....rrrr.......bbbbbbbbb...",
         "...........bbbbbbbbbb.....rr.........bbbbbbbbb..",
         ".............bbbbbbbbb.................bbbbbbbb.",
         "...............bbbbbbb..................bbbbbbb.",
         ".................bbbbb...................bbbbbb.",
         "..................bbb........g.............bbb..",
         "............ggg............gggg.................",
         "..........gggggg..........gggg..............g...",
         ".........gggggggg........gggggg...........gggg..",
         "........gggggggggg......gggggg...........gggg...",
         ".......ggggg.gggggg....gggggg...........ggggg...",
         "......ggggg...gggggg..gggggg...........ggggg....",
         ".....ggggg.....gggggggggggg..........gggggg.....",
         "....ggggg.......gggggggggg..........gggggg......",
         "..gggggg.........gggggggg..........gggggg.......",
         "..ggggg...........gggggg..........ggggg.........",
         "...ggg..............ggg.........gggggg..........",
         ".......................rr.......ggggg...........",
         "....................rrrrrrrrr....ggg............",
         ".................rrrrrrrrrrrrrr.................",
         "..............rrrrrrrrrrrrrrrrrrr...............",
         "...........rrrrrrrrrrrrrrrrrrrrrrrr.............",
         "........rrrrrrrrrrrrrrrrrrrrrrrrrrrrrr..........",
         "....rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr........",
         "...rrrrrrrrrrrrrrrrrrr....rrrrrrrrrrrrrrrr......",
         "..rrrrrrrrrrrrrrrrr.........rrrrrrrrrrrrrrrr....",
         "..rrrrrrrrrrrrrr..............rrrrrrrrrrrrrr....",
         "...rrrrrrrrrr................rrrrrrrrrrrrrrrr...",
         "....rrrrrr..................rrrrrrrrrrrrrrrrr...",
         "...........................rrrrrrrrrrrrrrrrr....",
         "...........................rrrrrrrrrrrrrrrr.....",
         "............................rrrrrrrrrrrrrrr.....",
         ".............................rrrrrrrr...........",
         "................................................",
     }},
    {"curves",
     {
         "................................",
         ".k..............................",
         ".k..............................",
         "..k.............................",
         "..k.............................",
         "...k............................",
         "...k............................",
         "....k................kkkk.......",
         "....k.............kkk....kk.....",
         ".....k..........kk.........k....",
         "......k........k...........k....",
         ".......k.....kk.............k...",
         "........kkkkk................k..",
         ".............................k..",
         "...........kkkkkkkkkk...........",
         "........kkk..........kkk........",
         "......kbbbb..........bbbbk......",
         ".....bbrrrrbb......bbrrrrbb.....",
         "....brrrrrrb.........bbrrrrb....",
         "...kbrrrrrrb...........bbrrbk...",
         "..kbbrrrrrb..............bbrbk..",
         ".....bbbrrb................bbk..",
         "........bb...................k..",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
    {"hatches",
     {
         "................................",
         "............b.......b....g......",
         "............b.......b.....g.....",
         ".gggggggggg.b.......b......g....",
         "............b.......b.......g...",
         "............b.......bg.......g..",
         "............b.......b.g.......g.",
         "............b.......b..g........",
         "............b.......b...g.......",
         "............b.......b....g......",
         "............b.......b.....g.....",
         ".gggggggggg.b.......b......g....",
         "............b.......b.......g...",
         "............b.......bg.......g..",
         "............b.......b.g.......g.",
         "................................",
         ".......b....g.......g..bb.......",
         "......b.....g.......g.b..b....b.",
         ".....b......g.......gb....b..b..",
         "....b......gggggggggg......bb...",
         "...b........g.......g......bb...",
         "..b.......b.g.......gb....b..b..",
         ".b.......b..g.......g.b..b....b.",
         "........b...g.......g..bb.......",
         ".......b....g.......g..bb.......",
         "......b.....g.......g.b..b....b.",
         ".....b......g.......gb....b..b..",
         "....b......gggggggggg......bb...",
         "...b........g.......g......bb...",
         "..b.......b.g.......gb....b..b..",
         "................................",
         "................................",
     }},
    {"region_fills",
     {
         "................................",
         "......ggggg.....................",
         "....ggggggggg......bbb..........",
         "..ggggggggggggg....bbbbbb.......",
         "..ggggggggggggg....bbbbbbbbb....",
         ".ggggggggggggggg...bbbbbbbbbbbb.",
         ".ggggggggggggggg....bbbbbbbbbb..",
         ".ggggggggggggggg....bbbbbbbbb...",
         ".ggggggggggggggg....bbbbbbbb....",
         "..ggggggggggggg.....bbbbbbb.....",
         "..ggggggggggggg......bbbbb......",
         "....ggggggggg........bbbb.......",
         "......ggggg..........bbb........",
         ".....................bb.........",
         "................................",
         "................................",
         "..................ggggggggggg...",
         "..bbbbbbbbbb.....ggggggggggggg..",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bb......bb....ggggggggggggggg.",
         "..bbbbbbbbbb....ggggggggggggggg.",
         ".................ggggggggggggg..",
         "..................ggggggggggg...",
         "................................",
     }},
    {"text",
     {
         "................................",
         "................................",
         "................................",
         "..k.....k..k..k.................",
         "..k.....k.....k.................",
         "..k.....k.....k.................",
         "..k.....k..k..k.................",
         "..kkkkkkk..k..k.................",
         "..k.....k..k..k.................",
         "..k.....k..k..k.................",
         "..k.....k..k..k.................",
         "..k.....k..k..k.................",
         "..k.....k..k..k.................",
         "................................",
         "................................",
         "................................",
         "................................",
         "................................",
         ".bbbbbbb........................",
         "....b...........................",
         "....b...........................",
         "....b...........................",
         "....b....bbbbbb.................",
         "....b...........................",
         "....b...........................",
         "....b....bbbbbb.................",
         "....b...........................",
         "....b...........................",
         "................................",
         "................................",
         "................................",
         "................................",
     }},
};

TEST_F(GdiPixelsTest, ShapesLandOnTheWindowsGdiPixels)
{
    for (const Expected& e : kExpected) {
        // The pictures share one test, so the trace adds the picture's name to each failure raised
        // inside the loop body, including those from the helpers.
        SCOPED_TRACE(e.name);
        const gp::Picture& picture = picture_named(e.name);
        // A new canvas for each picture keeps the pixels of the one before out of the comparison,
        // and the sizes differ anyway: 32 for most pictures, 48 for dashed_lines and wide_pens.
        Canvas canvas(picture.size, picture.size);
        play_picture(picture, &canvas);
        // EXPECT and not ASSERT, so one wrong picture does not hide the results of those after it.
        EXPECT_TRUE(same_picture(canvas, e.rows));
    }
}

TEST_F(GdiPixelsTest, GrayDrawingKeepsGreyTextEdges)
{
    // Overrides the aliased mode from SetUp, and has to come before the picture is played.
    // TearDown sets Gray as well, so nothing needs undoing here.
    winplat::set_antialias(winplat::Antialias::Gray);
    Canvas canvas(gp::kSize, gp::kSize);
    play_picture(picture_named("text"), &canvas);
    int grey = 0;
    // Counts the pixels that are none of the five plain colours. The text is black and blue on
    // white, so these are the blended edges of the glyphs. The same picture played aliased must
    // have none at all, as its rows in kExpected contain only '.', 'k' and 'b'.
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            grey += letter_of(canvas.at(x, y)) == '?';
    // A loose lower bound: it shows that smoothing took place without fixing the exact shades or
    // their number.
    EXPECT_GT(grey, 10);
}

// A y-axis title under a mapping whose window has a negative height: escapement
// 2700 reads upward from the reference point, as a Windows GDI draws it.
TEST_F(GdiPixelsTest, EscapementUnderAFlippedMappingReadsUpward)
{
    // The size has to match the picture's entry in the table, because play_picture takes its
    // destination rectangle from there and not from the canvas.
    Canvas canvas(64, 64);
    play_picture(picture_named("flipped_escapement"), &canvas);
    // The reference's ink: x 21..27, y 36..53, all above the reference point
    // (19.2, 54.4). Glyph placement of turned text may differ by a pixel.
    RECT ink = canvas.ink();
    // The right and bottom edges lie one past the last inked pixel, which is why columns 21 to 27
    // are checked as 21 and 28, and rows 36 to 53 as 36 and 54. Text running the other way would
    // start near row 54 and go down, far outside the tolerance of 1.
    EXPECT_NEAR(ink.left, 21, 1);
    EXPECT_NEAR(ink.right, 28, 1);
    EXPECT_NEAR(ink.top, 36, 1);
    EXPECT_NEAR(ink.bottom, 54, 1);
}

// ALPHABLEND with AC_SRC_ALPHA from a 32-bit bit-field bitmap (masks for red,
// green and blue only): the fourth byte is the alpha, so fully transparent pixels
// leave the blue square under them.
TEST_F(GdiPixelsTest, PerPixelAlphaOfBitFieldsLeavesTransparentPixelsAlone)
{
    // The metafile is put together record by record, since the exact bitmap header and pixel bytes
    // matter here. The 1000 and 250 repeat the fixture's screen, 1000 pixels on 250 mm, so the
    // frame is again 64 pixels wide and is played without scaling.
    EmfBytes b(winplat::testing::EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 2);
    // The brush gets handle index 1, because index 0 of a metafile's handle table is reserved for
    // the metafile itself. The next record selects it by that index.
    b.record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, RGB(0, 0, 255), 0});
    b.record(EMR_SELECTOBJECT, {1});
    // Stock objects are not created by a record. The high bit marks the number as a stock object
    // instead of a table index.
    b.record(EMR_SELECTOBJECT, {ENHMETA_STOCK_OBJECT | NULL_PEN});
    // The box reaches past the 64-pixel canvas, so the blue covers it up to its last row and
    // column.
    b.record(EMR_RECTANGLE, {0, 0, 65, 65});
    // 2 x 2 top-down pixels: transparent, opaque red; half red (premultiplied), transparent.
    const uint32_t blend = 0x01FF0000;  // AC_SRC_OVER, constant alpha 255, AC_SRC_ALPHA
    // The offsets count from the start of the record. Its 8-byte head and the 25 values up to the
    // source size make 108 bytes, where the bitmap header begins. That header is 40 bytes plus
    // three 4-byte masks, 52 in all, so the pixels begin at 160 and take 4 * 4 = 16 bytes. Adding
    // or removing a value means working these out again. The height of -2 makes the first row of
    // pixels the top one.
    b.record(EMR_ALPHABLEND,
             {16, 16, 47, 47, 16, 16, 32, 32, blend, 0, 0, EmfBytes::f32(1), 0, 0, EmfBytes::f32(1), 0, 0, 0,
              DIB_RGB_COLORS, 108, 52, 160, 16, 2, 2,
              // BITMAPINFOHEADER, 32 bits, BI_BITFIELDS, and the three masks
              40, 2, uint32_t(-2), 0x00200001, BI_BITFIELDS, 16, 0, 0, 0, 0, 0x00FF0000, 0x0000FF00, 0x000000FF,
              0x00000000, 0xFFFF0000, 0x80800000, 0x00000000});
    // The end record has to be added before the bytes are taken, since a metafile without one is
    // not complete.
    HENHMETAFILE mf = from_bytes(b.eof().bytes());
    Canvas canvas(kPx, kPx);
    EXPECT_TRUE(play(canvas, mf));
    DeleteEnhMetaFile(mf);
    // The reference's pixels, corners of each quarter of the blended square.
    const struct {
        int x, y;
        COLORREF color;
    } probes[] = {
        {16, 16, RGB(0, 0, 255)},   {31, 31, RGB(0, 0, 255)},   {32, 16, RGB(255, 0, 0)},
        {47, 31, RGB(255, 0, 0)},   {16, 32, RGB(128, 0, 127)}, {31, 47, RGB(128, 0, 127)},
        {32, 32, RGB(0, 0, 255)},   {47, 47, RGB(0, 0, 255)},   {15, 15, RGB(0, 0, 255)},
    };
    for (const auto& p : probes)
        EXPECT_EQ(canvas.at(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
}

}  // namespace
}  // namespace winplat::gdi::testing
