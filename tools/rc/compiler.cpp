// The resource compiler as a library.
#include "compiler.h"

#include <cstdio>

#include "parser.h"

namespace winplat::rc {
namespace {

// Why the platform's parser refuses a compiled resource; empty when it reads it.
std::string read_back_error(const ResourceEntry& e)
{
    if (!e.type.is_ordinal)
        return {};
    auto message = [](const auto& parsed) { return parsed ? std::string() : parsed.error().message; };
    switch (e.type.ordinal) {
    case kTypeMenu: return message(parse_menu(e.data, e.size));
    case kTypeAccelerator: return message(parse_accelerators(e.data, e.size));
    case kTypeDialog: return message(parse_dialog(e.data, e.size));
    case kTypeGroupIcon: return message(parse_icon_group(e.data, e.size));
    case kTypeIcon: return message(parse_icon_image(e.data, e.size));
    default: return {};
    }
}

}  // namespace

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
    result.resource_set = encode_resource_set(result.resources);

    // The platform must read back all that was written.
    auto set = parse_resource_set(result.resource_set.data(), result.resource_set.size());
    std::string problem = !set ? set.error().message
                          : set.value().size() != result.resources.size() ? std::string("entry count differs")
                                                                           : std::string();
    for (size_t i = 0; set && problem.empty() && i < set.value().size(); ++i)
        problem = read_back_error(set.value()[i]);
    if (!problem.empty()) {
        result.error = options.script + ":0: internal error: the compiled resources do not read back: " + problem;
        return result;
    }
    result.ok = true;
    return result;
}

std::string generate_source(const std::vector<uint8_t>& resource_set, const std::string& script)
{
    std::string out;
    out += "// Resources compiled by winplat-rc from " + script + ". Generated; do not edit.\n";
    out += "#include <winplat/resources.h>\n\n";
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
    out += "    winplat_register_resources(kResourceSet, sizeof kResourceSet);\n\n";
    out += "}  // namespace\n";
    return out;
}

}  // namespace winplat::rc
