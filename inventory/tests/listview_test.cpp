// The inventory list view: the header line and the path column, the numeric
// columns and their thousands separators, the item colours, the kind text, the
// view filters with the file count, and the first automatic Scan.
#include <cstring>

#include "inventory_fixture.h"

namespace kelvane_testing {
namespace {

// Checks the list by running the whole program on hand-built records, then reading back pixels,
// list box messages and status bar text. Where records are needed, a RecordTree is filled and
// finished before the program starts, as the start-up refill lists what the store holds. The
// checks are lambdas run while the message loop waits; they can capture locals by reference
// because the run ends before the test returns. SetUp clears autoScanPending, so no scan replaces
// the records. Pixel checks rely on fixed x positions: name before 140, kind from 145, numbers
// ending at 295 and 415, path from 480.
class ListViewTest : public InventoryTest {};

// Needs no window or fixture: FormatThousands writes into the caller's buffer.
TEST(FormatThousands, CommaBeforeEveryGroupOfThree)
{
    struct Case {
        long long value;
        const char* text;
    };
    // The edges are 999 to 1000, where the first comma appears, and the sign, which must not count
    // as a digit: -123 stays "-123", not "-,123". The values also go past both ends of the signed
    // 32-bit range or touch them: 4294967295 does not fit it, and -2147483648 has no positive
    // counterpart in it.
    const Case cases[] = {
        {0, "0"},           {999, "999"},           {1000, "1,000"},
        {1234, "1,234"},    {1048576, "1,048,576"}, {1234567, "1,234,567"},
        {4294967295LL, "4,294,967,295"},
        {-123, "-123"},     {-1000, "-1,000"},      {-2147483647LL - 1, "-2,147,483,648"},
    };
    for (const Case& c : cases) {
        // THOUSANDS_TEXT_SIZE has to cover the longest case here, "-2,147,483,648": 14 characters
        // and the terminating null.
        char text[THOUSANDS_TEXT_SIZE];
        FormatThousands(c.value, text);
        EXPECT_STREQ(text, c.text) << c.value;
    }
}

// IDM_PATH is a toggle: the test sends it twice and compares three states, shown, hidden and shown
// again.
TEST_F(ListViewTest, PathColumnShowsTheFullPathAndGoesWithItsCaption)
{
    RecordTree tree;
    tree.folder("C:");
    tree.folder("WINDOWS");
    tree.folder("SYSTEM");
    WORD gdi = tree.file("GDI.EXE", kLibrary, "GDI", 220000);
    tree.finish();
    ASSERT_TRUE(tree.ok());

    run_kelvane({[&] {
        // A failed ASSERT leaves just this lambda; the closing step that run_script appends still
        // runs, so the program ends and the test does not hang.
        ASSERT_EQ(listed_records(), std::vector<WORD>{gdi});
        paint_now();
        const char path[] = "C:\\WINDOWS\\SYSTEM\\GDI.EXE";
        // Measuring the text in the list's own DC lets the expected right edge, 480 + extent.cx -
        // 1, follow the font instead of a fixed number. This holds while the list draws its items
        // in the font that DC has selected.
        HDC dc = GetDC(inventory_list());
        SIZE extent{};
        GetTextExtentPoint32(dc, path, static_cast<int>(std::strlen(path)), &extent);
        ReleaseDC(inventory_list(), dc);

        // The band starts at 415, where the size column ends, not at 480. Stray ink in the gap
        // would pull left below 480 and fail the next check.
        Ink with_path = item_ink(0, 415, 1000);
        EXPECT_GE(with_path.left, 480);
        EXPECT_LE(with_path.left, 483);
        // The whole path, not the bare name.
        EXPECT_NEAR(with_path.right, 480 + extent.cx - 1, 3);
        // The lower bound is exclusive, so lineHeight - 1 leaves out the header's bottom row. That
        // row holds the black line, which would otherwise count as caption ink.
        Ink caption = ink_in(mainWindow, 485, 600, 0, lineHeight - 1, sys(COLOR_WINDOW));
        EXPECT_GT(caption.pixels, 10);

        // The test invalidates nothing itself. If the command did not invalidate both the list and
        // the header, paint_now would have nothing to paint and the old ink would still be found.
        SendMessage(mainWindow, WM_COMMAND, IDM_PATH, 0);
        paint_now();
        EXPECT_EQ(item_ink(0, 415, 1000).pixels, 0);
        EXPECT_EQ(ink_in(mainWindow, 485, 600, 0, lineHeight - 1, sys(COLOR_WINDOW)).pixels, 0);
        // The other captions stay, over a black line across the window.
        EXPECT_GT(ink_in(mainWindow, 0, 485, 0, lineHeight - 1, sys(COLOR_WINDOW)).pixels, 50);
        RECT client;
        GetClientRect(mainWindow, &client);
        // Left edge, a point inside and the last client column: the line has to span the whole
        // width, also where the path caption is gone.
        for (int x : {0, 300, static_cast<int>(client.right) - 1})
            EXPECT_EQ(winplat::test::window_pixel(mainWindow, x, lineHeight - 1), RGB(0, 0, 0)) << x;
        SendMessage(mainWindow, WM_COMMAND, IDM_PATH, 0);
        paint_now();
        EXPECT_EQ(item_ink(0, 415, 1000).right, with_path.right);
    }});
}

TEST_F(ListViewTest, NumbersEndAtTheRightEdgesOfTheirColumns)
{
    RecordTree tree;
    tree.folder("C:");
    WORD lib = tree.file("BIG.DLL", kLibrary, "BIG", 1048576);
    // Set by hand, since no scan runs to count importers. Four digits make the column show a
    // comma: "1,234".
    RecordAt(lib)->refCount = 1234;
    tree.finish();

    run_kelvane({[&] {
        paint_now();
        // The two bands meet at 325, between the right edges of the columns, so neither picks up
        // the other's digits.
        Ink refs = item_ink(0, 245, 325);
        Ink size = item_ink(0, 325, 480);
        // Right-aligned: the last digit ends just left of x 295 and x 415.
        EXPECT_GE(refs.right, 290);
        // With the column edge at 295, the last column that may hold ink is 294; the lower limit
        // of 290 leaves room for blank columns at the side of the last digit.
        EXPECT_LE(refs.right, 294);
        EXPECT_GT(refs.left, 250);
        EXPECT_GE(size.right, 410);
        EXPECT_LE(size.right, 414);
        EXPECT_GT(size.left, 335);
        // The comma makes the text wider than the same digits without it.
        EXPECT_GT(size.right - size.left, refs.right - refs.left);
    }});
}

TEST_F(ListViewTest, TextColoursByStateMissingImportsAndDuplicates)
{
    // missing and duplicate go into the record before the program starts; selected is applied to
    // the list box when the case's turn comes.
    struct Case {
        const char* what;
        WORD missing;
        bool duplicate;
        bool selected;
        COLORREF text, background;
    };
    const COLORREF red = RGB(255, 0, 0), yellow = RGB(255, 255, 0);
    // The text colour follows a precedence: missing imports give red even on a duplicate, a
    // duplicate gives yellow, and the system colours apply when neither holds. Selection changes
    // the background in each case, but the text just for plain items.
    const Case cases[] = {
        {"plain", 0, false, false, sys(COLOR_WINDOWTEXT), sys(COLOR_WINDOW)},
        {"plain, selected", 0, false, true, sys(COLOR_HIGHLIGHTTEXT), sys(COLOR_HIGHLIGHT)},
        {"missing imports", 2, false, false, red, sys(COLOR_WINDOW)},
        {"missing imports, selected", 2, false, true, red, sys(COLOR_HIGHLIGHT)},
        {"duplicate", 0, true, false, yellow, sys(COLOR_WINDOW)},
        {"duplicate, selected", 0, true, true, yellow, sys(COLOR_HIGHLIGHT)},
        {"duplicate with missing imports", 1, true, false, red, sys(COLOR_WINDOW)},
    };
    RecordTree tree;
    tree.folder("C:");
    std::vector<WORD> records;
    for (const Case& c : cases) {
        char name[13];
        // The names F0.EXE to F6.EXE all differ, so the yellow must come from the ATTRIB_DUPLICATE
        // bit and not from a comparison of names while painting.
        std::snprintf(name, sizeof name, "F%zu.EXE", records.size());
        WORD n = tree.file(name, kProgram, "F", 100);
        RecordAt(n)->missingCount = c.missing;
        if (c.duplicate)
            RecordAt(n)->attrib |= ATTRIB_DUPLICATE;
        records.push_back(n);
    }
    tree.finish();

    run_kelvane({[&] {
        for (size_t i = 0; i < records.size(); ++i) {
            const Case& c = cases[i];
            // Looked up by record number, so the case does not depend on where the sort order puts
            // its item.
            int item = item_of(records[i]);
            // An index of -1 clears the selection. Without it the item selected by an earlier case
            // would stay highlighted.
            SendMessage(inventory_list(), LB_SETCURSEL, c.selected ? static_cast<WPARAM>(item) : static_cast<WPARAM>(-1),
                        0);
            InvalidateRect(inventory_list(), nullptr, FALSE);
            paint_now();
            RECT r = item_rect(item);
            // The first and last pixel rows are left out because the focus frame runs there, and
            // its dots have a text colour of their own.
            EXPECT_TRUE(has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, c.text)) << c.what;
            for (COLORREF other : {sys(COLOR_WINDOWTEXT), sys(COLOR_HIGHLIGHTTEXT), red, yellow}) {
                // System colours can coincide: if highlight text equals the window background, for
                // instance, it is bound to be found in a plain item and proves nothing.
                if (other != c.text && other != c.background) {
                    EXPECT_FALSE(has_colour(inventory_list(), 1, 140, r.top + 1, r.bottom - 1, other)) << c.what;
                }
            }
            // The gap between the numbers keeps the background.
            EXPECT_EQ(winplat::test::window_pixel(inventory_list(), 310, (r.top + r.bottom) / 2), c.background)
                << c.what;
        }
    }});
}

TEST_F(ListViewTest, FocusItemHasADottedFrameInItsStatesTextColour)
{
    RecordTree tree;
    tree.folder("C:");
    tree.file("A.EXE", kProgram, "A");
    tree.file("B.EXE", kProgram, "B");
    tree.finish();

    run_kelvane({[&] {
        // A list box shows its focus item while it has the keyboard focus, so without this there
        // may be no frame to find.
        SetFocus(inventory_list());
        struct Case {
            bool selected;
            COLORREF frame, background;
        };
        // Both states put the caret on item 1; the second has no selection, which shows that the
        // frame follows the caret and not the selection.
        for (Case c : {Case{true, sys(COLOR_HIGHLIGHTTEXT), sys(COLOR_HIGHLIGHT)},
                       Case{false, sys(COLOR_WINDOWTEXT), sys(COLOR_WINDOW)}}) {
            SendMessage(inventory_list(), LB_SETCARETINDEX, 1, 0);
            SendMessage(inventory_list(), LB_SETCURSEL, c.selected ? 1 : static_cast<WPARAM>(-1), 0);
            // Set again because LB_SETCURSEL can move the caret along with the selection, and with
            // -1 there is no item for it to go to.
            SendMessage(inventory_list(), LB_SETCARETINDEX, 1, 0);
            InvalidateRect(inventory_list(), nullptr, FALSE);
            paint_now();
            RECT r = item_rect(1);
            // Dots along the top edge and the left edge, the background between them.
            int frame = 0, gaps = 0;
            // 40 columns of the top row: a frame with every other pixel set gives about 20 dots
            // and 20 gaps, so 15 of each rules out both a solid line and a missing one.
            for (int x = 150; x < 190; ++x) {
                COLORREF p = winplat::test::window_pixel(inventory_list(), x, r.top);
                frame += p == c.frame;
                gaps += p == c.background;
            }
            EXPECT_GE(frame, 15) << c.selected;
            EXPECT_GE(gaps, 15) << c.selected;
            int left_dots = 0;
            for (int y = r.top; y < r.bottom; ++y)
                left_dots += winplat::test::window_pixel(inventory_list(), 0, y) == c.frame;
            EXPECT_GE(left_dots, 4) << c.selected;
            // Fewer dots than rows means the left edge is broken up too: alternate dots on an item
            // 16 rows high would give 8.
            EXPECT_LT(left_dots, r.bottom - r.top) << c.selected;
            // The other item has no frame.
            RECT other = item_rect(0);
            EXPECT_EQ(winplat::test::window_pixel(inventory_list(), 160, other.top), sys(COLOR_WINDOW));
        }
    }});
}

TEST_F(ListViewTest, KindTextFollowsTheLibraryBitNotTheExtension)
{
    RecordTree tree;
    tree.folder("C:");
    // A library with a program's extension: the case in which a kind text taken from the name
    // would come out wrong.
    WORD lib_exe = tree.file("LIBR.EXE", kLibrary, "LIBR");
    WORD lib_drv = tree.file("SOUND.DRV", kLibrary, "SOUND");
    WORD lib_dll = tree.file("TOOLS.DLL", kLibrary, "TOOLS");
    WORD program = tree.file("WRITE.EXE", kProgram, "WRITE");
    tree.finish();

    run_kelvane({[&] {
        paint_now();
        // Returns the kind column as a block of pixels, row by row. Two blocks are equal when
        // text, position and background all agree, so the wording can be compared without being
        // read.
        auto kind_pixels = [](WORD record) {
            RECT r = item_rect(item_of(record));
            std::vector<COLORREF> px;
            for (int y = r.top + 1; y < r.bottom - 1; ++y)
                for (int x = 145; x < 245; ++x)
                    px.push_back(winplat::test::window_pixel(inventory_list(), x, y));
            return px;
        };
        EXPECT_EQ(kind_pixels(lib_exe), kind_pixels(lib_dll));
        EXPECT_EQ(kind_pixels(lib_drv), kind_pixels(lib_dll));
        EXPECT_NE(kind_pixels(program), kind_pixels(lib_dll));
        // "Program " is the wider text.
        int item = item_of(program), other = item_of(lib_dll);
        EXPECT_GT(item_ink(item, 145, 245).right, item_ink(other, 145, 245).right);
    }});
}

TEST_F(ListViewTest, FiltersListOnlyWindowsProgramsOrLibrariesAndCountThem)
{
    RecordTree tree;
    tree.folder("C:");
    WORD program = tree.file("APP.EXE", kProgram, "APP");
    WORD library = tree.file("LIB.DLL", kLibrary, "LIB");
    tree.file("DOSAPP.EXE", KIND_FOLDER);
    tree.file("OS2APP.EXE", KIND_OS2, "OS2APP");
    // Has the library bit but not the Windows kind, so the library filter must test for both.
    tree.file("OS2LIB.DLL", KIND_OS2 | KIND_LIBRARY, "OS2LIB");
    tree.file("UNREAD.EXE", KIND_UNREAD);
    WORD program2 = tree.file("BPP.EXE", kProgram, "BPP");
    tree.finish();

    struct Case {
        WORD command;
        std::vector<WORD> listed;
        const char* count;
    };
    // The cases run in one session, one after the other. IDM_DLL directly after IDM_EXE must give
    // the library alone, so each command replaces the filter before it and does not add to it. The
    // count text has no singular form: "1 Files".
    const Case cases[] = {
        {IDM_EXE, {program, program2}, "2 Files"},
        {IDM_DLL, {library}, "1 Files"},
        {IDM_BOTH, {program, program2, library}, "3 Files"},
    };
    run_kelvane({[&] {
        for (const Case& c : cases) {
            SendMessage(mainWindow, WM_COMMAND, c.command, 0);
            std::vector<WORD> listed = listed_records();
            // Both sides are sorted by record number, since the question is which records are
            // listed, not in what order.
            std::sort(listed.begin(), listed.end());
            std::vector<WORD> expected = c.listed;
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(listed, expected) << c.command;
            EXPECT_EQ(status_text(1), c.count) << c.command;
            // The filters share ViewFlags with the path column; a command that overwrote the whole
            // value would switch the column off.
            EXPECT_EQ(ViewFlags & VIEW_PATH, VIEW_PATH) << "the path bit is left alone";
        }
    }});
}

TEST_F(ListViewTest, FileCountOfAHundredAndTwentyFiveAndTheHintWithoutInventory)
{
    RecordTree tree;
    tree.folder("C:");
    // Indexes 0, 3 ... 123 are libraries, 42 in all, and the other 83 are programs; the default
    // view lists both kinds. The DOS file added next must not raise the count to 126.
    add_numbered_files(tree, 125);
    tree.file("NOTWIN.EXE", KIND_FOLDER);
    tree.finish();

    run_kelvane({[&] {
        EXPECT_EQ(listedCount, 125);

        EXPECT_EQ(status_text(1), "125 Files");
        // Empties the inventory behind the program's back. RefillList comes first, to drop the
        // items, and ShowFileCount then has to choose the hint in field 0 over a new count.
        recordCount = 0;
        RefillList(mainWindow);
        ShowFileCount(mainWindow);
        EXPECT_EQ(SendMessage(inventory_list(), LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(status_text(0), "Select Scan Disk menu under the Files menu");
        EXPECT_EQ(status_text(1), "125 Files") << "field 1 keeps the earlier count";
    }});
}

TEST_F(ListViewTest, EmptyListBeforeTheFirstScanPaintsOnlyTheHeader)
{
    // No tree is built, so the store is as ResetProgramState left it.
    run_kelvane({[&] {
        paint_now();
        EXPECT_EQ(SendMessage(inventory_list(), LB_GETCOUNT, 0, 0), 0);
        EXPECT_EQ(status_text(0), "Select Scan Disk menu under the Files menu");
        EXPECT_GT(ink_in(mainWindow, 0, 485, 0, lineHeight - 1, sys(COLOR_WINDOW)).pixels, 50);
        RECT r;
        GetClientRect(inventory_list(), &r);
        // Exactly zero, so an empty list may not show a focus frame either.
        EXPECT_EQ(ink_in(inventory_list(), 0, r.right - 20, 0, r.bottom, sys(COLOR_WINDOW)).pixels, 0);
    }});
}

TEST_F(ListViewTest, ListFillsTheAreaBetweenHeaderAndStatusBar)
{
    run_kelvane({[&] {
        // Resizing is a step of its own: the next one runs at a later empty queue, when the
        // messages of the size change have been handled.
        ASSERT_TRUE(winplat::test::desktop_resize(mainWindow, 700, 400));
    },
                 [&] {
        RECT list;
        GetWindowRect(inventory_list(), &list);
        POINT origin{0, 0};
        // GetWindowRect gives screen coordinates; subtracting the client origin turns them into
        // positions inside the main window.
        ClientToScreen(mainWindow, &origin);
        EXPECT_EQ(list.left - origin.x, 0);
        EXPECT_EQ(list.top - origin.y, lineHeight);
        EXPECT_EQ(list.right - list.left, 700);
        // Whole items only: the list may end a little above the status bar.
        RECT bar;
        GetWindowRect(find_status_bar(mainWindow), &bar);
        EXPECT_LE(list.bottom, bar.top);
        // The gap above the status bar must stay smaller than one item; a larger one would have
        // had room for another line.
        EXPECT_GT(list.bottom, bar.top - lineHeight);
        EXPECT_EQ(SendMessage(inventory_list(), LB_GETITEMHEIGHT, 0, 0), lineHeight);
    }});
}

// A recording layer that counts the Scan Disks commands reaching the window.
WNDPROC counted_proc = nullptr;
// At file scope because a window procedure is a plain function and cannot capture a test's locals;
// the test therefore resets it at its start.
int scan_commands = 0;
LRESULT CALLBACK counting_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The low word of wParam is the command; the high word tells a menu from an accelerator or
    // control and is ignored here.
    if (message == WM_COMMAND && LOWORD(wParam) == IDM_SCAN)
        ++scan_commands;
    // Passes every message on, the counted ones included, so the program behaves as it would
    // without the layer.
    return CallWindowProc(counted_proc, window, message, wParam, lParam);
}

TEST_F(ListViewTest, FirstSizeChangeThatIsNoMinimiseAsksForTheScanOnce)
{
    scan_commands = 0;
    // Undoes what the fixture's SetUp did, as this test is about the pending first Scan.
    autoScanPending = 1;
    // Kelvane started minimised: the minimise keeps the first Scan for the restore.
    int code = run({[&] {
                        // The layer has to be in place before the restore below, or the command
                        // that the restore triggers would go uncounted.
                        counted_proc = reinterpret_cast<WNDPROC>(SetWindowLongPtr(
                            mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(counting_proc)));
                        EXPECT_TRUE(IsIconic(mainWindow));
                        EXPECT_EQ(autoScanPending, 1);
                        winplat::test::desktop_restore(mainWindow);
                    },
                    [&] {
                        // The restore is the first size change that is no minimise: it uses up the
                        // pending flag and causes exactly one command.
                        EXPECT_EQ(autoScanPending, 0);
                        EXPECT_EQ(scan_commands, 1);
                        winplat::test::desktop_resize(mainWindow, 500, 300);
                    },
                    [&] {
                        winplat::test::desktop_minimize(mainWindow);
                    },
                    [&] {
                        winplat::test::desktop_restore(mainWindow);
                    },
                    [&] {
                        // A resize, a minimise and a second restore have passed since, and the
                        // count is still 1.
                        EXPECT_EQ(scan_commands, 1);
                        // Unlike run_script, run appends no closing step; without this one WinMain
                        // would not return.
                        SendMessage(mainWindow, WM_CLOSE, 0, 0);
                    }},
                   nullptr, SW_SHOWMINNOACTIVE);
    EXPECT_EQ(code, 0);
    counted_proc = nullptr;
}

}  // namespace
}  // namespace kelvane_testing
