// The headless backend: a screen in memory. Its size and resolution come from
// [Display] Width=, Height= and DPI= of winplat.ini (1024 x 768 at 96 pixels
// per inch without them); events come only from tests.
#include "backend/headless/headless.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <string>
#include <thread>

#include "backend/dpi_setting.h"
#include "kernel/kernel_internal.h"

namespace winplat::backend {

namespace {

// info.desc.title is a plain pointer into title, so the two must change together. Map nodes do not
// move, so the pointer stays good while other windows come and go.
struct NativeWindow {
    HeadlessWindow info;
    std::string title;  // owns the title that info.desc points at
};

// Opening and closing replace this whole value, so windows, queued events and the cursor never
// carry over, and window ids start at 1 again.
struct HeadlessState {
    bool open = false;
    ScreenInfo screen;
    std::map<uint32_t, NativeWindow> windows;
    uint32_t next_id = 1;
    std::deque<Event> events;  // synthetic events, oldest first
    CursorShape cursor = CursorShape::Arrow;
    std::chrono::steady_clock::time_point started;
};

HeadlessState g_headless;

// Both bounds are allowed values. An empty setting, one that does not start with a number and one
// out of range all give the fallback: Width=0 gives 1024.
int setting(const char* key, int fallback, int lo, int hi)
{
    std::string v = kernel::platform_setting("Display", key, "");
    if (v.empty())
        return fallback;
    char* end = nullptr;
    long n = strtol(v.c_str(), &end, 10);
    if (end == v.c_str() || n < lo || n > hi)
        return fallback;
    return static_cast<int>(n);
}

// Cannot fail, which is why open_backend can fall back on it without checking the result.
bool hl_open()
{
    g_headless = HeadlessState{};
    ScreenInfo& s = g_headless.screen;
    s.width = setting("Width", 1024, 1, 16384);
    s.height = setting("Height", 768, 1, 16384);
    int dpi = dpi_from_setting(kernel::platform_setting("Display", "DPI", ""));
    s.dpi_x = s.dpi_y = dpi ? dpi : 96;
    // Derives the physical size from pixels and resolution: 1024 x 25.4 / 96 = 270.9, rounded to
    // 271 mm, and 768 gives 203 mm.
    s.width_mm = static_cast<int>(std::lround(s.width * 25.4 / s.dpi_x));
    s.height_mm = static_cast<int>(std::lround(s.height * 25.4 / s.dpi_y));
    g_headless.started = std::chrono::steady_clock::now();
    g_headless.open = true;
    return true;
}

void hl_close() { g_headless = HeadlessState{}; }

ScreenInfo hl_screen() { return g_headless.screen; }

uint32_t hl_create_window(const WindowSpec& desc)
{
    // Ids count up from 1 and are not reused after a window is destroyed, so 0 stays free to mean
    // failure.
    uint32_t id = g_headless.next_id++;
    NativeWindow& w = g_headless.windows[id];
    w.title = desc.title ? desc.title : "";
    w.info.desc = desc;
    // The copy above brought the caller's title pointer along; it is turned to the window's own
    // string, as the caller's may not last.
    w.info.desc.title = w.title.c_str();
    return id;
}

void hl_destroy_window(uint32_t window) { g_headless.windows.erase(window); }

// Null for an unknown id, which the callers take as nothing to do. The pointer holds until the
// window is destroyed or the backend is opened or closed.
NativeWindow* find(uint32_t window)
{
    auto it = g_headless.windows.find(window);
    return it == g_headless.windows.end() ? nullptr : &it->second;
}

void hl_show_window(uint32_t window, ShowState state)
{
    if (NativeWindow* w = find(window))
        w->info.state = state;
}

void hl_set_window_rect(uint32_t window, int x, int y, int width, int height)
{
    if (NativeWindow* w = find(window)) {
        w->info.desc.x = x;
        w->info.desc.y = y;
        w->info.desc.width = width;
        w->info.desc.height = height;
    }
}

void hl_set_title(uint32_t window, const char* title)
{
    if (NativeWindow* w = find(window)) {
        w->title = title ? title : "";
        // The assignment may have moved the string's buffer, so the pointer is taken anew.
        w->info.desc.title = w->title.c_str();
    }
}

void hl_raise_window(uint32_t) {}

// Draws nothing and only counts the call; neither the surface nor the dirty rectangle is looked
// at.
void hl_present(uint32_t window, cairo_surface_t*, int, int, int, int)
{
    if (NativeWindow* w = find(window))
        ++w->info.presents;
}

bool hl_poll(Event* out)
{
    if (g_headless.events.empty())
        return false;
    *out = g_headless.events.front();
    g_headless.events.pop_front();
    return true;
}

// Nothing but a test can make an event here; waiting only keeps a blocked
// loop from spinning.
void hl_wait(int timeout_ms)
{
    if (!g_headless.events.empty())
        return;
    // Sleeps at most 5 ms whatever was asked: -1 and 100 both give 5, and 0 returns at once.
    int ms = timeout_ms < 0 ? 5 : std::min(timeout_ms, 5);
    if (ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void hl_set_cursor(CursorShape shape) { g_headless.cursor = shape; }

uint32_t hl_ticks()
{
    auto d = std::chrono::steady_clock::now() - g_headless.started;
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(d).count());
}

// The entries go by position and must keep the order of Driver's fields. Swapping two of the same
// signature, such as destroy and raise, would still compile.
const Driver kHeadless = {
    "headless",         hl_open,        hl_close,   hl_screen, hl_create_window, hl_destroy_window,
    hl_show_window,     hl_set_window_rect, hl_set_title, hl_raise_window, hl_present, hl_poll,
    hl_wait,            hl_set_cursor,  hl_ticks,
};

}  // namespace

const Driver& headless_driver() { return kHeadless; }

void headless_post_event(const Event& event)
{
    Event e = event;
    // A zero time counts as not set and becomes the current tick count; a test that needs a fixed
    // time gives a non-zero one.
    if (!e.time_ms)
        e.time_ms = hl_ticks();
    g_headless.events.push_back(e);
}

// Leaves out untouched when it returns false. The copy's title still points into the backend's
// window, so it must not be used after that window is retitled or destroyed.
bool headless_window(uint32_t window, HeadlessWindow* out)
{
    NativeWindow* w = find(window);
    if (!w || !out)
        return false;
    *out = w->info;
    return true;
}

CursorShape headless_cursor() { return g_headless.cursor; }

}  // namespace winplat::backend
