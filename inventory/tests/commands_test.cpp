// Commands, menu state and the scan run: Stop with its question, the "&Scan
// Disks"/"&Stop" swap, the error report, the menu checks and grays, the list's
// double click, a window closed during a scan, and input while a scan runs.
#include <sys/mman.h>

#include <string>

#include "inventory_fixture.h"
#include "tests/ne_writer.h"

namespace kelvane_testing {
namespace {

using winplat::test::press_key;

// Reads the text of the box open now. 0xFFFF is the control id a message box gives its text. The
// buffer starts empty, so a failed lookup yields an empty string.
std::string box_text()
{
    char text[128] = "";
    GetDlgItemText(open_box(), 0xFFFF, text, sizeof text);
    return text;
}

std::string window_text(HWND window)
{
    char text[128] = "";
    GetWindowText(window, text, sizeof text);
    return text;
}

class CommandsTest : public InventoryTest {
protected:
    // Drive C: with the Windows and System directories and folders of Windows
    // programs and libraries, enough entries for a scan to pump messages many times.
    void write_disk(int folders)
    {
        home.make_dir("c/WINDOWS");
        home.make_dir("c/WINDOWS/SYSTEM");
        for (int i = 0; i < folders; ++i) {
            std::string dir = "c/DIR" + std::to_string(i) + "/";
            NeFile program;
            program.module_name = "APP" + std::to_string(i);
            program.imports = {"LIB" + std::to_string(i)};
            NeFile library;
            library.library = true;
            library.module_name = "LIB" + std::to_string(i);
            // ASSERT_TRUE returns only from write_disk, not from the test that called it. After a
            // failed write the test goes on with the drive and extension lists not filled.
            ASSERT_TRUE(write_binary_file(home / (dir + "APP" + std::to_string(i) + ".EXE"), build_ne_file(program)));
            ASSERT_TRUE(write_binary_file(home / (dir + "LIB" + std::to_string(i) + ".DLL"), build_ne_file(library)));
        }
        // The scan takes its drives from DriveList and picks files by ExtensionList, so both are
        // filled here, before a test asks for a scan.
        FillDriveList();
        BuildExtensionList();
    }
};

TEST_F(CommandsTest, StopAnsweredNoKeepsScanningAndYesCancels)
{
    // 40 folders give 80 files, so the scan is still under way while the steps ask their
    // questions.
    write_disk(40);
    std::string question, question_title, report, report_title;
    bool scanning_after_no = false;
    std::pair<UINT, std::string> during, after;
    // The commands are posted, not sent: a sent one would hold its step until the scan or the box
    // had ended, and the later steps have to act in between.
    run_kelvane({[] { PostMessage(mainWindow, WM_STARTSCAN, 0, 0); },
                 [&] {
                     during = first_file_item();
                     PostMessage(mainWindow, WM_COMMAND, IDM_STOP, 0);
                 },
                 [&] {
                     question = box_text();
                     question_title = window_text(open_box());
                     press_key('N');
                 },
                 [&] {
                     // Read after the box was answered No and before the second Stop, so a 1 here
                     // shows that the first Stop did not end the scan.
                     scanning_after_no = scanActive == 1;
                     PostMessage(mainWindow, WM_COMMAND, IDM_STOP, 0);
                 },
                 [&] { press_key('Y'); },
                 {[] { return winplat::test::modal_depth() > 0; },
                  [&] {
                     // This step waits for a box instead of running at the next turn, since the
                     // scan has to unwind before its result is reported.
                     report = box_text();
                     report_title = window_text(open_box());
                     press_key(VK_RETURN);
                 }},
                 {idle_after_scan, [&] { after = first_file_item(); }}});
    EXPECT_EQ(during, std::make_pair(UINT{IDM_STOP}, std::string("&Stop")));
    EXPECT_EQ(question, "Do you want to stop scanning the disks?");
    EXPECT_EQ(question_title, "WinKelvane");
    EXPECT_TRUE(scanning_after_no);
    EXPECT_EQ(report, "Command Canceled");
    EXPECT_EQ(report_title, "Kelvane");
    EXPECT_EQ(after, std::make_pair(UINT{IDM_SCAN}, std::string("&Scan Disks")));
    // ScanDrives by itself returns -1 and keeps what it walked, as the disk walk tests show. The
    // empty store is thus the work of the code around it.
    EXPECT_EQ(recordCount, 0);
}

TEST_F(CommandsTest, FinishedScanListsTheFilesAndSwapsTheItemBack)
{
    write_disk(3);
    std::pair<UINT, std::string> after;
    std::vector<std::string> names;
    std::string count;
    run_kelvane({[] { PostMessage(mainWindow, WM_STARTSCAN, 0, 0); },
                 {idle_after_scan, [&] {
                      after = first_file_item();
                      names = listed_names();
                      count = status_text(1);
                  }}});
    EXPECT_EQ(after, std::make_pair(UINT{IDM_SCAN}, std::string("&Scan Disks")));
    // The names are in order across folders: all APP files come before the LIB files, although
    // each folder holds one of both.
    EXPECT_EQ(names, (std::vector<std::string>{"APP0.EXE", "APP1.EXE", "APP2.EXE", "LIB0.DLL", "LIB1.DLL",
                                               "LIB2.DLL"}));
    EXPECT_EQ(count, "6 Files");
    EXPECT_EQ(scanActive, 0);
}

// A layer over the main window that reports the error code of a private
// message, so that the report's box opens outside the step that asks for it.
constexpr UINT kReportMessage = WM_USER + 77;
// The window procedure that was in place before the layer. The first step of the test sets it, and
// all messages but kReportMessage go on to it.
WNDPROC reported_proc = nullptr;
// One result for each closed report box, in the order of the cases. It is a global, so the test
// clears it before use.
std::vector<int> report_results;
LRESULT CALLBACK reporting_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kReportMessage) {
        // The call returns only when the box is closed, so the result is stored after the step
        // that presses Return. The cast to short brings the sign back: -1 travels as 65535 in
        // wParam.
        report_results.push_back(ReportError(nullptr, static_cast<short>(wParam)));
        return 0;
    }
    return CallWindowProc(reported_proc, window, message, wParam, lParam);
}

