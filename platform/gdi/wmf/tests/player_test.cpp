// The Windows metafile player on files of our own writers: each family of
// records against pixels a Windows GDI drew for the same files (taken with the
// reference renderer at 96 dpi, the picture's box onto an 80-pixel square), the
// object table, the enhanced form SetWinMetaFileBits makes, and the calls that
// load, copy and enumerate metafiles. Anti-aliased (the default) and aliased.
#include <cstring>
#include <iterator>
#include <string>

#include <winplat/output_dc.h>

#include "gdi/tests/gdi_fixture.h"
#include "gdi/wmf/tests/pictures.h"
#include "gdi/wmf/tests/wmf_bytes.h"
#include "tests/temp_dir.h"

namespace winplat::gdi::testing {
namespace {

using namespace winplat::testing::wmf_pictures;
using winplat::testing::WmfBytes;

HMETAFILE from_bytes(const std::vector<uint8_t>& bytes) { return SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()); }

// Plays a metafile as programs show a placeable file: its box onto the canvas.
BOOL play_boxed(const Canvas& canvas, HMETAFILE mf, int box = kBox)
{
    HDC dc = canvas.dc();
    int saved = SaveDC(dc);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, box, box, nullptr);
    SetViewportExtEx(dc, canvas.width(), canvas.height(), nullptr);
    BOOL played = PlayMetaFile(dc, mf);
    RestoreDC(dc, saved);
    return played;
}

struct Probe {
    int x, y;
    COLORREF color;
};

struct Expected {
    const char* picture;
    std::vector<Probe> probes;
};

