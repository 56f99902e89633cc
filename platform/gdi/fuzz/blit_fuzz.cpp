// Fuzz target of the blit loop as the metafile player drives it: any bytes as a
// destination and source rectangle, a raster operation, a stretch mode, a world
// transform and a packed DIB, drawn into a small surface; nothing may be read or
// written outside the DIB, the surface or the brush.
#include <cairo.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "gdi/blit.h"
#include "gdi/dib.h"
#include "gdi/surface_dc.h"

namespace {

int16_t take16(const uint8_t* p) { return int16_t(p[0] | (p[1] << 8)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace winplat::gdi;
    constexpr size_t kHead = 32;
    if (size < kHead)
        return 0;
    auto r = decode_packed_dib(winplat::ByteReader(data + kHead, size - kHead), DIB_RGB_COLORS, {});
    if (!r.ok())
        return 0;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 48, 48);
    HDC hdc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 48, 48}, 0);
    DeviceContext* dc = get_dc(hdc);
    SetStretchBltMode(hdc, 1 + data[16] % 4);
    SetGraphicsMode(hdc, GM_ADVANCED);
    XFORM x{take16(data + 18) / 64.0f, take16(data + 20) / 64.0f, take16(data + 22) / 64.0f,
            take16(data + 24) / 64.0f, float(take16(data + 26) % 64), float(take16(data + 28) % 64)};
    SetWorldTransform(hdc, &x);
    BlitRule rule;
    switch (data[17] % 3) {
    case 0: rule.mode = BlitMode::Rop; break;
    case 1: rule.mode = BlitMode::Alpha; break;
    default: rule.mode = BlitMode::Transparent; break;
    }
    rule.rop = DWORD(data[30]) << 16;
    rule.blend = BLENDFUNCTION{AC_SRC_OVER, 0, data[31], AC_SRC_ALPHA};
    BlitSource source = source_of(r.value());
    BlitArea area = logical_area(*dc, take16(data), take16(data + 2), take16(data + 4), take16(data + 6));
    run_blit(*dc, area, &source, take16(data + 8), take16(data + 10), take16(data + 12), take16(data + 14), rule);
    delete_surface_dc(hdc);
    cairo_surface_destroy(surface);
    return 0;
}
