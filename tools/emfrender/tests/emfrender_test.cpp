// emfrender run as a program: sizes of its PNG and PDF output, the SVG read back,
// and its error lines and exit codes; a picture made of bitmaps the same in its PNG,
// its vector pages and on printed pages.
#include <sys/wait.h>

#include <cairo.h>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "tests/emf/emf_bytes.h"
#include "tests/png_image.h"
#include "tests/print/pdf_raster.h"
#include "tests/print/private_cupsd.h"
#include "tests/scoped_env.h"
#include "tests/temp_dir.h"
#include "tests/tool_run.h"

namespace {

using winplat::testing::GreyPage;
using winplat::testing::TempDir;

using Result = winplat::testing::ToolRun;

using Png = winplat::testing::PngImage;

// A PNG in grey, weighted as poppler's grey rendering weighs the colours.
GreyPage grey_of(const Png& png)
{
    GreyPage g;
    g.width = png.width();
    g.height = png.height();
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x) {
            // The weights add up to 256, so the shift by 8 keeps the range: white gives 255 * 256
            // >> 8 = 255, and pure red 255 * 77 >> 8 = 76. Pixels are appended row by row.
            COLORREF c = png.at(x, y);
            g.pixels.push_back(
                static_cast<unsigned char>((GetRValue(c) * 77 + GetGValue(c) * 151 + GetBValue(c) * 28) >> 8));
        }
    return g;
}

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// Gives each test a fresh directory with a two-coloured metafile in it, and runs emfrender on
// command lines put together from quoted paths and plain options.
class EmfRenderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Two inches by one: red on the left, blue on the right.
        RECT frame{0, 0, 5080, 2540};
        HDC dc = CreateEnhMetaFileA(0, picture.c_str(), &frame, nullptr);
        // In MM_HIMETRIC a unit is 0.01 mm, the unit of the frame as well, and y grows upwards;
        // the drawing therefore goes down the page with negative y.
        SetMapMode(dc, MM_HIMETRIC);
        // Without a pen the rectangles have no outline, so the two colours meet directly and no
        // black pixel gets into the comparisons.
        SelectObject(dc, GetStockObject(NULL_PEN));
        HBRUSH red = CreateSolidBrush(kRed), blue = CreateSolidBrush(kBlue);
        SelectObject(dc, red);
        Rectangle(dc, 0, 0, 2540, -2540);
        SelectObject(dc, blue);
        Rectangle(dc, 2540, 0, 5080, -2540);
        // A brush must not be deleted while it is selected into a device context, so a stock brush
        // takes its place first.
        SelectObject(dc, GetStockObject(WHITE_BRUSH));
        DeleteObject(red);
        DeleteObject(blue);
        // Closing completes the file on disk and returns a handle to it; deleting the handle frees
        // the memory and leaves the file for emfrender to read.
        DeleteEnhMetaFile(CloseEnhMetaFile(dc));
    }

    Result run(const std::string& arguments)
    {
        // The arguments are passed on as they stand, so callers quote the paths themselves.
        return winplat::testing::run_tool("'" EMFRENDER_PATH "' " + arguments);
    }

    // Keeps a path with spaces in one piece on a command line; the path itself must hold no single
    // quote.
    static std::string quote(const std::string& s) { return "'" + s + "'"; }

    TempDir dir;
    // Declared after dir because its initializer uses dir, and members are initialized in the
    // order of their declaration.
    std::string picture = dir / "pic.emf";
};

