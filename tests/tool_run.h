// Runs a tool from a test as a shell command line and keeps what it said.
#pragma once

#include <string>

namespace winplat::testing {

struct ToolRun {
    int status = -1;  // the exit code; -1 when the tool did not exit
    std::string out;  // standard output
    std::string err;  // standard error
};

// Runs command through the shell, its standard output and error caught in files
// of a temporary directory of its own.
ToolRun run_tool(const std::string& command);

// s in single quotes, for a command line (s holds no single quote).
std::string quoted(const std::string& s);

}  // namespace winplat::testing
