// Writes the WMF player fuzzer's seeds: the test pictures of each family of
// records, one plain file each, into the folder given; with --placeable, each with
// a placeable header at 96 units per inch (the files the reference renders).
#include <cstdio>
#include <cstring>
#include <string>

#include "gdi/wmf/tests/pictures.h"
#include "gdi/wmf/tests/wmf_bytes.h"

int main(int argc, char** argv)
{
    bool placeable = argc == 3 && std::strcmp(argv[2], "--placeable") == 0;
    if (argc != 2 && !placeable) {
        std::fprintf(stderr, "usage: wmf_fuzz_seeds FOLDER [--placeable]\n");
        return 1;
    }
    using namespace winplat::testing;
    using namespace winplat::testing::wmf_pictures;
    for (size_t i = 0; i < kCount; ++i) {
        std::string path = std::string(argv[1]) + "/" + kAll[i].name + ".wmf";
        std::vector<uint8_t> bytes = kAll[i].bytes();
        if (placeable)
            bytes = WmfBytes::placeable(bytes, 0, 0, kBox, kBox, 96);
        FILE* f = std::fopen(path.c_str(), "wb");
        if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
            std::fprintf(stderr, "wmf_fuzz_seeds: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
