// The yardstick of the walk benchmarks: a plain recursive readdir + stat walk.
#pragma once

#include <string>

namespace winplat::testing {

// Visits every entry below a host directory with readdir and stat, entering
// directories; returns the number of entries seen.
int plain_walk(const std::string& path);

}  // namespace winplat::testing
