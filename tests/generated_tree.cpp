/*
 * Writes a Windows-like disk under a host folder: the system modules, the shared libraries, then
 * numbered programs spread over the application subfolders. Everything but the programs is counted
 * first, and programs make up the difference to the wanted number of records. Folders are not made
 * here but by write_binary_file on the way to each file. After the first failed write no other is
 * tried, and the result is -1.
 */
#include "tests/generated_tree.h"

#include <cstdio>
#include <vector>

#include "tests/ne_writer.h"

namespace winplat::testing {
namespace {

constexpr int kLibraries = 20;
constexpr int kAppFolders = 20;
constexpr int kSubFolders = 10;

std::vector<uint8_t> library(const std::string& module, bool imports_kernel, const GeneratedTree& tree,
                             uint16_t minor)
{
    NeFile f;
    f.library = true;
    f.module_name = module;
    if (imports_kernel)
        f.imports = {"KERNEL"};
    if (tree.versions) {
        NeVersion v;
        // The callers pass 10 for core modules, 2 for shared libraries and 1 for the copies, which
        // makes the copies older.
        v.file_version[1] = minor;
        v.product_version[1] = minor;
        v.strings = {{"FileDescription", module + " library"}};
        f.version = v;
    }
    return build_ne_file(f);
}

}  // namespace

int write_generated_tree(const std::string& root, const GeneratedTree& tree)
{
    const std::string system = root + "/WINDOWS/SYSTEM/";
    bool ok = true;
    const char* core[][2] = {{"KRNL386.EXE", "KERNEL"}, {"USER.EXE", "USER"}, {"GDI.EXE", "GDI"}};
    for (auto& c : core)
        ok = ok && write_binary_file(system + c[0], library(c[1], false, tree, 10));
    for (int i = 0; i < kLibraries; ++i)
        ok = ok && write_binary_file(system + "LIB" + std::to_string(i) + ".DLL",
                                     library("LIB" + std::to_string(i), true, tree, 2));
    // By default 2 + 2 + 3 + 20 + 20 * 11 = 247; library copies add 20.
    int records = 2 + 2 + 3 + kLibraries + kAppFolders * (1 + kSubFolders) + (tree.library_copies ? kAppFolders : 0);

    std::vector<std::vector<uint8_t>> programs;
    // Ten images are built once and reused in turn. Program i imports LIB i and LIB i + 10, so
    // together they reach all twenty libraries.
    for (int i = 0; i < 10; ++i) {
        NeFile f;
        f.module_name = "APP" + std::to_string(i);
        f.imports = {"KERNEL", "USER", "LIB" + std::to_string(i), "LIB" + std::to_string(i + 10)};
        if (i == 9)
            f.imports.push_back("NOWHERE");
        programs.push_back(build_ne_file(f));
    }
    const int files = tree.records - records;
    const int leaves = kAppFolders * kSubFolders;
    int n = 0;
    for (int a = 0; a < kAppFolders; ++a) {
        const std::string app = root + "/APP" + std::to_string(a);
        if (tree.library_copies)
            ok = ok && write_binary_file(app + "/LIB0.DLL", library("LIB0", true, tree, 1));
        for (int b = 0; b < kSubFolders; ++b) {
            int leaf = a * kSubFolders + b;
            // With the defaults 15753 programs go into 200 subfolders: 78 each, and one more in
            // the first 153.
            int count = files / leaves + (leaf < files % leaves);
            for (int i = 0; i < count; ++i, ++n) {
                char name[16];
                std::snprintf(name, sizeof name, "P%07d.EXE", n);
                ok = ok && write_binary_file(app + "/SUB" + std::to_string(b) + "/" + name, programs[n % 10]);
            }
        }
    }
    return ok ? records + n : -1;
}

}  // namespace winplat::testing
