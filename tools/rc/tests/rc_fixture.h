// Compiling scripts written into a temporary folder, and reading the compiled
// resources back with the platform's parsers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "compiler.h"
#include "kernel/resources.h"
#include "lexer.h"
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
    static std::vector<uint8_t> data_of(const CompileResult& r, uint16_t type, const kernel::ResourceName& name)
    {
        for (const CompiledResource& c : r.resources) {
            bool same = c.type.ordinal == type && c.name.is_ordinal == name.is_ordinal &&
                        (name.is_ordinal ? c.name.ordinal == name.ordinal : ascii_iequal(c.name.name, name.name.c_str()));
            if (same)
                return c.data;
        }
        ADD_FAILURE() << "no resource of type " << type << " named "
                      << (name.is_ordinal ? std::to_string(name.ordinal) : name.name);
        return {};
    }

    static kernel::DialogTemplate dialog_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, kernel::kTypeDialog, kernel::ResourceName::of(name));
        auto parsed = kernel::parse_dialog(d.data(), d.size());
        if (!parsed) {
            ADD_FAILURE() << parsed.error().message;
            return {};
        }
        return parsed.value();
    }

    static kernel::MenuTemplate menu_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, kernel::kTypeMenu, kernel::ResourceName::of(name));
        auto parsed = kernel::parse_menu(d.data(), d.size());
        if (!parsed) {
            ADD_FAILURE() << parsed.error().message;
            return {};
        }
        return parsed.value();
    }

    static std::vector<kernel::Accelerator> accelerators_of(const CompileResult& r, const std::string& name)
    {
        std::vector<uint8_t> d = data_of(r, kernel::kTypeAccelerator, kernel::ResourceName::of(name));
        auto parsed = kernel::parse_accelerators(d.data(), d.size());
        if (!parsed) {
            ADD_FAILURE() << parsed.error().message;
            return {};
        }
        return parsed.value();
    }

    static std::string string_of(const CompileResult& r, unsigned id)
    {
        std::vector<uint8_t> d =
            data_of(r, kernel::kTypeString, kernel::ResourceName::of(static_cast<uint16_t>((id >> 4) + 1)));
        auto parsed = kernel::parse_string_block(d.data(), d.size(), id & 15);
        if (!parsed) {
            ADD_FAILURE() << parsed.error().message;
            return {};
        }
        return parsed.value();
    }

    winplat::testing::TempDir dir;
};

}  // namespace winplat::rc::testing
