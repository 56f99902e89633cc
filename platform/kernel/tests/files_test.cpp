/*
 * Checks opening, reading, writing, seeking and deleting host files through the Windows file
 * calls. The fixture builds a small tree, maps it as the fixed drive C: and an empty directory as
 * the CD-ROM drive R:, and keeps one file outside both that must stay out of reach. Tests go in by
 * DOS names, then compare return values, the error in OFSTRUCT and at times the host file itself.
 * Handles are 16-bit values that go stale on close, and each one has its own position.
 */
#include <cstring>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <windows.h>

#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

// _lread and _lwrite return an unsigned count, so the negative HFILE_ERROR is cast to compare with
// it.
constexpr UINT kReadError = static_cast<UINT>(HFILE_ERROR);

class Files : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        disk.write_file("Windows/System/LongLibraryName.dll", "0123456789");
        disk.write_file("Data/empty.dat", "");
        // Host mode 0444 is what makes the write, read-write and delete opens of RO.TXT fail with
        // error 5.
        chmod(disk.write_file("Data/ro.txt", "r").c_str(), 0444);
        outside.write_file("secret.txt", "secret");
        // This link sits inside C: but leads out of it, so opening it must be refused even though
        // the host would follow it.
        symlink((outside / "secret.txt").c_str(), (disk / "Data/LINK.TXT").c_str());
        // The tree is complete before the drives are mapped. R: exists to give OpenFile a drive
        // that is not fixed.
        write_platform_ini("[Drives]\nC=" + disk.path() + ",fixed\nR=" + cd.path() + ",cdrom\n");
    }

    TempDir disk, cd, outside;
};

TEST_F(Files, OpenFileReadsSeeksAndFillsTheStructure)
{
    OFSTRUCT ofs;
    // Filled with a pattern, so that a field OpenFile leaves alone cannot pass for one it set to
    // 0.
    std::memset(&ofs, 0x55, sizeof ofs);
    // LONGLI~1.DLL is the 8.3 alias of LongLibraryName.dll: its first six letters, ~1 and the
    // extension.
    HFILE h = OpenFile("c:\\windows\\system\\longli~1.dll", &ofs, OF_READ | OF_SHARE_DENY_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    // DOS keeps handles 0 to 4 for the standard devices, and a handle must fit in 16 bits.
    EXPECT_GE(h, 5);
    EXPECT_LE(h, 0xFFFF);
    EXPECT_EQ(ofs.cBytes, sizeof(OFSTRUCT));
    EXPECT_NE(ofs.fFixedDisk, 0);
    EXPECT_EQ(ofs.nErrCode, 0);
    EXPECT_STREQ(ofs.szPathName, "C:\\WINDOWS\\SYSTEM\\LONGLI~1.DLL");

    char buf[16] = {};
    EXPECT_EQ(_lread(h, buf, 4), 4u);
    EXPECT_STREQ(buf, "0123");
    // Origin 1 is the current position, so moving by 0 just reports it.
    EXPECT_EQ(_llseek(h, 0, 1), 4);
    // Origin 2 is the end: 10 - 3 = 7, which leaves three bytes for the next read.
    EXPECT_EQ(_llseek(h, -3, 2), 7);
    EXPECT_EQ(_lread(h, buf, sizeof buf), 3u);  // a short read at the end
    EXPECT_EQ(std::string(buf, 3), "789");
    EXPECT_EQ(_lread(h, buf, sizeof buf), 0u);
    EXPECT_EQ(_llseek(h, 2, 0), 2);
    EXPECT_EQ(_lread(h, buf, 1), 1u);
    EXPECT_EQ(buf[0], '2');
    EXPECT_EQ(_llseek(h, -1, 0), HFILE_ERROR);
    EXPECT_EQ(_llseek(h, 0, 3), HFILE_ERROR);
    EXPECT_EQ(_lread(h, nullptr, 1), kReadError);
    EXPECT_EQ(_lclose(h), 0);

    ASSERT_EQ(DosChangeDirectory("C:\\DATA"), 0);
    h = _lopen("EMPTY.DAT", OF_READ);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lread(h, buf, 1), 0u);
    EXPECT_EQ(_lclose(h), 0);

    ofs = {};
    // 18 bytes are the 17 characters of the path and its NUL. OF_REOPEN takes the name from here,
    // so the path argument may be null.
    std::memcpy(ofs.szPathName, "C:\\DATA\\EMPTY.DAT", 18);
    h = OpenFile(nullptr, &ofs, OF_REOPEN | OF_READ);
    EXPECT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lclose(h), 0);
}

