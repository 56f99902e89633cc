// Painting: update regions, WM_PAINT, BeginPaint/EndPaint, window and screen
// DCs, the top-level surfaces and presenting them to the backend.
//
// An update region is one rectangle: the union of everything invalidated since
// the last validation. Invalidating a window invalidates the parts of its
// visible children under the same rectangle, and WM_PAINT goes to parents
// before their children, so a parent's painting (which is not clipped against
// its children) is always painted over by the children afterwards. A child's
// drawing is clipped to its own client area and to every ancestor's.
#include <cairo.h>

#include <algorithm>

#include "gdi/surface_dc.h"
#include "user/controls/scrollbar.h"
#include "user/menu_internal.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// One record per DC handed out. It gives close_dc the surface and pixels to mark for presenting,
// and it keeps a replaced surface alive while a DC still draws on it.
struct OpenDC {
    HDC dc;
    HWND window;                 // the window it was taken for (the desktop for the screen)
    cairo_surface_t* surface;
    RECT clip;                   // surface pixels it may have changed
    bool paint;                  // from BeginPaint
};

std::vector<OpenDC> g_dcs;              // DCs handed out and not yet released
// Changes only when an update region turns from empty to non-empty (invalidate) or back
// (validate_all). Code that writes Window::update directly must keep this count right, or
// paint_pending goes wrong.
int g_paint_count = 0;                  // windows whose update region is not empty
bool g_any_dirty = false;               // some top-level surface waits to be presented
cairo_surface_t* g_desktop = nullptr;   // pixels of GetDC(NULL), created on first use

bool empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }

// Right and bottom edges are exclusive, so rectangles that only touch do not overlap: {0,0,10,10}
// and {10,0,20,10} give left 10 and right 10, which comes back as all zeros.
RECT intersect(const RECT& a, const RECT& b)
{
    RECT r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    return empty(r) ? RECT{0, 0, 0, 0} : r;
}

