// Writes the bundled picture: make-pellum <path of pellum.emf> [<path of pellum.wmf>].
#include <cstdio>

#include "pellum.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make-pellum <output.emf> [<output.wmf>]\n");
        return 2;
    }
    if (argc == 3 && !WritePellumWmf(argv[2])) {
        std::fprintf(stderr, "make-pellum: cannot write %s\n", argv[2]);
        return 1;
    }
    if (!WritePellum(argv[1])) {
        std::fprintf(stderr, "make-pellum: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
