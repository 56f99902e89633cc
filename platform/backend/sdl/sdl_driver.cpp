// The SDL2 display backend: each native window is an SDL window whose software
// framebuffer receives the user layer's Cairo surfaces; SDL's events become backend
// events.
//
// The desktop acts on windows asynchronously. The driver keeps, per window, the state,
// position and size the caller knows (from its own calls or from events already
// reported) and reports a change only when the desktop's state differs from that, so
// the window manager's echoes of the program's own requests do not come back as
// Resized or Maximized events.
#include <SDL.h>
#include <cairo.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "backend/backend.h"
#include "backend/dpi_setting.h"
#include "backend/sdl/sdl_keys.h"
#include "backend/sdl/sdl_module.h"
#include "backend/sdl/x11_frame.h"
#include "backend/sdl/x11_screen.h"

namespace winplat::backend {

namespace {

// The program that loaded the module, for its settings.
const ModuleHost* g_host = nullptr;

// Larger contents are cut to this size: no desktop shows them, and a framebuffer of
// 100,000 pixels square cannot be allocated.
constexpr int kMaxWindowSide = 8192;

struct NativeWindow {
    SDL_Window* sdl = nullptr;
    uint32_t id = 0;        // SDL window id, the backend's native window id
    ShowState state = ShowState::Hidden; // as the caller knows it
    int x = 0, y = 0;       // content position the caller knows
    int width = 0, height = 0;
    // Decorated: move the content to x, y once the frame is known. Without a window
    // manager no frame comes, the content stays where it was put, and the desktop
    // moves nothing.
    bool place_pending = false;
};

struct SdlState {
    bool open = false;
    uint32_t base_ticks = 0;            // SDL_GetTicks() when the backend opened
    std::vector<NativeWindow> windows;  // every window created and not destroyed
    std::deque<Event> pending;          // translated events not yet handed out
    unsigned held_buttons = 0;          // mouse buttons down, as Event::buttons bits
    SDL_Cursor* arrow = nullptr;        // system cursors, made on first use
    SDL_Cursor* wait = nullptr;
};

SdlState g_sdl;

NativeWindow* find_window(uint32_t id)
{
    if (id == 0)
        return nullptr;
    for (NativeWindow& w : g_sdl.windows) {
        if (w.id == id)
            return &w;
    }
    return nullptr;
}

int clamp_side(int side)
{
    return side < 1 ? 1 : (side > kMaxWindowSide ? kMaxWindowSide : side);
}

unsigned mods_from_sdl(Uint16 mod)
{
    unsigned mods = 0;
    if (mod & KMOD_SHIFT)
        mods |= kModShift;
    if (mod & KMOD_CTRL)
        mods |= kModCtrl;
    if (mod & KMOD_ALT)
        mods |= kModAlt;
    return mods;
}

uint32_t event_time(Uint32 timestamp)
{
    return timestamp - g_sdl.base_ticks;
}

Event make_event(EventKind kind, const NativeWindow& w, Uint32 timestamp)
{
    Event e;
    e.kind = kind;
    e.window = w.id;
    e.time_ms = event_time(timestamp);
    return e;
}

// ---------------------------------------------------------------------------
// Screen
// ---------------------------------------------------------------------------

// [Display] DPI= of winplat.ini, 0 when not set or not a resolution.
int dpi_setting()
{
    return dpi_from_setting(g_host && g_host->setting ? g_host->setting("Display", "DPI", "") : "");
}

bool is_x11_driver()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::strcmp(driver, "x11") == 0;
}

ScreenInfo sdl_screen()
{
    ScreenInfo info;
    if (!g_sdl.open)
        return info;
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
        info.width = bounds.w;
        info.height = bounds.h;
    }
    float hdpi = 0, vdpi = 0;
    int width_mm = 0, height_mm = 0;
    if (SDL_GetDisplayDPI(0, nullptr, &hdpi, &vdpi) == 0 && hdpi > 0 && vdpi > 0) {
        info.dpi_x = static_cast<int>(std::lround(hdpi));
        info.dpi_y = static_cast<int>(std::lround(vdpi));
        info.width_mm = static_cast<int>(std::lround(info.width * 25.4 / hdpi));
        info.height_mm = static_cast<int>(std::lround(info.height * 25.4 / vdpi));
    } else if (is_x11_driver() && sdl::x11_screen_mm(&width_mm, &height_mm)) {
        info.width_mm = width_mm;
        info.height_mm = height_mm;
        info.dpi_x = static_cast<int>(std::lround(info.width * 25.4 / width_mm));
        info.dpi_y = static_cast<int>(std::lround(info.height * 25.4 / height_mm));
    } else {
        // No size known: 96 pixels per inch, as Windows assumes.
        info.width_mm = static_cast<int>(std::lround(info.width * 25.4 / info.dpi_x));
        info.height_mm = static_cast<int>(std::lround(info.height * 25.4 / info.dpi_y));
    }
    // [Display] DPI= of winplat.ini overrides what the display says (a monitor that
    // reports a wrong size, or a projector).
    if (int dpi = dpi_setting(); dpi > 0) {
        info.dpi_x = info.dpi_y = dpi;
        info.width_mm = static_cast<int>(std::lround(info.width * 25.4 / dpi));
        info.height_mm = static_cast<int>(std::lround(info.height * 25.4 / dpi));
    }
    return info;
}

