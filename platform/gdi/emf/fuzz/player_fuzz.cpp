// Fuzz target of the metafile player: any bytes, loaded as a metafile, played onto
// a small image (upright, and turned under a world transform) and enumerated
// record by record, must end without reading outside the bytes and leave no GDI
// object behind.
#include <cairo.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include <windows.h>

#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace {

int replay(HDC dc, HANDLETABLE* table, const ENHMETARECORD* rec, int handles, LPARAM)
{
    PlayEnhMetaFileRecord(dc, table, rec, UINT(handles));
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace winplat::gdi;
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    size_t baseline = live_object_count();
    HENHMETAFILE mf = SetEnhMetaFileBits(UINT(size), data);
    if (!mf)
        return 0;
    ENHMETAHEADER h;
    GetEnhMetaFileHeader(mf, sizeof h, &h);
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 64, 64}, 0);
    RECT dest{4, 4, 60, 60};
    PlayEnhMetaFile(dc, mf, &dest);
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM turn{0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 32, -13};
    SetWorldTransform(dc, &turn);
    EnumEnhMetaFile(dc, mf, replay, nullptr, &dest);
    delete_surface_dc(dc);
    DeleteEnhMetaFile(mf);
    if (live_object_count() != baseline)
        abort();  // playback left objects behind
    return 0;
}
