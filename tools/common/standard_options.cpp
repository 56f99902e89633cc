/*
 * Scans the arguments for the two shared options and answers the first one found, wherever it
 * stands.
 */
#include "common/standard_options.h"

#include <cstdio>
#include <cstring>

#ifndef WINPLAT_VERSION
// Used only when the build does not define the version.
#define WINPLAT_VERSION "unknown"
#endif

namespace winplat_tools {

bool answer_standard_option(int argc, char** argv, const ToolAbout& about)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0) {
            std::fputs(about.help, stdout);
            return true;
        }
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("%s %s\n", about.name, WINPLAT_VERSION);
            return true;
        }
    }
    return false;
}

}  // namespace winplat_tools
