// Printing from the viewer: every failure ends in one message and leaves the window
// as it was; a missing picture prints an empty page; real jobs go through a private
// CUPS scheduler or to a file, one page with the picture centred on the printable
// area at its true size.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>


#include "tests/print/pdf_raster.h"
#include "tests/print/private_cupsd.h"
#include "tests/scoped_env.h"
#include <winplat/test/print.h>
#include "viewer_fixture.h"

namespace viewer_testing {
namespace {

using winplat::test::press_key;

// Drives the viewer's print command through scripted runs and checks both what the screen shows
// and what reaches the PDF. Most tests first write a printer line, then call print_from_menu,
// which runs WinMain to its end and returns a PrintRun. Tests of successful jobs hand the finished
// PDF to expect_centred_page, which asks the same device for its geometry. The empty-page and
// hourglass tests open a window themselves, because they need a return value or a synchronous
// command. Where one test prints several times, it resets the user state between runs.
const char kPrintError[] = "Error encountered during printing";

class ViewerPrintTest : public ViewerTest {
protected:
    // Must stay declared before server_, whose initializer already reads out.path(); members are
    // built in declaration order.
    TempDir out;
    // No scheduler and no default printer unless a test starts one.
    ScopedEnv server_{"CUPS_SERVER", (out.path() + "/no-scheduler.sock").c_str()};
    // CUPS takes a default destination from LPDEST or PRINTER, so a developer's own setting could
    // otherwise decide where a test prints.
    ScopedEnv printer_{"PRINTER", nullptr};
    ScopedEnv lpdest_{"LPDEST", nullptr};

    // What choosing File > Print did: the message box it showed, if any, and whether
    // the window and its picture stayed as they were.
    struct PrintRun {
        bool box_shown = false;
        OpenBox box;
        // Stays false unless the last step of the script ran and compared, so a run that breaks
        // off early does not pass as unchanged.
        bool window_unchanged = false;
    };
    // Plays three steps inside one run of WinMain: remember the window and choose Print, answer a
    // box if one is open, then compare and exit. The steps write to these locals by reference,
    // which works because run() returns only after WinMain has ended.
    PrintRun print_from_menu()
    {
        PrintRun result;
        ClientPixels before;
        LONG cx = 0, cy = 0;
        run({
            [&] {
                before = capture_client(main_window());
                cx = cxClient;
                cy = cyClient;
                // Posted, not sent: the step returns before printing starts. A sent command would
                // keep this step open for as long as a message box waited for its answer.
                PostMessageA(main_window(), WM_COMMAND, IDM_PRINT, 0);
            },
            [&] {
                // This step runs after a successful print too; the main window is then still the
                // active one and nothing is pressed. Any other active window is taken for the
                // message box, and Enter closes it so that the command can finish.
                if (GetActiveWindow() != main_window()) {
                    result.box_shown = true;
                    result.box = read_open_box();
                    press_key(VK_RETURN);
                }
            },
            [&] {
                // Taken after the box is gone, so the box itself cannot count as a change. The
                // size globals are compared as well, since the next paint would centre the picture
                // by them.
                ClientPixels after = capture_client(main_window());
                result.window_unchanged = after.width == before.width && after.height == before.height &&
                                          after.pixels == before.pixels && cxClient == cx && cyClient == cy;
                // Without this the message loop would go on waiting and run() would not return.
                PostMessageA(main_window(), WM_COMMAND, IDM_EXIT, 0);
            },
        });
        return result;
    }

