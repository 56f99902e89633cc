/*
 * Counts directory entries recursively with readdir and stat; both public functions are this one
 * walk with the file-reading switch off or on, so the difference in their times is the cost of
 * opening, reading and closing.
 */
#include "tests/plain_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace winplat::testing {

namespace {

int walk(const std::string& path, bool read_files)
{
    DIR* d = opendir(path.c_str());
    // A directory that cannot be opened adds nothing, though the caller has already counted it as
    // an entry.
    if (!d)
        return 0;
    int count = 0;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string child = path + "/" + e->d_name;
        struct stat st;
        // An entry whose stat fails, such as a dangling link, is neither counted nor entered.
        if (stat(child.c_str(), &st) != 0)
            continue;
        ++count;
        if (S_ISDIR(st.st_mode)) {
            count += walk(child, read_files);
        } else if (read_files && S_ISREG(st.st_mode)) {
            int fd = open(child.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd >= 0) {
                char head[4096];
                (void)!pread(fd, head, sizeof head, 0);  // a system call: never optimised away
                close(fd);
            }
        }
    }
    closedir(d);
    return count;
}

}  // namespace

int plain_walk(const std::string& path) { return walk(path, false); }

int plain_walk_reading(const std::string& path) { return walk(path, true); }

}  // namespace winplat::testing
