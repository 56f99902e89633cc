/*
 * Writes a window's type and frame hints to the X server as window properties. The one function
 * gets the X display and window id from SDL, marks the window as a dialog if asked, then grows a
 * functions mask and a decorations mask side by side and stores both in one Motif property. When
 * SDL gives no X11 handle it returns before touching anything.
 */
#include "backend/sdl/x11_frame.h"

#include <SDL_syswm.h>

namespace winplat::backend::sdl {

namespace {

// The Motif hints' bits, which openbox and other window managers read for the
// functions a frame offers and the decorations it draws.
enum : unsigned long {
    kMwmHintsFunctions = 1,
    kMwmHintsDecorations = 2,
    kMwmFuncResize = 2,
    kMwmFuncMove = 4,
    kMwmFuncMinimize = 8,
    kMwmFuncMaximize = 16,
    kMwmFuncClose = 32,
    kMwmDecorBorder = 2,
    kMwmDecorResizeH = 4,
    kMwmDecorTitle = 8,
    kMwmDecorMenu = 16,
    kMwmDecorMinimize = 32,
    kMwmDecorMaximize = 64,
};

}  // namespace

void x11_set_frame_hints(SDL_Window* window, const FrameHints& hints)
{
    SDL_SysWMinfo info;
    // SDL fills in the structure only for a version it knows, so the version must be set before
    // the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    Display* display = info.info.x11.display;
    ::Window xid = info.info.x11.window;
    if (hints.dialog) {
        Atom type = XInternAtom(display, "_NET_WM_WINDOW_TYPE", False);
        Atom dialog = XInternAtom(display, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        XChangeProperty(display, xid, type, XA_ATOM, 32, PropModeReplace, reinterpret_cast<unsigned char*>(&dialog),
                        1);
    }
    unsigned long functions = kMwmFuncMove | kMwmFuncClose;
    unsigned long decorations = kMwmDecorBorder | kMwmDecorTitle | kMwmDecorMenu;
    if (hints.resizable) {
        functions |= kMwmFuncResize;
        decorations |= kMwmDecorResizeH;
    }
    if (hints.minimize) {
        functions |= kMwmFuncMinimize;
        decorations |= kMwmDecorMinimize;
    }
    if (hints.maximize) {
        functions |= kMwmFuncMaximize;
        decorations |= kMwmDecorMaximize;
    }
    // flags, functions, decorations, input mode, status
    long motif[5] = {long(kMwmHintsFunctions | kMwmHintsDecorations), long(functions), long(decorations), 0, 0};
    Atom motif_hints = XInternAtom(display, "_MOTIF_WM_HINTS", False);
    // Xlib takes format 32 data as an array of long, even where long has 64 bits, hence long
    // motif[5].
    XChangeProperty(display, xid, motif_hints, motif_hints, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(motif), 5);
    XFlush(display);
}

}  // namespace winplat::backend::sdl
