// Windows metafiles as objects: files written by the recording DC and read back,
// copies, the bits, deletion, and an enhanced metafile carried in comments.
#include <fstream>
#include <iterator>

#include <winplat/byte_reader.h>
#include <winplat/wmf_records.h>

#include "gdi/tests/gdi_fixture.h"
#include "gdi/wmf/tests/wmf_bytes.h"
#include "tests/temp_dir.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::TempDir;
using winplat::testing::WmfBytes;
constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);

std::vector<uint8_t> bits_of(HMETAFILE mf)
{
    // The first call, with no buffer, gives only the size; the second fills a buffer of that size.
    // The handle stays with the caller.
    std::vector<uint8_t> bytes(GetMetaFileBitsEx(mf, 0, nullptr));
    GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
    return bytes;
}

std::vector<uint8_t> file_bytes(const std::string& path)
{
    // Binary mode keeps line-end bytes as they are. A file that cannot be opened gives an empty
    // vector, which then fails the comparison with the expected bytes.
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST_F(GdiTest, RecordedFilesReadBackCopyAndDelete)
{
    TempDir dir;
    std::string path = dir / "line.wmf";
    HDC dc = CreateMetaFileA(path.c_str());
    ASSERT_NE(dc, nullptr);
    MoveToEx(dc, 1, 2, nullptr);
    LineTo(dc, 30, 2);
    HMETAFILE mf = CloseMetaFile(dc);
    ASSERT_NE(mf, nullptr);
    // Taken before any deletion, as the reference that the file on disk, the handle read back and
    // the copy are all compared with.
    std::vector<uint8_t> bytes = bits_of(mf);
    EXPECT_EQ(file_bytes(path), bytes);
    // The header: on disk or in memory, 9 words, its size in words.
    ASSERT_GE(bytes.size(), 18u);
    EXPECT_EQ(bytes[2], 9);
    // Only the low two bytes of the 32-bit size at offset 6 are put together, which is enough for
    // a file this small. The size counts words, hence the doubling.
    EXPECT_EQ(size_t(bytes[6] | bytes[7] << 8) * 2, bytes.size());

    HMETAFILE read = GetMetaFileA(path.c_str());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(bits_of(read), bytes);
    std::string copy_path = dir / "copy.wmf";
    HMETAFILE copy = CopyMetaFileA(read, copy_path.c_str());
    EXPECT_EQ(file_bytes(copy_path), bytes);
    Canvas canvas(32, 8);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), copy));
    // The line covers x from 1 to 29: LineTo leaves out its end point, 30. That makes one blank,
    // 29 set pixels and two blanks.
    EXPECT_EQ(canvas.row(2, 0, 32), ".#############################..");
    EXPECT_TRUE(DeleteMetaFile(mf));
    // A second deletion of the same handle has to fail cleanly, and so does playing a deleted one
    // at the end.
    EXPECT_FALSE(DeleteMetaFile(mf));
    EXPECT_TRUE(DeleteMetaFile(read));
    EXPECT_TRUE(DeleteMetaFile(copy));
    EXPECT_FALSE(PlayMetaFile(canvas.dc(), copy));
}

TEST_F(GdiTest, APlaceableFileIsNoMetafileToTheLoadingCalls)
{
    TempDir dir;
    std::vector<uint8_t> bytes = WmfBytes::placeable(WmfBytes().eof().bytes(), 0, 0, 96, 96, 96);
    // Built from a range, not from a C string, so the zero bytes in the file are kept.
    std::string path = dir.write_file("placeable.wmf", std::string(bytes.begin(), bytes.end()));
    EXPECT_EQ(GetMetaFileA(path.c_str()), nullptr);
    EXPECT_EQ(SetMetaFileBitsEx(UINT(bytes.size()), bytes.data()), nullptr);
    // The same bytes load once the 22-byte placeable header is skipped, so that header alone was
    // the reason for the refusals.
    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size() - 22), bytes.data() + 22);
    EXPECT_NE(mf, nullptr);
    DeleteMetaFile(mf);
}

