// What the X window manager is told of a window's frame, beyond what SDL says:
// its type (a dialog) and the functions and buttons its frame offers.
#pragma once

#include <SDL.h>

namespace winplat::backend::sdl {

struct FrameHints {
    bool dialog = false;    // _NET_WM_WINDOW_TYPE_DIALOG
    bool resizable = true;  // a sizing border
    bool minimize = true;   // a minimise button
    bool maximize = true;   // a maximise button
};

// Sets the hints on a window not yet shown; nothing on a display that is not X11.
void x11_set_frame_hints(SDL_Window* window, const FrameHints& hints);

}  // namespace winplat::backend::sdl
