// Wide-character and positioned text: TextOutW, ExtTextOutW (with glyph indexes
// and x/y step pairs), GetTextExtentPointW, PolyTextOut, character extra and text
// justification, fonts turned by their escapement, and LOGFONTW fonts.
//
// UTF-16 text is drawn by Unicode code point through the same realized fonts as
// ANSI text; code points the ANSI tables hold use those glyphs and advances. A
// surrogate pair is drawn at its first unit; the second unit draws nothing and
// takes no room, so that a caller's step array still has one entry per unit.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "gdi/text_items.h"

namespace winplat::gdi {

namespace {

// The ANSI tables hold Latin-1 code points other than the C1 controls, which the
// Windows code page puts other characters at.
bool in_ansi_tables(uint32_t cp) { return cp < 0x80 || (cp >= 0xA0 && cp < 0x100); }

TextItem item_of_code_point(const RealizedFont& font, uint32_t cp)
{
    // Only characters from the tables can match the break character; the items made below are
    // never widened by justification.
    if (in_ansi_tables(cp))
        return TextItem{font.glyph[cp], font.advance[cp], cp == font.tm.tmBreakChar};
    unsigned glyph = glyph_of_code_point(font, cp);
    return TextItem{glyph, advance_of_glyph(font, glyph), false};
}

}  // namespace

// Looks in the ANSI table, then in the font's cache, and asks FreeType last. A result of 0, for a
// missing character or a font without a face, is cached too, so it is not looked up again.
unsigned glyph_of_code_point(const RealizedFont& font, uint32_t cp)
{
    if (in_ansi_tables(cp))
        return font.glyph[cp];
    auto it = font.wide_glyph.find(cp);
    if (it != font.wide_glyph.end())
        return it->second;
    unsigned glyph = font.ft_face ? FT_Get_Char_Index(static_cast<FT_Face>(font.ft_face), cp) : 0;
    font.wide_glyph.emplace(cp, glyph);
    return glyph;
}

// Measures a glyph once per font and keeps the result. Without a scaled font the average character
// width stands in. Glyph 0 is measured like the others, so a missing character draws nothing but
// still moves the pen.
int advance_of_glyph(const RealizedFont& font, unsigned glyph)
{
    auto it = font.glyph_advance.find(glyph);
    if (it != font.glyph_advance.end())
        return it->second;
    int advance = int(font.tm.tmAveCharWidth);
    if (font.scaled_font) {
        cairo_glyph_t g{glyph, 0, 0};
        cairo_text_extents_t ext;
        // Measured with the upright scaled font. Turned text uses the same advances, laid along
        // its baseline vector.
        cairo_scaled_font_glyph_extents(static_cast<cairo_scaled_font_t*>(font.scaled_font), &g, 1, &ext);
        advance = int(std::lround(ext.x_advance));
    }
    font.glyph_advance.emplace(glyph, advance);
    return advance;
}

std::vector<TextItem> ansi_items(const RealizedFont& font, const char* text, int n)
{
    std::vector<TextItem> items;
    items.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        // Without the cast, bytes from 0x80 up could index the tables with a negative number.
        unsigned char c = static_cast<unsigned char>(text[i]);
        items.push_back(TextItem{font.glyph[c], font.advance[c], c == font.tm.tmBreakChar});
    }
    return items;
}

std::vector<TextItem> glyph_items(const RealizedFont& font, const char* text, int n)
{
    std::vector<TextItem> items;
    for (int i = 0; i < n; ++i) {
        unsigned glyph = static_cast<unsigned char>(text[i]);
        // An index says nothing about the character behind it, so such items never count as
        // breaks.
        items.push_back(TextItem{glyph, advance_of_glyph(font, glyph), false});
    }
    return items;
}

// Yields exactly one item per input unit, surrogates included, because text_out pairs item i with
// entry i of the caller's step array.
std::vector<TextItem> wide_items(const RealizedFont& font, const WCHAR* text, int n, bool glyph_indexes)
{
    std::vector<TextItem> items;
    items.reserve(size_t(std::max(n, 0)));
    for (int i = 0; i < n; ++i) {
        uint32_t unit = text[i];
        if (glyph_indexes) {
            items.push_back(TextItem{unit, advance_of_glyph(font, unit), false});
            continue;
        }
        // The bound on i + 1 is tested before the next unit is read. A surrogate without its
        // partner falls through and is looked up as a code point of its own.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // The units D83D DE00 give 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
            uint32_t cp = 0x10000 + ((unit - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00);
            items.push_back(item_of_code_point(font, cp));
            items.push_back(TextItem{0, 0, false});
            // Steps over the second unit, whose item has just been added.
            ++i;
            continue;
        }
        items.push_back(item_of_code_point(font, unit));
    }
    return items;
}

