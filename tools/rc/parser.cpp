// The statements of a resource script.
#include "parser.h"

#include <array>
#include <fstream>
#include <iterator>

#include "ico.h"

namespace winplat::rc {
namespace {

// Window, dialog and control style bits the statements imply.
constexpr uint32_t kWsPopup = 0x80000000;
constexpr uint32_t kWsChild = 0x40000000;
constexpr uint32_t kWsVisible = 0x10000000;
// Includes the kWsBorder bit: 0x00C00000 is 0x00800000 | 0x00400000.
constexpr uint32_t kWsCaption = 0x00C00000;
constexpr uint32_t kWsBorder = 0x00800000;
constexpr uint32_t kWsSysMenu = 0x00080000;
// On top-level windows Windows reads this bit and the next as the minimize and maximize boxes, so
// both are used for controls only.
constexpr uint32_t kWsGroup = 0x00020000;
constexpr uint32_t kWsTabStop = 0x00010000;

// Forms of the control statements:
//   TextRect   KEYWORD text, id, x, y, cx, cy [, style [, extended style]]
//   Rect       KEYWORD id, x, y, cx, cy [, style [, extended style]]
//   Icon       ICON text, id, x, y [, cx, cy [, style [, extended style]]]
//   General    CONTROL text, id, class, style, x, y, cx, cy [, extended style]
enum class Form { TextRect, Rect, Icon, General };

// One row tells control() how to read a statement: which operands come in which order, and what
// the control starts out with.
struct ControlKind {
    const char* keyword;
    Form form;
    // Zero for CONTROL, whose class is named in the script.
    uint8_t class_code;
    uint32_t style;  // besides WS_CHILD | WS_VISIBLE, which every control has
};

// The low bits of a style belong to the control's class. dialog() also searches this table, to
// notice a control placed before BEGIN.
const ControlKind kControlKinds[] = {
    {"LTEXT", Form::TextRect, kClassStatic, 0x00 | kWsGroup},           // SS_LEFT
    {"CTEXT", Form::TextRect, kClassStatic, 0x01 | kWsGroup},           // SS_CENTER
    {"RTEXT", Form::TextRect, kClassStatic, 0x02 | kWsGroup},           // SS_RIGHT
    {"PUSHBUTTON", Form::TextRect, kClassButton, 0x00 | kWsTabStop},    // BS_PUSHBUTTON
    {"DEFPUSHBUTTON", Form::TextRect, kClassButton, 0x01 | kWsTabStop}, // BS_DEFPUSHBUTTON
    {"CHECKBOX", Form::TextRect, kClassButton, 0x02 | kWsTabStop},      // BS_CHECKBOX
    {"AUTOCHECKBOX", Form::TextRect, kClassButton, 0x03 | kWsTabStop},  // BS_AUTOCHECKBOX
    {"RADIOBUTTON", Form::TextRect, kClassButton, 0x04 | kWsTabStop},   // BS_RADIOBUTTON
    {"AUTORADIOBUTTON", Form::TextRect, kClassButton, 0x09 | kWsTabStop},
    {"GROUPBOX", Form::TextRect, kClassButton, 0x07},                   // BS_GROUPBOX
    {"EDITTEXT", Form::Rect, kClassEdit, 0x00 | kWsBorder | kWsTabStop},  // ES_LEFT
    {"LISTBOX", Form::Rect, kClassListBox, 0x01 | kWsBorder},           // LBS_NOTIFY
    {"COMBOBOX", Form::Rect, kClassComboBox, 0x01 | kWsTabStop},        // CBS_SIMPLE
    {"SCROLLBAR", Form::Rect, kClassScrollBar, 0x00},                   // SBS_HORZ
    {"ICON", Form::Icon, kClassStatic, 0x03},                           // SS_ICON
    {"CONTROL", Form::General, 0, 0},
};

// A keyword after a menu item or popup and the bit it sets; menu_options() combines the bits.
struct MenuOption {
    const char* keyword;
    uint16_t flag;
};

const MenuOption kMenuOptions[] = {
    {"CHECKED", kMenuChecked}, {"GRAYED", kMenuGrayed},       {"INACTIVE", kMenuInactive},
    {"MENUBREAK", kMenuBreak}, {"MENUBARBREAK", kMenuBarBreak}, {"HELP", kMenuHelp},
};

struct AccelOption {
    const char* keyword;
    uint8_t flag;
};

// ASCII sets no bit, so accelerators() has to note separately that it was given.
const AccelOption kAccelOptions[] = {
    {"VIRTKEY", kAccelVirtKey}, {"ASCII", 0},            {"NOINVERT", kAccelNoInvert},
    {"SHIFT", kAccelShift},     {"CONTROL", kAccelControl}, {"ALT", kAccelAlt},
};

// Memory attributes of 16-bit resources; they change nothing here.
const char* const kMemoryAttributes[] = {"PRELOAD", "LOADONCALL", "FIXED",  "MOVEABLE", "DISCARDABLE",
                                         "PURE",    "IMPURE",     "SHARED", "NONSHARED"};

// Known names that get a message of their own instead of "unknown statement". resource_statement()
// searches them after the types it handles.
const char* const kUnsupportedTypes[] = {"BITMAP", "CURSOR", "FONT", "RCDATA", "VERSIONINFO", "MESSAGETABLE",
                                         "DIALOGEX", "MENUEX", "TEXTINCLUDE", "HTML", "DLGINIT", "TOOLBAR"};

// Type names of casts in header constants, such as (DWORD)0x80000000L.
const char* const kCastTypes[] = {"int", "long", "short", "char", "unsigned", "signed", "BYTE", "WORD",
                                  "DWORD", "UINT", "INT", "LONG", "ULONG", "SHORT", "USHORT", "UCHAR", "CHAR",
                                  "BOOL", "LPSTR", "LPCSTR", "LPTSTR", "LPCTSTR", "ULONG_PTR", "UINT_PTR",
                                  "LONG_PTR", "INT_PTR", "DWORD_PTR", "WPARAM", "LPARAM", "HMENU", "HICON",
                                  "HCURSOR", "HANDLE", "HWND", "HBRUSH", "HINSTANCE", "HMODULE"};

// Compares with exact case, as C type names require, unlike the script's keywords.
bool is_cast_type(const Token& t)
{
    if (t.kind != TokenKind::Identifier)
        return false;
    for (const char* c : kCastTypes)
        if (t.text == c)
            return true;
    return false;
}

// What a cast keeps of a value.
long long apply_cast(const std::vector<std::string>& types, long long v)
{
    // The first type that narrows the value decides; other types leave it alone. (WORD)0x12345
    // gives 0x2345, and (SHORT)0xFFFF gives -1.
    for (const std::string& t : types) {
        if (t == "BYTE" || t == "UCHAR")
            return v & 0xFF;
        if (t == "WORD" || t == "USHORT")
            return v & 0xFFFF;
        if (t == "SHORT" || t == "short")
            return static_cast<int16_t>(v & 0xFFFF);
    }
    return v;
}

// Words a token for an error message. Strings appear with their escapes already resolved, not as
// typed.
std::string shown(const Token& t)
{
    switch (t.kind) {
    case TokenKind::End: return "end of file";
    case TokenKind::String: return "\"" + t.text + "\"";
    default: return "'" + t.text + "'";
    }
}

std::string describe(const ResourceName& n)
{
    return n.is_ordinal ? std::to_string(n.ordinal) : "'" + n.name + "'";
}

// Builds the key that add() uses to find duplicates. Names are put in capitals, so "main" and
// "MAIN" clash; the '#' marks numbers. For type 4, the name main gives "4/MAIN" and the number 7
// gives "4/#7".
std::string key_of(uint16_t type, const ResourceName& n)
{
    return std::to_string(type) + "/" + (n.is_ordinal ? "#" + std::to_string(n.ordinal) : ascii_upper(n.name));
}

bool read_binary_file(const std::string& path, std::vector<uint8_t>* out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out->assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tokens
// ---------------------------------------------------------------------------

bool ScriptParser::accept_punct(const char* p)
{
    if (peek().is_punct(p)) {
        next();
        return true;
    }
    return false;
}

// Consumes the token in either case; what completes the message, as in "expected ')' to close the
// parenthesis".
void ScriptParser::expect_punct(const char* p, const char* what)
{
    Token t = next();
    if (!t.is_punct(p))
        fail(t.pos, std::string("expected '") + p + "' " + what + ", found " + shown(t));
}

std::string ScriptParser::expect_string(const char* what)
{
    Token t = next();
    if (t.kind != TokenKind::String)
        fail(t.pos, std::string("expected a quoted string for ") + what + ", found " + shown(t));
    return t.text;
}

// Consumes the closing token when it is there and leaves anything else unread. END and } are equal
// here: a block opened with { may be closed with END.
bool ScriptParser::at_end_of_block()
{
    if (peek().is_keyword("END") || peek().is_punct("}")) {
        next();
        return true;
    }
    return false;
}

void ScriptParser::open_block(const char* what)
{
    Token t = next();
    if (t.is_keyword("BEGIN") || t.is_punct("{"))
        return;
    fail(t.pos, std::string("expected BEGIN or { to open ") + what + ", found " + shown(t));
}

// Callers test this before at_end_of_block() and before reading the statement, so that a missing
// END is reported with the line of its block and not as an unknown statement.
void ScriptParser::check_not_eof(const Token& t, const char* what, const SourcePos& opened)
{
    if (t.kind == TokenKind::End)
        fail(t.pos, std::string("missing END or } of ") + what + " opened at line " + std::to_string(opened.line));
}

// ---------------------------------------------------------------------------
// Expressions: | & << >> + - * / % with unary - ~ NOT, parentheses and casts
// ---------------------------------------------------------------------------

ScriptParser::Value ScriptParser::expression()
{
    // A Value holds the bits an expression sets and, apart from them, the bits that NOT takes
    // away. Each level below calls the one that binds tighter, so 1 | 2 << 1 is 1 | 4, which is 5.
    return or_expr();
}

// Cleared bits are collected, not subtracted. Only the caller knows the default style they have to
// be removed from.
ScriptParser::Value ScriptParser::or_expr()
{
    Value v = and_expr();
    while (accept_punct("|")) {
        Value r = and_expr();
        v.value |= r.value;
        v.cleared |= r.cleared;
    }
    return v;
}

ScriptParser::Value ScriptParser::and_expr()
{
    Value v = shift();
    while (accept_punct("&")) {
        Value r = shift();
        v.value &= r.value;
        v.cleared |= r.cleared;
    }
    return v;
}

ScriptParser::Value ScriptParser::shift()
{
    Value v = additive();
    for (;;) {
        // Noted before next() consumes the operator, since it is needed once the right side has
        // been read.
        bool left = peek().is_punct("<<");
        if (!left && !peek().is_punct(">>"))
            return v;
        Token o = next();
        Value r = additive();
        // C++ leaves shifts by a negative count or by the full width undefined, so the count is
        // checked first.
        if (r.value < 0 || r.value > 31)
            fail(o.pos, "shift by " + std::to_string(r.value));
        v.value = left ? v.value << r.value : v.value >> r.value;
        v.cleared |= r.cleared;
    }
}

// The loop groups from the left: 10 - 3 - 2 is 7 - 2, which is 5.
ScriptParser::Value ScriptParser::additive()
{
    Value v = multiplicative();
    for (;;) {
        bool plus = peek().is_punct("+");
        if (!plus && !peek().is_punct("-"))
            return v;
        next();
        Value r = multiplicative();
        v.value = plus ? v.value + r.value : v.value - r.value;
        v.cleared |= r.cleared;
    }
}

ScriptParser::Value ScriptParser::multiplicative()
{
    Value v = unary();
    for (;;) {
        const Token& op = peek();
        if (!op.is_punct("*") && !op.is_punct("/") && !op.is_punct("%"))
            return v;
        // A copy of the operator, still valid after unary() has read further tokens.
        Token o = next();
        Value r = unary();
        // Only / and % need the check; multiplying by zero is fine.
        if (!o.is_punct("*") && r.value == 0)
            fail(o.pos, "division by zero");
        v.value = o.is_punct("*") ? v.value * r.value : o.is_punct("/") ? v.value / r.value : v.value % r.value;
        v.cleared |= r.cleared;
    }
}

// Prefix operators call unary() again, so they can be stacked: -~1 is -(-2), which is 2.
ScriptParser::Value ScriptParser::unary()
{
    if (accept_punct("-")) {
        Value v = unary();
        v.value = -v.value;
        return v;
    }
    if (accept_punct("+"))
        return unary();
    if (accept_punct("~")) {
        Value v = unary();
        v.value = ~v.value;
        return v;
    }
    if (peek().is_keyword("NOT")) {
        next();
        Value v = unary();
        // The operand moves from the set bits to the cleared ones: NOT 0x10000000 gives the value
        // 0 with 0x10000000 cleared. Bits that the operand had already cleared stay cleared.
        return Value{0, v.value | v.cleared};
    }
    if (peek().is_punct("(")) {
        // A cast: one or more type names between the parentheses.
        size_t n = 1;
        // Looks ahead without consuming, because "(" may just as well open an ordinary expression.
        // For (DWORD)0x80000000L n goes from 1 to 2, where the ")" is found, and the tokens 0 to 2
        // are then dropped.
        std::vector<std::string> types;
        while (is_cast_type(peek(n)))
            types.push_back(peek(n++).text);
        if (peek(n).is_punct("*"))
            ++n;
        if (!types.empty() && peek(n).is_punct(")")) {
            for (size_t i = 0; i <= n; ++i)
                next();
            // A cast binds like a prefix operator: in (WORD)a + b it applies to a alone.
            Value v = unary();
            v.value = apply_cast(types, v.value);
            return v;
        }
        next();
        Value v = expression();
        expect_punct(")", "to close the parenthesis");
        return v;
    }
    Token t = next();
    if (t.kind == TokenKind::Number) {
        long long v;
        // The lexer hands over numbers unchecked, so malformed ones and those above 32 bits are
        // caught here.
        if (!parse_number(t.text, &v))
            fail(t.pos, "bad number '" + t.text + "'");
        return Value{v, 0};
    }
    // BEGIN and END are left to the message below, since there a number is missing and not a
    // constant undefined.
    if (t.kind == TokenKind::Identifier && !t.is_keyword("BEGIN") && !t.is_keyword("END"))
        fail(t.pos, "undefined constant '" + t.text + "'");
    // The function ends here without a return value, so it relies on fail() not coming back.
    fail(t.pos, "expected a number, found " + shown(t));
}

// Tokens that cannot start an expression are caught first, so that the message can name the
// missing operand instead of asking for just "a number".
long long ScriptParser::number(const char* what)
{
    const Token& t = peek();
    if (t.kind == TokenKind::End || t.kind == TokenKind::String || t.is_punct(",") || t.is_keyword("BEGIN") ||
        t.is_keyword("END") || t.is_punct("{") || t.is_punct("}"))
        fail(t.pos, std::string("expected ") + what + ", found " + shown(t));
    // Cleared bits are dropped, so a NOT operand contributes 0 here. Styles call expression()
    // directly to keep them.
    return expression().value;
}

// Accepts signed and unsigned 16-bit values and stores the low 16 bits: -1 becomes 65535, the same
// id as 0xFFFF.
uint16_t ScriptParser::word(const char* what)
{
    // Taken before the expression is read, so a range error points at its start.
    SourcePos pos = peek().pos;
    long long v = number(what);
    if (v < -32768 || v > 65535)
        fail(pos, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
    return static_cast<uint16_t>(v & 0xFFFF);
}

// Signed only, unlike word(): 40000 is an error here, because it would turn into a negative
// position.
int16_t ScriptParser::coordinate(const char* what)
{
    SourcePos pos = peek().pos;
    long long v = number(what);
    if (v < -32768 || v > 32767)
        fail(pos, std::string(what) + " " + std::to_string(v) + " does not fit in 16 bits");
    return static_cast<int16_t>(v);
}

// A quoted string or a bare identifier becomes a name; anything else is evaluated as a 16-bit
// number. NOT is an identifier to the lexer but starts an expression, so it is left to word().
ResourceName ScriptParser::name_or_ordinal(const char* what)
{
    const Token& t = peek();
    if (t.kind == TokenKind::String)
        return ResourceName::of(next().text);
    if (t.kind == TokenKind::Identifier && !t.is_keyword("NOT"))
        return ResourceName::of(next().text);
    return ResourceName::of(word(what));
}

// ---------------------------------------------------------------------------
// Statements
// ---------------------------------------------------------------------------

std::vector<CompiledResource> ScriptParser::parse()
{
    for (;;) {
        const Token& t = peek();
        if (t.kind == TokenKind::End)
            break;
        // STRINGTABLE and LANGUAGE are tested first, because they start with their keyword while
        // the other statements start with a resource name.
        if (t.is_keyword("STRINGTABLE")) {
            SourcePos pos = next().pos;
            string_table(pos);
        } else if (t.is_keyword("LANGUAGE")) {
            next();
            number("a language");
            expect_comma("between language and sublanguage");
            number("a sublanguage");
        } else {
            resource_statement();
        }
    }
    // Has to wait for the end of the script, since several STRINGTABLE statements may add strings
    // to the same block.
    finish_string_table();
    // Hands over the collected list and leaves the parser without it, so parse() is meant to be
    // called once.
    return std::move(resources_);
}

// Accepts the attributes in any number and order, including none.
void ScriptParser::skip_memory_attributes()
{
    for (;;) {
        bool found = false;
        for (const char* a : kMemoryAttributes)
            found = found || peek().is_keyword(a);
        if (!found)
            return;
        next();
    }
}

// CHARACTERISTICS, VERSION and LANGUAGE before a block: accepted and left out.
void ScriptParser::skip_optional_statement()
{
    if (peek().is_keyword("CHARACTERISTICS") || peek().is_keyword("VERSION")) {
        next();
        number("a value");
    } else if (peek().is_keyword("LANGUAGE")) {
        next();
        number("a language");
        expect_comma("between language and sublanguage");
        number("a sublanguage");
    }
}

void ScriptParser::resource_statement()
{
    // A copy, because its position and text are needed after the name and type have been consumed.
    Token first = peek();
    ResourceName name;
    if (first.kind == TokenKind::Identifier || first.kind == TokenKind::String) {
        name = ResourceName::of(next().text);
    } else if (first.kind == TokenKind::Number || first.is_punct("(")) {
        // The number may be an expression. It ends by itself at the type keyword, which is no
        // operator.
        long long v = number("a resource name");
        // Zero is refused along with negative and oversized numbers.
        if (v < 1 || v > 0xFFFF)
            fail(first.pos, "resource number " + std::to_string(v) + " is not between 1 and 65535");
        name = ResourceName::of(static_cast<uint16_t>(v));
    } else {
        fail(first.pos, "unknown statement " + shown(first));
    }
    // The type comes after the name, so the name has been read before it is known whether the
    // statement is supported.
    Token type = next();
    if (type.is_keyword("MENU"))
        menu(name, first.pos);
    else if (type.is_keyword("ACCELERATORS"))
        accelerators(name, first.pos);
    else if (type.is_keyword("DIALOG"))
        dialog(name, first.pos);
    else if (type.is_keyword("ICON"))
        icon(name, first.pos);
    else {
        for (const char* u : kUnsupportedTypes)
            if (type.is_keyword(u))
                fail(type.pos, "resource type " + ascii_upper(type.text) + " is not supported");
        if (type.kind == TokenKind::Identifier)
            fail(first.pos, "unknown statement '" + first.text + " " + type.text + "'");
        fail(first.pos, "unknown statement " + shown(first));
    }
}

// Every resource except the string blocks is stored through here, which makes this the place where
// duplicates are found.
void ScriptParser::add(ResourceName type, ResourceName name, std::vector<uint8_t> data, const SourcePos& pos,
                       const char* kind)
{
    // Built before the moves below, which may empty type and name.
    std::string key = key_of(type.ordinal, name);
    // emplace() leaves an existing entry untouched, so on a clash the iterator gives the position
    // of the first definition.
    auto [it, inserted] = defined_.emplace(key, pos);
    if (!inserted)
        fail(pos, std::string("duplicate ") + kind + " resource " + describe(name) + " (first defined at " +
                      it->second.text() + ")");
    resources_.push_back(CompiledResource{std::move(type), std::move(name), std::move(data)});
}

// --- MENU --------------------------------------------------------------------

void ScriptParser::menu(const ResourceName& name, const SourcePos& pos)
{
    skip_memory_attributes();
    while (peek().is_keyword("CHARACTERISTICS") || peek().is_keyword("VERSION") || peek().is_keyword("LANGUAGE"))
        skip_optional_statement();
    open_block("the MENU");
    MenuTemplate m;
    // Depth 0 is the menu itself. The position goes along so that a missing END can name the line
    // where the MENU began.
    menu_items(&m.items, pos, 0);
    if (m.items.empty())
        fail(pos, "MENU " + describe(name) + " has no items");
    add(ResourceName::of(kTypeMenu), name, encode_menu(m), pos, "MENU");
}

// Reads options until something else follows and combines their bits. Commas between them are
// optional, so "CHECKED, GRAYED" and "CHECKED GRAYED" mean the same.
uint16_t ScriptParser::menu_options()
{
    uint16_t flags = 0;
    for (;;) {
        bool comma = accept_punct(",");
        const Token& t = peek();
        const MenuOption* found = nullptr;
        for (const MenuOption& o : kMenuOptions)
            if (t.is_keyword(o.keyword))
                found = &o;
        if (!found) {
            // After a comma an option must follow; without one, the token belongs to the next
            // statement and stays unread.
            if (comma)
                fail(t.pos, "unknown menu item option " + shown(t));
            return flags;
        }
        next();
        flags = static_cast<uint16_t>(flags | found->flag);
    }
}

// Reads one level of items including its closing END, and calls itself for each POPUP. opened is
// the start of the enclosing block, for the message about a missing END.
void ScriptParser::menu_items(std::vector<MenuItem>* items, const SourcePos& opened, int depth)
{
    for (;;) {
        // A copy, since its position is still used after a whole nested popup has been read.
        Token t = peek();
        check_not_eof(t, depth ? "the POPUP" : "the MENU", opened);
        if (at_end_of_block())
            return;
        next();
        MenuItem item;
        if (t.is_keyword("MENUITEM")) {
            if (peek().is_keyword("SEPARATOR")) {
                next();
                // A separator has neither text nor id; the flag alone marks it.
                item.flags = kMenuSeparator;
            } else {
                item.text = expect_string("the menu item's text");
                expect_comma("after the menu item's text");
                item.id = word("a command id");
                item.flags = menu_options();
            }
        } else if (t.is_keyword("POPUP")) {
            // The limit is checked before going down, which also bounds the recursion for a script
            // with endless popups.
            if (depth + 1 > kMaxMenuDepth)
                fail(t.pos, "popups nested more than " + std::to_string(kMaxMenuDepth) + " deep");
            item.text = expect_string("the popup's text");
            // Options come before the popup's block, and the popup bit is added to them.
            item.flags = static_cast<uint16_t>(menu_options() | kMenuPopup);
            open_block("the POPUP");
            // The popup's own position is passed on, so an unclosed inner block is reported at its
            // POPUP line.
            menu_items(&item.children, t.pos, depth + 1);
            if (item.children.empty())
                fail(t.pos, "POPUP \"" + item.text + "\" has no items");
        } else {
            fail(t.pos, "unknown statement " + shown(t) + " in a menu (MENUITEM, POPUP or END expected)");
        }
        items->push_back(std::move(item));
    }
}

// --- ACCELERATORS ------------------------------------------------------------

void ScriptParser::accelerators(const ResourceName& name, const SourcePos& pos)
{
    skip_memory_attributes();
    while (peek().is_keyword("CHARACTERISTICS") || peek().is_keyword("VERSION") || peek().is_keyword("LANGUAGE"))
        skip_optional_statement();
    open_block("the ACCELERATORS");
    // Entries are collected in script order and encoded together at the end.
    std::vector<Accelerator> table;
    for (;;) {
        Token t = peek();
        check_not_eof(t, "the ACCELERATORS", pos);
        if (at_end_of_block())
            break;
        Accelerator a;
        std::string key_text;
        // Remembered because the VIRTKEY rules further down differ for quoted keys and numbers,
        // and the options come last.
        bool is_text = t.kind == TokenKind::String;
        if (is_text) {
            key_text = next().text;
            if (key_text.size() == 2 && key_text[0] == '^') {
                char c = static_cast<char>(std::toupper(static_cast<unsigned char>(key_text[1])));
                if (c < 'A' || c > 'Z')
                    fail(t.pos, "bad control character \"" + key_text + "\"");
                // Control letters become the codes 1 to 26: "^C" and "^c" both give 'C' - 'A' + 1,
                // which is 3.
                a.key = static_cast<uint16_t>(c - 'A' + 1);
            } else if (key_text.size() == 1) {
                // Through unsigned char, so that a character such as 0xE9 becomes 233 and is not
                // sign-extended to 0xFFE9.
                a.key = static_cast<unsigned char>(key_text[0]);
            } else {
                fail(t.pos, "accelerator key \"" + key_text + "\" is not one character or ^ and a letter");
            }
        } else {
            a.key = word("an accelerator key");
        }
        expect_comma("after the accelerator key");
        a.command = word("a command id");
        bool ascii = false;
        for (;;) {
            bool comma = accept_punct(",");
            const Token& o = peek();
            const AccelOption* found = nullptr;
            for (const AccelOption& opt : kAccelOptions)
                if (o.is_keyword(opt.keyword))
                    found = &opt;
            if (!found) {
                if (comma)
                    fail(o.pos, "unknown accelerator option " + shown(o));
                break;
            }
            // Must run before next(), as o refers to the token that next() is about to consume.
            ascii = ascii || o.is_keyword("ASCII");
            a.flags = static_cast<uint8_t>(a.flags | found->flag);
            next();
        }
        // The two can be compared only after all options have been read, as they may come in any
        // order.
        if (ascii && (a.flags & kAccelVirtKey))
            fail(t.pos, "accelerator is both VIRTKEY and ASCII");
        if (a.flags & kAccelVirtKey) {
            if (is_text && key_text[0] == '^')
                fail(t.pos, "control character \"" + key_text + "\" cannot be a VIRTKEY");
            // "a" with VIRTKEY is stored as 'A', 65. Numeric keys are kept as written.
            if (is_text)
                a.key = static_cast<uint16_t>(std::toupper(a.key));  // virtual keys of letters are capitals
        }
        table.push_back(a);
    }
    if (table.empty())
        fail(pos, "ACCELERATORS " + describe(name) + " has no entries");
    add(ResourceName::of(kTypeAccelerator), name, encode_accelerators(table), pos, "ACCELERATORS");
}

// --- DIALOG ------------------------------------------------------------------

void ScriptParser::dialog(const ResourceName& name, const SourcePos& pos)
{
    skip_memory_attributes();
    DialogTemplate d;
    d.x = coordinate("the dialog's x");
    expect_comma("after the dialog's x");
    d.y = coordinate("the dialog's y");
    expect_comma("after the dialog's y");
    d.cx = coordinate("the dialog's width");
    expect_comma("after the dialog's width");
    d.cy = coordinate("the dialog's height");

    // The style of a dialog that has no STYLE statement.
    uint32_t dialog_style = kWsPopup | kWsBorder | kWsSysMenu;
    bool caption = false;
    // Header statements may come in any order and repeat; for most a later one replaces the
    // earlier. The loop leaves BEGIN or { unread for open_block().
    for (;;) {
        const Token& t = peek();
        if (t.is_keyword("BEGIN") || t.is_punct("{"))
            break;
        if (t.is_keyword("STYLE")) {
            next();
            Value v = expression();
            // STYLE replaces the default instead of adding to it. Bits named with NOT are removed
            // last, wherever they stand in the expression.
            dialog_style = static_cast<uint32_t>(v.value & ~v.cleared);
        } else if (t.is_keyword("EXSTYLE")) {
            next();
            // The equals sign is optional.
            accept_punct("=");
            number("an extended style");  // 16-bit templates have no extended style
        } else if (t.is_keyword("CAPTION")) {
            next();
            d.caption = expect_string("the caption");
            caption = true;
        } else if (t.is_keyword("FONT")) {
            next();
            d.point_size = word("a point size");
            expect_comma("after the point size");
            d.face = expect_string("the font's face name");
            d.has_font = true;
            // Further font values, such as weight and italic, are read and dropped.
            while (accept_punct(","))
                number("a font attribute");
        } else if (t.is_keyword("CLASS")) {
            next();
            ResourceName c = name_or_ordinal("a class");
            if (c.is_ordinal)
                fail(t.pos, "a dialog's class must be a name");
            d.class_name = c.name;
        } else if (t.is_keyword("MENU")) {
            next();
            d.menu = name_or_ordinal("a menu");
        } else if (t.is_keyword("CHARACTERISTICS") || t.is_keyword("VERSION") || t.is_keyword("LANGUAGE")) {
            skip_optional_statement();
        } else {
            bool is_control = false;
            // A control keyword here most likely means that BEGIN was forgotten, so it gets that
            // message instead of "unknown statement".
            for (const ControlKind& k : kControlKinds)
                is_control = is_control || t.is_keyword(k.keyword);
            if (is_control || t.kind == TokenKind::End)
                fail(t.pos, "expected BEGIN or { before the dialog's controls, found " + shown(t));
            fail(t.pos, "unknown statement " + shown(t) + " in a dialog header");
        }
    }
    // Worked out after the loop, so that CAPTION and FONT add their bits even when a STYLE
    // statement follows them.
    d.style = dialog_style | (caption ? kWsCaption : 0) | (d.has_font ? kDialogSetFont : 0);
    open_block("the DIALOG");
    // control() does all the work in its condition and returns false once it has consumed the
    // closing END. A dialog without controls is accepted.
    while (control(&d, pos)) {
    }
    add(ResourceName::of(kTypeDialog), name, encode_dialog(d), pos, "DIALOG");
}

// Reads one control statement and appends it to d. Which operands are read depends on the form in
// the keyword's table row.
bool ScriptParser::control(DialogTemplate* d, const SourcePos& opened)
{
    Token t = peek();
    check_not_eof(t, "the DIALOG", opened);
    if (at_end_of_block())
        return false;
    next();
    const ControlKind* kind = nullptr;
    for (const ControlKind& k : kControlKinds)
        if (t.is_keyword(k.keyword))
            kind = &k;
    if (!kind)
        fail(t.pos, "unknown control statement " + shown(t));
    // Checked before the operands are read, so the error points at the first control too many.
    if (d->controls.size() == kMaxControls)
        fail(t.pos, "a dialog holds at most " + std::to_string(kMaxControls) + " controls");

    DialogControl c;
    c.class_code = kind->class_code;
    uint32_t defaults = kind->style;
    if (kind->form != Form::Rect) {
        c.text = name_or_ordinal("the control's text");
        expect_comma("after the control's text");
    } else {
        // The Rect forms have no text operand, so the control gets an empty name as its text.
        c.text = ResourceName::of(std::string());
    }
    c.id = word("a control id");
    expect_comma("after the control id");
    // Starts with nothing set and nothing cleared, so a statement without a style keeps the
    // defaults unchanged.
    Value explicit_style{};
    if (kind->form == Form::General) {
        ResourceName cls = name_or_ordinal("a control class");
        if (cls.is_ordinal)
            fail(t.pos, "a control's class must be a name");
        // The name is looked up among the predefined classes; the code it yields decides below
        // whether the name is replaced.
        c.class_code = predefined_class_code(cls.name);
        c.class_name = cls.name;
        expect_comma("after the control class");
        // CONTROL has its style before the coordinates, while the other forms have it after the
        // size.
        explicit_style = expression();
        expect_comma("after the control style");
    }
    c.x = coordinate("the control's x");
    expect_comma("after the control's x");
    c.y = coordinate("the control's y");
    // Only ICON may leave out its size. A comma after y means that width and height follow.
    bool has_size = kind->form != Form::Icon || peek().is_punct(",");
    if (has_size) {
        expect_comma("after the control's y");
        c.cx = coordinate("the control's width");
        expect_comma("after the control's width");
        c.cy = coordinate("the control's height");
    }
    // Skipped for CONTROL, where the value after the height is already the extended style.
    if (kind->form != Form::General && has_size && accept_punct(","))
        explicit_style = expression();
    if (accept_punct(","))
        number("an extended style");  // 16-bit templates have no extended style

    // With a predefined class the name is replaced by the standard one, so the script's spelling
    // does not matter. Other classes keep the name as written.
    if (c.class_code)
        c.class_name = predefined_class_name(c.class_code);
    // Defaults and explicit bits are joined first and cleared bits removed afterwards, so NOT can
    // take away a default. LTEXT starts as 0x50020000; with NOT 0x00020000 it ends as 0x50000000.
    c.style = static_cast<uint32_t>(((kWsChild | kWsVisible | defaults) | explicit_style.value) &
                                    ~explicit_style.cleared);
    d->controls.push_back(std::move(c));
    return true;
}

// --- STRINGTABLE -------------------------------------------------------------

void ScriptParser::string_table(const SourcePos& pos)
{
    skip_memory_attributes();
    while (peek().is_keyword("CHARACTERISTICS") || peek().is_keyword("VERSION") || peek().is_keyword("LANGUAGE"))
        skip_optional_statement();
    open_block("the STRINGTABLE");
    for (;;) {
        Token t = peek();
        check_not_eof(t, "the STRINGTABLE", pos);
        if (at_end_of_block())
            return;
        long long id = number("a string id");
        // The whole range from 0 is valid, since a string id is not itself a resource number.
        if (id < 0 || id > 0xFFFF)
            fail(t.pos, "string id " + std::to_string(id) + " is not between 0 and 65535");
        // The comma between id and text is optional.
        accept_punct(",");
        Token s = next();
        if (s.kind != TokenKind::String)
            fail(s.pos, "expected a quoted string for string id " + std::to_string(id) + ", found " + shown(s));
        if (s.text.size() > kMaxStringLength)
            fail(s.pos, "string " + std::to_string(id) + " has " + std::to_string(s.text.size()) +
                            " characters; at most " + std::to_string(kMaxStringLength) + " fit");
        // Each string is kept with the position of its id. As the map covers the whole script, an
        // id repeated in another STRINGTABLE is found as well.
        auto [it, inserted] = strings_.emplace(static_cast<unsigned>(id), std::make_pair(s.text, t.pos));
        if (!inserted)
            fail(t.pos, "duplicate string id " + std::to_string(id) + " (first defined at " +
                            it->second.second.text() + ")");
    }
}

// Strings are stored in blocks of 16, each a resource of its own. The upper bits of an id choose
// the block and the lower four the slot; blocks are numbered from 1. Id 33 gives block 2 and slot
// 1, so it goes into resource 3.
void ScriptParser::finish_string_table()
{
    // Slots without a string stay empty optionals, which keeps the other strings at their places.
    // Blocks without any string are not created.
    std::map<unsigned, std::array<std::optional<std::string>, 16>> blocks;
    for (const auto& [id, entry] : strings_)
        blocks[id >> 4][id & 15] = entry.first;
    // Stored directly without add(): block numbers are unique as map keys, and the largest is
    // 4096, so the cast loses nothing.
    for (const auto& [block, strings] : blocks)
        resources_.push_back(CompiledResource{ResourceName::of(kTypeString),
                                              ResourceName::of(static_cast<uint16_t>(block + 1)),
                                              encode_string_block(strings)});
}

// --- ICON --------------------------------------------------------------------

void ScriptParser::icon(const ResourceName& name, const SourcePos& pos)
{
    skip_memory_attributes();
    Token t = next();
    if (t.kind != TokenKind::String)
        fail(t.pos, "expected the icon's file name in quotes, found " + shown(t));
    // The preprocessor does the search; t.pos tells it where the name was used. An empty path
    // means that nothing was found.
    std::string path = pp_.find_file(t.text, t.pos);
    if (path.empty())
        fail(t.pos, "cannot open icon file '" + t.text + "'");
    std::vector<uint8_t> bytes;
    if (!read_binary_file(path, &bytes))
        fail(t.pos, "cannot read icon file '" + path + "'");
    // Recorded only after the file has been read.
    files_.push_back(path);
    std::vector<IcoImage> images;
    std::string error;
    if (!read_ico(bytes, &images, &error))
        fail(t.pos, "icon file '" + t.text + "': " + error);
    std::vector<IconGroupEntry> group;
    for (IcoImage& image : images) {
        // Zero is no valid resource number, so a counter standing at zero has no numbers left to
        // give.
        if (next_icon_image_ == 0)
            fail(t.pos, "too many icon images");
        // The counter is a member and runs on through the whole script, so images of different
        // icons never share a number.
        image.entry.image_ordinal = next_icon_image_++;
        // The entry is copied after it has received its number, as the group finds its images by
        // these numbers.
        group.push_back(image.entry);
        add(ResourceName::of(kTypeIcon), ResourceName::of(image.entry.image_ordinal), std::move(image.data), pos,
            "icon image");
    }
    // Stored last, when the numbers of all images are known.
    add(ResourceName::of(kTypeGroupIcon), name, encode_icon_group(group), pos, "ICON");
}

}  // namespace winplat::rc
