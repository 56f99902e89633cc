// The layouts of Windows metafiles, each field named once: the placeable header,
// the metafile header, the record header and each record's parameters, as layouts
// of the kind winplat/emf_records.h reads and writes (emr::read, emr::write,
// emr::size_of). The player reads a record's parameters at kParams through
// emr::read; the recorder and the test writers write them with emr::write. A
// record counts its size in 16-bit words; its parameters follow the 6-byte record
// header in the reverse order of the call's arguments, so that points come y first.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include <winplat/emf_records.h>

namespace winplat::wmr {

// ---- Headers ------------------------------------------------------------------------

// The placeable header before the metafile header of a file that has one.
struct Placeable {
    uint32_t key = 0;
    int16_t handle = 0;  // 0 in files
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // the bounding box, metafile units
    uint16_t inch = 0;   // metafile units per inch
    uint32_t reserved = 0;
    uint16_t checksum = 0;  // the XOR of the ten words before it
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.key, s.handle, s.left, s.top, s.right, s.bottom, s.inch, s.reserved, s.checksum);
    }
};
constexpr uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr size_t kChecksumWords = 10;

struct Header {
    uint16_t type = 1;           // 1 in memory, 2 on disk
    uint16_t header_words = 9;
    uint16_t version = 0x0300;   // or 0x0100
    uint32_t size_words = 0;     // the whole metafile
    uint16_t objects = 0;        // size of the object table
    uint32_t max_record = 0;     // the largest record, in words
    uint16_t members = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.type, s.header_words, s.version, s.size_words, s.objects, s.max_record, s.members);
    }
};
constexpr uint16_t kHeaderWords = 9;
constexpr size_t kHeaderSizeAt = 6;  // where size_words lies, for writers that set it last
constexpr size_t kMaxRecordAt = 12;

// Every record begins with its size in words and its function (META_*).
struct RecordHead {
    uint32_t size_words = 0;
    uint16_t function = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.size_words, s.function); }
};
// Where a record's parameters begin.
constexpr size_t kParams = 6;
// The byte offset of parameter word i.
constexpr size_t word(size_t i) { return kParams + 2 * i; }

// ---- Shared pieces ------------------------------------------------------------------

struct Point {
    int16_t y = 0, x = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.y, s.x); }
};

// A rectangle as figures and clip records hold it: bottom first.
struct Box {
    int16_t bottom = 0, right = 0, top = 0, left = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.bottom, s.right, s.top, s.left); }
};

// A rectangle as EXTTEXTOUT holds it: left first.
struct Rect {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.left, s.top, s.right, s.bottom); }
};

// ---- State --------------------------------------------------------------------------

// One word: SETBKMODE, SETMAPMODE, SETROP2, SETPOLYFILLMODE, SETSTRETCHBLTMODE,
// SETTEXTALIGN, SETTEXTCHAREXTRA, RESTOREDC (back from the latest save, negative),
// and the object records SELECTOBJECT, DELETEOBJECT, SELECTPALETTE,
// SELECTCLIPREGION, INVERTREGION, PAINTREGION (a table index).
struct Value {
    uint16_t value = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.value); }
};

// SETBKCOLOR, SETTEXTCOLOR: a COLORREF.
struct Color {
    uint32_t color = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.color); }
};

// SETWINDOWORG, SETWINDOWEXT, SETVIEWPORTORG, SETVIEWPORTEXT, OFFSETWINDOWORG,
// OFFSETVIEWPORTORG, MOVETO, LINETO and OFFSETCLIPRGN take a Point.

// SCALEWINDOWEXT, SCALEVIEWPORTEXT.
struct Scale {
    int16_t y_denom = 0, y_num = 0, x_denom = 0, x_num = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.y_denom, s.y_num, s.x_denom, s.x_num); }
};

struct TextJustification {
    int16_t count = 0, extra = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.count, s.extra); }
};

// ---- Objects ------------------------------------------------------------------------

