// String calls of the kernel for the ANSI code page 1252: collation (lstrcmp,
// lstrcmpi), copying, case conversion, MulDiv and the debugger output.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include <windows.h>

namespace winplat::kernel {
namespace {

// ===========================================================================
// Case conversion
// ===========================================================================

struct CaseTables {
    std::array<unsigned char, 256> upper{};
    std::array<unsigned char, 256> lower{};
};

constexpr CaseTables make_case_tables()
{
    CaseTables t;
    for (int c = 0; c < 256; ++c) {
        t.upper[c] = static_cast<unsigned char>(c);
        t.lower[c] = static_cast<unsigned char>(c);
    }
    auto pair = [&t](int lo, int up) {
        t.upper[lo] = static_cast<unsigned char>(up);
        t.lower[up] = static_cast<unsigned char>(lo);
    };
    for (int c = 'a'; c <= 'z'; ++c)
        pair(c, c - 0x20);
    // Latin-1 letters: 0xE0..0xFE are the lower-case forms of 0xC0..0xDE, except
    // the division and multiplication signs. 0xDF (sharp s) has no upper case.
    for (int c = 0xE0; c <= 0xFE; ++c)
        if (c != 0xF7)
            pair(c, c - 0x20);
    pair(0x9A, 0x8A);  // s caron
    pair(0x9C, 0x8C);  // oe
    pair(0x9E, 0x8E);  // z caron
    pair(0xFF, 0x9F);  // y diaeresis
    return t;
}

constexpr CaseTables kCase = make_case_tables();

// ===========================================================================
// Collation
// ===========================================================================
//
// lstrcmp is a word sort, as on Windows: strings compare first by their
// characters' primary weights (all punctuation and symbols, then digits, then
// letters; accented letters weigh as their base letter, ligatures as two
// letters), then by accents, then by case (lower case first), then by the
// hyphens and apostrophes, which the first three levels pass over, and, last,
// byte by byte, so that only equal strings compare equal.

enum Group : uint8_t { kIgnorable = 0, kSymbol = 1, kDigit = 2, kLetter = 3 };

// Accent weights, in the order in which accented forms follow the plain letter.
enum Accent : uint8_t {
    kNone = 0,
    kGrave,
    kAcute,
    kCircumflex,
    kTilde,
    kDiaeresis,
    kRing,
    kCedilla,
    kStroke,
    kCaron,
    kHook,
    kOrdinal,
    kLigature,
    kSuperscript,
    kVariant,
};

struct Element {
    uint16_t primary = 0;  // group << 8 | rank within the group; 0 for none
    uint8_t accent = 0;
    uint8_t upper = 0;  // 1 for an upper-case letter
};

// A byte weighs as one element, or two for a ligature; ignorable bytes have none.
struct Weight {
    Group group = kIgnorable;
    Element first;
    Element second;  // primary 0 when the byte is one element
};

// Symbols and punctuation in collating order; anything not listed here, in the
// digits or in the letters is a control character or an unassigned code and
// sorts before all of them, in byte order.
constexpr unsigned char kSymbolOrder[] = {
    ' ', 0xA0, '!', '"', '#', '$', '%', '&', '(', ')', '*', ',', '.', '/', ':', ';', '?', '@', '[', '\\', ']',
    '^', '_', '`', '{', '|', '}', '~',
    0xA1, 0xA6, 0xA8, 0xAF, 0xB4, 0xB8, 0xBF, 0x88, 0x98,                    // Latin-1 marks
    0x91, 0x92, 0x82, 0x93, 0x94, 0x84, 0x8B, 0x9B, 0x86, 0x87, 0x95, 0x85,  // quotes, daggers
    0x89, 0x96, 0x97,                                                        // per mille, dashes
    0xA9, 0xAE, 0xB6, 0xA7, 0xB0, 0xB7, 0xAC, 0x99,                          // signs
    '+', 0xB1, '<', '=', '>', 0xAB, 0xBB, 0xD7, 0xF7,                        // mathematical signs
    0x80, 0xA2, 0xA3, 0xA4, 0xA5,                                            // currency
    0xBC, 0xBD, 0xBE,                                                        // fractions
};

struct Collation {
    std::array<Weight, 256> weights{};
};

constexpr Element letter(char base, Accent accent, bool upper)
{
    return Element{static_cast<uint16_t>(kLetter << 8 | (base - 'a' + 1)), accent, static_cast<uint8_t>(upper)};
}

constexpr Collation make_collation()
{
    Collation c;
    auto set_letter = [&c](int byte, char base, Accent accent) {
        bool upper = kCase.lower[byte] != byte;
        c.weights[byte] = Weight{kLetter, letter(base, accent, upper), {}};
    };
    auto set_ligature = [&c](int byte, char a, char b, bool upper) {
        c.weights[byte] = Weight{kLetter, letter(a, kLigature, upper), letter(b, kLigature, upper)};
    };

    // Control characters and unassigned codes weigh least of all symbols (rank 0)
    // and are told apart by the last, byte-wise level; then the symbol table.
    for (int b = 1; b < 256; ++b)
        c.weights[b] = Weight{kSymbol, Element{static_cast<uint16_t>(kSymbol << 8), 0, 0}, {}};
    uint16_t rank = 1;
    for (unsigned char s : kSymbolOrder)
        c.weights[s].first.primary = static_cast<uint16_t>(kSymbol << 8 | rank++);
    c.weights[0xA0].first = c.weights[' '].first;  // no-break space weighs as a space
    c.weights[0xA0].first.accent = kVariant;

    for (int d = 0; d <= 9; ++d)
        c.weights['0' + d] = Weight{kDigit, Element{static_cast<uint16_t>(kDigit << 8 | d), 0, 0}, {}};
    c.weights[0xB9] = Weight{kDigit, Element{kDigit << 8 | 1, kSuperscript, 0}, {}};
    c.weights[0xB2] = Weight{kDigit, Element{kDigit << 8 | 2, kSuperscript, 0}, {}};
    c.weights[0xB3] = Weight{kDigit, Element{kDigit << 8 | 3, kSuperscript, 0}, {}};

    for (int b = 'a'; b <= 'z'; ++b) {
        set_letter(b, static_cast<char>(b), kNone);
        set_letter(b - 0x20, static_cast<char>(b), kNone);
    }
    // Latin-1 letters by base letter; the upper-case forms are 0x20 below.
    struct Accented {
        int lower;
        char base;
        Accent accent;
    };
    constexpr Accented latin1[] = {
        {0xE0, 'a', kGrave},     {0xE1, 'a', kAcute},     {0xE2, 'a', kCircumflex}, {0xE3, 'a', kTilde},
        {0xE4, 'a', kDiaeresis}, {0xE5, 'a', kRing},      {0xE7, 'c', kCedilla},    {0xE8, 'e', kGrave},
        {0xE9, 'e', kAcute},     {0xEA, 'e', kCircumflex}, {0xEB, 'e', kDiaeresis}, {0xEC, 'i', kGrave},
        {0xED, 'i', kAcute},     {0xEE, 'i', kCircumflex}, {0xEF, 'i', kDiaeresis}, {0xF0, 'd', kStroke},
        {0xF1, 'n', kTilde},     {0xF2, 'o', kGrave},     {0xF3, 'o', kAcute},      {0xF4, 'o', kCircumflex},
        {0xF5, 'o', kTilde},     {0xF6, 'o', kDiaeresis}, {0xF8, 'o', kStroke},     {0xF9, 'u', kGrave},
        {0xFA, 'u', kAcute},     {0xFB, 'u', kCircumflex}, {0xFC, 'u', kDiaeresis}, {0xFD, 'y', kAcute},
    };
    for (const Accented& a : latin1) {
        set_letter(a.lower, a.base, a.accent);
        set_letter(a.lower - 0x20, a.base, a.accent);
    }
    set_letter(0x9A, 's', kCaron);
    set_letter(0x8A, 's', kCaron);
    set_letter(0x9E, 'z', kCaron);
    set_letter(0x8E, 'z', kCaron);
    set_letter(0xFF, 'y', kDiaeresis);
    set_letter(0x9F, 'y', kDiaeresis);
    set_letter(0x83, 'f', kHook);
    set_letter(0xAA, 'a', kOrdinal);
    set_letter(0xBA, 'o', kOrdinal);
    set_ligature(0xE6, 'a', 'e', false);
    set_ligature(0xC6, 'a', 'e', true);
    set_ligature(0x9C, 'o', 'e', false);
    set_ligature(0x8C, 'o', 'e', true);
    set_ligature(0xDF, 's', 's', false);
    // Thorn and micro sign follow z.
    c.weights[0xFE] = Weight{kLetter, Element{kLetter << 8 | 27, 0, 0}, {}};
    c.weights[0xDE] = Weight{kLetter, Element{kLetter << 8 | 27, 0, 1}, {}};
    c.weights[0xB5] = Weight{kLetter, Element{kLetter << 8 | 28, 0, 0}, {}};

    // Word sort: hyphens and apostrophes count only after case.
    for (int b : {int{'-'}, int{'\''}, 0xAD})
        c.weights[b] = Weight{kIgnorable, {}, {}};
    return c;
}

constexpr Collation kCollation = make_collation();

// Walks the collation elements of a string, passing over ignorable bytes.
class ElementReader {
public:
    explicit ElementReader(const unsigned char* s) : s_(s) {}

