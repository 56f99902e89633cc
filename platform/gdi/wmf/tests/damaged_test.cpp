// Damaged Windows metafiles: headers the reader refuses, with their exact error
// texts, and records that stop playback or are passed over, with what was drawn
// before them kept.
#include "gdi/tests/gdi_fixture.h"
#include "gdi/wmf/tests/wmf_bytes.h"
#include "gdi/wmf/wmf_internal.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::WmfBytes;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

TEST(WmfHeader, DamagedHeadersAreRefusedWithTheirOffsetAndLimit)
{
    // Each case pairs the bytes with the full error text, so a changed offset or limit in a
    // message fails the test as surely as a header that gets through.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The smallest sound file: an 18-byte header and a 6-byte end record, 24 bytes in all. The
    // cases below each spoil one thing in it, which is why the limits in their messages can be
    // worked out by hand.
    std::vector<uint8_t> good = WmfBytes().eof().bytes();
    std::vector<uint8_t> wrong_type = good, wrong_size = good;
    // The low byte of the type word at offset 0; words are little-endian, so this makes the type
    // 3.
    wrong_type[0] = 3;
    // The low byte of the header size at offset 2. Twelve words are 24 bytes, exactly what the
    // file holds, so the refusal has to come from the count being wrong and not from the file
    // being too short.
    wrong_size[2] = 12;
    std::vector<uint8_t> short_placeable = WmfBytes::placeable(good, 0, 0, 10, 10, 96);
    // Two bytes short of the 22, with the key at offset 0 left whole. The bytes are still taken
    // for a placeable file, and the message names that header and not the metafile header.
    short_placeable.resize(20);
    const Case cases[] = {
        {"empty", {}, "metafile header at offset 0 runs past the end (limit 0)"},
        {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 17),
         "metafile header at offset 0 runs past the end (limit 17)"},
        {"a type neither in memory nor on disk", wrong_type, "metafile type 3 at offset 0 is neither 1 nor 2"},
        {"a header of 12 words", wrong_size, "metafile header of 12 words at offset 0 (limit 24)"},
        {"a placeable header cut short", short_placeable, "placeable header at offset 0 runs past the end (limit 20)"},
        {"a placeable header and nothing else", WmfBytes::placeable({}, 0, 0, 10, 10, 96),
         "metafile header at offset 22 runs past the end (limit 22)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto layout = wmf::parse_layout(c.bytes.data(), c.bytes.size());
        ASSERT_FALSE(layout.ok());
        EXPECT_EQ(layout.error().message, c.message);
        // The public call has to refuse the same bytes that the parser refuses; it gives a null
        // handle, so there is nothing to delete.
        EXPECT_EQ(SetMetaFileBitsEx(UINT(c.bytes.size()), c.bytes.data()), nullptr);
    }
}

TEST(WmfHeader, PlaceableHeaderGivesTheBoxAndUnitsAndItsChecksumIsChecked)
{
    std::vector<uint8_t> plain = WmfBytes().eof().bytes();
    // A wrong checksum does not make the parse fail. The box, the units and the start are read the
    // same way in both rounds, and only checksum_ok tells them apart.
    for (bool good : {true, false}) {
        std::vector<uint8_t> bytes = WmfBytes::placeable(plain, -10, 20, 1430, 740, 1440, good);
        auto layout = wmf::parse_layout(bytes.data(), bytes.size());
        ASSERT_TRUE(layout.ok());
        EXPECT_TRUE(layout.value().has_placeable);
        // The metafile header begins straight after the 22 placeable bytes.
        EXPECT_EQ(layout.value().start, 22u);
        // The box edges are signed 16-bit values; read as unsigned, -10 would come back as 65526.
        EXPECT_EQ(layout.value().placeable.box.left, -10);
        EXPECT_EQ(layout.value().placeable.box.bottom, 740);
        EXPECT_EQ(layout.value().placeable.inch, 1440);
        EXPECT_EQ(layout.value().placeable.checksum_ok, good);
    }
}

