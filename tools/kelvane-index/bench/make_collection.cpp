// Writes the generated collection of the index benchmark into a folder:
//   kelvane_index_collection FOLDER [FLOPPIES [ISOS]]
// and prints the images' paths, one a line.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/images/collection.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 4) {
        std::fputs("usage: kelvane_index_collection FOLDER [FLOPPIES [ISOS]]\n", stderr);
        return 2;
    }
    winplat::testing::CollectionShape shape;
    if (argc > 2)
        shape.floppies = std::atoi(argv[2]);
    if (argc > 3)
        shape.isos = std::atoi(argv[3]);
    winplat::testing::CollectionFacts facts;
    std::string error;
    if (shape.isos < 1 || !winplat::testing::write_collection(argv[1], shape, &facts, &error)) {
        std::fprintf(stderr, "kelvane_index_collection: %s\n", error.empty() ? "at least one ISO" : error.c_str());
        return 1;
    }
    for (const std::string& path : facts.sources)
        std::printf("%s\n", path.c_str());
    return 0;
}
