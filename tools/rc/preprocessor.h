// The preprocessor of resource scripts: #include, #define (object-like and
// function-like), #undef, #if/#ifdef/#ifndef/#elif/#else/#endif, #pragma once,
// #error, and macro expansion of the script's tokens.
//
// Files ending in .rc, .rc2, .dlg or .rci are scripts: their tokens are handed
// to the parser. Every other file (the headers) contributes only its
// directives; its C or C++ text is passed over. Including <windows.h> finds the
// platform's own header through the include path, and then adds the standard
// constants that the platform's headers do not define (yet) with their Windows
// values (builtin_constants.cpp).
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "lexer.h"

namespace winplat::rc {

struct Macro {
    bool function_like = false;
    std::vector<std::string> params;
    std::vector<Token> body;
    SourcePos pos;
};

class Preprocessor {
public:
    explicit Preprocessor(std::vector<std::string> include_dirs);

    // Starts reading the main script; a file that cannot be read is an error.
    void open(const std::string& path);

    // The script's next token after macro expansion; End once the main file ends.
    Token next();
    // Looks ahead without consuming (0: the token next() returns).
    const Token& peek(size_t ahead = 0);

    // Defines NAME as a number unless it is defined already.
    void define_default(const std::string& name, long long value);
    bool is_defined(const std::string& name) const { return macros_.count(name) != 0; }

    // Every file read, in the order it was opened (for the build's dependencies).
    const std::vector<std::string>& files_read() const { return files_read_; }
    // Finds a file the script names (an icon): its own folder first, then the
    // include path. Empty when there is none.
    std::string find_file(const std::string& name, const SourcePos& from) const;

private:
    struct Source {
        std::unique_ptr<Lexer> lexer;
        std::shared_ptr<const std::string> path;
        bool script = false;       // tokens go to the parser
        size_t conditional_depth;  // depth of the conditional stack when the file began
    };
    struct Conditional {
        bool parent_active;
        bool active;      // this branch is being read
        bool taken;       // some branch of this #if was taken
        bool seen_else;
        SourcePos pos;
    };

    void push_file(const std::string& path, const SourcePos* from);
    Token next_unexpanded();
    Token next_from_files();
    bool active() const { return conditionals_.empty() || conditionals_.back().active; }
    void directive(const Token& t);
    void do_include(const std::string& rest, const SourcePos& pos);
    void do_define(const std::string& rest, const SourcePos& pos);
    long long eval_condition(std::vector<Token> tokens, const SourcePos& pos);

    std::vector<Token> expand(const std::vector<Token>& tokens, std::set<std::string>& active, int depth);
    std::vector<Token> substitute(const Macro& m, const std::vector<std::vector<Token>>& args, const SourcePos& at);

    std::vector<std::string> include_dirs_;
    std::vector<Source> sources_;
    std::vector<Conditional> conditionals_;
    std::map<std::string, Macro> macros_;
    std::set<std::string> once_;          // files with #pragma once
    std::vector<std::string> files_read_;
    std::deque<Token> pending_;           // expanded tokens not yet consumed
    std::deque<Token> raw_pushback_;      // unexpanded tokens read ahead
    bool windows_h_seen_ = false;
    Token end_;                           // what next() gives once the main file has ended
};

}  // namespace winplat::rc
