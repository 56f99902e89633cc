// Fuzz target of the DIB decoder: any bytes as a packed DIB, with RGB and with
// palette-index colour tables, must decode or fail without reading outside them.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "gdi/dib.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<COLORREF> palette = {RGB(1, 2, 3), RGB(4, 5, 6)};
    winplat::ByteReader packed(data, size);
    for (UINT usage : {UINT(DIB_RGB_COLORS), UINT(DIB_PAL_COLORS)}) {
        auto r = winplat::gdi::decode_packed_dib(packed, usage, palette);
        if (r.ok() && !r.value().pixels.empty())
            (void)r.value().at(r.value().width - 1, r.value().height - 1);
    }
    return 0;
}
