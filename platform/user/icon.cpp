// Icons: LoadIcon for the program's own icon resources and the platform's
// standard icons (drawn here by code), DrawIcon.
//
// Icon handles come from their own table whose values start above every
// cursor handle, so an icon never passes for a cursor (SetCursor refuses it).
#include <cairo.h>

#include <cmath>
#include <map>
#include <string>

#include "gdi/gdi_internal.h"
#include "user/dialog_internal.h"

namespace winplat::user {

namespace {

// DrawIcon indexes pixels by row * width + column without a bounds check, so there have to be
// exactly width * height entries. render_standard sizes them that way, and resource_icon turns
// away an image that does not match.
struct Icon {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, not premultiplied, rows top-down
};

struct IconState {
    HandleTable<Icon, 12, 2048> table;
    // Keys are "system:" plus the icon id or "resource:" plus the address of the resource bytes,
    // so the two kinds cannot collide.
    std::map<std::string, uint32_t> loaded;  // what LoadIcon handed out, by what it loaded
};

IconState g_icons;

// ---------------------------------------------------------------------------
// The standard icons
// ---------------------------------------------------------------------------
void set_rgb(cairo_t* cr, int r, int g, int b) { cairo_set_source_rgb(cr, r / 255.0, g / 255.0, b / 255.0); }

// Centres the ink of the glyph on (cx, cy). Taking off the bearing cancels the gap between pen and
// ink: with cx 16, width 10 and x_bearing 1 the pen goes to 10 and the ink runs from 11 to 21.
void centred_glyph(cairo_t* cr, const char* glyph, double size, double cx, double cy)
{
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, glyph, &e);
    cairo_move_to(cr, cx - e.width / 2 - e.x_bearing, cy - e.height / 2 - e.y_bearing);
    cairo_show_text(cr, glyph);
}

void draw_standard(cairo_t* cr, WORD id)
{
    const double s = kIconSize;
    cairo_set_line_width(cr, 1.0);
    switch (id) {
    case 32513: {  // IDI_HAND: a red stop disc with a white cross
        cairo_arc(cr, s / 2, s / 2, s / 2 - 1.5, 0, 2 * M_PI);
        set_rgb(cr, 255, 0, 0);
        cairo_fill_preserve(cr);
        set_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        cairo_set_line_width(cr, 3.5);
        set_rgb(cr, 255, 255, 255);
        // These fixed points centre the cross on (16, 16), while the disc follows s, so the two
        // agree only for a kIconSize of 32.
        cairo_move_to(cr, 10, 10);
        cairo_line_to(cr, 22, 22);
        cairo_move_to(cr, 22, 10);
        cairo_line_to(cr, 10, 22);
        cairo_stroke(cr);
        break;
    }
    case 32514:    // IDI_QUESTION: a white speech bubble with a blue question mark
    case 32516: {  // IDI_ASTERISK: the same bubble with a blue "i"
        cairo_arc(cr, s / 2, s / 2 - 2, s / 2 - 3, 0, 2 * M_PI);
        // The tail is an open sub-path of its own: the fill closes it by itself, but the stroke
        // draws no line where it meets the bubble.
        cairo_move_to(cr, 9, 24);
        cairo_line_to(cr, 6, 31);
        cairo_line_to(cr, 15, 26);
        set_rgb(cr, 255, 255, 255);
        cairo_fill_preserve(cr);
        set_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        set_rgb(cr, 0, 0, 255);
        centred_glyph(cr, id == 32514 ? "?" : "i", 20, s / 2, s / 2 - 2);
        break;
    }
    case 32515: {  // IDI_EXCLAMATION: a yellow triangle with a black "!"
        cairo_move_to(cr, s / 2, 2);
        cairo_line_to(cr, s - 2, s - 3);
        cairo_line_to(cr, 2, s - 3);
        cairo_close_path(cr);
        set_rgb(cr, 255, 255, 0);
        cairo_fill_preserve(cr);
        set_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        centred_glyph(cr, "!", 19, s / 2, s / 2 + 3);
        break;
    }
    default: {  // IDI_APPLICATION: a small window with a blue caption
        // On half-pixel edges a line of width 1 covers whole pixels, which keeps the frame sharp.
        cairo_rectangle(cr, 2.5, 4.5, s - 5, s - 9);
        set_rgb(cr, 255, 255, 255);
        cairo_fill_preserve(cr);
        set_rgb(cr, 0, 0, 0);
        cairo_stroke(cr);
        cairo_rectangle(cr, 3, 5, s - 6, 5);
        set_rgb(cr, 0, 0, 128);
        cairo_fill(cr);
        break;
    }
    }
}

uint32_t add_icon(std::unique_ptr<Icon> icon) { return g_icons.table.add(std::move(icon)); }

std::unique_ptr<Icon> render_standard(WORD id)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSize, kIconSize);
    cairo_t* cr = cairo_create(surface);
    draw_standard(cr, id);
    cairo_destroy(cr);
    // Pending drawing has to reach the memory before the pixels are read directly.
    cairo_surface_flush(surface);
    auto icon = std::make_unique<Icon>();
    icon->width = icon->height = kIconSize;
    icon->pixels.resize(kIconSize * kIconSize);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < kIconSize; ++y)
        for (int x = 0; x < kIconSize; ++x) {
            // Rows are stride bytes apart, which can be more than kIconSize * 4. An ARGB32 pixel
            // is a native-endian 32-bit value with alpha on top, so the shifts do not depend on
            // byte order.
            uint32_t p = *reinterpret_cast<const uint32_t*>(data + y * stride + x * 4);
            uint32_t a = p >> 24;
            // Full transparency carries no colour, and un would divide by zero.
            if (a == 0) {
                icon->pixels[y * kIconSize + x] = 0;
                continue;
            }
            // Cairo keeps colours premultiplied; icons keep them straight.
            auto un = [a](uint32_t c) { return std::min<uint32_t>(255, (c * 255 + a / 2) / a); };
            // Each colour is divided by alpha with rounding: at alpha 128 a stored 64 becomes (64
            // * 255 + 64) / 128 = 128. The cap at 255 keeps a result from spilling into the next
            // byte.
            icon->pixels[y * kIconSize + x] =
                (a << 24) | (un((p >> 16) & 0xFF) << 16) | (un((p >> 8) & 0xFF) << 8) | un(p & 0xFF);
        }
    cairo_surface_destroy(surface);
    return icon;
}

