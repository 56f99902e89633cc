/*
 * Reads source names from a list, assigns them to shards and stamps them with the size and time by
 * which a later run recognises them. A folder's stamp is gathered by an nftw walk that reports
 * through the file-wide walkStamp, so two folders must not be stamped at the same time.
 */
#include "source_list.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>

#include <ftw.h>
#include <sys/stat.h>

namespace kelvane_index {
namespace {

int64_t mtime_ns(const struct stat& st)
{
    return int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
}

// The folder being stamped by nftw, which takes no context.
SourceStamp* walkStamp = nullptr;

// FTW_PHYS reports symbolic links under a type of their own, so they add neither size nor time.
// Returning 0 keeps the walk going.
int stamp_entry(const char*, const struct stat* st, int type, struct FTW*)
{
    if (type == FTW_F)
        walkStamp->size += st->st_size;
    if (type == FTW_F || type == FTW_D || type == FTW_DP)
        walkStamp->mtime_ns = std::max(walkStamp->mtime_ns, mtime_ns(*st));
    return 0;
}

}  // namespace

bool read_source_list(const std::string& file, std::vector<std::string>* names, std::string* error)
{
    std::ifstream in;
    std::istream* from = &std::cin;
    if (file != "-") {
        in.open(file);
        if (!in) {
            *error = file + ": " + std::strerror(errno);
            return false;
        }
        from = &in;
    }
    std::string line;
    // Cleared so that an error from earlier work is not reported as this read's.
    errno = 0;
    while (std::getline(*from, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            names->push_back(line);
    }
    if (from->bad()) {
        // A folder given as the list, or a read error: no list rather than an empty one.
        *error = file + ": " + std::strerror(errno ? errno : EIO);
        return false;
    }
    return true;
}

bool in_shard(const std::string& given, int k, int n)
{
    uint64_t hash = 14695981039346656037u;  // FNV-1a
    for (unsigned char c : given)
        hash = (hash ^ c) * 1099511628211u;
    // The remainder runs from 0 while shards count from 1: with n of 4, a remainder of 2 belongs
    // to shard 3.
    return static_cast<int>(hash % static_cast<uint64_t>(n)) == k - 1;
}

bool stamp_source(const std::string& given, bool expand, Source* source, std::string* error)
{
    char resolved[PATH_MAX];
    struct stat st {};
    if (!realpath(given.c_str(), resolved) || stat(resolved, &st) != 0) {
        *error = std::strerror(errno);
        return false;
    }
    source->given = given;
    source->path = resolved;
    source->stamp = SourceStamp{st.st_size, mtime_ns(st), expand};
    if (S_ISDIR(st.st_mode)) {
        // A folder's own st_size says nothing of its contents, so the sum starts at 0; the time
        // starts from the folder's own.
        source->stamp.size = 0;
        walkStamp = &source->stamp;
        nftw(resolved, stamp_entry, 16, FTW_PHYS);
        walkStamp = nullptr;
    } else if (!S_ISREG(st.st_mode)) {
        *error = "neither a directory nor a file";
        return false;
    }
    return true;
}

}  // namespace kelvane_index
