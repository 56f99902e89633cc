// Scroll bars inside the user layer: the drawing of a window's standard bars,
// and the tracking loop that a click on a standard bar (through DefWindowProc's
// SC_VSCROLL/SC_HSCROLL) or on a scroll bar control runs.
#pragma once

#include <windows.h>

namespace winplat::user {

// Tracks a press on bar (SB_HORZ, SB_VERT or SB_CTL) of hwnd at a screen
// point until the button is released, reporting through WM_VSCROLL/WM_HSCROLL.
void scroll_bar_track(HWND hwnd, int bar, POINT screen_pt);
// Draws a window's standard scroll bar (vertical or horizontal) into its
// non-client area at rect.
void paint_standard_bar(HWND hwnd, HDC dc, const RECT& rect, bool vertical);
void scroll_bar_reset();

}  // namespace winplat::user
