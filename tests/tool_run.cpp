/*
 * Runs a shell command with its output redirected to two temporary files, then returns its exit
 * code and both texts.
 */
#include "tests/tool_run.h"

#include <sys/wait.h>

#include <cstdlib>

#include "tests/temp_dir.h"

namespace winplat::testing {

ToolRun run_tool(const std::string& command)
{
    TempDir dir;
    // The braces make the redirections cover a whole list, such as "a; b".
    std::string line = "{ " + command + "; } >" + quoted(dir / "out") + " 2>" + quoted(dir / "err");
    int status = std::system(line.c_str());
    return ToolRun{WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read_file(dir / "out"),
                   TempDir::read_file(dir / "err")};
}

std::string quoted(const std::string& s) { return "'" + s + "'"; }

}  // namespace winplat::testing
