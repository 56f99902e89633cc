// Metafiles as files and objects: recording to a file and to memory, the header a
// recording writes, loading by DOS and host path, bits and copies.
#include <unistd.h>

#include <cstdlib>

#include <winplat/test/kernel.h>

#include "gdi/emf/tests/emf_fixture.h"
#include "tests/temp_dir.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::TempDir;

// Gives each test its own drive C:, backed by a temporary directory, so that one file can be
// reached by DOS path and by host path.
class EmfFileTest : public EmfTest {
protected:
    void SetUp() override
    {
        EmfTest::SetUp();
        setenv("WINPLAT_HOME", home.path().c_str(), 1);
        home.write_file("winplat.ini", "[Drives]\nC=" + disk.path() + ",fixed\n");
        // The reset comes after the variable and the ini file are in place, so that a kernel set
        // up afresh finds this drive table and not an earlier one.
        winplat::test::reset_kernel();
    }
    void TearDown() override
    {
        // Undone in the reverse order of SetUp. The two directories are members and so still exist
        // at this point.
        winplat::test::reset_kernel();
        unsetenv("WINPLAT_HOME");
        EmfTest::TearDown();
    }

    // Leaves five records in a metafile: pen, selection, rectangle, selection, deletion. The
    // record count, bounds and pixel checks in the tests depend on this, so a change here must be
    // carried over to them.
    static void draw(HDC dc)
    {
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HGDIOBJ old = SelectObject(dc, pen);
        Rectangle(dc, 10, 20, 30, 40);
        // The old pen goes back first, because a pen should not be deleted while it is selected.
        SelectObject(dc, old);
        DeleteObject(pen);
    }

    TempDir home;
    // The root of drive C:.
    TempDir disk;
};

TEST_F(EmfFileTest, RecordingWritesTheHeaderFromWhatWasDrawn)
{
    // With no frame given, the frame is worked out from what is drawn. The literal's own
    // terminator supplies the second null that closes the description: 4 + 1 + 7 + 1 + 1 = 14
    // characters, the length checked below.
    HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, "Test\0Picture\0");
    EXPECT_EQ(GetObjectType(mdc), DWORD(OBJ_ENHMETADC));
    draw(mdc);
    HENHMETAFILE mf = CloseEnhMetaFile(mdc);
    ASSERT_NE(mf, nullptr);
    EXPECT_EQ(GetObjectType(mf), DWORD(OBJ_ENHMETAFILE));
    ENHMETAHEADER h{};
    EXPECT_EQ(GetEnhMetaFileHeader(mf, 0, nullptr), UINT(sizeof h));
    EXPECT_EQ(GetEnhMetaFileHeader(mf, sizeof h, &h), UINT(sizeof h));
    EXPECT_EQ(h.dSignature, DWORD(ENHMETA_SIGNATURE));
    // Bounds are inclusive device pixels; the frame is the same box in 0.01 mm at
    // 4 pixels per millimetre.
    EXPECT_EQ(describe(h.rclBounds), "(10, 20, 29, 39)");
    // One pixel is 25 units of 0.01 mm, so 10 gives 250 and 20 gives 500. The far edges come from
    // the last pixels drawn, 29 and 39, and give 725 and 975.
    EXPECT_EQ(describe(h.rclFrame), "(250, 500, 725, 975)");
    EXPECT_EQ(h.szlDevice.cx, 1000);
    EXPECT_EQ(h.szlMillimeters.cy, 250);
    EXPECT_EQ(h.nDescription, 14u);
    // Header, pen, two selections, rectangle, deletion, end of file.
    EXPECT_EQ(h.nRecords, 7u);
    // Slot 0 and the pen. The stock pen that is selected back takes no slot.
    EXPECT_EQ(h.nHandles, 2);
    EXPECT_EQ(h.nBytes, GetEnhMetaFileBits(mf, 0, nullptr));
    EXPECT_EQ(GetEnhMetaFileBits(mf, 0, nullptr) % 4, 0u);
    DeleteEnhMetaFile(mf);
}

