// Fuzz target of the resource parsers: any bytes, as a whole set and as each
// kind of resource, must give a result or an error, never a crash.
#include <cstddef>
#include <cstdint>

#include <winplat/resfmt/parse.h>

using namespace winplat::resfmt;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto set = parse_resource_set(data, size);
    if (set) {
        for (const ResourceEntry& e : set.value()) {
            parse_menu(e.data, e.size);
            parse_dialog(e.data, e.size);
        }
    }
    parse_menu(data, size);
    parse_accelerators(data, size);
    parse_dialog(data, size);
    parse_icon_group(data, size);
    parse_icon_image(data, size);
    for (unsigned i = 0; i < 16; ++i)
        parse_string_block(data, size, i);
    return 0;
}
