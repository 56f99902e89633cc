// The display backend: one table of driver functions per kind of screen, so the
// window manager of the user layer never knows which screen it draws on.
//
// A native window is what the desktop shows for one top-level window of the user
// layer (main window, dialog, message box, open popup menu). Its content is a Cairo
// image surface owned by the user layer: everything inside the desktop's own frame
// (the menu bar and the client area; for popups and dialogs drawn by the platform,
// the whole window). Coordinates in events are pixels of that surface.
#pragma once

#include <cstdint>

#include "gdi/screen.h"

typedef struct _cairo_surface cairo_surface_t;

namespace winplat::backend {

using ScreenInfo = gdi::DisplayMetrics;

enum class ShowState { Hidden, Normal, Minimized, Maximized };

enum class EventKind {
    MouseMove,    // x, y, buttons
    ButtonDown,   // x, y, button (1 left, 2 middle, 3 right), clicks (2 for a double click)
    ButtonUp,     // x, y, button
    Wheel,        // x, y, wheel (120 per notch, positive away from the user)
    KeyDown,      // vk, ch (the ANSI character the key gives with its modifiers, 0 if none), repeat
    KeyUp,        // vk
    Resized,      // width, height: new content size set by the desktop
    Moved,        // x, y: new screen position of the content
    CloseRequest, // the desktop's close button
    Minimized,
    Maximized,
    Restored,
    FocusGained,
    FocusLost,
    Exposed,      // content must be presented again
};

// Modifier bits in Event::mods.
enum : unsigned { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

struct Event {
    EventKind kind = EventKind::MouseMove;
    uint32_t window = 0;  // native window id
    int x = 0, y = 0;
    int width = 0, height = 0;
    int button = 0;
    int clicks = 1;
    int wheel = 0;
    unsigned mods = 0;
    unsigned buttons = 0; // held mouse buttons: bit 0 left, 1 middle, 2 right
    int vk = 0;
    int ch = 0;
    bool repeat = false;
    uint32_t time_ms = 0;
};

// What the desktop is told a decorated window is: an ordinary window, or a
// dialog box or message box (transient for its owner, of the dialog type).
enum class WindowKind { Normal, Dialog };

struct WindowSpec {
    const char* title = "";
    int x = 0, y = 0;          // screen position of the content
    int width = 0, height = 0; // content size
    bool decorated = true;     // false for popups drawn wholly by the platform (menus)
    bool resizable = true;     // a sizing border: the desktop may resize it
    bool minimize_box = true;  // the desktop's frame offers minimise
    bool maximize_box = true;  // the desktop's frame offers maximise
    WindowKind kind = WindowKind::Normal;
    uint32_t owner = 0;        // native owner window, 0 for none
};

enum class CursorShape { Arrow, Wait, Hidden };

struct Driver {
    const char* name;
    bool (*open)();   // starts the backend; false when it cannot run here
    void (*close)();
    ScreenInfo (*screen)();
    uint32_t (*create_window)(const WindowSpec& desc); // 0 on failure
    void (*destroy_window)(uint32_t window);
    void (*show_window)(uint32_t window, ShowState state);
    void (*set_window_rect)(uint32_t window, int x, int y, int width, int height);
    void (*set_title)(uint32_t window, const char* title);
    void (*raise_window)(uint32_t window);
    // Shows the surface's pixels in the native window; dirty may be null for all of it.
    void (*present)(uint32_t window, cairo_surface_t* surface, int dirty_x, int dirty_y, int dirty_w,
                    int dirty_h);
    bool (*poll)(Event* out);      // next pending event, without waiting
    void (*wait)(int timeout_ms);  // blocks until an event may be pending, or the timeout (-1: none)
    void (*set_cursor)(CursorShape shape);
    uint32_t (*ticks)();           // milliseconds since the backend opened
};

// The SDL driver from its module (sdl/sdl_module.h), loaded on the first call;
// nullptr when the module cannot be loaded.
const Driver* sdl_driver();
const Driver& headless_driver();

}  // namespace winplat::backend

namespace winplat::backend {

// The driver this process uses, opened on first call: the one named by
// WINPLAT_BACKEND, else by [Display] Backend= of winplat.ini ("sdl" or
// "headless"), else SDL; headless whenever SDL cannot open (no display).
const Driver& open_backend();
// Closes the open driver; the next open_backend chooses again.
void close_backend();

}  // namespace winplat::backend
