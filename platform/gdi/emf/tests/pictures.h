// Pictures drawn with ordinary GDI calls, one for each group of records: the
// player tests record and play them, and the fuzzer's seeds are made of them.
#pragma once

#include <cstddef>

#include <windows.h>

namespace winplat::testing::pictures {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

// Each draws inside 64 x 64 logical units from the origin.
void lines(HDC dc);
void filled_rectangle(HDC dc);
void pens(HDC dc);
void anisotropic(HDC dc);
void rotated(HDC dc);
void text(HDC dc);
void clipping(HDC dc);
void saved_state(HDC dc);
void figures(HDC dc);
void hatch_and_rop(HDC dc);
void paths_and_regions(HDC dc);
void ext_pens(HDC dc);

struct Picture {
    const char* name;
    void (*draw)(HDC);
};
extern const Picture kAll[];
extern const size_t kCount;

}  // namespace winplat::testing::pictures
