// Fuzz target of the Windows metafile player: any bytes, loaded as a metafile
// (and, after a placeable header, as the viewers load them), played onto a small
// image in the placement programs use, upright and turned, enumerated record by
// record and converted to an enhanced metafile, must end without reading outside
// the bytes and leave no GDI object behind.
#include <cairo.h>

#include <cstdint>
#include <cstdlib>

#include <windows.h>

#include "gdi/gdi_internal.h"
#include "gdi/surface_dc.h"

namespace {

int replay(HDC dc, HANDLETABLE* table, METARECORD* rec, int handles, LPARAM)
{
    PlayMetaFileRecord(dc, table, rec, UINT(handles));
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace winplat::gdi;
    static cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    size_t baseline = live_object_count();
    HMETAFILE mf = SetMetaFileBitsEx(UINT(size), data);
    if (!mf && size > 22)
        mf = SetMetaFileBitsEx(UINT(size - 22), data + 22);
    if (!mf)
        return 0;
    HDC dc = create_surface_dc(surface, POINT{0, 0}, RECT{0, 0, 64, 64}, 0);
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, 100, 100, nullptr);
    SetViewportExtEx(dc, 56, 56, nullptr);
    SetViewportOrgEx(dc, 4, 4, nullptr);
    PlayMetaFile(dc, mf);
    SetGraphicsMode(dc, GM_ADVANCED);
    XFORM turn{0.70710678f, 0.70710678f, -0.70710678f, 0.70710678f, 32, -13};
    SetWorldTransform(dc, &turn);
    EnumMetaFile(dc, mf, replay, 0);
    std::vector<uint8_t> bits(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(bits.size()), bits.data());
    METAFILEPICT pict{MM_ANISOTROPIC, 1000, 1000, 0};
    if (HENHMETAFILE emf = SetWinMetaFileBits(UINT(bits.size()), bits.data(), 0, &pict))
        DeleteEnhMetaFile(emf);
    delete_surface_dc(dc);
    DeleteMetaFile(mf);
    if (live_object_count() != baseline)
        abort();  // playback left objects behind
    return 0;
}
