// The layout of Windows metafiles, named once: the placeable header, the metafile
// header, the record header and each record's parameters. The reader
// (wmf/metafile.cpp, wmf/player.cpp) reads these offsets through ByteReader and
// the writers (wmf/recorder.cpp, tests/wmf/wmf_bytes.cpp) write them through
// ByteWriter. Records count their size in 16-bit words; their parameters follow
// the 6-byte record header in the reverse order of the call's arguments, each a
// 16-bit word unless said otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

namespace winplat::gdi::wmf {

// ---- The placeable header (22 bytes, before the metafile header) --------------------
namespace placeable {
constexpr uint32_t kKey = 0x9AC6CDD7;
constexpr size_t kSize = 22;
constexpr size_t kKeyAt = 0;      // u32
constexpr size_t kHandleAt = 4;   // i16, 0 in files
constexpr size_t kLeftAt = 6;     // i16 x4: the bounding box in metafile units
constexpr size_t kTopAt = 8;
constexpr size_t kRightAt = 10;
constexpr size_t kBottomAt = 12;
constexpr size_t kInchAt = 14;    // u16: metafile units per inch
constexpr size_t kReservedAt = 16;  // u32
constexpr size_t kChecksumAt = 20;  // u16: the XOR of the ten words before it
constexpr size_t kChecksumWords = 10;
}  // namespace placeable

// ---- The metafile header (18 bytes) ---------------------------------------------------
namespace header {
constexpr size_t kSize = 18;
constexpr size_t kTypeAt = 0;        // u16: 1 memory, 2 disk
constexpr size_t kHeaderSizeAt = 2;  // u16: 9 words
constexpr size_t kVersionAt = 4;     // u16: 0x0100 or 0x0300
constexpr size_t kSizeAt = 6;        // u32: the whole metafile in words
constexpr size_t kObjectsAt = 10;    // u16: size of the object table
constexpr size_t kMaxRecordAt = 12;  // u32: the largest record in words
constexpr size_t kMembersAt = 16;    // u16: 0
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kVersion3 = 0x0300;
}  // namespace header

// ---- Every record ---------------------------------------------------------------------
namespace record {
constexpr size_t kSizeAt = 0;      // u32: the record in words, these 6 bytes included
constexpr size_t kFunctionAt = 4;  // u16: META_*
constexpr size_t kParamsAt = 6;    // the parameters
constexpr size_t kHeaderSize = 6;
// The byte offset of parameter word i.
constexpr size_t word(size_t i) { return kParamsAt + 2 * i; }
}  // namespace record

// ---- Parameters, as word indexes from the first parameter -----------------------------
// Two words (y, x) or (x numerator ...) are given by the index of the first.

// SETWINDOWORG, SETWINDOWEXT, SETVIEWPORTORG, SETVIEWPORTEXT, OFFSET*ORG,
// MOVETO, LINETO, OFFSETCLIPRGN: y, x.
namespace point { constexpr size_t kY = 0, kX = 1; }
// SCALEWINDOWEXT, SCALEVIEWPORTEXT: y denominator, y numerator, x denominator, x numerator.
namespace scale { constexpr size_t kYDenom = 0, kYNum = 1, kXDenom = 2, kXNum = 3; }
// RECTANGLE, ELLIPSE, INTERSECTCLIPRECT, EXCLUDECLIPRECT: bottom, right, top, left.
namespace box { constexpr size_t kBottom = 0, kRight = 1, kTop = 2, kLeft = 3; }
// ROUNDRECT: the corner's height and width, then the box.
namespace round_rect { constexpr size_t kHeight = 0, kWidth = 1, kBox = 2; }
// ARC, PIE, CHORD: end y, x, start y, x, then the box.
namespace arc { constexpr size_t kEndY = 0, kEndX = 1, kStartY = 2, kStartX = 3, kBox = 4; }
// SETPIXEL: the colour (two words, COLORREF), y, x.
namespace pixel { constexpr size_t kColor = 0, kY = 2, kX = 3; }
// SETBKCOLOR, SETTEXTCOLOR: the COLORREF in two words.
namespace color { constexpr size_t kColor = 0; }
// One-word records: SETBKMODE, SETMAPMODE, SETROP2, SETPOLYFILLMODE,
// SETSTRETCHBLTMODE, SETTEXTALIGN, SETTEXTCHAREXTRA, RESTOREDC, SELECTOBJECT,
// DELETEOBJECT, SELECTPALETTE, SELECTCLIPREGION, INVERTREGION, PAINTREGION.
namespace single { constexpr size_t kValue = 0; }
// SETTEXTJUSTIFICATION: the break count, the extra space.
namespace justification { constexpr size_t kCount = 0, kExtra = 1; }
// POLYLINE, POLYGON: the count, then x, y pairs.
namespace poly { constexpr size_t kCount = 0, kPoints = 1; }
// POLYPOLYGON: the number of polygons, their point counts, then all points.
namespace poly_poly { constexpr size_t kPolygons = 0, kCounts = 1; }
// FILLREGION: region, brush. FRAMEREGION: region, brush, height, width.
namespace region_paint { constexpr size_t kRegion = 0, kBrush = 1, kHeight = 2, kWidth = 3; }
// TEXTOUT: the count, the characters (padded to a word), then y, x after them.
namespace text_out { constexpr size_t kCount = 0, kChars = 1; }
// EXTTEXTOUT: y, x, count, options, the rectangle (left, top, right, bottom) when
// the options clip or fill, the characters padded to a word, then one advance
// word per character when the record has room for them.
namespace ext_text_out {
constexpr size_t kY = 0, kX = 1, kCount = 2, kOptions = 3, kRect = 4;
constexpr size_t kRectWords = 4;
}  // namespace ext_text_out
// CREATEPENINDIRECT: style, width x, width y (unused), colour (two words).
namespace pen { constexpr size_t kStyle = 0, kWidth = 1, kColor = 3; constexpr size_t kWords = 5; }
// CREATEBRUSHINDIRECT: style, colour (two words), hatch.
namespace brush { constexpr size_t kStyle = 0, kColor = 1, kHatch = 3; constexpr size_t kWords = 4; }
// CREATEFONTINDIRECT: height, width, escapement, orientation, weight, then bytes:
// italic, underline, strike-out, charset, out precision, clip precision, quality,
// pitch and family, then the face name (up to 32 bytes, NUL-terminated or not).
namespace font {
constexpr size_t kHeight = 0, kWidth = 1, kEscapement = 2, kOrientation = 3, kWeight = 4;
constexpr size_t kBytes = 5;       // word index where the eight bytes start
constexpr size_t kFace = 9;        // word index of the face name
constexpr size_t kFaceSize = 32;
}  // namespace font
// CREATEPALETTE: version (0x0300), entry count, then four bytes per entry.
namespace palette { constexpr size_t kVersion = 0, kCount = 1, kEntries = 2; }
// DIBCREATEPATTERNBRUSH: style, colour usage, then a packed DIB.
namespace dib_brush { constexpr size_t kStyle = 0, kUsage = 1, kDib = 2; }
// CREATEPATTERNBRUSH: a 16-bit bitmap's header (type, width, height, width bytes,
// then planes and bits per pixel as bytes), 22 bytes not used, then the bits.
namespace bitmap16 {
constexpr size_t kType = 0, kWidth = 1, kHeight = 2, kWidthBytes = 3, kPlanesBits = 4;
constexpr size_t kBitsWord = 16;  // word index of the bits in CREATEPATTERNBRUSH
constexpr size_t kHeaderWords = 5;
}  // namespace bitmap16
// CREATEREGION: next in chain, object type (6), object count (two words), region
// size, scan count, largest scan, bounding box (left, top, right, bottom), then
// the scans: count of x values, top, bottom, the x pairs, the count again.
namespace region {
constexpr size_t kScanCount = 5, kBox = 7, kScans = 11;
}  // namespace region
// PATBLT: the raster operation (two words), height, width, y, x.
namespace pat_blt { constexpr size_t kRop = 0, kHeight = 2, kWidth = 3, kY = 4, kX = 5; }
// BITBLT, DIBBITBLT: rop (two words), source y, x, [a reserved word when the
// record has no bitmap], height, width, destination y, x, then the bitmap.
namespace bit_blt { constexpr size_t kRop = 0, kSrcY = 2, kSrcX = 3, kHeight = 4, kWidth = 5, kY = 6, kX = 7;
                    constexpr size_t kWords = 8; }
// STRETCHBLT, DIBSTRETCHBLT: rop (two words), source height, width, y, x,
// [reserved without a bitmap], destination height, width, y, x, then the bitmap.
namespace stretch_blt {
constexpr size_t kRop = 0, kSrcHeight = 2, kSrcWidth = 3, kSrcY = 4, kSrcX = 5;
constexpr size_t kHeight = 6, kWidth = 7, kY = 8, kX = 9, kWords = 10;
}  // namespace stretch_blt
// STRETCHDIB: rop (two words), colour usage, source height, width, y, x,
// destination height, width, y, x, then a packed DIB.
namespace stretch_dib {
constexpr size_t kRop = 0, kUsage = 2, kSrcHeight = 3, kSrcWidth = 4, kSrcY = 5, kSrcX = 6;
constexpr size_t kHeight = 7, kWidth = 8, kY = 9, kX = 10, kDib = 11;
}  // namespace stretch_dib
// SETDIBTODEV: colour usage, scan lines, first scan line, source y, x, height,
// width, destination y, x, then a packed DIB.
namespace set_dib {
constexpr size_t kUsage = 0, kLines = 1, kStart = 2, kSrcY = 3, kSrcX = 4, kHeight = 5, kWidth = 6;
constexpr size_t kY = 7, kX = 8, kDib = 9;
}  // namespace set_dib
// ESCAPE: the escape function, its byte count, the bytes.
namespace escape { constexpr size_t kFunction = 0, kCount = 1, kData = 2; }

// An enhanced metafile carried in comment escapes: each escape's data starts with
// this 34-byte block, then a piece of the enhanced metafile's bytes.
namespace embedded_emf {
constexpr uint32_t kIdentifier = 0x43464D57;  // "WMFC"
constexpr uint32_t kCommentType = 1;
constexpr uint32_t kVersion = 0x00010000;
constexpr size_t kIdentifierAt = 0, kTypeAt = 4, kVersionAt = 8, kChecksumAt = 12, kFlagsAt = 14;
constexpr size_t kRecordCountAt = 18, kThisSizeAt = 22, kRemainingAt = 26, kTotalSizeAt = 30;
constexpr size_t kHeaderSize = 34;
}  // namespace embedded_emf

}  // namespace winplat::gdi::wmf