TEST_F(EmfRenderTest, PngHasTheFrameAtTheResolution)
{
    const struct {
        const char* options;
        int width, height;
        // Points inside the red half, the blue half and the margin; a negative white.x means the
        // picture fills the canvas and there is no margin to look at. With --size 100x100 the
        // scale is 99 / 192, so the picture is 99 by 49.5 pixels, centred on rows 25 to 74, and
        // the point 50,10 lies above it.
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
        // The cases share one output name, so a failed run has to stop the test here, before the
        // PNG of the case before it is taken for its result.
        ASSERT_EQ(r.status, 0) << r.err;
        Png png(out);
        ASSERT_TRUE(png.ok());
        // The table gives the frame without the pixel that emfrender adds for its inclusive edge:
        // 5080 * 96 / 2540 = 192, while the image is 193 wide. The tolerance of 1 covers this.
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
    // The output is read to its end before pclose, which waits for the command and gives its exit
    // status; a missing pdfinfo makes the shell return a non-zero one.
    while (fgets(buf, sizeof buf, p))
        info += buf;
    if (pclose(p) != 0)
        GTEST_SKIP() << "pdfinfo is not installed";
    // Two inches by one are 144 by 72 points, and the frame's last pixel of
    // 96 dpi (0.75 points) covers its right and bottom edges.
    EXPECT_NE(info.find(" 144.75 x 72.75 pts\n"), std::string::npos) << info;
}

TEST_F(EmfRenderTest, SvgReadsBackAsTheSamePicture)
{
    std::string svg = dir / "out.svg", png = dir / "out.png", back = dir / "back.png";
    ASSERT_EQ(run(quote(picture) + " " + quote(svg)).status, 0);
    ASSERT_EQ(run(quote(picture) + " " + quote(png)).status, 0);
    // 193 by 97 is the size of the PNG at 96 dpi, 192 + 1 by 96 + 1, so the two images can be
    // compared pixel by pixel. The white background matches the white that emfrender draws on.
    std::string convert = "rsvg-convert -w 193 -h 97 -b white -o " + quote(back) + " " + quote(svg) + " 2>/dev/null";
    if (std::system(convert.c_str()) != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    Png a(png), b(back);
    ASSERT_TRUE(a.ok() && b.ok());
    ASSERT_EQ(b.width(), a.width());
    ASSERT_EQ(b.height(), a.height());
    // The limit below is two rows and four columns of pixels: 193 * 2 + 97 * 4 = 774 of the 18721
    // in the image.
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.at(x, y) != b.at(x, y);
    // Antialiased edges of the vector page aside, the pictures are the same.
    EXPECT_LT(differing, a.width() * 2 + a.height() * 4);
    // The count alone would also accept two pictures that are wrong in the same way, so the middle
    // of each half is checked for its colour.
    EXPECT_EQ(b.at(48, 48), kRed);
    EXPECT_EQ(b.at(144, 48), kBlue);
}

// Two inches by one, made of bitmaps: an 8 x 8 checkerboard DIB stretched over the
// left inch; on the right a red square with black stripes of a monochrome bitmap
// ANDed over its top half and its bottom half inverted to cyan.
void write_bitmap_picture(const std::string& path)
{
    RECT frame{0, 0, 5080, 2540};
    HDC dc = CreateEnhMetaFileA(0, path.c_str(), &frame, nullptr);
    SetMapMode(dc, MM_HIMETRIC);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 8;
    info.bmiHeader.biHeight = 8;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    // Three bytes for each of 8 pixels make rows of 24 bytes, already a multiple of four as a DIB
    // requires, so no padding is needed.
    uint8_t checkers[8 * 8 * 3];
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // A positive biHeight means the first row in memory is the bottom one. The top left
            // cell is therefore x = 0, y = 7, a dark one, and a picture flipped upside down would
            // show a light cell there.
            uint8_t* p = checkers + (y * 8 + x) * 3;  // blue, green, red
            bool dark = (x + y) % 2;
            p[0] = dark ? 0x80 : 0xC0;
            p[1] = dark ? 0x00 : 0xC0;
            p[2] = dark ? 0x20 : 0x00;
        }
    // The negative height runs down the page in MM_HIMETRIC, so the image stands upright.
    StretchDIBits(dc, 0, 0, 2540, -2540, 0, 0, 8, 8, checkers, &info, DIB_RGB_COLORS, SRCCOPY);

    SelectObject(dc, GetStockObject(NULL_PEN));
    HBRUSH red = CreateSolidBrush(kRed);
    SelectObject(dc, red);
    Rectangle(dc, 2540, 0, 5081, -2541);
    // 0x33 is 00110011 in bits, where 0 becomes black and 1 white with the default colours. Each
    // row takes two bytes, the second of them padding, which makes 8 bytes for 4 rows.
    const uint8_t stripes[8] = {0x33, 0, 0x33, 0, 0x33, 0, 0x33, 0};  // word-aligned rows: 2 black, 2 white
    HBITMAP bitmap = CreateBitmap(8, 4, 1, 1, stripes);
    HDC memory = CreateCompatibleDC(0);
    HGDIOBJ old = SelectObject(memory, bitmap);
    // ANDing with black gives black and with white leaves the red as it is. One bit covers 96 / 8
    // = 12 pixels at 96 dpi, so each stripe is 24 pixels wide.
    StretchBlt(dc, 2540, 0, 2540, -1270, memory, 0, 0, 8, 4, SRCAND);
    PatBlt(dc, 2540, -1270, 2540, -1270, DSTINVERT);
    // The bitmap has to be out of the memory context before it can be deleted, so the former one
    // goes back in first.
    SelectObject(memory, old);
    DeleteDC(memory);
    DeleteObject(bitmap);
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(red);
    DeleteEnhMetaFile(CloseEnhMetaFile(dc));
}

TEST_F(EmfRenderTest, VectorPagesShowTheBitmapsOfThePng)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    std::string bitmaps = dir / "bitmaps.emf", png = dir / "out.png";
    write_bitmap_picture(bitmaps);
    ASSERT_EQ(run(quote(bitmaps) + " " + quote(png)).status, 0);
    Png expected(png);
    ASSERT_TRUE(expected.ok());
    ASSERT_EQ(expected.width(), 193);  // the inclusive frame: 2 inches at 96 dpi and its last column
    // The PNG itself: checkerboard cells of 12 pixels, stripes, inverted red.
    EXPECT_EQ(expected.at(6, 6), RGB(0x20, 0, 0x80));
    EXPECT_EQ(expected.at(18, 6), RGB(0, 0xC0, 0xC0));
    // The right inch starts at column 96: columns 96 to 119 are a black stripe, and 120 to 143 are
    // red again.
    EXPECT_EQ(expected.at(98, 20), RGB(0, 0, 0));
    EXPECT_EQ(expected.at(122, 20), kRed);
    // The lower half starts at row 48, where inverting RGB(255, 0, 0) gives RGB(0, 255, 255).
    EXPECT_EQ(expected.at(144, 72), RGB(0, 255, 255));
    // With its colours checked one by one above, the PNG can serve as the reference for the vector
    // pages.
    GreyPage want = grey_of(expected);

    struct Case {
        const char* file;
        // The text ends in "-o " because the quoted output path is appended directly to it.
        const char* read_back;  // the command that turns it into back.png, or empty for a PDF
    } const cases[] = {
        {"out.pdf", ""},
        {"out.svg", "rsvg-convert -w 193 -h 97 -b white -o "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        std::string out = dir / c.file, back = dir / "back.png";
        ASSERT_EQ(run(quote(bitmaps) + " " + quote(out)).status, 0);
        GreyPage got;
        if (!*c.read_back) {
            // Rendering at 96 dpi, the resolution emfrender used by default, brings the page back
            // to the pixel size of the PNG.
            ASSERT_TRUE(winplat::testing::render_pdf_page(out, 96, &got));
        } else {
            if (std::system((c.read_back + quote(back) + " " + quote(out) + " 2>/dev/null").c_str()) != 0)
                GTEST_SKIP() << "rsvg-convert is not installed";
            Png read(back);
            ASSERT_TRUE(read.ok());
            got = grey_of(read);
        }
        // The comparison walks both pages over the width and height of want, so the sizes have to
        // agree first.
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        // poppler draws an image up to a pixel beyond its edge (ghostscript renders
        // the same page pixel for pixel): at most a row and a column apart.
        int apart = winplat::testing::pixels_apart(want, 0, 0, got, 0, 0, want.width, want.height);
        // For 193 by 97 pixels the limit is 290, so a missing stripe or a flipped checkerboard is
        // far beyond it.
        EXPECT_LT(apart, want.width + want.height);
    }
}

TEST_F(EmfRenderTest, PrintedPagesShowThePictureOfThePng)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    // Both settings are made before the first printer context is created and last until the end of
    // the test.
    winplat::testing::ScopedEnv home("WINPLAT_HOME", dir.path().c_str());
    winplat::testing::ScopedEnv locale("LC_ALL", "de_DE.UTF-8");
    std::string bitmaps = dir / "bitmaps.emf";
    write_bitmap_picture(bitmaps);
    // One handle serves both printers, so it is deleted after the loop.
    HENHMETAFILE picture = GetEnhMetaFileA(bitmaps.c_str());
    ASSERT_TRUE(picture);

    winplat::testing::PrivateCupsd cupsd;
    // The scheduler is started only if the PDF filter is there; it is declared outside the loop so
    // that it lives until the delivered file has been read.
    bool with_cups = winplat::testing::have_pdf_filter() && cupsd.start();
    std::string delivered = dir / "delivered.pdf";
    if (with_cups) {
        ASSERT_TRUE(cupsd.add_queue("PDF", delivered, winplat::testing::kA4PdfPrinter));
    }
    // The first case prints straight into a file named by its port; the second goes through the
    // queue, whose output arrives in delivered.pdf.
    struct Case {
        const char* device;
        std::string port;
        std::string pdf;
    } const cases[] = {
        {"Anything", "FILE:" + (dir / "printed.pdf"), dir / "printed.pdf"},
        {"PDF", "LPT1:", delivered},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // GTEST_SKIP leaves the whole test, not just this round of the loop. The file case stands
        // first, so it has been checked by then.
        if (c.port == "LPT1:" && !with_cups)
            GTEST_SKIP() << "no private scheduler or PDF filter: " << cupsd.why();
        HDC printer = CreateDCA("winplat", c.device, c.port.c_str(), nullptr);
        ASSERT_TRUE(printer);
        int dpi = GetDeviceCaps(printer, LOGPIXELSX);
        // Drawing coordinates start at the corner of the printable area, but the rendered page
        // starts at the edge of the paper. These offsets lead from one to the other in the
        // comparisons below.
        int left = GetDeviceCaps(printer, PHYSICALOFFSETX), top = GetDeviceCaps(printer, PHYSICALOFFSETY);
        // The picture at its true size at the printable area's corner.
        RECT dest{0, 0, 2 * dpi, dpi};
        DOCINFOA di{};
        di.cbSize = sizeof di;
        di.lpszDocName = "bitmaps";
        // The calls have to come in this order: document, page, drawing, end of page, end of
        // document. EndDoc hands the job over, so the PDF can be expected only after it.
        ASSERT_GT(StartDocA(printer, &di), 0);
        ASSERT_GT(StartPage(printer), 0);
        EXPECT_TRUE(PlayEnhMetaFile(printer, picture, &dest));
        ASSERT_GT(EndPage(printer), 0);
        ASSERT_GT(EndDoc(printer), 0);
        DeleteDC(printer);
        // A queue may deliver the file some time after EndDoc has returned.
        ASSERT_TRUE(winplat::testing::wait_for_file(c.pdf));

        std::string png = dir / "expected.png";
        // Rendering at the printer's own resolution gives pixels of the same size as on the page;
        // at 600 dpi the PNG would be 1201 by 601.
        ASSERT_EQ(run(quote(bitmaps) + " " + quote(png) + " --dpi " + std::to_string(dpi)).status, 0);
        Png expected(png);
        ASSERT_TRUE(expected.ok());
        GreyPage want = grey_of(expected), page;
        ASSERT_TRUE(winplat::testing::render_pdf_page(c.pdf, dpi, &page));
        // The same pixels, edges aside (as above); and white around the picture.
        int apart = winplat::testing::pixels_apart(want, 0, 0, page, left, top, want.width, want.height);
        EXPECT_LT(apart, want.width + want.height);
        // The limits of what is printed, as left, top, right and bottom; a stray mark elsewhere on
        // the page would push one of them outwards.
        int ink[4];
        page.ink(ink);
        // Within a pixel of the renderer's, and the frame's own last row and column.
        EXPECT_NEAR(ink[0], left, 1);
        EXPECT_NEAR(ink[1], top, 1);
        EXPECT_NEAR(ink[2], left + want.width, 2);
        EXPECT_NEAR(ink[3], top + want.height, 2);
    }
    DeleteEnhMetaFile(picture);
}

