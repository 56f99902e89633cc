// What the user layer's files share: the window and class records, the one
// validating lookup, and the internal calls between windows, placement,
// painting, input and the queue.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <windows.h>

#include "backend/backend.h"

typedef struct _cairo_surface cairo_surface_t;

namespace winplat::user {

// ---------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------
struct WindowClass {
    std::string name;             // as registered; compared without regard to case
    ATOM atom = 0;                // 0xC000 + slot
    UINT style = 0;               // CS_ bits
    WNDPROC proc = nullptr;
    int cls_extra = 0;            // bytes of extra, below
    int wnd_extra = 0;            // extra bytes each window of the class gets
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;  // a brush, a COLOR_ value + 1, or 0
    std::string menu_name;        // name of the class menu, empty for none
    ULONG_PTR menu_id = 0;        // or its integer id
    std::vector<uint8_t> extra;   // class extra bytes
    int windows = 0;              // live windows of the class; no unregistering while > 0
};

enum class Placement { Normal, Minimized, Maximized };

// The native window and pixels of a top-level window.
struct TopLevel {
    uint32_t native = 0;                     // backend window id, 0 if the backend refused
    cairo_surface_t* surface = nullptr;      // content pixels (inside the desktop's frame)
    int width = 0, height = 0;               // content size in use (the surface may not be smaller)
    RECT dirty{};                            // surface pixels changed since the last present
    std::vector<cairo_surface_t*> retired;   // replaced surfaces still used by open DCs
};

struct Window {
    HWND handle = nullptr;
    WindowClass* cls = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD ex_style = 0;
    HWND parent = nullptr;          // child windows only
    HWND owner = nullptr;           // top-level windows only: the owner's top-level window
    std::vector<HWND> children;     // z-order, topmost first
    LONG_PTR id = 0;                // child id (the hMenu argument of a child)
    HMENU menu = nullptr;           // menu bar of a top-level window
    HINSTANCE instance = nullptr;
    LONG_PTR user_data = 0;
    std::vector<uint8_t> extra;     // window extra bytes of the class
    std::string text;
    RECT window_rect{};             // in the parent's client coordinates (screen for top-level)
    RECT client_rect{};             // same coordinates
    RECT normal_rect{};             // the window rect to restore to from minimised or maximised
    Placement placement = Placement::Normal;
    bool restore_maximized = false; // restoring from minimised goes back to maximised
    bool need_size = true;          // WM_SIZE/WM_MOVE not sent yet: they come with the first show
    bool destroying = false;        // WM_DESTROY sent, freeing under way
    RECT update{};                  // client coordinates; empty when valid
    bool erase = false;             // WM_ERASEBKGND due at the next BeginPaint
    bool nc_dirty = false;          // WM_NCPAINT due at the next BeginPaint
    std::unique_ptr<TopLevel> top;  // top-level windows only
    // State of the platform's own window kinds (dialogs, controls); freed with the window.
    struct ControlState {
        virtual ~ControlState() = default;
    };
    std::unique_ptr<ControlState> control;
    // Range and position of the standard scroll bars (SB_HORZ, SB_VERT); a
    // scroll bar control keeps its own in scroll[SB_HORZ].
    struct ScrollBar {
        int min = 0, max = 100, pos = 0;
    };
    ScrollBar scroll[2];
};

// The validating lookup: the live window a handle names, or nullptr. The
// desktop window is found too.
Window* window_from(HWND hwnd);
// All top-level windows, topmost first.
const std::vector<HWND>& top_level_windows();
HWND desktop_window();
// The top-level window that contains hwnd (hwnd itself for a top-level window).
Window* top_level_of(Window* w);
bool is_top_level(const Window* w);
// w and every ancestor visible.
bool really_visible(const Window* w);
// w and its top-level window enabled.
bool accepts_input(const Window* w);
// Calls fn(window) for w and its descendants, parents before children.
void for_each_in_tree(HWND hwnd, void (*fn)(Window*, void*), void* ctx);

WindowClass* find_class(LPCSTR name_or_atom);
void make_desktop();
// The platform's own classes (menu popups, dialogs, controls), registered as
// the layer starts; each kind's file has its registration function.
void register_system_classes();
void register_popup_class();
void register_dialog_class();
void register_button_class();
void register_static_class();
void register_listbox_class();
void register_scrollbar_class();

// ---------------------------------------------------------------------------
// Window procedures and deliveries
// ---------------------------------------------------------------------------
// Calls the window's procedure; how the message arrived is remembered for the
// test API (winplat::test::current_delivery).
enum class Via { Sent, Posted };
LRESULT deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Via via);
inline LRESULT send(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) { return deliver(hwnd, msg, wp, lp, Via::Sent); }
// The procedure a value names, resolving 32-bit forms (see GWL_WNDPROC).
WNDPROC resolve_proc(WNDPROC value);
void remember_proc(WNDPROC proc);
int defwindowproc_depth();
int exchange_defwindowproc_depth(int depth);
bool current_delivery_posted();

