// One source's inventory as kelvane-index stores it: its outcome, its file
// rows in the report's columns, the references between them and the module
// names they import that were found nowhere on the source. A worker writes it
// to the parent as lines of tab-separated fields.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kelvane_index {

// kInterrupted: no worker could be started, or it ended before its result was
// whole (killed, out of memory, a fault of the engine), which says nothing
// final of the source: it is tried again by the next add.
enum class Outcome { kOk, kNoted, kFailed, kInterrupted };

// "ok", "noted" (the volume holds members it does not show), "failed", "interrupted".
const char* outcome_name(Outcome outcome);
bool outcome_from_name(const std::string& name, Outcome* outcome);

// One value per column of SourceResult::columns, as the report's table writes it.
struct FileRow {
    std::vector<std::string> values;
};

struct RefRow {
    int from;  // index into files
    int to;
};

struct MissingRow {
    int from;  // index into files
    std::string name;
};

struct SourceResult {
    Outcome outcome = Outcome::kOk;
    std::string reason;  // the engine's error text or the volume's notes, one a line
    std::vector<std::string> columns;  // the names of the file rows' columns
    std::vector<FileRow> files;
    std::vector<RefRow> refs;
    std::vector<MissingRow> missing;
};

// The result as lines, and back; false when the text is not a whole result.
std::string serialize(const SourceResult& result);
bool deserialize(const std::string& text, SourceResult* result);

}  // namespace kelvane_index
