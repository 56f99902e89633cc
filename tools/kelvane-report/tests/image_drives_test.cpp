// kelvane-report on the sample disk as a folder and as disk images and
// archives of it: the same rows, byte for byte, whatever the drive holds.
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

#include <sys/wait.h>

#include <gtest/gtest.h>

#include "tests/images/disk_images.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"
#include "tools/sample-disk/sample_disk.h"

namespace {

using winplat::testing::ArchiveKind;
using winplat::testing::ImageFile;
using winplat::testing::TempDir;

class ReportOnImages : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(winplat::sample::build_sample_disk(dir / "disk", &error)) << error;
        dir.make_dir("home");
        // Read back from the folder just built, so the images hold the very bytes that the folder
        // report is made from. The paths are relative to the disk's root.
        tree = winplat::testing::files_below(dir / "disk");
    }

    // The report with the drive mapped to path, or the error text.
    std::string report(const std::string& path)
    {
        last = winplat::testing::run_tool("WINPLAT_HOME='" + (dir / "home") + "' '" KELVANE_REPORT_PATH
                                          "' --refs C='" + path + "'");
        if (last.status != 0)
            return "failed: " + last.err;
        return last.out;
    }

    // Asks the shell whether the program is on the path; its exit status is 0 when it is.
    bool tool(const char* name) { return std::system(("command -v " + std::string(name) + " >/dev/null").c_str()) == 0; }

    TempDir dir;
    winplat::testing::ToolRun last;  // the last report's run
    std::vector<ImageFile> tree;
};

TEST_F(ReportOnImages, EveryImageGivesTheFolderReport)
{
    std::string expected = report(dir / "disk");
    // Checks one known row first. Without it, two runs that fail in the same way would compare
    // equal and the test would prove nothing.
    ASSERT_NE(expected.find("C:\\WINDOWS\\SYSTEM\\KRNL386.EXE\t266\tKERNEL\t21\t0\t"), std::string::npos) << expected;

    winplat::testing::FatLayout floppy;
    winplat::testing::FatLayout hard_disk;
    // The second layout takes the other branches: FAT16 instead of the default, a partition table
    // in front, and 16,384 sectors, which is 8 MB at 512 bytes each.
    hard_disk.fat16 = true;
    hard_disk.partitioned = true;
    hard_disk.sectors = 16384;
    hard_disk.root_entries = 512;
    struct Kind {
        const char* file;
        std::function<bool(const std::string&, std::string*)> write;
    };
    // Returns a writer that runs later, in the loop below. The layout is captured by value so the
    // writer does not depend on this call's parameter.
    auto fat = [&](const winplat::testing::FatLayout& layout) {
        return [&, layout](const std::string& path, std::string* error) {
            std::vector<uint8_t> image = winplat::testing::build_fat_image(layout, tree);
            *error = "the tree does not fit";
            return !image.empty() && winplat::testing::write_bytes(path, image);
        };
    };
    // kind is a parameter by value and is gone once this returns, so the writer has to hold a
    // copy; a reference to it would dangle.
    auto archive = [&](ArchiveKind kind) {
        return [&, kind](const std::string& path, std::string* error) {
            return winplat::testing::write_archive(path, kind, tree, error);
        };
    };
    const Kind kinds[] = {
        {"floppy.img", fat(floppy)},        {"hard.img", fat(hard_disk)},
        {"cd.iso", archive(ArchiveKind::kIso)}, {"disk.zip", archive(ArchiveKind::kZip)},
        {"disk.7z", archive(ArchiveKind::kSevenZip)},
    };
    for (const Kind& k : kinds) {
        // Names the image in every failure below, which would otherwise look the same for all
        // five.
        SCOPED_TRACE(k.file);
        std::string path = dir / k.file, error;
        ASSERT_TRUE(k.write(path, &error)) << error;
        EXPECT_EQ(report(path), expected);
    }

    // The same from Debian's own image makers, where they are installed.
    if (tool("xorriso")) {
        std::string iso = dir / "xorriso.iso";
        // -J and -R add Joliet and Rock Ridge names beside the plain ISO 9660 ones.
        ASSERT_EQ(std::system(("xorriso -as mkisofs -quiet -J -R -o '" + iso + "' '" + (dir / "disk") + "' 2>/dev/null").c_str()), 0);
        EXPECT_EQ(report(iso), expected) << "xorriso";
    }
    if (tool("mkfs.fat") && tool("mcopy")) {
        std::string img = dir / "mtools.img";
        std::string make = "mkfs.fat -C -F 12 '" + img + "' 1440 >/dev/null && MTOOLS_SKIP_CHECK=1 mcopy -s -i '" + img +
                           "' '" + (dir / "disk") + "'/* ::";
        ASSERT_EQ(std::system(make.c_str()), 0);
        EXPECT_EQ(report(img), expected) << "mkfs.fat and mcopy";
    }
}

// An installation disk: every file of the sample disk compressed for setup,
// its name ending in '_'. With expand it is inventoried as the installed files.
TEST_F(ReportOnImages, ExpandInventoriesASetupDiskAsItsInstalledFiles)
{
    std::string expected = report(dir / "disk");
    std::vector<ImageFile> packed;
    for (const ImageFile& f : tree) {
        std::string name = f.path;
        // The last letter is replaced in the name and handed to the packer, which stores it in the
        // file: KRNL386.EXE becomes KRNL386.EX_ with 'E' kept inside. It is the only place the
        // real name can be restored from.
        char missing = name.back();
        name.back() = '_';
        packed.push_back({name, winplat::testing::szdd_file(f.data, missing)});
    }
    std::string path = dir / "setup.img";
    ASSERT_TRUE(winplat::testing::write_bytes(path, winplat::testing::build_fat_image({}, packed)));
    // The same disk copied into a folder.
    std::string folder = dir / "setup";
    for (const ImageFile& f : packed)
        dir.write_file("setup/" + f.path, f.data);
    for (const std::string& drive : {path, folder}) {
        EXPECT_EQ(report(drive + ",expand"), expected) << drive;
        // Without the option the names end in '_' and no row is made. What remains is the header
        // and the blank line that --refs writes even before an empty list of pairs.
        EXPECT_EQ(report(drive), "path\tkind\tmodule\trefs\tmissing\tsize\n\n") << drive;  // nothing with an executable extension
    }
}

// Members the drive cannot show are said on standard error, and the rest of
// the archive is inventoried as the folder is.
TEST_F(ReportOnImages, MembersLeftOutAreSaid)
{
    std::string expected = report(dir / "disk");
    std::vector<ImageFile> members = tree;
    members.push_back({"../ESCAPE.EXE", "x"});
    members.push_back({tree.front().path, "a second copy"});
    std::string path = dir / "odd.zip", error;
    ASSERT_TRUE(winplat::testing::write_archive(path, ArchiveKind::kZip, members, &error)) << error;
    EXPECT_EQ(report(path), expected);
    std::string err = last.err;
    EXPECT_EQ(err.rfind("kelvane-report: C: member ../ESCAPE.EXE is left out: "
                        "its path is absolute or leads out of the archive\n",
                        0),
              0u)
        << err;
    EXPECT_NE(err.find("kelvane-report: C: member " + tree.front().path + " is left out: an earlier member has its path\n"),
              std::string::npos)
        << err;
}

TEST_F(ReportOnImages, AFileThatIsNoImageIsRefusedWithItsReason)
{
    std::string junk = dir.write_file("junk.img", std::string(2000, 'x'));
    EXPECT_EQ(report(junk), "failed: kelvane-report: C: " + junk + ": no disk image or archive of a kind read here\n");
}

}  // namespace