TEST_F(EmfRenderTest, ErrorsAreOneLineAndExitCodes)
{
    // 200 bytes reach past offset 40, where load_picture looks for the signature of an enhanced
    // metafile, so the text is turned down for its content and not for being short.
    std::string not_emf = dir.write_file("text.emf", std::string(200, 'x'));
    std::string out = dir / "out.png";
    // The folder case gets its message from the failed read, since opening a folder for reading
    // succeeds on Linux. The cases with wrong options use a valid picture, so the message can come
    // only from the arguments, which are parsed before a file is opened.
    const struct {
        std::string arguments;
        int status;
        std::string err;
    } cases[] = {
        {quote(dir / "none.emf") + " " + quote(out), 1,
         "emfrender: cannot read " + (dir / "none.emf") + ": No such file or directory\n"},
        {quote(dir.path()) + " " + quote(out), 1, "emfrender: cannot read " + dir.path() + ": Is a directory\n"},
        {quote(not_emf) + " " + quote(out), 1, "emfrender: " + not_emf + " is not a metafile\n"},
        {quote(picture) + " " + quote(dir / "no/such/dir/out.png"), 1,
         "emfrender: cannot write " + (dir / "no/such/dir/out.png") + "\n"},
        {quote(picture) + " " + quote(dir / "no/such/dir/out.pdf"), 1,
         "emfrender: cannot write " + (dir / "no/such/dir/out.pdf") + "\n"},
        {quote(picture) + " " + quote(dir / "out.bmp"), 1,
         "emfrender: the output must end in .png, .pdf or .svg: " + (dir / "out.bmp") + "\n"},
        {quote(picture) + " " + quote(out) + " --dpi 0", 1, "emfrender: --dpi wants a resolution from 1 to 10000\n"},
        {quote(picture) + " " + quote(out) + " --size 10", 1, "emfrender: --size wants WIDTHxHEIGHT in pixels\n"},
        {quote(picture) + " " + quote(out) + " --antialias grey", 1, "emfrender: --antialias wants none or gray\n"},
        {quote(picture) + " " + quote(out) + " --dpi", 1, "emfrender: --dpi wants a value\n"},
        {quote(picture) + " " + quote(out) + " --rotate", 1, "emfrender: --rotate wants a value\n"},
        {quote(picture) + " " + quote(out) + " --size", 1, "emfrender: --size wants a value\n"},
        {quote(picture), 1,
         "emfrender: usage: emfrender INPUT OUTPUT.png|OUTPUT.pdf|OUTPUT.svg [--dpi N] [--rotate DEGREES] "
         "[--size WxH] [--antialias none|gray] [--format png|pdf|svg]\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        Result r = run(c.arguments);
        EXPECT_EQ(r.status, c.status);
        // Comparing the whole of standard error also shows that nothing is printed besides the one
        // line.
        EXPECT_EQ(r.err, c.err);
    }
}

TEST_F(EmfRenderTest, DamagedFileRendersWhatItCanAndExitsTwo)
{
    // A red square, then a record whose size runs past the end.
    winplat::testing::EmfBytes b({0, 0, 2540, 2540}, 1000, 250, 2);
    // The brush takes handle 1, because slot 0 of a metafile's handle table is reserved for the
    // metafile itself.
    b.record(EMR_CREATEBRUSHINDIRECT, winplat::emr::CreateBrushIndirect{1, BS_SOLID, kRed, 0});
    b.record(EMR_SELECTOBJECT, winplat::emr::Object{1});
    // The reference device has 1000 pixels over 250 mm, so 50 pixels are 12.5 mm, or about 47
    // pixels at 96 dpi. The point 10,10 checked below is well inside.
    b.record(EMR_RECTANGLE, winplat::emr::Rect{0, 0, 50, 50});
    b.record_sized(EMR_LINETO, 4000, {0, 0});
    std::vector<uint8_t> bytes = b.bytes();
    std::string damaged = dir / "damaged.emf";
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before emfrender opens it.
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string out = dir / "out.png";
    Result r = run(quote(damaged) + " " + quote(out));
    // Playing fails at the last record, but emfrender still closes its output before it returns 2,
    // so the PNG holds the square drawn up to then.
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "emfrender: " + damaged + " is damaged; drew what could be read\n");
    Png png(out);
    ASSERT_TRUE(png.ok());
    EXPECT_EQ(png.at(10, 10), kRed);
}

}  // namespace

