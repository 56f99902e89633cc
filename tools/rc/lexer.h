// Tokens of resource scripts and C headers.
#pragma once

#include <string>

#include "diagnostics.h"

namespace winplat::rc {

enum class TokenKind {
    Identifier,
    Number,     // text as written; evaluated (and checked) where it is used
    String,     // text holds the string with its escapes resolved
    Punct,      // one operator or bracket; two characters for && || == != <= >= << >>
    Directive,  // a '#' line: text is everything after the '#', continuations joined
    End,
};

struct Token {
    TokenKind kind = TokenKind::End;
    std::string text;
    SourcePos pos;

    bool is(TokenKind k, const char* t) const { return kind == k && text == t; }
    bool is_punct(const char* t) const { return is(TokenKind::Punct, t); }
    // Identifiers that are keywords match without regard to case.
    bool is_keyword(const char* keyword) const;
};

// Splits one file's text (or a directive's, or a macro body's) into tokens.
// Strict mode reports unterminated strings and stray characters; lenient mode,
// used for headers and for skipped conditional blocks, passes over C++ it does
// not understand.
class Lexer {
public:
    Lexer(std::string text, std::shared_ptr<const std::string> file, int first_line = 1);

    void set_lenient(bool lenient) { lenient_ = lenient; }
    // Whether '#' at the start of a line begins a directive (not inside one).
    void set_directives(bool on) { directives_ = on; }

    Token next();

private:
    char peek(size_t ahead = 0) const { return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0'; }
    SourcePos here() const { return SourcePos{file_, line_}; }
    void skip_space_and_comments();
    std::string read_directive();
    Token read_string(SourcePos pos);

    std::string text_;
    std::shared_ptr<const std::string> file_;
    size_t pos_ = 0;
    int line_;
    bool line_start_ = true;
    bool lenient_ = false;
    bool directives_ = true;
};

// The value of a number token: decimal or 0x hexadecimal, with an optional U/L
// suffix, at most 32 bits. False when the text is no such number.
bool parse_number(const std::string& text, long long* value);

bool ascii_iequal(const std::string& a, const char* b);
std::string ascii_upper(std::string s);

}  // namespace winplat::rc
