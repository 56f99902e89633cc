// sample-disk-builder FOLDER: writes the sample disk into FOLDER.
#include <cstdio>
#include <string>

#include "tools/sample-disk/sample_disk.h"

// Builds the sample disk in the folder given as the sole argument and reports through the exit
// code: 2 for a wrong argument count, 1 for a failed build, 0 when done.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-disk-builder FOLDER\n");
        return 2;
    }
    std::string error;
    if (!winplat::sample::build_sample_disk(argv[1], &error)) {
        std::fprintf(stderr, "sample-disk-builder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
