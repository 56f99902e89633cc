// Test switches of the user layer: resetting it, acting while a loop of the
// code under test waits, synthetic input, and screenshots. Only tests include
// this header. Input and desktop actions need the headless backend (tests run
// on it); they return false on another backend or for a window that is not there.
#pragma once

#include <functional>
#include <vector>

#include <winplat/types.h>

namespace winplat::test {

// Forgets all user-layer state: windows (destroyed quietly, without messages),
// classes, the queue, focus, capture, hooks, the message convention. The next
// call starts the layer again and reads [Display] of winplat.ini afresh.
void reset_user();

// Which backend runs: "headless" or "sdl" (starting the layer if needed).
const char* backend_name();

// ---------------------------------------------------------------------------
// Acting while the code under test waits
// ---------------------------------------------------------------------------
// hook runs whenever the queue runs empty inside GetMessage, PeekMessage or
// WaitMessage (never nested in itself); returning false removes it. One hook
// at a time; an empty function removes it.
void set_idle_hook(std::function<bool()> hook);

// Steps run one per empty queue, in order, through the idle hook: a script
// queued ahead that answers a modal loop opened by the code under test.
void queue_steps(std::vector<std::function<void()>> steps);

// Modal loops running now (see winplat::user::run_modal_loop).
int modal_depth();

// How the message being handled now reached its window procedure: through
// DispatchMessage (posted) or a direct call (sent), and whether it was sent
// from inside DefWindowProc.
struct Delivery {
    bool posted = false;
    bool from_defwindowproc = false;
};
Delivery current_delivery();

// ---------------------------------------------------------------------------
// Synthetic input. Points are in the client coordinates of the window; the
// events are queued in the backend and become messages when the program next
// looks at its queue.
// ---------------------------------------------------------------------------
enum class Button { Left = 1, Middle = 2, Right = 3 };
enum : unsigned { kShift = 1, kCtrl = 2, kAlt = 4 };

bool move_mouse(HWND window, int x, int y, unsigned mods = 0);
bool mouse_down(HWND window, int x, int y, Button button = Button::Left, unsigned mods = 0);
bool mouse_up(HWND window, int x, int y, Button button = Button::Left, unsigned mods = 0);
bool click(HWND window, int x, int y, Button button = Button::Left, unsigned mods = 0);
bool double_click(HWND window, int x, int y, Button button = Button::Left);
bool wheel(HWND window, int x, int y, int delta);  // 120 per notch, positive away from the user
// Keys go to the focus window, as the keyboard's do.
bool key_down(int vk, unsigned mods = 0);
bool key_up(int vk, unsigned mods = 0);
bool press_key(int vk, unsigned mods = 0);  // down and up
bool type_text(const char* text);           // each character as its key (US layout), Shift where needed

// What the desktop does to a top-level window (its frame's buttons, dragging).
bool desktop_resize(HWND window, int client_width, int client_height);
bool desktop_move(HWND window, int x, int y);  // new screen position of the window rectangle
bool desktop_minimize(HWND window);
bool desktop_maximize(HWND window);
bool desktop_restore(HWND window);
bool desktop_close(HWND window);

// The cursor the headless screen shows now: the arrow, the hourglass, or none
// (hidden by ShowCursor).
enum class Cursor { Arrow, Wait, Hidden };
Cursor screen_cursor();

// ---------------------------------------------------------------------------
// Pixels and screenshots
// ---------------------------------------------------------------------------
// The pixel at a client point of a window as last drawn, or CLR_INVALID (0xFFFFFFFF).
COLORREF window_pixel(HWND window, int x, int y);
// The screen as the headless backend shows it: the desktop, and each visible
// top-level window with its frame and caption.
COLORREF screen_pixel(int x, int y);
// PNG of a window's pixels (its whole window rectangle as far as the platform
// draws it: for a framed top-level window, everything inside the frame) or of the screen.
bool save_window_png(HWND window, const char* path);
bool save_screen_png(const char* path);

}  // namespace winplat::test
