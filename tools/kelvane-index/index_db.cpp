/*
 * Stores scan results of sources in an SQLite database and answers questions about modules from
 * it. open() comes first: it settles the connection that the other methods share and refuses a
 * database of another schema version. write_source() replaces one source's rows in a single
 * transaction, turning positions in the result into row ids, and read_source() turns the ids back
 * into positions. The module and outcome questions go through query() into a Table, which
 * format_table() and format_json() turn into output. Failures come back as a false or empty result
 * with the text in *error.
 */
#include "index_db.h"

#include <algorithm>
#include <cstdio>

#include <sqlite3.h>
#include <sys/stat.h>

#include "inventory_view.h"
#include "report.h"

namespace kelvane_index {
namespace {

// Sources, their files, the references between files of one source and the
// imported names a source does not hold. Deleting a source deletes its rows.
constexpr const char* kSchema = R"sql(
CREATE TABLE sources (
  id      INTEGER PRIMARY KEY,
  path    TEXT NOT NULL UNIQUE,
  size    INTEGER NOT NULL,
  mtime   INTEGER NOT NULL,
  expand  INTEGER NOT NULL,
  outcome TEXT NOT NULL,
  reason  TEXT NOT NULL,
  files   INTEGER NOT NULL
);
CREATE TABLE files (
  id          INTEGER PRIMARY KEY,
  source      INTEGER NOT NULL REFERENCES sources(id) ON DELETE CASCADE,
  path        TEXT NOT NULL,
  name        TEXT NOT NULL,
  kind        INTEGER NOT NULL,
  module      TEXT NOT NULL,
  refs        INTEGER NOT NULL,
  missing     INTEGER NOT NULL,
  size        INTEGER NOT NULL,
  date        TEXT NOT NULL,
  version     TEXT,
  version_ms  INTEGER,
  version_ls  INTEGER,
  description TEXT NOT NULL
);
CREATE TABLE refs (
  from_file INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE,
  to_file   INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE
);
CREATE TABLE missing_names (
  file INTEGER NOT NULL REFERENCES files(id) ON DELETE CASCADE,
  name TEXT NOT NULL
);
CREATE INDEX files_source ON files(source);
CREATE INDEX files_module ON files(module);
CREATE INDEX files_name ON files(name);
CREATE INDEX refs_from ON refs(from_file);
CREATE INDEX refs_to ON refs(to_file);
CREATE INDEX missing_names_file ON missing_names(file);
CREATE INDEX missing_names_name ON missing_names(name);
)sql";

// The columns of the files table that hold the report's file columns, as the
// report names them (kelvane_report::stored_column_names).
constexpr const char* kReportColumns[] = {"path", "kind", "module", "refs", "missing",
                                          "size", "date", "version", "description"};

// SQLite keeps the message of the latest call on the connection, so this is read before another
// call can replace it. The handle is null when sqlite3_open_v2 could not even allocate one.
std::string sqlite_error(sqlite3* db)
{
    return db ? sqlite3_errmsg(db) : "out of memory";
}

// A prepared statement, finalized when it goes.
class Statement {
public:
    // On failure s_ stays null, which sqlite3_finalize accepts, so the destructor needs no check.
    // The caller tests ok() before use.
    Statement(sqlite3* db, const char* sql) : db_(db) { ok_ = sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) == SQLITE_OK; }
    ~Statement() { sqlite3_finalize(s_); }
    // Two copies would finalize the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    bool ok() const { return ok_; }
    sqlite3_stmt* get() const { return s_; }
    // Parameters count from 1, while the columns read below count from 0. SQLITE_TRANSIENT makes
    // SQLite copy the bytes at once, so a temporary string may be passed.
    void text(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
    void number(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
    void null(int i) { sqlite3_bind_null(s_, i); }
    // Runs a statement that returns no rows, ready to be bound again.
    bool run()
    {
        int rc = sqlite3_step(s_);
        // The step's result is already in rc, so the reset cannot hide it. Clearing the bindings
        // makes a parameter that is not bound the next time NULL instead of the previous row's
        // value; write_source() relies on this for files without a numeric version.
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
        return rc == SQLITE_DONE;
    }
    // False means the end of the rows or an error alike; query() steps its statement itself to
    // tell the two apart.
    bool row() { return sqlite3_step(s_) == SQLITE_ROW; }
    int64_t column_number(int i) { return sqlite3_column_int64(s_, i); }
    std::string column_text(int i)
    {
        // The text is fetched before its length, since the fetch may convert the value and the
        // length must be that of the converted text. NULL becomes an empty string.
        const unsigned char* t = sqlite3_column_text(s_, i);
        return t ? std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(s_, i)) : std::string();
    }
    bool column_null(int i) { return sqlite3_column_type(s_, i) == SQLITE_NULL; }

private:
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
    bool ok_ = false;
};

std::string upper(std::string s)
{
    // Maps ASCII letters by hand, so the result does not depend on the locale and other bytes pass
    // unchanged.
    for (char& c : s)
        c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
    return s;
}

// The binds of a module argument: ?1 the whole name, ?2 the module name (before
// any extension), ?3 and ?4 the range of file names "NAME.*" (empty with an
// extension given).
std::vector<std::string> module_binds(const std::string& module)
{
    // "user32.dll" gives USER32.DLL and USER32 with no range. "user32" gives USER32 twice and the
    // range from "USER32." up to "USER32/": the slash follows the dot in ASCII, so the range holds
    // exactly the names that begin with "USER32.".
    std::string key = upper(module);
    size_t dot = key.find('.');
    if (dot != std::string::npos)
        return {key, key.substr(0, dot), "", ""};
    return {key, key, key + ".", key + "/"};
}

// Which files provide the module of binds ?1 to ?4.
#define PROVIDERS_OF_BINDS "(f.module = ?2 OR f.name = ?1 OR (f.name >= ?3 AND f.name < ?4))"

// A file: URI naming path read-only and immutable; the characters a URI
// gives a meaning are escaped.
std::string immutable_uri(const std::string& path)
{
    std::string uri = "file:";
    // Read as unsigned, bytes from 0x80 up compare as large values and print as two hex digits,
    // which with the percent sign and the terminator fill the four chars. "my index?.db" becomes
    // "file:my%20index%3F.db?immutable=1".
    for (unsigned char c : path) {
        if (c == '%' || c == '?' || c == '#' || c < 0x21 || c >= 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof(escaped), "%%%02X", c);
            uri += escaped;
        } else {
            uri += static_cast<char>(c);
        }
    }
    return uri + "?immutable=1";
}