    // Checks that page 1 of the PDF shows the picture's border centred on the
    // printable area of the printer line's device, at its true size.
    void expect_centred_page(const std::string& pdf, const std::string& device, const std::string& port)
    {
        PdfInfo info;
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_TRUE(winplat::testing::pdf_info(pdf, &info)) << pdf;
        EXPECT_EQ(info.pages, 1);
        HDC printer = CreateDCA("winplat", device.c_str(), port.c_str(), nullptr);
        ASSERT_TRUE(printer);
        double dpi = GetDeviceCaps(printer, LOGPIXELSX);
        // HORZRES covers only the printable width, while the PDF is measured from the edge of the
        // sheet, so the unprintable margin is added. With an offset of 100 dots and 4760 printable
        // dots the centre lies at 100 + 2380 = 2480.
        double centre_x = GetDeviceCaps(printer, PHYSICALOFFSETX) + GetDeviceCaps(printer, HORZRES) / 2.0;
        double centre_y = GetDeviceCaps(printer, PHYSICALOFFSETY) + GetDeviceCaps(printer, VERTRES) / 2.0;
        DeleteDC(printer);

        const int render_dpi = 150;
        GreyPage page;
        ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, render_dpi, &page));
        // Turns printer dots into rendered pixels: at 600 dpi the factor is 150 / 600 = 0.25, so
        // dot 2480 falls on pixel 620. One factor serves both axes, which presumes equal
        // resolution across and down.
        double scale = render_dpi / dpi;
        // The border is one printer dot wide: grey, not black, at the lower resolution.
        int box[4];
        page.ink(box, 235);
        // An inch is 2540 units of 0.01 mm. A side of 10000 units, 100 mm, comes to about 590.6
        // pixels.
        double per_unit = render_dpi / 2540.0;  // pixels per 0.01 mm
#ifdef VIEWER_ROTATED
        // The ink box of a turned rectangle is the upright box around its corners, so both sides
        // add to each extent. Near 45 degrees a frame of 4000 by 2000 units gives about 4243 both
        // ways.
        double c = std::cos(VIEWER_ANGLE), s = std::sin(VIEWER_ANGLE);
        double width = (PELLUM_WIDTH * c + PELLUM_HEIGHT * s) * per_unit;
        double height = (PELLUM_WIDTH * s + PELLUM_HEIGHT * c) * per_unit;
#else
        double width = PELLUM_WIDTH * per_unit;
        double height = PELLUM_HEIGHT * per_unit;
#endif
        // 2.5 pixels at 150 dpi are about 0.4 mm, which leaves room for rounding to dots and then
        // to pixels.
        EXPECT_NEAR(box[2] - box[0], width, 2.5);
        EXPECT_NEAR(box[3] - box[1], height, 2.5);
        EXPECT_NEAR((box[0] + box[2]) / 2.0, centre_x * scale, 2.0);
        EXPECT_NEAR((box[1] + box[3]) / 2.0, centre_y * scale, 2.0);
    }


    // Checks that the picture's small bitmap reached page 1: its navy diagonals cross
    // at the bitmap's centre, which lies where the picture puts it.
    void expect_bitmap_printed(const std::string& pdf)
    {
        const int dpi = 254;  // ten pixels a millimetre
        winplat::testing::ColourPage page;
        ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, dpi, &page));
        // The picture's centre: the middle of its border.
        GreyPage grey;
        ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, dpi, &grey));
        int box[4];
        grey.ink(box, 235);
        double cx = (box[0] + box[2]) / 2.0, cy = (box[1] + box[3]) / 2.0;
        // The bitmap's centre from the picture's, in 0.01 mm with y upward.
        double bx = PELLUM_BITMAP_LEFT + PELLUM_BITMAP_SIDE / 2.0 - PELLUM_WIDTH / 2.0;
        double by = PELLUM_HEIGHT / 2.0 - (PELLUM_BITMAP_TOP + PELLUM_BITMAP_SIDE / 2.0);
#ifdef VIEWER_ROTATED
        double c = std::cos(VIEWER_ANGLE), s = std::sin(VIEWER_ANGLE);
        double rx = bx * c - by * s, ry = bx * s + by * c;
        bx = rx;
        by = ry;
#endif
        double ex = cx + bx * dpi / 2540.0, ey = cy - by * dpi / 2540.0;
        const unsigned navy = (GetRValue(PELLUM_BITMAP_NAVY) << 16) | (GetGValue(PELLUM_BITMAP_NAVY) << 8) |
                              GetBValue(PELLUM_BITMAP_NAVY);
        double sx = 0, sy = 0;
        int count = 0;
        for (int y = 0; y < page.height; ++y)
            for (int x = 0; x < page.width; ++x) {
                unsigned p = page.at(x, y);
                bool navy_pixel = true;
                for (int shift = 0; shift < 24; shift += 8)
                    navy_pixel = navy_pixel && std::abs(int((p >> shift) & 0xFF) - int((navy >> shift) & 0xFF)) <= 8;
                if (navy_pixel) {
                    sx += x + 0.5;
                    sy += y + 0.5;
                    ++count;
                }
            }
        // Two diagonals of 16 cells of 0.7 mm, each cell 7 pixels across.
        ASSERT_GT(count, 2 * 16 * 7 * 5) << "the bitmap is missing from the page";
        EXPECT_NEAR(sx / count, ex, 3.0) << "the bitmap across";
        EXPECT_NEAR(sy / count, ey, 3.0) << "the bitmap down";
    }
};

