// Compiling scripts written into a temporary folder, and reading the compiled
// resources back with the resource format's parsers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler.h"
#include <winplat/resfmt/parse.h>
#include "tests/temp_dir.h"

namespace winplat::rc::testing {

class ScriptTest : public ::testing::Test {
protected:
    // Writes main.rc (and other files) and compiles it with the platform's headers
    // on the include path.
    CompileResult compile(const std::string& script)
    {
        dir.write_file("main.rc", script);
        return compile_file(dir / "main.rc");
    }

    CompileResult compile_file(const std::string& path)
    {
        CompileOptions options;
        options.script = path;
        options.include_dirs = {WINPLAT_PLATFORM_INCLUDE};
        return compile_script(options);
    }

    // The data of one compiled resource (names without regard to case); fails the
    // test when there is none.
    static std::vector<uint8_t> data_of(const CompileResult& r, uint16_t type, const resfmt::ResourceName& name)
    {
        for (const CompiledResource& c : r.resources) {
            if (c.type.is_ordinal && c.type.ordinal == type && resfmt::same_name(c.name, name))
                return c.data;
        }
        ADD_FAILURE() << "no resource of type " << type << " named "
                      << (name.is_ordinal ? std::to_string(name.ordinal) : name.name);
        return {};
    }

    // What a parser gave; fails the test with the parser's message when it refused.
    template <typename T>
    static T value_of(const ParseResult<T>& parsed)
    {
        if (!parsed) {
            ADD_FAILURE() << parsed.error().message;
            return {};
        }
        return parsed.value();
    }

    static resfmt::DialogTemplate dialog_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, resfmt::kTypeDialog, resfmt::ResourceName::of(name));
        return value_of(resfmt::parse_dialog(d.data(), d.size()));
    }

    static resfmt::MenuTemplate menu_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, resfmt::kTypeMenu, resfmt::ResourceName::of(name));
        return value_of(resfmt::parse_menu(d.data(), d.size()));
    }

    static std::vector<resfmt::Accelerator> accelerators_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, resfmt::kTypeAccelerator, resfmt::ResourceName::of(name));
        return value_of(resfmt::parse_accelerators(d.data(), d.size()));
    }

    static std::string string_of(const CompileResult& r, unsigned id)
    {
        std::vector<uint8_t> d =
            data_of(r, resfmt::kTypeString, resfmt::ResourceName::of(static_cast<uint16_t>((id >> 4) + 1)));
        return value_of(resfmt::parse_string_block(d.data(), d.size(), id & 15));
    }

    winplat::testing::TempDir dir;
};

}  // namespace winplat::rc::testing