TEST_F(EmfFileTest, FilesByDosAndHostPath)
{
    RECT frame{0, 0, kFrame, kFrame};
    HDC mdc = CreateEnhMetaFileA(0, "C:\\PIC.EMF", &frame, nullptr);
    draw(mdc);
    HENHMETAFILE written = CloseEnhMetaFile(mdc);
    ASSERT_NE(written, nullptr);

    HENHMETAFILE by_dos = GetEnhMetaFileA("C:\\PIC.EMF");
    HENHMETAFILE by_host = GetEnhMetaFileA((disk / "PIC.EMF").c_str());
    std::u16string wide = u"C:\\PIC.EMF";
    HENHMETAFILE by_wide = GetEnhMetaFileW(reinterpret_cast<LPCWSTR>(wide.c_str()));
    ASSERT_NE(by_dos, nullptr);
    ASSERT_NE(by_host, nullptr);
    ASSERT_NE(by_wide, nullptr);
    UINT size = GetEnhMetaFileBits(written, 0, nullptr);
    std::vector<BYTE> a(size), b(size);
    EXPECT_EQ(GetEnhMetaFileBits(written, size, a.data()), size);
    // The size comes from the recorded metafile, so a file of another length would already fail
    // here, before the bytes are compared.
    EXPECT_EQ(GetEnhMetaFileBits(by_host, size, b.data()), size);
    EXPECT_EQ(a, b);

    // A copy to a file reads back the same; a copy in memory plays the same.
    HENHMETAFILE copy = CopyEnhMetaFileA(by_dos, (disk / "copy.emf").c_str());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(TempDir::read_file(disk / "copy.emf"), std::string(a.begin(), a.end()));
    Canvas one(kPx, kPx), two(kPx, kPx);
    EXPECT_TRUE(play(one, copy));
    EXPECT_TRUE(play(two, by_wide));
    EXPECT_TRUE(one.same_pixels(two));
    // Equal canvases could both be blank; this pixel, the corner of the outline, shows that
    // something was drawn.
    EXPECT_EQ(one.at(10, 20), RGB(255, 0, 0));

    for (HENHMETAFILE mf : {written, by_dos, by_host, by_wide, copy})
        EXPECT_TRUE(DeleteEnhMetaFile(mf));
    EXPECT_EQ(GetEnhMetaFileA("C:\\NONE.EMF"), nullptr);
    EXPECT_EQ(GetEnhMetaFileA((disk / "none.emf").c_str()), nullptr);
    disk.write_file("TEXT.EMF", "not a metafile, but long enough to hold a header of eighty-eight bytes......");
    EXPECT_EQ(GetEnhMetaFileA("C:\\TEXT.EMF"), nullptr);
}

TEST_F(EmfFileTest, NamesWithoutADriveAreHostPathsFromTheCurrentDirectory)
{
    // The DOS current directory (C:'s root) holds a picture of the same name that must not be found.
    disk.write_file("HERE.EMF", "not a metafile, but long enough to hold a header of eighty-eight bytes......");
    TempDir here;
    char old[4096];
    // The current directory belongs to the whole process, so it is kept here to be put back.
    ASSERT_TRUE(getcwd(old, sizeof old));
    ASSERT_EQ(chdir(here.path().c_str()), 0);
    RECT frame{0, 0, kFrame, kFrame};
    HDC mdc = CreateEnhMetaFileA(0, "here.emf", &frame, nullptr);
    draw(mdc);
    HENHMETAFILE written = CloseEnhMetaFile(mdc);
    HENHMETAFILE bare = GetEnhMetaFileA("here.emf");
    HENHMETAFILE relative = GetEnhMetaFileA("./here.emf");
    // Restored before the assertions below, since a failing ASSERT leaves the test at once and
    // would strand later tests in the temporary directory.
    EXPECT_EQ(chdir(old), 0);
    ASSERT_NE(written, nullptr);
    // Shows that the recording itself went to the host's current directory; the two handles cover
    // reading.
    EXPECT_FALSE(TempDir::read_file(here / "here.emf").empty());
    EXPECT_NE(bare, nullptr);
    EXPECT_NE(relative, nullptr);
    for (HENHMETAFILE mf : {written, bare, relative})
        DeleteEnhMetaFile(mf);
}

TEST_F(EmfFileTest, DeletingAMetafileDcWithoutClosingItLeavesNothing)
{
    HDC mdc = CreateEnhMetaFileA(0, nullptr, nullptr, nullptr);
    draw(mdc);
    EXPECT_TRUE(DeleteDC(mdc));
    // Deleting the device context discards the recording, so its handle no longer yields a
    // metafile.
    EXPECT_EQ(CloseEnhMetaFile(mdc), nullptr);
}

}  // namespace
}  // namespace winplat::gdi::testing
