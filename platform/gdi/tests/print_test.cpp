// Printer DCs: where documents go, the sheet and its printable area, PDF pages with
// device (0, 0) at the printable corner, steps out of order, and failures that leave
// nothing behind, with files and with a private CUPS scheduler.
#include <cstdlib>

#include "gdi/print/print_internal.h"
#include "gdi/tests/gdi_fixture.h"
#include "tests/print/pdf_raster.h"
#include "tests/print/private_cupsd.h"
#include "tests/scoped_env.h"
#include "tests/temp_dir.h"

namespace winplat::gdi::testing {
namespace {

using winplat::testing::GreyPage;
using winplat::testing::PdfInfo;
using winplat::testing::PrivateCupsd;
using winplat::testing::ScopedEnv;
using winplat::testing::TempDir;

// The bounding box of a page's dark pixels, as describe() writes rectangles.
std::string black_box(const GreyPage& page)
{
    // The array holds left, top, right and bottom, the order of RECT, with right and bottom
    // exclusive.
    int box[4];
    page.ink(box, 128);
    return describe(RECT{box[0], box[1], box[2], box[3]});
}

// The struct holds only the pointers it is given, so both strings must live until StartDocA has
// been called. A null output leaves the destination to the DC's port.
DOCINFOA doc(const char* name, const char* output = nullptr)
{
    DOCINFOA di{};
    di.cbSize = sizeof di;
    di.lpszDocName = name;
    di.lpszOutput = output;
    return di;
}

// One page with a black square of side pixels at device (0, 0).
bool print_square(HDC dc, int side, const char* title = "square")
{
    DOCINFOA di = doc(title);
    if (StartDocA(dc, &di) <= 0)
        return false;
    // A failed step returns at once and leaves the document open, so the caller must still abort
    // it or delete the DC.
    if (StartPage(dc) <= 0)
        return false;
    RECT r{0, 0, side, side};
    FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    if (EndPage(dc) <= 0)
        return false;
    return EndDoc(dc) > 0;
}

// Cuts each test off from the machine's own printers, settings and locale through environment
// variables, set before the test body runs. A test that needs a scheduler starts a private one,
// and a nested ScopedEnv overrides a value for a smaller scope.
class PrintTest : public GdiTest {
protected:
    // Must stay the first member: members are built in the order of declaration, and home_ takes
    // its value from dir.path(). Destruction runs the other way, so the folder object outlives the
    // variable that names it.
    TempDir dir;
    // Settings (WIN.INI) of the test's own.
    ScopedEnv home_{"WINPLAT_HOME", dir.path().c_str()};
    // A known sheet whatever the machine's locale.
    ScopedEnv locale_{"LC_ALL", "de_DE.UTF-8"};
    // No scheduler and no default printer unless a test starts one.
    ScopedEnv server_{"CUPS_SERVER", "/nonexistent/cups.sock"};
    // CUPS also takes a default printer from PRINTER or LPDEST, so a value in the developer's
    // shell would change what the tests see. A null value stands for no variable.
    ScopedEnv printer_{"PRINTER", nullptr};
    ScopedEnv lpdest_{"LPDEST", nullptr};
};

TEST_F(PrintTest, PortsNamingAFileAreFileTargets)
{
    struct Case {
        const char* port;
        print::PrintTarget::Kind kind;
        const char* path;
    };
    // A file target needs an absolute path, bare or after a FILE: prefix in either case. A prefix
    // with nothing after it, a device name, a relative path and an empty port all mean the queue,
    // with an empty path.
    const Case cases[] = {
        {"FILE:/tmp/a.pdf", print::PrintTarget::Kind::File, "/tmp/a.pdf"},
        {"file:/tmp/b.pdf", print::PrintTarget::Kind::File, "/tmp/b.pdf"},
        {"/srv/out.pdf", print::PrintTarget::Kind::File, "/srv/out.pdf"},
        {"FILE:", print::PrintTarget::Kind::Queue, ""},
        {"LPT1:", print::PrintTarget::Kind::Queue, ""},
        {"relative.pdf", print::PrintTarget::Kind::Queue, ""},
        {"", print::PrintTarget::Kind::Queue, ""},
    };
    for (const Case& c : cases) {
        print::PrintTarget t = print::classify_port("Office Laser", c.port);
        EXPECT_EQ(t.kind, c.kind) << c.port;
        EXPECT_EQ(t.path, c.path) << c.port;
        // The printer's name is kept for file targets too, not only for queues.
        EXPECT_EQ(t.queue, "Office Laser") << c.port;
    }
}

TEST_F(PrintTest, SheetFollowsThePaperLocale)
{
    struct Case {
        const char* all;
        const char* paper;
        const char* lang;
        int width, height;
    };
    // Sizes are in hundredths of a millimetre: 21590 is 8.5 inches. LC_ALL goes before LC_PAPER
    // and LC_PAPER before LANG, so the second case is Letter from fr_CA despite a German LANG. The
    // es_MX case shows that the country is found without a codeset and with a modifier. A locale
    // without a country, or none, gives A4.
    const Case cases[] = {
        {"en_US.UTF-8", nullptr, nullptr, 21590, 27940},
        {nullptr, "fr_CA.UTF-8", "de_DE.UTF-8", 21590, 27940},
        {nullptr, nullptr, "en_GB.UTF-8", 21000, 29700},
        {nullptr, nullptr, "es_MX@euro", 21590, 27940},
        {nullptr, nullptr, "C", 21000, 29700},
        {nullptr, nullptr, nullptr, 21000, 29700},
    };
    for (const Case& c : cases) {
        ScopedEnv all("LC_ALL", c.all), paper("LC_PAPER", c.paper), lang("LANG", c.lang);
        print::PageSetup page = print::default_page_for_locale();
        EXPECT_EQ(page.width, c.width) << (c.all ? c.all : c.paper ? c.paper : c.lang ? c.lang : "none");
        EXPECT_EQ(page.height, c.height);
        // Four margins of 6.35 mm, a quarter inch each. Only their sum is checked, so uneven
        // margins with the same total would pass.
        EXPECT_EQ(page.left + page.top + page.right + page.bottom, 4 * 635);
    }
}

TEST_F(PrintTest, FilePrinterReportsTheSheetAndItsPrintableArea)
{
    // The printer name is not looked up when the port names a file, so any non-empty name works
    // here without a scheduler.
    HDC dc = CreateDCA("winplat", "Anything", ("FILE:" + dir / "out.pdf").c_str(), nullptr);
    ASSERT_TRUE(dc);
    // A4 at 300 dpi: 2480 x 3508 dots, a quarter inch (75 dots) unprintable all round.
    EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2480);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 3508);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 75);
    // The printable area is the sheet less both margins: 2480 - 150 = 2330 and 3508 - 150 = 3358.
    // HORZSIZE and VERTSIZE give that same area in whole millimetres, 2330 / 300 x 25.4 = 197.3,
    // and not the size of the sheet.
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2330);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 3358);
    EXPECT_EQ(GetDeviceCaps(dc, HORZSIZE), 197);
    EXPECT_EQ(GetDeviceCaps(dc, VERTSIZE), 284);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(TempDir::names_in(dir.path()).empty()) << "nothing is written without a document";
}

