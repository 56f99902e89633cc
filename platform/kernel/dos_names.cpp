// 8.3 names and short aliases.
#include "kernel/dos_names.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <unordered_set>

namespace winplat::kernel {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits a name at its only dot; false when it has more than one, or when the
// base or the extension is too long or the base is empty.
bool split_83(std::string_view name, std::string_view* base, std::string_view* ext)
{
    size_t dot = name.find('.');
    *base = name.substr(0, dot);
    *ext = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (dot != std::string_view::npos && (ext->empty() || ext->find('.') != std::string_view::npos))
        return false;
    return !base->empty() && base->size() <= 8 && ext->size() <= 3;
}

// Characters of an alias taken from a host name: letters upper-cased, other
// valid characters kept, one '_' for each invalid one (a multi-byte UTF-8
// sequence counts as one); blanks and dots are dropped.
std::string alias_letters(std::string_view part, size_t limit)
{
    std::string out;
    for (size_t i = 0; i < part.size() && out.size() < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (c == ' ' || c == '.')
            continue;
        if ((c & 0xC0) == 0x80)  // continuation byte of a UTF-8 sequence
            continue;
        out += dos_name_char(c) ? upper(static_cast<char>(c)) : '_';
    }
    return out;
}

}  // namespace

bool dos_name_char(unsigned char c)
{
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
        return true;
    return c != 0 && std::strchr("!#$%&'()-@^_`{}~", c) != nullptr;
}

bool dos_short_form(std::string_view host, std::string* out)
{
    std::string_view base, ext;
    if (!split_83(host, &base, &ext))
        return false;
    for (char c : host)
        if (c != '.' && !dos_name_char(static_cast<unsigned char>(c)))
            return false;
    out->resize(host.size());
    std::transform(host.begin(), host.end(), out->begin(), upper);
    return true;
}

bool dos_parse_name(std::string_view name, std::string* out) { return dos_short_form(name, out); }

bool dos_parse_pattern(std::string_view pattern, FcbName* out)
{
    if (pattern == "." || pattern == "..") {
        *out = dos_fcb_form(pattern);
        return true;
    }
    size_t dot = pattern.find('.');
    std::string_view base = pattern.substr(0, dot);
    std::string_view ext = dot == std::string_view::npos ? std::string_view() : pattern.substr(dot + 1);
    if (ext.find('.') != std::string_view::npos || base.empty())
        return false;
    auto fill = [](std::string_view part, char* field, size_t width) {
        size_t n = 0;
        for (char c : part) {
            if (c == '*') {
                while (n < width)
                    field[n++] = '?';
                return true;  // what follows '*' in its field does not count
            }
            if (n == width)
                return false;  // longer than 8.3
            if (c != '?' && !dos_name_char(static_cast<unsigned char>(c)))
                return false;
            field[n++] = upper(c);
        }
        while (n < width)
            field[n++] = ' ';
        return true;
    };
    return fill(base, out->c, 8) && fill(ext, out->c + 8, 3);
}

FcbName dos_fcb_form(std::string_view name)
{
    FcbName f;
    std::memset(f.c, ' ', sizeof f.c);
    if (name == "." || name == "..") {
        std::memcpy(f.c, name.data(), name.size());
        return f;
    }
    size_t dot = name.find('.');
    std::string_view base = name.substr(0, std::min(dot, name.size()));
    std::memcpy(f.c, base.data(), std::min<size_t>(base.size(), 8));
    if (dot != std::string_view::npos) {
        std::string_view ext = name.substr(dot + 1);
        std::memcpy(f.c + 8, ext.data(), std::min<size_t>(ext.size(), 3));
    }
    return f;
}

bool dos_fcb_match(const FcbName& pattern, const FcbName& name)
{
    for (int i = 0; i < 11; ++i)
        if (pattern.c[i] != '?' && pattern.c[i] != name.c[i])
            return false;
    return true;
}

void dos_assign_names(const std::vector<std::string_view>& hosts, std::vector<std::string>* names)
{
    names->assign(hosts.size(), std::string());
    std::vector<size_t> order(hosts.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });

    // Valid names first; the earliest host name claims each upper-case form.
    std::vector<size_t> need_alias;
    std::unordered_set<std::string> taken;
    taken.reserve(hosts.size() * 2);
    for (size_t i : order) {
        std::string name;
        if (dos_short_form(hosts[i], &name) && taken.insert(name).second)
            (*names)[i] = std::move(name);
        else
            need_alias.push_back(i);
    }

    // Then aliases, in host byte order, each with the smallest free number.
    std::unordered_map<std::string, unsigned> next_number;
    for (size_t i : need_alias) {
        std::string_view host = hosts[i];
        size_t start = host.find_first_not_of(". ");
        std::string_view body = start == std::string_view::npos ? std::string_view() : host.substr(start);
        size_t dot = body.rfind('.');
        std::string base = alias_letters(body.substr(0, dot), 8);
        std::string ext = dot == std::string_view::npos ? std::string() : alias_letters(body.substr(dot + 1), 3);
        if (base.empty())
            base = "_";
        std::string key = base + "." + ext;
        unsigned& n = next_number[key];
        if (n == 0)
            n = 1;
        for (; n <= 999999; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, 8 - tail.size()) + tail;
            if (!ext.empty())
                alias += "." + ext;
            if (taken.insert(alias).second) {
                (*names)[i] = std::move(alias);
                ++n;
                break;
            }
        }
    }
}

}  // namespace winplat::kernel
