// Text as the text calls lay it out: one item per character (or glyph index) with
// its glyph and advance, shared by the ANSI and the wide calls.
#pragma once

#include <vector>

#include "gdi/gdi_internal.h"

namespace winplat::gdi {

struct TextItem {
    unsigned glyph;    // 0: nothing drawn
    int advance;       // device pixels, from the font
    bool is_break;     // the font's break character, which justification widens
};

std::vector<TextItem> ansi_items(const RealizedFont& font, const char* text, int n);
// ETO_GLYPH_INDEX: the bytes (ANSI) or code units (wide) are glyph indexes.
std::vector<TextItem> glyph_items(const RealizedFont& font, const char* text, int n);
std::vector<TextItem> wide_items(const RealizedFont& font, const WCHAR* text, int n, bool glyph_indexes);

// Each item's advance with the DC's character extra and text justification added.
std::vector<int> spaced_advances(const DeviceContext& dc, const std::vector<TextItem>& items);

// The text direction turned by the selected font's escapement.
TextDirection turned_by_font(const DeviceContext& dc, TextDirection dir);

// Draws items as TextOut and ExtTextOut do (logical_dx: one step per item, or pairs
// of steps with ETO_PDY).
BOOL text_out(DeviceContext& dc, int x, int y, UINT options, const RECT* rect, const std::vector<TextItem>& items,
              const INT* logical_dx);

// GetTextExtentPoint of items, logical units.
BOOL text_extent_of(DeviceContext& dc, const std::vector<TextItem>& items, LPSIZE size);

}  // namespace winplat::gdi
