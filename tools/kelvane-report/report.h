// The inventory report: the engine's result after a scan, as tab-separated
// rows or as one JSON document.
#pragma once

#include <string>

namespace kelvane_report {

enum class Format { kTable, kJson };
enum class References { kLeaveOut, kInclude };

// The file records of the store in record order and, when asked for, the
// ReferencePairs in table order.
std::string format_inventory(Format format, References references);

}  // namespace kelvane_report
