// System colours: the standard Windows 3.1 colour scheme, and a brush per colour.
#include "gdi/gdi_internal.h"

namespace winplat::gdi {

namespace {

// Indexed by COLOR_x. The entries after COLOR_BTNHIGHLIGHT did not exist in the old
// scheme; they carry the values that match its look (25 is unused).
const COLORREF kSchemeColors[COLOR_MENUBAR + 1] = {
    RGB(192, 192, 192),  // COLOR_SCROLLBAR
    RGB(192, 192, 192),  // COLOR_BACKGROUND
    RGB(0, 0, 128),      // COLOR_ACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_INACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_MENU
    RGB(255, 255, 255),  // COLOR_WINDOW
    RGB(0, 0, 0),        // COLOR_WINDOWFRAME
    RGB(0, 0, 0),        // COLOR_MENUTEXT
    RGB(0, 0, 0),        // COLOR_WINDOWTEXT
    RGB(255, 255, 255),  // COLOR_CAPTIONTEXT
    RGB(192, 192, 192),  // COLOR_ACTIVEBORDER
    RGB(192, 192, 192),  // COLOR_INACTIVEBORDER
    RGB(255, 255, 255),  // COLOR_APPWORKSPACE
    RGB(0, 0, 128),      // COLOR_HIGHLIGHT
    RGB(255, 255, 255),  // COLOR_HIGHLIGHTTEXT
    RGB(192, 192, 192),  // COLOR_BTNFACE
    RGB(128, 128, 128),  // COLOR_BTNSHADOW
    RGB(128, 128, 128),  // COLOR_GRAYTEXT
    RGB(0, 0, 0),        // COLOR_BTNTEXT
    RGB(0, 0, 0),        // COLOR_INACTIVECAPTIONTEXT
    RGB(255, 255, 255),  // COLOR_BTNHIGHLIGHT
    RGB(0, 0, 0),        // COLOR_3DDKSHADOW
    RGB(192, 192, 192),  // COLOR_3DLIGHT
    RGB(0, 0, 0),        // COLOR_INFOTEXT
    RGB(255, 255, 225),  // COLOR_INFOBK
    RGB(0, 0, 0),        // 25
    RGB(0, 0, 128),      // COLOR_HOTLIGHT
    RGB(0, 0, 128),      // COLOR_GRADIENTACTIVECAPTION
    RGB(255, 255, 255),  // COLOR_GRADIENTINACTIVECAPTION
    RGB(0, 0, 128),      // COLOR_MENUHILIGHT
    RGB(255, 255, 255),  // COLOR_MENUBAR
};

constexpr int kColorCount = COLOR_MENUBAR + 1;

}  // namespace

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

DWORD WINAPI GetSysColor(int nIndex)
{
    if (nIndex < 0 || nIndex >= kColorCount)
        return 0;
    return kSchemeColors[nIndex];
}

// The brushes are stock objects: deleting one does nothing.
HBRUSH WINAPI GetSysColorBrush(int nIndex)
{
    static uint32_t brushes[kColorCount];
    if (nIndex < 0 || nIndex >= kColorCount || nIndex == 25)
        return 0;
    if (!brushes[nIndex] || !objects().get(brushes[nIndex])) {
        auto obj = std::make_unique<GdiObject>();
        obj->stock = true;
        BrushObj b;
        b.log.lbStyle = BS_SOLID;
        b.log.lbColor = kSchemeColors[nIndex];
        obj->data = b;
        brushes[nIndex] = objects().add(std::move(obj));
    }
    return make_handle<HBRUSH>(brushes[nIndex]);
}