// Pixels where the reference's 3 x 3 neighbourhood is one colour, so that a pixel
// of edge rounding does not decide. Left out, where ours differs: the bitmap
// pattern brush's square (the reference makes no brush of that record and keeps
// the DIB pattern; ours draws the bitmap's stripes as the format describes), the
// stretched device-dependent bitmap (the reference draws one pixel of it), and a
// pixel of a pie's pen where its radius meets its arc.
const Expected kReference[] = {
    {"figures", {{74, 10, RGB(255, 255, 255)}, {56, 31, RGB(255, 255, 255)}, {3, 44, RGB(255, 255, 255)}, {13, 14, RGB(0, 0, 255)}, {24, 25, RGB(0, 0, 255)}, {45, 20, RGB(0, 0, 255)}, {32, 20, RGB(0, 0, 255)}, {28, 9, RGB(0, 0, 255)}, {11, 56, RGB(0, 255, 0)}, {25, 49, RGB(0, 255, 0)}, {21, 41, RGB(0, 255, 0)}, {59, 54, RGB(0, 255, 0)}, {58, 46, RGB(0, 255, 0)}, {16, 38, RGB(0, 0, 0)}, {48, 66, RGB(0, 0, 0)}, {58, 67, RGB(0, 0, 0)}, {20, 77, RGB(0, 0, 0)}, {47, 41, RGB(0, 0, 0)}}},
    {"arcs", {{70, 22, RGB(255, 255, 255)}, {6, 25, RGB(255, 255, 255)}, {75, 30, RGB(255, 255, 255)}, {50, 18, RGB(255, 0, 0)}, {48, 69, RGB(255, 0, 0)}, {14, 63, RGB(255, 0, 0)}, {19, 68, RGB(255, 0, 0)}, {44, 63, RGB(255, 0, 0)}, {67, 31, RGB(0, 0, 255)}, {30, 67, RGB(0, 0, 255)}, {9, 47, RGB(0, 0, 255)}}},
    {"brushes", {{76, 6, RGB(255, 255, 255)}, {69, 34, RGB(255, 255, 255)}, {7, 1, RGB(255, 255, 255)}, {57, 10, RGB(0, 255, 0)}, {49, 18, RGB(0, 255, 0)}, {65, 33, RGB(0, 255, 0)}}},
    {"text", {{21, 1, RGB(255, 255, 255)}, {53, 61, RGB(255, 255, 255)}, {10, 68, RGB(255, 255, 255)}, {38, 22, RGB(0, 255, 0)}, {58, 34, RGB(0, 255, 0)}, {65, 25, RGB(0, 255, 0)}, {42, 30, RGB(0, 255, 0)}, {8, 27, RGB(0, 255, 0)}}},
    {"symbol", {{78, 48, RGB(255, 255, 255)}, {75, 61, RGB(255, 255, 255)}, {63, 40, RGB(255, 255, 255)}}},
    {"mapping", {{78, 14, RGB(255, 255, 255)}, {60, 66, RGB(255, 255, 255)}, {47, 19, RGB(255, 255, 255)}, {26, 44, RGB(255, 0, 0)}, {45, 50, RGB(255, 0, 0)}, {28, 22, RGB(255, 0, 0)}, {39, 45, RGB(255, 0, 0)}, {13, 18, RGB(255, 0, 0)}}},
    {"clipping", {{60, 78, RGB(255, 255, 255)}, {50, 21, RGB(255, 255, 255)}, {77, 61, RGB(255, 255, 255)}, {29, 37, RGB(0, 0, 255)}, {22, 31, RGB(0, 0, 255)}, {35, 15, RGB(0, 0, 255)}, {37, 35, RGB(0, 0, 255)}, {25, 15, RGB(0, 0, 255)}, {65, 69, RGB(0, 0, 0)}, {54, 68, RGB(0, 0, 0)}, {60, 52, RGB(0, 0, 0)}, {54, 48, RGB(0, 0, 0)}, {67, 55, RGB(0, 0, 0)}}},
    {"regions", {{56, 1, RGB(255, 255, 255)}, {41, 43, RGB(255, 255, 255)}, {42, 69, RGB(255, 255, 255)}, {13, 10, RGB(255, 0, 0)}, {22, 32, RGB(255, 0, 0)}, {20, 5, RGB(255, 0, 0)}, {38, 11, RGB(255, 0, 0)}, {38, 25, RGB(255, 0, 0)}, {63, 30, RGB(255, 255, 0)}, {54, 16, RGB(255, 255, 0)}, {54, 35, RGB(255, 255, 0)}, {52, 27, RGB(255, 255, 0)}, {68, 38, RGB(255, 255, 0)}}},
    {"blits", {{16, 77, RGB(255, 255, 255)}, {9, 67, RGB(255, 255, 255)}, {66, 78, RGB(255, 255, 255)}, {69, 13, RGB(0, 255, 0)}, {31, 46, RGB(0, 255, 0)}, {6, 47, RGB(0, 255, 0)}, {54, 10, RGB(0, 255, 0)}, {34, 34, RGB(0, 255, 0)}, {49, 15, RGB(0, 0, 0)}, {31, 26, RGB(0, 0, 0)}, {13, 36, RGB(0, 0, 0)}, {68, 7, RGB(0, 0, 0)}, {46, 45, RGB(0, 0, 0)}, {7, 25, RGB(255, 0, 0)}, {61, 17, RGB(255, 0, 0)}, {25, 37, RGB(255, 0, 0)}, {43, 8, RGB(255, 0, 0)}, {8, 35, RGB(0, 0, 255)}, {61, 10, RGB(0, 0, 255)}, {45, 17, RGB(0, 0, 255)}, {23, 29, RGB(0, 0, 255)}, {57, 5, RGB(0, 0, 255)}, {24, 52, RGB(255, 0, 255)}, {13, 53, RGB(255, 0, 255)}, {18, 49, RGB(255, 0, 255)}}},
    {"pixels", {{74, 31, RGB(255, 255, 255)}, {18, 32, RGB(255, 255, 255)}, {7, 74, RGB(255, 255, 255)}, {44, 43, RGB(0, 255, 0)}, {45, 60, RGB(0, 255, 0)}, {36, 56, RGB(0, 255, 0)}, {64, 43, RGB(0, 255, 0)}, {60, 59, RGB(0, 255, 0)}, {41, 29, RGB(0, 0, 255)}, {48, 69, RGB(0, 0, 255)}, {69, 30, RGB(0, 0, 255)}, {67, 68, RGB(0, 0, 255)}, {30, 31, RGB(0, 0, 255)}, {20, 49, RGB(255, 255, 0)}, {47, 31, RGB(255, 255, 0)}, {9, 50, RGB(255, 255, 0)}, {69, 57, RGB(255, 255, 0)}, {74, 50, RGB(255, 255, 0)}, {39, 50, RGB(0, 255, 255)}, {53, 50, RGB(0, 255, 255)}, {30, 49, RGB(0, 0, 0)}, {40, 20, RGB(0, 0, 0)}, {74, 64, RGB(0, 0, 0)}, {44, 25, RGB(0, 0, 0)}, {77, 70, RGB(0, 0, 0)}, {59, 45, RGB(255, 0, 255)}, {54, 40, RGB(255, 0, 255)}, {51, 34, RGB(255, 0, 255)}, {65, 55, RGB(255, 0, 255)}, {63, 51, RGB(255, 0, 0)}}},
    {"recorded", {{76, 76, RGB(255, 255, 255)}, {21, 45, RGB(255, 255, 255)}, {63, 51, RGB(255, 255, 255)}, {15, 8, RGB(255, 0, 0)}, {14, 18, RGB(255, 0, 0)}, {35, 10, RGB(255, 0, 0)}, {68, 21, RGB(255, 0, 0)}, {60, 10, RGB(255, 0, 0)}, {38, 42, RGB(0, 0, 255)}, {6, 74, RGB(0, 0, 255)}}},
};

