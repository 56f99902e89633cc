// Kelvane end to end on the sample disk, as a user goes through it: the Scan
// dialog opens by itself, Scan, the list with its rows and colours, File
// Information on a shared library and on to a program that imports it, Close
// All, each sort order from the Sort menu, Exit from the File menu, and the
// placement saved. With KELVANE_JOURNEY_SHOTS=<folder> the list and the File
// Information dialog are kept there as PNG files.
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "inventory_fixture.h"
#include "tests/ne_writer.h"
#include "tools/sample-disk/sample_disk.h"

namespace kelvane_testing {
namespace {

using winplat::test::click;
using winplat::test::double_click;
using winplat::test::kAlt;
using winplat::test::modal_depth;
using winplat::test::press_key;

enum class Mark { Plain, Red, Yellow };

struct Row {
    const char* path;
    DWORD refs;
    Mark mark;
};

// What the sample disk is built to show, by name: SCANNER.EXE imports a module
// found nowhere, DLGKIT.DLL and SETUP.EXE are two files each.
const Row kSampleRows[] = {
    {"C:\\WINDOWS\\DESKMGR.EXE", 0, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\DLGKIT.DLL", 3, Mark::Yellow},
    {"C:\\LEDGER\\DLGKIT.DLL", 0, Mark::Yellow},
    {"C:\\WINDOWS\\SYSTEM\\GDI.EXE", 8, Mark::Plain},
    {"C:\\WINDOWS\\JOTPAD.EXE", 0, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\KEYBOARD.DRV", 1, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\KRNL386.EXE", 21, Mark::Plain},
    {"C:\\LEDGER\\LEDGCALC.DLL", 1, Mark::Plain},
    {"C:\\LEDGER\\LEDGER.EXE", 0, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\MOUSE.DRV", 1, Mark::Plain},
    {"C:\\PAINTER\\PAINTER.EXE", 0, Mark::Plain},
    {"C:\\SCANNER\\SCANNER.EXE", 0, Mark::Red},
    {"C:\\LEDGER\\SETUP.EXE", 0, Mark::Yellow},
    {"C:\\PAINTER\\SETUP.EXE", 0, Mark::Yellow},
    {"C:\\WINDOWS\\SYSTEM\\SYSTEM.DRV", 1, Mark::Plain},
    {"C:\\WINDOWS\\TICKER.EXE", 0, Mark::Plain},
    {"C:\\UTIL\\TOOLRUN.EXE", 0, Mark::Plain},
    {"C:\\UTIL\\TOOLS.DLL", 1, Mark::Plain},
    {"C:\\UTIL\\TOOLS.EXE", 0, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\USER.EXE", 13, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\VGA.DRV", 2, Mark::Plain},
    {"C:\\WINDOWS\\SYSTEM\\VID.DLL", 1, Mark::Plain},
};

std::string path_of(WORD record)
{
    char path[256];
    BuildPath(RecordAt(record), path, sizeof path);
    return path;
}

// The mark an item is painted with, from its name column.
Mark painted_mark(int item)
{
    RECT r = item_rect(item);
    if (has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, RGB(255, 0, 0)))
        return Mark::Red;
    if (has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, RGB(255, 255, 0)))
        return Mark::Yellow;
    return Mark::Plain;
}

// The texts of a list box of a dialog.
std::vector<std::string> list_texts(HWND dialog, int id)
{
    std::vector<std::string> out;
    HWND list = GetDlgItem(dialog, id);
    LRESULT count = SendMessage(list, LB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i) {
        char text[64] = "";
        SendMessage(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        out.push_back(text);
    }
    return out;
}

std::string item_text(HWND dialog, int id)
{
    char text[128] = "";
    GetDlgItemText(dialog, id, text, sizeof text);
    return text;
}

// Clicks the middle of a control.
void click_control(HWND control)
{
    RECT r;
    GetClientRect(control, &r);
    click(control, r.right / 2, r.bottom / 2);
}

void keep_shot(HWND window, const char* name)
{
    if (const char* folder = std::getenv("KELVANE_JOURNEY_SHOTS"))
        winplat::test::save_window_png(window, (std::string(folder) + "/" + name).c_str());
}

bool dialog_open()
{
    return modal_depth() > 0;
}

// Each order as the list must then stand, checked on neighbouring items.
bool in_order(WORD mode, WORD a, WORD b)
{
    const FileRecord* r1 = RecordAt(a);
    const FileRecord* r2 = RecordAt(b);
    switch (mode) {
    case 0: return lstrcmp(r1->name, r2->name) <= 0;
    case 1: {
        const char* e1 = std::strchr(r1->name, '.');
        const char* e2 = std::strchr(r2->name, '.');
        return std::strcmp(e1 ? e1 : "\xFF", e2 ? e2 : "\xFF") <= 0;
    }
    case 2: return path_of(a) < path_of(b);
    case 3: return lstrcmp(r1->moduleName, r2->moduleName) <= 0;
    default:
        return r1->refCount > r2->refCount || (r1->refCount == r2->refCount && lstrcmp(r1->name, r2->name) <= 0);
    }
}

class JourneyTest : public InventoryTest {
protected:
    void SetUp() override
    {
        InventoryTest::SetUp();
        std::string error;
        ASSERT_TRUE(winplat::sample::build_sample_disk(home / "disk", &error)) << error;
        write_machine("C=" + (home / "disk") + ",fixed\n");
        home.write_file("WIN.INI", "[windows]\nPrograms=com exe bat pif\n");
        autoScanPending = 1;
    }
};

TEST_F(JourneyTest, ScanListInformationSortAndExitOnTheSampleDisk)
{
    std::string drives_text, info_name, nested_name;
    std::vector<std::string> referenced_by, nested_dependencies;
    int depth_after_close_all = -1;
    RECT placed{};
    std::vector<WORD> mode_seen;
    std::vector<Step> steps = {
        {dialog_open, [&] {
             drives_text = item_text(open_box(), IDC_DRIVETEXT);
             click_control(GetDlgItem(open_box(), IDOK));
         }},
        {idle_after_scan, [&] {
             std::vector<WORD> items = listed_records();
             ASSERT_EQ(items.size(), std::size(kSampleRows));
             EXPECT_EQ(status_text(1), "22 Files");
             // The marks show without any repaint asked for.
             paint_now();
             for (size_t i = 0; i < items.size(); ++i) {
                 EXPECT_EQ(path_of(items[i]), kSampleRows[i].path) << i;
                 EXPECT_EQ(RecordAt(items[i])->refCount, kSampleRows[i].refs) << kSampleRows[i].path;
                 // Rows beyond the visible ones are checked by their records.
                 RECT r = item_rect(static_cast<int>(i));
                 RECT client;
                 GetClientRect(inventory_list(), &client);
                 if (r.bottom <= client.bottom) {
                     EXPECT_EQ(painted_mark(static_cast<int>(i)), kSampleRows[i].mark) << kSampleRows[i].path;
                 }
             }
             keep_shot(mainWindow, "kelvane-list.png");
             // The shared library of the System directory: a click, then Enter.
             RECT r = item_rect(1);
             click(inventory_list(), 30, (r.top + r.bottom) / 2);
         }},
        [&] { press_key(VK_RETURN); },
        {dialog_open, [&] {
             HWND info = open_box();
             info_name = item_text(info, IDC_INFONAME);
             referenced_by = list_texts(info, IDC_REFERENCEDBY);
             keep_shot(info, "kelvane-fileinfo.png");
             // On to a program that imports it: a double click on its entry.
             HWND list = GetDlgItem(info, IDC_REFERENCEDBY);
             LRESULT at = SendMessage(list, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>("LEDGER.EXE"));
             RECT item{};
             SendMessage(list, LB_GETITEMRECT, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(&item));
             double_click(list, 20, (item.top + item.bottom) / 2);
         }},
        {[] { return modal_depth() == 2; }, [&] {
             HWND nested = open_box();
             nested_name = item_text(nested, IDC_INFONAME);
             nested_dependencies = list_texts(nested, IDC_DEPENDENCIES);
             click_control(GetDlgItem(nested, IDC_CLOSEALL));
         }},
        [&] {
            depth_after_close_all = modal_depth();
            SetFocus(inventory_list());
        },
    };
    // Each order from the Sort menu, by its mnemonic.
    const char kSortKeys[] = {'E', 'P', 'M', 'R', 'N'};
    for (char key : kSortKeys) {
        steps.push_back([] { press_key('S', kAlt); });
        steps.push_back([key] { press_key(key); });
        steps.push_back({[] { return modal_depth() == 0; }, [&] {
                             mode_seen.push_back(SortMode);
                             std::vector<WORD> items = listed_records();
                             EXPECT_EQ(items.size(), std::size(kSampleRows));
                             for (size_t i = 1; i < items.size(); ++i) {
                                 EXPECT_TRUE(in_order(SortMode, items[i - 1], items[i]))
                                     << "order " << SortMode << " at " << i;
                             }
                         }});
    }
    steps.push_back([&] {
        GetWindowRect(mainWindow, &placed);
        press_key('F', kAlt);
    });
    steps.push_back([] { press_key('X'); });
    EXPECT_EQ(run_script(steps, false), 0);

    EXPECT_EQ(drives_text.find('C') != std::string::npos, true) << drives_text;
    EXPECT_EQ(info_name, "DLGKIT.DLL");
    EXPECT_EQ(referenced_by, (std::vector<std::string>{"DESKMGR.EXE", "JOTPAD.EXE", "LEDGER.EXE"}));
    EXPECT_EQ(nested_name, "LEDGER.EXE");
    EXPECT_EQ(nested_dependencies,
              (std::vector<std::string>{"DLGKIT.DLL", "GDI.EXE", "KRNL386.EXE", "LEDGCALC.DLL", "USER.EXE"}));
    EXPECT_EQ(depth_after_close_all, 0);
    EXPECT_EQ(mode_seen, (std::vector<WORD>{1, 2, 3, 4, 0}));
    EXPECT_FALSE(IsWindow(mainWindow));
    char expected[160];
    std::snprintf(expected, sizeof expected, "[WinKelvane]\nWinPosX=%d\nWinPosY=%d\nWinSizeX=%d\nWinSizeY=%d\n",
                  static_cast<int>(placed.left), static_cast<int>(placed.top),
                  static_cast<int>(placed.right - placed.left), static_cast<int>(placed.bottom - placed.top));
    EXPECT_EQ(kelvane_ini(), expected);
}

// A generated tree of about 16,000 records: 40 folders of 398 Windows
// programs and libraries each, and the Windows and System directories.
class LargeTreeTest : public InventoryTest {
protected:
    static constexpr int kFolders = 40;
    static constexpr int kFilesPerFolder = 398;

    void SetUp() override
    {
        InventoryTest::SetUp();
        winplat::testing::NeFile program;
        program.module_name = "APP";
        program.imports = {"KERNEL", "LIB"};
        winplat::testing::NeFile library;
        library.library = true;
        library.module_name = "LIB";
        const std::vector<uint8_t> bytes[2] = {build_ne_file(program), build_ne_file(library)};
        home.make_dir("c/WINDOWS/SYSTEM");
        for (int f = 0; f < kFolders; ++f) {
            std::string folder = home / ("c/F" + std::to_string(f));
            for (int i = 0; i < kFilesPerFolder; ++i) {
                bool lib = i % 4 == 0;
                std::string name = folder + "/" + (lib ? "L" : "P") + std::to_string(i) + (lib ? ".DLL" : ".EXE");
                ASSERT_TRUE(winplat::testing::write_binary_file(name, bytes[lib]));
            }
        }
        autoScanPending = 1;
    }
};

TEST_F(LargeTreeTest, ScanFromTheDialogRepaintsAnswersStopAndTheListScrolls)
{
    std::string progress;
    int header_ink = 0;
    std::string question;
    bool still_scanning = false;
    int top_after_end = -1, top_after_wheel = -1;
    run_kelvane({
        {dialog_open, [] { click_control(GetDlgItem(open_box(), IDOK)); }},
        // Well into the scan: the window paints again when asked, and the File menu offers Stop.
        {[] { return scanActive && listedCount > 2000 && modal_depth() == 0; }, [&] {
             progress = status_text(0);
             InvalidateRect(mainWindow, nullptr, TRUE);
             UpdateWindow(mainWindow);
             header_ink = ink_in(mainWindow, 0, 485, 0, lineHeight - 1, sys(COLOR_WINDOW)).pixels;
             SetFocus(mainWindow);
             press_key('F', kAlt);
         }},
        // "&Stop" and "&Select Disks" share their mnemonic: Enter on the first item.
        [] { press_key(VK_RETURN); },
        {dialog_open, [&] {
             question = item_text(open_box(), 0xFFFF);
             press_key('N');
         }},
        {[] { return modal_depth() == 0; }, [&] { still_scanning = scanActive == 1; }},
        {idle_after_scan, [&] {
             EXPECT_EQ(listedCount, kFolders * kFilesPerFolder);
             EXPECT_EQ(SendMessage(inventory_list(), LB_GETCOUNT, 0, 0), kFolders * kFilesPerFolder);
             EXPECT_EQ(status_text(1), std::to_string(kFolders * kFilesPerFolder) + " Files");
             SetFocus(inventory_list());
             press_key(VK_END);
         }},
        [&] {
            top_after_end = static_cast<int>(SendMessage(inventory_list(), LB_GETTOPINDEX, 0, 0));
            RECT r;
            GetClientRect(inventory_list(), &r);
            winplat::test::wheel(inventory_list(), 40, r.bottom / 2, 240);
        },
        [&] { top_after_wheel = static_cast<int>(SendMessage(inventory_list(), LB_GETTOPINDEX, 0, 0)); },
    });
    EXPECT_EQ(progress.rfind("Screening", 0) == 0 || progress.rfind("Scanning", 0) == 0, true) << progress;
    EXPECT_GT(header_ink, 50);
    EXPECT_EQ(question, "Do you want to stop scanning the disks?");
    EXPECT_TRUE(still_scanning);
    EXPECT_GT(top_after_end, kFolders * kFilesPerFolder - 40);
    EXPECT_LT(top_after_wheel, top_after_end);
}

}  // namespace
}  // namespace kelvane_testing