// The bounding box of both, which may cover pixels that neither has. Empty operands are left out,
// because {0,0,0,0} joined with {50,50,60,60} would otherwise grow to {0,0,60,60}.
RECT unite(const RECT& a, const RECT& b)
{
    if (empty(a))
        return b;
    if (empty(b))
        return a;
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

RECT offset(RECT r, int dx, int dy) { return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }

RECT client_box(const Window* w)
{
    return RECT{0, 0, w->client_rect.right - w->client_rect.left, w->client_rect.bottom - w->client_rect.top};
}

bool surface_in_use(cairo_surface_t* s)
{
    return std::any_of(g_dcs.begin(), g_dcs.end(), [s](const OpenDC& d) { return d.surface == s; });
}

// Drawing of a child lands on the surface of its top-level window, created here on first need. The
// result is null when there is no top-level record or sync_surface could not supply a surface, for
// example for a window minimized before it had one.
cairo_surface_t* surface_of(Window* w)
{
    Window* top = top_level_of(w);
    if (!top || !top->top)
        return nullptr;
    if (!top->top->surface)
        sync_surface(top);
    return top->top->surface;
}

void set_source(cairo_t* cr, COLORREF c)
{
    cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void fill(cairo_t* cr, RECT r, COLORREF c)
{
    if (empty(r))
        return;
    set_source(cr, c);
    cairo_rectangle(cr, r.left, r.top, r.right - r.left, r.bottom - r.top);
    cairo_fill(cr);
}

// Four bands drawn inside the rectangle. They overlap in the corners, which does not show because
// the colour is opaque.
void frame(cairo_t* cr, RECT r, int thickness, COLORREF c)
{
    fill(cr, RECT{r.left, r.top, r.right, r.top + thickness}, c);
    fill(cr, RECT{r.left, r.bottom - thickness, r.right, r.bottom}, c);
    fill(cr, RECT{r.left, r.top, r.left + thickness, r.bottom}, c);
    fill(cr, RECT{r.right - thickness, r.top, r.right, r.bottom}, c);
}

// Origin and clip are in surface pixels. The DC is recorded only if it was created, so a null
// result needs no closing.
HDC make_dc(Window* w, POINT origin, RECT clip, bool paint)
{
    cairo_surface_t* s = surface_of(w);
    if (!s)
        return nullptr;
    HDC dc = gdi::create_surface_dc(s, origin, clip, w->handle);
    if (dc)
        g_dcs.push_back(OpenDC{dc, w->handle, s, clip, paint});
    return dc;
}

// The paint flag must match the way the DC was obtained: ReleaseDC does not close a DC from
// BeginPaint, nor EndPaint one from GetDC. Such a DC stays open and the result is false.
bool close_dc(HDC dc, bool paint)
{
    for (auto it = g_dcs.begin(); it != g_dcs.end(); ++it) {
        if (it->dc != dc || it->paint != paint)
            continue;
        // Copied because erasing invalidates the iterator. The record has to be gone before the
        // retired surfaces are checked below, or this DC would still count as a user of its own
        // surface.
        OpenDC d = *it;
        g_dcs.erase(it);
        gdi::delete_surface_dc(d.dc);
        if (Window* w = window_from(d.window); w && w->handle != desktop_window()) {
            Window* top = top_level_of(w);
            // If the surface was replaced meanwhile, the drawing went to the old one, and
            // sync_surface has already marked the whole new surface.
            if (top && top->top && top->top->surface == d.surface)
                mark_dirty(top, d.clip);
            // A surface replaced while this DC was open can go now.
            if (top && top->top) {
                auto& retired = top->top->retired;
                for (auto r = retired.begin(); r != retired.end();) {
                    // Another open DC may still draw on the same retired surface; the last one to
                    // close lets it go.
                    if (!surface_in_use(*r)) {
                        cairo_surface_destroy(*r);
                        r = retired.erase(r);
                    } else {
                        ++r;
                    }
                }
            }
        }
        return true;
    }
    return false;
}

void paint_tree(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return;
    // WM_PAINT is sent once per window here. A handler that does not validate leaves its region
    // pending but does not hold up this walk.
    if (!empty(w->update)) {
        send(hwnd, WM_PAINT, 0, 0);
        // The handler may have destroyed the window, so the old pointer must not be used after the
        // send.
        if (!(w = window_from(hwnd)))
            return;
    }
    // A copy, because the paint handlers below may create or destroy children and change the list
    // while it is walked. Handles that died meanwhile are skipped by the lookup at the top.
    std::vector<HWND> kids = w->children;
    for (HWND c : kids)
        paint_tree(c);
}

// Depth first, the window before its children. A hidden window cuts off its whole subtree, so this
// can return null although g_paint_count is above zero.
HWND first_invalid(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !(w->style & WS_VISIBLE))
        return nullptr;
    if (!empty(w->update))
        return hwnd;
    for (HWND c : w->children)
        if (HWND h = first_invalid(c))
            return h;
    return nullptr;
}

}  // namespace

// Makes the surface fit the content area. It does nothing if the size is unchanged, and a
// minimized window keeps the surface it had.
void sync_surface(Window* top)
{
    if (!top->top || top->placement == Placement::Minimized)
        return;
    RECT c = content_rect(top);
    int w = std::max<int>(c.right - c.left, 1), h = std::max<int>(c.bottom - c.top, 1);
    TopLevel& t = *top->top;
    if (t.surface && t.width == w && t.height == h)
        return;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    // Cairo reports failure through the status of the surface, not through a null pointer. The old
    // surface and its recorded size stay in place, so a later call tries again.
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(s);
        return;
    }
    cairo_t* cr = cairo_create(s);
    set_source(cr, GetSysColor(COLOR_WINDOW));
    cairo_paint(cr);
    // The old pixels are kept at the top left over the window colour. Growing from 200x100 to
    // 300x100 keeps the old 200 columns and leaves the new 100 in COLOR_WINDOW until they are
    // painted.
    if (t.surface) {
        cairo_set_source_surface(cr, t.surface, 0, 0);
        cairo_paint(cr);
    }
    cairo_destroy(cr);
    if (t.surface) {
        // Open DCs still point at the old surface, so destroying it is put off until close_dc
        // finds it unused.
        if (surface_in_use(t.surface))
            t.retired.push_back(t.surface);
        else
            cairo_surface_destroy(t.surface);
    }
    t.surface = s;
    t.width = w;
    t.height = h;
    t.dirty = RECT{0, 0, w, h};
    g_any_dirty = true;
}

