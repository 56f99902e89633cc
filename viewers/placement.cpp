// Placing the picture: pellum.emf (or the file named on the command line) at its
// true size (MM_HIMETRIC, the unit of its frame), centred in the area. Ostrel turns
// it counter-clockwise about the area's centre with a world transform; Brannic
// draws it upright. The file is opened by
// its bare name on every call and closed before returning.
#include <cmath>

#include "viewer.h"

namespace {

// A frame's extent (0.01 mm), taken in 64 bits and cut to what a LONG holds: a
// frame from one end of a LONG's range to the other does not wrap.
LONG FrameExtent(LONG from, LONG to)
{
    long long d = static_cast<long long>(to) - from;
    return static_cast<LONG>(d > 2147483647LL ? 2147483647LL : d < -2147483647LL ? -2147483647LL : d);
}

// Opens the picture and reads the frame's width and height (0.01 mm) from the first
// 88 bytes of its header; 0 when the file cannot be opened, or when its frame has
// no width or no height: such a picture shows nothing.
HENHMETAFILE OpenPicture(LONG* W, LONG* H)
{
    HENHMETAFILE hemf = OpenPictureFile();
    if (!hemf)
        return NULL;
    ENHMETAHEADER emh = {};
    GetEnhMetaFileHeader(hemf, 88, &emh);
    *W = FrameExtent(emh.rclFrame.left, emh.rclFrame.right);
    *H = FrameExtent(emh.rclFrame.top, emh.rclFrame.bottom);
    if (*W == 0 || *H == 0) {
        DeleteEnhMetaFile(hemf);
        return NULL;
    }
    return hemf;
}

}  // namespace

#ifdef VIEWER_ROTATED

void DrawPicture(HWND, HDC hdc, int cx, int cy)
{
    SetMapMode(hdc, MM_HIMETRIC);
    SetViewportOrgEx(hdc, cx / 2, cy / 2, NULL);

    LONG W, H;
    HENHMETAFILE hemf = OpenPicture(&W, &H);
    if (!hemf)
        return;
    RECT rect = RotatedDestination(W, H);

    SetGraphicsMode(hdc, GM_ADVANCED);
    const double a = VIEWER_ANGLE;
    XFORM xform;
    xform.eM11 = static_cast<FLOAT>(std::cos(a));
    xform.eM12 = static_cast<FLOAT>(std::sin(a));
    xform.eM21 = static_cast<FLOAT>(-std::sin(a));
    xform.eM22 = static_cast<FLOAT>(std::cos(a));
    xform.eDx = 0;
    xform.eDy = 0;
    SetWorldTransform(hdc, &xform);

    PlayEnhMetaFile(hdc, hemf, &rect);
    DeleteEnhMetaFile(hemf);
}

#else

void DrawPicture(HWND, HDC hdc, int cx, int cy)
{
    SetMapMode(hdc, MM_HIMETRIC);
    SetViewportOrgEx(hdc, 0, cy, NULL);
    POINT pt;
    pt.x = cx;
    pt.y = 0;
    DPtoLP(hdc, &pt, 1);

    LONG W, H;
    HENHMETAFILE hemf = OpenPicture(&W, &H);
    if (!hemf)
        return;
    RECT rect = UprightDestination(pt.x, pt.y, W, H);

    PlayEnhMetaFile(hdc, hemf, &rect);
    DeleteEnhMetaFile(hemf);
}

#endif
