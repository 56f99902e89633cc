/*
 * Runs SplitPrinterLine over a table of device lines, checking the result and all three pointers
 * for each, also when the split fails. A field found before the failure is still expected, and
 * those after it must be null.
 */
#include <cstring>

#include <gtest/gtest.h>

#include "viewer.h"

namespace {

TEST(PrinterLineTest, CutsDeviceDriverAndPort)
{
    struct Case {
        const char* line;
        bool ok;
        const char *device, *driver, *port;
    };
    // In " Office , winplat , LPT1: " only the comma ends the device, so its blanks stay, while
    // driver and port lose theirs. In "Office,winplat, , " only delimiters follow the driver, so
    // there is no port.
    const Case cases[] = {
        {"Office,winplat,LPT1:", true, "Office", "winplat", "LPT1:"},
        {"Laser Jet 4 Plus,winplat,FILE:/tmp/out.pdf", true, "Laser Jet 4 Plus", "winplat", "FILE:/tmp/out.pdf"},
        {" Office , winplat , LPT1: ", true, " Office ", "winplat", "LPT1:"},
        {"Office,,winplat,,LPT1:", true, "Office", "winplat", "LPT1:"},
        {"Office,winplat LPT1:", true, "Office", "winplat", "LPT1:"},  // a blank ends the driver too
        {"Office,winplat,LPT1:,extra", true, "Office", "winplat", "LPT1:"},
        {",,,", false, nullptr, nullptr, nullptr},                     // no device key: the default
        {"", false, nullptr, nullptr, nullptr},
        {"Office", false, "Office", nullptr, nullptr},
        {"Office,winplat", false, "Office", "winplat", nullptr},       // no port
        {"Office,winplat,", false, "Office", "winplat", nullptr},
        {"Office,winplat, , ", false, "Office", "winplat", nullptr},
    };
    for (const Case& c : cases) {
        char line[80];
        // The split writes NULs into its input, so each literal is copied first; a row must fit in
        // 80 bytes with its NUL.
        std::strcpy(line, c.line);
        char *device = nullptr, *driver = nullptr, *port = nullptr;
        EXPECT_EQ(SplitPrinterLine(line, &device, &driver, &port) != FALSE, c.ok) << '"' << c.line << '"';
        // A null expectation matches only a null pointer, and strcmp never sees one.
        auto same = [](const char* got, const char* want) { return want ? got && !std::strcmp(got, want) : !got; };
        EXPECT_TRUE(same(device, c.device)) << '"' << c.line << "\" device " << (device ? device : "(none)");
        EXPECT_TRUE(same(driver, c.driver)) << '"' << c.line << "\" driver " << (driver ? driver : "(none)");
        EXPECT_TRUE(same(port, c.port)) << '"' << c.line << "\" port " << (port ? port : "(none)");
        // The names are cut out of the line itself.
        if (device) {
            EXPECT_TRUE(device >= line && device < line + sizeof line);
        }
    }
}

}  // namespace
