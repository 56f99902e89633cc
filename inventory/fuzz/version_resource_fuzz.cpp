// Fuzz target of the version resource reader: any bytes, read both as a whole
// file and as a version resource on its own, must give a value, nothing or an
// error, and never read outside them. Seeds: see inventory/CMakeLists.txt.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "versions/version_resource.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Copies of exactly size bytes, so that the sanitizer sees any read past them.
    std::vector<uint8_t> bytes(data, data + size);
    kelvane_versions::read_version_info(bytes.data(), bytes.size());
    kelvane_versions::parse_version_resource(winplat::ByteReader(bytes.data(), bytes.size()));
    return 0;
}