// ---------------------------------------------------------------------------
// Opening and closing
// ---------------------------------------------------------------------------

void sdl_close();

bool sdl_open()
{
    if (g_sdl.open)
        return true;
    // Without a display SDL would fall back to its offscreen driver; that is the
    // headless backend's job. An explicit SDL_VIDEODRIVER (dummy for benchmarks) wins.
    const char* forced = std::getenv("SDL_VIDEODRIVER");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!forced || !*forced) && (!display || !*display) && (!wayland || !*wayland))
        return false;

    // Plain software framebuffers: with acceleration each window surface is backed by
    // software OpenGL and costs tens of milliseconds to get.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // The program's windows end by WM_CLOSE and DestroyWindow, never by SDL_QUIT, and
    // signals keep their ordinary meaning.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Windows' double-click rules: 500 ms, within a box 4 pixels wide.
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, "500");
    SDL_SetHint(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, "2");
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        return false;
    g_sdl = SdlState{};
    g_sdl.open = true;
    g_sdl.base_ticks = SDL_GetTicks();
    SDL_StartTextInput();
    return true;
}

void sdl_close()
{
    if (!g_sdl.open)
        return;
    for (NativeWindow& w : g_sdl.windows)
        SDL_DestroyWindow(w.sdl);
    if (g_sdl.arrow)
        SDL_FreeCursor(g_sdl.arrow);
    if (g_sdl.wait)
        SDL_FreeCursor(g_sdl.wait);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    g_sdl = SdlState{};
}

// ---------------------------------------------------------------------------
// Windows
// ---------------------------------------------------------------------------

// Moves a decorated window's content to where the caller placed it, once the desktop's
// frame is known: at creation SDL can only place the frame.
void settle_placement(NativeWindow& w)
{
    if (!w.place_pending)
        return;
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(w.sdl, &top, &left, &bottom, &right) != 0)
        return;
    if (top == 0 && left == 0 && bottom == 0 && right == 0)
        return;
    w.place_pending = false;
    int x = 0, y = 0;
    SDL_GetWindowPosition(w.sdl, &x, &y);
    if (x != w.x || y != w.y)
        SDL_SetWindowPosition(w.sdl, w.x, w.y);
}

uint32_t sdl_create_window(const WindowSpec& desc)
{
    if (!g_sdl.open)
        return 0;
    Uint32 flags = SDL_WINDOW_HIDDEN;
    if (desc.decorated) {
        if (desc.resizable)
            flags |= SDL_WINDOW_RESIZABLE;
    } else {
        // Popups the platform draws whole: no frame, no window manager placement.
        flags |= SDL_WINDOW_BORDERLESS | SDL_WINDOW_POPUP_MENU | SDL_WINDOW_SKIP_TASKBAR;
    }
    int width = clamp_side(desc.width);
    int height = clamp_side(desc.height);
    std::string title = sdl::utf8_from_ansi(desc.title);
    SDL_Window* window = SDL_CreateWindow(title.c_str(), desc.x, desc.y, width, height, flags);
    if (!window)
        return 0;
    NativeWindow w;
    w.sdl = window;
    w.id = SDL_GetWindowID(window);
    w.x = desc.x;
    w.y = desc.y;
    w.width = width;
    w.height = height;
    w.place_pending = desc.decorated;
    // Keeps dialogs above their owner (a transient window for the window manager).
    if (NativeWindow* owner = find_window(desc.owner))
        SDL_SetWindowModalFor(window, owner->sdl);
    // A dialog box is of the dialog type, and a frame offers only the buttons
    // and the sizing its window's style asks for.
    if (desc.decorated && is_x11_driver())
        sdl::x11_set_frame_hints(window, sdl::FrameHints{desc.kind == WindowKind::Dialog, desc.resizable,
                                                         desc.minimize_box, desc.maximize_box});
    g_sdl.windows.push_back(w);
    return w.id;
}

