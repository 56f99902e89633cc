// The inventory report: the engine's result after a scan, as tab-separated
// rows or as one JSON document: the file records (with their version
// resources when asked for), the modules found nowhere, the names found more
// than once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include <windows.h>

#include "versions/version_resource.h"

namespace kelvane_report {

enum class Format { kTable, kJson };
enum class References { kLeaveOut, kInclude };
enum class Notes { kQuiet, kVerbose };

// The version resource of each record, by record number; no value for a
// folder, a file without one or a damaged one.
using FileVersions = std::vector<std::optional<kelvane_versions::VersionInfo>>;

// Reads every file's version resource; with kVerbose a damaged one is noted
// on `notes` with the file's path.
FileVersions read_versions(Notes verbosity, std::FILE* notes);

// The file records of the store in record order (with the version columns
// when versions are given) and, when asked for, the ReferencePairs in table order.
std::string format_inventory(Format format, References references, const FileVersions* versions);

// One row per missing module name, in the order the names were recorded,
// with the files that import it.
std::string format_missing(Format format);

// The file rows as the collection index stores them: every column, the
// version columns and those that no report prints too, each value as the
// table writes it.
std::vector<std::string> stored_column_names();
std::vector<std::string> stored_row(WORD record, const FileVersions& versions);

// What makes one copy of a name newer than another: a version resource, then
// the higher file version (ms << 32 | ls), then the later DOS date and time.
struct CopyAge {
    bool has_version;
    uint64_t version;
    uint16_t date;
    uint16_t time;
};

// The index of the newest copy; -1 when the best two are equal (or there are
// none), so that no copy is marked.
int newest_of(const std::vector<CopyAge>& copies);

// One row per 8.3 name found more than once, with each copy's path, size,
// date and version; the newest copy is marked.
std::string format_duplicates(Format format, const FileVersions& versions);

}  // namespace kelvane_report
