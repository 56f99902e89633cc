// Tokens of resource scripts and C headers.
#include "lexer.h"

#include <cctype>

namespace winplat::rc {

namespace {

// Turns script or header text into tokens one call at a time, with helpers for comparing words and
// evaluating numbers. Lexer::next() first skips blanks and comments, then decides from the next
// character or two which kind of token follows; strings and '#' lines have readers of their own.
// These share the read position, the line counter and the flag saying that nothing but blanks and
// comments has been seen on the current line. Numbers leave the lexer as raw text, and
// parse_number() gives them a value later. The lenient and directive switches change what next()
// accepts, so they must be set before the tokens they concern are read.
int hex_digit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

// The casts to unsigned char matter because toupper() is undefined for negative values, which a
// plain char may hold.
bool ascii_iequal(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together, so "MENU" does not match "MENUITEM".
    return i == a.size() && b[i] == '\0';
}

std::string ascii_upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// *value is written on success only.
bool parse_number(const std::string& text, long long* value)
{
    size_t end = text.size();
    while (end > 0 && (text[end - 1] == 'u' || text[end - 1] == 'U' || text[end - 1] == 'l' || text[end - 1] == 'L'))
        --end;
    // A text made of suffix letters alone has no digits left. Up to three letters pass, as in
    // 10ull.
    if (end == 0 || text.size() - end > 3)
        return false;
    size_t i = 0;
    int base = 10;
    // The test for more than two characters sends a bare "0x" down the decimal path, where the 'x'
    // is refused.
    if (end > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    unsigned long long v = 0;
    for (; i < end; ++i) {
        int d = base == 16 ? hex_digit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
        if (d < 0)
            return false;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
        // Checking after each digit keeps v within 32 bits before the next multiplication, so the
        // 64-bit arithmetic cannot wrap however long the number is.
        if (v > 0xFFFFFFFFull)
            return false;
    }
    *value = static_cast<long long>(v);
    return true;
}

// The kind is tested too, so the quoted string "END" is not the keyword END.
bool Token::is_keyword(const char* keyword) const
{
    return kind == TokenKind::Identifier && ascii_iequal(text, keyword);
}

namespace {

bool ident_start(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool ident_char(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

}  // namespace

// first_line lets text cut out of a larger file report the line it came from.
Lexer::Lexer(std::string text, std::shared_ptr<const std::string> file, int first_line)
    : text_(std::move(text)), file_(std::move(file)), line_(first_line)
{
}

void Lexer::skip_space_and_comments()
{
    for (;;) {
        char c = peek();
        if (c == '\n') {
            ++line_;
            ++pos_;
            // Set only for a newline outside comments and continuations, as only such a newline
            // lets a following '#' begin a directive.
            line_start_ = true;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
            ++pos_;
        } else if (c == '/' && peek(1) == '/') {
            // Stops before the newline, so that the next round counts the line and marks its
            // start.
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
        } else if (c == '/' && peek(1) == '*') {
            // Kept so that the error names the line where the comment opens, not the end of the
            // text.
            SourcePos start = here();
            pos_ += 2;
            while (pos_ < text_.size() && !(text_[pos_] == '*' && peek(1) == '/')) {
                if (text_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
            if (pos_ >= text_.size()) {
                if (!lenient_)
                    fail(start, "comment /* is never closed");
                return;
            }
            pos_ += 2;
        } else if (c == '\\' && (peek(1) == '\n' || (peek(1) == '\r' && peek(2) == '\n'))) {
            // Two characters for backslash and LF, three for backslash, CR and LF.
            pos_ += peek(1) == '\n' ? 2 : 3;  // a line continuation outside a directive
            ++line_;
        } else {
            return;
        }
    }
}

// The rest of a '#' line: continuation lines joined, comments replaced by a blank.
std::string Lexer::read_directive()
{
    std::string out;
    char quote = 0;
    while (pos_ < text_.size()) {
        char c = text_[pos_];
        // Tested ahead of the quote state, so a continuation is joined inside quoted text as well.
        if (c == '\\' && (peek(1) == '\n' || (peek(1) == '\r' && peek(2) == '\n'))) {
            pos_ += peek(1) == '\n' ? 2 : 3;
            ++line_;
            continue;
        }
        // The newline stays unread; skip_space_and_comments() counts it on the next call.
        if (c == '\n')
            break;
        if (quote) {
            // An escaped character is copied together with its backslash, so \" does not end the
            // quoted part. Escapes are not resolved here.
            if (c == '\\' && peek(1) != '\0') {
                out += c;
                out += text_[pos_ + 1];
                pos_ += 2;
                continue;
            }
            if (c == quote)
                quote = 0;
            out += c;
            ++pos_;
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '/' && peek(1) == '/') {
            while (pos_ < text_.size() && text_[pos_] != '\n')
                ++pos_;
            break;
        } else if (c == '/' && peek(1) == '*') {
            pos_ += 2;
            while (pos_ < text_.size() && !(text_[pos_] == '*' && peek(1) == '/')) {
                if (text_[pos_] == '\n')
                    ++line_;
                ++pos_;
            }
            // An unclosed comment leaves the position at the end of the text instead of moving
            // beyond it.
            pos_ = pos_ < text_.size() ? pos_ + 2 : pos_;
            out += ' ';
            continue;
        }
        if (c != '\r')
            out += c;
        ++pos_;
    }
    return out;
}

// A string literal: "" stands for a quote; \n \t \r \a \\ \" and octal and hex
// escapes are resolved; other backslashes stay as they are.
Token Lexer::read_string(SourcePos pos)
{
    Token t;
    t.kind = TokenKind::String;
    t.pos = pos;
    ++pos_;  // the opening quote
    for (;;) {
        char c = peek();
        // The position is tested as well as the character, because peek() returns '\0' both at the
        // end and for a real zero byte.
        if (pos_ >= text_.size() || c == '\n') {
            if (!lenient_)
                fail(pos, "unterminated string");
            return t;
        }
        ++pos_;
        if (c == '"') {
            // Two quotes in a row continue the string: "a""b" gives a"b.
            if (peek() == '"') {
                t.text += '"';
                ++pos_;
                continue;
            }
            return t;
        }
        if (c != '\\') {
            if (c != '\r')
                t.text += c;
            continue;
        }
        // Only looked at, not consumed. For an unknown escape such as \q the backslash is stored
        // here, and the next round stores the q as an ordinary character.
        char e = peek();
        switch (e) {
        case 'n': t.text += '\n'; ++pos_; break;
        case 't': t.text += '\t'; ++pos_; break;
        case 'r': t.text += '\r'; ++pos_; break;
        case 'a': t.text += '\b'; ++pos_; break;  // in menus, right-aligns what follows
        case '\\': t.text += '\\'; ++pos_; break;
        case '"': t.text += '"'; ++pos_; break;
        case 'x':
        case 'X': {
            if (hex_digit(peek(1)) < 0) {
                t.text += '\\';
                break;
            }
            ++pos_;
            int v = 0;
            // At most two digits belong to the escape: \x41B gives 'A' followed by 'B'.
            for (int i = 0; i < 2 && hex_digit(peek()) >= 0; ++i)
                v = v * 16 + hex_digit(text_[pos_++]);
            t.text += static_cast<char>(v);
            break;
        }
        default:
            if (e >= '0' && e <= '7') {
                int v = 0;
                // Up to three octal digits: \101 is 65, 'A'. \777 is 511, which the mask below
                // cuts to 255.
                for (int i = 0; i < 3 && peek() >= '0' && peek() <= '7'; ++i)
                    v = v * 8 + (text_[pos_++] - '0');
                t.text += static_cast<char>(v & 0xFF);
            } else {
                t.text += '\\';
            }
            break;
        }
    }
}

Token Lexer::next()
{
    for (;;) {
        skip_space_and_comments();
        Token t;
        t.pos = here();
        if (pos_ >= text_.size()) {
            t.kind = TokenKind::End;
            return t;
        }
        // Remembered and cleared at once, so that a '#' later on the same line is not a directive.
        bool at_line_start = line_start_;
        line_start_ = false;
        char c = text_[pos_];

        if (c == '#' && at_line_start && directives_) {
            ++pos_;
            t.kind = TokenKind::Directive;
            t.text = read_directive();
            line_start_ = true;
            return t;
        }
        // Must come before the identifier test, which would otherwise take the L as a name of its
        // own.
        if ((c == 'L' || c == 'l') && peek(1) == '"') {
            ++pos_;  // wide strings are stored as ANSI like all others
            return read_string(t.pos);
        }
        if (ident_start(c)) {
            size_t start = pos_;
            while (ident_char(peek()))
                ++pos_;
            t.kind = TokenKind::Identifier;
            t.text = text_.substr(start, pos_ - start);
            return t;
        }
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            // Takes letters along with digits, so 12ab is one token that parse_number() refuses,
            // not a number followed by a name. Lenient mode also keeps 1.5 together.
            while (ident_char(peek()) || (lenient_ && peek() == '.'))
                ++pos_;
            t.kind = TokenKind::Number;
            t.text = text_.substr(start, pos_ - start);
            return t;
        }
        if (c == '"')
            return read_string(t.pos);
        if (c == '\'' && lenient_) {
            ++pos_;  // a character literal of C code
            // A backslash skips the character after it too, so '\'' ends at the right quote. The
            // literal yields no token.
            while (pos_ < text_.size() && text_[pos_] != '\'' && text_[pos_] != '\n')
                pos_ += text_[pos_] == '\\' ? 2 : 1;
            if (pos_ < text_.size() && text_[pos_] == '\'')
                ++pos_;
            continue;
        }
        // Tried before the single characters, or << would come out as two < tokens.
        static const char* const kTwoChar[] = {"&&", "||", "==", "!=", "<=", ">=", "<<", ">>"};
        for (const char* two : kTwoChar) {
            if (c == two[0] && peek(1) == two[1]) {
                pos_ += 2;
                t.kind = TokenKind::Punct;
                t.text = two;
                return t;
            }
        }
        // Lenient mode turns any leftover character into a Punct token, so reading always moves
        // on.
        if (std::string(",|&+-~()[]{}*/%!=<>^?:;.").find(c) != std::string::npos || lenient_) {
            ++pos_;
            t.kind = TokenKind::Punct;
            t.text = std::string(1, c);
            return t;
        }
        fail(t.pos, std::string("unexpected character '") + c + "'");
    }
}

}  // namespace winplat::rc