// Aliased, as a Windows GDI draws: pixels along the figures' edges, which a pixel
// of rounding decides, where the reference's neighbours differ. In this mode the
// figures, mapping, clipping, pixels and recorded pictures are the reference's
// pixel for pixel.
const Expected kAliasedReference[] = {
    {"figures", {{70, 24, RGB(0, 0, 255)}, {62, 39, RGB(0, 0, 0)}, {46, 44, RGB(255, 255, 255)}, {31, 56, RGB(0, 255, 0)}, {60, 57, RGB(0, 255, 0)}, {35, 61, RGB(255, 255, 255)}, {40, 66, RGB(255, 255, 255)}, {53, 70, RGB(0, 0, 0)}, {32, 75, RGB(0, 0, 0)}, {18, 78, RGB(0, 0, 0)}}},
    {"arcs", {{23, 4, RGB(0, 0, 255)}, {45, 13, RGB(0, 0, 255)}, {31, 15, RGB(255, 255, 255)}, {56, 35, RGB(255, 255, 255)}, {8, 48, RGB(0, 0, 255)}, {47, 60, RGB(255, 0, 0)}, {43, 63, RGB(255, 0, 0)}, {29, 67, RGB(0, 0, 255)}, {14, 73, RGB(0, 0, 255)}, {22, 74, RGB(0, 0, 255)}}},
    {"brushes", {{3, 6, RGB(255, 255, 255)}, {52, 8, RGB(255, 255, 255)}, {9, 19, RGB(255, 0, 0)}, {18, 20, RGB(255, 255, 255)}, {35, 25, RGB(255, 255, 255)}, {28, 27, RGB(255, 0, 0)}, {11, 32, RGB(255, 255, 255)}, {15, 35, RGB(255, 0, 0)}, {6, 36, RGB(255, 255, 255)}, {60, 41, RGB(255, 255, 255)}}},
    {"text", {{23, 7, RGB(0, 0, 255)}, {10, 11, RGB(255, 255, 255)}, {33, 12, RGB(255, 255, 255)}, {52, 20, RGB(0, 255, 0)}, {14, 24, RGB(0, 255, 0)}, {10, 27, RGB(0, 0, 255)}, {38, 39, RGB(255, 255, 255)}, {4, 45, RGB(255, 255, 255)}, {31, 47, RGB(255, 0, 0)}, {34, 67, RGB(255, 255, 255)}}},
    {"symbol", {{24, 12, RGB(255, 255, 255)}, {28, 16, RGB(255, 255, 255)}, {7, 18, RGB(255, 255, 255)}, {46, 20, RGB(255, 255, 255)}, {16, 21, RGB(255, 255, 255)}, {48, 27, RGB(255, 255, 255)}, {16, 29, RGB(255, 255, 255)}, {47, 38, RGB(255, 255, 255)}, {27, 48, RGB(255, 255, 255)}, {41, 56, RGB(255, 255, 255)}}},
    {"mapping", {{10, 4, RGB(0, 0, 255)}, {39, 17, RGB(0, 0, 255)}, {42, 25, RGB(255, 0, 0)}, {57, 25, RGB(255, 0, 0)}, {23, 28, RGB(255, 0, 0)}, {3, 36, RGB(255, 255, 255)}, {14, 39, RGB(0, 0, 255)}, {44, 40, RGB(255, 0, 0)}, {24, 44, RGB(0, 0, 255)}, {60, 55, RGB(255, 255, 255)}}},
    {"clipping", {{14, 9, RGB(255, 255, 255)}, {39, 17, RGB(0, 0, 255)}, {19, 20, RGB(0, 0, 255)}, {27, 20, RGB(255, 255, 255)}, {22, 29, RGB(255, 255, 255)}, {18, 39, RGB(0, 0, 255)}, {24, 40, RGB(255, 255, 255)}, {10, 71, RGB(255, 255, 255)}, {53, 76, RGB(255, 255, 255)}, {9, 78, RGB(255, 255, 255)}}},
    {"regions", {{14, 1, RGB(0, 0, 0)}, {39, 8, RGB(255, 0, 0)}, {42, 14, RGB(255, 0, 0)}, {59, 18, RGB(255, 255, 0)}, {43, 22, RGB(255, 0, 0)}, {41, 31, RGB(255, 255, 255)}, {69, 31, RGB(255, 255, 0)}, {20, 38, RGB(255, 0, 0)}, {45, 38, RGB(255, 255, 0)}, {63, 39, RGB(255, 255, 0)}}},
    {"blits", {{49, 3, RGB(255, 255, 255)}, {55, 10, RGB(0, 255, 0)}, {69, 11, RGB(0, 0, 0)}, {40, 18, RGB(0, 0, 255)}, {22, 31, RGB(0, 0, 255)}, {3, 33, RGB(255, 255, 255)}, {11, 40, RGB(255, 255, 255)}, {21, 40, RGB(255, 255, 255)}, {19, 55, RGB(255, 0, 255)}, {32, 55, RGB(0, 255, 0)}}},
    {"pixels", {{15, 11, RGB(255, 255, 255)}, {39, 19, RGB(0, 0, 0)}, {50, 28, RGB(0, 0, 255)}, {49, 35, RGB(255, 0, 255)}, {27, 36, RGB(255, 255, 255)}, {33, 46, RGB(0, 255, 0)}, {62, 47, RGB(255, 0, 255)}, {9, 49, RGB(255, 255, 0)}, {63, 53, RGB(255, 0, 255)}, {72, 70, RGB(255, 255, 255)}}},
    {"recorded", {{54, 5, RGB(0, 0, 255)}, {72, 38, RGB(255, 255, 255)}, {29, 47, RGB(255, 255, 255)}, {74, 54, RGB(0, 0, 255)}, {63, 57, RGB(0, 0, 0)}, {18, 62, RGB(0, 0, 255)}, {44, 66, RGB(0, 0, 255)}, {7, 74, RGB(0, 0, 255)}, {28, 74, RGB(255, 0, 0)}, {49, 76, RGB(255, 255, 255)}}},
};

