// What the Windows metafile files share: the checked layout of a file (placeable
// header, metafile header, where the records lie) and metafile handles.
#pragma once

#include <cstdint>
#include <vector>

#include <windows.h>
#include <winplat/byte_reader.h>

#include "gdi/gdi_internal.h"

namespace winplat::gdi::wmf {

// The placeable header's fields, when a file begins with one.
struct Placeable {
    RECT box{0, 0, 0, 0};  // metafile units
    uint16_t inch = 0;     // metafile units per inch
    bool checksum_ok = false;
};

// A checked file: where the metafile header starts (0, or 22 after a placeable
// header), its fields, and how many bytes from there the records may use: the
// header's size in words, cut to what the data holds.
struct Layout {
    bool has_placeable = false;
    Placeable placeable;
    size_t start = 0;
    uint16_t header_words = 0;
    uint32_t size_words = 0;
    uint16_t objects = 0;
    size_t used = 0;  // bytes from start
};
ParseResult<Layout> parse_layout(const uint8_t* data, size_t size);

// A metafile handle for bytes (from the metafile header on) whose header parses; 0 otherwise.
HMETAFILE make_metafile(std::vector<uint8_t> bytes);
const MetaFileObj* get_metafile(HMETAFILE hmf);

// The first window origin and extent the records set (logical units); false when
// they set no extent.
bool first_window(const std::vector<uint8_t>& bytes, POINT* org, SIZE* ext);

// The records of an enhanced metafile as the 16-bit records of the same calls: a
// whole Windows metafile, header and end record included.
std::vector<uint8_t> wmf_from_emf(const std::vector<uint8_t>& emf);

// The enhanced metafile carried whole in the file's comment escapes; empty when
// there is none, or its pieces do not add up.
std::vector<uint8_t> carried_emf(const std::vector<uint8_t>& bytes);

}  // namespace winplat::gdi::wmf
