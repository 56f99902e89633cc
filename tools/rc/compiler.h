// The resource compiler as a library: a script in, a resource set (and the C++
// source that registers it with the platform) out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "resource_format.h"

namespace winplat::rc {

struct CompileOptions {
    std::string script;                     // path of the .rc file
    std::vector<std::string> include_dirs;  // searched for #include and icon files
};

struct CompileResult {
    bool ok = false;
    std::string error;                      // "file:line: what is wrong" when !ok
    std::vector<CompiledResource> resources;
    std::vector<uint8_t> resource_set;      // the bytes the program registers
    std::vector<std::string> dependencies;  // every file read
};

CompileResult compile_script(const CompileOptions& options);

// A C++ source holding the set as one constant array and a static object that
// registers it with the platform before the program's WinMain runs.
std::string generate_source(const std::vector<uint8_t>& resource_set, const std::string& script);

}  // namespace winplat::rc