TEST_F(PrintTest, DocumentGoesToTheFileWithDeviceOriginAtThePrintableArea)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    struct Case {
        std::string port;
        std::string output;  // DOCINFO's output file
        std::string expect;
    };
    // The three ways to name the file: a FILE: port, a bare absolute path as the port, and the
    // document's own output file, which leaves the port's unused.pdf uncreated. The directory
    // listing after the loop checks that last point.
    const Case cases[] = {
        {"FILE:" + dir / "a.pdf", "", dir / "a.pdf"},
        {dir / "b.pdf", "", dir / "b.pdf"},
        {"FILE:" + dir / "unused.pdf", dir / "c.pdf", dir / "c.pdf"},
    };
    for (const Case& c : cases) {
        HDC dc = CreateDCA("winplat", "Anything", c.port.c_str(), nullptr);
        ASSERT_TRUE(dc) << c.port;
        // The document's own output file wins over the port.
        DOCINFOA di = doc("square", c.output.empty() ? nullptr : c.output.c_str());
        ASSERT_GT(StartDocA(dc, &di), 0);
        ASSERT_GT(StartPage(dc), 0);
        RECT r{0, 0, 300, 300};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        PdfInfo info;
        ASSERT_TRUE(winplat::testing::pdf_info(c.expect, &info)) << c.expect;
        EXPECT_EQ(info.pages, 1);
        EXPECT_NEAR(info.width_pt, 595.3, 0.2);
        EXPECT_NEAR(info.height_pt, 841.9, 0.2);
        GreyPage page;
        // Rendering at the DC's own 300 dpi makes one pixel of the page one device dot, so the
        // expected box can be given in dots: 75 of margin, then 300 of square.
        ASSERT_TRUE(winplat::testing::render_pdf_page(c.expect, 300, &page));
        // One inch square, a quarter inch in from the sheet's corner.
        EXPECT_EQ(black_box(page), describe(RECT{75, 75, 375, 375}));
    }
    EXPECT_EQ(TempDir::names_in(dir.path()), (std::vector<std::string>{"a.pdf", "b.pdf", "c.pdf"}))
        << "no temporary file is left";
}

