// The tree of the engine benchmarks: 16,000 records (the root and drive, then
// directories and New Executable files with imports) written below a folder.
#pragma once

#include <string>

namespace winplat::testing {

constexpr int kTreeRecords = 16000;  // root and drive included

// C:\WINDOWS\SYSTEM with the core modules and 20 shared libraries, then 20
// application folders of 10 subfolders each, whose programs import KERNEL,
// USER, two of the libraries and, every tenth, a module found nowhere.
// Returns the number of records Kelvane makes of it.
int write_record_tree(const std::string& root);

}  // namespace winplat::testing
