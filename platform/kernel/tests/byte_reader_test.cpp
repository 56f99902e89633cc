// The shared reader of untrusted bytes: reads at the edge of the range, offsets
// and counts that would overflow, and that a failed fetch changes nothing.
#include <winplat/byte_reader.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace winplat {
namespace {

// Offsets 5 to 7 hold "hi" with its NUL. The 0xFF at offset 8 is the last byte, so a string read
// from there finds no terminator.
const uint8_t kBytes[] = {0x01, 0x02, 0x03, 0x04, 0x05, 'h', 'i', 0x00, 0xFF};

TEST(ByteReaderTest, ReadsLittleEndianAtOffsetsAndInSequence)
{
    ByteReader r(kBytes, sizeof(kBytes));
    uint16_t w = 0;
    uint32_t d = 0;
    int16_t s = 0;
    ASSERT_TRUE(r.u16_at(0, &w));
    EXPECT_EQ(w, 0x0201);
    ASSERT_TRUE(r.u32_at(1, &d));
    EXPECT_EQ(d, 0x05040302u);
    ASSERT_TRUE(r.i16_at(7, &s));
    EXPECT_EQ(s, static_cast<int16_t>(0xFF00));
    EXPECT_EQ(r.pos(), 0u);  // offset fetches leave the position alone

    // The reads in sequence use up bytes 0 to 3, the skip passes the 0x05, and the string takes
    // its NUL along, which leaves the position at 8.
    ASSERT_TRUE(r.u32(&d));
    ASSERT_TRUE(r.skip(1));
    std::string text;
    ASSERT_TRUE(r.cstring(&text));
    EXPECT_EQ(text, "hi");
    EXPECT_EQ(r.pos(), 8u);
    EXPECT_EQ(r.remaining(), 1u);
}

TEST(ByteReaderTest, ReadsPastTheEndFailAndChangeNothing)
{
    ByteReader r(kBytes, sizeof(kBytes));
    uint32_t d = 0xDEADBEEF;
    const size_t huge = std::numeric_limits<size_t>::max();
    struct Case {
        size_t offset;
        size_t width;
        bool fits;
    };
    // An empty range may start at the end (9) but not beyond it (10). The cases with huge wrap
    // when added: huge + 4 gives 3 and huge - 1 + 2 gives 0, so a plain offset + width <= size
    // test would let them through.
    const Case cases[] = {
        {0, 9, true}, {8, 1, true}, {9, 0, true}, {9, 1, false}, {6, 4, false},
        {10, 0, false}, {huge, 4, false}, {4, huge, false}, {huge - 1, 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(r.has(c.offset, c.width), c.fits) << c.offset << " + " << c.width;

    EXPECT_FALSE(r.u32_at(6, &d));
    EXPECT_EQ(d, 0xDEADBEEFu);
    const uint8_t* p = nullptr;
    // huge / 2 + 1 elements of 2 bytes multiply to exactly 0 after wrapping, which would look like
    // an empty array that fits.
    EXPECT_FALSE(r.array_at(0, huge / 2 + 1, 2, &p));  // count * size overflows
    EXPECT_FALSE(r.array_at(4, 3, 2, &p));
    EXPECT_TRUE(r.array_at(4, 2, 2, &p));

    ASSERT_TRUE(r.seek(7));
    EXPECT_FALSE(r.u32(&d));
    EXPECT_EQ(r.pos(), 7u);
    std::string text = "kept";
    ASSERT_TRUE(r.seek(8));
    EXPECT_FALSE(r.cstring(&text));  // no NUL before the end
    EXPECT_EQ(text, "kept");
    ASSERT_TRUE(r.seek(9));
    EXPECT_FALSE(r.cstring(&text));
    EXPECT_FALSE(r.seek(10));
}

TEST(ByteReaderTest, ErrorsNameTheOffsetAndTheLimit)
{
    ByteReader r(kBytes, sizeof(kBytes));
    ASSERT_TRUE(r.seek(6));
    ParseError e = r.fail("menu item");
    // The limit is the reader's size, 9. fail() adds "runs past the end", while invalid() reports
    // a bad value that was within the range.
    EXPECT_EQ(e.message, "menu item at offset 6 runs past the end (limit 9)");
    EXPECT_EQ(e.offset, 6u);
    EXPECT_EQ(e.limit, 9u);
    EXPECT_EQ(r.invalid("class code 0x99").message, "class code 0x99 at offset 6 (limit 9)");

    ByteReader sub;
    // The sub-range covers offsets 5 to 7, just enough for "hi" and its NUL. Five bytes from
    // offset 5 would end at 10, past the limit.
    ASSERT_TRUE(r.sub_at(5, 3, &sub));
    std::string text;
    ASSERT_TRUE(sub.cstring(&text));
    EXPECT_EQ(text, "hi");
    EXPECT_FALSE(r.sub_at(5, 5, &sub));
}

TEST(ByteWriterTest, WritesWhatTheReaderReadsBack)
{
    ByteWriter w;
    w.u8(0xAB);
    w.u16(0x1234);
    w.i16(-2);
    w.u32(0);  // patched below
    w.i32(-70000);
    w.f32(1.5f);
    // Only "h" and a NUL are written. The fixed fields take 17 bytes, the string brings that to 19
    // and the alignment to 20; writing all five characters would give 24.
    w.cstring(std::string("h\0cut", 5));
    w.align(4);
    // Offset 5 is where the u32 placeholder starts, after 1 + 2 + 2 bytes.
    w.put_u32_at(5, 0xDEADBEEF);
    ASSERT_EQ(w.size(), 20u);

    ByteReader r(w.data().data(), w.size());
    uint8_t b;
    uint16_t u16;
    int16_t s16;
    uint32_t u32;
    int32_t s32;
    float f;
    std::string text;
    ASSERT_TRUE(r.u8(&b) && r.u16(&u16) && r.i16(&s16) && r.u32(&u32) && r.i32(&s32) && r.f32(&f) &&
                r.cstring(&text));
    EXPECT_EQ(b, 0xAB);
    EXPECT_EQ(u16, 0x1234);
    EXPECT_EQ(s16, -2);
    EXPECT_EQ(u32, 0xDEADBEEFu);
    EXPECT_EQ(s32, -70000);
    EXPECT_EQ(f, 1.5f);
    EXPECT_EQ(text, "h");  // a string ends at its first NUL
    EXPECT_EQ(r.remaining(), 1u);  // the padding to four bytes
}

}  // namespace
}  // namespace winplat
