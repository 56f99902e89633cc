#include "report.h"

#include <cstdio>
#include <vector>

#include <windows.h>

#include "engine/module_refs.h"
#include "engine/record_store.h"

namespace kelvane_report {
namespace {

struct Row {
    std::string path;
    unsigned kind;
    std::string module;
    unsigned long refs;
    unsigned missing;
    unsigned long size;
};

struct Pair {
    std::string from;
    std::string to;       // the referenced path, or empty
    std::string missing;  // the missing module's name when to is empty
};

std::string path_of(WORD record)
{
    char buffer[256];
    WORD length = BuildPath(RecordAt(record), buffer, sizeof buffer);
    return std::string(buffer, length);
}

std::vector<Row> file_rows()
{
    std::vector<Row> rows;
    for (WORD i = 0; i < recordCount; ++i) {
        const FileRecord* r = RecordAt(i);
        if (r->attrib & _A_SUBDIR)
            continue;
        char module[sizeof r->moduleName + 1] = {};
        for (size_t k = 0; k < sizeof r->moduleName && r->moduleName[k]; ++k)
            module[k] = r->moduleName[k];
        rows.push_back({path_of(i), r->kind, module, r->refCount, r->missingCount, r->size});
    }
    return rows;
}

// The name of a missing-name code, read inside the store's bytes in use.
std::string missing_name(WORD code)
{
    DWORD offset = code & ~MISSING_NAME_FLAG;
    std::string name;
    if (!MissingNameStore)
        return name;
    for (DWORD at = offset; at < missingUsed && at < MISSING_STORE_BYTES && MissingNameStore[at]; ++at)
        name += MissingNameStore[at];
    return name;
}

std::vector<Pair> reference_pairs()
{
    std::vector<Pair> pairs;
    if (!ReferenceTable)
        return pairs;
    for (DWORD i = 0; i < referenceCount && i < MAX_REFERENCES; ++i) {
        const ReferencePair& p = ReferenceTable[i];
        if (p.fromRecord >= recordCount)
            continue;
        Pair out{path_of(p.fromRecord), {}, {}};
        if (p.toValue & MISSING_NAME_FLAG)
            out.missing = missing_name(p.toValue);
        else if (p.toValue < recordCount)
            out.to = path_of(p.toValue);
        pairs.push_back(out);
    }
    return pairs;
}

std::string json_string(const std::string& s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7F) {
            // Names come from 8.3 directory entries of the ANSI code page; the
            // bytes above 0x7E are written as their code points.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", c);
            out += escape;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string table(const std::vector<Row>& rows, const std::vector<Pair>* pairs)
{
    std::string out = "path\tkind\tmodule\trefs\tmissing\tsize\n";
    for (const Row& r : rows)
        out += r.path + "\t" + std::to_string(r.kind) + "\t" + r.module + "\t" + std::to_string(r.refs) + "\t" +
               std::to_string(r.missing) + "\t" + std::to_string(r.size) + "\n";
    if (pairs) {
        out += "\n";
        for (const Pair& p : *pairs)
            out += p.from + "\t" + (p.to.empty() ? "!" + p.missing : p.to) + "\n";
    }
    return out;
}

std::string json(const std::vector<Row>& rows, const std::vector<Pair>* pairs)
{
    std::string out = "{\n  \"files\": [";
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        out += i ? ",\n    " : "\n    ";
        out += "{\"path\": " + json_string(r.path) + ", \"kind\": " + std::to_string(r.kind) +
               ", \"module\": " + json_string(r.module) + ", \"refs\": " + std::to_string(r.refs) +
               ", \"missing\": " + std::to_string(r.missing) + ", \"size\": " + std::to_string(r.size) + "}";
    }
    out += rows.empty() ? "]" : "\n  ]";
    if (pairs) {
        out += ",\n  \"references\": [";
        for (size_t i = 0; i < pairs->size(); ++i) {
            const Pair& p = (*pairs)[i];
            out += i ? ",\n    " : "\n    ";
            out += "{\"from\": " + json_string(p.from) + ", ";
            out += p.to.empty() ? "\"missing\": " + json_string(p.missing) : "\"to\": " + json_string(p.to);
            out += "}";
        }
        out += pairs->empty() ? "]" : "\n  ]";
    }
    return out + "\n}\n";
}

}  // namespace

std::string format_inventory(Format format, References references)
{
    std::vector<Row> rows = file_rows();
    std::vector<Pair> pairs;
    if (references == References::kInclude)
        pairs = reference_pairs();
    const std::vector<Pair>* with = references == References::kInclude ? &pairs : nullptr;
    return format == Format::kJson ? json(rows, with) : table(rows, with);
}

}  // namespace kelvane_report