struct CreatePen {
    uint16_t style = 0;
    int16_t width = 0, width_y = 0;  // width_y is not used
    uint32_t color = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.style, s.width, s.width_y, s.color); }
};

struct CreateBrush {
    uint16_t style = 0;
    uint32_t color = 0;
    uint16_t hatch = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.style, s.color, s.hatch); }
};

// Followed by the face name: up to 32 bytes, to its NUL or the record's end.
struct Font {
    int16_t height = 0, width = 0, escapement = 0, orientation = 0, weight = 0;
    uint8_t italic = 0, underline = 0, strike_out = 0, char_set = 0, out_precision = 0, clip_precision = 0,
            quality = 0, pitch_and_family = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.height, s.width, s.escapement, s.orientation, s.weight, s.italic, s.underline, s.strike_out,
                 s.char_set, s.out_precision, s.clip_precision, s.quality, s.pitch_and_family);
    }
};
constexpr size_t kFaceSize = 32;

// Followed by `count` PALETTEENTRY of 4 bytes.
struct CreatePalette {
    uint16_t version = 0x0300, count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.version, s.count); }
};

// DIBCREATEPATTERNBRUSH: followed by a packed DIB.
struct DibBrush {
    uint16_t style = 0, usage = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.style, s.usage); }
};

// A device-dependent bitmap of the 16-bit GDI; its rows are word-aligned.
struct Bitmap16 {
    int16_t type = 0, width = 0, height = 0, width_bytes = 0;
    uint8_t planes = 1, bits_pixel = 1;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.type, s.width, s.height, s.width_bytes, s.planes, s.bits_pixel); }
};
// CREATEPATTERNBRUSH: a Bitmap16, 22 bytes not used, then the bits.
constexpr size_t kPatternBitsAt = kParams + 32;

// CREATEREGION: followed by `scans` scans, each a count of x values, top,
// bottom, the x pairs (left, right), and the count again.
struct CreateRegion {
    int16_t next_in_chain = 0, object_type = 6;
    uint32_t object_count = 0;
    int16_t region_size = 0, scans = 0, max_scan = 0;
    Rect bounds;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.next_in_chain, s.object_type, s.object_count, s.region_size, s.scans, s.max_scan, s.bounds);
    }
};
struct Scan {
    uint16_t count = 0;
    int16_t top = 0, bottom = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.count, s.top, s.bottom); }
};

// ---- Figures and regions ------------------------------------------------------------

// RECTANGLE, ELLIPSE, INTERSECTCLIPRECT and EXCLUDECLIPRECT take a Box.

struct RoundRect {
    int16_t height = 0, width = 0;  // the corner's
    Box box;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.height, s.width, s.box); }
};

// ARC, PIE, CHORD.
struct Arc {
    Point end, start;
    Box box;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.end, s.start, s.box); }
};

struct SetPixel {
    uint32_t color = 0;
    Point at;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.color, s.at); }
};

// POLYLINE, POLYGON: followed by `count` points of x, y words.
struct Poly {
    uint16_t count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.count); }
};
// POLYPOLYGON: followed by `polygons` point counts, then all points (x, y words).
struct PolyPolygon {
    uint16_t polygons = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.polygons); }
};

struct FillRegion {
    uint16_t region = 0, brush = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.region, s.brush); }
};
struct FrameRegion {
    uint16_t region = 0, brush = 0;
    int16_t height = 0, width = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.region, s.brush, s.height, s.width); }
};

// ---- Text ---------------------------------------------------------------------------

// TEXTOUT: the count, the characters padded to a word, then a Point.
struct Text {
    uint16_t count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.count); }
};

// EXTTEXTOUT: followed by a Rect when the options clip or fill, the characters
// padded to a word, and one advance word per character when the record has room.
struct ExtText {
    Point at;
    uint16_t count = 0, options = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.at, s.count, s.options); }
};

// ---- Blits --------------------------------------------------------------------------

struct PatBlt {
    uint32_t rop = 0;
    int16_t height = 0, width = 0;
    Point at;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.rop, s.height, s.width, s.at); }
};

