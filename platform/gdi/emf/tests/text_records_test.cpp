// Text records the recorder does not write (SMALLTEXTOUT, POLYTEXTOUTA/W) and
// SETTEXTJUSTIFICATION, written through their layouts and played: each draws what
// the equivalent EXTTEXTOUT records draw.
#include <cstring>
#include <string>

#include "gdi/emf/tests/emf_fixture.h"
#include "tests/emf/emf_bytes.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::EmfBytes;
using winplat::testing::EmfFrame;

// An empty picture; each test appends its records to it, and draw() closes it.
EmfBytes picture() { return EmfBytes(EmfFrame{0, 0, kFrame, kFrame}, 1000, 250, 1); }

// A picture whose text background is yellow, so that an opaque rectangle shows.
EmfBytes yellow_picture()
{
    EmfBytes b = picture();
    // Goes in ahead of any text, because playback applies records in order and the colour holds
    // only for what follows it.
    b.record(EMR_SETBKCOLOR, emr::Value{RGB(255, 255, 0)});
    return b;
}

// Characters as they lie in a record: one byte each, or UTF-16.
std::vector<uint8_t> units(const std::u16string& text, bool wide)
{
    // The 8-bit form keeps just the low byte of each character, so its text must stay below 0x100.
    // u"Ab" becomes 41 00 42 00 when wide, and 41 42 plus two bytes of padding when not.
    ByteWriter w;
    for (char16_t c : text)
        wide ? w.u16(c) : w.u8(uint8_t(c));
    // Record sizes are multiples of four, and poly_text_out() takes the next string's offset from
    // the padded length.
    w.align(4);
    return w.take();
}

// An EMRTEXT at (x, y) whose characters lie at off_string.
emr::Text text_at(int x, int y, const std::u16string& text, uint32_t off_string, uint32_t options = 0,
                  emr::Rect rect = {0, 0, -1, -1})
{
    emr::Text t;
    t.reference = emr::Point{x, y};
    // Counts characters, not bytes, so one count serves both widths and the padding from units()
    // is never drawn.
    t.chars = uint32_t(text.size());
    t.off_string = off_string;
    t.options = options;
    t.rect = rect;
    return t;
}

// Appends one EXTTEXTOUTW or EXTTEXTOUTA record and returns b, so that calls can be chained or
// returned. The default rectangle, with its right and bottom at -1, is empty.
EmfBytes& ext_text_out(EmfBytes& b, bool wide, int x, int y, const std::u16string& text, uint32_t options = 0,
                       emr::Rect rect = {0, 0, -1, -1})
{
    // Offset of the first character from the start of the record: the characters are the record's
    // tail, directly after the fixed part. A field added between them would have to be counted
    // here.
    constexpr uint32_t kChars = emr::kBody + emr::size_of<emr::ExtTextOut>();
    emr::ExtTextOut v;
    v.graphics_mode = GM_COMPATIBLE;
    v.text = text_at(x, y, text, kChars, options, rect);
    return b.record(wide ? EMR_EXTTEXTOUTW : EMR_EXTTEXTOUTA, v, units(text, wide));
}

// POLYTEXTOUTA/W of the strings, each at its point.
EmfBytes& poly_text_out(EmfBytes& b, bool wide, const std::vector<std::pair<POINT, std::u16string>>& strings)
{
    emr::PolyTextOut v;
    v.graphics_mode = GM_COMPATIBLE;
    v.strings = uint32_t(strings.size());
    ByteWriter texts, chars;
    // All the EMRTEXT entries come first and all the characters after them, so the first
    // character's offset depends on how many strings there are.
    size_t off = emr::kBody + emr::size_of<emr::PolyTextOut>() + strings.size() * emr::size_of<emr::Text>();
    for (const auto& [at, text] : strings) {
        // chars.size() is read before this string is appended, which makes it the string's own
        // start. After u"Ab" the next string starts 4 bytes on in both widths: two UTF-16 units,
        // or two bytes padded to four.
        emr::write(texts, text_at(at.x, at.y, text, uint32_t(off + chars.size())));
        chars.append(units(text, wide));
    }
    // The characters must follow the entries directly, or the offsets computed above point
    // elsewhere.
    texts.append(chars.data());
    return b.record(wide ? EMR_POLYTEXTOUTW : EMR_POLYTEXTOUTA, v, texts.data());
}

// SMALLTEXTOUT carries no offset to its characters: the option flags alone tell a player what
// follows the fixed part, so the bytes written here must agree with them.
EmfBytes& small_text_out(EmfBytes& b, int x, int y, const std::u16string& text, uint32_t options,
                         emr::Rect rect = {})
{
    emr::SmallTextOut v;
    v.reference = emr::Point{x, y};
    v.chars = uint32_t(text.size());
    v.options = options;
    v.graphics_mode = GM_COMPATIBLE;
    ByteWriter after;
    // With the flag set, a rectangle written anyway would be read as characters.
    if (!(options & emr::kSmallNoRect))
        emr::write(after, rect);
    after.append(units(text, !(options & emr::kSmallChars)));
    return b.record(EMR_SMALLTEXTOUT, v, after.data());
}

// Owns the canvas, so that the pixels outlive the call to draw() that made them.
struct Drawn {
    bool played;
    std::unique_ptr<Canvas> canvas;
};

// The picture played onto a white canvas.
Drawn draw(EmfBytes b)
{
    // b is a copy, so closing it with the end record leaves the caller's picture open and
    // unchanged.
    std::vector<uint8_t> bytes = b.eof().bytes();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(bytes.size()), bytes.data());
    Drawn d{false, std::make_unique<Canvas>(kPx, kPx)};
    RECT dest{0, 0, kPx, kPx};
    // Carried back rather than checked here, so that each test decides whether a failure ends it.
    d.played = PlayEnhMetaFile(d.canvas->dc(), mf, &dest);
    DeleteEnhMetaFile(mf);
    return d;
}

