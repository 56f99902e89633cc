// The lines a worker hands its rows back in: read back as written, whatever
// the texts hold, and refused when they stop short or point past the files.
#include <gtest/gtest.h>

#include "tools/kelvane-index/source_result.h"

namespace {

using namespace kelvane_index;

SourceResult sample()
{
    SourceResult r;
    r.outcome = Outcome::kNoted;
    r.reason = "member ../A.EXE is left out\nmember B\\C is left out";
    FileRow lib;
    lib.path = "C:\\SYSTEM\\LIB.DLL";
    lib.name = "LIB.DLL";
    lib.kind = 266;
    lib.module = "LIB";
    lib.refs = 1;
    lib.size = 4096;
    lib.date = "1993-04-01 12:00:00";
    lib.has_version = true;
    lib.version = uint64_t{0xFFFF0003} << 32 | 0x000A0001;
    lib.description = "Tabs\there, a line end\r\nand a backslash \\t";
    FileRow program = lib;
    program.path = "C:\\APP.EXE";
    program.kind = 10;
    program.has_version = false;
    program.version = 0;
    program.description = "";
    program.module = "";
    r.files = {lib, program};
    r.refs = {{1, 0}};
    r.missing = {{1, "NOWHERE"}, {0, ""}};
    return r;
}

TEST(SourceResultTest, ReadsBackWhatWasWritten)
{
    SourceResult in = sample();
    SourceResult out;
    ASSERT_TRUE(deserialize(serialize(in), &out));
    EXPECT_EQ(out.outcome, in.outcome);
    EXPECT_EQ(out.reason, in.reason);
    ASSERT_EQ(out.files.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const FileRow &a = in.files[i], &b = out.files[i];
        EXPECT_EQ(b.path, a.path);
        EXPECT_EQ(b.name, a.name);
        EXPECT_EQ(b.kind, a.kind);
        EXPECT_EQ(b.module, a.module);
        EXPECT_EQ(b.refs, a.refs);
        EXPECT_EQ(b.size, a.size);
        EXPECT_EQ(b.date, a.date);
        EXPECT_EQ(b.has_version, a.has_version);
        EXPECT_EQ(b.version, a.version);
        EXPECT_EQ(b.description, a.description);
    }
    ASSERT_EQ(out.refs.size(), 1u);
    EXPECT_EQ(out.refs[0].from, 1);
    EXPECT_EQ(out.refs[0].to, 0);
    ASSERT_EQ(out.missing.size(), 2u);
    EXPECT_EQ(out.missing[0].name, "NOWHERE");
    EXPECT_EQ(version_text(in.files[0].version), "65535.3.10.1");
}

TEST(SourceResultTest, RefusesAResultThatIsNotWhole)
{
    std::string whole = serialize(sample());
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 1),           // the end line cut
        whole.substr(0, whole.rfind("E\t")),         // no end line: the worker died
        whole + whole,                               // a second result after the end
        "O\tok\t\nR\t0\t0\nE\t0\n",                   // a reference to no file
        "O\tok\t\nE\t1\n",                            // a count that is not the files'
        "O\tbroken\t\nE\t0\n",                        // no such outcome
        "O\tok\t\nF\tC:\\A.EXE\nE\t1\n",              // a file row short of fields
    };
    for (const std::string& text : cases) {
        SourceResult out;
        EXPECT_FALSE(deserialize(text, &out)) << text;
    }
    SourceResult failed;
    failed.outcome = Outcome::kFailed;
    failed.reason = "Too many files";
    SourceResult out;
    ASSERT_TRUE(deserialize(serialize(failed), &out));
    EXPECT_EQ(out.outcome, Outcome::kFailed);
    EXPECT_EQ(out.reason, "Too many files");
}

}  // namespace
