// Fuzz target of the .ico reader: any bytes as an icon file must give the
// images or a reason, never a crash or a read outside the file; every image
// given holds exactly the bytes its directory entry names.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ico.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input, so that a read past it is caught.
    const std::vector<uint8_t> file(data, data + size);
    std::vector<winplat::rc::IcoImage> images;
    std::string error;
    if (!winplat::rc::read_ico(file, &images, &error)) {
        if (error.empty())
            __builtin_trap();
        return 0;
    }
    if (images.empty())
        __builtin_trap();
    for (const winplat::rc::IcoImage& image : images)
        if (image.data.size() != image.entry.image_size || image.data.size() > size)
            __builtin_trap();
    return 0;
}