TEST_F(PrintTest, StepsOutOfOrderFail)
{
    HDC dc = CreateDCA("winplat", "Anything", ("FILE:" + dir / "out.pdf").c_str(), nullptr);
    ASSERT_TRUE(dc);
    // Refused calls are mixed with accepted ones on a single DC on purpose: a refusal must leave
    // the state as it was, so that the open page and document can still be ended normally
    // afterwards.
    DOCINFOA di = doc("order");
    EXPECT_LE(StartPage(dc), 0) << "a page outside a document";
    EXPECT_LE(EndPage(dc), 0);
    EXPECT_LE(EndDoc(dc), 0);
    EXPECT_LE(AbortDoc(dc), 0);
    ASSERT_GT(StartDocA(dc, &di), 0);
    EXPECT_LE(StartDocA(dc, &di), 0) << "a document inside a document";
    EXPECT_LE(EndPage(dc), 0) << "a page that was not started";
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_LE(StartPage(dc), 0) << "a page inside a page";
    EXPECT_GT(EndPage(dc), 0);
    EXPECT_GT(EndDoc(dc), 0);
    EXPECT_TRUE(DeleteDC(dc));

    // Not a printer at all.
    Canvas screen(8, 8);
    // A canvas DC can be drawn on but has no document state, so the printing calls must refuse it
    // even with a valid DOCINFOA.
    EXPECT_LE(StartDocA(screen.dc(), &di), 0);
    EXPECT_LE(StartPage(screen.dc()), 0);
    EXPECT_LE(EndDoc(screen.dc()), 0);
}