void release_surface(Window* top)
{
    if (!top->top)
        return;
    if (top->top->surface)
        cairo_surface_destroy(top->top->surface);
    for (cairo_surface_t* s : top->top->retired)
        cairo_surface_destroy(s);
    // With the pointer null, sync_surface creates a new surface even if the recorded width and
    // height still match.
    top->top->surface = nullptr;
    top->top->retired.clear();
}

cairo_surface_t* desktop_surface()
{
    if (!g_desktop) {
        RECT s = screen_rect();
        g_desktop = cairo_image_surface_create(CAIRO_FORMAT_RGB24, std::max<int>(s.right, 1), std::max<int>(s.bottom, 1));
        cairo_t* cr = cairo_create(g_desktop);
        set_source(cr, GetSysColor(COLOR_DESKTOP));
        cairo_paint(cr);
        cairo_destroy(cr);
    }
    return g_desktop;
}

// The rectangle is in client coordinates, null for the whole client area. A window that is not
// really visible collects nothing, nor does a rectangle outside the client area.
void invalidate(Window* w, const RECT* rect, bool erase, bool children)
{
    if (!really_visible(w))
        return;
    RECT r = rect ? intersect(*rect, client_box(w)) : client_box(w);
    if (empty(r))
        return;
    // Must come before the union below: only the step from empty to non-empty counts, so
    // invalidating the same window twice adds one.
    if (empty(w->update))
        ++g_paint_count;
    w->update = unite(w->update, r);
    // Once any invalidation asks for erasing, the request stays until the window is validated,
    // even if later ones do not ask.
    w->erase = w->erase || erase;
    if (!children)
        return;
    // Client coordinates of w are the coordinates its children's rectangles use.
    for (HWND c : w->children) {
        Window* cw = window_from(c);
        if (!cw || !(cw->style & WS_VISIBLE))
            continue;
        // Tested against the window rectangle, so that a child touched only on its frame gets
        // nc_dirty too.
        RECT under = intersect(r, cw->window_rect);
        if (empty(under))
            continue;
        cw->nc_dirty = true;
        // From the parent's client coordinates to the child's. With r {0,0,100,100}, a child
        // window at {80,80,180,180} and its client area at {82,82,178,178}, under is
        // {80,80,100,100} and local {-2,-2,18,18}, which the recursive call clips to {0,0,18,18}.
        RECT local = offset(under, -cw->client_rect.left, -cw->client_rect.top);
        invalidate(cw, &local, erase, true);
    }
}

void invalidate_whole(Window* w, bool erase)
{
    if (!really_visible(w))
        return;
    w->nc_dirty = true;
    invalidate(w, nullptr, erase, true);
}

void validate_all(Window* w)
{
    // The test lets an already valid window be validated again without upsetting the count.
    if (!empty(w->update))
        --g_paint_count;
    w->update = RECT{0, 0, 0, 0};
    w->erase = false;
}

bool paint_pending() { return g_paint_count > 0; }

// A filter limits the search to that window and its descendants. Without one the top-level windows
// are searched in their list order.
HWND next_window_to_paint(HWND filter)
{
    if (filter) {
        if (!window_from(filter))
            return nullptr;
        return first_invalid(filter);
    }
    for (HWND t : top_level_windows())
        if (HWND h = first_invalid(t))
            return h;
    return nullptr;
}

// Takes surface pixels. One bounding box is kept per surface, so small changes in opposite corners
// present everything between them.
void mark_dirty(Window* top, RECT r)
{
    if (!top->top || empty(r))
        return;
    top->top->dirty = unite(top->top->dirty, r);
    g_any_dirty = true;
}

