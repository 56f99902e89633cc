// 8.3 names and short aliases.
#include "kernel/dos_names.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <unordered_map>
#include <set>

namespace winplat::kernel {

namespace {

constexpr char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// Characters of an alias taken from a host name: letters upper-cased, other
// valid characters kept, one '_' for each invalid one (a multi-byte UTF-8
// sequence counts as one); blanks and dots are dropped.
std::string alias_letters(std::string_view part, size_t limit)
{
    std::string out;
    // The limit counts characters written, not bytes read, so skipped blanks, dots and
    // continuation bytes use up none of it.
    for (size_t i = 0; i < part.size() && out.size() < limit; ++i) {
        unsigned char c = static_cast<unsigned char>(part[i]);
        if (c == ' ' || c == '.')
            continue;
        if ((c & 0xC0) == 0x80)  // continuation byte of a UTF-8 sequence
            continue;
        // The lead byte of a UTF-8 sequence is no valid name character and gives the '_'; its
        // continuation bytes were skipped above. The two bytes C3 A9 thus become a single '_'.
        out += dos_name_char(c) ? upper(static_cast<char>(c)) : '_';
    }
    return out;
}

// Which bytes may stand in an 8.3 name (letters, digits and a few signs), each
// with the upper-case form it takes there; the dot between base and extension
// stands for itself; 0 for every other byte.
struct NameChars {
    char form[256] = {};
    constexpr NameChars()
    {
        for (int c = 0; c < 256; ++c)
            if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))
                form[c] = upper(static_cast<char>(c));
        for (const char* p = "!#$%&'()-@^_`{}~."; *p; ++p)
            form[static_cast<unsigned char>(*p)] = *p;
    }
};

constexpr NameChars kNameChars;

// Words of eight bytes, byte i of a buffer in bits 8i..8i+7 of its word: a
// name's bytes are tested eight at a time.
uint64_t little_endian_at(const char* p)
{
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    return v;
}

void put_little_endian(char* p, uint64_t v)
{
    if constexpr (std::endian::native == std::endian::big)
        v = __builtin_bswap64(v);
    std::memcpy(p, &v, sizeof v);
}

// Eight bytes read as a big-endian number, so that numbers compare as the bytes do.
uint64_t big_endian_at(const char* p) { return __builtin_bswap64(little_endian_at(p)); }

constexpr uint64_t kLowBits = 0x7F7F7F7F7F7F7F7F;
constexpr uint64_t kDots = 0x2E2E2E2E2E2E2E2E;
constexpr uint64_t kBlanks = 0x2020202020202020;

// The high bit of every byte of w that is zero, and no other bit.
uint64_t zero_bytes(uint64_t w) { return ~(((w & kLowBits) + kLowBits) | w | kLowBits); }

// Where the first byte that zero_bytes marked in the two words lies, or none.
size_t first_marked(const uint64_t (&marks)[2], size_t none)
{
    if (marks[0])
        return static_cast<size_t>(std::countr_zero(marks[0])) / 8;
    return marks[1] ? 8 + static_cast<size_t>(std::countr_zero(marks[1])) / 8 : none;
}

// Checks that host is a valid 8.3 name (1-8 characters, optionally a dot and
// 1-3 more), writing its upper-case form into upper (which the caller has
// zeroed) and its 11-character form into *fcb. Every byte goes through the
// table, which leaves a byte no name holds as 0; then the length up to the
// first 0 and the dots are found in the two words.
bool scan_83(std::string_view host, char (&upper)[16], FcbName* fcb)
{
    size_t n = host.size();
    if (n == 0 || n > 12)
        return false;
    for (size_t i = 0; i < n; ++i)
        upper[i] = kNameChars.form[static_cast<unsigned char>(host[i])];
    const uint64_t w[2] = {little_endian_at(upper), little_endian_at(upper + 8)};
    const uint64_t zeros[2] = {zero_bytes(w[0]), zero_bytes(w[1])};
    if (first_marked(zeros, 16) != n)
        return false;
    const uint64_t dots[2] = {zero_bytes(w[0] ^ kDots), zero_bytes(w[1] ^ kDots)};
    // A second dot is a mark left after the first one is cleared.
    bool dotted = (dots[0] | dots[1]) != 0;
    uint64_t second = dots[0] ? (dots[0] & (dots[0] - 1)) | dots[1] : dots[1] & (dots[1] - 1);
    size_t dot = first_marked(dots, n);
    size_t ext = dotted ? n - dot - 1 : 0;
    if (second != 0 || dot == 0 || dot > 8 || (dotted && (ext == 0 || ext > 3)))
        return false;
    // The base's bytes with blanks after them; then the extension's, which
    // the zeros after the name end.
    uint64_t keep = dot == 8 ? ~uint64_t{0} : (uint64_t{1} << (8 * dot)) - 1;
    put_little_endian(fcb->c, (w[0] & keep) | (kBlanks & ~keep));
    for (size_t i = 0; i < 3; ++i) {
        char c = upper[dot + 1 + i];
        fcb->c[8 + i] = c ? c : ' ';
    }
    return true;
}

