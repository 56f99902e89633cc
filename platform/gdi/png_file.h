// The one PNG writer of the platform: metafiles drawn into PNG files and the
// headless screen's screenshots go through it.
#pragma once

typedef struct _cairo_surface cairo_surface_t;

namespace winplat::gdi {

// Writes an RGB24 or ARGB32 image surface as a PNG file (RGB, or RGBA with the
// alpha unpremultiplied); false when the surface is of another kind or the file
// cannot be written.
bool write_png(cairo_surface_t* surface, const char* path);

}  // namespace winplat::gdi