// A red rectangle first, so that what a damaged record leaves behind shows.
WmfBytes red_square(uint16_t objects = 1)
{
    // The count goes into the header as the size of the object table. The brush below takes slot
    // 0, so a table of 1 is full from then on, which the case with no free slot depends on.
    WmfBytes w(objects);
    // A COLORREF is stored low word first, so 0x00FF, 0 is 0x000000FF, red.
    w.record(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0x00FF, 0, 0});
    w.record(META_SELECTOBJECT, {0});
    // The words run bottom, right, top, left, so this is the square from 0,0 to 10,10. The tests
    // look at 5,5, inside its outline.
    w.record(META_RECTANGLE, {10, 10, 0, 0});
    return w;
}

class WmfDamaged : public GdiTest {};

TEST_F(WmfDamaged, DamagedRecordsStopOrArePassedOverAndWhatWasDrawnStays)
{
    // Stops means that nothing after the damaged record is played. GoesOn means that the record
    // alone is skipped and the ones behind it still draw.
    enum class After { Stops, GoesOn };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        After after;  // whether the blue square drawn after the damage shows
    };
    // Adds the probe that tells the two outcomes apart. The blue brush is expected in slot 1, next
    // to the red one in slot 0, so a case that should go on needs a table of at least 2. The
    // colour words 0, 0x00FF make 0x00FF0000, blue, and the square covers 20 to 30 both ways.
    auto then_blue = [](WmfBytes w) {
        w.record(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0, 0x00FF, 0});
        w.record(META_SELECTOBJECT, {1});
        w.record(META_RECTANGLE, {30, 30, 20, 20});
        return w.eof().bytes();
    };
    // Each damaged record sits between the red and the blue square and claims more than it holds,
    // or asks for something that cannot be done. The DIB, for example, says 64 by 64 at 24 bits,
    // which is 192 bytes a row and 12288 in all, but its record ends inside the bitmap header. The
    // region gives 40 scans in word 5 and has two words left for them.
    const Case cases[] = {
        {"a record past the end of the file", red_square(2).record_sized(META_RECTANGLE, 1000, {1, 1, 0, 0}).bytes(),
         After::Stops},
        {"a record shorter than its header", then_blue(red_square(2).record_sized(META_SAVEDC, 2, {0})),
         After::Stops},
        {"an object index beyond the table", then_blue(red_square(2).record(META_SELECTOBJECT, {7})), After::Stops},
        {"a creation with no free slot", then_blue(red_square(1).record(META_CREATEPENINDIRECT, {0, 1, 0, 0, 0})),
         After::Stops},
        {"a rectangle of two words", then_blue(red_square(2).record(META_RECTANGLE, {30, 30})), After::Stops},
        {"an empty slot selected", then_blue(red_square(3).record(META_SELECTOBJECT, {2})), After::GoesOn},
        {"a window scaled by zero", then_blue(red_square(2).record(META_SCALEWINDOWEXT, {0, 1, 0, 1})),
         After::GoesOn},
        {"a polygon counting more points than it holds", then_blue(red_square(2).record(META_POLYGON, {500, 1, 1})),
         After::Stops},
        {"a poly-polygon counting more polygons than it holds",
         then_blue(red_square(2).record(META_POLYPOLYGON, {9000, 3})), After::Stops},
        {"text longer than its record", then_blue(red_square(2).record(META_TEXTOUT, {300, 0x4141})),
         After::Stops},
        {"a DIB whose bits run past the record",
         then_blue(red_square(2).record(META_STRETCHDIB, {0x20, 0xCC, 0, 4, 4, 0, 0, 4, 4, 0, 0, 40, 0, 64, 0, 64, 0,
                                                          1, 24})),
         After::Stops},
        {"a restore past the file's own saves", then_blue(red_square(2).record(META_RESTOREDC, {-1})),
         After::GoesOn},
        {"a region whose scans run past the record",
         then_blue(red_square(3).record(META_CREATEREGION, {0, 6, 0, 0, 0, 40, 0, 0, 0, 9, 9, 8, 0})),
         After::Stops},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HMETAFILE mf = SetMetaFileBitsEx(UINT(c.bytes.size()), c.bytes.data());
        // The damage is in the records and the headers are sound, so loading succeeds and the
        // fault shows only in playback.
        ASSERT_NE(mf, nullptr);
        Canvas canvas(40, 40);
        // False is expected for the GoesOn cases too: a record passed over still makes the whole
        // playback report failure.
        EXPECT_FALSE(PlayMetaFile(canvas.dc(), mf));
        EXPECT_EQ(canvas.at(5, 5), kRed);
        // White means that the blue square was not reached.
        EXPECT_EQ(canvas.at(25, 25), c.after == After::GoesOn ? kBlue : kWhite);
        DeleteMetaFile(mf);
    }
}