void present_dirty()
{
    if (!g_any_dirty)
        return;
    // Cleared before the loop, so that a change marked while presenting sets it again for the next
    // call.
    g_any_dirty = false;
    for (HWND t : top_level_windows()) {
        Window* w = window_from(t);
        if (!w || !w->top || empty(w->top->dirty))
            continue;
        RECT d = intersect(w->top->dirty, RECT{0, 0, w->top->width, w->top->height});
        w->top->dirty = RECT{0, 0, 0, 0};
        if (w->top->native && w->top->surface && !empty(d) && (w->style & WS_VISIBLE))
            driver().present(w->top->native, w->top->surface, d.left, d.top, d.right - d.left, d.bottom - d.top);
    }
}

// Drops the DCs without marking anything for presenting. A later ReleaseDC or EndPaint on one of
// them finds no record. Retired surfaces they used wait for the next close_dc on that top-level
// window or for release_surface.
void forget_window_dcs(HWND hwnd)
{
    for (auto it = g_dcs.begin(); it != g_dcs.end();) {
        if (it->window == hwnd) {
            gdi::delete_surface_dc(it->dc);
            it = g_dcs.erase(it);
        } else {
            ++it;
        }
    }
}

// Draws the frame straight onto the surface with cairo, then the menu bar and scroll bars through
// a DC. Everything is computed in surface pixels and clipped to the visible part of the window.
void paint_nonclient(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w || !really_visible(w) || hwnd == desktop_window())
        return;
    cairo_surface_t* s = surface_of(w);
    Window* top = top_level_of(w);
    if (!s || !top)
        return;
    RECT visible = visible_rect_in_surface(w, true);
    if (empty(visible))
        return;
    POINT o = window_origin_in_surface(w);
    POINT co = client_origin_in_surface(w);
    int ww = w->window_rect.right - w->window_rect.left, wh = w->window_rect.bottom - w->window_rect.top;
    RECT whole{o.x, o.y, o.x + ww, o.y + wh};
    RECT client{co.x, co.y, co.x + (w->client_rect.right - w->client_rect.left),
                co.y + (w->client_rect.bottom - w->client_rect.top)};

    cairo_t* cr = cairo_create(s);
    cairo_rectangle(cr, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top);
    cairo_clip(cr);

    bool decorated = is_decorated(w);
    RECT inner = whole;
    if (!decorated) {
        // Children take their frame colours from whether their top-level window is active.
        bool active = active_window() == top->handle;
        // The first matching style decides the border. WS_CAPTION is WS_BORDER and WS_DLGFRAME
        // together, so the masked comparison in the second case means a dialog frame without a
        // caption.
        if (w->style & WS_THICKFRAME) {
            int f = GetSystemMetrics(SM_CXFRAME);
            frame(cr, whole, f, GetSysColor(active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER));
            frame(cr, whole, 1, GetSysColor(COLOR_WINDOWFRAME));
            InflateRect(&inner, -f, -f);
            frame(cr, inner, 1, GetSysColor(COLOR_WINDOWFRAME));
        } else if ((w->ex_style & WS_EX_DLGMODALFRAME) || (w->style & WS_CAPTION) == WS_DLGFRAME) {
            int f = GetSystemMetrics(SM_CXDLGFRAME);
            frame(cr, whole, f, GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            frame(cr, whole, 1, GetSysColor(COLOR_WINDOWFRAME));
            InflateRect(&inner, -f, -f);
        } else if (w->style & WS_BORDER) {
            frame(cr, whole, 1, GetSysColor(COLOR_WINDOWFRAME));
            InflateRect(&inner, -1, -1);
        }
        // Both bits must be set; a plain test for non-zero would give every window with WS_BORDER
        // a caption.
        if ((w->style & WS_CAPTION) == WS_CAPTION) {
            RECT bar{inner.left, inner.top, inner.right, inner.top + GetSystemMetrics(SM_CYCAPTION)};
            fill(cr, RECT{bar.left, bar.top, bar.right, bar.bottom - 1},
                 GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
            fill(cr, RECT{bar.left, bar.bottom - 1, bar.right, bar.bottom}, GetSysColor(COLOR_WINDOWFRAME));
        }
    } else {
        // A decorated window gets no frame drawn here; the insets only find the area inside it for
        // the menu bar.
        RECT f = desktop_frame_insets(w);
        inner = RECT{whole.left + f.left, whole.top + f.top, whole.right - f.right, whole.bottom - f.bottom};
    }
    cairo_destroy(cr);

    // The menu bar ends where the client area begins. Without a menu top equals bottom, so the
    // rectangle is empty and is skipped. In a child window the menu field holds a control id,
    // hence the WS_CHILD test.
    RECT menu{inner.left, client.top - ((w->menu && !(w->style & WS_CHILD)) ? GetSystemMetrics(SM_CYMENU) : 0),
              inner.right, client.top};
    // The bars lie outside the client rectangle, along its right and bottom edges, so that
    // rectangle must already leave room for them.
    RECT vbar{client.right, client.top, client.right + ((w->style & WS_VSCROLL) ? GetSystemMetrics(SM_CXVSCROLL) : 0),
              client.bottom};
    RECT hbar{client.left, client.bottom, client.right,
              client.bottom + ((w->style & WS_HSCROLL) ? GetSystemMetrics(SM_CYHSCROLL) : 0)};
    bool any = !empty(menu) || !empty(vbar) || !empty(hbar);
    if (any) {
        // The origin is that of the window, not of the client area, so the rectangles passed on
        // are relative to the window's top left corner.
        HDC dc = make_dc(w, o, visible, false);
        if (dc) {
            auto local = [&](RECT r) { return offset(r, -o.x, -o.y); };
            if (!empty(menu)) {
                paint_menu_bar(hwnd, dc, local(menu));
            }
            for (int i = 0; i < 2; ++i) {
                RECT bar = i == 0 ? vbar : hbar;
                if (empty(bar))
                    continue;
                RECT b = local(bar);
                paint_standard_bar(hwnd, dc, b, i == 0);
            }
            if ((w = window_from(hwnd)))
                close_dc(dc, false);
        }
    }
    // The frame was drawn without a DC, so no close_dc has marked it. The window is looked up
    // again because painting the bars may have destroyed it.
    if ((w = window_from(hwnd)))
        if (Window* t = top_level_of(w))
            mark_dirty(t, visible);
}

void paint_reset()
{
    // The DCs go first, since some may still draw on the desktop surface destroyed below.
    for (const OpenDC& d : g_dcs)
        gdi::delete_surface_dc(d.dc);
    g_dcs.clear();
    g_paint_count = 0;
    g_any_dirty = false;
    if (g_desktop)
        cairo_surface_destroy(g_desktop);
    g_desktop = nullptr;
}

}  // namespace winplat::user