// ---------------------------------------------------------------------------
// Geometry and placement (winpos.cpp)
// ---------------------------------------------------------------------------
// The non-client insets of a style: frame, caption, menu bar, scroll bars.
RECT nonclient_insets(DWORD style, DWORD ex_style, bool menu, bool child);
// Insets the desktop draws around a top-level window's content (zero for undecorated windows).
RECT desktop_frame_insets(const Window* w);
bool is_decorated(const Window* w);
// A dialog box or message box, to the desktop: of the dialog class, or with a
// dialog's modal frame.
bool is_dialog_frame(const Window* w);
// Position of w's client origin and window origin in screen coordinates.
POINT client_origin_on_screen(const Window* w);
POINT window_origin_on_screen(const Window* w);
// The content rectangle of a top-level window in screen coordinates.
RECT content_rect(const Window* top);
// Offset of w's client origin in its top-level window's surface.
POINT client_origin_in_surface(const Window* w);
POINT window_origin_in_surface(const Window* w);
// The part of w's client area (window area when whole) not cut off by its
// ancestors, in surface pixels; empty when hidden.
RECT visible_rect_in_surface(const Window* w, bool whole_window);
// SetWindowPos with the platform's own flags.
constexpr UINT kSwpFromDesktop = 0x8000;  // the desktop already made the change
constexpr UINT kSwpNoClientSize = 0x0800;
constexpr UINT kSwpNoClientMove = 0x1000;
BOOL set_window_pos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags);
// Applies a placement reported by the desktop (minimised, maximised, restored).
void placement_from_desktop(HWND hwnd, Placement placement);
void fill_minmax_info(const Window* w, MINMAXINFO* info);
void clamp_window_size(const Window* w, int* cx, int* cy);
RECT screen_rect();

// ---------------------------------------------------------------------------
// Painting (paint.cpp)
// ---------------------------------------------------------------------------
// Makes sure the top-level window's surface matches its content size.
void sync_surface(Window* top);
void release_surface(Window* top);
void invalidate(Window* w, const RECT* rect_client, bool erase, bool children);
void invalidate_whole(Window* w, bool erase);  // client and frame, with children
void validate_all(Window* w);
bool paint_pending();
// The first window (in z-order, parents first) that needs WM_PAINT and matches filter.
HWND next_window_to_paint(HWND filter);
void mark_dirty(Window* top, RECT surface_rect);
void present_dirty();
void forget_window_dcs(HWND hwnd);
void paint_nonclient(HWND hwnd);
cairo_surface_t* desktop_surface();

// ---------------------------------------------------------------------------
// Input, focus and activation (input.cpp)
// ---------------------------------------------------------------------------
void activate(HWND hwnd, int how);  // WA_ACTIVE or WA_CLICKACTIVE; 0 deactivates the application
void activate_next_after(HWND hwnd);
void translate_backend_event(const backend::Event& event);
// Key state changes of an input message as it leaves the queue.
void note_retrieved_input(const MSG& msg, unsigned mods);
// An input message leaves the queue: false when it is dropped (its window is
// gone or disabled, or a click activation eats it).
bool retrieve_input(const MSG& msg, unsigned mods);
void input_forget_window(HWND hwnd);
HWND focus_window();
// US-layout keys: the character a key gives, and the key (and shift) that gives a character.
int char_for_key(int vk, bool shift, bool ctrl, bool caps);
int key_for_char(int ch, bool* shift);
HWND active_window();
backend::CursorShape cursor_shape();
void cursors_reset();

// ---------------------------------------------------------------------------
// Queue (queue.cpp)
// ---------------------------------------------------------------------------
struct QueuedInput {
    unsigned mods = 0;  // modifier keys held when the input happened
    int ch = 0;         // the character a key press gives, 0 if none
};
void post_input(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, POINT pt, DWORD time, QueuedInput input);
void post_char_front(const MSG& msg);
void queue_forget_window(HWND hwnd);
// The character the key press msg gave when it was queued, 0 if unknown.
int retrieved_char(const MSG& msg);
DWORD message_time();

// Modal loops nest: each runs its own message loop until ended, with its
// owner disabled, and stops early when WM_QUIT arrives (which it posts again
// for the loop outside). filter sees each message before dispatch and returns
// true when it has handled it (as a dialog's keyboard handling does).
struct ModalLoop {
    bool ended = false;
    INT_PTR result = 0;
    bool quit = false;  // ended by WM_QUIT
};
using ModalFilter = bool (*)(MSG* msg, void* context);
INT_PTR run_modal_loop(ModalLoop& loop, HWND owner, ModalFilter filter, void* context);
void end_modal_loop(ModalLoop& loop, INT_PTR result);
int modal_depth();

// ---------------------------------------------------------------------------
// Message conventions (convention.cpp)
// ---------------------------------------------------------------------------
bool speaks_16bit();
void pack_command(int id, HWND control, int code, WPARAM* wp, LPARAM* lp);
void pack_menuselect(UINT item, UINT flags, HMENU menu, WPARAM* wp, LPARAM* lp);
void pack_menuchar(UINT ch, UINT flags, HMENU menu, WPARAM* wp, LPARAM* lp);
void pack_activate(UINT state, BOOL minimized, HWND other, WPARAM* wp, LPARAM* lp);
void pack_scroll(UINT code, int pos, HWND bar, WPARAM* wp, LPARAM* lp);
void pack_parentnotify(UINT event, HWND child, int id, WPARAM* wp, LPARAM* lp);
// Unpacking, for DefWindowProc and the platform's own procedures.
UINT activate_state(WPARAM wp, LPARAM lp);
void unpack_command(WPARAM wp, LPARAM lp, int* id, HWND* control, int* code);

// ---------------------------------------------------------------------------
// Session (session.cpp): the backend, the screen, resets
// ---------------------------------------------------------------------------
// Starts the user layer on first use: picks the backend, makes the desktop.
void ensure_started();
const backend::Driver& driver();
const backend::ScreenInfo& screen();
bool headless();

// Each file forgets its state; winplat::test::reset_user calls them all.
void windows_reset();
void classes_reset();
void queue_reset();
void input_reset();
void paint_reset();
void convention_reset();
void test_api_reset();

}  // namespace winplat::user
