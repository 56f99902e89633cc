// The inventory list view: the list box, its layout, the header line and the
// item painting.
//
// FIXME: the list view is not built yet. Each handler below holds its table
// row and does nothing but what the platform requires of it.
#include "kelvane.h"

LRESULT CreateInventoryList(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT DrawListItem(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT MeasureListItem(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT FocusInventoryList(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT LayoutMainWindow(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT PaintHeaderLine(HWND window, UINT, WPARAM, LPARAM)
{
    // Validates the update region, so that the window is not asked to paint again.
    PAINTSTRUCT ps;
    BeginPaint(window, &ps);
    EndPaint(window, &ps);
    return 0;
}
