// The preprocessor of resource scripts.
#include "preprocessor.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "builtin_constants.h"

namespace winplat::rc {
namespace {

namespace fs = std::filesystem;

// Counts the files open at once, the outermost script included, so it also stops a header that
// includes itself without end.
constexpr size_t kMaxIncludeDepth = 32;
// Limits the recursion of expand(), where both expanding an argument and rescanning a macro's
// result go one level down.
constexpr int kMaxExpansionDepth = 64;

// Returns false for a folder or a missing file and leaves *out as it was. Binary mode keeps the
// bytes unchanged, so CRLF line ends survive into the text.
bool read_whole_file(const std::string& path, std::string* out)
{
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return false;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// Decides whether a file's plain tokens reach the parser. Files with another extension, such as
// .h, contribute only their directives and are read leniently. The extension is compared in upper
// case, so "app.Rc2" counts as a script.
bool is_script_file(const std::string& path)
{
    std::string ext = ascii_upper(fs::path(path).extension().string());
    return ext == ".RC" || ext == ".RC2" || ext == ".DLG" || ext == ".RCI";
}

// A file of a folder, found without regard to case when its exact spelling is
// not there (scripts written for Windows do not care about case).
std::string find_in_dir(const fs::path& dir, const std::string& name)
{
    // With an error_code these checks answer false for a path that cannot be examined instead of
    // throwing, so the search simply goes on.
    std::error_code ec;
    fs::path exact = dir / name;
    if (fs::is_regular_file(exact, ec))
        return exact.string();
    // The name may hold folders of its own: "inc" with "res/App.ico" gives the parent "inc/res",
    // which is used as spelled. Only the last part is compared without regard to case.
    fs::path parent = exact.parent_path();
    std::string leaf = exact.filename().string();
    if (!fs::is_directory(parent, ec))
        return {};
    for (const auto& entry : fs::directory_iterator(parent, ec)) {
        if (ascii_iequal(entry.path().filename().string(), leaf.c_str()) && entry.is_regular_file(ec))
            return entry.path().string();
    }
    return {};
}

// Text made only of blanks becomes empty. '\r' counts as a blank because files are read in binary
// mode and lines may end in CRLF.
std::string trim(const std::string& s)
{
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos)
        return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits the text that belongs to a directive. The End token is dropped, so empty text gives an
// empty vector, which callers test for.
std::vector<Token> tokenize(const std::string& text, const SourcePos& pos)
{
    Lexer lexer(text, pos.file, pos.line);
    lexer.set_lenient(true);
    lexer.set_directives(false);
    std::vector<Token> out;
    for (Token t = lexer.next(); t.kind != TokenKind::End; t = lexer.next())
        out.push_back(std::move(t));
    return out;
}

// Arguments of a function-like macro call whose '(' is tokens[*i]; on success
// *i is the index of the closing ')'.
bool collect_args(const std::vector<Token>& tokens, size_t* i, std::vector<std::vector<Token>>* args)
{
    int depth = 0;
    // One empty argument exists from the start, so args->back() is valid at once and "F(,)" yields
    // two empty arguments.
    args->assign(1, {});
    for (size_t j = *i + 1; j < tokens.size(); ++j) {
        const Token& t = tokens[j];
        if (t.is_punct("(")) {
            ++depth;
        } else if (t.is_punct(")")) {
            // Only a ')' at depth 0 closes the call. In F(a,(b,c)) the inner parentheses raise the
            // depth to 1, so the second comma splits nothing and there are two arguments.
            if (depth == 0) {
                *i = j;
                // "F()" has left one empty argument, which stands for no arguments at all.
                if (args->size() == 1 && args->front().empty())
                    args->clear();
                return true;
            }
            --depth;
        } else if (t.is_punct(",") && depth == 0) {
            args->emplace_back();
            continue;
        }
        args->back().push_back(t);
    }
    // The tokens ended before the call was closed. *i is unchanged, but args may hold the pieces
    // gathered so far.
    return false;
}

// ---------------------------------------------------------------------------
// #if expressions: C integer arithmetic; identifiers left after expansion are 0
// ---------------------------------------------------------------------------

class ConditionEvaluator {
public:
    // Keeps a reference to the tokens, so the vector has to outlive the evaluator.
    ConditionEvaluator(const std::vector<Token>& tokens, const SourcePos& pos) : t_(tokens), pos_(pos) {}

    long long evaluate()
    {
        // Parsing and computing happen in one pass: each method consumes its tokens through i_ and
        // returns their value. Tokens left over are an error, so "1 2" stops at the 2.
        long long v = conditional();
        if (i_ != t_.size())
            fail(pos_, "bad #if expression near '" + t_[i_].text + "'");
        return v;
    }

private:
    bool accept(const char* p)
    {
        if (i_ < t_.size() && t_[i_].is_punct(p)) {
            ++i_;
            return true;
        }
        return false;
    }

    long long conditional()
    {
        long long c = binary(0);
        if (accept("?")) {
            // Recursion on both sides makes the operator group to the right: a ? b : c ? d : e
            // reads as a ? b : (c ? d : e).
            long long a = conditional();
            if (!accept(":"))
                fail(pos_, "bad #if expression: ':' expected");
            long long b = conditional();
            return c ? a : b;
        }
        return c;
    }

    // Binary operators by precedence level, loosest first.
    long long binary(int level)
    {
        static const std::vector<std::vector<const char*>> kLevels = {
            {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
            {"*", "/", "%"}};
        // One step past the tightest level are the operands, with their prefix operators.
        if (level == static_cast<int>(kLevels.size()))
            return unary();
        // Operands come from the next tighter level and the loop folds them from the left: 8 - 3 -
        // 2 first makes 5, then 3. Because '*' sits one level below '+', 2 + 3 * 4 sees 12 as its
        // right operand.
        long long v = binary(level + 1);
        for (;;) {
            const char* op = nullptr;
            for (const char* candidate : kLevels[level])
                if (i_ < t_.size() && t_[i_].is_punct(candidate))
                    op = candidate;
            if (!op)
                return v;
            ++i_;
            long long r = binary(level + 1);
            std::string o = op;
            // Has to come before the arithmetic below, as integer division by zero is undefined in
            // C++.
            if ((o == "/" || o == "%") && r == 0)
                fail(pos_, "division by zero in #if");
            if (o == "||") v = v || r;
            else if (o == "&&") v = v && r;
            else if (o == "|") v |= r;
            else if (o == "^") v ^= r;
            else if (o == "&") v &= r;
            else if (o == "==") v = v == r;
            else if (o == "!=") v = v != r;
            else if (o == "<") v = v < r;
            else if (o == ">") v = v > r;
            else if (o == "<=") v = v <= r;
            else if (o == ">=") v = v >= r;
            else if (o == "<<") v = r >= 0 && r < 63 ? v << r : 0;
            else if (o == ">>") v = r >= 0 && r < 63 ? v >> r : 0;
            else if (o == "+") v += r;
            else if (o == "-") v -= r;
            else if (o == "*") v *= r;
            else if (o == "/") v /= r;
            else v %= r;
        }
    }

    long long unary()
    {
        // Prefix operators recurse into unary() and not binary(), so they bind tighter than any
        // binary operator: -2 + 3 is 1, and !!5 is 1.
        if (accept("!"))
            return !unary();
        if (accept("-"))
            return -unary();
        if (accept("+"))
            return unary();
        if (accept("~"))
            return ~unary();
        if (accept("(")) {
            long long v = conditional();
            if (!accept(")"))
                fail(pos_, "bad #if expression: ')' expected");
            return v;
        }
        // Guards the read of t_[i_] below, for input such as "1 +".
        if (i_ >= t_.size())
            fail(pos_, "bad #if expression: it ends too early");
        const Token& t = t_[i_++];
        if (t.kind == TokenKind::Identifier)
            return 0;
        long long v;
        if (t.kind == TokenKind::Number && parse_number(t.text, &v))
            return v;
        // Strings, stray punctuation and malformed numbers end up here. The function needs no
        // return value after this because fail() leaves by an exception.
        fail(pos_, "bad #if expression near '" + t.text + "'");
    }

    const std::vector<Token>& t_;
    SourcePos pos_;
    size_t i_ = 0;
};

}  // namespace

Preprocessor::Preprocessor(std::vector<std::string> include_dirs) : include_dirs_(std::move(include_dirs))
{
    // Headers may keep resource compilers away from C code with this.
    define_default("RC_INVOKED", 1);
}

// Does nothing if the name is already defined, so a definition read earlier from a file wins over
// the default.
void Preprocessor::define_default(const std::string& name, long long value)
{
    if (macros_.count(name))
        return;
    Macro m;
    // The token needs no position of its own: substitute() gives each body token the position of
    // the macro's use.
    Token t;
    t.kind = TokenKind::Number;
    t.text = std::to_string(value);
    m.body.push_back(t);
    macros_[name] = std::move(m);
}

void Preprocessor::open(const std::string& path)
{
    // A null position marks a file that no #include asked for.
    push_file(path, nullptr);
}

std::string Preprocessor::find_file(const std::string& name, const SourcePos& from) const
{
    std::string n = name;
    // Scripts may write "res\app.ico"; the search works with '/' throughout.
    for (char& c : n)
        if (c == '\\')
            c = '/';
    if (fs::path(n).is_absolute())
        return find_in_dir("/", n.substr(1));
    // The folder of the file that asks comes first, then the include folders in their given order.
    // A position without a file skips this first step. An empty result means the file was not
    // found.
    if (from.file) {
        std::string found = find_in_dir(fs::path(*from.file).parent_path(), n);
        if (!found.empty())
            return found;
    }
    for (const std::string& dir : include_dirs_) {
        std::string found = find_in_dir(dir, n);
        if (!found.empty())
            return found;
    }
    return {};
}

void Preprocessor::push_file(const std::string& path, const SourcePos* from)
{
    std::error_code ec;
    std::string key = fs::weakly_canonical(path, ec).string();
    if (once_.count(key))
        return;
    if (sources_.size() >= kMaxIncludeDepth)
        fail(*from, "#include nested more than " + std::to_string(kMaxIncludeDepth) + " deep");
    std::string text;
    if (!read_whole_file(path, &text))
        fail(from ? *from : SourcePos{std::make_shared<std::string>(path), 0}, "cannot open file '" + path + "'");
    files_read_.push_back(path);
    Source s;
    s.path = std::make_shared<const std::string>(path);
    s.lexer = std::make_unique<Lexer>(std::move(text), s.path);
    s.script = is_script_file(path);
    // Remembers how many conditionals were open on entry. The file may only touch those above this
    // mark, and has to close them before it ends.
    s.conditional_depth = conditionals_.size();
    sources_.push_back(std::move(s));
}

Token Preprocessor::next_from_files()
{
    while (!sources_.empty()) {
        Source& top = sources_.back();
        // Set again before each token, because a directive may just have switched the active
        // state. Skipped text and C headers need not be valid script text.
        top.lexer->set_lenient(!top.script || !active());
        Token t = top.lexer->next();
        if (t.kind == TokenKind::End) {
            if (conditionals_.size() > top.conditional_depth)
                fail(conditionals_.back().pos, "#if without #endif");
            // Copied because pop_back() destroys the Source that owns the path.
            std::string finished = *top.path;
            sources_.pop_back();
            // The built-in constants come in when windows.h ends, and only the first time. They go
            // through define_default-style rules only where a name is still free, so what the
            // headers defined stays.
            if (ascii_iequal(fs::path(finished).filename().string(), "windows.h") && !windows_h_seen_) {
                windows_h_seen_ = true;
                add_builtin_constants(*this);
            }
            if (sources_.empty()) {
                // Kept so that reads past the end go on returning an End token, which lets peek()
                // look further ahead than the input reaches.
                end_ = t;
                return t;
            }
            continue;
        }
        if (t.kind == TokenKind::Directive) {
            // May put another file on top of the stack, so 'top' must not be used after this call.
            directive(t);
            continue;
        }
        // Directives were handled above, even in headers; plain tokens pass only from an active
        // part of a script.
        if (!active() || !sources_.back().script)
            continue;
        return t;
    }
    return end_;
}

Token Preprocessor::next_unexpanded()
{
    // Tokens put back by peek() come before anything new from the files, which keeps the input
    // order.
    if (!raw_pushback_.empty()) {
        Token t = std::move(raw_pushback_.front());
        raw_pushback_.pop_front();
        return t;
    }
    return next_from_files();
}

const Token& Preprocessor::peek(size_t ahead)
{
    // Fills pending_ with expanded tokens until the wanted one exists. A macro with an empty body
    // adds nothing, so one call may read many tokens.
    while (pending_.size() <= ahead) {
        Token t = next_unexpanded();
        auto m = t.kind == TokenKind::Identifier ? macros_.find(t.text) : macros_.end();
        if (m == macros_.end()) {
            pending_.push_back(std::move(t));
            continue;
        }
        std::vector<Token> call;
        call.push_back(t);
        if (m->second.function_like) {
            // Reading on can cross lines and run directives, which may change or remove the macro.
            // That is why m is not used after this point; expand() looks the name up again.
            Token open = next_unexpanded();
            if (!open.is_punct("(")) {
                // The name alone is no call: it stays as it is.
                raw_pushback_.push_front(std::move(open));
                // The token after the name went to raw_pushback_, not to pending_, so it is still
                // expanded in the next round if it names a macro itself.
                pending_.push_back(std::move(t));
                continue;
            }
            call.push_back(open);
            // The opening '(' is already in the call, so depth goes below 0 exactly at its
            // partner. For F((a)) it runs 1, 1, 0, -1.
            for (int depth = 0;;) {
                Token a = next_unexpanded();
                // The End token repeats for ever, so without this check an unclosed call would
                // loop endlessly.
                if (a.kind == TokenKind::End)
                    fail(t.pos, "call of macro '" + t.text + "' has no closing ')'");
                depth += a.is_punct("(") ? 1 : a.is_punct(")") ? -1 : 0;
                call.push_back(std::move(a));
                if (depth < 0)
                    break;
            }
        }
        // The result goes straight to pending_ and is not looked up again, so a macro that names
        // itself does not start expanding anew.
        std::set<std::string> active_macros;
        for (Token& e : expand(call, active_macros, 0))
            pending_.push_back(std::move(e));
    }
    return pending_[ahead];
}

Token Preprocessor::next()
{
    // Makes sure pending_ has a front token before it is taken.
    peek(0);
    Token t = std::move(pending_.front());
    pending_.pop_front();
    return t;
}

std::vector<Token> Preprocessor::substitute(const Macro& m, const std::vector<std::vector<Token>>& args,
                                            const SourcePos& at)
{
    std::vector<Token> out;
    for (const Token& b : m.body) {
        bool replaced = false;
        if (b.kind == TokenKind::Identifier) {
            // Parameters and arguments match by index. The caller has checked that their numbers
            // agree, and an object-like macro has no parameters, so its empty argument list is not
            // touched.
            for (size_t p = 0; p < m.params.size(); ++p) {
                if (m.params[p] == b.text) {
                    // Each token is copied, since a parameter may occur several times in the body.
                    // It takes the position of the use, so later errors point at the call and not
                    // at the #define.
                    for (Token a : args[p]) {
                        a.pos = at;
                        out.push_back(std::move(a));
                    }
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            Token t = b;
            t.pos = at;
            out.push_back(std::move(t));
        }
    }
    return out;
}

std::vector<Token> Preprocessor::expand(const std::vector<Token>& tokens, std::set<std::string>& active_macros,
                                        int depth)
{
    // active_macros already stops cycles; this limit stops long chains and deeply nested
    // arguments. An empty token list has no position to report.
    if (depth > kMaxExpansionDepth)
        fail(tokens.empty() ? SourcePos{} : tokens.front().pos, "macros expand more than " +
                                                                    std::to_string(kMaxExpansionDepth) + " deep");
    std::vector<Token> out;
    for (size_t i = 0; i < tokens.size(); ++i) {
        const Token& t = tokens[i];
        // A name whose own expansion is in progress stays plain. With A defined as B and B as A, A
        // becomes B, then A, and stops there.
        auto m = t.kind == TokenKind::Identifier && !active_macros.count(t.text) ? macros_.find(t.text)
                                                                                : macros_.end();
        if (m == macros_.end()) {
            out.push_back(t);
            continue;
        }
        std::vector<Token> replacement;
        const Macro& macro = m->second;
        if (macro.function_like) {
            size_t close = i + 1;
            std::vector<std::vector<Token>> args;
            // A function-like name without a complete call after it is ordinary text. On success
            // collect_args() moves close from the '(' to the matching ')'.
            if (close >= tokens.size() || !tokens[close].is_punct("(") || !collect_args(tokens, &close, &args)) {
                out.push_back(t);
                continue;
            }
            if (args.size() != macro.params.size())
                fail(t.pos, "macro '" + t.text + "' takes " + std::to_string(macro.params.size()) +
                                " arguments, not " + std::to_string(args.size()));
            // Arguments expand fully before they are put in, as in C.
            for (std::vector<Token>& a : args)
                a = expand(a, active_macros, depth + 1);
            replacement = substitute(macro, args, t.pos);
            // Continues after the closing ')', as the loop adds one more.
            i = close;
        } else {
            replacement = substitute(macro, {}, t.pos);
        }
        std::string name = t.text;
        // Marked only after the arguments were expanded, so the inner call in MAX(MAX(1,2),3)
        // still expands. The mark is removed after the rescan, so a later use beside this one
        // expands too.
        active_macros.insert(name);
        for (Token& e : expand(replacement, active_macros, depth + 1))
            out.push_back(std::move(e));
        active_macros.erase(name);
    }
    return out;
}

// ---------------------------------------------------------------------------
// Directives
// ---------------------------------------------------------------------------

void Preprocessor::directive(const Token& t)
{
    // Scripts are held to stricter rules than headers: an #error or an unknown directive stops a
    // script, while in a header it is passed over.
    const bool script = sources_.back().script;
    std::string text = trim(t.text);
    size_t name_end = 0;
    // The name ends at the first character that cannot belong to it, so "include<a.h>" splits into
    // "include" and "<a.h>" without a blank.
    while (name_end < text.size() && (std::isalnum(static_cast<unsigned char>(text[name_end])) || text[name_end] == '_'))
        ++name_end;
    std::string name = text.substr(0, name_end);
    std::string rest = trim(text.substr(name_end));

    if (name == "if" || name == "ifdef" || name == "ifndef") {
        bool parent = active();
        bool value = false;
        // Inside a skipped part the condition is not evaluated, so an expression that would be an
        // error there does no harm.
        if (parent) {
            if (name == "if") {
                value = eval_condition(tokenize(rest, t.pos), t.pos) != 0;
            } else {
                std::vector<Token> words = tokenize(rest, t.pos);
                if (words.empty() || words[0].kind != TokenKind::Identifier)
                    fail(t.pos, "#" + name + " needs a name");
                // For an undefined name, #ifndef compares false with false and gets true.
                value = is_defined(words[0].text) == (name == "ifdef");
            }
        }
        // Recorded even in a skipped part, so that the matching #endif closes this conditional and
        // not an outer one.
        conditionals_.push_back(Conditional{parent, parent && value, parent && value, false, t.pos});
        return;
    }
    if (name == "elif" || name == "else" || name == "endif") {
        // An included file cannot continue or close a conditional that its includer opened.
        if (conditionals_.size() <= sources_.back().conditional_depth)
            fail(t.pos, "#" + name + " without #if");
        Conditional& c = conditionals_.back();
        if (name == "endif") {
            conditionals_.pop_back();
            return;
        }
        if (c.seen_else)
            fail(t.pos, "#" + name + " after #else");
        if (name == "else") {
            c.seen_else = true;
            c.active = c.parent_active && !c.taken;
        } else {
            // The order matters: once a branch was taken, or when the parent is inactive, the
            // expression is not evaluated at all.
            c.active = c.parent_active && !c.taken && eval_condition(tokenize(rest, t.pos), t.pos) != 0;
        }
        // Stays true once any branch was active. For #if 0, #elif 1, #else it goes false, true,
        // true, so the #else part is skipped.
        c.taken = c.taken || c.active;
        return;
    }
    // Conditionals had to be tracked above in any case; the directives below take effect only in
    // active text.
    if (!active())
        return;
    if (name == "include") {
        do_include(rest, t.pos);
    } else if (name == "define") {
        do_define(rest, t.pos);
    } else if (name == "undef") {
        std::vector<Token> words = tokenize(rest, t.pos);
        if (!words.empty())
            macros_.erase(words[0].text);
    } else if (name == "pragma") {
        if (rest == "once") {
            std::error_code ec;
            once_.insert(fs::weakly_canonical(*sources_.back().path, ec).string());
        }
    } else if (name == "error") {
        if (script)
            fail(t.pos, "#error " + rest);
    } else if (name.empty() || name == "line" || name == "warning" || name == "ident") {
        // nothing to do
    } else if (script) {
        fail(t.pos, "unknown directive '#" + name + "'");
    }
}

void Preprocessor::do_include(const std::string& rest, const SourcePos& pos)
{
    // The first character selects the closing one; anything else gives 0 and leads to the error
    // below.
    char close = rest.empty() ? 0 : rest[0] == '"' ? '"' : rest[0] == '<' ? '>' : 0;
    size_t end = close ? rest.find(close, 1) : std::string::npos;
    if (!close || end == std::string::npos)
        fail(pos, "#include expects \"file\" or <file>");
    // For "a.h" in quotes the closing quote is at index 4, so the three characters from index 1
    // are the name.
    std::string name = rest.substr(1, end - 1);
    bool from_script = sources_.back().script;
    std::string found;
    if (close == '"') {
        found = find_file(name, pos);
    } else {
        SourcePos nowhere;
        found = find_file(name, nowhere);
    }
    if (found.empty()) {
        // The C and C++ library headers that the platform's headers include hold no
        // constants for a script.
        if (close == '>' && !from_script)
            return;
        fail(pos, "cannot open include file '" + name + "'");
    }
    push_file(found, &pos);
}

void Preprocessor::do_define(const std::string& rest, const SourcePos& pos)
{
    size_t i = 0;
    while (i < rest.size() && (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '_'))
        ++i;
    std::string name = rest.substr(0, i);
    // A malformed definition is an error in a script but is ignored in a header.
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0]))) {
        if (sources_.back().script)
            fail(pos, "#define needs a name");
        return;
    }
    Macro m;
    m.pos = pos;
    // Only a '(' directly after the name starts parameters: "A(x) x" is function-like, while "A
    // (1)" is a plain macro whose body is "(1)".
    if (i < rest.size() && rest[i] == '(') {
        m.function_like = true;
        size_t close = rest.find(')', i);
        if (close == std::string::npos) {
            if (sources_.back().script)
                fail(pos, "#define " + name + "( has no closing ')'");
            return;
        }
        for (const Token& p : tokenize(rest.substr(i + 1, close - i - 1), pos)) {
            if (p.kind == TokenKind::Identifier)
                m.params.push_back(p.text);
            else if (p.is_punct("."))
                m.params.emplace_back("__VA_ARGS__");
        }
        i = close + 1;
    }
    // The body is stored unexpanded. Macros named in it are looked up at each use, so they may be
    // defined later than this one.
    m.body = tokenize(rest.substr(i), pos);
    // A second definition of the same name replaces the first without a message.
    macros_[name] = std::move(m);
}

long long Preprocessor::eval_condition(std::vector<Token> tokens, const SourcePos& pos)
{
    // defined NAME and defined(NAME) first, before their names could expand.
    std::vector<Token> resolved;
    for (size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].is(TokenKind::Identifier, "defined")) {
            resolved.push_back(tokens[i]);
            continue;
        }
        bool paren = i + 1 < tokens.size() && tokens[i + 1].is_punct("(");
        // Index of the name itself: one past "defined", or two past it when a '(' stands between.
        size_t n = i + (paren ? 2 : 1);
        if (n >= tokens.size() || tokens[n].kind != TokenKind::Identifier || (paren && (n + 1 >= tokens.size() || !tokens[n + 1].is_punct(")"))))
            fail(pos, "bad use of 'defined' in #if");
        Token v;
        v.kind = TokenKind::Number;
        v.text = is_defined(tokens[n].text) ? "1" : "0";
        v.pos = pos;
        resolved.push_back(v);
        // Moves to the last token used, the ')' or the name; the loop then steps past it.
        i = paren ? n + 1 : n;
    }
    std::set<std::string> active_macros;
    std::vector<Token> expanded = expand(resolved, active_macros, 0);
    // Happens for a bare #if and also when the condition consists only of macros with empty
    // bodies.
    if (expanded.empty())
        fail(pos, "#if needs an expression");
    return ConditionEvaluator(expanded, pos).evaluate();
}

}  // namespace winplat::rc