// The key of a name's first 16 bytes, zero-padded.
DosNameKey key_of(const char (&b)[16]) { return {big_endian_at(b), big_endian_at(b + 8)}; }

}  // namespace

bool dos_name_char(unsigned char c) { return kNameChars.form[c] != 0 && c != '.'; }

bool dos_short_form(std::string_view host, std::string* out)
{
    char b[16] = {};
    FcbName fcb;
    if (!scan_83(host, b, &fcb))
        return false;
    out->assign(b, host.size());
    return true;
}

bool dos_short_name(std::string_view host, DosShortName* out)
{
    char b[16] = {};
    if (!scan_83(host, b, &out->fcb))
        return false;
    std::memcpy(out->name, b, sizeof out->name);
    out->key = key_of(b);
    return true;
}

DosShortName dos_short_name_of(std::string_view name83)
{
    DosShortName s;
    std::memset(s.name, 0, sizeof s.name);
    std::memcpy(s.name, name83.data(), std::min(name83.size(), sizeof s.name - 1));
    s.fcb = dos_fcb_form(name83);
    s.key = dos_name_key(name83);
    return s;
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

// Copies the letters as they are, without upper-casing or checking, so a caller who wants a match
// must pass the upper-case form. Parts that are too long are cut to 8 and 3 characters.
FcbName dos_fcb_form(std::string_view name)
{
    FcbName f;
    std::memset(f.c, ' ', sizeof f.c);
    // Split at its first dot, "." would have an empty base and come out as eleven blanks, so both
    // dot entries are copied whole.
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

void dos_name_directory(const std::vector<std::string_view>& hosts, std::vector<DosShortName>* names,
                        std::vector<uint32_t>* order)
{
    names->resize(hosts.size());
    order->clear();

    // Valid names, sorted by their key and then by host name: the first of
    // equal forms keeps it, the others need aliases. Where every name is a
    // distinct valid one, as in most directories, this is the listing's order.
    struct Valid {
        DosNameKey key;
        uint32_t index;
    };
    std::vector<Valid> valid;
    valid.reserve(hosts.size());
    std::vector<uint32_t> need_alias;
    for (uint32_t i = 0; i < hosts.size(); ++i) {
        DosShortName& name = (*names)[i];
        if (dos_short_name(hosts[i], &name)) {
            valid.push_back({name.key, i});
        } else {
            name.name[0] = '\0';
            need_alias.push_back(i);
        }
    }
    std::sort(valid.begin(), valid.end(), [&](const Valid& a, const Valid& b) {
        if (a.key != b.key)
            return a.key < b.key;
        return hosts[a.index] < hosts[b.index];
    });
    order->reserve(hosts.size());
    for (size_t k = 0; k < valid.size(); ++k) {
        if (k > 0 && valid[k].key == valid[k - 1].key) {
            (*names)[valid[k].index].name[0] = '\0';
            need_alias.push_back(valid[k].index);
        } else {
            order->push_back(valid[k].index);
        }
    }
    if (need_alias.empty())
        return;

    // Then aliases, in byte order of host names, each with the smallest free
    // number: one that neither a kept name (order so far, sorted by key) nor
    // an earlier alias has.
    std::sort(need_alias.begin(), need_alias.end(), [&](uint32_t a, uint32_t b) { return hosts[a] < hosts[b]; });
    const size_t kept = order->size();
    std::set<DosNameKey> aliases;
    auto is_taken = [&](const DosNameKey& k) {
        auto last = order->begin() + static_cast<std::ptrdiff_t>(kept);
        auto it = std::lower_bound(order->begin(), last, k,
                                   [&](uint32_t i, const DosNameKey& key) { return (*names)[i].key < key; });
        return (it != last && (*names)[*it].key == k) || aliases.count(k) != 0;
    };
    std::unordered_map<std::string, unsigned> next_number;
    for (uint32_t i : need_alias) {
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
                (*names)[i] = dos_short_name_of(alias);
                order->push_back(i);
                ++n;
                break;
            }
        }
    }
    std::sort(order->begin(), order->end(),
              [&](uint32_t a, uint32_t b) { return (*names)[a].key < (*names)[b].key; });
}

void dos_assign_names(const std::vector<std::string_view>& hosts, std::vector<std::string>* names)
{
    std::vector<DosShortName> forms;
    std::vector<uint32_t> order;
    dos_name_directory(hosts, &forms, &order);
    names->clear();
    names->reserve(forms.size());
    for (const DosShortName& f : forms)
        names->emplace_back(f.name);
}

DosNameKey dos_name_key(std::string_view name83)
{
    char b[16] = {};
    std::memcpy(b, name83.data(), std::min<size_t>(name83.size(), 13));
    return key_of(b);
}

}  // namespace winplat::kernel
