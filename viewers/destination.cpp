// The destination rectangles of the two placements, in logical units (0.01 mm, y
// upward). Each halving is a signed 32-bit division rounded toward zero: Ostrel
// halves the width and height first, Brannic halves sums and differences, so the
// two round differently for odd sizes.
#include "viewer.h"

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
    RECT rect;
    rect.left = (Lx - W) / 2;
    rect.top = (Ly + H) / 2;
    rect.right = (Lx + W) / 2;
    rect.bottom = (Ly - H) / 2;
    return rect;
}
