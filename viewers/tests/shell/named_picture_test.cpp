// A picture named on the command line: a Windows metafile, placeable or plain, is
// shown and printed at its true size exactly as pellum.emf is; a file that cannot
// be read leaves the window white and says why once on standard error.
#include <cmath>
#include <fstream>
#include <iterator>

#include "tests/print/pdf_raster.h"
#include "viewer_fixture.h"

namespace viewer_testing {
namespace {

class NamedPictureTest : public ViewerTest {
protected:
    void TearDown() override
    {
        NamePicture("");
        ViewerTest::TearDown();
    }

    // A Windows metafile of a black box filling its window of w by h units, written
    // by the recording DC; with inch, behind a placeable header of that box.
    std::string write_box(const std::string& name, int w, int h, int inch = 0)
    {
        HDC dc = CreateMetaFileA(nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        Rectangle(dc, 0, 0, w, h);
        HMETAFILE mf = CloseMetaFile(dc);
        std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
        GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
        DeleteMetaFile(mf);
        if (inch) {
            unsigned short words[11] = {0xCDD7, 0x9AC6, 0, 0, 0, WORD(w), WORD(h), WORD(inch), 0, 0, 0};
            for (int i = 0; i < 10; ++i)
                words[10] ^= words[i];
            std::string header(22, '\0');
            for (int i = 0; i < 11; ++i) {
                header[2 * i] = char(words[i] & 0xFF);
                header[2 * i + 1] = char(words[i] >> 8);
            }
            bytes = header + bytes;
        }
        return pictures.write_file(name, bytes);
    }

    // The black box's width and height on the screen.
    static void black_box(HWND hwnd, double* w, double* h, double* cx, double* cy)
    {
        ClientPixels p = capture_client(hwnd);
        int left = p.width, top = p.height, right = 0, bottom = 0;
        for (int y = 0; y < p.height; ++y)
            for (int x = 0; x < p.width; ++x)
                if (GetRValue(p.at(x, y)) < 128) {
                    left = std::min(left, x), right = std::max(right, x + 1);
                    top = std::min(top, y), bottom = std::max(bottom, y + 1);
                }
        *w = right - left, *h = bottom - top;
        *cx = (left + right) / 2.0 - p.width / 2.0, *cy = (top + bottom) / 2.0 - p.height / 2.0;
    }
};

#ifdef VIEWER_ROTATED
// Turned by 45 degrees, a w by h box covers (w + h) cos 45 both ways, its one-pixel
// border and the edges' grey a pixel more.
constexpr double kNear = 2.5;
double shown_w(double w, double h) { return (w + h) * std::cos(VIEWER_ANGLE); }
double shown_h(double w, double h) { return (w + h) * std::cos(VIEWER_ANGLE); }
#else
constexpr double kNear = 1.5;
double shown_w(double w, double) { return w; }
double shown_h(double, double h) { return h; }
#endif

TEST_F(NamedPictureTest, PlaceableFileAtItsTrueSizeAt96And120And144Dpi)
{
    // 1440 by 960 units at 1440 per inch: one inch by two thirds.
    std::string path = write_box("box.wmf", 1440, 960, 1440);
    for (int dpi : {96, 120, 144}) {
        SCOPED_TRACE(dpi);
        use_screen(dpi);
        NamePicture(path.c_str());
        HWND hwnd = open_window(700, 600);
        ASSERT_TRUE(hwnd);
        double w, h, cx, cy;
        black_box(hwnd, &w, &h, &cx, &cy);
        EXPECT_NEAR(w, shown_w(dpi, dpi * 2.0 / 3), kNear);
        EXPECT_NEAR(h, shown_h(dpi, dpi * 2.0 / 3), kNear);
        EXPECT_NEAR(cx, 0, 1);
        EXPECT_NEAR(cy, 0, 1);
        DestroyWindow(hwnd);
    }
}

TEST_F(NamedPictureTest, PlainFileIsItsWindowExtentAt96PixelsPerInch)
{
    // A name with a blank in it, in quotes, as a file manager hands it over.
    std::string path = write_box("plain box.wmf", 200, 100);
    NamePicture(("\"" + path + "\"").c_str());
    HWND hwnd = open_window(700, 600);
    double w, h, cx, cy;
    black_box(hwnd, &w, &h, &cx, &cy);
    EXPECT_NEAR(w, shown_w(200, 100), kNear);
    EXPECT_NEAR(h, shown_h(200, 100), kNear);
    DestroyWindow(hwnd);
}

TEST_F(NamedPictureTest, AFileThatCannotBeReadLeavesTheWindowWhiteAndSaysWhyOnce)
{
    struct Case {
        const char* file;
        const char* contents;  // nullptr: no such file
        const char* why;
    };
    const Case cases[] = {
        {"missing.wmf", nullptr, "cannot be read"},
        {"notes.wmf", "not a picture at all", "is not a metafile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        use_screen(96);
        std::string path = c.contents ? pictures.write_file(c.file, c.contents) : pictures / c.file;
        NamePicture(path.c_str());
        ::testing::internal::CaptureStderr();
        HWND hwnd = open_window(300, 200);
        ASSERT_TRUE(hwnd);
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);  // a second paint says nothing more
        std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said, std::string(VIEWER_NAME) + ": " + path + " " + c.why + "\n");
        double w, h, cx, cy;
        black_box(hwnd, &w, &h, &cx, &cy);
        EXPECT_LE(w, 0);
        DestroyWindow(hwnd);
    }
}

TEST_F(NamedPictureTest, PrintedCentredOnThePageAtItsTrueSize)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    std::string path = write_box("box.wmf", 1440, 960, 1440);
    NamePicture(path.c_str());
    std::string pdf = pictures / "printed.pdf";
    std::string port = "FILE:" + pdf;
    set_printer_line(("Office,winplat," + port).c_str());
    ASSERT_TRUE(PrintPicture(nullptr));
    const int render_dpi = 150;
    GreyPage page;
    ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, render_dpi, &page));
    int box[4];
    page.ink(box, 128);
    EXPECT_NEAR(box[2] - box[0], shown_w(render_dpi, render_dpi * 2.0 / 3), 2.5);
    EXPECT_NEAR(box[3] - box[1], shown_h(render_dpi, render_dpi * 2.0 / 3), 2.5);
    HDC printer = CreateDCA("winplat", "Office", port.c_str(), nullptr);
    double scale = render_dpi / double(GetDeviceCaps(printer, LOGPIXELSX));
    double centre_x = (GetDeviceCaps(printer, PHYSICALOFFSETX) + GetDeviceCaps(printer, HORZRES) / 2.0) * scale;
    double centre_y = (GetDeviceCaps(printer, PHYSICALOFFSETY) + GetDeviceCaps(printer, VERTRES) / 2.0) * scale;
    DeleteDC(printer);
    EXPECT_NEAR((box[0] + box[2]) / 2.0, centre_x, 2.0);
    EXPECT_NEAR((box[1] + box[3]) / 2.0, centre_y, 2.0);
}

}  // namespace
}  // namespace viewer_testing