TEST_F(Files, FailuresLeaveTheDosErrorInTheStructure)
{
    const std::string too_long = "C:\\" + std::string(150, 'A');
    // Error 2 is a missing file in a directory that exists, 3 a path that cannot be resolved or is
    // no valid DOS name (too long, a control character, climbing above the root, an unmapped
    // drive), and 5 a file that exists but is refused, including a directory.
    const struct {
        const char* path;
        UINT style;
        WORD error;
    } cases[] = {
        {"C:\\DATA\\MISSING.DAT", OF_READ, 2},
        {"C:\\NODIR\\X.DAT", OF_READ, 3},
        {"C:\\DATA", OF_READ, 5},
        {"C:\\DATA\\RO.TXT", OF_WRITE, 5},
        {"C:\\DATA\\RO.TXT", OF_READWRITE, 5},
        {"C:\\DATA\\RO.TXT", OF_DELETE, 5},
        {"C:\\DATA\\LINK.TXT", OF_READ, 5},
        {"C:\\DATA\\LINK.TXT", OF_CREATE, 5},
        {"C:\\..\\secret.txt", OF_READ, 3},
        {"C:\\DATA\\LONGFILENAME.DAT", OF_READ, 3},
        {too_long.c_str(), OF_READ, 3},
        {"C:\\DATA\\A\x1b.DAT", OF_READ, 3},
        {"Q:\\X.DAT", OF_READ, 3},
        {"", OF_READ, 3},
    };
    for (const auto& c : cases) {
        OFSTRUCT ofs;
        EXPECT_EQ(OpenFile(c.path, &ofs, c.style), HFILE_ERROR) << c.path;
        EXPECT_EQ(ofs.nErrCode, c.error) << c.path;
        EXPECT_EQ(ofs.cBytes, sizeof(OFSTRUCT)) << c.path;
    }
    EXPECT_EQ(_lopen("C:\\DATA\\MISSING.DAT", OF_READ), HFILE_ERROR);
    // The OF_CREATE case above would have emptied this file had it followed the link.
    EXPECT_EQ(TempDir::read_file(outside / "secret.txt"), "secret");
}

TEST_F(Files, ClosedHandlesAreRefused)
{
    HFILE first = _lopen("C:\\DATA\\RO.TXT", OF_READ);
    ASSERT_NE(first, HFILE_ERROR);
    ASSERT_EQ(_lclose(first), 0);
    char byte;
    EXPECT_EQ(_lread(first, &byte, 1), kReadError);
    EXPECT_EQ(_llseek(first, 0, 0), HFILE_ERROR);
    EXPECT_EQ(_lclose(first), HFILE_ERROR);
    HFILE second = _lopen("C:\\DATA\\RO.TXT", OF_READ);
    EXPECT_NE(second, first);  // the same slot, another generation
    EXPECT_EQ(_lread(first, &byte, 1), kReadError);
    EXPECT_EQ(_lread(second, &byte, 1), 1u);
    // 4 lies below the first file handle, and 0x10005 has a bit above the 16 a handle uses, which
    // must not be cut off to give 5.
    for (HFILE never : {0, -1, 1, 4, 0x7FFF, 0x10005})
        EXPECT_EQ(_lclose(never), HFILE_ERROR) << never;
    EXPECT_EQ(_lclose(second), 0);
}