TEST_F(ViewerPrintTest, EveryFailureShowsTheOneMessageAndLeavesTheWindow)
{
    // Serves twice: as a target that cannot be opened as a file, and as the one name that may
    // remain in the directory after a case.
    std::string folder = out.make_dir("folder");
    struct Case {
        const char* why;
        std::string line;  // empty: no device key at all
    };
    const Case cases[] = {
        {"no device key", ""},
        {"a device and a driver without a port", "Office,winplat"},
        {"only blanks after the device", "Office, ,  "},
        {"a queue while no scheduler runs", "Office,winplat,LPT1:"},
        {"a file that cannot be written", "Office,winplat,FILE:/nonexistent/folder/out.pdf"},
        {"a file whose name is taken by a folder", "Office,winplat,FILE:" + folder},
    };
    for (const Case& c : cases) {
        // Skipping the call leaves the key as it is, so the case without a device key has to come
        // first, before another case writes a line.
        if (!c.line.empty())
            set_printer_line(c.line.c_str());
        PrintRun r = print_from_menu();
        EXPECT_TRUE(r.box_shown) << c.why;
        EXPECT_EQ(r.box.caption, szAppName) << c.why;
        // A search, not a comparison, because read_open_box joins the texts of all the box's
        // children, the button's included.
        EXPECT_NE(r.box.text.find(kPrintError), std::string::npos) << c.why << ": " << r.box.text;
        EXPECT_TRUE(r.window_unchanged) << c.why;
        EXPECT_EQ(TempDir::names_in(out.path()), std::vector<std::string>{"folder"}) << c.why << ": nothing left behind";
        EXPECT_TRUE(TempDir::names_in(folder).empty()) << c.why;
        winplat::test::reset_user();
    }
}

TEST_F(ViewerPrintTest, AFailedStepEndsInTheMessageAndEndDocFollowsEveryStartedDocument)
{
    using winplat::test::PrintStep;
    struct Case {
        PrintStep step;
        bool ended;  // EndDoc ran and delivered the document
    };
    // Once the document has started, a failing page step must still be followed by EndDoc, and
    // out.pdf shows that it was. A failed start leaves nothing to end, and a failed EndDoc must
    // leave no file.
    const Case cases[] = {
        {PrintStep::DocStart, false},
        {PrintStep::PageStart, true},
        {PrintStep::PageEnd, true},
        {PrintStep::DocEnd, false},
    };
    std::string pdf = out / "out.pdf";
    set_printer_line(("Office,winplat,FILE:" + pdf).c_str());
    for (const Case& c : cases) {
        int step = static_cast<int>(c.step);
        winplat::test::fail_next_print_step(c.step);
        PrintRun r = print_from_menu();
        // Disarms the failure, in case the run never reached the chosen step; it would otherwise
        // strike in the next case.
        winplat::test::fail_next_print_step(PrintStep::None);
        EXPECT_TRUE(r.box_shown) << "step " << step;
        EXPECT_NE(r.box.text.find(kPrintError), std::string::npos) << "step " << step << ": " << r.box.text;
        EXPECT_TRUE(r.window_unchanged) << "step " << step;
        EXPECT_EQ(TempDir::names_in(out.path()), c.ended ? std::vector<std::string>{"out.pdf"} : std::vector<std::string>{})
            << "step " << step;
        // The file left by the PageEnd case would make the DocEnd case look as if it had
        // delivered. Where no file exists the call fails harmlessly.
        unlink(pdf.c_str());
        winplat::test::reset_user();
    }
}

