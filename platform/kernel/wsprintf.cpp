// wsprintf and wvsprintf: the formatted output of the Windows kernel.
//
// A conversion is %[-][#][0][width][.precision][h|l]type with the types c, d, i,
// u, x, X and s; %% gives a percent sign. Without a prefix and with l the number
// is a 32-bit int or LONG, with h a 16-bit one. The precision is the largest
// number of characters of a string and the smallest number of digits of a
// number. A null string pointer prints as "(null)". An unknown type character is
// copied as it stands. The output holds at most 1024 bytes, its NUL included,
// as on Windows; the result is the number of characters stored without the NUL.
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include <windows.h>

namespace winplat::kernel {
namespace {

constexpr size_t kOutputLimit = 1024;

struct Output {
    char* out;
    size_t length = 0;

    void put(char c)
    {
        if (length + 1 < kOutputLimit)
            out[length++] = c;
    }
    void put(const char* s, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            put(s[i]);
    }
    void pad(char c, size_t n)
    {
        for (size_t i = 0; i < n; ++i)
            put(c);
    }
};

struct Conversion {
    bool left = false;   // '-': pad on the right
    bool prefix = false; // '#': 0x before a hexadecimal number
    bool zero = false;   // '0': pad a number with zeros
    size_t width = 0;
    int precision = -1;  // -1: none given
    char size = 0;       // 'h', 'l' or 0
};

// Writes body (with its sign or prefix) padded to the field width.
void emit_field(Output& o, const Conversion& conv, const char* sign, const char* digits, size_t ndigits)
{
    size_t nsign = std::strlen(sign);
    size_t zeros = 0;
    if (conv.precision >= 0 && static_cast<size_t>(conv.precision) > ndigits)
        zeros = static_cast<size_t>(conv.precision) - ndigits;
    size_t body = nsign + zeros + ndigits;
    size_t fill = conv.width > body ? conv.width - body : 0;
    if (conv.zero && !conv.left && conv.precision < 0) {
        zeros += fill;
        fill = 0;
    }
    if (!conv.left)
        o.pad(' ', fill);
    o.put(sign, nsign);
    o.pad('0', zeros);
    o.put(digits, ndigits);
    if (conv.left)
        o.pad(' ', fill);
}

void emit_number(Output& o, const Conversion& conv, char type, va_list* args)
{
    int32_t value = va_arg(*args, int32_t);
    if (conv.size == 'h')
        value = (type == 'd' || type == 'i') ? int32_t{static_cast<int16_t>(value)}
                                             : int32_t{static_cast<uint16_t>(value)};
    bool negative = (type == 'd' || type == 'i') && value < 0;
    uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    unsigned base = (type == 'x' || type == 'X') ? 16 : 10;
    const char* digit_chars = type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    char digits[16];
    size_t n = 0;
    do {
        digits[n++] = digit_chars[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    // A precision of 0 prints nothing for the value 0, as in C.
    if (conv.precision == 0 && value == 0)
        n = 0;
    char ordered[16];
    for (size_t i = 0; i < n; ++i)
        ordered[i] = digits[n - 1 - i];

    const char* sign = "";
    if (negative)
        sign = "-";
    else if (conv.prefix && base == 16 && value != 0)
        sign = type == 'X' ? "0X" : "0x";
    emit_field(o, conv, sign, ordered, n);
}

void emit_string(Output& o, const Conversion& conv, const char* s)
{
    if (!s)
        s = "(null)";
    size_t n = conv.precision >= 0 ? strnlen(s, static_cast<size_t>(conv.precision)) : std::strlen(s);
    size_t fill = conv.width > n ? conv.width - n : 0;
    if (!conv.left)
        o.pad(' ', fill);
    o.put(s, n);
    if (conv.left)
        o.pad(' ', fill);
}

// args points to a va_list of the caller's own, so that the helpers can take
// arguments from it.
int format(LPSTR out, LPCSTR fmt, va_list* args)
{
    if (!out)
        return 0;
    Output o{out};
    if (!fmt) {
        out[0] = '\0';
        return 0;
    }
    for (const char* p = fmt; *p;) {
        if (*p != '%') {
            o.put(*p++);
            continue;
        }
        ++p;
        Conversion conv;
        for (;; ++p) {
            if (*p == '-')
                conv.left = true;
            else if (*p == '#')
                conv.prefix = true;
            else if (*p == '0')
                conv.zero = true;
            else
                break;
        }
        // Fields wider than the output cannot show; the cap keeps the sums small.
        for (; *p >= '0' && *p <= '9'; ++p)
            conv.width = std::min<size_t>(conv.width * 10 + size_t(*p - '0'), kOutputLimit);
        if (*p == '.') {
            conv.precision = 0;
            for (++p; *p >= '0' && *p <= '9'; ++p)
                conv.precision = std::min(conv.precision * 10 + (*p - '0'), int(kOutputLimit));
        }
        if (*p == 'h' || *p == 'l')
            conv.size = *p++;
        char type = *p;
        if (type == '\0')
            break;
        ++p;
        switch (type) {
        case 'd':
        case 'i':
        case 'u':
        case 'x':
        case 'X':
            emit_number(o, conv, type, args);
            break;
        case 'c': {
            char c = static_cast<char>(va_arg(*args, int));
            emit_string(o, Conversion{conv.left, false, false, conv.width, 1, 0}, &c);
            break;
        }
        case 's':
            emit_string(o, conv, va_arg(*args, const char*));
            break;
        default:
            o.put(type);
            break;
        }
    }
    out[o.length] = '\0';
    return static_cast<int>(o.length);
}

}  // namespace
}  // namespace winplat::kernel

int WINAPI wvsprintfA(LPSTR lpOut, LPCSTR lpFmt, va_list arglist)
{
    va_list args;
    va_copy(args, arglist);
    int n = winplat::kernel::format(lpOut, lpFmt, &args);
    va_end(args);
    return n;
}

int WINAPIV wsprintfA(LPSTR lpOut, LPCSTR lpFmt, ...)
{
    va_list args;
    va_start(args, lpFmt);
    int n = winplat::kernel::format(lpOut, lpFmt, &args);
    va_end(args);
    return n;
}