// Each handle has its own position, which reads, writes and seeks share.
TEST_F(Files, PositionsBelongToTheHandle)
{
    HFILE rw = OpenFile("C:\\DATA\\EMPTY.DAT", nullptr, OF_READWRITE);
    // A second handle on the same file: it stays at 0 while rw writes and moves.
    HFILE reader = _lopen("C:\\DATA\\EMPTY.DAT", OF_READ);
    ASSERT_NE(rw, HFILE_ERROR);
    ASSERT_NE(reader, HFILE_ERROR);
    EXPECT_EQ(_lwrite(rw, "abcdef", 6), 6u);
    EXPECT_EQ(_llseek(rw, 0, 1), 6);
    EXPECT_EQ(_llseek(rw, -4, 1), 2);
    char buf[16] = {};
    EXPECT_EQ(_lread(rw, buf, 2), 2u);
    EXPECT_EQ(std::string(buf, 2), "cd");
    EXPECT_EQ(_lwrite(rw, "X", 1), 1u);  // at 4, after the read
    // 5 - 10 would lie before the start of the file.
    EXPECT_EQ(_llseek(rw, -10, 1), HFILE_ERROR);
    EXPECT_EQ(_llseek(rw, 0, 1), 5);  // a refused seek leaves the position
    // Past the end: a read gives nothing, a write leaves a gap of zeros.
    EXPECT_EQ(_llseek(rw, 8, 0), 8);
    EXPECT_EQ(_lread(rw, buf, 4), 0u);
    // The file was 6 bytes long, so writing at 8 fills 6 and 7 with zeros and makes it 9.
    EXPECT_EQ(_lwrite(rw, "Z", 1), 1u);
    EXPECT_EQ(_llseek(rw, 0, 2), 9);

    EXPECT_EQ(_lread(reader, buf, sizeof buf), 9u);
    // The length is given because the text holds NULs, at which a plain literal would end.
    EXPECT_EQ(std::string(buf, 9), std::string("abcdXf\0\0Z", 9));
    EXPECT_EQ(_lread(reader, buf, sizeof buf), 0u);
    EXPECT_EQ(_llseek(reader, 0, 1), 9);
    EXPECT_EQ(_lwrite(reader, "no", 2), kReadError);  // opened for reading only
    EXPECT_EQ(_lclose(reader), 0);
    EXPECT_EQ(_lclose(rw), 0);
}