TEST_F(ViewerPrintTest, MissingPictureDrawsNothingAndPrintsAnEmptyPage)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    remove_picture();
    HWND hwnd = open_window(500, 400);
    ASSERT_TRUE(hwnd);
    ClientPixels shown = capture_client(hwnd);
    EXPECT_EQ(shown.count(RECT{0, 0, shown.width, shown.height}, RGB(255, 255, 255)), shown.width * shown.height)
        << "the window stays white";

    std::string pdf = out / "empty.pdf";
    set_printer_line(("Office,winplat,FILE:" + pdf).c_str());
    // Called directly to see the return value: a picture that cannot be opened still counts as a
    // successful print.
    EXPECT_TRUE(PrintPicture(hwnd));
    PdfInfo info;
    ASSERT_TRUE(winplat::testing::pdf_info(pdf, &info));
    EXPECT_EQ(info.pages, 1);
    GreyPage page;
    // A low resolution is enough, as only the absence of ink matters.
    ASSERT_TRUE(winplat::testing::render_pdf_page(pdf, 50, &page));
    int box[4];
    page.ink(box);
    EXPECT_EQ(box[2] - box[0], 0) << "the page is empty";
}

TEST_F(ViewerPrintTest, PrintsToTheFileThePortNames)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    std::string pdf = out / "picture.pdf";
    std::string port = "FILE:" + pdf;
    set_printer_line(("Office,winplat," + port).c_str());
    PrintRun r = print_from_menu();
    EXPECT_FALSE(r.box_shown) << r.box.text;
    EXPECT_TRUE(r.window_unchanged);
    expect_centred_page(pdf, "Office", port);
    expect_bitmap_printed(pdf);
}

TEST_F(ViewerPrintTest, PrintsThroughCups)
{
    if (!winplat::testing::have_poppler())
        GTEST_SKIP() << "poppler-utils is not installed";
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    std::string delivered = out / "delivered.pdf";
    ASSERT_TRUE(cupsd.add_queue("OfficeLaser", delivered));
    set_printer_line("OfficeLaser,winplat,LPT1:");
    PrintRun r = print_from_menu();
    EXPECT_FALSE(r.box_shown) << r.box.text;
    // CUPS works on a job after accepting it, so the end of the run does not mean that the file is
    // there yet.
    ASSERT_TRUE(winplat::testing::wait_for_file(delivered)) << "CUPS delivered nothing";
    EXPECT_EQ(TempDir::read_file(delivered + ".title"), std::string(szAppName) + ": Printing");
    expect_centred_page(delivered, "OfficeLaser", "LPT1:");
}

TEST_F(ViewerPrintTest, PrintsAtTrueSizeOnTheQueuesOwnSheet)
{
    if (!winplat::testing::have_poppler() || !winplat::testing::have_pdf_filter())
        GTEST_SKIP() << "poppler-utils or the CUPS PDF filter is not installed";
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    // A new PDF queue: its driver's sheet is A4, no media option is set, and the
    // paper locale would say Letter.
    ScopedEnv letter_locale("LC_ALL", "en_US.UTF-8");
    std::string delivered = out / "delivered.pdf";
    ASSERT_TRUE(cupsd.add_queue("PDF", delivered, winplat::testing::kA4PdfPrinter));
    set_printer_line("PDF,winplat,LPT1:");
    PrintRun r = print_from_menu();
    EXPECT_FALSE(r.box_shown) << r.box.text;
    ASSERT_TRUE(winplat::testing::wait_for_file(delivered)) << "CUPS delivered nothing";
    PdfInfo info;
    ASSERT_TRUE(winplat::testing::pdf_info(delivered, &info));
    EXPECT_NEAR(info.width_pt, 595, 0.5) << "an A4 sheet";
    EXPECT_NEAR(info.height_pt, 842, 0.5);
    // The picture's border measured on the page at ten pixels a millimetre.
    GreyPage page;
    ASSERT_TRUE(winplat::testing::render_pdf_page(delivered, 254, &page));
    int box[4];
    page.ink(box, 235);
    double width_mm = PELLUM_WIDTH / 100.0, height_mm = PELLUM_HEIGHT / 100.0;
#ifdef VIEWER_ROTATED
    double c = std::cos(VIEWER_ANGLE), s = std::sin(VIEWER_ANGLE);
    double turned_w = width_mm * c + height_mm * s, turned_h = width_mm * s + height_mm * c;
    width_mm = turned_w;
    height_mm = turned_h;
#endif
    // Within a pixel at each edge and the border's own width.
    EXPECT_NEAR((box[2] - box[0]) / 10.0, width_mm, 0.3);
    EXPECT_NEAR((box[3] - box[1]) / 10.0, height_mm, 0.3);
    // Centred on the printable area: a quarter inch in at the sides, half an inch at
    // the top and bottom.
    EXPECT_NEAR((box[0] + box[2]) / 20.0, 6.35 + (595 / 72.0 * 25.4 - 12.7) / 2, 0.3);
    EXPECT_NEAR((box[1] + box[3]) / 20.0, 12.7 + (842 / 72.0 * 25.4 - 25.4) / 2, 0.3);
    expect_bitmap_printed(delivered);
}