TEST_F(CommandsTest, ErrorReportTextsAndTheScanOfAVanishedDrive)
{
    struct Case {
        short code;
        const char* text;
    };
    // Negative codes have texts of their own. A positive code is shown with 16 added: 2 gives 18,
    // 5 gives 21, and 15 from the vanished drive gives 31.
    const Case cases[] = {
        {-1, "Command Canceled"},
        {-2, "Not enough memory"},
        {-3, "Too many files"},
        {-11, "Could not find all directories in Windows search path"},
        {2, "Error number: 18"},
        {5, "Error number: 21"},
    };
    std::vector<std::string> texts;
    report_results.clear();
    std::vector<Step> steps;
    steps.push_back([] {
        reported_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtr(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(reporting_proc)));
    });
    for (const Case& c : cases) {
        // The code is copied into the step, because c is gone when the steps run. The cast to WORD
        // keeps the value within 16 bits for the message.
        steps.push_back([code = c.code] { PostMessage(mainWindow, kReportMessage, static_cast<WORD>(code), 0); });
        // Answers the box opened by the step before it. Although ReportError gets a null window,
        // the box must belong to the main window.
        steps.push_back([&] {
            texts.push_back(box_text());
            EXPECT_EQ(GetWindow(open_box(), GW_OWNER), mainWindow);
            press_key(VK_RETURN);
        });
    }
    // A drive of the DriveList that is gone by the time of the scan.
    write_disk(1);
    std::string vanished;
    steps.push_back([] {
        // Drive C: stays first in the list, so the walk has records from it when it fails on Q:.
        // The next step but one checks that none of them stay.
        DriveList[1] = 'Q';
        driveCount = 2;
        PostMessage(mainWindow, WM_STARTSCAN, 0, 0);
    });
    steps.push_back({[] { return winplat::test::modal_depth() > 0; }, [&] {
        vanished = box_text();
        press_key(VK_RETURN);
    }});
    steps.push_back({idle_after_scan, [&] {
        EXPECT_EQ(recordCount, 0);
        EXPECT_EQ(SendMessage(inventory_list(), LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(status_text(0), "Select Scan Disk menu under the Files menu");
    }});
    run_kelvane(steps);
    // The loop below uses the position in texts as the index into cases, so a wrong count has to
    // end the test here.
    ASSERT_EQ(texts.size(), std::size(cases));
    for (size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i], cases[i].text) << cases[i].code;
        EXPECT_EQ(report_results[i], IDOK) << cases[i].code;
    }
    EXPECT_EQ(vanished, "Error number: 31");  // DOS error 15, invalid drive
}

