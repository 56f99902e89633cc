// winplat-rc and winplat-ico as the build runs them: exit codes, messages, the
// files they write.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "ico.h"
#include <winplat/resfmt/parse.h>
#include "tests/temp_dir.h"
#include "tests/tool_run.h"

namespace {

using winplat::testing::TempDir;

using winplat::testing::ToolRun;

// Puts the tool's path in single quotes so that a folder name with spaces stays one word; args
// goes on as written, so each caller quotes its own paths.
ToolRun run(const std::string& tool, const std::string& args, const TempDir&)
{
    return winplat::testing::run_tool("'" + tool + "' " + args);
}

TEST(RcTool, FaultyScriptExitsNonZeroWithFileAndLine)
{
    TempDir dir;
    std::string script = dir.write_file("bad.rc", "#include <windows.h>\n\nM MENU\n{\n  MENUITEM \"a\", IDM_NOPE\n}\n");
    ToolRun r = run(WINPLAT_RC_TOOL, "-o '" + (dir / "out.cpp") + "' '" + script + "'", dir);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, script + ":5: undefined constant 'IDM_NOPE'\n");
    EXPECT_EQ(TempDir::read_file(dir / "out.cpp"), "");  // nothing half written
}

TEST(RcTool, WritesSourceSetAndDependencies)
{
    TempDir dir;
    // The script needs this header for IDM_GO, and the dependency checks below expect its path
    // beside the script's own.
    std::string header = dir.write_file("ids.h", "#define IDM_GO 7\n");
    std::string script = dir.write_file("good.rc", "#include \"ids.h\"\nM MENU { MENUITEM \"Go\", IDM_GO }\n");
    ToolRun r = run(WINPLAT_RC_TOOL,
                "-I '" + dir.path() + "' -o '" + (dir / "out.cpp") + "' --depfile '" + (dir / "out.d") +
                    "' --set '" + (dir / "out.bin") + "' '" + script + "'",
                dir);
    // Stops the test here on failure, because everything below reads files that only a successful
    // run leaves complete.
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");

    std::string source = TempDir::read_file(dir / "out.cpp");
    EXPECT_NE(source.find("winplat_register_resources(kResourceSet, sizeof kResourceSet)"),
              std::string::npos);
    std::string deps = TempDir::read_file(dir / "out.d");
    // With a start position of 0, rfind can match only at the very beginning, so this is a prefix
    // test: the rule has to open with the output file as its target.
    EXPECT_EQ(deps.rfind(dir / "out.cpp:", 0), 0u) << deps;
    EXPECT_NE(deps.find(script), std::string::npos) << deps;
    EXPECT_NE(deps.find(header), std::string::npos) << deps;

    std::string set = TempDir::read_file(dir / "out.bin");
    // Parses the set with the platform's own reader; the ASSERTs that follow guard value() and the
    // index 0 used after them.
    auto entries = winplat::resfmt::parse_resource_set(reinterpret_cast<const uint8_t*>(set.data()), set.size());
    ASSERT_TRUE(entries) << entries.error().message;
    ASSERT_EQ(entries.value().size(), 1u);
    EXPECT_EQ(entries.value()[0].name.name, "M");
}

// Status 2 marks a wrong command line, apart from the 1 that a faulty script or drawing gives.
TEST(RcTool, BadArgumentsExitWithTwo)
{
    TempDir dir;
    EXPECT_EQ(run(WINPLAT_RC_TOOL, "", dir).status, 2);
    EXPECT_EQ(run(WINPLAT_RC_TOOL, "--frobnicate x.rc", dir).status, 2);
    EXPECT_EQ(run(WINPLAT_RC_TOOL, "x.rc", dir).status, 2);  // no output named
}

TEST(IcoTool, DrawsAnIconFileFromText)
{
    TempDir dir;
    // '#' plays two parts here: it opens the comment on the first line, and later it is a pixel
    // character with a colour of its own, used in both rows.
    std::string drawing = dir.write_file("icon.txt",
                                         "# a test drawing\nbits 32\ncolour . none\ncolour # 80FF0000\n"
                                         "colour G 00FF00\nimage\n.G#\nG.#\n");
    ToolRun r = run(WINPLAT_ICO_TOOL, "'" + drawing + "' '" + (dir / "out.ico") + "'", dir);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string file = TempDir::read_file(dir / "out.ico");
    std::vector<winplat::rc::IcoImage> images;
    std::string error;
    // The file is checked in two stages: read_ico splits it into images, then parse_icon_image
    // decodes the bytes of the single image expected.
    ASSERT_TRUE(winplat::rc::read_ico(std::vector<uint8_t>(file.begin(), file.end()), &images, &error)) << error;
    ASSERT_EQ(images.size(), 1u);
    auto image = winplat::resfmt::parse_icon_image(images[0].data.data(), images[0].data.size());
    ASSERT_TRUE(image) << image.error().message;
    EXPECT_EQ(image.value().width, 3);
    EXPECT_EQ(image.value().height, 2);
    // Pixels run row by row from the top. '.' (none) gives 0, the six digits of G get full alpha
    // and become 0xFF00FF00, and the eight digits of '#' keep their alpha of 80. So ".G#" gives
    // the first three values and "G.#" the last three.
    EXPECT_EQ(image.value().pixels,
              (std::vector<uint32_t>{0, 0xFF00FF00, 0x80FF0000, 0xFF00FF00, 0, 0x80FF0000}));
}

TEST(IcoTool, FaultyDrawingsNameTheLine)
{
    struct Case {
        const char* drawing;
        const char* message;
    };
    const Case cases[] = {
        {"colour K 000000\nimage\nKK\nKX\n", "line 4: no colour for 'X'"},
        {"colour K 000000\nimage\nKK\nKKK\n", "line 4: row of 3 pixels in an image 2 wide"},
        {"colour K 12345\n", "line 1: colour value '12345' is not RRGGBB or AARRGGBB"},
        {"shade K\n", "line 1: unknown line 'shade K'"},
        {"colour K 000000\n", "the drawing holds no image"},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so that no output of an earlier run is there when the next
        // one starts.
        TempDir dir;
        std::string drawing = dir.write_file("icon.txt", c.drawing);
        ToolRun r = run(WINPLAT_ICO_TOOL, "'" + drawing + "' '" + (dir / "out.ico") + "'", dir);
        EXPECT_EQ(r.status, 1) << c.drawing;
        EXPECT_EQ(r.err, drawing + ": " + c.message + "\n");
    }
}

}  // namespace