TEST_F(PrintTest, FailedAbortedAndAbandonedDocumentsLeaveNothing)
{
    // A file that cannot be written: StartDoc fails.
    HDC dc = CreateDCA("winplat", "Anything", "FILE:/nonexistent/dir/out.pdf", nullptr);
    // Creating the DC succeeds although the folder does not exist, because the destination is
    // first tried in StartDocA.
    ASSERT_TRUE(dc);
    DOCINFOA di = doc("nowhere");
    EXPECT_LE(StartDocA(dc, &di), 0);
    EXPECT_TRUE(DeleteDC(dc));

    // AbortDoc in the middle of a page, then a complete document on the same DC.
    dc = CreateDCA("winplat", "Anything", ("FILE:" + dir / "out.pdf").c_str(), nullptr);
    ASSERT_GT(StartDocA(dc, &di), 0);
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_FALSE(TempDir::names_in(dir.path()).empty()) << "the document's file is reserved at its start";
    EXPECT_GT(AbortDoc(dc), 0);
    EXPECT_TRUE(TempDir::names_in(dir.path()).empty());
    // The same DC has to be usable again after AbortDoc. Its new document takes the same port, so
    // out.pdf appears only now.
    EXPECT_TRUE(print_square(dc, 10));
    EXPECT_EQ(TempDir::names_in(dir.path()), std::vector<std::string>{"out.pdf"});

    // DeleteDC in the middle of a document drops it.
    HDC other = CreateDCA("winplat", "Anything", ("FILE:" + dir / "other.pdf").c_str(), nullptr);
    ASSERT_GT(StartDocA(other, &di), 0);
    ASSERT_GT(StartPage(other), 0);
    EXPECT_TRUE(DeleteDC(other));
    // Only the earlier out.pdf remains: neither other.pdf nor a temporary file survives the
    // deleted DC.
    EXPECT_EQ(TempDir::names_in(dir.path()), std::vector<std::string>{"out.pdf"});
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_LE(StartPage(dc), 0) << "a deleted printer DC";
}

TEST_F(PrintTest, QueuesNeedTheScheduler)
{
    EXPECT_FALSE(CreateDCA("winplat", "Office", "LPT1:", nullptr)) << "no scheduler";
    // An empty or null printer name is refused even though the port names a file and needs no
    // queue.
    EXPECT_FALSE(CreateDCA("winplat", "", "FILE:/tmp/x.pdf", nullptr));
    EXPECT_FALSE(CreateDCA("winplat", nullptr, "FILE:/tmp/x.pdf", nullptr));

    // From here on a scheduler is needed. Where it cannot start, the test is reported as skipped,
    // but the checks above have already run.
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    std::string target = dir / "delivered.pdf";
    ASSERT_TRUE(cupsd.add_queue("Office", target));
    EXPECT_FALSE(CreateDCA("winplat", "Unknown", "LPT1:", nullptr)) << "a queue the scheduler does not know";

    HDC dc = CreateDCA("winplat", "Office", "LPT1:", nullptr);
    ASSERT_TRUE(dc);
    EXPECT_GT(GetDeviceCaps(dc, HORZRES), 0);
    EXPECT_TRUE(print_square(dc, 100, "Queue: Printing"));
    // The scheduler delivers the job in its own time after EndDoc has returned, so the file must
    // be waited for before it is read.
    ASSERT_TRUE(winplat::testing::wait_for_file(target));
    // Calling rfind with position 0 matches only at the very start, so this asks whether the file
    // begins with the PDF signature.
    EXPECT_EQ(TempDir::read_file(target).rfind("%PDF-", 0), 0u);
    EXPECT_EQ(TempDir::read_file(target + ".title"), "Queue: Printing");

    // The scheduler goes away between CreateDC and StartDoc.
    cupsd.stop();
    DOCINFOA di = doc("late");
    EXPECT_LE(StartDocA(dc, &di), 0);
    EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(PrintTest, TheCupsDefaultIsTheDeviceLineWhileWinIniHasNone)
{
    char line[80];
    // The line has the form name,driver,port. The default ",,," has three empty fields, so getting
    // it back shows that no printer was found anywhere.
    GetProfileStringA("windows", "device", ",,,", line, sizeof line);
    EXPECT_STREQ(line, ",,,") << "no scheduler, no default";
    {
        // PRINTER names a default even without a scheduler. The block ends before the scheduler
        // starts, since otherwise this name could hide the scheduler's own default further down.
        ScopedEnv named("PRINTER", "Named");
        GetProfileStringA("windows", "device", ",,,", line, sizeof line);
        EXPECT_STREQ(line, "Named,winplat,CUPS:");
    }

    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    ASSERT_TRUE(cupsd.add_queue("Office", dir / "out.pdf"));
    // The -d option sets the scheduler's default destination, so Office in the next check comes
    // from CUPS and not from PRINTER, which is no longer set.
    ASSERT_EQ(std::system("/usr/sbin/lpadmin -d Office >/dev/null 2>&1"), 0);
    GetProfileStringA("windows", "device", ",,,", line, sizeof line);
    EXPECT_STREQ(line, "Office,winplat,CUPS:");
    // Goes to the WIN.INI under the test's own WINPLAT_HOME, so the user's settings are not
    // touched.
    WriteProfileStringA("windows", "device", "Mine,winplat,FILE:/tmp/mine.pdf");
    GetProfileStringA("windows", "device", ",,,", line, sizeof line);
    EXPECT_STREQ(line, "Mine,winplat,FILE:/tmp/mine.pdf") << "WIN.INI's own line wins";
}

// A printer of A5 sheets at 600 dpi with half-inch margins, passing PDF through.
const char kA5Printer[] = R"ppd(*PPD-Adobe: "4.3"
*FormatVersion: "4.3"
*FileVersion: "1.0"
*LanguageVersion: English
*LanguageEncoding: ISOLatin1
*PCFileName: "WPA5.PPD"
*Manufacturer: "Winplat"
*Product: "(A5 test printer)"
*ModelName: "Winplat A5"
*ShortNickName: "Winplat A5"
*NickName: "Winplat A5"
*PSVersion: "(3010.000) 0"
*LanguageLevel: "3"
*ColorDevice: True
*DefaultColorSpace: RGB
*FileSystem: False
*Throughput: "1"
*LandscapeOrientation: Plus90
*TTRasterizer: Type42
*cupsFilter2: "application/pdf application/vnd.cups-pdf 0 -"
*DefaultResolution: 600dpi
*OpenUI *PageSize/Media Size: PickOne
*OrderDependency: 10 AnySetup *PageSize
*DefaultPageSize: A5
*PageSize A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageSize
*OpenUI *PageRegion: PickOne
*OrderDependency: 10 AnySetup *PageRegion
*DefaultPageRegion: A5
*PageRegion A5/A5: "<</PageSize[420 595]>>setpagedevice"
*CloseUI: *PageRegion
*DefaultImageableArea: A5
*ImageableArea A5/A5: "36 36 384 559"
*DefaultPaperDimension: A5
*PaperDimension A5/A5: "420 595"
)ppd";

