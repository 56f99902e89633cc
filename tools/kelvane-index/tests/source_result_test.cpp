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
    r.columns = {"path", "kind", "version", "description"};
    r.files = {
        FileRow{{"C:\\SYSTEM\\LIB.DLL", "266", "3.0.10.1", "Tabs\there, a line end\r\nand a backslash \\t"}},
        FileRow{{"C:\\APP.EXE", "10", "", ""}},
    };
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
    EXPECT_EQ(out.columns, in.columns);
    ASSERT_EQ(out.files.size(), 2u);
    EXPECT_EQ(out.files[0].values, in.files[0].values);
    EXPECT_EQ(out.files[1].values, in.files[1].values);
    ASSERT_EQ(out.refs.size(), 1u);
    EXPECT_EQ(out.refs[0].from, 1);
    EXPECT_EQ(out.refs[0].to, 0);
    ASSERT_EQ(out.missing.size(), 2u);
    EXPECT_EQ(out.missing[0].name, "NOWHERE");
    EXPECT_EQ(out.missing[1].name, "");

    SourceResult failed;
    failed.outcome = Outcome::kFailed;
    failed.reason = "Too many files";
    ASSERT_TRUE(deserialize(serialize(failed), &out));
    EXPECT_EQ(out.outcome, Outcome::kFailed);
    EXPECT_EQ(out.reason, "Too many files");
    EXPECT_TRUE(out.files.empty());
}

TEST(SourceResultTest, RefusesAResultThatIsNotWhole)
{
    std::string whole = serialize(sample());
    const std::string cases[] = {
        "",
        whole.substr(0, whole.size() - 1),         // the end line cut
        whole.substr(0, whole.rfind("E\t")),       // no end line: the worker died
        whole + whole,                             // a second result after the end
        "O\tok\t\nC\nR\t0\t0\nE\t0\n",              // a reference to no file
        "O\tok\t\nC\nE\t1\n",                       // a count that is not the files'
        "O\tbroken\t\nC\nE\t0\n",                   // no such outcome
        "O\tok\t\nC\tpath\tkind\nF\tC:\\A.EXE\nE\t1\n",  // a file row short of a column
        "O\tok\t\nF\tC:\\A.EXE\nE\t1\n",            // a file row before the columns
    };
    for (const std::string& text : cases) {
        SourceResult out;
        EXPECT_FALSE(deserialize(text, &out)) << text;
    }
}

}  // namespace