void sdl_destroy_window(uint32_t window)
{
    for (size_t i = 0; i < g_sdl.windows.size(); ++i) {
        if (g_sdl.windows[i].id != window)
            continue;
        SDL_DestroyWindow(g_sdl.windows[i].sdl);
        g_sdl.windows.erase(g_sdl.windows.begin() + static_cast<std::ptrdiff_t>(i));
        break;
    }
    std::erase_if(g_sdl.pending, [window](const Event& e) { return e.window == window; });
}

void sdl_show_window(uint32_t window, ShowState state)
{
    NativeWindow* w = find_window(window);
    if (!w)
        return;
    Uint32 flags = SDL_GetWindowFlags(w->sdl);
    switch (state) {
    case ShowState::Hidden:
        SDL_HideWindow(w->sdl);
        break;
    case ShowState::Normal:
        SDL_ShowWindow(w->sdl);
        if (flags & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED))
            SDL_RestoreWindow(w->sdl);
        break;
    case ShowState::Minimized:
        SDL_ShowWindow(w->sdl);
        SDL_MinimizeWindow(w->sdl);
        break;
    case ShowState::Maximized:
        SDL_ShowWindow(w->sdl);
        SDL_MaximizeWindow(w->sdl);
        break;
    }
    w->state = state;
    settle_placement(*w);
}

void sdl_set_window_rect(uint32_t window, int x, int y, int width, int height)
{
    NativeWindow* w = find_window(window);
    if (!w)
        return;
    width = clamp_side(width);
    height = clamp_side(height);
    if (width != w->width || height != w->height)
        SDL_SetWindowSize(w->sdl, width, height);
    SDL_SetWindowPosition(w->sdl, x, y);
    w->x = x;
    w->y = y;
    w->width = width;
    w->height = height;
}

void sdl_set_title(uint32_t window, const char* title)
{
    if (NativeWindow* w = find_window(window))
        SDL_SetWindowTitle(w->sdl, sdl::utf8_from_ansi(title).c_str());
}

void sdl_raise_window(uint32_t window)
{
    if (NativeWindow* w = find_window(window))
        SDL_RaiseWindow(w->sdl);
}

