// The engine's result after a scan as the report's outputs read it: the file
// records, the reference pairs with the missing modules' names, and the names
// found more than once.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "engine/record_store.h"

namespace kelvane_report {

// A reference pair's target when the module was found nowhere.
constexpr WORD kNoRecord = 0xFFFF;

struct Reference {
    WORD from;
    WORD to;              // the referenced file's record, or kNoRecord
    std::string missing;  // the missing module's name when to is kNoRecord
};

// The full DOS path of a record.
std::string path_of(WORD record);

// The module name of a record, empty when the header was not read.
std::string module_of(const FileRecord* record);

// The record numbers of the files (no folders), in record order.
std::vector<WORD> file_records();

// The ReferencePairs in table order, each checked against the store.
std::vector<Reference> references();

// The 8.3 names held by more than one file, in the order their first copy
// comes in the store, each with its copies in record order.
std::vector<std::pair<std::string, std::vector<WORD>>> duplicate_names();

// A DOS packed date as YYYY-MM-DD, a packed time as HH:MM:SS.
std::string dos_date(WORD date);
std::string dos_time(WORD time);

// A string as a JSON string literal.
std::string json_string(const std::string& s);

}  // namespace kelvane_report
