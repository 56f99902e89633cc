// Damaged metafiles: headers that do not load, records that end playback, and
// records whose contents do not fit, which are skipped. Every case draws a red
// square first, which must survive what follows.
#include "gdi/emf/tests/emf_fixture.h"
#include "tests/emf/emf_bytes.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::EmfBytes;

constexpr COLORREF kRed = RGB(255, 0, 0);
// Set in an object index, this bit names a stock object, which takes no slot in the metafile's
// handle table.
constexpr uint32_t kStock = ENHMETA_STOCK_OBJECT;

// A red square 0..32 without a pen, in reference pixels (1:1 on the canvas).
EmfBytes red_square()
{
    EmfBytes b(winplat::testing::EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 2);
    b.record(EMR_CREATEBRUSHINDIRECT, emr::CreateBrushIndirect{1, BS_SOLID, kRed, 0});
    b.record(EMR_SELECTOBJECT, emr::Object{1});
    b.record(EMR_SELECTOBJECT, emr::Object{kStock | NULL_PEN});
    b.record(EMR_RECTANGLE, emr::Rect{0, 0, 32, 32});
    return b;
}

// The square, then a STRETCHDIBITS of a 2 x 2 8-bit DIB (info 48 bytes at 80, bits 8
// bytes at 128 when intact) with the offsets, sizes and dimensions given.
EmfBytes stretch_dibits(uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits, uint32_t cb_bits, uint32_t width = 2,
                        uint32_t height = 2)
{
    emr::StretchDibits v;
    v.dest = emr::Point{40, 40};
    v.src_ext = emr::Size{2, 2};
    v.dib = emr::Dib{off_bmi, cb_bmi, off_bits, cb_bits};
    v.usage = DIB_RGB_COLORS;
    v.rop = SRCCOPY;
    v.dest_ext = emr::Size{8, 8};
    ByteWriter dib;
    // BITMAPINFOHEADER: 8 bits, one plane, two colours
    for (uint32_t w : {40u, width, height, 0x00080001u, uint32_t(BI_RGB), 0u, 0u, 0u, 2u, 0u, 0x00FF0000u,
                       0x0000FF00u})
        dib.u32(w);
    // two rows of indexes 0, 1
    dib.u32(0x00000100);
    dib.u32(0x00000100);
    return red_square().record(EMR_STRETCHDIBITS, v, dib.data());
}

// The square, then a BITBLT of 2 x 2 pixels whose record ends after its fields.
EmfBytes bitblt(uint32_t rop, uint32_t off_bmi, uint32_t cb_bmi, uint32_t off_bits, uint32_t cb_bits)
{
    emr::BitBlt v;
    v.dest = emr::Point{40, 40};
    v.dest_ext = emr::Size{2, 2};
    v.op = rop;
    v.source.usage = DIB_RGB_COLORS;
    v.source.dib = emr::Dib{off_bmi, cb_bmi, off_bits, cb_bits};
    return red_square().record(EMR_BITBLT, v);
}

// The square, then a MASKBLT of 2 x 2 pixels without a source bitmap and with the mask given.
EmfBytes mask_blt(const emr::BlitMask& mask)
{
    emr::MaskBlt v;
    v.blt.dest = emr::Point{40, 40};
    v.blt.dest_ext = emr::Size{2, 2};
    v.blt.op = SRCCOPY;
    v.blt.source.usage = DIB_RGB_COLORS;
    v.mask = mask;
    return red_square().record(EMR_MASKBLT, v);
}

// What playing returns, TRUE or FALSE. In both cases the file itself must load.
enum class Outcome { Plays, PlaysFalse };

struct DamageCase {
    const char* name;
    std::vector<uint8_t> bytes;
    Outcome outcome;
    // It is false for the file whose header claims 120 bytes. Even after the smallest header, 88
    // bytes, the brush record ends at 112 and the two selections at 136, so the rectangle lies
    // beyond the claim and is not drawn.
    bool square = true;  // whether the red square before the damage is drawn
};