void expect_reference(const Expected* table, size_t count)
{
    for (size_t k = 0; k < count; ++k) {
        const Expected& e = table[k];
        SCOPED_TRACE(e.picture);
        const Picture* picture = nullptr;
        for (size_t i = 0; i < kCount; ++i)
            if (std::strcmp(kAll[i].name, e.picture) == 0)
                picture = &kAll[i];
        ASSERT_NE(picture, nullptr);
        HMETAFILE mf = from_bytes(picture->bytes());
        ASSERT_NE(mf, nullptr);
        Canvas canvas(kBox, kBox);
        EXPECT_TRUE(play_boxed(canvas, mf));
        for (const Probe& p : e.probes)
            EXPECT_EQ(canvas.at(p.x, p.y), p.color) << "at " << p.x << ", " << p.y;
        DeleteMetaFile(mf);
    }
}

TEST_F(GdiTest, EachFamilyOfRecordsPlaysToThePixelsOfAWindowsGdi)
{
    expect_reference(kReference, std::size(kReference));
}

TEST_F(GdiTest, AliasedEachFamilyOfRecordsPlaysToTheEdgePixelsOfAWindowsGdi)
{
    winplat::set_antialias(winplat::Antialias::None);
    expect_reference(kAliasedReference, std::size(kAliasedReference));
    expect_reference(kReference, std::size(kReference));
    winplat::set_antialias(winplat::Antialias::Gray);
}

