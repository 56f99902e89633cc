// The sources of an add: named on the command line or in a list file, taken
// by shard, and stamped with their size and modification time.
#pragma once

#include <string>
#include <vector>

#include "index_db.h"

namespace kelvane_index {

struct Source {
    std::string given;  // as named on the command line or in the list
    std::string path;   // absolute, symbolic links resolved: the key in the database
    SourceStamp stamp;
};

// The lines of a list file ("-": standard input), blank lines left out.
bool read_source_list(const std::string& file, std::vector<std::string>* names, std::string* error);

// --shard K/N: whether the name as given hashes to shard k of n (1 <= k <= n).
// The name as given, not its absolute path, so that machines that mount the
// collection in different places split one list alike.
bool in_shard(const std::string& given, int k, int n);

// Resolves the path and stamps it: a file's size and time; for a folder the
// sizes of all the files below it added up and the latest time of anything
// below it. False with the reason when it cannot be read.
bool stamp_source(const std::string& given, bool expand, Source* source, std::string* error);

}  // namespace kelvane_index
