#include "tests/plain_walk.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>

namespace winplat::testing {

int plain_walk(const std::string& path)
{
    DIR* d = opendir(path.c_str());
    if (!d)
        return 0;
    int count = 0;
    while (struct dirent* e = readdir(d)) {
        if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
            continue;
        std::string child = path + "/" + e->d_name;
        struct stat st;
        if (stat(child.c_str(), &st) != 0)
            continue;
        ++count;
        if (S_ISDIR(st.st_mode))
            count += plain_walk(child);
    }
    closedir(d);
    return count;
}

}  // namespace winplat::testing
