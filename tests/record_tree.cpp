/*
 * Builds New Executable images in memory and writes them into a fixed folder layout, keeping a
 * running record count so that the last loop can fill the tree up to kTreeRecords. The system
 * modules come first, then ten program images that are built once and written in rotation. A
 * failed write aborts, so a returned count stands for a complete tree.
 */
#include "tests/record_tree.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "tests/ne_writer.h"

namespace winplat::testing {

namespace {

constexpr int kLibraries = 20;
constexpr int kAppFolders = 20;
constexpr int kSubFolders = 10;

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    if (!write_binary_file(path, bytes))
        std::abort();
}

}  // namespace

int write_record_tree(const std::string& root)
{
    int records = 2;
    std::string system = root + "/WINDOWS/SYSTEM";
    const char* core[][2] = {{"KRNL386.EXE", "KERNEL"}, {"USER.EXE", "USER"}, {"GDI.EXE", "GDI"}};
    for (auto& c : core) {
        NeFile f;
        f.library = true;
        f.module_name = c[1];
        write_bytes(system + "/" + c[0], build_ne_file(f));
    }
    for (int i = 0; i < kLibraries; ++i) {
        NeFile f;
        f.library = true;
        f.module_name = "LIB" + std::to_string(i);
        f.imports = {"KERNEL"};
        write_bytes(system + "/LIB" + std::to_string(i) + ".DLL", build_ne_file(f));
    }
    // WINDOWS and SYSTEM, three core modules and 20 libraries bring the count from 2 to 27.
    records += 2 + 3 + kLibraries;

    std::vector<std::vector<uint8_t>> programs;
    for (int i = 0; i < 10; ++i) {
        NeFile f;
        f.module_name = "APP" + std::to_string(i);
        // The second library is ten further on, so the ten programs together import all twenty.
        f.imports = {"KERNEL", "USER", "LIB" + std::to_string(i), "LIB" + std::to_string(i + 10)};
        if (i == 9)
            f.imports.push_back("NOWHERE");
        programs.push_back(build_ne_file(f));
    }

    records += kAppFolders + kAppFolders * kSubFolders;
    int files = kTreeRecords - records;
    int leaves = kAppFolders * kSubFolders;
    int n = 0;
    for (int a = 0; a < kAppFolders; ++a) {
        for (int b = 0; b < kSubFolders; ++b) {
            std::string folder = root + "/APP" + std::to_string(a) + "/SUB" + std::to_string(b);
            int leaf = a * kSubFolders + b;
            // The remainder goes to the first folders, one file each: 16000 - 247 leaves 15753
            // files for 200 folders, so 153 folders get 79 and the others 78.
            int count = files / leaves + (leaf < files % leaves);
            for (int i = 0; i < count; ++i, ++n) {
                char name[16];
                std::snprintf(name, sizeof name, "P%07d.EXE", n);
                write_bytes(folder + "/" + name, programs[n % programs.size()]);
            }
        }
    }
    return records + n;
}

}  // namespace winplat::testing
