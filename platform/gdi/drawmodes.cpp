// Drawing modes of a DC that figures read: the raster operation, the polygon fill
// mode, the arc direction and the miter limit; and SetPixelV.
#include <cmath>
#include <cstring>

#include "gdi/gdi_internal.h"

using namespace winplat;
using namespace winplat::gdi;

namespace {

// Sets one int mode of the DC state when value lies in [lo, hi]; 0 otherwise.
// record is the metafile record of the mode.
int set_mode(HDC hdc, int DcState::*field, int value, int lo, int hi, DWORD record)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || value < lo || value > hi)
        return 0;
    if (dc->recorder)
        record_fields(*dc, record, emr::Value{uint32_t(value)});
    int old = dc->state.*field;
    dc->state.*field = value;
    return old;
}

int get_mode(HDC hdc, int DcState::*field)
{
    DeviceContext* dc = get_dc(hdc);
    return dc ? dc->state.*field : 0;
}

}  // namespace

int WINAPI SetROP2(HDC hdc, int rop2) { return set_mode(hdc, &DcState::rop2, rop2, R2_BLACK, R2_WHITE, EMR_SETROP2); }
int WINAPI GetROP2(HDC hdc) { return get_mode(hdc, &DcState::rop2); }

int WINAPI SetPolyFillMode(HDC hdc, int mode) { return set_mode(hdc, &DcState::poly_fill_mode, mode, ALTERNATE, WINDING, EMR_SETPOLYFILLMODE); }
int WINAPI GetPolyFillMode(HDC hdc) { return get_mode(hdc, &DcState::poly_fill_mode); }

int WINAPI SetArcDirection(HDC hdc, int dir)
{
    return set_mode(hdc, &DcState::arc_direction, dir, AD_COUNTERCLOCKWISE, AD_CLOCKWISE, EMR_SETARCDIRECTION);
}
int WINAPI GetArcDirection(HDC hdc) { return get_mode(hdc, &DcState::arc_direction); }

BOOL WINAPI SetMiterLimit(HDC hdc, FLOAT limit, PFLOAT old)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !std::isfinite(limit) || limit < 1)
        return FALSE;
    if (dc->recorder) {
        uint32_t bits;
        std::memcpy(&bits, &limit, 4);
        record_fields(*dc, EMR_SETMITERLIMIT, emr::Value{bits});
    }
    if (old)
        *old = dc->state.miter_limit;
    dc->state.miter_limit = limit;
    return TRUE;
}

BOOL WINAPI GetMiterLimit(HDC hdc, PFLOAT plimit)
{
    DeviceContext* dc = get_dc(hdc);
    if (!dc || !plimit)
        return FALSE;
    *plimit = dc->state.miter_limit;
    return TRUE;
}

BOOL WINAPI SetPixelV(HDC hdc, int x, int y, COLORREF color) { return SetPixel(hdc, x, y, color) != CLR_INVALID; }