namespace {

// Writes metafile bytes into a file of the test's directory.
std::string write_emf(const TempDir& dir, const std::string& name, const winplat::testing::EmfBytes& b)
{
    std::vector<uint8_t> bytes = b.bytes();
    std::string path = dir / name;
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return path;
}

// The top bit marks a stock object in a metafile record, so it can be selected without a record
// that creates it and takes no slot in the handle table.
constexpr uint32_t kStockNullBrush = 0x80000000u | NULL_BRUSH;

TEST_F(EmfRenderTest, CosmeticExtendedPenOfAnyWidthDrawsOnePixelInItsColour)
{
    // A cosmetic pen is one pixel wide whatever width is recorded. The last width has its top bit
    // set and would be negative if read as a signed number.
    const struct {
        uint32_t style, width;
    } cases[] = {
        {PS_COSMETIC | PS_SOLID, 0},
        {PS_COSMETIC | PS_SOLID, 1},
        {PS_COSMETIC | PS_SOLID, 3},
        {PS_COSMETIC | PS_DOT, 0},
        {PS_COSMETIC | PS_SOLID, 0x80000000u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.style) + " width " + std::to_string(c.width));
        // One inch on a reference device of 100 pixels an inch; an outline in
        // the pen, nothing filled.
        winplat::testing::EmfBytes b({0, 0, 2540, 2540}, 1000, 254, 2);
        // After the handle come four zeros, the offsets and sizes of a pattern bitmap this pen
        // does not have; then style, width, brush style, colour, hatch and the number of custom
        // dashes.
        b.record(EMR_EXTCREATEPEN, {1, 0, 0, 0, 0, c.style, c.width, BS_SOLID, kBlue, 0, 0});
        b.record(EMR_SELECTOBJECT, {1});
        b.record(EMR_SELECTOBJECT, {kStockNullBrush});
        b.record(EMR_RECTANGLE, {10, 10, 90, 90});
        std::string out = dir / "pen.png";
        Result r = run(quote(write_emf(dir, "pen.emf", b)) + " " + quote(out));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        Png png(out);
        ASSERT_TRUE(png.ok());
        // Row 48 is the middle of the 97 rows and crosses only the left and right sides, so two
        // blue neighbours there mean a side more than one pixel wide.
        int blue = 0, other = 0, thick = 0;
        for (int y = 0; y < png.height(); ++y)
            for (int x = 0; x < png.width(); ++x) {
                COLORREF p = png.at(x, y);
                blue += p == kBlue;
                other += p != kBlue && p != kWhite;
                // One pixel wide: no blue pixel with blue on both sides across a side.
                thick += y == 48 && p == kBlue && png.at(x + 1, y) == kBlue;
            }
        // A solid outline is roughly 4 * 76 = 304 pixels; the low limit leaves room for the gaps
        // of the dotted pen.
        EXPECT_GT(blue, 100);
        // Any colour but pure blue and white, such as the grey of a softened edge, counts as
        // other.
        EXPECT_EQ(other, 0);
        EXPECT_EQ(thick, 0);
    }
}

