#include <cstdarg>
#include <cstring>
#include <string>

#include <gtest/gtest.h>
#include <windows.h>

namespace {

// Formats through wvsprintf and checks that the result is the stored length.
std::string format(const char* fmt, ...)
{
    char buf[1100];
    std::memset(buf, '#', sizeof buf);
    va_list args;
    va_start(args, fmt);
    int n = wvsprintf(buf, fmt, args);
    va_end(args);
    EXPECT_EQ(n, int(std::strlen(buf)));
    return buf;
}

TEST(WsprintfTest, Integers)
{
    EXPECT_EQ(format("%d|%i", -42, 7), "-42|7");
    EXPECT_EQ(format("%u", -1), "4294967295");
    EXPECT_EQ(format("%x %X %#x %#X %#x", 255, 255, 255, 255, 0), "ff FF 0xff 0XFF 0");
    EXPECT_EQ(format("%ld %li %lu", LONG{-100000}, LONG{2147483647}, DWORD{4000000000u}),
              "-100000 2147483647 4000000000");
    EXPECT_EQ(format("%lx %lX", DWORD{0xDEADBEEF}, DWORD{0xCAFE}), "deadbeef CAFE");
    EXPECT_EQ(format("%d", INT32_MIN), "-2147483648");
    // h takes the low 16 bits, as a 16-bit program's int.
    EXPECT_EQ(format("%hd %hu %hx", 0x18000, 65537, 0x12345), "-32768 1 2345");
}

TEST(WsprintfTest, FlagsWidthAndPrecision)
{
    EXPECT_EQ(format("[%5d]", 42), "[   42]");
    EXPECT_EQ(format("[%-5d]", 42), "[42   ]");
    EXPECT_EQ(format("[%05d]", -42), "[-0042]");
    EXPECT_EQ(format("[%-05d]", 42), "[42   ]");
    EXPECT_EQ(format("[%08lX]", DWORD{0xBEEF}), "[0000BEEF]");
    EXPECT_EQ(format("[%.3d]", 7), "[007]");
    EXPECT_EQ(format("[%6.3d]", -7), "[  -007]");
    EXPECT_EQ(format("[%#06x]", 15), "[0x000f]");
    EXPECT_EQ(format("[%2d]", 12345), "[12345]");  // a width never cuts
}

TEST(WsprintfTest, CharactersStringsAndPercent)
{
    EXPECT_EQ(format("%c%c", 'o', 'k'), "ok");
    EXPECT_EQ(format("[%3c]", 'x'), "[  x]");
    EXPECT_EQ(format("%s, %s", "C:\\WINDOWS", ""), "C:\\WINDOWS, ");
    EXPECT_EQ(format("[%.2s]", "abc"), "[ab]");
    EXPECT_EQ(format("[%5s][%-5s]", "ab", "ab"), "[   ab][ab   ]");
    EXPECT_EQ(format("%s", static_cast<const char*>(nullptr)), "(null)");
    EXPECT_EQ(format("100%% %d%% Done.", 42), "100% 42% Done.");
    EXPECT_EQ(format("%q %"), "q ");  // unknown type copied; a lone % at the end gives nothing
}

// The output stops at 1023 characters and its NUL, like the 1024-byte buffer of Windows.
TEST(WsprintfTest, OutputLimit)
{
    std::string big(2000, 'z');
    for (const char* fmt : {"%s", "%2000d", "%s%s"}) {
        SCOPED_TRACE(fmt);
        char buf[1100];
        std::memset(buf, '#', sizeof buf);
        int n = std::strcmp(fmt, "%2000d") == 0 ? wsprintf(buf, fmt, 1) : wsprintf(buf, fmt, big.c_str(), "x");
        EXPECT_EQ(n, 1023);
        EXPECT_EQ(buf[1023], '\0');
        EXPECT_EQ(buf[1024], '#');
    }
    char small[8];
    EXPECT_EQ(wsprintf(small, "%s-%d", "ab", 12), 5);
    EXPECT_STREQ(small, "ab-12");
}

}  // namespace
