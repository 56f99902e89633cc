// The sample disk: a small Windows 3.1-style drive written into a host folder,
// with every executable made by the NE writer. It is the C: drive of a machine
// on which the platform finds no drives, and the fixture of the report's tests.
#pragma once

#include <string>

namespace winplat::sample {

// Writes the tree below root (created when missing; files already there are
// overwritten, others left alone). False with a message in *error on failure.
bool build_sample_disk(const std::string& root, std::string* error);

}  // namespace winplat::sample
