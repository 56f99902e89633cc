// emfrender on Windows metafiles: the format told by the bytes, not the name; a
// placeable file at its physical size at 96, 120 and 144 dpi, a plain one at its
// window extent; the same picture in PNG, PDF and SVG; turned; damaged.
#include <sys/wait.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/png_image.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);

using Png = winplat::testing::PngImage;

std::string quote(const std::string& s) { return "'" + s + "'"; }

class WmfRenderTest : public ::testing::Test {
protected:
    // A w by h window, red on the left half and blue on the right, recorded as a
    // Windows metafile; with inch, behind a placeable header of that box.
    std::string write(const std::string& name, int w, int h, int inch = 0, bool damaged = false)
    {
        HDC dc = CreateMetaFileA(nullptr);
        SetWindowOrgEx(dc, 0, 0, nullptr);
        SetWindowExtEx(dc, w, h, nullptr);
        SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        SelectObject(dc, red);
        Rectangle(dc, 0, 0, w / 2 + 1, h + 1);
        SelectObject(dc, blue);
        Rectangle(dc, w / 2, 0, w + 1, h + 1);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        DeleteObject(blue);
        HMETAFILE mf = CloseMetaFile(dc);
        std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
        GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
        DeleteMetaFile(mf);
        if (damaged)
            bytes.resize(bytes.size() - 10);  // the end record and half of the last one cut off
        if (inch) {
            unsigned short words[11] = {0xCDD7, 0x9AC6, 0, 0, 0, WORD(w), WORD(h), WORD(inch), 0, 0, 0};
            for (int i = 0; i < 10; ++i)
                words[10] ^= words[i];
            std::string header;
            for (unsigned short v : words)
                header += std::string{char(v & 0xFF), char(v >> 8)};
            bytes = header + bytes;
        }
        return dir.write_file(name, bytes);
    }

    struct Result {
        int status;
        std::string err;
    };
    Result run(const std::string& arguments)
    {
        std::string command = "'" EMFRENDER_PATH "' " + arguments + " 2>'" + (dir / "err") + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read_file(dir / "err")};
    }

    TempDir dir;
};

TEST_F(WmfRenderTest, PlaceableAtItsPhysicalSizePlainAtItsWindowExtent)
{
    // Placeable: 2880 by 1440 units at 1440 per inch, two inches by one.
    std::string placeable = write("placeable.emf", 2880, 1440, 1440);  // the name says nothing
    std::string plain = write("plain.wmf", 192, 96);
    const struct {
        std::string file;
        const char* options;
        int width, height;
    } cases[] = {
        {placeable, "", 192, 96},
        {placeable, "--dpi 120", 240, 120},
        {placeable, "--dpi 144", 288, 144},
        {plain, "", 192, 96},
        {plain, "--dpi 144", 288, 144},
        {plain, "--size 100x100", 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file + " " + c.options);
        std::string out = dir / "out.png";
        Result r = run(quote(c.file) + " " + quote(out) + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        Png png(out);
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), c.width);
        EXPECT_EQ(png.height(), c.height);
        EXPECT_EQ(png.at(c.width / 4, c.height / 2), kRed);
        EXPECT_EQ(png.at(c.width * 3 / 4, c.height / 2), kBlue);
    }
}

TEST_F(WmfRenderTest, PngPdfAndSvgAreTheSamePicture)
{
    std::string wmf = write("picture.wmf", 2880, 1440, 1440);
    std::string png = dir / "out.png", pdf = dir / "out.pdf", svg = dir / "out.svg";
    for (const std::string& out : {png, pdf, svg})
        ASSERT_EQ(run(quote(wmf) + " " + quote(out)).status, 0) << out;
    if (std::system("command -v pdftoppm >/dev/null && command -v rsvg-convert >/dev/null") != 0)
        GTEST_SKIP() << "pdftoppm or rsvg-convert is not installed";
    std::string from_pdf = dir / "pdf", from_svg = dir / "svg.png";
    ASSERT_EQ(std::system(("pdftoppm -png -r 96 -singlefile " + quote(pdf) + " " + quote(from_pdf)).c_str()), 0);
    ASSERT_EQ(std::system(("rsvg-convert -w 192 -h 96 -b white -o " + quote(from_svg) + " " + quote(svg)).c_str()), 0);
    Png a(png), b(from_pdf + ".png"), c(from_svg);
    ASSERT_TRUE(a.ok() && b.ok() && c.ok());
    for (const Png* other : {&b, &c}) {
        ASSERT_EQ(other->width(), a.width());
        ASSERT_EQ(other->height(), a.height());
        int differing = 0;
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                differing += a.at(x, y) != other->at(x, y);
        // Antialiased edges of the vector pages aside, the pictures are the same.
        EXPECT_LT(differing, a.width() * 2 + a.height() * 4);
        EXPECT_EQ(other->at(48, 48), kRed);
        EXPECT_EQ(other->at(144, 48), kBlue);
    }
}

// As a thumbnailer is called: an output without an extension, the kind named.
TEST_F(WmfRenderTest, FormatNamesTheKindWhateverTheOutputIsCalled)
{
    std::string wmf = write("picture.wmf", 2880, 1440, 1440);
    std::string out = dir / "thumbnail";
    ASSERT_EQ(run(quote(wmf) + " " + quote(out) + " --format png --size 64x64").status, 0);
    Png png(out);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.width(), 64);
    EXPECT_EQ(png.height(), 64);
    EXPECT_EQ(png.at(16, 32), kRed);
    EXPECT_EQ(png.at(16, 8), RGB(255, 255, 255));  // the wide picture leaves white above it
    Result r = run(quote(wmf) + " " + quote(out) + " --format bmp");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "emfrender: --format wants png, pdf or svg\n");
}

TEST_F(WmfRenderTest, TurnedAsAnEnhancedMetafileIs)
{
    std::string wmf = write("picture.wmf", 2880, 1440, 1440);
    std::string out = dir / "out.png";
    ASSERT_EQ(run(quote(wmf) + " " + quote(out) + " --rotate 90").status, 0);
    Png png(out);
    ASSERT_TRUE(png.ok());
    // Turned, it is drawn as an enhanced metafile, whose frame is inclusive: a pixel more.
    EXPECT_EQ(png.width(), 97);
    EXPECT_EQ(png.height(), 193);
    EXPECT_EQ(png.at(48, 144), kRed);  // counter-clockwise: the left half goes down
    EXPECT_EQ(png.at(48, 48), kBlue);
}

TEST_F(WmfRenderTest, APlainFileWithoutAWindowHasNoSize)
{
    HDC dc = CreateMetaFileA(nullptr);
    LineTo(dc, 10, 10);
    HMETAFILE mf = CloseMetaFile(dc);
    std::string bytes(GetMetaFileBitsEx(mf, 0, nullptr), '\0');
    GetMetaFileBitsEx(mf, UINT(bytes.size()), bytes.data());
    DeleteMetaFile(mf);
    std::string wmf = dir.write_file("line.wmf", bytes);
    Result r = run(quote(wmf) + " " + quote(dir / "out.png"));
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "emfrender: " + wmf + " has no size: no placeable header and no window extent\n");
}

TEST_F(WmfRenderTest, DamagedFileDrawsWhatItCanAndExitsTwo)
{
    std::string wmf = write("damaged.wmf", 192, 96, 0, true);
    std::string out = dir / "out.png";
    Result r = run(quote(wmf) + " " + quote(out));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "emfrender: " + wmf + " is damaged; drew what could be read\n");
    Png png(out);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.at(48, 48), kRed);
}

}  // namespace
