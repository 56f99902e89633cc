/*
 * Turns a SourceResult into lines of tab-separated fields and back, so that plain text can carry
 * it from one process to another. The writer escapes tabs and line ends inside the fields, which
 * lets the reader cut the text at line ends first, then at tabs, and undo the escapes while it
 * cuts. The reader takes the lines in order and checks them against what it has read so far: file
 * rows against the number of columns, references against the number of files. A result is whole
 * when its end line agrees with the files read and nothing follows it.
 */
#include "source_result.h"

#include <cstdlib>

namespace kelvane_index {
namespace {

// In the order of the enumerators of Outcome: both name functions use the enum's value as the
// index here, and the loop in outcome_from_name counts these four.
constexpr const char* kOutcomeNames[] = {"ok", "noted", "failed", "interrupted"};

// Fields hold no tab or line end: those and the backslash are escaped.
void put_field(std::string& out, const std::string& field)
{
    // The tab goes before the field, so an empty one still counts: "O\tok\t" splits into three
    // fields.
    out += '\t';
    for (char c : field) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        default: out += c;
        }
    }
}

void put_number(std::string& out, int64_t n)
{
    out += '\t';
    out += std::to_string(n);
}

std::vector<std::string> split_line(const std::string& line)
{
    // Starts with one empty field, so f[0] in deserialize exists even for an empty line.
    std::vector<std::string> fields(1);
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c == '\t') {
            fields.emplace_back();
        } else if (c == '\\' && i + 1 < line.size()) {
            // Takes the escaped character along with its backslash, so an escaped backslash
            // followed by a plain t comes back as those two characters and not as a tab.
            char e = line[++i];
            fields.back() += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
        } else {
            fields.back() += c;
        }
    }
    return fields;
}

bool to_int(const std::string& s, int64_t* n)
{
    // strtoll would take an empty string for 0 and stop at its end, which the check below would
    // accept.
    if (s.empty())
        return false;
    char* end = nullptr;
    *n = std::strtoll(s.c_str(), &end, 10);
    return *end == 0;
}

}  // namespace

const char* outcome_name(Outcome outcome)
{
    return kOutcomeNames[static_cast<int>(outcome)];
}

bool outcome_from_name(const std::string& name, Outcome* outcome)
{
    for (int i = 0; i < 4; ++i) {
        if (name == kOutcomeNames[i]) {
            *outcome = static_cast<Outcome>(i);
            return true;
        }
    }
    return false;
}

// Lines: "O outcome reason", "C" and the column names, one "F" and its values
// per file, "R from to", "M from name", and "E count" last, so that a worker
// that died half-way is told apart.
std::string serialize(const SourceResult& r)
{
    std::string out = "O";
    put_field(out, outcome_name(r.outcome));
    put_field(out, r.reason);
    out += '\n';
    out += 'C';
    for (const std::string& name : r.columns)
        put_field(out, name);
    out += '\n';
    for (const FileRow& f : r.files) {
        out += 'F';
        for (const std::string& value : f.values)
            put_field(out, value);
        out += '\n';
    }
    // References come after the files because the reader checks their indexes against the rows it
    // already holds.
    for (const RefRow& ref : r.refs) {
        out += 'R';
        put_number(out, ref.from);
        put_number(out, ref.to);
        out += '\n';
    }
    for (const MissingRow& m : r.missing) {
        out += 'M';
        put_number(out, m.from);
        put_field(out, m.name);
        out += '\n';
    }
    out += 'E';
    put_number(out, static_cast<int64_t>(r.files.size()));
    out += '\n';
    return out;
}

bool deserialize(const std::string& text, SourceResult* r)
{
    *r = SourceResult{};
    size_t at = 0;
    bool ended = false;
    while (at < text.size() && !ended) {
        size_t end = text.find('\n', at);
        // Text cut in the middle of a line is refused here, even when the part that is left would
        // parse.
        if (end == std::string::npos)
            return false;
        std::vector<std::string> f = split_line(text.substr(at, end - at));
        at = end + 1;
        int64_t n[2] = {};
        const std::string& tag = f[0];
        auto file_index = [&](int64_t i) { return i >= 0 && i < static_cast<int64_t>(r->files.size()); };
        if (tag == "O" && f.size() == 3) {
            if (!outcome_from_name(f[1], &r->outcome))
                return false;
            r->reason = f[2];
        } else if (tag == "C" && r->columns.empty() && r->files.empty()) {
            r->columns.assign(f.begin() + 1, f.end());
        } else if (tag == "F" && f.size() == r->columns.size() + 1) {
            r->files.push_back(FileRow{std::vector<std::string>(f.begin() + 1, f.end())});
        } else if (tag == "R" && f.size() == 3) {
            if (!to_int(f[1], &n[0]) || !to_int(f[2], &n[1]) || !file_index(n[0]) || !file_index(n[1]))
                return false;
            r->refs.push_back({static_cast<int>(n[0]), static_cast<int>(n[1])});
        } else if (tag == "M" && f.size() == 3) {
            if (!to_int(f[1], &n[0]) || !file_index(n[0]))
                return false;
            r->missing.push_back({static_cast<int>(n[0]), f[2]});
        } else if (tag == "E" && f.size() == 2) {
            if (!to_int(f[1], &n[0]) || n[0] != static_cast<int64_t>(r->files.size()))
                return false;
            ended = true;
        } else {
            return false;
        }
    }
    // The loop stops at the end line, so anything after it leaves at short of the size.
    return ended && at == text.size();
}

}  // namespace kelvane_index