// Counts every pixel that is not white, a yellow text background included.
int ink_pixels(const Canvas& canvas) { return kPx * kPx - canvas.count(kWhite); }

TEST_F(EmfTest, SmallAndPolyTextDrawAsExtTextOut)
{
    constexpr emr::Rect kBox{2, 30, 40, 50};
    const uint32_t opaque = ETO_OPAQUE;
    // The lambdas build each picture in a local and return it by value: the helpers hand back a
    // reference to that local, which is copied before it goes away.
    const struct {
        const char* name;
        EmfBytes record;
        EmfBytes same;  // the EXTTEXTOUT records that draw the same
    } cases[] = {
        {"SMALLTEXTOUT of 16-bit characters without a rectangle",
         [] { EmfBytes b = picture(); return small_text_out(b, 4, 4, u"Ab", emr::kSmallNoRect); }(),
         [] { EmfBytes b = picture(); return ext_text_out(b, true, 4, 4, u"Ab"); }()},
        {"SMALLTEXTOUT of 8-bit characters",
         [] { EmfBytes b = picture(); return small_text_out(b, 4, 4, u"Ab", emr::kSmallNoRect | emr::kSmallChars); }(),
         [] { EmfBytes b = picture(); return ext_text_out(b, true, 4, 4, u"Ab"); }()},
        {"SMALLTEXTOUT with an opaque rectangle",
         [&] { EmfBytes b = yellow_picture(); return small_text_out(b, 4, 32, u"Ab", opaque, kBox); }(),
         [&] { EmfBytes b = yellow_picture(); return ext_text_out(b, true, 4, 32, u"Ab", opaque, kBox); }()},
        {"POLYTEXTOUTW of two strings",
         [] { EmfBytes b = picture(); return poly_text_out(b, true, {{{4, 4}, u"Ab"}, {{10, 30}, u"Cde"}}); }(),
         [] {
             EmfBytes b = picture();
             ext_text_out(b, true, 4, 4, u"Ab");
             return ext_text_out(b, true, 10, 30, u"Cde");
         }()},
        {"POLYTEXTOUTA of two strings",
         [] { EmfBytes b = picture(); return poly_text_out(b, false, {{{4, 4}, u"Ab"}, {{10, 30}, u"Cde"}}); }(),
         [] {
             EmfBytes b = picture();
             ext_text_out(b, false, 4, 4, u"Ab");
             return ext_text_out(b, false, 10, 30, u"Cde");
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Drawn got = draw(c.record), want = draw(c.same);
        EXPECT_TRUE(got.played);
        EXPECT_TRUE(want.played);
        // Two blank canvases would also compare equal, so the expected one must show something.
        EXPECT_GT(ink_pixels(*want.canvas), 0);
        EXPECT_TRUE(got.canvas->same_pixels(*want.canvas));
    }
}

// The extra space of SETTEXTJUSTIFICATION goes to the break character: the text
// after it moves right by the extra, the text before it stays.
TEST_F(EmfTest, TextJustificationWidensTheBreak)
{
    EmfBytes plain = picture();
    ext_text_out(plain, true, 4, 4, u"I I");
    EmfBytes justified = picture();
    justified.record(EMR_SETTEXTJUSTIFICATION, emr::TextJustification{20, 1});
    ext_text_out(justified, true, 4, 4, u"I I");
    Drawn a = draw(plain), b = draw(justified);
    // Without playback the ink rectangles below would say nothing, so the test stops here.
    ASSERT_TRUE(a.played);
    ASSERT_TRUE(b.played);
    RECT before = a.canvas->ink(), after = b.canvas->ink();
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right + 20);
}

// A face name is recorded in UTF-16 from the ANSI code page (1252), not Latin-1:
// the byte 0x80 is the euro sign.
TEST_F(EmfTest, FaceNamesAreRecordedFromTheAnsiCodePage)
{
    HENHMETAFILE mf = record([](HDC dc) {
        LOGFONTA lf{};
        lf.lfHeight = 12;
        // Six bytes: four letters, the byte 0x80 and the terminating null.
        std::memcpy(lf.lfFaceName, "Euro\x80", 6);
        HFONT font = CreateFontIndirectA(&lf);
        SelectObject(dc, font);
        TextOutA(dc, 2, 2, "E", 1);
        // The font must be out of the DC before it is deleted.
        SelectObject(dc, GetStockObject(SYSTEM_FONT));
        DeleteObject(font);
    });
    std::u16string face;
    // The callback captures nothing, as a plain function pointer requires, so the string to fill
    // comes in through data. Returning 1 keeps the enumeration going; a second font record would
    // append its name too and fail the comparison.
    auto find = [](HDC, HANDLETABLE*, const ENHMETARECORD* rec, int, LPARAM data) -> int {
        if (rec->iType != EMR_EXTCREATEFONTINDIRECTW)
            return 1;
        emr::CreateFont v;
        EXPECT_TRUE(emr::read(ByteReader(rec, rec->nSize), &v));
        // A name that fills the whole array has no terminator, hence the bound.
        for (size_t i = 0; i < v.face.size() && v.face[i]; ++i)
            *reinterpret_cast<std::u16string*>(data) += char16_t(v.face[i]);
        return 1;
    };
    EXPECT_TRUE(EnumEnhMetaFile(0, mf, find, &face, nullptr));
    // Widening the byte as Latin-1 would give U+0080 here instead.
    EXPECT_EQ(face, u"Euro\u20AC");
    DeleteEnhMetaFile(mf);
}

}  // namespace
}  // namespace winplat::gdi::testing
