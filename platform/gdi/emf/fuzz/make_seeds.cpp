// Writes the player fuzzer's seeds: the test pictures, drawn with ordinary GDI
// calls on a metafile DC, one file per group of records, into the folder given.
#include <cstdio>
#include <string>

#include <windows.h>

#include "gdi/emf/tests/pictures.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: emf_fuzz_seeds FOLDER\n");
        return 1;
    }
    using namespace winplat::testing::pictures;
    for (size_t i = 0; i < kCount; ++i) {
        std::string path = std::string(argv[1]) + "/" + kAll[i].name + ".emf";
        RECT frame{0, 0, 1693, 1693};  // 64 pixels at 96 per inch
        HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, nullptr);
        kAll[i].draw(dc);
        HENHMETAFILE mf = CloseEnhMetaFile(dc);
        if (!mf) {
            std::fprintf(stderr, "emf_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
        DeleteEnhMetaFile(mf);
    }
    return 0;
}
