// What the metafile files share: the checked header, metafile handles, the file
// access by DOS or host path, and the wide-string conversions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/byte_reader.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi::emf {

// Sizes of the header record: the base form and the two extensions.
constexpr size_t kHeaderBase = 88;
constexpr size_t kHeaderExt1 = 100;
constexpr size_t kHeaderFull = 108;
// Files larger than this are not metafiles this platform reads.
constexpr size_t kMaxFileSize = size_t(1) << 30;

// The header of a metafile in bytes, checked: a header record of a valid size and
// signature. used is how many bytes the metafile occupies: its nBytes, cut to what
// the data holds when the header claims more.
struct Header {
    ENHMETAHEADER h{};
    size_t used = 0;
};
ParseResult<Header> parse_header(const uint8_t* data, size_t size);

// A metafile handle for bytes whose header parses; 0 otherwise.
HENHMETAFILE make_metafile(std::vector<uint8_t> bytes);
const EnhMetaFileObj* get_metafile(HENHMETAFILE hemf);

// Whole files by DOS path (through the platform's file calls) or host path (one
// starting with '/'); false when the file cannot be read or written.
bool read_whole_file(const char* path, std::vector<uint8_t>* out);
bool write_whole_file(const char* path, const std::vector<uint8_t>& bytes);

// Metafile strings (face names, descriptions, file names) are UTF-16; the ANSI
// calls and fonts see them in the ANSI code page, 1252 (kernel/cp1252.h), as the
// rest of the platform does: a character the code page lacks becomes '?', a byte
// it leaves undefined U+FFFD. utf8_from_wide is for host paths; count < 0 reads up
// to a NUL.
std::string ansi_from_wide(const char16_t* text, long count);
std::string utf8_from_wide(const char16_t* text);
std::u16string wide_from_ansi(const char* text);
char16_t wide_of_ansi(char c);

// A LOGFONTA of a font record's fields, both metafiles' records naming them alike;
// the face name is the caller's.
template <typename Fields>
LOGFONTA logfont_of(const Fields& v)
{
    LOGFONTA lf{};
    lf.lfHeight = v.height;
    lf.lfWidth = v.width;
    lf.lfEscapement = v.escapement;
    lf.lfOrientation = v.orientation;
    lf.lfWeight = v.weight;
    lf.lfItalic = v.italic;
    lf.lfUnderline = v.underline;
    lf.lfStrikeOut = v.strike_out;
    lf.lfCharSet = v.char_set;
    lf.lfOutPrecision = v.out_precision;
    lf.lfClipPrecision = v.clip_precision;
    lf.lfQuality = v.quality;
    lf.lfPitchAndFamily = v.pitch_and_family;
    return lf;
}

}  // namespace winplat::gdi::emf