    // Next element, or one with primary 0 at the end of the string.
    Element next()
    {
        if (pending_.primary != 0) {
            Element e = pending_;
            pending_ = {};
            return e;
        }
        while (*s_) {
            const Weight& w = kCollation.weights[*s_++];
            if (w.group == kIgnorable)
                continue;
            pending_ = w.second;
            return w.first;
        }
        return Element{};
    }

private:
    const unsigned char* s_;
    Element pending_;
};

enum class Level { kPrimary, kAccent, kCase };

int compare_level(const unsigned char* a, const unsigned char* b, Level level)
{
    ElementReader ra(a), rb(b);
    for (;;) {
        Element ea = ra.next(), eb = rb.next();
        if (ea.primary == 0 || eb.primary == 0) {
            if (level != Level::kPrimary)
                return 0;  // the lengths were settled at the primary level
            return (ea.primary != 0) - (eb.primary != 0);
        }
        int d = 0;
        switch (level) {
        case Level::kPrimary:
            d = int(ea.primary) - int(eb.primary);
            break;
        case Level::kAccent:
            d = int(ea.accent) - int(eb.accent);
            break;
        case Level::kCase:
            d = int(ea.upper) - int(eb.upper);
            break;
        }
        if (d != 0)
            return d;
    }
}

// Hyphens and apostrophes, taken in order: a string that has run out of them
// first, then the one whose next one stands earlier in the string, then by byte.
int compare_ignorables(const unsigned char* a, const unsigned char* b)
{
    const unsigned char* start_a = a;
    const unsigned char* start_b = b;
    for (;;) {
        while (*a && kCollation.weights[*a].group != kIgnorable)
            ++a;
        while (*b && kCollation.weights[*b].group != kIgnorable)
            ++b;
        if (!*a || !*b)
            return (*a != 0) - (*b != 0);
        ptrdiff_t pa = a - start_a, pb = b - start_b;
        if (pa != pb)
            return pa < pb ? -1 : 1;
        if (*a != *b)
            return int(*a) - int(*b);
        ++a;
        ++b;
    }
}

enum class CaseRule { kSensitive, kInsensitive };

int collate(LPCSTR s1, LPCSTR s2, CaseRule rule)
{
    auto a = reinterpret_cast<const unsigned char*>(s1 ? s1 : "");
    auto b = reinterpret_cast<const unsigned char*>(s2 ? s2 : "");
    // A start the strings share weighs the same on every level and puts their
    // hyphens and apostrophes at the same places, so the comparison starts where
    // they first differ; there, two bytes of different primary weight (or one
    // string's end against a byte that weighs) decide it.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    if (*a == *b)
        return 0;
    const Weight& wa = kCollation.weights[*a];
    const Weight& wb = kCollation.weights[*b];
    if ((*a == 0 || wa.group != kIgnorable) && (*b == 0 || wb.group != kIgnorable)) {
        int pa = *a ? wa.first.primary : 0, pb = *b ? wb.first.primary : 0;
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    int d = compare_level(a, b, Level::kPrimary);
    if (d == 0)
        d = compare_level(a, b, Level::kAccent);
    if (d == 0 && rule == CaseRule::kSensitive)
        d = compare_level(a, b, Level::kCase);
    if (d == 0)
        d = compare_ignorables(a, b);
    for (; d == 0; ++a, ++b) {
        unsigned ca = *a, cb = *b;
        if (rule == CaseRule::kInsensitive) {
            ca = kCase.lower[ca];
            cb = kCase.lower[cb];
        }
        if (ca != cb)
            d = int(ca) - int(cb);
        else if (ca == 0)
            break;
    }
    return (d > 0) - (d < 0);
}

// A "pointer" whose high word is zero carries a character in its low byte.
bool is_character_argument(LPCSTR p) { return (reinterpret_cast<uintptr_t>(p) >> 16) == 0; }

LPSTR convert_case(LPSTR s, const std::array<unsigned char, 256>& table)
{
    if (is_character_argument(s)) {
        auto c = static_cast<unsigned char>(reinterpret_cast<uintptr_t>(s) & 0xFF);
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(table[c]));
    }
    for (auto* p = reinterpret_cast<unsigned char*>(s); *p; ++p)
        *p = table[*p];
    return s;
}

}  // namespace
}  // namespace winplat::kernel