// Works in whole device pixels: the character extra is scaled and rounded once and then added
// alike to each item, and break items get their part of the justification on top.
std::vector<int> spaced_advances(const DeviceContext& dc, const std::vector<TextItem>& items)
{
    std::vector<int> out;
    out.reserve(items.size());
    double scale = logical_scale_x(dc);
    long extra = std::lround(std::clamp(dc.state.char_extra * scale, -1e6, 1e6));
    // The justification's extra pixels go to the breaks, the remainder to the first ones.
    long break_total = std::lround(std::clamp(dc.state.break_extra * scale, -1e6, 1e6));
    int breaks = dc.state.break_count;
    // Division truncates towards zero, so share and rest have the sign of the total. A total of 10
    // over 3 breaks gives 4, 3, 3; a total of -7 gives -3, -2, -2. A break count of zero leaves
    // both at 0 and avoids the division.
    long share = breaks > 0 ? break_total / breaks : 0, rest = breaks > 0 ? break_total % breaks : 0;
    // Counts breaks within this call only, so the remainder is dealt out afresh for each string.
    int seen = 0;
    for (const TextItem& item : items) {
        long a = item.advance + extra;
        if (item.is_break && breaks > 0) {
            a += share + (seen < std::labs(rest) ? (rest > 0 ? 1 : -1) : 0);
            ++seen;
        }
        out.push_back(int(a));
    }
    return out;
}

TextDirection turned_by_font(const DeviceContext& dc, TextDirection dir)
{
    const FontObj* font = lookup<FontObj>(dc.state.font);
    if (!font)
        font = lookup<FontObj>(stock_object(SYSTEM_FONT));
    LONG escapement = font ? font->log.lfEscapement % 3600 : 0;
    // Under GM_ADVANCED the characters take their own angle; otherwise the baseline's.
    LONG orientation = font && dc.state.graphics_mode == GM_ADVANCED ? font->log.lfOrientation % 3600 : escapement;
    if (escapement == 0 && orientation == 0)
        return dir;
    // The angles are counted in logical axes: a mapping that flips one axis (a
    // window extent of negative height, as charts use) mirrors them on the device,
    // so that 2700 reads upward there. The glyphs themselves are not mirrored.
    const Affine& page = dc.to_device;
    if (page.m11 * page.m22 - page.m12 * page.m21 < 0) {
        escapement = -escapement;
        orientation = -orientation;
    }
    // Counter-clockwise on the device, whose y axis points down.
    double a = escapement * M_PI / 1800.0, c = std::cos(a), s = std::sin(a);
    TextDirection out;
    out.upright = false;
    out.glyph_turn = (orientation - escapement) * M_PI / 1800.0;
    out.bx = dir.bx * c + dir.by * s;
    out.by = -dir.bx * s + dir.by * c;
    out.dx = dir.dx * c + dir.dy * s;
    out.dy = -dir.dx * s + dir.dy * c;
    return out;
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

namespace {

BOOL wide_text_out(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCWSTR text, UINT count, const INT* dx)
{
    DeviceContext* dc = get_dc(hdc);
    // Counts that do not fit an int are refused before the cast below; a null string passes only
    // with a count of zero.
    if (!dc || count > 0x7FFFFFFF || (count > 0 && !text))
        return FALSE;
    if (dc->recorder)
        record_text_w(*dc, x, y, options, rect, text, count, dx);
    return text_out(*dc, x, y, options, rect, wide_items(dc_font(*dc), text, int(count), options & ETO_GLYPH_INDEX),
                    dx);
}

BOOL wide_extent(HDC hdc, LPCWSTR text, int n, LPSIZE size)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !size || n < 0 || (n > 0 && !text))
        return FALSE;
    // Measuring takes the units as characters, never as glyph indexes.
    return text_extent_of(*dc, wide_items(dc_font(*dc), text, n, false), size);
}

// Face names reach fontconfig as ANSI; characters beyond Latin-1 cannot name a
// face the platform maps.
void narrow_face(const WCHAR* face, CHAR* out)
{
    // Writes at most LF_FACESIZE - 1 characters and no terminator, so out must be zeroed
    // beforehand, as both callers do.
    for (int i = 0; i < LF_FACESIZE - 1 && face[i]; ++i)
        out[i] = face[i] < 0x100 ? CHAR(face[i]) : '?';
}

}  // namespace

