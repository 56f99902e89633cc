// The X server's own idea of the screen, for what SDL does not report.
#pragma once

namespace winplat::backend::sdl {

// Physical size of the default X screen in millimetres. SDL has no DPI for screens
// whose outputs report no size (Xvfb, many virtual machines), but the X server always
// has one. False when no X display can be opened or it reports no size.
bool x11_screen_mm(int* width_mm, int* height_mm);

}  // namespace winplat::backend::sdl