TEST_F(GdiTest, TheBitmapPatternBrushAndTheDeviceBitmapDrawTheirBits)
{
    Canvas canvas(kBox, kBox), blits(kBox, kBox);
    for (size_t i = 0; i < kCount; ++i) {
        bool brushes = std::strcmp(kAll[i].name, "brushes") == 0;
        if (!brushes && std::strcmp(kAll[i].name, "blits") != 0)
            continue;
        HMETAFILE mf = from_bytes(kAll[i].bytes());
        EXPECT_TRUE(play_boxed(brushes ? canvas : blits, mf));
        DeleteMetaFile(mf);
    }
    // Stripes of the monochrome pattern: set bits in the background colour (red),
    // clear ones in the text colour (blue), a row each.
    EXPECT_EQ(canvas.at(60, 48), kRed);
    EXPECT_EQ(canvas.at(60, 49), kBlue);
    // The 8 x 8 diagonal stretched to 32 x 32 over the blits: black 4-pixel steps.
    EXPECT_EQ(blits.at(45, 45), kBlack);
    EXPECT_EQ(blits.at(49, 49), kBlack);
    EXPECT_EQ(blits.at(53, 45), kWhite);
}

TEST_F(GdiTest, RecordingDcKeepsWhatTheCallsDraw)
{
    for (size_t i = 0; i < kCount; ++i) {
        if (std::strcmp(kAll[i].name, "recorded") != 0)
            continue;
        std::vector<uint8_t> bytes = kAll[i].bytes();
        HMETAFILE mf = from_bytes(bytes);
        ASSERT_NE(mf, nullptr);
        Canvas canvas(kBox, kBox);
        EXPECT_TRUE(play_boxed(canvas, mf));
        EXPECT_EQ(canvas.at(20, 15), kRed);   // the rectangle's fill
        EXPECT_EQ(canvas.at(4, 10), kBlue);   // its two-pixel pen
        EXPECT_EQ(canvas.at(30, 60), kRed);   // the triangle
        EXPECT_EQ(canvas.at(70, 45), kWhite); // inside the round rectangle: the null brush
        EXPECT_EQ(canvas.at(44, 58), kBlue);  // and its pen
        DeleteMetaFile(mf);
    }
}

// Every creation takes the lowest free slot; DELETEOBJECT frees one.
int CALLBACK note_slots(HDC, HANDLETABLE* table, METARECORD* rec, int objects, LPARAM data)
{
    auto* seen = reinterpret_cast<std::string*>(data);
    // The table as it stood before this record: a letter per slot.
    std::string row;
    for (int i = 0; i < objects; ++i)
        row += table->objectHandle[i] ? '#' : '.';
    *seen += row + (rec->rdFunction == META_DELETEOBJECT ? "d " : " ");
    return 1;
}

TEST_F(GdiTest, ObjectsTakeTheLowestFreeSlot)
{
    WmfBytes w(3);
    auto pen = [&] { w.record(META_CREATEPENINDIRECT, {PS_SOLID, 1, 0, 0, 0}); };
    pen();
    pen();
    w.record(META_DELETEOBJECT, {0});
    pen();  // slot 0 again
    pen();  // slot 2
    Canvas canvas(16, 16);
    HMETAFILE mf = from_bytes(w.eof().bytes());
    // Slots are filled by playback; the callback replays each record itself.
    std::string seen;
    struct Play {
        static int CALLBACK record(HDC dc, HANDLETABLE* table, METARECORD* rec, int objects, LPARAM data)
        {
            note_slots(dc, table, rec, objects, data);
            return PlayMetaFileRecord(dc, table, rec, UINT(objects));
        }
    };
    EXPECT_TRUE(EnumMetaFile(canvas.dc(), mf, Play::record, LPARAM(&seen)));
    EXPECT_EQ(seen, "... #.. ##.d .#. ##. ");
    DeleteMetaFile(mf);
}