TEST_F(WmfDamaged, TheTableIsNoLargerThanTheFileHasRoomToFill)
{
    // 65535 objects claimed by a file of a few records: the table holds what the
    // file's bytes could create, and an index inside the claim but beyond that stops.
    std::vector<uint8_t> bytes = red_square(0xFFFF).record(META_SELECTOBJECT, {60000}).eof().bytes();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    int slots = 0;
    // The callback gets the table's slot count as n and stores it through the LPARAM, since a
    // lambda that captures could not be passed as a function pointer. Returning 0 ends the
    // enumeration after the first record.
    EnumMetaFile(0, mf, [](HDC, HANDLETABLE*, METARECORD*, int n, LPARAM data) {
        *reinterpret_cast<int*>(data) = n;
        return 0;
    }, LPARAM(&slots));
    // No record is shorter than 6 bytes, so the file's size divided by 6 bounds the objects it
    // could create. Here that is 18 + 14 + 8 + 14 + 8 + 6 = 68 bytes, which gives 11 slots, far
    // below index 60000.
    EXPECT_EQ(size_t(slots), bytes.size() / 6);
    Canvas canvas(40, 40);
    EXPECT_FALSE(PlayMetaFile(canvas.dc(), mf));
    EXPECT_EQ(canvas.at(5, 5), kRed);
    DeleteMetaFile(mf);
}

TEST_F(WmfDamaged, AHeaderClaimingMoreThanThereIsPlaysWhatIsThere)
{
    std::vector<uint8_t> bytes = red_square().bytes(100000);  // no end record, a size far too large
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    ASSERT_NE(mf, nullptr);
    // The size kept is that of the bytes handed in, not the one the header claims.
    EXPECT_EQ(GetMetaFileBitsEx(mf, 0, nullptr), bytes.size());
    Canvas canvas(40, 40);
    // Running out of bytes at a record boundary counts as a normal end, even without an end
    // record.
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), mf));
    EXPECT_EQ(canvas.at(5, 5), kRed);
    DeleteMetaFile(mf);
}

// Found by the fuzzer: a pen deleted while selected, played record by record from
// an enumeration, was left behind when the enumeration ended.
TEST_F(WmfDamaged, FuzzSelectedObjectDeletedDuringAnEnumerationIsFreedAtItsEnd)
{
    // The pen is made red and 2 wide in slot 0, selected, then deleted while the DC still holds
    // it. The line runs from the origin to 10,10 and so crosses 5,5.
    std::vector<uint8_t> bytes = WmfBytes(1)
                                     .record(META_CREATEPENINDIRECT, {PS_SOLID, 2, 0, 0xFF, 0})
                                     .record(META_SELECTOBJECT, {0})
                                     .record(META_DELETEOBJECT, {0})
                                     .record(META_LINETO, {10, 10})
                                     .eof()
                                     .bytes();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    Canvas canvas(20, 20);
    EXPECT_TRUE(EnumMetaFile(canvas.dc(), mf, [](HDC dc, HANDLETABLE* table, METARECORD* rec, int n, LPARAM) {
        // The result is passed on because a zero would end the enumeration. The true result
        // expected above therefore also says that each record, the deletion included, played
        // successfully.
        return int(PlayMetaFileRecord(dc, table, rec, UINT(n)));
    }, 0));
    EXPECT_EQ(canvas.at(5, 5), kRed);  // the deleted pen still drew
    DeleteMetaFile(mf);
    // The fixture finds no object left behind.
}

}  // namespace
}  // namespace winplat::gdi::testing