// The remembered value is checked against the table too, so an entry whose icon is gone counts as
// not loaded and the caller makes it again.
HICON remembered(const std::string& key)
{
    auto it = g_icons.loaded.find(key);
    if (it != g_icons.loaded.end() && g_icons.table.get(it->second))
        return make_handle<HICON>(it->second);
    return nullptr;
}

HICON remember(const std::string& key, std::unique_ptr<Icon> icon)
{
    uint32_t value = add_icon(std::move(icon));
    // Zero means that the table took no icon; it is not remembered, so a later call tries again.
    if (!value)
        return nullptr;
    g_icons.loaded[key] = value;
    return make_handle<HICON>(value);
}

}  // namespace

HICON system_icon(WORD id)
{
    if (id == 32517)  // IDI_WINLOGO looks like the application icon
        id = 32512;
    // draw_standard falls back to the application icon for other ids, so unknown ones have to be
    // stopped here.
    if (id < 32512 || id > 32516)
        return nullptr;
    std::string key = "system:" + std::to_string(id);
    if (HICON h = remembered(key))
        return h;
    return remember(key, render_standard(id));
}

HICON resource_icon(const kernel::ResourceName& name)
{
    auto bytes = kernel::find_resource_bytes(kernel::ResourceName::of(kernel::kTypeGroupIcon), name);
    if (!bytes)
        return nullptr;
    // The same resource gives the same handle.
    std::string key = "resource:" + std::to_string(reinterpret_cast<uintptr_t>(bytes->data));
    if (HICON h = remembered(key))
        return h;
    auto image = kernel::load_icon_image(name, kIconSize);
    if (!image)
        return nullptr;
    auto icon = std::make_unique<Icon>();
    icon->width = image.value().width;
    icon->height = image.value().height;
    icon->pixels = std::move(image.value().pixels);
    if (icon->pixels.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height))
        return nullptr;
    return remember(key, std::move(icon));
}

bool icon_size(HICON handle, int* width, int* height)
{
    Icon* icon = g_icons.table.get(handle_value(handle));
    if (!icon)
        return false;
    *width = icon->width;
    *height = icon->height;
    return true;
}

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

HICON WINAPI LoadIconA(HINSTANCE instance, LPCSTR name)
{
    ensure_started();
    if (!name)
        return nullptr;
    kernel::ResourceName rn = kernel::resource_name_from(name);
    // A null instance asks for a standard icon. Those go by number only, so a string name finds
    // nothing.
    if (!instance)
        return rn.is_ordinal ? system_icon(rn.ordinal) : nullptr;
    return resource_icon(rn);
}

// Only reports whether the handle is a known icon. LoadIcon hands the same one out again, so
// freeing it here would take it from its other users.
BOOL WINAPI DestroyIcon(HICON handle)
{
    // Loaded icons are shared and stay; there is nothing else to destroy.
    return g_icons.table.get(handle_value(handle)) != nullptr;
}

BOOL WINAPI DrawIcon(HDC hdc, int x, int y, HICON handle)
{
    Icon* icon = g_icons.table.get(handle_value(handle));
    gdi::DeviceContext* dc = gdi::get_dc(hdc);
    if (!icon || !dc)
        return FALSE;
    double dx, dy;
    // Only the corner is mapped to device units; in the raster path each icon pixel then covers
    // one device pixel, so the icon is not scaled.
    dc->to_device.apply(x, y, &dx, &dy);
    int ox = gdi::round_coord(dx), oy = gdi::round_coord(dy);
    // Without a raster there is no blending: pixels of alpha 128 or more are set in full, the
    // others left out. SetPixel takes logical coordinates, hence x and y instead of ox and oy.
    if (!dc->raster) {
        for (int j = 0; j < icon->height; ++j)
            for (int i = 0; i < icon->width; ++i) {
                uint32_t p = icon->pixels[static_cast<size_t>(j) * icon->width + i];
                if ((p >> 24) >= 128)
                    SetPixel(hdc, x + i, y + j, gdi::colorref_of(p));
            }
        return TRUE;
    }
    gdi::PixelWriter out(*dc, gdi::effective_clip(*dc));
    for (int j = 0; j < icon->height; ++j)
        for (int i = 0; i < icon->width; ++i) {
            uint32_t p = icon->pixels[static_cast<size_t>(j) * icon->width + i];
            uint32_t a = p >> 24;
            int px = ox + i, py = oy + j;
            if (a == 0 || !out.inside(px, py))
                continue;
            uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            if (a < 255) {
                COLORREF under = out.get(px, py);
                // Adding 127 rounds the division: at alpha 128, white over black gives (255 * 128
                // + 127) / 255 = 128.
                auto mix = [a](uint32_t top, uint32_t bottom) { return (top * a + bottom * (255 - a) + 127) / 255; };
                r = mix(r, GetRValue(under));
                g = mix(g, GetGValue(under));
                b = mix(b, GetBValue(under));
            }
            out.set(px, py, RGB(r, g, b));
        }
    return TRUE;
}