TEST_F(CommandsTest, WindowClosedDuringAScanEndsTheProgramWithoutAMessage)
{
    write_disk(20);
    int boxes = 0;
    // The close is sent from inside the running scan, so the window handles it before the step
    // returns and the scan has to unwind without its window.
    int code = run_script({[] { PostMessage(mainWindow, WM_STARTSCAN, 0, 0); },
                           [] { SendMessage(mainWindow, WM_CLOSE, 0, 0); },
                           [&] {
                               // Only reached if something still waits: a box for a window that is gone.
                               if (winplat::test::modal_depth() > 0) {
                                   ++boxes;
                                   press_key(VK_RETURN);
                               }
                           }},
                          false);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(boxes, 0);
    EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(CommandsTest, AScanAskedForDuringAScanIsNotStartedInsideIt)
{
    write_disk(10);
    int runs_seen = 0;
    run_kelvane({[] { PostMessage(mainWindow, WM_STARTSCAN, 0, 0); },
                 [&] {
                     // Stop has been answered Yes, the engine has not returned yet.
                     scanActive = 0;
                     // Sent, so the handler runs at once, nested in the scan that has yet to
                     // return. A scan started here would work on the same global store as the
                     // outer one.
                     SendMessage(mainWindow, WM_STARTSCAN, 0, 0);
                     // Adds 1 only if the flag is still 0 after the request. The outer walk then
                     // finds it 0 and ends as canceled, which opens the box for the next step.
                     runs_seen += scanActive == 0;
                 },
                 {[] { return winplat::test::modal_depth() > 0; }, [] { press_key(VK_RETURN); }}});  // "Command Canceled"
    EXPECT_EQ(runs_seen, 1);
    EXPECT_EQ(recordCount, 0);
}

TEST_F(CommandsTest, MenuChecksFollowTheViewAndTheOrderAndGrayDuringAScan)
{
    RecordTree tree;
    tree.folder("C:");
    tree.file("APP.EXE", kProgram, "APP");
    tree.finish();

    // GetMenuState returns all bits set for an id the menu lacks, so such an id would read as
    // checked, and as grayed in the helper below.
    auto checked = [](UINT item) {
        return (GetMenuState(GetMenu(mainWindow), item, MF_BYCOMMAND) & MF_CHECKED) != 0;
    };
    auto grayed = [](UINT item) {
        return (GetMenuState(GetMenu(mainWindow), item, MF_BYCOMMAND) & MF_GRAYED) != 0;
    };
    // The program brings checks and grays up to date when a popup is about to open. Call this
    // after each change of state and before reading an item.
    auto open_menu = [] {
        SendMessage(mainWindow, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(GetMenu(mainWindow), 0)), 0);
    };
    run_kelvane({[&] {
        struct ViewCase {
            BYTE flags;
            UINT checked;  // 0: none
        };
        // Programs and libraries together check IDM_BOTH alone, not the two single items.
        // VIEW_PATH by itself checks none of the three, as 0 matches no item.
        for (ViewCase c : {ViewCase{VIEW_PROGRAMS, IDM_EXE}, ViewCase{VIEW_LIBRARIES, IDM_DLL},
                           ViewCase{VIEW_PROGRAMS | VIEW_LIBRARIES | VIEW_PATH, IDM_BOTH}, ViewCase{VIEW_PATH, 0}}) {
            ViewFlags = c.flags;
            open_menu();
            for (UINT item : {IDM_BOTH, IDM_EXE, IDM_DLL})
                EXPECT_EQ(checked(item), item == c.checked) << int(c.flags) << " " << item;
        }
        ViewFlags = VIEW_PROGRAMS | VIEW_LIBRARIES | VIEW_PATH;
        for (WORD command : {IDM_BYREFS, IDM_BYEXT, IDM_BYNAME, IDM_BYMODULE, IDM_BYPATH}) {
            SendMessage(mainWindow, WM_COMMAND, command, 0);
            open_menu();
            // Relies on the order commands having consecutive ids from IDM_BYNAME to IDM_BYREFS,
            // and checks that choosing one order clears the others.
            for (UINT item = IDM_BYNAME; item <= IDM_BYREFS; ++item)
                EXPECT_EQ(checked(item), item == command) << command << " " << item;
        }

        // 224 has no menu item to gray.
        const UINT kScanGrays[] = {IDM_EXE,    IDM_DLL,      IDM_BYNAME, IDM_BYEXT,  IDM_BYPATH,
                                   IDM_BYMODULE, IDM_BYREFS, IDM_SELECT, IDM_INFO};
        const UINT kNeverGrayed[] = {IDM_SCAN, IDM_EXIT, IDM_BOTH, IDM_ABOUT};
        SendMessage(inventory_list(), LB_SETCURSEL, 0, 0);
        open_menu();
        for (UINT item : kScanGrays)
            EXPECT_FALSE(grayed(item)) << "idle, with a selection: " << item;
        SendMessage(inventory_list(), LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        open_menu();
        EXPECT_TRUE(grayed(IDM_INFO));
        scanActive = 1;
        // Selects the item again, so that a gray IDM_INFO comes from the scan and not from the
        // missing selection tested just before.
        SendMessage(inventory_list(), LB_SETCURSEL, 0, 0);
        open_menu();
        for (UINT item : kScanGrays)
            EXPECT_TRUE(grayed(item)) << "scanning: " << item;
        for (UINT item : kNeverGrayed)
            EXPECT_FALSE(grayed(item)) << "scanning: " << item;
        // No scan runs here to clear the flag set by hand, so the step does it.
        scanActive = 0;
    }});
}

TEST_F(CommandsTest, DoubleClickOnAnItemAsksForGetInformation)
{
    RecordTree tree;
    tree.folder("C:");
    tree.file("APP.EXE", kProgram, "APP");
    tree.finish();
    std::vector<LPARAM> info;
    // What the notification handler does with each notification code.
    run_kelvane({[&] {
        MSG msg;
        // Empties the queue of earlier commands, so that only those posted by the notifications
        // below are counted.
        while (PeekMessage(&msg, mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
        }
        for (WORD code : {LBN_SELCHANGE, LBN_SETFOCUS, LBN_KILLFOCUS, LBN_DBLCLK}) {
            // The 16-bit packing: the control id in wParam, the list's handle in the low word of
            // lParam and the notification code in the high word.
            SendMessage(mainWindow, WM_COMMAND, IDC_LISTBOX,
                        MAKELPARAM(LOWORD(reinterpret_cast<UINT_PTR>(inventory_list())), code));
        }
        // Taking the command out of the queue lets the test count it without the program acting on
        // it. Of the four codes only LBN_DBLCLK may post IDM_INFO, and just once.
        while (PeekMessage(&msg, mainWindow, WM_COMMAND, WM_COMMAND, PM_REMOVE)) {
            if (msg.wParam == IDM_INFO)
                info.push_back(msg.lParam);
        }
    }});
    EXPECT_EQ(info, std::vector<LPARAM>{0});
}

// A page nothing may read: put in place of the RecordIndex, any read of the
// store ends the test with a crash.
class GuardedIndex {
public:
    GuardedIndex()
    {
        page_ = mmap(nullptr, kBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        saved_ = RecordIndex;
        RecordIndex = static_cast<RecordRef*>(page_);
    }
    ~GuardedIndex()
    {
        // The pointer goes back before the page is unmapped, so RecordIndex does not point at
        // released memory.
        RecordIndex = saved_;
        munmap(page_, kBytes);
    }

private:
    // 65536 bytes are a full index: 16384 records of 4 bytes each. Every valid record number
    // therefore falls inside the guarded range.
    static constexpr size_t kBytes = 1 << 16;
    void* page_;
    RecordRef* saved_;
};

TEST_F(CommandsTest, KeysClicksAndMenusWhileAScanRunsReadNoRecord)
{
    RecordTree tree;
    tree.folder("C:");
    add_numbered_files(tree, 40);
    tree.finish();
    // Held outside the steps, because the guard must stay in place from the first step to the
    // last.
    std::unique_ptr<GuardedIndex> guard;
    using winplat::test::kAlt;
    run_kelvane({[&] {
                     // The selection is made while the store is still readable. Then the scan flag
                     // is set, and only then the guard, since the program holds back from the
                     // records only while the flag is 1.
                     SendMessage(inventory_list(), LB_SETCURSEL, 3, 0);
                     scanActive = 1;
                     guard = std::make_unique<GuardedIndex>();
                     SetFocus(inventory_list());
                     for (int key : {VK_DOWN, VK_UP, VK_NEXT, VK_END, VK_HOME, int{'P'}, VK_SPACE, VK_RETURN})
                         press_key(key);
                 },
                 [&] {
                     RECT r = item_rect(1);
                     winplat::test::click(inventory_list(), 20, r.top + 2);
                     winplat::test::double_click(inventory_list(), 20, r.top + 2);
                     // -240 is two wheel notches down, at 120 for each notch.
                     winplat::test::wheel(inventory_list(), 20, r.top + 2, -240);
                 },
                 [&] {
                     for (WORD command : {IDM_BOTH, IDM_EXE, IDM_DLL, IDM_PATH, IDM_BYNAME, IDM_BYEXT, IDM_BYPATH,
                                          IDM_BYMODULE, IDM_BYREFS, IDM_INFO})
                         SendMessage(mainWindow, WM_COMMAND, command, 0);
                     winplat::test::desktop_resize(mainWindow, 640, 300);
                 },
                 [&] { winplat::test::desktop_minimize(mainWindow); },
                 [&] { winplat::test::desktop_restore(mainWindow); },
                 [&] {
                     InvalidateRect(mainWindow, nullptr, TRUE);
                     InvalidateRect(inventory_list(), nullptr, TRUE);
                     // Paints at once, with the guard in place, so drawing the list items is
                     // covered as well as input.
                     paint_now();
                     press_key('V', kAlt);
                 },
                 [&] { press_key(VK_DOWN); },
                 [&] { press_key(VK_RETURN); },
                 [&] { press_key('S', kAlt); },
                 [&] { press_key(VK_ESCAPE); },
                 [&] { press_key(VK_ESCAPE); },
                 [&] {
                     // The guard goes first: once scanActive is 0 the program may read records
                     // again, and the real index has to be back by then.
                     guard.reset();
                     EXPECT_TRUE(IsWindow(mainWindow));
                     EXPECT_EQ(scanActive, 1);
                     scanActive = 0;
                 }});
}

}  // namespace
}  // namespace kelvane_testing
