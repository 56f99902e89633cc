// The yardstick of the walk benchmarks: a plain recursive readdir + stat walk.
#pragma once

#include <string>

namespace winplat::testing {

// Visits every entry below a host directory with readdir and stat, entering
// directories; returns the number of entries seen.
int plain_walk(const std::string& path);

// The same walk that also opens every regular file, reads its first 4096
// bytes and closes it: the least any reader of file headers adds to a walk.
int plain_walk_reading(const std::string& path);

}  // namespace winplat::testing
