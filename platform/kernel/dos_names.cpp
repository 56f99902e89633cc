// 8.3 names and short aliases.
#include "kernel/dos_names.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <unordered_map>
#include <set>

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

namespace {

// Which bytes may stand in an 8.3 name: letters, digits and a few signs.
struct NameChars {
    bool valid[256] = {};
    constexpr NameChars()
    {
        for (int c = 0; c < 256; ++c)
            valid[c] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        for (const char* p = "!#$%&'()-@^_`{}~"; *p; ++p)
            valid[static_cast<unsigned char>(*p)] = true;
    }
};

constexpr NameChars kNameChars;

}  // namespace

bool dos_name_char(unsigned char c) { return kNameChars.valid[c]; }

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

    // Valid names, sorted by their upper-case form and then by host name: the
    // first of equal forms keeps it, the others need aliases.
    struct Valid {
        DosNameKey key;
        size_t index;
    };
    std::vector<Valid> valid;
    valid.reserve(hosts.size());
    std::vector<size_t> need_alias;
    for (size_t i = 0; i < hosts.size(); ++i) {
        std::string& name = (*names)[i];
        if (dos_short_form(hosts[i], &name))
            valid.push_back({dos_name_key(name), i});
        else
            need_alias.push_back(i);
    }
    std::sort(valid.begin(), valid.end(), [&](const Valid& a, const Valid& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return hosts[a.index] < hosts[b.index];
    });
    std::vector<DosNameKey> taken;
    taken.reserve(valid.size());
    for (size_t k = 0; k < valid.size(); ++k) {
        if (k > 0 && valid[k].key == valid[k - 1].key) {
            (*names)[valid[k].index].clear();
            need_alias.push_back(valid[k].index);
        } else {
            taken.push_back(valid[k].key);
        }
    }
    if (need_alias.empty())
        return;

    // Then aliases, in byte order of host names, each with the smallest free number.
    std::sort(need_alias.begin(), need_alias.end(), [&](size_t a, size_t b) { return hosts[a] < hosts[b]; });
    std::set<DosNameKey> aliases;
    auto is_taken = [&](const DosNameKey& k) {
        return std::binary_search(taken.begin(), taken.end(), k) || aliases.count(k) != 0;
    };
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
        unsigned& n = next_number[base + "." + ext];
        if (n == 0)
            n = 1;
        for (; n <= 999999; ++n) {
            std::string tail = "~" + std::to_string(n);
            std::string alias = base.substr(0, 8 - tail.size()) + tail;
            if (!ext.empty())
                alias += "." + ext;
            DosNameKey key = dos_name_key(alias);
            if (!is_taken(key)) {
                aliases.insert(key);
                (*names)[i] = std::move(alias);
                ++n;
                break;
            }
        }
    }
}

DosNameKey dos_name_key(std::string_view name83)
{
    unsigned char b[16] = {};
    std::memcpy(b, name83.data(), std::min<size_t>(name83.size(), 13));
    DosNameKey k{0, 0};
    for (int i = 0; i < 8; ++i) {
        k.hi = k.hi << 8 | b[i];
        k.lo = k.lo << 8 | b[8 + i];
    }
    return k;
}

}  // namespace winplat::kernel