using namespace winplat::user;

HDC WINAPI GetDC(HWND hwnd)
{
    ensure_started();
    if (!hwnd || hwnd == desktop_window()) {
        RECT s = screen_rect();
        HDC dc = winplat::gdi::create_surface_dc(desktop_surface(), POINT{0, 0}, s, desktop_window());
        // Recorded here because make_dc takes its surface from a top-level window. Desktop DCs
        // share one surface, so what one draws is there for the next; closing them marks nothing
        // for presenting.
        if (dc)
            g_dcs.push_back(OpenDC{dc, desktop_window(), desktop_surface(), s, false});
        return dc;
    }
    Window* w = window_from(hwnd);
    if (!w)
        return nullptr;
    return make_dc(w, client_origin_in_surface(w), visible_rect_in_surface(w, false), false);
}

// The DC alone identifies the record; the window argument is not used.
int WINAPI ReleaseDC(HWND, HDC dc) { return close_dc(dc, false) ? 1 : 0; }

HDC WINAPI BeginPaint(HWND hwnd, LPPAINTSTRUCT ps)
{
    Window* w = window_from(hwnd);
    if (!w || !ps)
        return nullptr;
    if (w->nc_dirty) {
        // Cleared before the send, so that a BeginPaint inside the WM_NCPAINT handler does not
        // send it again, and a new invalidation there sets it afresh. The 1 stands for the whole
        // frame.
        w->nc_dirty = false;
        send(hwnd, WM_NCPAINT, 1, 0);
        if (!(w = window_from(hwnd)))
            return nullptr;
    }
    // Read after WM_NCPAINT, to include what its handler invalidated, and before validate_all
    // clears both values. Validating before WM_ERASEBKGND keeps anything invalidated during
    // erasing for the next WM_PAINT.
    RECT update = w->update;
    bool erase = w->erase;
    validate_all(w);
    POINT origin = client_origin_in_surface(w);
    // The update region moved to surface pixels: {0,0,50,50} with the client origin at (10,30)
    // becomes {10,30,60,80}, then cut to what is visible. With nothing invalid the clip is empty.
    RECT clip = intersect(offset(update, origin.x, origin.y), visible_rect_in_surface(w, false));
    HDC dc = make_dc(w, origin, clip, true);
    if (!dc)
        return nullptr;
    BOOL erased = FALSE;
    if (erase)
        erased = send(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) != 0;
    *ps = PAINTSTRUCT{};
    ps->hdc = dc;
    // True tells the caller to erase the background itself: erasing was asked for and the
    // WM_ERASEBKGND handler returned 0.
    ps->fErase = erase && !erased;
    ps->rcPaint = empty(update) ? RECT{0, 0, 0, 0} : update;
    return dc;
}