// Pixels of a whose colour no pixel of b within one pixel has, and the other way
// round: what differs beyond an edge's pixel.
int differences_beyond_edges(const Canvas& a, const Canvas& b)
{
    auto has_close = [](const Canvas& in, int x, int y, COLORREF c) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                int nx = x + dx, ny = y + dy;
                if (nx >= 0 && ny >= 0 && nx < in.width() && ny < in.height() && in.at(nx, ny) == c)
                    return true;
            }
        return false;
    };
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += !has_close(b, x, y, a.at(x, y)) || !has_close(a, x, y, b.at(x, y));
    return n;
}

// A Windows metafile has no curve record: the recording DC writes a Bézier as the
// polyline of its flattening, so the curve plays as drawn, not left out.
TEST_F(GdiTest, RecordedBezierCurvesPlayAsDrawn)
{
    const POINT curve[] = {{4, 70}, {10, -20}, {40, 110}, {50, 30}, {58, -10}, {70, 60}, {76, 8}};
    auto draw = [&](HDC dc) {
        HPEN pen = CreatePen(PS_SOLID, 1, kBlue);
        HGDIOBJ old = SelectObject(dc, pen);
        PolyBezier(dc, curve, 7);
        SelectObject(dc, old);
        DeleteObject(pen);
    };
    Canvas direct(kBox, kBox);
    draw(direct.dc());
    HDC recording = CreateMetaFileA(nullptr);
    ASSERT_NE(recording, nullptr);
    draw(recording);
    HMETAFILE mf = CloseMetaFile(recording);
    ASSERT_NE(mf, nullptr);
    Canvas played(kBox, kBox);
    EXPECT_TRUE(play_boxed(played, mf));
    DeleteMetaFile(mf);

    int drawn = 0;
    for (int y = 0; y < kBox; ++y)
        for (int x = 0; x < kBox; ++x)
            drawn += played.at(x, y) == kBlue;
    EXPECT_GT(drawn, 100);  // the curve is there: about 140 pixels
    EXPECT_EQ(differences_beyond_edges(direct, played), 0);
}

// The enhanced form plays as the file itself, but for the edges that the
// enhanced player draws in (right and bottom edges of rectangles and ellipses,
// one pixel), as a Windows GDI plays both, and for what the enhanced player
// draws in the advanced graphics mode a pixel apart: wide diagonal pens, the
// last row of a rectangle without a pen. A Windows GDI's own two plays of these
// files differ by up to a fifth of the pixels (brushes) beyond edges.
TEST_F(GdiTest, SetWinMetaFileBitsPlaysAsTheMetafileItself)
{
    for (size_t i = 0; i < kCount; ++i) {
        SCOPED_TRACE(kAll[i].name);
        std::vector<uint8_t> bytes = kAll[i].bytes();
        HMETAFILE mf = from_bytes(bytes);
        Canvas direct(kBox, kBox);
        play_boxed(direct, mf);
        DeleteMetaFile(mf);
        // 80 units at 96 per inch: 2117 hundredths of a millimetre.
        METAFILEPICT pict{MM_ANISOTROPIC, 2117, 2117, 0};
        HENHMETAFILE emf = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), direct.dc(), &pict);
        ASSERT_NE(emf, nullptr);
        ENHMETAHEADER h{};
        GetEnhMetaFileHeader(emf, sizeof h, &h);
        EXPECT_EQ(h.rclFrame.right - h.rclFrame.left, 2117);
        Canvas converted(kBox, kBox);
        RECT dest{0, 0, kBox, kBox};
        PlayEnhMetaFile(converted.dc(), emf, &dest);
        EXPECT_LE(differences_beyond_edges(direct, converted), kBox * kBox / 100);
        DeleteEnhMetaFile(emf);
    }
}

}  // namespace
}  // namespace winplat::gdi::testing
