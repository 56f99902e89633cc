/*
 * Turns the engine's scan result into report text, built up in one string and returned to the
 * caller. One table of columns drives the file rows of the table, of JSON and of the collection
 * index, so a heading and its values come from the same entry. Version data is read apart into a
 * vector indexed by record number; a null pointer in its place removes the version columns. The
 * missing and duplicate reports group their names first and then write them in loops of their own.
 * Everything reads the engine's current records, so a scan has to come first and the versions have
 * to belong to that same scan.
 */
#include "report.h"

#include <algorithm>
#include <tuple>

#include <windows.h>

#include "engine/record_store.h"
#include "inventory_view.h"

namespace kelvane_report {
namespace {

using kelvane_versions::format_version;
using kelvane_versions::VersionInfo;

// Folds three cases into null: versions not read, a record number past the end, and a record
// without a resource, so callers need one test. The pointer leads into the vector and holds only
// while that is left unchanged.
const VersionInfo* version_of(const FileVersions* versions, WORD record)
{
    if (!versions || record >= versions->size() || !(*versions)[record])
        return nullptr;
    return &*(*versions)[record];
}

std::string file_version(const VersionInfo* v)
{
    return v ? format_version(v->file_version_ms, v->file_version_ls) : std::string();
}

std::string json_version(const VersionInfo* v)
{
    if (!v)
        return "null";
    return "{\"file_version\": " + json_string(file_version(v)) +
           ", \"product_version\": " + json_string(format_version(v->product_version_ms, v->product_version_ls)) +
           ", \"CompanyName\": " + json_string(v->company_name) +
           ", \"FileDescription\": " + json_string(v->file_description) +
           ", \"FileVersion\": " + json_string(v->file_version) +
           ", \"ProductName\": " + json_string(v->product_name) + "}";
}

// Opens a JSON array member: "name": [ ... ] is closed by close_array.
void open_array(std::string& out, const char* name)
{
    // Also writes the brace that opens the whole document, so it serves for the first array only;
    // the caller ends the document with "\n}\n".
    out += std::string("{\n  \"") + name + "\": [";
}
void next_item(std::string& out, size_t i)
{
    // The comma goes before each item but the first, so the last one leaves no trailing comma,
    // which JSON forbids.
    out += i ? ",\n    " : "\n    ";
}
void close_array(std::string& out, bool empty)
{
    out += empty ? "]" : "\n  ]";
}

// A column's value for one file: its text in the table, and what its JSON
// value is made from (made only for JSON).
struct Value {
    // kNumber puts the text into JSON without quotes, so the text must be a valid JSON number;
    // kString has it quoted by json_string.
    enum class Json { kString, kNumber, kOwn };
    std::string text;
    Json kind = Json::kString;
    std::string own_json;  // kOwn: the JSON value itself