TEST_F(EmfRenderTest, BorderOnTheInclusiveFrameKeepsAllFourSides)
{
    // One inch on a reference device of 100 pixels an inch, with a border on the
    // frame's four edges.
    winplat::testing::EmfBytes b({0, 0, 2540, 2540}, 1000, 254, 1);
    b.record(EMR_SELECTOBJECT, {kStockNullBrush});
    // No pen is selected, so the outline is drawn with the default black one.
    b.record(EMR_RECTANGLE, {0, 0, 100, 100});
    std::string picture = write_emf(dir, "border.emf", b);
    const struct {
        const char* options;
        // Without --size the canvas is the scaled inch plus one pixel: 96 + 1 = 97 at 96 dpi,
        // whose last pixel is 96. With --size 150x150 it is exactly the box, so the last is 149
        // and the picture is scaled to fit 149 pixels.
        int last;  // the pixel of the right and bottom lines, the canvas's last
    } cases[] = {{"", 96}, {"--dpi 192", 192}, {"--dpi 100", 100}, {"--size 150x150", 149}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string out = dir / "border.png";
        Result r = run(quote(picture) + " " + quote(out) + " " + c.options);
        ASSERT_EQ(r.status, 0) << r.err;
        Png png(out);
        ASSERT_TRUE(png.ok());
        EXPECT_EQ(png.width(), c.last + 1);
        EXPECT_EQ(png.height(), c.last + 1);
        // The middle of each side stays clear of the corners, where two sides meet and one could
        // stand in for the other.
        int mid = c.last / 2;
        EXPECT_EQ(png.at(0, mid), RGB(0, 0, 0)) << "left";
        EXPECT_EQ(png.at(mid, 0), RGB(0, 0, 0)) << "top";
        EXPECT_EQ(png.at(c.last, mid), RGB(0, 0, 0)) << "right";
        EXPECT_EQ(png.at(mid, c.last), RGB(0, 0, 0)) << "bottom";
        EXPECT_EQ(png.at(mid, mid), kWhite);
    }
}

TEST_F(EmfRenderTest, EmptyFrameDrawsNothing)
{
    winplat::testing::EmfBytes b({0, 0, 0, 0}, 1000, 254, 2);
    // These records would leave a red square if they were played; emfrender skips playing a
    // picture whose frame has no width or height and counts that as success.
    b.record(EMR_CREATEBRUSHINDIRECT, {1, BS_SOLID, kRed, 0});
    b.record(EMR_SELECTOBJECT, {1});
    b.record(EMR_RECTANGLE, {0, 0, 50, 50});
    std::string out = dir / "empty.png";
    // The box provides a canvas to look at; without it the image would be a single pixel, the one
    // added for the inclusive edge.
    Result r = run(quote(write_emf(dir, "empty.emf", b)) + " " + quote(out) + " --size 40x40");
    EXPECT_EQ(r.status, 0) << r.err;
    Png png(out);
    ASSERT_TRUE(png.ok());
    int drawn = 0;
    for (int y = 0; y < png.height(); ++y)
        for (int x = 0; x < png.width(); ++x)
            drawn += png.at(x, y) != kWhite;
    EXPECT_EQ(drawn, 0);
}

}  // namespace
