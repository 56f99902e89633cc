// A generated disk of a chosen number of records for benchmarks and tests of
// the engine and the report: C:\WINDOWS\SYSTEM with the core modules and 20
// shared libraries, then 20 application folders of 10 subfolders each, whose
// programs import KERNEL, USER, two of the libraries and, every tenth, a
// module found nowhere.
#pragma once

#include <string>

namespace winplat::testing {

struct GeneratedTree {
    int records = 16000;          // root and drive included
    bool versions = false;        // the core modules and libraries carry version resources
    bool library_copies = false;  // each application folder holds an older copy of LIB0.DLL
};

// Writes the tree under root. The records it makes (root and drive included,
// at most tree.records), or -1 when a file cannot be written.
int write_generated_tree(const std::string& root, const GeneratedTree& tree);

}  // namespace winplat::testing