    std::string json() const
    {
        switch (kind) {
        case Json::kString:
            return json_string(text);
        case Json::kNumber:
            return text;
        case Json::kOwn:
            break;
        }
        return own_json;
    }
};

Value number(long long n) { return {std::to_string(n), Value::Json::kNumber, {}}; }
Value text(std::string s) { return {std::move(s), Value::Json::kString, {}}; }

// One column of the file rows: its name, its value for a record, where it shows,
// and whether it comes only with the version resources. Columns kept by the
// collection index and printed by no report are kStoredOnly.
enum class Shown { kBoth, kTableOnly, kStoredOnly };
enum class Needs { kRecord, kVersions };
// The value is a plain function pointer, so the lambdas in the table below cannot capture: what
// they need must come in as the record number and the versions.
struct FileColumn {
    const char* name;
    Value (*value)(WORD record, const FileVersions* versions);
    Shown shown;
    Needs needs;
};

// The order here is the column order for every reader. Moving or inserting an entry shifts the
// printed columns and, for the index, the stored names and values together.
const FileColumn kFileColumns[] = {
    {"path", [](WORD record, const FileVersions*) { return text(path_of(record)); }, Shown::kBoth, Needs::kRecord},
    {"kind", [](WORD record, const FileVersions*) { return number(RecordAt(record)->kind); }, Shown::kBoth,
     Needs::kRecord},
    {"module", [](WORD record, const FileVersions*) { return text(module_of(RecordAt(record))); }, Shown::kBoth,
     Needs::kRecord},
    {"refs", [](WORD record, const FileVersions*) { return number(RecordAt(record)->refCount); }, Shown::kBoth,
     Needs::kRecord},
    {"missing", [](WORD record, const FileVersions*) { return number(RecordAt(record)->missingCount); },
     Shown::kBoth, Needs::kRecord},
    {"size", [](WORD record, const FileVersions*) { return number(RecordAt(record)->size); }, Shown::kBoth,
     Needs::kRecord},
    // The table gives the file version; JSON the whole resource (or null).
    {"version",
     [](WORD record, const FileVersions* versions) {
         const VersionInfo* v = version_of(versions, record);
         // The JSON value is an object or null and must not be quoted, hence kOwn; the text holds
         // the file version alone.
         return Value{file_version(v), Value::Json::kOwn, json_version(v)};
     },
     Shown::kBoth, Needs::kVersions},
    {"description",
     [](WORD record, const FileVersions* versions) {
         const VersionInfo* v = version_of(versions, record);
         // A file without a resource still gets an empty cell, which keeps the number of tabs in
         // each row the same.
         return text(v ? v->file_description : std::string());
     },
     Shown::kTableOnly, Needs::kVersions},
    {"date",
     [](WORD record, const FileVersions*) {
         const FileRecord* r = RecordAt(record);
         return text(dos_date(r->date) + " " + dos_time(r->time));
     },
     Shown::kStoredOnly, Needs::kRecord},
};

// Who takes the file rows: the table, JSON, or the collection index (every column).
enum class Reader { kTable, kJson, kIndex };

// The columns a reader has: those of the versions only when they were read.
std::vector<const FileColumn*> file_columns(const FileVersions* versions, Reader reader)
{
    std::vector<const FileColumn*> columns;
    for (const FileColumn& c : kFileColumns) {
        // The index takes all columns. JSON goes without the description as a column, since its
        // version object already carries FileDescription.
        bool shown = c.shown == Shown::kBoth || reader == Reader::kIndex ||
                     (c.shown == Shown::kTableOnly && reader == Reader::kTable);
        if ((versions || c.needs == Needs::kRecord) && shown)
            columns.push_back(&c);
    }
    return columns;
}

std::string table(const std::vector<WORD>& files, const std::vector<Reference>* pairs, const FileVersions* versions)
{
    // Header and rows run over this one list, so they cannot get out of step.
    std::vector<const FileColumn*> columns = file_columns(versions, Reader::kTable);
    std::string out;
    for (size_t i = 0; i < columns.size(); ++i)
        out += (i ? "\t" : "") + std::string(columns[i]->name);
    out += "\n";
    for (WORD record : files) {
        for (size_t i = 0; i < columns.size(); ++i)
            out += (i ? "\t" : "") + columns[i]->value(record, versions).text;
        out += "\n";
    }
    // A null pointer means the pairs were not asked for. An empty list still writes the blank
    // line, so a reader can tell where the file rows end.
    if (pairs) {
        out += "\n";
        // The "!" sets a module name apart from a path: an import of SCANDRV that was not found
        // reads "C:\SCANNER\SCANNER.EXE", a tab, "!SCANDRV".
        for (const Reference& p : *pairs)
            out += path_of(p.from) + "\t" + (p.to == kNoRecord ? "!" + p.missing : path_of(p.to)) + "\n";
    }
    return out;
}

std::string json(const std::vector<WORD>& files, const std::vector<Reference>* pairs, const FileVersions* versions)
{
    std::vector<const FileColumn*> columns = file_columns(versions, Reader::kJson);
    std::string out;
    open_array(out, "files");
    for (size_t i = 0; i < files.size(); ++i) {
        next_item(out, i);
        out += "{";
        for (size_t k = 0; k < columns.size(); ++k)
            out += (k ? ", \"" : "\"") + std::string(columns[k]->name) + "\": " +
                   columns[k]->value(files[i], versions).json();
        out += "}";
    }
    close_array(out, files.empty());
    if (pairs) {
        // Written by hand because open_array would begin a second document.
        out += ",\n  \"references\": [";
        for (size_t i = 0; i < pairs->size(); ++i) {
            const Reference& p = (*pairs)[i];
            next_item(out, i);
            out += "{\"from\": " + json_string(path_of(p.from)) + ", ";
            out += p.to == kNoRecord ? "\"missing\": " + json_string(p.missing) : "\"to\": " + json_string(path_of(p.to));
            out += "}";
        }
        close_array(out, pairs->empty());
    }
    return out + "\n}\n";
}

// The newest of the copies of one name, by the rule of newest_of.
int newest_copy(const std::vector<WORD>& copies, const FileVersions& versions)
{
    // Built in step with the copies, so the index that newest_of returns is also an index into
    // them.
    std::vector<CopyAge> ages;
    for (WORD record : copies) {
        const VersionInfo* v = version_of(&versions, record);
        const FileRecord* r = RecordAt(record);
        uint64_t version = v ? (uint64_t{v->file_version_ms} << 32 | v->file_version_ls) : 0;
        ages.push_back(CopyAge{v != nullptr, version, r->date, r->time});
    }
    return newest_of(ages);
}

// Missing module names with their importers, each importer once.
std::vector<std::pair<std::string, std::vector<WORD>>> missing_modules()
{
    // A vector searched from the front, not a map, keeps the names in the order in which the pairs
    // first mention them.
    std::vector<std::pair<std::string, std::vector<WORD>>> modules;
    for (const Reference& p : references()) {
        if (p.to != kNoRecord)
            continue;
        auto at = std::find_if(modules.begin(), modules.end(), [&](const auto& m) { return m.first == p.missing; });
        if (at == modules.end()) {
            modules.push_back({p.missing, {}});
            // The insertion may have moved the elements, which makes the old iterator invalid, so
            // it is taken anew.
            at = modules.end() - 1;
        }
        if (std::find(at->second.begin(), at->second.end(), p.from) == at->second.end())
            at->second.push_back(p.from);
    }
    return modules;
}

}  // namespace

std::vector<std::string> stored_column_names()
{
    // Left empty on purpose: its address alone tells file_columns to include the version columns,
    // and no file has to be read to learn the names.
    const FileVersions read;
    std::vector<std::string> names;
    for (const FileColumn* c : file_columns(&read, Reader::kIndex))
        names.push_back(c->name);
    return names;
}

std::vector<std::string> stored_row(WORD record, const FileVersions& versions)
{
    std::vector<std::string> values;
    // The same reader and a non-null pointer as in stored_column_names, so value n belongs to name
    // n.
    for (const FileColumn* c : file_columns(&versions, Reader::kIndex))
        values.push_back(c->value(record, &versions).text);
    return values;
}

int newest_of(const std::vector<CopyAge>& copies)
{
    // Tuples compare field by field. A resource with version 0 still beats none, as false sorts
    // before true, and DOS dates and times compare as integers because their larger units sit in
    // the higher bits.
    auto key = [](const CopyAge& a) { return std::tuple(a.has_version, a.version, a.date, a.time); };
    int best = 0;
    bool tie = false;
    for (size_t i = 1; i < copies.size(); ++i) {
        if (key(copies[i]) > key(copies[best])) {
            best = static_cast<int>(i);
            // A tie counts only against the current best. Versions 5, 5, 7 tie at the second copy,
            // then the third clears the tie and wins; 7, 5, 7 ends tied and gives -1.
            tie = false;
        } else if (key(copies[i]) == key(copies[best])) {
            tie = true;
        }
    }
    return copies.empty() || tie ? -1 : best;
}

FileVersions read_versions(Notes verbosity, std::FILE* notes)
{
    // One slot for each record, folders included, so that the record number itself is the index;
    // slots not filled below stay empty.
    FileVersions versions(recordCount);
    for (WORD record : file_records()) {
        std::string path = path_of(record);
        auto result = kelvane_versions::read_file_version(path.c_str());
        // A failed read leaves the slot empty and the loop goes on, so one damaged file does not
        // cost the report of the others.
        if (result.ok())
            versions[record] = result.value();
        else if (verbosity == Notes::kVerbose)
            std::fprintf(notes, "kelvane-report: %s: %s\n", path.c_str(), result.error().message.c_str());
    }
    return versions;
}

std::string format_inventory(Format format, References references_wanted, const FileVersions* versions)
{
    std::vector<WORD> files = file_records();
    std::vector<Reference> pairs;
    if (references_wanted == References::kInclude)
        pairs = references();
    // Null and empty differ here: null leaves the references section out, an empty list prints it
    // without entries.
    const std::vector<Reference>* with = references_wanted == References::kInclude ? &pairs : nullptr;
    return format == Format::kJson ? json(files, with, versions) : table(files, with, versions);
}

std::string format_missing(Format format)
{
    auto modules = missing_modules();
    std::string out;
    if (format == Format::kTable) {
        out = "module\tfiles\n";
        for (const auto& [name, importers] : modules) {
            // Rows vary in length: the name is followed by one field for each importer.
            out += name;
            for (WORD from : importers)
                out += "\t" + path_of(from);
            out += "\n";
        }
        return out;
    }
    open_array(out, "missing");
    for (size_t i = 0; i < modules.size(); ++i) {
        next_item(out, i);
        out += "{\"module\": " + json_string(modules[i].first) + ", \"files\": [";
        for (size_t k = 0; k < modules[i].second.size(); ++k)
            out += (k ? ", " : "") + json_string(path_of(modules[i].second[k]));
        out += "]}";
    }
    close_array(out, modules.empty());
    return out + "\n}\n";
}

std::string format_duplicates(Format format, const FileVersions& versions)
{
    auto names = duplicate_names();
    std::string out;
    if (format == Format::kTable) {
        // Each copy is one field "PATH SIZE DATE VERSION" (no 8.3 name holds a
        // blank), the newest led by "* "; "-" for no version.
        out = "name\tcopies\n";
        for (const auto& [name, copies] : names) {
            // When there is no single newest copy this is -1, which equals no index below, so no
            // copy is marked.
            int newest = newest_copy(copies, versions);
            out += name;
            for (size_t i = 0; i < copies.size(); ++i) {
                const FileRecord* r = RecordAt(copies[i]);
                std::string version = file_version(version_of(&versions, copies[i]));
                out += std::string("\t") + (static_cast<int>(i) == newest ? "* " : "") + path_of(copies[i]) + " " +
                       std::to_string(r->size) + " " + dos_date(r->date) + " " + (version.empty() ? "-" : version);
            }
            out += "\n";
        }
        return out;
    }
    open_array(out, "duplicates");
    for (size_t i = 0; i < names.size(); ++i) {
        const auto& [name, copies] = names[i];
        int newest = newest_copy(copies, versions);
        next_item(out, i);
        out += "{\"name\": " + json_string(name) + ", \"copies\": [";
        for (size_t k = 0; k < copies.size(); ++k) {
            const FileRecord* r = RecordAt(copies[k]);
            out += k ? ", " : "";
            out += "{\"path\": " + json_string(path_of(copies[k])) + ", \"size\": " + std::to_string(r->size) +
                   ", \"date\": " + json_string(dos_date(r->date)) + ", \"time\": " + json_string(dos_time(r->time)) +
                   ", \"version\": " + json_version(version_of(&versions, copies[k])) +
                   ", \"newest\": " + (static_cast<int>(k) == newest ? "true" : "false") + "}";
        }
        out += "]}";
    }
    close_array(out, names.empty());
    return out + "\n}\n";
}

}  // namespace kelvane_report
