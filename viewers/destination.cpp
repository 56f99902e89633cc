// The destination rectangles of the two placements, in logical units (0.01 mm, y
// upward). Each halving is a signed 32-bit division rounded toward zero: Ostrel
// halves the width and height first, Brannic halves sums and differences, so the
// two round differently for odd sizes. Brannic's sums and differences are taken
// in 64 bits, so sizes near the limits of a LONG give the rectangle they
// describe, cut to what a LONG holds, never a wrapped one.
#include "viewer.h"

namespace {

LONG to_long(long long v)
{
    const long long lo = -2147483647LL - 1, hi = 2147483647LL;
    return static_cast<LONG>(v < lo ? lo : v > hi ? hi : v);
}

}  // namespace

RECT RotatedDestination(LONG W, LONG H)
{
    RECT rect;
    rect.left = -(W / 2);
    rect.top = H / 2;
    rect.right = W / 2;
    rect.bottom = -(H / 2);
    return rect;
}

RECT UprightDestination(LONG Lx, LONG Ly, LONG W, LONG H)
{
    const long long x = Lx, y = Ly, w = W, h = H;
    RECT rect;
    rect.left = to_long((x - w) / 2);
    rect.top = to_long((y + h) / 2);
    rect.right = to_long((x + w) / 2);
    rect.bottom = to_long((y - h) / 2);
    return rect;
}
