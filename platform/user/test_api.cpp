// The user layer's test API: synthetic input through the headless backend,
// desktop actions, scripted steps, deliveries, pixels and screenshots.
#include <cairo.h>

#include <algorithm>
#include <deque>
#include <memory>

#include "backend/headless/headless.h"
#include "gdi/pixels.h"
#include "gdi/png_file.h"
#include "user/user_internal.h"
#include <winplat/test/user.h>

namespace winplat::test {

namespace {

using winplat::backend::Event;
using winplat::backend::EventKind;
using namespace winplat::user;

// The top-level window of hwnd and the point (client coordinates of hwnd) in its surface.
Window* locate(HWND hwnd, int x, int y, int* sx, int* sy)
{
    // headless() also starts the layer when needed. With another backend open there is no queue
    // for synthetic events, so the call fails and sx and sy stay unset.
    if (!headless())
        return nullptr;
    Window* w = window_from(hwnd);
    if (!w || hwnd == desktop_window())
        return nullptr;
    Window* top = top_level_of(w);
    if (!top || !top->top || !top->top->native)
        return nullptr;
    // With the client origin at (4, 60) in the surface, client point (10, 5) gives (14, 65).
    // Children have no native window of their own here, so events carry the top-level window and a
    // point in its surface.
    POINT o = client_origin_in_surface(w);
    *sx = o.x + x;
    *sy = o.y + y;
    return top;
}

// Shared by the mouse functions, so a button pressed in one call is still held in later moves and
// wheel turns until mouse_up or test_api_reset.
unsigned g_buttons = 0;  // buttons held by the synthetic mouse

unsigned bit(Button b) { return b == Button::Left ? 1u : b == Button::Middle ? 2u : 4u; }

bool mouse_event(EventKind kind, HWND hwnd, int x, int y, Button button, unsigned mods, int clicks)
{
    int sx, sy;
    Window* top = locate(hwnd, x, y, &sx, &sy);
    if (!top)
        return false;
    Event e;
    e.kind = kind;
    e.window = top->top->native;
    e.x = sx;
    e.y = sy;
    e.button = static_cast<int>(button);
    e.clicks = clicks;
    e.mods = mods;
    // The event carries the buttons held before it; g_buttons changes afterwards. A left press
    // from rest reports 0, a following move reports 1, and the release still reports 1 before the
    // bit is cleared.
    e.buttons = g_buttons;
    if (kind == EventKind::ButtonDown)
        g_buttons |= bit(button);
    if (kind == EventKind::ButtonUp)
        g_buttons &= ~bit(button);
    backend::headless_post_event(e);
    return true;
}

bool key_event(EventKind kind, int vk, unsigned mods, int ch)
{
    if (!headless())
        return false;
    Event e;
    e.kind = kind;
    // Keys go to the top-level window of the focus window, or of the active window when nothing
    // has the focus. With neither, the event is still posted, without a window set, and the result
    // is true.
    Window* target = window_from(focus_window());
    if (!target)
        target = window_from(active_window());
    if (Window* top = target ? top_level_of(target) : nullptr; top && top->top)
        e.window = top->top->native;
    e.vk = vk;
    e.mods = mods;
    e.ch = ch;
    backend::headless_post_event(e);
    return true;
}

// Queues an event as if the desktop had acted on the window's frame. Child windows and windows
// without a native window are refused. True means the event was queued; its effect comes when the
// message queue next polls the backend.
bool desktop_event(HWND hwnd, EventKind kind, int x = 0, int y = 0, int w = 0, int h = 0)
{
    if (!headless())
        return false;
    Window* win = window_from(hwnd);
    if (!win || !is_top_level(win) || !win->top || !win->top->native)
        return false;
    Event e;
    e.kind = kind;
    e.window = win->top->native;
    e.x = x;
    e.y = y;
    e.width = w;
    e.height = h;
    backend::headless_post_event(e);
    return true;
}

COLORREF read_pixel(cairo_surface_t* s, int x, int y)
{
    // CLR_INVALID stands for a missing surface or a point outside it, so the address computed
    // below stays inside the pixel data.
    if (!s || x < 0 || y < 0 || x >= cairo_image_surface_get_width(s) || y >= cairo_image_surface_get_height(s))
        return CLR_INVALID;
    // Cairo requires a flush before the pixel memory is read directly, or pending drawing could be
    // missed.
    cairo_surface_flush(s);
    const unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // Rows are stride bytes apart and pixels 4 bytes: with a stride of 400, pixel (3, 2) lies at 2
    // * 400 + 3 * 4 = 812.
    uint32_t v = *reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride + static_cast<size_t>(x) * 4);
    return gdi::colorref_of(v);
}

void set_source(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fill(cairo_t* cr, int x, int y, int w, int h, COLORREF c)
{
    // A frame narrower than its two borders gives draw_frame a negative width; cairo would draw
    // that rectangle mirrored to the left.
    if (w <= 0 || h <= 0)
        return;
    set_source(cr, c);
    cairo_rectangle(cr, x, y, w, h);
    cairo_fill(cr);
}

// The desktop's frame of a top-level window, drawn in the Windows 3.1 look:
// a black outline, the border band, and the caption with its title.
void draw_frame(cairo_t* cr, Window* w)
{
    RECT r = w->window_rect;
    RECT f = desktop_frame_insets(w);
    int width = r.right - r.left, height = r.bottom - r.top;
    bool active = active_window() == w->handle;
    int side = f.left;
    fill(cr, r.left, r.top, width, height, GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
    set_source(cr, GetSysColor(COLOR_WINDOWFRAME));
    cairo_set_line_width(cr, 1);
    // Cairo centres a stroke on its path, so the half pixel makes a line of width 1 cover whole
    // pixels. With left 10 and width 100 the path runs from 10.5 to 109.5 and fills columns 10 to
    // 109.
    cairo_rectangle(cr, r.left + 0.5, r.top + 0.5, width - 1, height - 1);
    cairo_stroke(cr);
    int cap_top = r.top + side, cap_h = GetSystemMetrics(SM_CYCAPTION);
    fill(cr, r.left + side, cap_top, width - 2 * side, cap_h - 1,
         GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The last row of the caption height is the line under it: a caption height of 20 gives 19
    // rows of caption colour and 1 of frame colour.
    fill(cr, r.left + side, cap_top + cap_h - 1, width - 2 * side, 1, GetSysColor(COLOR_WINDOWFRAME));
    if (!w->text.empty()) {
        // The clip keeps a long title from running over the borders; the restore lifts it again
        // for what is drawn next.
        cairo_save(cr);
        cairo_rectangle(cr, r.left + side, cap_top, width - 2 * side, cap_h - 1);
        cairo_clip(cr);
        cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 12);
        cairo_text_extents_t ext;
        cairo_text_extents(cr, w->text.c_str(), &ext);
        double tx = r.left + (width - ext.x_advance) / 2;
        // Centres the title's ink, not its baseline. With cap_h 20, y_bearing -9 and height 12 the
        // middle is 9.5 and the ink's middle lies 3 above the baseline, so the baseline goes to
        // cap_top + 12.5.
        double ty = cap_top + (cap_h - 1) / 2.0 - (ext.y_bearing + ext.height / 2);
        set_source(cr, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
        cairo_move_to(cr, tx, ty);
        cairo_show_text(cr, w->text.c_str());
        cairo_restore(cr);
    }
}

// Builds a new picture of the screen from the desktop and the windows' surfaces. The caller owns
// the result and must destroy it.
cairo_surface_t* compose_screen()
{
    ensure_started();
    RECT s = screen_rect();
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, s.right, s.bottom);
    cairo_t* cr = cairo_create(out);
    cairo_set_source_surface(cr, desktop_surface(), 0, 0);
    cairo_paint(cr);
    const auto& tops = top_level_windows();
    // Painted from the end of the list to its start, so that windows earlier in the list cover
    // later ones.
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        Window* w = window_from(*it);
        if (!w || !(w->style & WS_VISIBLE) || w->placement == Placement::Minimized || !w->top || !w->top->surface)
            continue;
        if (is_decorated(w))
            draw_frame(cr, w);
        RECT c = content_rect(w);
        cairo_save(cr);
        cairo_rectangle(cr, c.left, c.top, c.right - c.left, c.bottom - c.top);
        cairo_clip(cr);
        // Places the surface's (0, 0) at the corner of the content area; the clip keeps a surface
        // larger than that area from covering its neighbours.
        cairo_set_source_surface(cr, w->top->surface, c.left, c.top);
        cairo_paint(cr);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    return out;
}

std::deque<std::function<void()>> g_steps;  // queued by queue_steps, one per empty queue

}  // namespace

void queue_steps(std::vector<std::function<void()>> steps)
{
    for (auto& s : steps)
        g_steps.push_back(std::move(s));
    // Replaces whatever idle hook was set, while steps from an earlier call stay queued ahead of
    // the new ones. The queue does not run the hook again while a step is running, so a message
    // loop inside a step does not start the next one.
    set_idle_hook([] {
        if (g_steps.empty())
            return false;
        // Taken off the list before it runs, so a step may call queue_steps itself without
        // disturbing the one in progress.
        auto step = std::move(g_steps.front());
        g_steps.pop_front();
        step();
        // False after the last step removes the hook; steps added by that step keep it alive.
        return !g_steps.empty();
    });
}

int modal_depth() { return winplat::user::modal_depth(); }

Delivery current_delivery()
{
    return Delivery{winplat::user::current_delivery_posted(), winplat::user::defwindowproc_depth() > 0};
}

// The button and click count are fillers here: a move leaves g_buttons alone.
bool move_mouse(HWND w, int x, int y, unsigned mods) { return mouse_event(EventKind::MouseMove, w, x, y, Button::Left, mods, 1); }

bool mouse_down(HWND w, int x, int y, Button b, unsigned mods)
{
    return mouse_event(EventKind::ButtonDown, w, x, y, b, mods, 1);
}

bool mouse_up(HWND w, int x, int y, Button b, unsigned mods) { return mouse_event(EventKind::ButtonUp, w, x, y, b, mods, 1); }

// True means both events were queued, not that the window has handled them; that happens once
// messages are retrieved.
bool click(HWND w, int x, int y, Button b, unsigned mods)
{
    return mouse_down(w, x, y, b, mods) && mouse_up(w, x, y, b, mods);
}

bool double_click(HWND w, int x, int y, Button b)
{
    // Queues four events: a plain press and release, then a press and release with a click count
    // of 2.
    return click(w, x, y, b) && mouse_event(EventKind::ButtonDown, w, x, y, b, 0, 2) &&
           mouse_event(EventKind::ButtonUp, w, x, y, b, 0, 2);
}

bool wheel(HWND hwnd, int x, int y, int delta)
{
    int sx, sy;
    Window* top = locate(hwnd, x, y, &sx, &sy);
    if (!top)
        return false;
    Event e;
    e.kind = EventKind::Wheel;
    e.window = top->top->native;
    e.x = sx;
    e.y = sy;
    e.wheel = delta;
    e.buttons = g_buttons;
    backend::headless_post_event(e);
    return true;
}

bool key_down(int vk, unsigned mods)
{
    bool shift = (mods & kShift) != 0, ctrl = (mods & kCtrl) != 0;
    return key_event(EventKind::KeyDown, vk, mods, char_for_key(vk, shift, ctrl, false));
}

bool key_up(int vk, unsigned mods) { return key_event(EventKind::KeyUp, vk, mods, 0); }

bool press_key(int vk, unsigned mods) { return key_down(vk, mods) && key_up(vk, mods); }

bool type_text(const char* text)
{
    if (!text || !headless())
        return false;
    for (const char* p = text; *p; ++p) {
        bool shift = false;
        int vk = key_for_char(static_cast<unsigned char>(*p), &shift);
        // A character without a key ends the typing with false, but the keys before it stay
        // queued.
        if (!vk)
            return false;
        unsigned mods = shift ? static_cast<unsigned>(kShift) : 0u;
        // Shift is pressed and released around each character that needs it. If only B needs it,
        // "aB" queues six events: a down, a up, Shift down, B down, B up, Shift up.
        if (shift)
            key_event(EventKind::KeyDown, VK_SHIFT, mods, 0);
        key_event(EventKind::KeyDown, vk, mods, static_cast<unsigned char>(*p));
        key_event(EventKind::KeyUp, vk, mods, 0);
        if (shift)
            key_event(EventKind::KeyUp, VK_SHIFT, 0, 0);
    }
    return true;
}

bool desktop_resize(HWND w, int cw, int ch) { return desktop_event(w, EventKind::Resized, 0, 0, cw, ch); }

bool desktop_move(HWND hwnd, int x, int y)
{
    Window* w = window_from(hwnd);
    if (!w)
        return false;
    // The caller gives the outer corner of the frame, while the event carries the corner inside
    // it: with insets of 4 left and 24 top, (100, 50) is sent as (104, 74).
    RECT f = desktop_frame_insets(w);
    return desktop_event(hwnd, EventKind::Moved, x + f.left, y + f.top);
}

bool desktop_minimize(HWND w) { return desktop_event(w, EventKind::Minimized); }
bool desktop_maximize(HWND w) { return desktop_event(w, EventKind::Maximized); }
bool desktop_restore(HWND w) { return desktop_event(w, EventKind::Restored); }
bool desktop_close(HWND w) { return desktop_event(w, EventKind::CloseRequest); }

COLORREF window_pixel(HWND hwnd, int x, int y)
{
    Window* w = window_from(hwnd);
    if (!w)
        return CLR_INVALID;
    if (hwnd == desktop_window())
        return read_pixel(desktop_surface(), x, y);
    Window* top = top_level_of(w);
    if (!top || !top->top || !top->top->surface)
        return CLR_INVALID;
    int cw = w->client_rect.right - w->client_rect.left, ch = w->client_rect.bottom - w->client_rect.top;
    // Checked against the client area, not the surface: a point beyond it may well be a pixel of
    // the shared surface, but one belonging to a border or another window.
    if (x < 0 || y < 0 || x >= cw || y >= ch)
        return CLR_INVALID;
    POINT o = client_origin_in_surface(w);
    return read_pixel(top->top->surface, o.x + x, o.y + y);
}

COLORREF screen_pixel(int x, int y)
{
    cairo_surface_t* s = compose_screen();
    COLORREF c = read_pixel(s, x, y);
    cairo_surface_destroy(s);
    return c;
}

bool save_window_png(HWND hwnd, const char* path)
{
    Window* w = window_from(hwnd);
    if (!w || !path)
        return false;
    if (hwnd == desktop_window())
        return save_screen_png(path);
    Window* top = top_level_of(w);
    if (!top || !top->top || !top->top->surface)
        return false;
    cairo_surface_t* s = top->top->surface;
    // A top-level window is saved as its whole surface, without the frame that the desktop draws;
    // a child is cut out by its window rectangle, borders included.
    int x = 0, y = 0, width = top->top->width, height = top->top->height;
    if (w != top) {
        POINT o = window_origin_in_surface(w);
        x = o.x;
        y = o.y;
        width = w->window_rect.right - w->window_rect.left;
        height = w->window_rect.bottom - w->window_rect.top;
    }
    if (width <= 0 || height <= 0)
        return false;
    cairo_surface_t* out = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(out);
    // The negative offset brings the wanted corner to (0, 0): for a child at (20, 30), surface
    // pixel (20, 30) becomes the picture's first.
    cairo_set_source_surface(cr, s, -x, -y);
    cairo_paint(cr);
    cairo_destroy(cr);
    bool ok = winplat::gdi::write_png(out, path);
    cairo_surface_destroy(out);
    return ok;
}

bool save_screen_png(const char* path)
{
    if (!path)
        return false;
    cairo_surface_t* s = compose_screen();
    bool ok = winplat::gdi::write_png(s, path);
    cairo_surface_destroy(s);
    return ok;
}


Cursor screen_cursor()
{
    switch (backend::headless_cursor()) {
    case backend::CursorShape::Wait:
        return Cursor::Wait;
    case backend::CursorShape::Hidden:
        return Cursor::Hidden;
    case backend::CursorShape::Arrow:
        break;
    }
    return Cursor::Arrow;
}

}  // namespace winplat::test

void winplat::user::test_api_reset()
{
    // Steps left over would otherwise run ahead of the next test's own. The hook that runs them is
    // dropped by queue_reset.
    winplat::test::g_steps.clear();
    winplat::test::g_buttons = 0;
}