TEST_F(PrintTest, QueueGivesTheSheetMarginsAndResolution)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    std::string target = dir / "a5.pdf";
    ASSERT_TRUE(cupsd.add_queue("Small", target, kA5Printer));
    HDC dc = CreateDCA("winplat", "Small", "LPT1:", nullptr);
    ASSERT_TRUE(dc);
    // A5 (148.17 x 209.9 mm as CUPS names it) at 600 dpi, half an inch unprintable all round.
    EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 600);
    // The printer description gives the sheet in points, 72 to the inch: 420 / 72 x 600 = 3500 and
    // 595 / 72 x 600 = 4958.3, cut to 4958. The imageable area starts at 36 points, which is 300
    // dots, and ends 36 points short of the far edges, so 600 dots come off each dimension.
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 3500);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 4958);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 300);
    EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 300);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 2900);
    EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 4358);
    EXPECT_TRUE(print_square(dc, 600));
    EXPECT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(winplat::testing::wait_for_file(target));
    PdfInfo info;
    ASSERT_TRUE(winplat::testing::pdf_info(target, &info));
    EXPECT_NEAR(info.width_pt, 420, 0.5);
    EXPECT_NEAR(info.height_pt, 595, 0.5);
    GreyPage page;
    // At 72 dpi one pixel is one point. The square of 600 dots at 600 dpi is 72 points wide and
    // starts at the 36-point margin, so it ends at 108.
    ASSERT_TRUE(winplat::testing::render_pdf_page(target, 72, &page));
    // One inch square at the printable area's corner, half an inch in.
    EXPECT_EQ(black_box(page), describe(RECT{36, 36, 108, 108}));
}

