// emfrender run as a program: sizes of its PNG and PDF output, the SVG read back,
// and its error lines and exit codes.
#include <sys/wait.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/emf/emf_bytes.h"
#include "tests/temp_dir.h"

namespace {

using winplat::testing::TempDir;

struct Result {
    int status;
    std::string err;
};

// A PNG read back: size and pixels.
class Png {
public:
    explicit Png(const std::string& path) : s_(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s_); }
    bool ok() const { return cairo_surface_status(s_) == CAIRO_STATUS_SUCCESS; }
    int width() const { return cairo_image_surface_get_width(s_); }
    int height() const { return cairo_image_surface_get_height(s_); }
    COLORREF at(int x, int y) const
    {
        const unsigned char* d = cairo_image_surface_get_data(s_);
        uint32_t p = reinterpret_cast<const uint32_t*>(d + size_t(y) * cairo_image_surface_get_stride(s_))[x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

private:
    cairo_surface_t* s_;
};

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

class EmfRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two inches by one: red on the left, blue on the right.
        RECT frame{0, 0, 5080, 2540};
        HDC dc = CreateEnhMetaFileA(0, picture.c_str(), &frame, nullptr);
        SetMapMode(dc, MM_HIMETRIC);
        SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        SelectObject(dc, red);
        Rectangle(dc, 0, 0, 2540, -2540);
        SelectObject(dc, blue);
        Rectangle(dc, 2540, 0, 5080, -2540);
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        DeleteObject(blue);
        DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    }

    Result run(const std::string& arguments)
    {
        std::string command = "'" EMFRENDER_PATH "' " + arguments + " 2>'" + (dir / "err") + "'";
        int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, TempDir::read_file(dir / "err")};
    }

    static std::string quote(const std::string& s) { return "'" + s + "'"; }

    TempDir dir;
    std::string picture = dir / "pic.emf";
};

TEST_F(EmfRenderTest, PngHasTheFrameAtTheResolution)
{
    const struct {
        const char* options;
        int width, height;
        POINT red, blue, white;
    } cases[] = {
        {"", 192, 96, {48, 48}, {144, 48}, {-1, -1}},
        {"--dpi 192", 384, 192, {96, 96}, {288, 96}, {-1, -1}},
        {"--size 100x100", 100, 100, {25, 50}, {75, 50}, {50, 10}},
        {"--rotate 90", 96, 192, {48, 144}, {48, 48}, {-1, -1}},  // counter-clockwise: left goes down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string out = dir / "out.png";
        Result r = run(quote(picture) + " " + quote(out) + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        Png png(out);
        ASSERT_TRUE(png.ok());
        EXPECT_NEAR(png.width(), c.width, 1);
        EXPECT_NEAR(png.height(), c.height, 1);
        EXPECT_EQ(png.at(c.red.x, c.red.y), kRed);
        EXPECT_EQ(png.at(c.blue.x, c.blue.y), kBlue);
        if (c.white.x >= 0) {
            EXPECT_EQ(png.at(c.white.x, c.white.y), kWhite);
        }
    }
}

TEST_F(EmfRenderTest, PdfPageHasTheFrameSize)
{
    std::string out = dir / "out.pdf";
    Result r = run(quote(picture) + " " + quote(out));
    ASSERT_EQ(r.status, 0) << r.err;
    FILE* p = popen(("pdfinfo " + quote(out) + " 2>/dev/null").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string info;
    char buf[256];
    while (fgets(buf, sizeof buf, p))
        info += buf;
    if (pclose(p) != 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    // Two inches by one are 144 by 72 points.
    EXPECT_NE(info.find(" 144 x 72 pts\n"), std::string::npos) << info;
}

TEST_F(EmfRenderTest, SvgReadsBackAsTheSamePicture)
{
    std::string svg = dir / "out.svg", png = dir / "out.png", back = dir / "back.png";
    ASSERT_EQ(run(quote(picture) + " " + quote(svg)).status, 0);
    ASSERT_EQ(run(quote(picture) + " " + quote(png)).status, 0);
    std::string convert = "rsvg-convert -w 192 -h 96 -b white -o " + quote(back) + " " + quote(svg) + " 2>/dev/null";
    if (std::system(convert.c_str()) != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    Png a(png), b(back);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(b.width(), a.width());
    ASSERT_EQ(b.height(), a.height());
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.at(x, y) != b.at(x, y);
    // Antialiased edges of the vector page aside, the pictures are the same.
    EXPECT_LT(differing, a.width() * 2 + a.height() * 4);
    EXPECT_EQ(b.at(48, 48), kRed);
    EXPECT_EQ(b.at(144, 48), kBlue);
}

TEST_F(EmfRenderTest, ErrorsAreOneLineAndExitCodes)
{
    std::string not_emf = dir.write_file("text.emf", std::string(200, 'x'));
    std::string out = dir / "out.png";
    const struct {
        std::string arguments;
        int status;
        std::string err;
    } cases[] = {
        {quote(dir / "none.emf") + " " + quote(out), 1, "emfrender: cannot read " + (dir / "none.emf") + "\n"},
        {quote(not_emf) + " " + quote(out), 1, "emfrender: " + not_emf + " is not an enhanced metafile\n"},
        {quote(picture) + " " + quote(dir / "no/such/dir/out.png"), 1,
         "emfrender: cannot write " + (dir / "no/such/dir/out.png") + "\n"},
        {quote(picture) + " " + quote(dir / "no/such/dir/out.pdf"), 1,
         "emfrender: cannot write " + (dir / "no/such/dir/out.pdf") + "\n"},
        {quote(picture) + " " + quote(dir / "out.bmp"), 1,
         "emfrender: the output must end in .png, .pdf or .svg: " + (dir / "out.bmp") + "\n"},
        {quote(picture) + " " + quote(out) + " --dpi 0", 1, "emfrender: --dpi wants a resolution from 1 to 10000\n"},
        {quote(picture) + " " + quote(out) + " --size 10", 1, "emfrender: --size wants WIDTHxHEIGHT in pixels\n"},
        {quote(picture) + " " + quote(out) + " --antialias grey", 1, "emfrender: --antialias wants none or gray\n"},
        {quote(picture), 1,
         "emfrender: usage: emfrender INPUT.emf OUTPUT.png|OUTPUT.pdf|OUTPUT.svg [--dpi N] [--rotate DEGREES] "
         "[--size WxH] [--antialias none|gray]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(EmfRenderTest, DamagedFileRendersWhatItCanAndExitsTwo)
{
    // A red square, then a record whose size runs past the end.
    winplat::testing::EmfBytes b({0, 0, 2540, 2540}, 1000, 250, 2);
    b.record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0});
    b.record(EMR_SELECTOBJECT, {1});
    b.record(EMR_RECTANGLE, {0, 0, 50, 50});
    b.record_sized(EMR_LINETO, 4000, {0, 0});
    std::vector<uint8_t> bytes = b.bytes();
    std::string damaged = dir / "damaged.emf";
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out = dir / "out.png";
    Result r = run(quote(damaged) + " " + quote(out));
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "emfrender: " + damaged + " is damaged; drew what could be read\n");
    Png png(out);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.at(10, 10), kRed);
}

}  // namespace
