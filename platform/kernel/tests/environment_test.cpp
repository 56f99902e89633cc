// The DOS environment: winplat.ini, C:'s AUTOEXEC.BAT, or nothing; never the host's.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/test/kernel.h>

#include "tests/temp_dir.h"

namespace {

using winplat::testing::KernelTest;
using winplat::testing::TempDir;

// The block as its list of strings, up to the empty one that ends it.
std::vector<std::string> environment()
{
    std::vector<std::string> vars;
    for (const char* p = GetDOSEnvironment(); *p; p += std::strlen(p) + 1)
        vars.emplace_back(p);
    return vars;
}

std::string variable(const char* name)
{
    char buf[512] = "untouched";
    DWORD n = GetEnvironmentVariable(name, buf, sizeof buf);
    return n == 0 ? std::string("<unset>") : std::string(buf);
}

class EnvironmentTest : public KernelTest {
protected:
    TempDir c;

    void map(const std::string& extra = "") { write_platform_ini("[Drives]\nC=" + c.path() + ",fixed\n" + extra); }
};

TEST_F(EnvironmentTest, FromSettings)
{
    c.write_file("AUTOEXEC.BAT", "SET FROMBATCH=1\r\n");
    map("[Environment]\nPath=C:\\DOS;C:\\WINDOWS\ntemp = C:\\TEMP\n");
    EXPECT_EQ(environment(), (std::vector<std::string>{"PATH=C:\\DOS;C:\\WINDOWS", "TEMP=C:\\TEMP"}));
    EXPECT_EQ(variable("path"), "C:\\DOS;C:\\WINDOWS");
    EXPECT_EQ(variable("FROMBATCH"), "<unset>");  // the settings win over AUTOEXEC.BAT

    // A key with an empty value still makes the section count.
    map("[Environment]\nPATH=\n");
    EXPECT_EQ(environment(), std::vector<std::string>{});
}

TEST_F(EnvironmentTest, FromAutoexecBat)
{
    struct Case {
        const char* name;
        const char* batch;
        std::vector<std::string> vars;
    };
    const Case cases[] = {
        {"path command", "PATH C:\\DOS;C:\\WINDOWS\r\n", {"PATH=C:\\DOS;C:\\WINDOWS"}},
        {"path with =, lower case, @echo off", "@echo off\r\npath=c:\\dos\r\nset temp=C:\\Temp\r\n",
         {"PATH=C:\\DOS", "TEMP=C:\\Temp"}},
        {"path with ' = '", "PATH = C:\\DOS\n", {"PATH=C:\\DOS"}},
        {"expansion", "SET PATH=C:\\DOS\nPATH %PATH%;C:\\UTIL\n", {"PATH=C:\\DOS;C:\\UTIL"}},
        {"cleared path", "PATH C:\\DOS\nPATH ;\n", {}},
        {"set and unset", "SET A=1\nSET B=2\nSET A=\n", {"B=2"}},
        {"percent signs", "SET A=100%%\nSET B=%a%x%1\nSET C=%NONE%y\n", {"A=100%", "B=100%x", "C=y"}},
        {"other lines", "REM SET X=1\nECHO PATH C:\\X\nIF EXIST X SET Y=1\nPATHX C:\\\nPATH\nSETX=1\n:: SET Z=1\n",
         {}},
        {"end-of-file mark", "SET PROMPT=$p$g\x1aSET AFTER=1\n", {"PROMPT=$p$g"}},
        {"no final newline", "set Name=Value", {"NAME=Value"}},
        {"binary garbage", "MZ\x90\x01\x02SET A=1\n", {}},
        {"empty file", "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        c.write_file("AUTOEXEC.BAT", k.batch);
        map();
        EXPECT_EQ(environment(), k.vars);
    }

    // A NUL anywhere marks a file that is no batch file.
    c.write_file("AUTOEXEC.BAT", std::string("SET A=1\n\0\n", 10));
    map();
    EXPECT_EQ(environment(), std::vector<std::string>{});

    // Lines far longer than DOS takes do no harm; only the first 64 KiB are read.
    c.write_file("AUTOEXEC.BAT", "SET LONG=" + std::string(60000, 'x') + "\nSET SHORT=1\n" +
                                     std::string(10000, ' ') + "\nSET BEYOND=1\n");
    map();
    EXPECT_EQ(variable("SHORT"), "1");
    EXPECT_EQ(variable("BEYOND"), "<unset>");
}

TEST_F(EnvironmentTest, NeverTheHostEnvironment)
{
    setenv("WINPLAT_HOST_ONLY", "1", 1);
    map();  // no settings, no AUTOEXEC.BAT
    EXPECT_EQ(environment(), std::vector<std::string>{});
    EXPECT_EQ(variable("PATH"), "<unset>");
    EXPECT_EQ(variable("WINPLAT_HOST_ONLY"), "<unset>");
    unsetenv("WINPLAT_HOST_ONLY");

    // The block is one empty string.
    const char* block = GetDOSEnvironment();
    EXPECT_EQ(block[0], '\0');
}

TEST_F(EnvironmentTest, BufferSemantics)
{
    map("[Environment]\nPATH=C:\\DOS\n");
    char buf[8];
    std::memset(buf, 'x', sizeof buf);
    EXPECT_EQ(GetEnvironmentVariable("PATH", buf, 6), 7u);  // needs 7 with the NUL
    EXPECT_EQ(buf[0], 'x');
    EXPECT_EQ(GetEnvironmentVariable("PATH", buf, 7), 6u);
    EXPECT_STREQ(buf, "C:\\DOS");
    EXPECT_EQ(GetEnvironmentVariable("PATH", nullptr, 0), 7u);
    EXPECT_EQ(GetEnvironmentVariable("PAT", buf, 8), 0u);
    EXPECT_EQ(GetEnvironmentVariable("", buf, 8), 0u);
    EXPECT_EQ(GetEnvironmentVariable(nullptr, buf, 8), 0u);
}

}  // namespace
