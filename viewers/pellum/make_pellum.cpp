// Writes the bundled picture: make-pellum <path of pellum.emf>.
#include <cstdio>

#include "pellum.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-pellum <output.emf>\n");
        return 2;
    }
    if (!WritePellum(argv[1])) {
        std::fprintf(stderr, "make-pellum: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