TEST_F(ViewerPrintTest, SchedulerThatStoppedOrRefusesJobsGivesTheMessage)
{
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    std::string delivered = out / "delivered.pdf";
    ASSERT_TRUE(cupsd.add_queue("Refusing", delivered));
    ASSERT_TRUE(cupsd.reject_jobs("Refusing"));
    set_printer_line("Refusing,winplat,LPT1:");
    PrintRun refused = print_from_menu();
    EXPECT_TRUE(refused.box_shown);
    EXPECT_NE(refused.box.text.find(kPrintError), std::string::npos) << refused.box.text;
    winplat::test::reset_user();

    // The queue is added while the scheduler still runs; after the stop, the missing scheduler is
    // the only obstacle left, not an unknown queue.
    ASSERT_TRUE(cupsd.add_queue("Office", delivered));
    cupsd.stop();
    set_printer_line("Office,winplat,LPT1:");
    PrintRun stopped = print_from_menu();
    EXPECT_TRUE(stopped.box_shown);
    EXPECT_NE(stopped.box.text.find(kPrintError), std::string::npos) << stopped.box.text;
    EXPECT_TRUE(stopped.window_unchanged);
    EXPECT_TRUE(TempDir::names_in(out.path()).empty()) << "nothing left behind";
}

TEST_F(ViewerPrintTest, HourglassWhilePrinting)
{
    PrivateCupsd cupsd;
    if (!cupsd.start())
        GTEST_SKIP() << cupsd.why();
    std::string delivered = out / "delivered.pdf";
    ASSERT_TRUE(cupsd.add_queue("Office", delivered));
    set_printer_line("Office,winplat,LPT1:");
    HWND hwnd = open_window(600, 400);
    ASSERT_TRUE(hwnd);
    // Sets a known cursor, so that a wait cursor seen later comes from the print command.
    SetCursor(LoadCursorA(nullptr, IDC_ARROW));

    // The frozen scheduler holds the print inside the command, while a watcher sees
    // the cursor; then it lets the scheduler go on.
    using winplat::test::Cursor;
    std::atomic<bool> saw_wait{false};
    // Paused before the watcher and the command start, so the print cannot slip through before the
    // first look at the cursor.
    cupsd.pause();
    std::thread watcher([&] {
        // Gives up after 400 looks 10 ms apart, about 4 seconds, and resumes the scheduler either
        // way. A missing hourglass thus fails the test instead of hanging it.
        for (int i = 0; i < 400 && !saw_wait; ++i) {
            saw_wait = winplat::test::screen_cursor() == Cursor::Wait;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        cupsd.resume();
    });
    // A failed print would wait in its message box; answer it rather than hang.
    bool box_shown = false;
    winplat::test::queue_steps({[&] {
        box_shown = true;
        press_key(VK_RETURN);
    }});
    // Sent within the window's own thread, the command returns only when printing is over, so the
    // cursor checks below see the state afterwards.
    SendMessageA(hwnd, WM_COMMAND, IDM_PRINT, 0);
    watcher.join();
    // Drops the answering step, which a successful print leaves unused.
    winplat::test::set_idle_hook({});
    EXPECT_FALSE(box_shown) << "the print failed";
    EXPECT_TRUE(saw_wait) << "the hourglass during printing";
    EXPECT_EQ(winplat::test::screen_cursor(), Cursor::Arrow) << "the arrow afterwards";
    // ShowCursor returns the new count, so 1 here means it stood at 0 and the command's own two
    // calls cancelled out. The next line takes this probe back.
    EXPECT_EQ(ShowCursor(TRUE), 1) << "the display count is back where it was";
    ShowCursor(FALSE);
    EXPECT_TRUE(winplat::testing::wait_for_file(delivered));
}

}  // namespace
}  // namespace viewer_testing
