// The reference graph in Graphviz DOT, ready for `dot -Tsvg`: one node per
// file record, labelled with its DOS path and module name (programs as boxes,
// libraries as ellipses, files that are no New Executable as notes, names
// found more than once filled and marked), a red node per missing module
// name, one edge per reference pair. Graphs of more than 1,000 nodes ask for
// Graphviz's grid layout (osage), which dot -Tsvg also runs: its layered
// layout does not finish on them in reasonable time.
#pragma once

#include <string>

namespace kelvane_report {

// The whole graph for an empty focus; otherwise only what the file at the DOS
// path focus needs (down) and what needs it (up). False with *error set when
// focus names no file of the inventory.
bool format_dot(const std::string& focus, std::string* out, std::string* error);

}  // namespace kelvane_report