using winplat::kernel::CaseRule;

int WINAPI lstrcmpA(LPCSTR lpString1, LPCSTR lpString2)
{
    return winplat::kernel::collate(lpString1, lpString2, CaseRule::kSensitive);
}

int WINAPI lstrcmpiA(LPCSTR lpString1, LPCSTR lpString2)
{
    return winplat::kernel::collate(lpString1, lpString2, CaseRule::kInsensitive);
}

LPSTR WINAPI lstrcpyA(LPSTR lpString1, LPCSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    std::memmove(lpString1, lpString2, std::strlen(lpString2) + 1);
    return lpString1;
}

// iMaxLength counts the NUL: at most iMaxLength - 1 characters are copied.
LPSTR WINAPI lstrcpynA(LPSTR lpString1, LPCSTR lpString2, int iMaxLength)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    if (iMaxLength <= 0)
        return lpString1;
    size_t n = strnlen(lpString2, static_cast<size_t>(iMaxLength) - 1);
    std::memmove(lpString1, lpString2, n);
    lpString1[n] = '\0';
    return lpString1;
}

LPSTR WINAPI lstrcatA(LPSTR lpString1, LPCSTR lpString2)
{
    if (!lpString1 || !lpString2)
        return nullptr;
    std::memmove(lpString1 + std::strlen(lpString1), lpString2, std::strlen(lpString2) + 1);
    return lpString1;
}