TEST_F(PrintTest, QueueWithoutAMediaOptionPrintsOnItsDriversSheetAtTrueSize)
{
    if (!winplat::testing::have_poppler() || !winplat::testing::have_pdf_filter())
        GTEST_SKIP() << "poppler-utils or the CUPS PDF filter is not installed";
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    // The paper locale would say Letter: the sheet must come from the queue.
    ScopedEnv letter_locale("LC_ALL", "en_US.UTF-8");
    struct Case {
        const char* queue;
        const char* option;  // the queue's media option, if any
        const char* media;
        double width_pt, height_pt;
        int dots_wide, dots_high;  // the sheet at 300 dpi
    };
    // The dots come from the driver's sizes in whole points: 595 / 72 x 300 = 2479.2, so A4 is
    // 2479 dots wide here and not the 2480 that the locale's 210 mm gives. Letter is 612 / 72 x
    // 300 = 2550.
    const Case cases[] = {
        {"DriverDefault", nullptr, "iso_a4_210x297mm", 595, 842, 2479, 3508},
        {"LetterOption", "media=na_letter_8.5x11in", "na_letter_8.5x11in", 612, 792, 2550, 3300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.queue);
        std::string target = dir / (std::string(c.queue) + ".pdf");
        ASSERT_TRUE(cupsd.add_queue(c.queue, target, winplat::testing::kA4PdfPrinter));
        // Without an option the queue is left with no media setting of its own, so the sheet has
        // to come from its driver's default.
        if (c.option) {
            ASSERT_TRUE(cupsd.set_option(c.queue, c.option));
        }
        HDC dc = CreateDCA("winplat", c.queue, "LPT1:", nullptr);
        ASSERT_TRUE(dc);
        // Margins of a quarter inch at the sides, half an inch at the top and bottom.
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), c.dots_wide);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), c.dots_high);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 75);
        EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 150);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), c.dots_wide - 150);
        EXPECT_EQ(GetDeviceCaps(dc, VERTRES), c.dots_high - 300);

        // A rectangle of 120 x 80 mm at the printable area's corner.
        DOCINFOA di = doc("true size");
        ASSERT_GT(StartDocA(dc, &di), 0);
        ASSERT_GT(StartPage(dc), 0);
        // At 300 dpi 1417 dots are 119.97 mm and 945 dots are 80.01 mm, well within the tolerance
        // of 0.2 mm used below.
        RECT r{0, 0, 1417, 945};
        FillRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        ASSERT_TRUE(winplat::testing::wait_for_file(target));

        std::string options = TempDir::read_file(target + ".options");
        EXPECT_NE(options.find(std::string("media=") + c.media), std::string::npos) << options;
        // The job has to ask for no scaling, since a filter that fitted the page into the margins
        // would shrink the rectangle and move it.
        EXPECT_NE(options.find("print-scaling=none"), std::string::npos) << options;
        PdfInfo info;
        ASSERT_TRUE(winplat::testing::pdf_info(target, &info));
        EXPECT_NEAR(info.width_pt, c.width_pt, 0.5);
        EXPECT_NEAR(info.height_pt, c.height_pt, 0.5);
        // Measured on the delivered page at ten pixels a millimetre.
        GreyPage page;
        // 254 dpi is ten pixels a millimetre, so the box divided by 10 is in millimetres. Its
        // corner must lie at the margins, a quarter inch or 6.35 mm across and half an inch or
        // 12.7 mm down.
        ASSERT_TRUE(winplat::testing::render_pdf_page(target, 254, &page));
        int box[4];
        page.ink(box, 128);
        EXPECT_NEAR((box[2] - box[0]) / 10.0, 120.0, 0.2);
        EXPECT_NEAR((box[3] - box[1]) / 10.0, 80.0, 0.2);
        EXPECT_NEAR(box[0] / 10.0, 6.35, 0.2);
        EXPECT_NEAR(box[1] / 10.0, 12.7, 0.2);
    }
}

}  // namespace
}  // namespace winplat::gdi::testing
