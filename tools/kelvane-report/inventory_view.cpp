/*
 * Turns the engine's record store and ReferenceTable into strings and vectors, and formats packed
 * dates, times and JSON strings. Nothing is kept between calls: each list is read anew from the
 * global tables, so the scan must have filled them first. Files are named by record number, the
 * index that RecordAt and path_of take.
 */
#include "inventory_view.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "engine/module_refs.h"

namespace kelvane_report {

std::string path_of(WORD record)
{
    char buffer[256];
    WORD length = BuildPath(RecordAt(record), buffer, sizeof buffer);
    return std::string(buffer, length);
}

std::string module_of(const FileRecord* r)
{
    std::string module;
    // A name that fills moduleName has no terminating zero, so the field's size bounds the loop
    // too.
    for (size_t k = 0; k < sizeof r->moduleName && r->moduleName[k]; ++k)
        module += r->moduleName[k];
    return module;
}

std::vector<WORD> file_records()
{
    std::vector<WORD> files;
    for (WORD i = 0; i < recordCount; ++i) {
        if (!(RecordAt(i)->attrib & _A_SUBDIR))
            files.push_back(i);
    }
    return files;
}

std::vector<Reference> references()
{
    std::vector<Reference> out;
    if (!ReferenceTable)
        return out;
    for (DWORD i = 0; i < referenceCount && i < MAX_REFERENCES; ++i) {
        const ReferencePair& p = ReferenceTable[i];
        if (p.fromRecord >= recordCount)
            continue;
        // toValue holds either a flagged missing name or a record number, so the flag is tested
        // first; a number outside the store drops the pair.
        if (p.toValue & MISSING_NAME_FLAG)
            out.push_back({p.fromRecord, kNoRecord, MissingModuleName(p.toValue)});
        else if (p.toValue < recordCount)
            out.push_back({p.fromRecord, p.toValue, {}});
    }
    return out;
}

std::vector<std::pair<std::string, std::vector<WORD>>> duplicate_names()
{
    std::vector<std::pair<std::string, std::vector<WORD>>> groups;
    std::map<std::string, size_t> group_of;
    for (WORD record : file_records()) {
        const FileRecord* r = RecordAt(record);
        std::string name(r->name, strnlen(r->name, sizeof r->name));
        // For files A, B, A in records 0, 1, 2 the map gives A slot 0 and B slot 1; groups becomes
        // A {0, 2}, B {1}, and only A is returned.
        auto [at, fresh] = group_of.try_emplace(name, groups.size());
        if (fresh)
            groups.push_back({name, {}});
        groups[at->second].second.push_back(record);
    }
    std::vector<std::pair<std::string, std::vector<WORD>>> found;
    for (auto& group : groups) {
        if (group.second.size() > 1)
            found.push_back(std::move(group));
    }
    return found;
}

std::string dos_date(WORD date)
{
    char text[16];
    // 0x1F18 gives 1980 + 15, month 8 and day 24: 1995-08-24.
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", 1980u + (date >> 9), (date >> 5) & 15u, date & 31u);
    return text;
}

std::string dos_time(WORD time)
{
    char text[16];
    // Seconds are stored halved: 0x4BC5 holds 5 and gives 09:30:10.
    std::snprintf(text, sizeof text, "%02u:%02u:%02u", time >> 11, (time >> 5) & 63u, (time & 31u) * 2);
    return text;
}

std::string json_string(const std::string& s)
{
    std::string out = "\"";
    // Unsigned, so that a byte such as 0xE9 compares as 233 and not as a negative value.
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

}  // namespace kelvane_report