BOOL WINAPI TextOutW(HDC hdc, int nXStart, int nYStart, LPCWSTR lpString, int cchString)
{
    if (cchString < 0)
        return FALSE;
    return wide_text_out(hdc, nXStart, nYStart, 0, nullptr, lpString, UINT(cchString), nullptr);
}

BOOL WINAPI ExtTextOutW(HDC hdc, int X, int Y, UINT fuOptions, const RECT* lprc, LPCWSTR lpString, UINT cbCount,
                        const INT* lpDx)
{
    return wide_text_out(hdc, X, Y, fuOptions, lprc, lpString, cbCount, lpDx);
}

BOOL WINAPI GetTextExtentPointW(HDC hdc, LPCWSTR lpString, int cbString, LPSIZE lpSize)
{
    return wide_extent(hdc, lpString, cbString, lpSize);
}

BOOL WINAPI GetTextExtentPoint32W(HDC hdc, LPCWSTR lpString, int c, LPSIZE lpSize)
{
    return wide_extent(hdc, lpString, c, lpSize);
}

// Draws the strings in order and stops at the first failure; those already drawn stay. A count of
// zero succeeds without looking at hdc.
BOOL WINAPI PolyTextOutA(HDC hdc, const POLYTEXTA* pptxt, int cStrings)
{
    if (!pptxt || cStrings < 0)
        return FALSE;
    for (int i = 0; i < cStrings; ++i) {
        const POLYTEXTA& t = pptxt[i];
        // The rectangle is passed every time, since text_out reads it only when the entry's flags
        // ask for filling or clipping.
        if (!ExtTextOutA(hdc, t.x, t.y, t.uiFlags, &t.rcl, t.lpstr, t.n, t.pdx))
            return FALSE;
    }
    return TRUE;
}

// The wide counterpart, with the same early stop; t.n counts UTF-16 units.
BOOL WINAPI PolyTextOutW(HDC hdc, const POLYTEXTW* pptxt, int cStrings)
{
    if (!pptxt || cStrings < 0)
        return FALSE;
    for (int i = 0; i < cStrings; ++i) {
        const POLYTEXTW& t = pptxt[i];
        if (!ExtTextOutW(hdc, t.x, t.y, t.uiFlags, &t.rcl, t.lpstr, t.n, t.pdx))
            return FALSE;
    }
    return TRUE;
}

// Returns the previous extra. Since 0 is a valid extra, failure is reported as 0x80000000. The
// value is stored in logical units and scaled when text is laid out, so a later change of mapping
// affects it.
int WINAPI SetTextCharacterExtra(HDC hdc, int nCharExtra)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc)
        return int(0x80000000);
    int old = dc->state.char_extra;
    dc->state.char_extra = nCharExtra;
    return old;
}

int WINAPI GetTextCharacterExtra(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.char_extra : int(0x80000000);
}

BOOL WINAPI SetTextJustification(HDC hdc, int nBreakExtra, int nBreakCount)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || nBreakCount < 0)
        return FALSE;
    // A count of zero switches justification off and clears the extra with it. Otherwise the total
    // is stored undivided, and spaced_advances splits it among the breaks.
    dc->state.break_extra = nBreakCount ? nBreakExtra : 0;
    dc->state.break_count = nBreakCount;
    return TRUE;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* lplf)
{
    if (!lplf)
        return 0;
    LOGFONTA lf{};
    // The two structures share their layout up to the face name, which is the last member, so one
    // copy covers the rest. Only the name needs converting.
    std::memcpy(&lf, lplf, offsetof(LOGFONTA, lfFaceName));
    narrow_face(lplf->lfFaceName, lf.lfFaceName);
    return CreateFontIndirectA(&lf);
}

HFONT WINAPI CreateFontW(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                         DWORD fdwItalic, DWORD fdwUnderline, DWORD fdwStrikeOut, DWORD fdwCharSet,
                         DWORD fdwOutputPrecision, DWORD fdwClipPrecision, DWORD fdwQuality,
                         DWORD fdwPitchAndFamily, LPCWSTR lpszFace)
{
    // Zeroed so that the name is terminated whatever its length; a null lpszFace is passed on as
    // an empty name.
    CHAR face[LF_FACESIZE] = {};
    if (lpszFace)
        narrow_face(lpszFace, face);
    return CreateFontA(nHeight, nWidth, nEscapement, nOrientation, fnWeight, fdwItalic, fdwUnderline, fdwStrikeOut,
                       fdwCharSet, fdwOutputPrecision, fdwClipPrecision, fdwQuality, fdwPitchAndFamily, face);
}