void sdl_present(uint32_t window, cairo_surface_t* surface, int dirty_x, int dirty_y, int dirty_w, int dirty_h)
{
    NativeWindow* w = find_window(window);
    if (!w || !surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
        return;
    cairo_format_t format = cairo_image_surface_get_format(surface);
    if (format != CAIRO_FORMAT_RGB24 && format != CAIRO_FORMAT_ARGB32)
        return;
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int width = cairo_image_surface_get_width(surface);
    int height = cairo_image_surface_get_height(surface);
    int stride = cairo_image_surface_get_stride(surface);
    if (!data || width <= 0 || height <= 0)
        return;
    SDL_Surface* target = SDL_GetWindowSurface(w->sdl);
    if (!target)
        return;

    // The part to show: the dirty rectangle within both the surface and the window.
    SDL_Rect rect{0, 0, width, height};
    if (dirty_w > 0 && dirty_h > 0) {
        SDL_Rect dirty{dirty_x, dirty_y, dirty_w, dirty_h};
        if (!SDL_IntersectRect(&rect, &dirty, &rect))
            return;
    }
    SDL_Rect window_rect{0, 0, target->w, target->h};
    if (!SDL_IntersectRect(&rect, &window_rect, &rect))
        return;

    // Cairo's RGB24 and ARGB32 are both 32-bit 0xAARRGGBB words in native byte order,
    // SDL's RGB888; the window is opaque, so alpha is dropped.
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(data, width, height, 32, stride, SDL_PIXELFORMAT_RGB888);
    if (!source)
        return;
    SDL_Rect to = rect;
    SDL_BlitSurface(source, &rect, target, &to);
    SDL_FreeSurface(source);
    SDL_UpdateWindowSurfaceRects(w->sdl, &rect, 1);
}

// ---------------------------------------------------------------------------
// Events
// ---------------------------------------------------------------------------

ShowState state_from_flags(Uint32 flags, ShowState known)
{
    if (flags & SDL_WINDOW_MINIMIZED)
        return ShowState::Minimized;
    if (flags & SDL_WINDOW_MAXIMIZED)
        return ShowState::Maximized;
    // An unmapped window is hidden by the program or minimised by the desktop; neither
    // is news to the caller.
    if (flags & SDL_WINDOW_HIDDEN)
        return known;
    return ShowState::Normal;
}

// Reports how the desktop changed the window: its show state first (as Windows sends
// WM_SIZE with SIZE_MAXIMIZED), then its size, then its position.
void sync_window(NativeWindow& w, Uint32 timestamp)
{
    settle_placement(w);
    ShowState state = state_from_flags(SDL_GetWindowFlags(w.sdl), w.state);
    if (state != w.state && w.state != ShowState::Hidden) {
        EventKind kind = state == ShowState::Minimized   ? EventKind::Minimized
                         : state == ShowState::Maximized ? EventKind::Maximized
                                                         : EventKind::Restored;
        g_sdl.pending.push_back(make_event(kind, w, timestamp));
        w.state = state;
    }
    int width = 0, height = 0, x = 0, y = 0;
    SDL_GetWindowSize(w.sdl, &width, &height);
    SDL_GetWindowPosition(w.sdl, &x, &y);
    if (width > 0 && height > 0 && (width != w.width || height != w.height)) {
        Event e = make_event(EventKind::Resized, w, timestamp);
        e.width = width;
        e.height = height;
        g_sdl.pending.push_back(e);
        w.width = width;
        w.height = height;
    }
    // A minimised window's position means nothing; and while the frame is not known, a
    // decorated window's position is still the frame's.
    if (state != ShowState::Minimized && !w.place_pending && (x != w.x || y != w.y)) {
        Event e = make_event(EventKind::Moved, w, timestamp);
        e.x = x;
        e.y = y;
        g_sdl.pending.push_back(e);
        w.x = x;
        w.y = y;
    }
}

void translate_window_event(const SDL_WindowEvent& we)
{
    NativeWindow* w = find_window(we.windowID);
    if (!w)
        return;
    switch (we.event) {
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_HIDDEN:
    case SDL_WINDOWEVENT_MOVED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESTORED:
        sync_window(*w, we.timestamp);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        g_sdl.pending.push_back(make_event(EventKind::Exposed, *w, we.timestamp));
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        g_sdl.pending.push_back(make_event(EventKind::FocusGained, *w, we.timestamp));
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        g_sdl.pending.push_back(make_event(EventKind::FocusLost, *w, we.timestamp));
        break;
    case SDL_WINDOWEVENT_CLOSE:
        g_sdl.pending.push_back(make_event(EventKind::CloseRequest, *w, we.timestamp));
        break;
    default:
        break;
    }
}

unsigned button_bit(int button)
{
    return button == SDL_BUTTON_LEFT ? 1u : button == SDL_BUTTON_MIDDLE ? 2u : 4u;
}

// The text SDL delivers for a key press follows it in the queue; it gives the
// character the layout makes of the key.
int take_key_text()
{
    SDL_Event next;
    if (SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) != 1 || next.type != SDL_TEXTINPUT)
        return -1;
    SDL_PeepEvents(&next, 1, SDL_GETEVENT, SDL_TEXTINPUT, SDL_TEXTINPUT);
    return sdl::ansi_from_utf8(next.text.text);
}

void translate_key(const SDL_KeyboardEvent& ke)
{
    NativeWindow* w = find_window(ke.windowID);
    int vk = sdl::vk_from_sdl_key(ke.keysym.sym);
    if (vk == 0)
        vk = sdl::vk_from_sdl_scancode(ke.keysym.scancode);
    int text = ke.type == SDL_KEYDOWN ? take_key_text() : -1;
    // A key without a virtual-key code still types its character.
    if (!w || (vk == 0 && text <= 0))
        return;
    Event e = make_event(ke.type == SDL_KEYDOWN ? EventKind::KeyDown : EventKind::KeyUp, *w, ke.timestamp);
    e.vk = vk;
    e.mods = mods_from_sdl(ke.keysym.mod);
    e.repeat = ke.repeat != 0;
    if (ke.type == SDL_KEYDOWN) {
        // With Ctrl (and not AltGr, which is Ctrl+Alt) keys give control characters,
        // for which the desktop sends no text.
        bool control = (e.mods & kModCtrl) && !(e.mods & kModAlt);
        if (text > 0 && !control)
            e.ch = text;
        else
            e.ch = sdl::char_from_vk(vk, e.mods, (ke.keysym.mod & KMOD_CAPS) != 0);
    }
    g_sdl.pending.push_back(e);
}

