// The collection index: one SQLite database (WAL) of sources and their
// inventories, its schema checked by PRAGMA user_version. Each source is
// written in one transaction, so a killed run leaves whole sources only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "source_result.h"

struct sqlite3;

namespace kelvane_index {

// The schema this program writes and reads; a database of another is refused.
constexpr int kSchemaVersion = 1;

// What identifies a source's state on disk: a changed size or time is a new source.
struct SourceStamp {
    int64_t size = 0;
    int64_t mtime_ns = 0;  // latest modification below a folder
    bool expand = false;
};

struct StoredSource {
    int64_t id = 0;
    std::string path;
    SourceStamp stamp;
    std::string outcome;
};

// One value of a query's row.
struct Value {
    enum class Type { kNull, kInt, kText, kBool } type = Type::kNull;
    int64_t number = 0;
    std::string text;
};

struct Table {
    std::vector<std::string> columns;
    std::vector<std::vector<Value>> rows;
};

class IndexDb {
public:
    // kCreate makes the database when absent; kExisting opens one to change;
    // kRead opens one only to read, so that a database on a read-only disk
    // or in a file the user may not write can still be queried.
    enum class Open { kCreate, kExisting, kRead };

    IndexDb() = default;
    IndexDb(const IndexDb&) = delete;
    IndexDb& operator=(const IndexDb&) = delete;
    ~IndexDb();

    // Opens the database and checks the schema; false with
    // the reason in *error, such as a database of another schema version.
    bool open(const std::string& path, Open mode, std::string* error);

    // Every stored source by path.
    std::map<std::string, StoredSource> sources(std::string* error);

    // Replaces the source at path by result, in one transaction.
    bool write_source(const std::string& path, const SourceStamp& stamp, const SourceResult& result,
                      std::string* error);

    // A stored source's inventory, for merging.
    bool read_source(int64_t id, SourceResult* result, std::string* error);

    // The queries; MODULE without an extension matches a module name or a
    // file name of any extension, with one the file name or the module name
    // before it.
    bool provides(const std::string& module, Table* out, std::string* error);
    bool needs(const std::string& module, Table* out, std::string* error);
    bool missing(Table* out, std::string* error);
    bool duplicates(Table* out, std::string* error);
    bool outcomes(Table* out, std::string* error);

private:
    // Whether the schema can be read through the connection.
    bool readable();

    bool exec(const char* sql, std::string* error);
    bool query(const char* sql, const std::vector<std::string>& binds, Table* out, std::string* error);

    sqlite3* db_ = nullptr;
};

// A table as tab-separated rows under a header line, or as one JSON document
// {"NAME": [{column: value, ...}, ...]}.
std::string format_table(const Table& table);
std::string format_json(const std::string& name, const Table& table);

}  // namespace kelvane_index