// Small reads of a reading handle come from what it read ahead; they must give
// the file's bytes across the read-ahead's edge and after writes of the program.
TEST_F(Files, ReadsAheadGiveTheFilesBytes)
{
    std::string pattern;
    // Steps of 7 through 26 letters repeat only after 26 bytes, so data taken from a slightly
    // wrong offset does not match.
    for (int i = 0; i < 10000; ++i)
        pattern += static_cast<char>('A' + (i * 7) % 26);
    disk.write_file("Data/big.dat", pattern);
    HFILE reader = _lopen("C:\\DATA\\BIG.DAT", OF_READ);
    ASSERT_NE(reader, HFILE_ERROR);
    struct Piece {
        LONG at;
        UINT size;
        UINT expected;
    };
    // The order matters: each piece meets the read-ahead that the pieces before it left behind.
    const Piece pieces[] = {
        {0, 64, 64}, {100, 512, 512}, {4090, 20, 20},  // across the first read-ahead's end
        {4000, 100, 100},                             // back before the refilled one
        {50, 6000, 6000},                             // larger than a read-ahead
        {9990, 64, 10}, {10000, 1, 0}, {12000, 1, 0},  // the end and past it
    };
    char buf[8192];
    for (const Piece& p : pieces) {
        SCOPED_TRACE(p.at);
        ASSERT_EQ(_llseek(reader, p.at, 0), p.at);
        ASSERT_EQ(_lread(reader, buf, p.size), p.expected);
        // substr throws for a start beyond the string, so 12000 is held to 10000, which gives an
        // empty string.
        EXPECT_EQ(std::string(buf, p.expected), pattern.substr(std::min<size_t>(p.at, 10000), p.expected));
        EXPECT_EQ(_llseek(reader, 0, 1), p.at + static_cast<LONG>(p.expected));
    }

    // A write of this program, and a file it made longer, are seen at once.
    HFILE writer = _lopen("C:\\DATA\\BIG.DAT", OF_READWRITE);
    ASSERT_NE(writer, HFILE_ERROR);
    ASSERT_EQ(_llseek(reader, 0, 0), 0);
    // Fills the read-ahead with the old bytes, so the write below must make it invalid.
    ASSERT_EQ(_lread(reader, buf, 4), 4u);
    EXPECT_EQ(_lwrite(writer, "wxyz", 4), 4u);
    ASSERT_EQ(_llseek(reader, 0, 0), 0);
    ASSERT_EQ(_lread(reader, buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "wxyz");
    ASSERT_EQ(_llseek(reader, 9998, 0), 9998);
    // The reader has now met the end at 10000 and must not remember it once the writer adds to the
    // file.
    ASSERT_EQ(_lread(reader, buf, 8), 2u);
    ASSERT_EQ(_llseek(writer, 0, 2), 10000);
    EXPECT_EQ(_lwrite(writer, "tail", 4), 4u);
    ASSERT_EQ(_llseek(reader, 10000, 0), 10000);
    ASSERT_EQ(_lread(reader, buf, 8), 4u);
    EXPECT_EQ(std::string(buf, 4), "tail");
    EXPECT_EQ(_lclose(writer), 0);
    EXPECT_EQ(_lclose(reader), 0);
}

TEST_F(Files, ParseExistCreateWriteAndDelete)
{
    OFSTRUCT ofs;
    // OF_PARSE only fills in the structure: the file does not exist yet and no handle comes back.
    EXPECT_EQ(OpenFile("c:\\data\\new.txt", &ofs, OF_PARSE), 0);
    EXPECT_STREQ(ofs.szPathName, "C:\\DATA\\NEW.TXT");
    EXPECT_EQ(OpenFile("r:\\any.txt", &ofs, OF_PARSE), 0);
    EXPECT_EQ(ofs.fFixedDisk, 0);

    EXPECT_EQ(OpenFile("C:\\DATA\\NEW.TXT", &ofs, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 2);
    HFILE h = OpenFile("C:\\DATA\\NEW.TXT", &ofs, OF_CREATE | OF_WRITE);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "hello world", 11), 11u);
    EXPECT_EQ(_llseek(h, 5, 0), 5);
    EXPECT_EQ(_lwrite(h, "", 0), 0u);  // cuts the file here
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(TempDir::read_file(disk / "Data/NEW.TXT"), "hello");

    HFILE exist = OpenFile("c:\\data\\new.txt", &ofs, OF_EXIST);
    EXPECT_NE(exist, HFILE_ERROR);
    EXPECT_EQ(_lclose(exist), HFILE_ERROR);  // OF_EXIST leaves nothing open

    // Attribute 1 is read-only. It binds later opens, while the handle that created the file can
    // still write.
    h = _lcreat("C:\\DATA\\LOCKED.TXT", 1);
    ASSERT_NE(h, HFILE_ERROR);
    EXPECT_EQ(_lwrite(h, "x", 1), 1u);
    EXPECT_EQ(_lclose(h), 0);
    EXPECT_EQ(OpenFile("C:\\DATA\\LOCKED.TXT", &ofs, OF_WRITE), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 5);

    EXPECT_EQ(OpenFile("C:\\DATA\\NEW.TXT", &ofs, OF_DELETE), TRUE);
    EXPECT_EQ(access((disk / "Data/NEW.TXT").c_str(), F_OK), -1);
    EXPECT_EQ(OpenFile("C:\\DATA\\NEW.TXT", &ofs, OF_DELETE), HFILE_ERROR);
    EXPECT_EQ(ofs.nErrCode, 2);
}

}  // namespace