int WINAPI lstrlenA(LPCSTR lpString) { return lpString ? static_cast<int>(std::strlen(lpString)) : 0; }

LPSTR WINAPI AnsiUpper(LPSTR lpsz) { return winplat::kernel::convert_case(lpsz, winplat::kernel::kCase.upper); }

LPSTR WINAPI AnsiLower(LPSTR lpsz) { return winplat::kernel::convert_case(lpsz, winplat::kernel::kCase.lower); }

LPSTR WINAPI AnsiNext(LPCSTR lpsz)
{
    if (!lpsz)
        return nullptr;
    return const_cast<LPSTR>(*lpsz ? lpsz + 1 : lpsz);
}

LPSTR WINAPI AnsiPrev(LPCSTR lpszStart, LPCSTR lpszCurrent)
{
    if (!lpszCurrent || lpszCurrent <= lpszStart)
        return const_cast<LPSTR>(lpszStart);
    return const_cast<LPSTR>(lpszCurrent - 1);
}

// nNumber * nNumerator / nDenominator with a 64-bit product, rounded half away
// from zero; -1 when the denominator is 0 or the result does not fit 32 bits.
int WINAPI MulDiv(int nNumber, int nNumerator, int nDenominator)
{
    if (nDenominator == 0)
        return -1;
    int64_t product = int64_t{nNumber} * nNumerator;
    int64_t den = nDenominator;
    int64_t q = product / den;
    int64_t r = product % den;
    if (2 * (r < 0 ? -r : r) >= (den < 0 ? -den : den))
        q += ((product < 0) != (den < 0)) ? -1 : 1;
    if (q > INT32_MAX || q < INT32_MIN)
        return -1;
    return static_cast<int>(q);
}

void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    if (!lpOutputString)
        return;
    std::fputs(lpOutputString, stderr);
    std::fflush(stderr);
}