void translate(const SDL_Event& ev)
{
    switch (ev.type) {
    case SDL_WINDOWEVENT:
        translate_window_event(ev.window);
        break;
    case SDL_MOUSEMOTION: {
        NativeWindow* w = find_window(ev.motion.windowID);
        if (!w || ev.motion.which == SDL_TOUCH_MOUSEID)
            break;
        Event e = make_event(EventKind::MouseMove, *w, ev.motion.timestamp);
        e.x = ev.motion.x;
        e.y = ev.motion.y;
        e.buttons = ev.motion.state & (SDL_BUTTON_LMASK | SDL_BUTTON_MMASK | SDL_BUTTON_RMASK);
        e.mods = mods_from_sdl(static_cast<Uint16>(SDL_GetModState()));
        g_sdl.pending.push_back(e);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const SDL_MouseButtonEvent& be = ev.button;
        NativeWindow* w = find_window(be.windowID);
        if (!w || be.button < SDL_BUTTON_LEFT || be.button > SDL_BUTTON_RIGHT)
            break;
        bool down = ev.type == SDL_MOUSEBUTTONDOWN;
        Event e = make_event(down ? EventKind::ButtonDown : EventKind::ButtonUp, *w, be.timestamp);
        e.x = be.x;
        e.y = be.y;
        e.button = be.button;
        // SDL counts on (3, 4, ...); on Windows every second press is a double click.
        e.clicks = down && be.clicks % 2 == 0 ? 2 : 1;
        if (down)
            g_sdl.held_buttons |= button_bit(be.button);
        else
            g_sdl.held_buttons &= ~button_bit(be.button);
        e.buttons = g_sdl.held_buttons;
        e.mods = mods_from_sdl(static_cast<Uint16>(SDL_GetModState()));
        g_sdl.pending.push_back(e);
        break;
    }
    case SDL_MOUSEWHEEL: {
        const SDL_MouseWheelEvent& we = ev.wheel;
        NativeWindow* w = find_window(we.windowID);
        if (!w || we.which == SDL_TOUCH_MOUSEID)
            break;
        float notches = we.preciseY != 0 ? we.preciseY : static_cast<float>(we.y);
        if (we.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        int wheel = static_cast<int>(std::lround(notches * 120));
        if (wheel == 0)
            break;
        Event e = make_event(EventKind::Wheel, *w, we.timestamp);
        e.x = we.mouseX;
        e.y = we.mouseY;
        e.wheel = wheel;
        e.buttons = g_sdl.held_buttons;
        e.mods = mods_from_sdl(static_cast<Uint16>(SDL_GetModState()));
        g_sdl.pending.push_back(e);
        break;
    }
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        translate_key(ev.key);
        break;
    default:
        break;
    }
}

bool sdl_poll(Event* out)
{
    if (!g_sdl.open)
        return false;
    SDL_Event ev;
    while (g_sdl.pending.empty() && SDL_PollEvent(&ev))
        translate(ev);
    if (g_sdl.pending.empty())
        return false;
    if (out)
        *out = g_sdl.pending.front();
    g_sdl.pending.pop_front();
    return true;
}

void sdl_wait(int timeout_ms)
{
    if (!g_sdl.open || !g_sdl.pending.empty() || timeout_ms == 0)
        return;
    if (timeout_ms < 0)
        SDL_WaitEvent(nullptr);
    else
        SDL_WaitEventTimeout(nullptr, timeout_ms);
}

// ---------------------------------------------------------------------------
// Cursor and time
// ---------------------------------------------------------------------------

void sdl_set_cursor(CursorShape shape)
{
    if (!g_sdl.open)
        return;
    if (shape == CursorShape::Hidden) {
        SDL_ShowCursor(SDL_DISABLE);
        return;
    }
    SDL_Cursor** slot = shape == CursorShape::Wait ? &g_sdl.wait : &g_sdl.arrow;
    if (!*slot)
        *slot = SDL_CreateSystemCursor(shape == CursorShape::Wait ? SDL_SYSTEM_CURSOR_WAIT : SDL_SYSTEM_CURSOR_ARROW);
    if (*slot)
        SDL_SetCursor(*slot);
    SDL_ShowCursor(SDL_ENABLE);
}

uint32_t sdl_ticks()
{
    return g_sdl.open ? SDL_GetTicks() - g_sdl.base_ticks : 0;
}

constexpr Driver kSdlDriver = {
    "sdl",
    sdl_open,
    sdl_close,
    sdl_screen,
    sdl_create_window,
    sdl_destroy_window,
    sdl_show_window,
    sdl_set_window_rect,
    sdl_set_title,
    sdl_raise_window,
    sdl_present,
    sdl_poll,
    sdl_wait,
    sdl_set_cursor,
    sdl_ticks,
};

}  // namespace

}  // namespace winplat::backend

extern "C" __attribute__((visibility("default"))) const winplat::backend::Driver* winplat_sdl_backend(
    const winplat::backend::ModuleHost* host)
{
    winplat::backend::g_host = host;
    return &winplat::backend::kSdlDriver;
}
