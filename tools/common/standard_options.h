// --help and --version, answered the same way by every installed command-line tool.
#pragma once

namespace winplat_tools {

// What a tool says about itself: its name and the text --help prints (usage line
// first, then the options, each line ending in '\n').
struct ToolAbout {
    const char* name;
    const char* help;
};

// When --help or --version is among the arguments, prints the help text or
// "NAME VERSION" to standard output and returns true: the tool then exits with 0.
bool answer_standard_option(int argc, char** argv, const ToolAbout& about);

}  // namespace winplat_tools
