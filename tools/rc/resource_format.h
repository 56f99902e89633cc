// The compiler's names for the resource format: its parsed form, which is the
// compiler's model of a resource, and the encoders that write it (the layouts
// are described in winplat/resfmt/format.h). What the compiler encodes is
// exactly what the platform's parsers give back.
#pragma once

#include <winplat/resfmt/encode.h>
#include <winplat/resfmt/format.h>
#include <winplat/resfmt/parse.h>

namespace winplat::rc {

using namespace winplat::resfmt;

// A compiled resource: type, name and the bytes of its layout.
using CompiledResource = resfmt::ResourceData;

}  // namespace winplat::rc
