// Logical palettes: CreatePalette, SelectPalette, RealizePalette,
// GetNearestPaletteIndex, and PALETTEINDEX / PALETTERGB colours. Surfaces are true
// colour, so realizing maps nothing and resolving a colour is a lookup.
#include <algorithm>

#include "gdi/bitmaps.h"

namespace winplat::gdi {

namespace {

// The 20 static colours: the first ten and the last ten entries of the system palette.
const COLORREF kDefaultColors[20] = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
};

// Falls back to the stock palette both when the DC has none selected and when the stored value
// does not lead to a palette. Callers still test for null, in case the stock lookup fails.
const PaletteObj* dc_palette(const DeviceContext& dc)
{
    const PaletteObj* p = dc.state.palette ? lookup<PaletteObj>(dc.state.palette) : nullptr;
    return p ? p : lookup<PaletteObj>(stock_object(DEFAULT_PALETTE));
}

COLORREF color_of(const PALETTEENTRY& e) { return RGB(e.peRed, e.peGreen, e.peBlue); }

// The entry with the smallest squared distance in RGB; on a tie the lowest index wins, because
// only a strictly smaller distance replaces the best. RGB(100, 0, 0) against the default colours
// is 10000 from black and 784 from RGB(128, 0, 0), so the result is 1. An empty palette gives 0.
UINT nearest(const PaletteObj& pal, COLORREF c)
{
    UINT best = 0;
    // A negative value means that nothing has been compared yet, so the first entry is accepted at
    // any distance.
    long best_distance = -1;
    for (size_t i = 0; i < pal.entries.size(); ++i) {
        long dr = long(pal.entries[i].peRed) - GetRValue(c), dg = long(pal.entries[i].peGreen) - GetGValue(c),
             db = long(pal.entries[i].peBlue) - GetBValue(c);
        long d = dr * dr + dg * dg + db * db;
        if (best_distance < 0 || d < best_distance) {
            best = UINT(i);
            best_distance = d;
        }
    }
    return best;
}

}  // namespace

GdiObject make_default_palette()
{
    GdiObject obj;
    // The stock mark makes DeleteObject succeed without removing the palette, which dc_palette
    // depends on as its fallback.
    obj.stock = true;
    PaletteObj p;
    for (COLORREF c : kDefaultColors)
        p.entries.push_back(PALETTEENTRY{GetRValue(c), GetGValue(c), GetBValue(c), 0});
    obj.data = std::move(p);
    return obj;
}

// Colours keep the order of the palette, so a position in the result is the palette index; peFlags
// is dropped.
std::vector<COLORREF> dc_palette_colors(const DeviceContext& dc)
{
    std::vector<COLORREF> out;
    if (const PaletteObj* p = dc_palette(dc))
        for (const PALETTEENTRY& e : p->entries)
            out.push_back(color_of(e));
    return out;
}

COLORREF resolve_color(const DeviceContext& dc, COLORREF color)
{
    const PaletteObj* p = dc_palette(dc);
    // A high byte of 1 marks PALETTEINDEX, with the index in the low 16 bits. Under the default
    // palette 0x01000007 gives entry 7, RGB(192, 192, 192), while index 20 lies past its 20
    // entries and gives black.
    if ((color >> 24) == 0x01) {
        size_t index = color & 0xFFFF;
        return p && index < p->entries.size() ? color_of(p->entries[index]) : RGB(0, 0, 0);
    }
    return plain_color(color);
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

HPALETTE WINAPI CreatePalette(const LOGPALETTE* lplgpl)
{
    if (!lplgpl || lplgpl->palVersion != 0x300 || lplgpl->palNumEntries == 0)
        return 0;
    PaletteObj p;
    // palPalEntry is the start of an array with palNumEntries elements that the caller must supply
    // in full. The entries are copied, so the LOGPALETTE may be freed afterwards.
    p.entries.assign(lplgpl->palPalEntry, lplgpl->palPalEntry + lplgpl->palNumEntries);
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(p);
    return make_handle<HPALETTE>(objects().add(std::move(obj)));
}

// The unnamed last argument, which asks for a background palette, has no effect here. While the
// palette is selected, DeleteObject refuses it.
HPALETTE WINAPI SelectPalette(HDC hdc, HPALETTE hpal, BOOL)
{
    DeviceContext* dc = get_dc(hdc);
    uint32_t value = handle_value(hpal);
    if (!dc || !lookup<PaletteObj>(value))
        return 0;
    // The result is a real handle even on the first selection, so 0 means failure and the caller
    // can select the old palette back.
    uint32_t old = dc->state.palette ? dc->state.palette : stock_object(DEFAULT_PALETTE);
    dc->state.palette = value;
    return make_handle<HPALETTE>(old);
}

UINT WINAPI RealizePalette(HDC hdc)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? 0 : GDI_ERROR;  // true-colour surfaces map no entries
}

UINT WINAPI GetNearestPaletteIndex(HPALETTE hpal, COLORREF crColor)
{
    PaletteObj* p = lookup<PaletteObj>(handle_value(hpal));
    // Index 0 is a valid answer, so failure needs a value of its own.
    if (!p)
        return CLR_INVALID;
    return nearest(*p, crColor);
}

UINT WINAPI GetPaletteEntries(HPALETTE hpal, UINT iStartIndex, UINT nEntries, LPPALETTEENTRY lppe)
{
    PaletteObj* p = lookup<PaletteObj>(handle_value(hpal));
    if (!p)
        return 0;
    // A null buffer asks for the total count, whatever start and length were passed.
    if (!lppe)
        return UINT(p->entries.size());
    // This must precede the subtraction below, which is unsigned and would wrap for a start past
    // the end. With 20 entries, start 15 and a request for 10, n is 5.
    if (iStartIndex >= p->entries.size())
        return 0;
    UINT n = std::min<UINT>(nEntries, UINT(p->entries.size()) - iStartIndex);
    std::copy_n(p->entries.begin() + iStartIndex, n, lppe);
    return n;
}

// On a true-colour surface the nearest colour is the resolved colour itself, so no palette search
// is made.
COLORREF WINAPI GetNearestColor(HDC hdc, COLORREF crColor)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? resolve_color(*dc, crColor) : CLR_INVALID;
}