// BITBLT, DIBBITBLT: followed by the bitmap (a Bitmap16 and its bits, or a packed
// DIB). Without a bitmap, a reserved word lies between source and height.
struct BitBlt {
    uint32_t rop = 0;
    Point source;
    int16_t height = 0, width = 0;
    Point dest;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.rop, s.source, s.height, s.width, s.dest); }
};

// STRETCHBLT, DIBSTRETCHBLT, likewise.
struct StretchBlt {
    uint32_t rop = 0;
    int16_t source_height = 0, source_width = 0;
    Point source;
    int16_t height = 0, width = 0;
    Point dest;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.rop, s.source_height, s.source_width, s.source, s.height, s.width, s.dest);
    }
};
// Where the reserved word of a blit without a bitmap lies: after rop and source
// (BITBLT), after rop, source size and source (STRETCHBLT).
constexpr size_t kBitBltReservedAt = kParams + 8;
constexpr size_t kStretchBltReservedAt = kParams + 12;

// STRETCHDIB: followed by a packed DIB.
struct StretchDib {
    uint32_t rop = 0;
    uint16_t usage = 0;
    int16_t source_height = 0, source_width = 0;
    Point source;
    int16_t height = 0, width = 0;
    Point dest;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.rop, s.usage, s.source_height, s.source_width, s.source, s.height, s.width, s.dest);
    }
};

// SETDIBTODEV: followed by a packed DIB holding the band of `lines` scan lines.
struct SetDibToDev {
    uint16_t usage = 0, lines = 0, start = 0;
    Point source;
    int16_t height = 0, width = 0;
    Point dest;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.usage, s.lines, s.start, s.source, s.height, s.width, s.dest);
    }
};

// ---- Escapes ------------------------------------------------------------------------

// ESCAPE: followed by `count` bytes.
struct Escape {
    uint16_t function = 0, count = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f) { return f(s.function, s.count); }
};

// The block at the start of each comment escape that carries a piece of an
// enhanced metafile; the piece follows it.
struct EmbeddedEmf {
    uint32_t identifier = 0x43464D57;  // "WMFC"
    uint32_t comment_type = 1;
    uint32_t version = 0x00010000;
    uint16_t checksum = 0;
    uint32_t flags = 0;
    uint32_t record_count = 0;
    uint32_t this_size = 0;
    uint32_t remaining = 0;
    uint32_t total_size = 0;
    template <typename S, typename F>
    static constexpr auto fields(S& s, F&& f)
    {
        return f(s.identifier, s.comment_type, s.version, s.checksum, s.flags, s.record_count, s.this_size,
                 s.remaining, s.total_size);
    }
};
constexpr uint32_t kEmbeddedIdentifier = 0x43464D57;
constexpr uint32_t kEmbeddedType = 1;
constexpr size_t kEmbeddedTotalAt = 30;  // where total_size lies in the block

// ---- Writing ------------------------------------------------------------------------

// A record in w: begin_record writes room for the size and the function;
// end_record pads the record to a word and writes its size in words.
inline size_t begin_record(ByteWriter& w, uint16_t function)
{
    size_t at = w.size();
    w.u32(0);
    w.u16(function);
    return at;
}
inline uint32_t end_record(ByteWriter& w, size_t at)
{
    w.align(2);
    uint32_t words = uint32_t((w.size() - at) / 2);
    w.put_u32_at(at, words);
    return words;
}

// The fixed parts, as the offsets of what follows them say.
static_assert(emr::size_of<Placeable>() == 22);
static_assert(emr::size_of<Header>() == 18);
static_assert(emr::size_of<Font>() == 18);
static_assert(emr::size_of<CreateRegion>() == 22);
static_assert(emr::size_of<Bitmap16>() == 10);
static_assert(emr::size_of<EmbeddedEmf>() == 34);
static_assert(emr::size_of<StretchDib>() == 22);
static_assert(emr::size_of<SetDibToDev>() == 18);

}  // namespace winplat::wmr
