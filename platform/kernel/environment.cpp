// The DOS environment that Windows programs see.
//
// Its variables come from [Environment] of winplat.ini when that section has any
// key (an empty value sets nothing, so "PATH=" there means no PATH); else from the SET and PATH lines of C:'s AUTOEXEC.BAT; else there are none.
// The host's own environment is never handed over: its PATH names no drives.
//
// AUTOEXEC.BAT is read as COMMAND.COM would run its plain lines: "SET NAME=value"
// sets (an empty value removes), "PATH x", "PATH=x" and "PATH;" set or clear PATH
// (which DOS stores in upper case), %NAME% is replaced by the variable's value so
// far and %% by a percent sign, a leading @ is dropped, and every other line is
// passed over. Names are upper case. Only the first 64 KiB are read; a file with
// a NUL or other control bytes (besides tab, CR, LF and the end-of-file mark ^Z,
// where reading stops) is no batch file and gives nothing.
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include <windows.h>

#include "kernel/dos_internal.h"
#include "kernel/dos_paths.h"
#include "kernel/kernel_internal.h"
#include "kernel/windirs.h"

namespace winplat::kernel {
namespace {

constexpr size_t kBatchLimit = 64 * 1024;
constexpr int kDriveC = 2;

using Variables = std::vector<std::pair<std::string, std::string>>;

// The block handed out by GetDOSEnvironment; empty until first asked for.
std::vector<char> environment_block;

std::string upper(std::string s)
{
    AnsiUpper(s.data());
    return s;
}

Variables::iterator find_variable(Variables& vars, const std::string& name)
{
    for (auto it = vars.begin(); it != vars.end(); ++it)
        if (it->first == name)
            return it;
    return vars.end();
}

void set_variable(Variables& vars, const std::string& name, const std::string& value)
{
    auto it = find_variable(vars, name);
    if (value.empty()) {
        if (it != vars.end())
            vars.erase(it);
    } else if (it != vars.end()) {
        it->second = value;
    } else {
        vars.emplace_back(name, value);
    }
}

// [Environment] of winplat.ini, in the order of its keys; false when the section
// has no keys (a key with an empty value counts: it sets nothing).
bool settings_variables(Variables& vars)
{
    bool any_key = false;
    std::string ini = platform_ini_path();
    std::vector<char> keys(32 * 1024);
    DWORD n = GetPrivateProfileStringA("Environment", nullptr, "", keys.data(), DWORD(keys.size()), ini.c_str());
    for (size_t i = 0; i < n && i < keys.size() && keys[i];) {
        std::string key(&keys[i]);
        i += key.size() + 1;
        any_key = true;
        char value[1024];
        GetPrivateProfileStringA("Environment", key.c_str(), "", value, sizeof value, ini.c_str());
        std::string name = upper(trim(key));
        if (!name.empty())
            set_variable(vars, name, value);
    }
    return any_key;
}

// Replaces %NAME% with the variable's value, %% with %, and a batch parameter
// %0..%9 (there are none) with nothing.
std::string expand(const std::string& line, Variables& vars)
{
    std::string out;
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '%') {
            out += line[i];
            continue;
        }
        if (i + 1 < line.size() && line[i + 1] == '%') {
            out += '%';
            ++i;
        } else if (i + 1 < line.size() && line[i + 1] >= '0' && line[i + 1] <= '9') {
            ++i;
        } else {
            size_t end = line.find('%', i + 1);
            if (end == std::string::npos)
                break;  // a lone % and what follows it are dropped, as DOS does
            auto it = find_variable(vars, upper(line.substr(i + 1, end - i - 1)));
            if (it != vars.end())
                out += it->second;
            i = end;
        }
    }
    return out;
}

bool starts_with_word(const std::string& line, const char* word)
{
    size_t n = std::strlen(word);
    return line.size() >= n && upper(line.substr(0, n)) == word;
}

void run_batch_line(std::string line, Variables& vars)
{
    line = trim(line, " \t");
    while (!line.empty() && line[0] == '@')
        line = trim(line.substr(1));
    if (starts_with_word(line, "SET") && line.size() > 3 && (line[3] == ' ' || line[3] == '\t')) {
        std::string rest = expand(trim(line.substr(4)), vars);
        size_t eq = rest.find('=');
        if (eq == std::string::npos || eq == 0)
            return;
        std::string name = upper(trim(rest.substr(0, eq)));
        if (!name.empty())
            set_variable(vars, name, rest.substr(eq + 1));
        return;
    }
    if (starts_with_word(line, "PATH") && line.size() > 4) {
        char sep = line[4];
        if (sep != ' ' && sep != '\t' && sep != '=' && sep != ';')
            return;  // PATHFOO is some other command
        std::string value = trim(line.substr(sep == ';' ? 4 : 5));
        if (sep != '=' && !value.empty() && value[0] == '=')
            value = trim(value.substr(1));
        value = upper(expand(value, vars));
        set_variable(vars, "PATH", value == ";" ? std::string() : value);
    }
}

// The variables that C:'s AUTOEXEC.BAT sets.
Variables batch_variables()
{
    Variables vars;
    std::string host;
    if (!drive_mapped(kDriveC) || resolve_dos_path("C:\\AUTOEXEC.BAT", true, &host) != 0)
        return vars;
    std::string text;
    if (!dos_read_host_file(host, kBatchLimit, &text))
        return vars;
    if (size_t eof = text.find('\x1A'); eof != std::string::npos)
        text.resize(eof);
    for (unsigned char c : text)
        if (c < 0x20 && c != '\t' && c != '\r' && c != '\n')
            return vars;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = text.size();
        run_batch_line(text.substr(start, end - start), vars);
        start = end + 1;
    }
    return vars;
}

const std::vector<char>& block()
{
    if (environment_block.empty()) {
        Variables vars;
        if (!settings_variables(vars))
            vars = batch_variables();
        for (const auto& [name, value] : vars) {
            std::string entry = name + "=" + value;
            environment_block.insert(environment_block.end(), entry.begin(), entry.end());
            environment_block.push_back('\0');
        }
        environment_block.push_back('\0');
    }
    return environment_block;
}

}  // namespace

void environment_reset() { environment_block.clear(); }

}  // namespace winplat::kernel

LPSTR WINAPI GetDOSEnvironment(void)
{
    return const_cast<char*>(winplat::kernel::block().data());
}

DWORD WINAPI GetEnvironmentVariableA(LPCSTR lpName, LPSTR lpBuffer, DWORD nSize)
{
    if (!lpName || !*lpName)
        return 0;
    size_t name_length = std::strlen(lpName);
    for (const char* entry = winplat::kernel::block().data(); *entry; entry += std::strlen(entry) + 1) {
        const char* eq = std::strchr(entry, '=');
        if (!eq || size_t(eq - entry) != name_length)
            continue;
        std::string name(entry, name_length);
        if (lstrcmpiA(name.c_str(), lpName) != 0)
            continue;
        const char* value = eq + 1;
        size_t n = std::strlen(value);
        if (!lpBuffer || nSize <= n)
            return DWORD(n + 1);
        std::memcpy(lpBuffer, value, n + 1);
        return DWORD(n);
    }
    return 0;
}
