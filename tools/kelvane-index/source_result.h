// One source's inventory as kelvane-index stores it: its outcome, its file
// records with their version columns, the references between them and the
// module names they import that were found nowhere on the source. A worker
// writes it to the parent as lines of tab-separated fields.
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

struct FileRow {
    std::string path;         // DOS path on C:
    std::string name;         // the 8.3 name
    int kind = 0;
    std::string module;
    int refs = 0;
    int missing = 0;
    int64_t size = 0;
    std::string date;         // YYYY-MM-DD HH:MM:SS
    bool has_version = false;
    uint64_t version = 0;     // file version, ms << 32 | ls
    std::string description;  // FileDescription of the version resource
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
    std::vector<FileRow> files;
    std::vector<RefRow> refs;
    std::vector<MissingRow> missing;
};

// The version as a.b.c.d.
std::string version_text(uint64_t version);

// The result as lines, and back; false when the text is not a whole result.
std::string serialize(const SourceResult& result);
bool deserialize(const std::string& text, SourceResult* result);

}  // namespace kelvane_index
