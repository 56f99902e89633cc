// Where a script's text comes from, and the one kind of error the compiler
// reports: "file:line: what is wrong".
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace winplat::rc {

struct SourcePos {
    std::shared_ptr<const std::string> file;  // path as the compiler opened it
    int line = 0;

    std::string file_name() const { return file ? *file : std::string("<input>"); }
    std::string text() const { return file_name() + ":" + std::to_string(line); }
};

// Compilation stops at the first error. Inside the compiler an error travels as
// this exception; compile_script() turns it into its result, so it never leaves
// the compiler's interface.
class CompileError : public std::runtime_error {
public:
    CompileError(const SourcePos& pos, const std::string& message)
        : std::runtime_error(pos.text() + ": " + message), pos_(pos), message_(message)
    {
    }

    const SourcePos& pos() const { return pos_; }
    const std::string& message() const { return message_; }

private:
    SourcePos pos_;
    std::string message_;
};

[[noreturn]] inline void fail(const SourcePos& pos, const std::string& message)
{
    throw CompileError(pos, message);
}

}  // namespace winplat::rc
