/*
 * Opens a short connection to the default X display to read its size in millimetres, and succeeds
 * only when both numbers are positive.
 */
#include "backend/sdl/x11_screen.h"

#include <X11/Xlib.h>

namespace winplat::backend::sdl {

bool x11_screen_mm(int* width_mm, int* height_mm)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    int screen = DefaultScreen(display);
    *width_mm = DisplayWidthMM(display, screen);
    *height_mm = DisplayHeightMM(display, screen);
    XCloseDisplay(display);
    return *width_mm > 0 && *height_mm > 0;
}

}  // namespace winplat::backend::sdl
