// winplat-rc: compiles a Windows resource script into a C++ source that links
// the program's resources into it.
//
//   winplat-rc [-I dir]... -o resources.cpp [--depfile file.d] [--set file.bin] script.rc
//
// A faulty script prints "file:line: what is wrong" and exits with 1; bad
// arguments exit with 2.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "compiler.h"

#ifndef WINPLAT_RC_DEFAULT_INCLUDE
// Command line front end: it reads the options, has the script compiled in memory, and then writes
// the requested files. The generated C++ source comes first, then the raw resource set, then the
// make dependency file. Nothing is written until compilation has succeeded, and the first failed
// write ends the run with status 1. At least one of -o and --set must be given.
#define WINPLAT_RC_DEFAULT_INCLUDE ""
#endif

namespace {

// Returns the exit status, so that main() can report bad arguments with a plain "return usage()".
int usage()
{
    std::fprintf(stderr,
                 "usage: winplat-rc [-I dir]... -o resources.cpp [--depfile file.d] [--set file.bin] script.rc\n");
    return 2;
}

// Writes a file through a temporary one, so that a failed run leaves no half file.
bool write_file(const std::string& path, const std::string& contents)
{
    // The temporary file sits beside the target, so the rename stays within one directory.
    std::string temp = path + ".tmp";
    {
        // Binary mode keeps line ends and resource bytes exactly as given. The inner block closes
        // the stream before the file is renamed.
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
        if (!out)
            return false;
    }
    std::error_code ec;
    // The overload with an error code reports failure through ec instead of throwing.
    std::filesystem::rename(temp, path, ec);
    return !ec;
}

std::string escape_make(const std::string& path)
{
    std::string out;
    for (char c : path) {
        if (c == ' ' || c == '#')
            out += '\\';
        if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    winplat::rc::CompileOptions options;
    std::string output, depfile, set_file;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the following argument as the option's value and moves i past it, so the loop does
        // not see it again. False when the option is the last argument.
        auto value = [&](std::string* into) {
            if (i + 1 >= argc)
                return false;
            *into = argv[++i];
            return true;
        };
        // The separate form must be tested first, since the prefix test below matches a bare -I
        // too and would add an empty directory.
        if (a == "-I") {
            std::string dir;
            if (!value(&dir))
                return usage();
            options.include_dirs.push_back(dir);
        } else if (a.rfind("-I", 0) == 0) {
            // The joined form: -Iinclude adds "include".
            options.include_dirs.push_back(a.substr(2));
        } else if (a == "-o") {
            if (!value(&output))
                return usage();
        } else if (a == "--depfile") {
            if (!value(&depfile))
                return usage();
        } else if (a == "--set") {
            if (!value(&set_file))
                return usage();
        } else if (!a.empty() && a[0] == '-') {
            return usage();
        } else if (options.script.empty()) {
            // The first argument that is no option is the script; a second one is an error.
            options.script = a;
        } else {
            return usage();
        }
    }
    if (options.script.empty() || (output.empty() && set_file.empty()))
        return usage();
    if (*WINPLAT_RC_DEFAULT_INCLUDE)
        options.include_dirs.push_back(WINPLAT_RC_DEFAULT_INCLUDE);

    winplat::rc::CompileResult result = winplat::rc::compile_script(options);
    if (!result.ok) {
        std::fprintf(stderr, "%s\n", result.error.c_str());
        return 1;
    }
    if (!output.empty() &&
        !write_file(output, winplat::rc::generate_source(result.resource_set, options.script))) {
        std::fprintf(stderr, "winplat-rc: cannot write %s\n", output.c_str());
        return 1;
    }
    if (!set_file.empty() &&
        !write_file(set_file, std::string(result.resource_set.begin(), result.resource_set.end()))) {
        std::fprintf(stderr, "winplat-rc: cannot write %s\n", set_file.c_str());
        return 1;
    }
    if (!depfile.empty()) {
        // The rule's target is the C++ source, or the resource set when there is no -o.
        std::string deps = escape_make(output.empty() ? set_file : output) + ":";
        // Each dependency goes on a continued line of its own, as an absolute path that does not
        // depend on the directory make runs in.
        for (const std::string& d : result.dependencies)
            deps += " \\\n  " + escape_make(std::filesystem::absolute(d).string());
        deps += "\n";
        if (!write_file(depfile, deps)) {
            std::fprintf(stderr, "winplat-rc: cannot write %s\n", depfile.c_str());
            return 1;
        }
    }
    return 0;
}
