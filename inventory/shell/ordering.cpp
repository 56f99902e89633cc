// Ordering of the inventory list and the marking of duplicate names.
//
// FIXME: not built yet; the comparison holds its table row and reports equal.
#include "kelvane.h"

LRESULT CompareListItems(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}
