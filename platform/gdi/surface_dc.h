// Device contexts on Cairo image surfaces: how the user layer (window and screen
// DCs) and tests get a DC that draws into pixels they own.
#pragma once

#include <windows.h>

#include "gdi/screen.h"

typedef struct _cairo_surface cairo_surface_t;

namespace winplat::gdi {

// What GetDeviceCaps reports for the screen; set by the user layer from the backend.
void set_display_metrics(const DisplayMetrics& metrics);
const DisplayMetrics& display_metrics();

// A DC drawing into surface (CAIRO_FORMAT_RGB24 or ARGB32). origin is where device
// point (0, 0) lies in the surface (a child window's client area inside its
// top-level window's surface); clip, in surface pixels, bounds all drawing (the
// window's visible client area, or the update region of a paint). owner is the
// window the DC belongs to (0 for none). Returns 0 when the surface is not usable.
HDC create_surface_dc(cairo_surface_t* surface, POINT origin, RECT clip, HWND owner);

// Replaces the DC's clip rectangle (surface pixels); the DC's own IntersectClipRect
// calls narrow it further.
void set_surface_clip(HDC dc, RECT clip);

// The surface and owner of a DC made by create_surface_dc (nullptr / 0 otherwise).
cairo_surface_t* dc_surface(HDC dc);
HWND dc_owner(HDC dc);

// Ends a DC made by create_surface_dc: deselects its objects and frees it. FALSE for
// an invalid or already freed DC.
BOOL delete_surface_dc(HDC dc);

}  // namespace winplat::gdi
