// One source inventoried as drive C: by Kelvane's engine, as kelvane-report
// runs it: the source mapped alone as a fixed drive, the walk and the
// screening, then every file's record, version resource and references.
// The engine keeps process-wide state, so a process inventories one source.
#pragma once

#include <string>

#include <winplat/host.h>

#include "source_result.h"

namespace kelvane_index {

SourceResult inventory_source(const std::string& host_path, winplat::host::Expand expand);

}  // namespace kelvane_index