// Closing the DC marks its clip for presenting. The window argument is not used, and the result is
// TRUE even if no such DC is open.
BOOL WINAPI EndPaint(HWND, const PAINTSTRUCT* ps)
{
    if (ps)
        close_dc(ps->hdc, true);
    return TRUE;
}

BOOL WINAPI InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    // Without a window everything is redrawn, frames included, and erased whatever the erase
    // argument says.
    if (!hwnd) {
        for (HWND t : top_level_windows())
            if (Window* w = window_from(t))
                invalidate_whole(w, true);
        return TRUE;
    }
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    invalidate(w, rect, erase != 0, true);
    return TRUE;
}

BOOL WINAPI ValidateRect(HWND hwnd, const RECT* rect)
{
    // A null window does the opposite of validating: as in Windows, it invalidates all windows.
    if (!hwnd)
        return InvalidateRect(nullptr, nullptr, TRUE);
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    if (!rect || empty(w->update)) {
        validate_all(w);
        return TRUE;
    }
    // The update region is one rectangle: take off what the rectangle covers
    // when the rest is still a rectangle.
    RECT u = w->update;
    RECT v = *rect;
    // A strip can come off only if it spans the full width or height and reaches an edge. From
    // {0,0,100,100}, {0,0,100,30} leaves {0,30,100,100}; {0,40,100,60} or {20,20,40,40} would
    // leave no single rectangle, so the region stays as it is.
    if (v.left <= u.left && v.right >= u.right) {
        if (v.top <= u.top && v.bottom > u.top)
            u.top = std::max(u.top, v.bottom);
        else if (v.bottom >= u.bottom && v.top < u.bottom)
            u.bottom = std::min(u.bottom, v.top);
    } else if (v.top <= u.top && v.bottom >= u.bottom) {
        if (v.left <= u.left && v.right > u.left)
            u.left = std::max(u.left, v.right);
        else if (v.right >= u.right && v.left < u.right)
            u.right = std::min(u.right, v.left);
    }
    // Emptying goes through validate_all to keep g_paint_count right. A smaller but non-empty
    // region does not change the count and keeps its erase request.
    if (empty(u))
        validate_all(w);
    else
        w->update = u;
    return TRUE;
}

BOOL WINAPI GetUpdateRect(HWND hwnd, LPRECT rect, BOOL)
{
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    if (rect)
        *rect = w->update;
    return !empty(w->update);
}

// Paints the window and its descendants by direct sends, then presents at once instead of waiting
// for the message queue to run empty.
BOOL WINAPI UpdateWindow(HWND hwnd)
{
    Window* w = window_from(hwnd);
    if (!w)
        return FALSE;
    paint_tree(hwnd);
    present_dirty();
    return TRUE;
}
