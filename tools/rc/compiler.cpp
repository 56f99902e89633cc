// The resource compiler as a library.
#include "compiler.h"

#include <cstdio>

#include "parser.h"

namespace winplat::rc {

CompileResult compile_script(const CompileOptions& options)
{
    CompileResult result;
    Preprocessor pp(options.include_dirs);
    try {
        pp.open(options.script);
        ScriptParser parser(pp);
        result.resources = parser.parse();
        result.dependencies = pp.files_read();
        for (const std::string& f : parser.files_read())
            result.dependencies.push_back(f);
    } catch (const CompileError& e) {
        result.error = e.what();
        return result;
    }
    result.resource_set = build_resource_set(result.resources);

    // What the platform reads back must be what was written.
    auto set = kernel::parse_resource_set(result.resource_set.data(), result.resource_set.size());
    if (!set || set.value().size() != result.resources.size()) {
        result.error = options.script + ":0: internal error: the resource set does not read back (" +
                       (set ? std::string("entry count") : set.error().message) + ")";
        return result;
    }
    result.ok = true;
    return result;
}

std::string generate_source(const std::vector<uint8_t>& resource_set, const std::string& script)
{
    std::string out;
    out += "// Resources compiled by winplat-rc from " + script + ". Generated; do not edit.\n";
    out += "#include <cstddef>\n\n";
    out += "namespace winplat::kernel {\n";
    out += "bool register_resources(const unsigned char* data, std::size_t size);\n";
    out += "}\n\n";
    out += "namespace {\n\n";
    out += "alignas(4) const unsigned char kResourceSet[] = {";
    char buf[8];
    for (size_t i = 0; i < resource_set.size(); ++i) {
        if (i % 16 == 0)
            out += "\n   ";
        std::snprintf(buf, sizeof buf, " 0x%02x,", resource_set[i]);
        out += buf;
    }
    out += "\n};\n\n";
    out += "[[maybe_unused]] const bool kRegistered =\n";
    out += "    winplat::kernel::register_resources(kResourceSet, sizeof kResourceSet);\n\n";
    out += "}  // namespace\n";
    return out;
}

}  // namespace winplat::rc