// "YYYY-MM-DD HH:MM:SS" back into the packed DOS date and time.
void dos_stamp(const std::string& text, uint16_t* date, uint16_t* time)
{
    // Fields that do not parse keep these defaults, so an empty text packs as the first day DOS
    // can express. The date holds years since 1980, month and day in 7, 4 and 5 bits; the time
    // holds hours, minutes and two-second units in 5, 6 and 5. "1995-07-11 09:50:00" packs to
    // 0x1EEB and 0x4E40.
    unsigned y = 1980, mo = 1, d = 1, h = 0, mi = 0, s = 0;
    std::sscanf(text.c_str(), "%u-%u-%u %u:%u:%u", &y, &mo, &d, &h, &mi, &s);
    *date = static_cast<uint16_t>((y - 1980) << 9 | mo << 5 | d);
    *time = static_cast<uint16_t>(h << 11 | mi << 5 | s / 2);
}

Value text_value(std::string t)
{
    Value v;
    v.type = Value::Type::kText;
    v.text = std::move(t);
    return v;
}

Value int_value(int64_t n)
{
    Value v;
    v.type = Value::Type::kInt;
    v.number = n;
    return v;
}

}  // namespace

IndexDb::~IndexDb()
{
    // sqlite3_close refuses a connection that still has statements; the ones made here are locals
    // of the methods and are finalized before those return.
    sqlite3_close(db_);
}

// Runs one or more statements separated by semicolons and stops at the first that fails. *error is
// written just on failure.
bool IndexDb::exec(const char* sql, std::string* error)
{
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    *error = message ? message : sqlite_error(db_);
    // The message belongs to SQLite's allocator and is freed there, after its text has been
    // copied; freeing null does nothing.
    sqlite3_free(message);
    return false;
}