std::vector<DamageCase> cases()
{
    const uint32_t big = 0x40000000;
    return {
        {"intact", red_square().eof().bytes(), Outcome::Plays},
        {"no end-of-file record", red_square().bytes(), Outcome::Plays},
        {"a record cut off by the end", red_square().raw({EMR_LINETO, 0, 0, 0, 16, 0}).bytes(), Outcome::PlaysFalse},
        {"a record of size 0", red_square().record_sized(EMR_LINETO, 0, {1, 2}).eof().bytes(), Outcome::PlaysFalse},
        {"a size not a multiple of 4", red_square().record_sized(EMR_LINETO, 14, {1, 2}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a size shorter than the record header", red_square().record_sized(EMR_LINETO, 4, {1, 2}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a size past the end", red_square().record_sized(EMR_LINETO, 4000, {1, 2}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a record shorter than its fields", red_square().record(EMR_LINETO, {1}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a point count past the record", red_square().record(EMR_POLYLINE16, {0, 0, 0, 0, 3, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a point count that overflows", red_square().record(EMR_POLYLINE, {0, 0, 0, 0, big, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"polyline counts beyond the point total",
         red_square().record(EMR_POLYPOLYLINE16, {0, 0, 0, 0, 2, 2, 2, 0xFFFFFFFE, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a polygon count that overflows",
         red_square().record(EMR_POLYPOLYLINE, {0, 0, 0, 0, big, big, 0}).eof().bytes(), Outcome::PlaysFalse},
        {"text outside its record",
         red_square()
             .record(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 5, 5, 4, 500, 0, 0, 0, 0, 0, 0, 0})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"text advances outside the record",
         red_square()
             .record(EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 5, 5, 4, 76, 0, 0, 0, 0, 0, 900, 0x41414141})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"advances in x, y pairs",
         red_square()
             .record(EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 5, 5, 1, 76, 0x2000, 0, 0, 0, 0, 80, 0x41, 9, 0})
             .eof()
             .bytes(),
         Outcome::Plays},
        {"advance pairs past the record",
         red_square()
             .record(EMR_EXTTEXTOUTA, {0, 0, 0, 0, 1, 0, 0, 5, 5, 1, 76, 0x2000, 0, 0, 0, 0, 80, 0x41, 9})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"small text whose characters run past the record",
         red_square()
             .record(EMR_SMALLTEXTOUT,
                     emr::SmallTextOut{{5, 5}, 100, emr::kSmallNoRect | emr::kSmallChars, 0, 0, 0}, {'A', 'B', 'C', 'D'})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"small text whose rectangle is cut off",
         red_square().record(EMR_SMALLTEXTOUT, emr::SmallTextOut{{5, 5}, 0, ETO_OPAQUE, 0, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"poly text counting more strings than it holds",
         red_square().record(EMR_POLYTEXTOUTW, emr::PolyTextOut{{}, 0, 0, 0, 5}).eof().bytes(), Outcome::PlaysFalse},
        {"a character count that overflows",
         red_square()
             .record(EMR_EXTTEXTOUTW, {0, 0, 0, 0, 1, 0, 0, 5, 5, 0x80000001, 76, 0, 0, 0, 0, 0, 0, 0})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"a polygon count past the total",
         red_square().record(EMR_POLYPOLYGON16, {0, 0, 0, 0, 1, 2, 3, 0, 0}).eof().bytes(), Outcome::PlaysFalse},
        {"point types past the record",
         red_square().record(EMR_POLYDRAW16, {0, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0x02020206}).eof().bytes(), Outcome::PlaysFalse},
        {"a clip region larger than its record",
         red_square().record(EMR_EXTSELECTCLIPRGN, {0x1000, RGN_COPY, 32, 1, 1, 16, 0, 0, 9, 9}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a region that counts more rectangles than it holds",
         red_square().record(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 0x10000000, 16, 0, 0, 9, 9, 0, 0, 9, 9}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a region fill with a brush index out of range",
         red_square().record(EMR_FILLRGN, {0, 0, 9, 9, 48, 5, 32, 1, 1, 16, 0, 0, 9, 9, 0, 0, 9, 9}).eof().bytes(),
         Outcome::PlaysFalse},
        {"selecting an object index out of range", red_square().record(EMR_SELECTOBJECT, {7}).eof().bytes(),
         Outcome::PlaysFalse},
        {"creating into index 0", red_square().record(EMR_CREATEPEN, {0, 0, 1, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"creating past the handle count", red_square().record(EMR_CREATEPEN, {2, 0, 1, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"deleting an empty slot", red_square().record(EMR_DELETEOBJECT, {1}).record(EMR_DELETEOBJECT, {1}).eof().bytes(),
         Outcome::PlaysFalse},
        {"restoring more levels than saved", red_square().record(EMR_SAVEDC, {}).record(EMR_RESTOREDC, {uint32_t(-2)}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a zero scale denominator",
         red_square().record(EMR_SETMAPMODE, {MM_ANISOTROPIC}).record(EMR_SCALEWINDOWEXTEX, {1, 0, 1, 1}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a world transform that is not finite",
         red_square().record(EMR_SETWORLDTRANSFORM, {EmfBytes::f32(1), 0, 0, 0x7FC00000, 0, 0}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a DIB inside its record", stretch_dibits(80, 48, 128, 8).eof().bytes(), Outcome::Plays},
        {"DIB bits past the record", stretch_dibits(80, 48, 128, 800).eof().bytes(), Outcome::PlaysFalse},
        {"a bits offset past the record", stretch_dibits(80, 48, 4000, 8).eof().bytes(), Outcome::PlaysFalse},
        {"an info offset that overflows", stretch_dibits(0xFFFFFFF0, 48, 128, 8).eof().bytes(),
         Outcome::PlaysFalse},
        {"bits shorter than the header needs", stretch_dibits(80, 48, 128, 4).eof().bytes(), Outcome::PlaysFalse},
        {"a colour table past the info size", stretch_dibits(80, 40, 128, 8).eof().bytes(), Outcome::PlaysFalse},
        {"DIB dimensions whose size overflows", stretch_dibits(80, 48, 128, 8, 0x7FFFFFFF, 0x7FFFFFFF).eof().bytes(),
         Outcome::PlaysFalse},
        {"a negative DIB width", stretch_dibits(80, 48, 128, 8, uint32_t(-2), 2).eof().bytes(), Outcome::PlaysFalse},
        {"a blit's bitmap outside its record", bitblt(SRCCOPY, 100, 48, 148, 8).eof().bytes(), Outcome::PlaysFalse},
        {"a blit without a bitmap fills with the brush", bitblt(PATCOPY, 0, 0, 0, 0).eof().bytes(), Outcome::Plays},
        {"a mask blit's mask outside its record",
         mask_blt(emr::BlitMask{{}, DIB_RGB_COLORS, emr::Dib{128, 48, 176, 8}}).eof().bytes(),
         Outcome::PlaysFalse},
        {"a pattern brush's bits past the record",
         red_square()
             .record(EMR_CREATEDIBPATTERNBRUSHPT, emr::CreateDibBrush{1, DIB_RGB_COLORS, emr::Dib{32, 48, 80, 8}})
             .eof()
             .bytes(),
         Outcome::PlaysFalse},
        {"a palette created, selected and realized",
         red_square()
             .record(EMR_CREATEPALETTE, emr::CreatePalette{1, 0x0300, 1}, {0x00, 0x00, 0xFF, 0x00})
             .record(EMR_SELECTPALETTE, emr::Object{1})
             .record(EMR_REALIZEPALETTE, {})
             .record(EMR_SELECTPALETTE, emr::Object{kStock | DEFAULT_PALETTE})
             .eof()
             .bytes(),
         Outcome::Plays},
        {"a palette counting more entries than it holds",
         red_square().record(EMR_CREATEPALETTE, {1, 0x0300 | (100u << 16), 0x00FF0000}).eof().bytes(),
         Outcome::PlaysFalse},
        // Found by the fuzzer: the turned ellipse's centre and radii once summed the
        // box's edges as ints.
        {"a turned ellipse whose edges sum past the int range",
         red_square()
             .record(EMR_SETWORLDTRANSFORM, {EmfBytes::f32(0.6f), EmfBytes::f32(0.8f), EmfBytes::f32(-0.8f),
                                             EmfBytes::f32(0.6f), 0, 0})
             .record(EMR_ELLIPSE, {1112747375, uint32_t(-1162167622), 1262896152, uint32_t(-1162167622)})
             .eof()
             .bytes(),
         Outcome::Plays},
        {"a header claiming more bytes than there are", red_square().eof().bytes(100000), Outcome::Plays},
        // Nothing past the header's own claim is read.
        {"a header claiming fewer bytes than its records", red_square().eof().bytes(120), Outcome::PlaysFalse,
         false},
    };
}

TEST_F(EmfTest, DamagedRecordsKeepWhatWasDrawn)
{
    for (const DamageCase& c : cases()) {
        SCOPED_TRACE(c.name);
        // Loading must succeed although the records are damaged: they are judged when they are
        // played, not when the bits are taken in.
        HENHMETAFILE mf = from_bytes(c.bytes);
        ASSERT_NE(mf, nullptr);
        Canvas canvas(kPx, kPx);
        // A FALSE result does not undo earlier drawing, which is why the result and the pixel are
        // checked separately.
        EXPECT_EQ(play(canvas, mf), c.outcome == Outcome::Plays);
        EXPECT_EQ(canvas.at(31, 31), c.square ? kRed : kWhite);
        DeleteEnhMetaFile(mf);
    }
}

TEST_F(EmfTest, HeadersThatDoNotLoad)
{
    std::vector<uint8_t> good = red_square().eof().bytes();
    // Returns a copy of the good file with the four bytes at the given offset replaced, so that
    // each entry differs from a loadable file in one field. The offset must leave room for four
    // bytes, since nothing here checks it.
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> b = good;
        // The lowest byte goes first, as metafiles store their numbers: 0x12345678 at offset 40
        // becomes 78 56 34 12, in place of the signature.
        for (int i = 0; i < 4; ++i)
            b[at + i] = uint8_t(v >> (8 * i));
        return b;
    };
    const struct {
        const char* name;
        // Offset 0 holds the type of the first record, 4 its size and 40 the signature. The base
        // header is 88 bytes, so 84 is one step too small, while 110 is large enough but leaves 2
        // when divided by 4.
        std::vector<uint8_t> bytes;
    } bad[] = {
        {"empty", {}},
        {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 80)},
        {"first record not a header", with(0, EMR_EOF)},
        {"header size below the base header", with(4, 84)},
        {"header size past the end", with(4, 0x10000)},
        {"header size not a multiple of 4", with(4, 110)},
        {"no signature", with(40, 0x12345678)},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(from_bytes(c.bytes), nullptr);
    }

    // These load, but their frame is far below a reference pixel: nothing is drawn.
    const struct {
        const char* name;
        // Offsets 80 and 84 hold the device's width and height in millimetres. With 1000 pixels
        // spread over 1178861839 mm, the 16 mm frame is about 0.00001 pixels wide, too small to be
        // scaled to a destination.
        std::vector<uint8_t> bytes;
    } unplayable[] = {
        {"a reference device a thousand kilometres wide", with(80, 1178861839)},
        {"a reference device a thousand kilometres high", with(84, 1178861839)},
    };
    for (const auto& c : unplayable) {
        SCOPED_TRACE(c.name);
        HENHMETAFILE mf = from_bytes(c.bytes);
        ASSERT_NE(mf, nullptr);
        Canvas canvas(kPx, kPx);
        // Unlike the files above, these give a handle, and the failure shows up when playing.
        EXPECT_FALSE(play(canvas, mf));
        // Counting all 4096 pixels shows that not even a stray one was drawn, which a probe at one
        // point would miss.
        EXPECT_EQ(canvas.count(kWhite), kPx * kPx);
        DeleteEnhMetaFile(mf);
    }
}

// A callback sees every record and may stop the enumeration; a stale handle
// fails every call.
TEST_F(EmfTest, EnumerationAndHandles)
{
    HENHMETAFILE mf = from_bytes(red_square().eof().bytes());
    std::vector<DWORD> types;
    // The lambda captures nothing so that it converts to the plain function pointer the
    // enumeration takes; the vector reaches it through the data argument instead.
    auto collect = [](HDC, HANDLETABLE*, const ENHMETARECORD* rec, int handles, LPARAM data) -> int {
        auto* seen = reinterpret_cast<std::vector<DWORD>*>(data);
        seen->push_back(rec->iType);
        // The count is the one in the file's header. The selected stock pen does not add to it.
        EXPECT_EQ(handles, 2);
        // Returning 0 ends the enumeration, here at the rectangle.
        return rec->iType != EMR_RECTANGLE;
    };
    // The result is FALSE because the callback stopped early. No device context or rectangle is
    // needed, as this callback draws nothing.
    EXPECT_FALSE(EnumEnhMetaFile(0, mf, collect, &types, nullptr));
    // The type is stored before the callback returns 0, so the rectangle is in the list and the
    // end-of-file record is not.
    EXPECT_EQ(types, (std::vector<DWORD>{EMR_HEADER, EMR_CREATEBRUSHINDIRECT, EMR_SELECTOBJECT, EMR_SELECTOBJECT,
                                         EMR_RECTANGLE}));

    // Played record by record from a callback, the picture is the same.
    Canvas canvas(kPx, kPx);
    // The handle table carries objects from one record to the next: the brush made by one record
    // is found there by the selection that follows. The callback must therefore pass on the table
    // and count it was given.
    auto replay = [](HDC dc, HANDLETABLE* table, const ENHMETARECORD* rec, int handles, LPARAM) -> int {
        PlayEnhMetaFileRecord(dc, table, rec, UINT(handles));
        return 1;
    };
    RECT dest{0, 0, kPx, kPx};
    EXPECT_TRUE(EnumEnhMetaFile(canvas.dc(), mf, replay, nullptr, &dest));
    EXPECT_EQ(canvas.at(31, 31), kRed);
    EXPECT_EQ(canvas.at(32, 32), kWhite);

    EXPECT_TRUE(DeleteEnhMetaFile(mf));
    // From here on the handle is stale, and each call must report failure in its own way. The
    // header query tells the two states apart because for a live metafile it returns a size, not
    // 0.
    EXPECT_FALSE(DeleteEnhMetaFile(mf));
    EXPECT_FALSE(PlayEnhMetaFile(canvas.dc(), mf, &dest));
    EXPECT_EQ(GetEnhMetaFileHeader(mf, 0, nullptr), 0u);
    EXPECT_FALSE(DeleteObject(mf));
}

}  // namespace
}  // namespace winplat::gdi::testing

namespace winplat::gdi::testing {
namespace {

// Found by the fuzzer: rectangles of a clip region, a filled and a framed region
// that reach a billion pixels, on a destination turned by 45 degrees, took seconds per
// record before their rectangles were cut to what the destination can show.
TEST_F(EmfTest, FuzzHugeRegionsOnATurnedDestination)
{
    const int32_t huge_left = -1845477632, huge_right = 1006633020, huge_bottom = 469762048;
    EmfBytes clip(winplat::testing::EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 2);
    clip.record(EMR_EXTSELECTCLIPRGN, {48, RGN_COPY, 32, 1, 1, 16, 0, 0, 0, 0, uint32_t(huge_left), 0, 0, 433408});
    clip.record(EMR_CREATEBRUSHINDIRECT, emr::CreateBrushIndirect{1, BS_SOLID, kRed, 0});
    clip.record(EMR_SELECTOBJECT, emr::Object{1});
    clip.record(EMR_RECTANGLE, emr::Rect{0, 0, 64, 64});
    EmfBytes fill(winplat::testing::EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 3);
    fill.record(EMR_CREATEBRUSHINDIRECT, emr::CreateBrushIndirect{2, BS_SOLID, kRed, 0});
    fill.record(EMR_FILLRGN, {34, 4, 60, 28, 48, 2, 32, 1, 1, 16, 34, 4, 60, 28, 38, 4, uint32_t(huge_right),
                              uint32_t(huge_bottom)});
    EmfBytes frame(winplat::testing::EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 2);
    frame.record(EMR_CREATEBRUSHINDIRECT, emr::CreateBrushIndirect{1, BS_SOLID, kRed, 0});
    frame.record(EMR_FRAMERGN, {34, 4, 60, 28, 48, 1, 2, 2, 32, 1, 1, 16, 34, 4, 16777276, 0, 28, 34, 7077892, 0});
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        bool red;  // whether anything red shows
    } cases[] = {
        {"a clip region left of the picture", clip.eof().bytes(), false},
        {"a region filled far beyond the picture", fill.eof().bytes(), true},
        {"a region framed far beyond the picture", frame.eof().bytes(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HENHMETAFILE mf = from_bytes(c.bytes);
        Canvas canvas(kPx, kPx);
        SetGraphicsMode(canvas.dc(), GM_ADVANCED);
        XFORM turn{0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 32, -13};
        SetWorldTransform(canvas.dc(), &turn);
        EXPECT_TRUE(play(canvas, mf, RECT{4, 4, 60, 60}));
        EXPECT_EQ(canvas.count(kRed) > 0, c.red);
        DeleteEnhMetaFile(mf);
    }
}

}  // namespace
}  // namespace winplat::gdi::testing
