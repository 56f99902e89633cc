// The statements of a resource script: MENU, ACCELERATORS, DIALOG with its
// controls, STRINGTABLE and ICON, turned into compiled resources.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "preprocessor.h"
#include "resource_format.h"

namespace winplat::rc {

class ScriptParser {
public:
    explicit ScriptParser(Preprocessor& pp) : pp_(pp) {}

    // Reads the whole script; stops at the first error (CompileError).
    std::vector<CompiledResource> parse();

    // Icon files read, for the build's dependencies.
    const std::vector<std::string>& files_read() const { return files_; }

private:
    struct Value {
        long long value = 0;
        long long cleared = 0;  // bits that NOT removes from a style
    };

    // Tokens
    Token next() { return pp_.next(); }
    const Token& peek(size_t ahead = 0) { return pp_.peek(ahead); }
    bool accept_punct(const char* p);
    void expect_punct(const char* p, const char* what);
    void expect_comma(const char* what) { expect_punct(",", what); }
    std::string expect_string(const char* what);
    bool at_end_of_block();
    void open_block(const char* what);
    void check_not_eof(const Token& t, const char* what, const SourcePos& opened);

    // Expressions
    Value expression();
    Value or_expr();
    Value and_expr();
    Value shift();
    Value additive();
    Value multiplicative();
    Value unary();
    long long number(const char* what);
    uint16_t word(const char* what);
    int16_t coordinate(const char* what);
    ResourceName name_or_ordinal(const char* what);

    // Statements
    void resource_statement();
    void skip_memory_attributes();
    void skip_optional_statement();
    void menu(const ResourceName& name, const SourcePos& pos);
    void menu_items(std::vector<MenuItem>* items, const SourcePos& opened, int depth);
    uint16_t menu_options();
    void accelerators(const ResourceName& name, const SourcePos& pos);
    void dialog(const ResourceName& name, const SourcePos& pos);
    bool control(DialogTemplate* d, const SourcePos& opened);
    void string_table(const SourcePos& pos);
    void icon(const ResourceName& name, const SourcePos& pos);

    void add(ResourceName type, ResourceName name, std::vector<uint8_t> data, const SourcePos& pos,
             const char* kind);
    void finish_string_table();

    Preprocessor& pp_;
    std::vector<CompiledResource> resources_;
    std::map<std::string, SourcePos> defined_;        // "type/NAME" of each resource
    std::map<unsigned, std::pair<std::string, SourcePos>> strings_;
    std::vector<std::string> files_;
    uint16_t next_icon_image_ = 1;
};

}  // namespace winplat::rc