// An enhanced metafile in two comment escapes, after records of another picture:
// it is what plays, over the file's window, and what SetWinMetaFileBits gives back.
TEST_F(GdiTest, AnEnhancedMetafileInCommentsIsThePicture)
{
    RECT frame{0, 0, 846, 846};  // 32 pixels at 96 per inch
    HDC edc = CreateEnhMetaFileA(0, nullptr, &frame, nullptr);
    HBRUSH blue = CreateSolidBrush(kBlue);
    // Without a pen, Rectangle fills one pixel less to the right and bottom, so 33 is passed to
    // cover pixels 0 to 32 exclusive.
    SelectObject(edc, GetStockObject(NULL_PEN));
    SelectObject(edc, blue);
    Rectangle(edc, 0, 0, 33, 33);
    HENHMETAFILE emf = CloseEnhMetaFile(edc);
    // The brush can go only now: until the recording was closed it was still selected in that DC.
    DeleteObject(blue);
    std::vector<uint8_t> emf_bytes(GetEnhMetaFileBits(emf, 0, nullptr));
    GetEnhMetaFileBits(emf, UINT(emf_bytes.size()), emf_bytes.data());
    DeleteEnhMetaFile(emf);

    WmfBytes w(1);
    w.record(META_SETWINDOWORG, {0, 0});
    w.record(META_SETWINDOWEXT, {32, 32});
    size_t half = emf_bytes.size() / 2;
    for (int piece = 0; piece < 2; ++piece) {
        // The second piece takes whatever the first left, so the two sizes add up to the total
        // even if it is odd.
        size_t from = piece ? half : 0, size = piece ? emf_bytes.size() - half : half;
        wmr::EmbeddedEmf block;
        // Both blocks repeat the number of pieces and the total size. The remaining size counts
        // the bytes still to come after the piece: the second half for the first block, 0 for the
        // last.
        block.record_count = 2;
        block.this_size = uint32_t(size);
        block.remaining = uint32_t(piece ? 0 : emf_bytes.size() - half);
        block.total_size = uint32_t(emf_bytes.size());
        winplat::ByteWriter data;
        emr::write(data, block);
        data.bytes(emf_bytes.data() + from, size);
        // The byte count covers the 34-byte block and the piece behind it, not the piece alone.
        w.record(META_ESCAPE, {MFCOMMENT, int32_t(data.size())}, data.data());
    }
    // A red square over the whole window stands in for the other picture, so the colour in the
    // middle shows which of the two was played.
    w.record(META_CREATEBRUSHINDIRECT, {BS_SOLID, 0x00FF, 0, 0});
    w.record(META_SELECTOBJECT, {0});
    w.record(META_RECTANGLE, {32, 32, 0, 0});
    std::vector<uint8_t> bytes = w.eof().bytes();

    HMETAFILE mf = SetMetaFileBitsEx(UINT(bytes.size()), bytes.data());
    Canvas canvas(32, 32);
    EXPECT_TRUE(PlayMetaFile(canvas.dc(), mf));
    EXPECT_EQ(canvas.at(16, 16), kBlue);
    DeleteMetaFile(mf);

    HENHMETAFILE back = SetWinMetaFileBits(UINT(bytes.size()), bytes.data(), 0, nullptr);
    ASSERT_NE(back, nullptr);
    std::vector<uint8_t> back_bytes(GetEnhMetaFileBits(back, 0, nullptr));
    GetEnhMetaFileBits(back, UINT(back_bytes.size()), back_bytes.data());
    // The embedded metafile has to come back byte for byte, not as a conversion of the records
    // around it.
    EXPECT_EQ(back_bytes, emf_bytes);
    DeleteEnhMetaFile(back);

    // Pieces that do not add up are no picture: the records play.
    std::vector<uint8_t> cut = bytes;
    // The first block starts at byte 48: 18 for the header, two window records of 10 bytes each, 6
    // for the escape's record header and 4 for its function and count words. Flipping the lowest
    // bit puts this total one off, so it disagrees with the pieces and with the second block.
    cut[18 + 2 * 10 + 6 + 4 + wmr::kEmbeddedTotalAt] ^= 1;  // the first piece's total
    HMETAFILE plain = SetMetaFileBitsEx(UINT(cut.size()), cut.data());
    Canvas other(32, 32);
    PlayMetaFile(other.dc(), plain);
    EXPECT_EQ(other.at(16, 16), kRed);
    DeleteMetaFile(plain);
}

}  // namespace
}  // namespace winplat::gdi::testing