// sqlite3_open_v2 succeeds without reading the file, so a real query is needed to learn whether
// the database can be read.
bool IndexDb::readable()
{
    Statement probe(db_, "SELECT count(*) FROM sqlite_master");
    return probe.ok() && probe.row();
}

bool IndexDb::open(const std::string& path, Open mode, std::string* error)
{
    // Checked beforehand to give a plain message for a missing file. kCreate skips it, and also
    // accepts a file that exists already.
    struct stat st {};
    if (mode != Open::kCreate && stat(path.c_str(), &st) != 0) {
        *error = path + ": no such database";
        return false;
    }
    int flags = mode == Open::kRead     ? SQLITE_OPEN_READONLY
                : mode == Open::kCreate ? SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE
                                        : SQLITE_OPEN_READWRITE;
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
        *error = path + ": " + sqlite_error(db_);
        return false;
    }
    // Waits up to 30 seconds for another connection's lock instead of failing at once. The
    // immutable connection opened below takes no locks and needs no such wait.
    sqlite3_busy_timeout(db_, 30000);
    if (mode == Open::kRead && !readable()) {
        // A write-ahead-log database whose folder cannot take the log's shared
        // memory file (a read-only disk) is read as immutable: nothing can be
        // writing it there either.
        sqlite3_close(db_);
        // The failed connection is closed before db_ is handed to the second open, which
        // overwrites it.
        db_ = nullptr;
        if (sqlite3_open_v2(immutable_uri(path).c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) !=
            SQLITE_OK) {
            *error = path + ": " + sqlite_error(db_);
            return false;
        }
    }
    int64_t found = 0;
    bool empty = false;
    {
        Statement version(db_, "PRAGMA user_version");
        Statement tables(db_, "SELECT count(*) FROM sqlite_master");
        if (!version.ok() || !version.row() || !tables.ok() || !tables.row()) {
            *error = path + ": " + sqlite_error(db_);
            return false;
        }
        found = version.column_number(0);
        empty = tables.column_number(0) == 0;
    }
    // Version 0 is also what any other program's database reports unless it sets one, so the
    // schema goes only into a database without tables. One that has tables falls through to the
    // version error.
    if (found == 0 && empty && mode == Open::kCreate) {
        // The page size comes first because it can no longer change once write-ahead logging is
        // on. The version is set inside the transaction that makes the tables, so an interrupted
        // creation leaves neither and can be repeated.
        std::string schema = std::string("PRAGMA page_size=1024; PRAGMA journal_mode=WAL; BEGIN; ") + kSchema +
                             "PRAGMA user_version=" + std::to_string(kSchemaVersion) + "; COMMIT;";
        if (!exec(schema.c_str(), error)) {
            *error = path + ": " + *error;
            return false;
        }
    } else if (found != kSchemaVersion) {
        *error = path + ": " +
                 (found == 0 ? std::string("not a collection index (schema version 0)")
                             : "schema version " + std::to_string(found)) +
                 "; this kelvane-index reads schema version " + std::to_string(kSchemaVersion);
        return false;
    }
    // A reader stops here: the settings below concern writing, and the journal mode may need to
    // write to the file.
    if (mode == Open::kRead)
        return true;
    // Foreign keys are off by default and are set per connection; without them, deleting a source
    // would leave its files, references and missing names behind.
    if (!exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; PRAGMA foreign_keys=ON;", error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Keyed by path, for comparing stored stamps with the files on disk. *error is left untouched on
// success, which tells an empty index from a failed read.
std::map<std::string, StoredSource> IndexDb::sources(std::string* error)
{
    std::map<std::string, StoredSource> out;
    Statement s(db_, "SELECT id, path, size, mtime, expand, outcome FROM sources");
    if (!s.ok()) {
        *error = sqlite_error(db_);
        return out;
    }
    while (s.row()) {
        StoredSource source{s.column_number(0), s.column_text(1),
                            SourceStamp{s.column_number(2), s.column_number(3), s.column_number(4) != 0},
                            s.column_text(5)};
        out[source.path] = source;
    }
    return out;
}

// Replaces whatever is stored for the path; after a failure inside the transaction the rollback
// keeps the earlier rows.
bool IndexDb::write_source(const std::string& path, const SourceStamp& stamp, const SourceResult& r,
                           std::string* error)
{
    // The file rows' columns are the report's, each a column of the files
    // table; the table's own columns (the 8.3 name, the version as numbers)
    // are worked out of them.
    std::vector<std::string> wanted(std::begin(kReportColumns), std::end(kReportColumns));
    // Sorted copies are compared, so the columns may come in any order; r.columns itself keeps its
    // order because the values are matched to it by position.
    std::vector<std::string> given = r.columns;
    std::sort(wanted.begin(), wanted.end());
    std::sort(given.begin(), given.end());
    // A source without files needs no columns. With files, passing this check also guarantees that
    // path_at and version_at below are found.
    if (!r.files.empty() && given != wanted) {
        *error = "the file rows' columns are not those of schema version " + std::to_string(kSchemaVersion);
        return false;
    }
    int path_at = -1, version_at = -1;
    std::string columns = "source, name, version_ms, version_ls";
    std::string binds = "?1, ?2, ?3, ?4";
    for (size_t i = 0; i < r.columns.size(); ++i) {
        path_at = r.columns[i] == "path" ? static_cast<int>(i) : path_at;
        version_at = r.columns[i] == "version" ? static_cast<int>(i) : version_at;
        columns += ", " + r.columns[i];
        // Parameters 1 to 4 are the table's own columns, so report column i is parameter i + 5:
        // the first is ?5 and the ninth ?13.
        binds += ", ?" + std::to_string(i + 5);
    }
    std::string insert_file = "INSERT INTO files (" + columns + ") VALUES (" + binds + ")";

    // IMMEDIATE takes the write lock now, so any wait for another writer happens here rather than
    // after part of the work.
    if (!exec("BEGIN IMMEDIATE", error))
        return false;
    Statement remove(db_, "DELETE FROM sources WHERE path = ?1");
    Statement source(db_, "INSERT INTO sources (path, size, mtime, expand, outcome, reason, files) "
                          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)");
    Statement file(db_, insert_file.c_str());
    Statement ref(db_, "INSERT INTO refs (from_file, to_file) VALUES (?1, ?2)");
    Statement missing(db_, "INSERT INTO missing_names (file, name) VALUES (?1, ?2)");
    bool ok = remove.ok() && source.ok() && file.ok() && ref.ok() && missing.ok();
    if (ok) {
        // The delete comes first because the path is unique; it cascades to the old rows. A path
        // not yet stored deletes nothing and still succeeds.
        remove.text(1, path);
        ok = remove.run();
    }
    if (ok) {
        source.text(1, path);
        source.number(2, stamp.size);
        source.number(3, stamp.mtime_ns);
        source.number(4, stamp.expand);
        source.text(5, outcome_name(r.outcome));
        source.text(6, r.reason);
        source.number(7, static_cast<int64_t>(r.files.size()));
        ok = source.run();
    }
    // Read at once, since each file insert replaces the last row id.
    int64_t source_id = sqlite3_last_insert_rowid(db_);
    // ids[i] is the row id of r.files[i]. References and missing names carry positions in that
    // list, so the files must be inserted before them.
    std::vector<int64_t> ids;
    ids.reserve(r.files.size());
    for (size_t i = 0; ok && i < r.files.size(); ++i) {
        const std::vector<std::string>& values = r.files[i].values;
        const std::string& dos_path = values[static_cast<size_t>(path_at)];
        const std::string& version = values[static_cast<size_t>(version_at)];
        file.number(1, source_id);
        // Without a backslash rfind returns npos, and adding 1 wraps to 0, so the whole path is
        // the name.
        file.text(2, dos_path.substr(dos_path.rfind('\\') + 1));
        unsigned v[4] = {};
        // Four parts are packed in pairs of 16 bits: "4.10.0.1998" stores 262154 and 1998. Any
        // other form leaves both parameters unbound and so NULL. The 64-bit shift keeps a large
        // first part from turning negative.
        if (std::sscanf(version.c_str(), "%u.%u.%u.%u", &v[0], &v[1], &v[2], &v[3]) == 4) {
            file.number(3, int64_t{v[0]} << 16 | v[1]);
            file.number(4, int64_t{v[2]} << 16 | v[3]);
        }
        // Numbers as text take the columns' INTEGER affinity; no version is NULL.
        for (size_t k = 0; k < values.size(); ++k) {
            if (static_cast<int>(k) == version_at && values[k].empty())
                file.null(static_cast<int>(k) + 5);
            else
                file.text(static_cast<int>(k) + 5, values[k]);
        }
        ok = file.run();
        ids.push_back(sqlite3_last_insert_rowid(db_));
    }
    for (size_t i = 0; ok && i < r.refs.size(); ++i) {
        ref.number(1, ids[r.refs[i].from]);
        ref.number(2, ids[r.refs[i].to]);
        ok = ref.run();
    }
    for (size_t i = 0; ok && i < r.missing.size(); ++i) {
        missing.number(1, ids[r.missing[i].from]);
        missing.text(2, r.missing[i].name);
        ok = missing.run();
    }
    // The message is taken before the rollback, which would replace it, and the rollback's own
    // error is dropped in favour of the first.
    if (!ok) {
        *error = sqlite_error(db_);
        std::string ignored;
        exec("ROLLBACK", &ignored);
        return false;
    }
    return exec("COMMIT", error);
}

// The reverse of write_source(): the columns come back in the order of kReportColumns, whatever
// order they were written in.
bool IndexDb::read_source(int64_t id, SourceResult* r, std::string* error)
{
    *r = SourceResult{};
    std::string columns = "id";
    for (const char* name : kReportColumns) {
        columns += ", ";
        columns += name;
    }
    // Row ids rise in insertion order, so sorting by id restores the order of the files.
    std::string select_files = "SELECT " + columns + " FROM files WHERE source = ?1 ORDER BY id";
    Statement source(db_, "SELECT outcome, reason FROM sources WHERE id = ?1");
    Statement files(db_, select_files.c_str());
    Statement refs(db_, "SELECT r.from_file, r.to_file FROM refs r JOIN files f ON f.id = r.from_file "
                        "WHERE f.source = ?1 ORDER BY r.rowid");
    Statement missing(db_, "SELECT m.file, m.name FROM missing_names m JOIN files f ON f.id = m.file "
                           "WHERE f.source = ?1 ORDER BY m.rowid");
    if (!source.ok() || !files.ok() || !refs.ok() || !missing.ok()) {
        *error = sqlite_error(db_);
        return false;
    }
    source.number(1, id);
    if (!source.row() || !outcome_from_name(source.column_text(0), &r->outcome)) {
        *error = "source " + std::to_string(id) + " is not stored whole";
        return false;
    }
    r->reason = source.column_text(1);
    r->columns.assign(std::begin(kReportColumns), std::end(kReportColumns));
    // Turns row ids back into positions: files stored as 41, 42 and 43 become 0, 1 and 2, and a
    // reference from 43 to 41 becomes 2 to 0.
    std::map<int64_t, int> index_of;
    files.number(1, id);
    while (files.row()) {
        FileRow f;
        index_of[files.column_number(0)] = static_cast<int>(r->files.size());
        // Column 0 is the id, hence the shift by one. Numbers are read as decimal text and a NULL
        // version as empty, the forms write_source() was given.
        for (size_t k = 0; k < r->columns.size(); ++k)
            f.values.push_back(files.column_text(static_cast<int>(k) + 1));
        r->files.push_back(std::move(f));
    }
    refs.number(1, id);
    while (refs.row()) {
        auto from = index_of.find(refs.column_number(0));
        auto to = index_of.find(refs.column_number(1));
        // The query selects by the referring file alone, so an end that is not among this source's
        // files is skipped.
        if (from != index_of.end() && to != index_of.end())
            r->refs.push_back({from->second, to->second});
    }
    missing.number(1, id);
    while (missing.row()) {
        auto from = index_of.find(missing.column_number(0));
        if (from != index_of.end())
            r->missing.push_back({from->second, missing.column_text(1)});
    }
    return true;
}

// Binds are passed as text, in order from ?1. The result's column names, set by AS in the SQL,
// become the table's headings and the JSON keys. After a failure while stepping, *out may hold
// some rows.
bool IndexDb::query(const char* sql, const std::vector<std::string>& binds, Table* out, std::string* error)
{
    Statement s(db_, sql);
    if (!s.ok()) {
        *error = sqlite_error(db_);
        return false;
    }
    for (size_t i = 0; i < binds.size(); ++i)
        s.text(static_cast<int>(i) + 1, binds[i]);
    out->columns.clear();
    out->rows.clear();
    int count = sqlite3_column_count(s.get());
    for (int i = 0; i < count; ++i)
        out->columns.push_back(sqlite3_column_name(s.get(), i));
    int rc;
    while ((rc = sqlite3_step(s.get())) == SQLITE_ROW) {
        std::vector<Value> row;
        for (int i = 0; i < count; ++i) {
            // Types other than NULL and integer are delivered as text.
            switch (sqlite3_column_type(s.get(), i)) {
            case SQLITE_NULL: row.push_back(Value{}); break;
            case SQLITE_INTEGER: row.push_back(int_value(s.column_number(i))); break;
            default: row.push_back(text_value(s.column_text(i)));
            }
        }
        out->rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) {
        *error = sqlite_error(db_);
        return false;
    }
    return true;
}

bool IndexDb::provides(const std::string& module, Table* out, std::string* error)
{
    // The module column, the exact file name and the name range are alternatives in one condition,
    // so a file that meets several is listed once.
    return query("SELECT s.path AS source, f.path AS path, f.module AS module, f.version AS version, "
                 "f.date AS date, f.size AS size FROM files f JOIN sources s ON s.id = f.source "
                 "WHERE " PROVIDERS_OF_BINDS " ORDER BY s.path, f.path",
                 module_binds(module), out, error);
}

bool IndexDb::needs(const std::string& module, Table* out, std::string* error)
{
    // A file needs the module when it imports a file that provides it on its
    // own source, or imports the name and its source holds no such module.
    return query("SELECT s.path AS source, f.path AS path, t.path AS provider "
                 "FROM files t JOIN refs r ON r.to_file = t.id JOIN files f ON f.id = r.from_file "
                 "JOIN sources s ON s.id = f.source WHERE t.id IN (SELECT f.id FROM files f WHERE " PROVIDERS_OF_BINDS ") "
                 "UNION ALL "
                 "SELECT s.path, f.path, NULL FROM missing_names m JOIN files f ON f.id = m.file "
                 "JOIN sources s ON s.id = f.source WHERE m.name = ?2 "
                 "ORDER BY 1, 2, 3",
                 module_binds(module), out, error);
}

bool IndexDb::missing(Table* out, std::string* error)
{
    // A name counts as missing when no source at all provides it, so one absent from its own
    // source but present on another is left out. The range from '.' to '/' is the one
    // module_binds() builds. Names wanted by the most sources come first.
    return query("SELECT m.name AS module, COUNT(DISTINCT f.source) AS sources, COUNT(DISTINCT m.file) AS files "
                 "FROM missing_names m JOIN files f ON f.id = m.file "
                 "WHERE NOT EXISTS (SELECT 1 FROM files p WHERE p.module = m.name) "
                 "AND NOT EXISTS (SELECT 1 FROM files p WHERE p.name >= m.name || '.' AND p.name < m.name || '/') "
                 "GROUP BY m.name ORDER BY sources DESC, module",
                 {}, out, error);
}

bool IndexDb::duplicates(Table* out, std::string* error)
{
    // Each build of a module (version, size, date) with the sources holding it;
    // modules with one build are left out, and the newest build is marked as
    // kelvane-report --duplicates marks the newest copy.
    Table builds;
    // The order puts a module's builds next to each other, which the grouping loop below depends
    // on. The two version numbers are fetched for comparison and do not reach the output.
    if (!query("SELECT module, version, size, date, COUNT(DISTINCT source) AS sources, version_ms, version_ls "
               "FROM files WHERE module <> '' "
               "GROUP BY module, version_ms, version_ls, size, date ORDER BY module, version_ms, version_ls, date, size",
               {}, &builds, error))
        return false;
    out->columns = {"module", "version", "size", "date", "sources", "newest"};
    out->rows.clear();
    for (size_t first = 0; first < builds.rows.size();) {
        // Rows first to end - 1 are one module's builds; the next round starts at end.
        size_t end = first;
        while (end < builds.rows.size() && builds.rows[end][0].text == builds.rows[first][0].text)
            ++end;
        if (end - first > 1) {
            std::vector<kelvane_report::CopyAge> ages;
            for (size_t i = first; i < end; ++i) {
                // The version halves join into one 64-bit number with the major part on top, so
                // comparing numbers compares versions part by part.
                const auto& b = builds.rows[i];
                kelvane_report::CopyAge age{b[5].type != Value::Type::kNull,
                                            static_cast<uint64_t>(b[5].number) << 32 | static_cast<uint64_t>(b[6].number),
                                            0, 0};
                dos_stamp(b[3].text, &age.date, &age.time);
                ages.push_back(age);
            }
            int newest = kelvane_report::newest_of(ages);
            for (size_t i = first; i < end; ++i) {
                // Keeps the first five columns and puts the mark in place of the two version
                // numbers, matching the six headings.
                std::vector<Value> row(builds.rows[i].begin(), builds.rows[i].begin() + 5);
                Value mark;
                mark.type = Value::Type::kBool;
                // newest counts from the start of the group, hence i - first.
                mark.number = static_cast<int>(i - first) == newest;
                row.push_back(mark);
                out->rows.push_back(std::move(row));
            }
        }
        first = end;
    }
    return true;
}

bool IndexDb::outcomes(Table* out, std::string* error)
{
    // mtime is in nanoseconds, and the integer division leaves whole seconds, shown in UTC:
    // 86400000000000 gives 1970-01-02 00:00:00.
    return query("SELECT path, outcome, files, size, strftime('%Y-%m-%d %H:%M:%S', mtime / 1000000000, 'unixepoch') "
                 "AS modified, expand, reason FROM sources ORDER BY path",
                 {}, out, error);
}

// One heading line, then one line a row with tabs between fields. NULL and false leave their field
// empty but keep its tab, so the columns stay aligned.
std::string format_table(const Table& table)
{
    std::string out;
    for (size_t i = 0; i < table.columns.size(); ++i)
        out += (i ? "\t" : "") + table.columns[i];
    out += "\n";
    for (const auto& row : table.rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            const Value& v = row[i];
            if (i)
                out += "\t";
            switch (v.type) {
            case Value::Type::kNull: break;
            case Value::Type::kInt: out += std::to_string(v.number); break;
            case Value::Type::kBool: out += v.number ? "*" : ""; break;
            case Value::Type::kText:
                // A reason of several lines stays on its row.
                for (char c : v.text)
                    out += c == '\n' ? std::string("; ") : c == '\t' ? std::string(" ") : std::string(1, c);
                break;
            }
        }
        out += "\n";
    }
    return out;
}

// Writes one object whose single member, name, is the array of rows. Each row needs a value for
// every column, since the headings drive the inner loop.
std::string format_json(const std::string& name, const Table& table)
{
    std::string out = "{\n  " + kelvane_report::json_string(name) + ": [";
    for (size_t r = 0; r < table.rows.size(); ++r) {
        out += r ? ",\n    {" : "\n    {";
        for (size_t i = 0; i < table.columns.size(); ++i) {
            const Value& v = table.rows[r][i];
            out += (i ? ", " : "") + kelvane_report::json_string(table.columns[i]) + ": ";
            switch (v.type) {
            case Value::Type::kNull: out += "null"; break;
            case Value::Type::kInt: out += std::to_string(v.number); break;
            case Value::Type::kBool: out += v.number ? "true" : "false"; break;
            case Value::Type::kText: out += kelvane_report::json_string(v.text); break;
            }
        }
        out += "}";
    }
    // With no rows the bracket closes on the same line, giving an empty array.
    out += table.rows.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

}  // namespace kelvane_index
