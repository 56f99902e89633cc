// The File Information dialog: one file's details and both lists of the
// reference graph, nested dialogs up to nine, Close All, bad subjects, and the
// date and attribute texts.
#include <cstring>

#include "dialog_fixture.h"
#include "engine_tree.h"
#include "inventory_fixture.h"

namespace kelvane_testing {
namespace {

// ---------------------------------------------------------------------------
// Texts
// ---------------------------------------------------------------------------

WORD dos_date(int year, int month, int day) { return static_cast<WORD>((year - 1980) << 9 | month << 5 | day); }
// Hour in bits 11 to 15, minute in bits 5 to 10; the low five bits, the seconds field, stay zero.
// dos_time(14, 5) is 14 * 2048 + 5 * 32 = 28832.
WORD dos_time(int hour, int minute) { return static_cast<WORD>(hour << 11 | minute << 5); }

// Midnight is written as hour 00 with "a" and noon as 12 with "p"; from 13:00 on, 12 is taken off
// the hour. The date 0xFFFF stands for no date and gives an empty text whatever the time is. Month
// 13 of 2107 packs to 0xFFBF, close to that mark but still formatted.
TEST(FileInfoTexts, DateAndTimeAsMonthDayYearWithATwelveHourClock)
{
    struct Case {
        WORD date, time;
        const char* text;
    };
    const Case cases[] = {
        {dos_date(1994, 12, 6), dos_time(14, 5), "12-06-1994    02:05p"},
        {dos_date(1992, 3, 10), dos_time(0, 10), "03-10-1992    00:10a"},
        {dos_date(1992, 3, 10), dos_time(11, 59), "03-10-1992    11:59a"},
        {dos_date(1992, 3, 10), dos_time(12, 10), "03-10-1992    12:10p"},
        {dos_date(1992, 3, 10), dos_time(13, 0), "03-10-1992    01:00p"},
        {dos_date(1992, 3, 10), static_cast<WORD>(dos_time(23, 45) | 29), "03-10-1992    11:45p"},  // seconds not shown
        {dos_date(1980, 1, 1), 0, "01-01-1980    00:00a"},
        {dos_date(2107, 13, 31), 0, "13-31-2107    00:00a"},  // raw fields, no range check
        {0xFFFF, dos_time(12, 0), ""},
    };
    for (const Case& c : cases) {
        char text[32];
        // Filled without a NUL, so the comparison holds only if the formatter ends the text
        // itself, in the empty case too.
        std::memset(text, 'x', sizeof text);
        FormatDateTime(c.date, c.time, text);
        EXPECT_STREQ(text, c.text) << std::hex << c.date << " " << c.time;
    }
}

// Four fixed places in the order r, a, s, h, with a dash for each clear bit. 0x27 is 0x20 + 0x04 +
// 0x02 + 0x01 and fills all four; the directory, volume (0x08) and the engine's own bits leave no
// trace.
TEST(FileInfoTexts, AttributesShowReadOnlyArchiveSystemHiddenOnly)
{
    struct Case {
        BYTE attrib;
        const char* text;
    };
    const Case cases[] = {
        {0x00, "----"}, {_A_RDONLY | _A_ARCH, "ra--"}, {0x27, "rash"}, {_A_SYSTEM, "--s-"}, {_A_HIDDEN, "---h"},
        {_A_SUBDIR | ATTRIB_DUPLICATE | ATTRIB_ROOTDRIVE | 0x08, "----"},
    };
    for (const Case& c : cases) {
        char text[8];
        FormatAttributes(c.attrib, text);
        EXPECT_STREQ(text, c.text) << std::hex << int(c.attrib);
    }
}

// ---------------------------------------------------------------------------
// The dialog
// ---------------------------------------------------------------------------

class FileInfoTest : public KelvaneDialogTest {
protected:
    // Records are numbered in the order of the calls: root 0, C: 1, APP 2, WINDOWS 3, CALC 4,
    // WRITE 5, LOOP 6, SYSTEM 7, GDI 8, USER 9. The tests use these numbers as dialog subjects and
    // as list item data, so a record inserted here shifts the ones after it, and the drive must
    // stay record 1.
    void SetUp() override
    {
        KelvaneDialogTest::SetUp();
        ASSERT_EQ(NewReferenceTable(), 0);
        ASSERT_EQ(NewMissingNameStore(), 0);
        RecordTree tree;
        tree.folder("C:");
        app = tree.file("APP.EXE", KIND_WINDOWS, "APP", 1234);
        tree.folder("WINDOWS");
        calc = tree.file("CALC.EXE", KIND_WINDOWS, "CALC", 0);
        write = tree.file("WRITE.EXE", KIND_WINDOWS, "WRITE", 52000);
        loop = tree.file("LOOP.EXE", KIND_WINDOWS, "LOOP", 10);
        // Opened while WINDOWS is still open, which makes it C:\WINDOWS\SYSTEM. The open folders
        // need no end(): subtree counts are raised as each record is added, not when a folder
        // closes.
        tree.folder("SYSTEM");
        gdi = tree.file("GDI.EXE", KIND_WINDOWS | KIND_LIBRARY, "GDI", 100000);
        user = tree.file("USER.EXE", KIND_WINDOWS | KIND_LIBRARY, "USER", 264016);
        tree.finish();
        ASSERT_TRUE(tree.ok());
        FileRecord* g = RecordAt(gdi);
        g->attrib = _A_RDONLY | _A_ARCH;
        g->date = dos_date(1992, 3, 10);
        g->time = dos_time(3, 10);
        // The no-date mark; CALC.EXE must show an empty date field.
        RecordAt(calc)->date = 0xFFFF;

        // The first name in the store, at offset 0, so its code is the bare flag 0x8000. CALC.EXE
        // and LOOP.EXE share this one entry.
        WORD vbrun = missing("VBRUN");
        pair(calc, gdi);
        pair(calc, vbrun);
        pair(calc, user);
        pair(write, gdi);
        pair(gdi, user);
        pair(loop, loop);  // a file that imports itself: both its lists hold it
        pair(loop, vbrun);
    }

    void TearDown() override
    {
        // The tables and records go before the base fixture is taken down, the reverse of SetUp.
        FreeModuleTables();
        ReleaseRecordStore();
        KelvaneDialogTest::TearDown();
    }

    // Writes straight to the table's end, past the engine's own lookup, so NewReferenceTable must
    // have run first. The to value is either a record number or a code made by missing().
    static void pair(WORD from, WORD to) { ReferenceTable[referenceCount++] = ReferencePair{from, to}; }
    static WORD missing(const char* name)
    {
        // A missing module is coded as the flag plus the offset of its name in the store. Names
        // lie end to end with their NULs: after "VBRUN", which takes 6 bytes, the next name would
        // get 0x8006.
        WORD code = static_cast<WORD>(MISSING_NAME_FLAG | missingUsed);
        std::strcpy(MissingNameStore + missingUsed, name);
        missingUsed += static_cast<DWORD>(std::strlen(name) + 1);
        return code;
    }

    // Runs the dialog on subject with the steps acting on it; its result.
    short open(LONG subject, std::vector<std::function<void()>> steps)
    {
        // The steps must be queued first, because RunDialog returns only when the dialog has
        // ended. Each step acts on whatever window is active when it runs, so one queue can drive
        // nested dialogs and message boxes. The result is 0 after OK or Escape and 1 after Close
        // All.
        winplat::test::queue_steps(std::move(steps));
        return RunDialog(appInstance, "FileInfo", mainWindow, reinterpret_cast<FARPROC>(FILEINFODLGPROC), subject);
    }

    // The entries of list id of the active dialog as "text=data" lines.
    static std::vector<std::string> entries(int id)
    {
        HWND list = GetDlgItem(active(), id);
        std::vector<std::string> out;
        int n = static_cast<int>(SendMessage(list, LB_GETCOUNT, 0, 0));
        for (int i = 0; i < n; ++i) {
            char text[64] = "";
            SendMessage(list, LB_GETTEXT, i, reinterpret_cast<LPARAM>(text));
            // Pairing text with item data checks that the visible name leads to the right record,
            // as in "GDI.EXE=8".
            out.push_back(std::string(text) + "=" + std::to_string(SendMessage(list, LB_GETITEMDATA, i, 0)));
        }
        return out;
    }
    static std::string entry(const char* name, WORD data) { return std::string(name) + "=" + std::to_string(data); }

    // The text of the message box open now: the text of its static children.
    static std::string box_text()
    {
        std::string out;
        for (HWND c = GetWindow(active(), GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
            char cls[16] = "";
            GetClassName(c, cls, sizeof cls);
            // The comparison ignores case, since the system reports the class as "Static". Buttons
            // are skipped, so their captions do not end up in the text.
            if (lstrcmpi(cls, "static") == 0)
                out += text_of(c);
        }
        return out;
    }

    // Record numbers set by SetUp; valid until TearDown releases the store.
    WORD app = 0, calc = 0, write = 0, loop = 0, gdi = 0, user = 0;
};

// GDI.EXE is the subject because it has references both ways: CALC.EXE and WRITE.EXE import it,
// and it imports USER.EXE.
TEST_F(FileInfoTest, ShowsTheFilesDetailsAndBothDirectionsOfItsReferences)
{
    // Starts at a value no count can have, so a step that did not run shows up as a failure. The
    // count has to be noted inside the step, as it is back at 0 once the dialog has ended.
    int open_while_shown = -1;
    short result = open(gdi, {[&] {
        EXPECT_EQ(text_of(active()), "File Information");
        EXPECT_EQ(item_text(IDC_INFONAME), "GDI.EXE");
        EXPECT_EQ(item_text(IDC_INFODIR), "C:\\WINDOWS\\SYSTEM");
        EXPECT_EQ(item_text(IDC_INFOSIZE), "100,000 Bytes");
        EXPECT_EQ(item_text(IDC_INFODATE), "03-10-1992    03:10a");
        EXPECT_EQ(item_text(IDC_INFOATTRIB), "ra--");
        EXPECT_EQ(item_text(IDC_INFOMODULE), "GDI");
        EXPECT_EQ(entries(IDC_REFERENCEDBY),
                  (std::vector<std::string>{entry("CALC.EXE", calc), entry("WRITE.EXE", write)}));
        EXPECT_EQ(entries(IDC_DEPENDENCIES), (std::vector<std::string>{entry("USER.EXE", user)}));
        open_while_shown = infoDialogCount;
        click_control(IDOK);
    }});
    EXPECT_EQ(result, 0);
    EXPECT_EQ(open_while_shown, 1);
    EXPECT_EQ(infoDialogCount, 0);
    EXPECT_EQ(active(), mainWindow);
}

TEST_F(FileInfoTest, MissingModulesAreListedAndOpenNothing)
{
    short result = open(calc, {
        [&] {
            EXPECT_EQ(item_text(IDC_INFOSIZE), "0 Bytes");
            EXPECT_EQ(item_text(IDC_INFODATE), "");
            EXPECT_EQ(entries(IDC_REFERENCEDBY), std::vector<std::string>{});
            EXPECT_EQ(entries(IDC_DEPENDENCIES),
                      (std::vector<std::string>{entry("GDI.EXE", gdi), entry("Lib not found: VBRUN", 0x8000),
                                                entry("USER.EXE", user)}));
            // Item 1 is VBRUN. Its data carries the missing-name flag and is no record number, so
            // there is nothing to open.
            click_item(IDC_DEPENDENCIES, 1, true);
        },
        [&] {
            EXPECT_EQ(item_text(IDC_INFONAME), "CALC.EXE") << "nothing opened";
            EXPECT_EQ(infoDialogCount, 1);
            winplat::test::press_key(VK_ESCAPE);
        },
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(infoDialogCount, 0);
}

// The directory text stops at the drive. The record above it, the root named "Search", is left
// out, which leaves nothing to show for record 1, the drive itself.
TEST_F(FileInfoTest, DirOfAFileInTheRootIsTheDriveAndOfADriveIsEmpty)
{
    struct Case {
        WORD record;
        const char* dir;
    };
    for (const Case& c : {Case{app, "C:"}, Case{1, ""}}) {
        // A text the dialog would not show, so that an empty result proves the step ran.
        std::string dir = "?";
        open(c.record, {[&] {
            dir = item_text(IDC_INFODIR);
            click_control(IDOK);
        }});
        EXPECT_EQ(dir, c.dir) << c.record;
    }
}

// The path is CALC.EXE, its dependency GDI.EXE, then WRITE.EXE out of GDI.EXE's importers, and
// back by OK one dialog at a time.
TEST_F(FileInfoTest, DoubleClicksWalkTheGraphAndOkClosesOneDialog)
{
    HWND first = nullptr;
    short result = open(calc, {
        [&] {
            first = active();
            click_item(IDC_DEPENDENCIES, 0, true);  // GDI.EXE
        },
        [&] {
            EXPECT_EQ(item_text(IDC_INFONAME), "GDI.EXE");
            // The owner is the main window and not the dialog that was double-clicked, so nested
            // dialogs are siblings and do not own each other.
            EXPECT_EQ(GetWindow(active(), GW_OWNER), mainWindow);
            EXPECT_EQ(infoDialogCount, 2);
            click_item(IDC_REFERENCEDBY, 1, true);  // WRITE.EXE
        },
        [&] {
            EXPECT_EQ(item_text(IDC_INFONAME), "WRITE.EXE");
            EXPECT_EQ(infoDialogCount, 3);
            click_control(IDOK);
        },
        [&] {
            EXPECT_EQ(item_text(IDC_INFONAME), "GDI.EXE");
            click_control(IDOK);
        },
        [&] {
            EXPECT_EQ(active(), first);
            EXPECT_EQ(infoDialogCount, 1);
            click_control(IDOK);
        },
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(infoDialogCount, 0);
}

TEST_F(FileInfoTest, NineDialogsAtMostThenTheTooManyMessage)
{
    // LOOP.EXE references itself: item 0 of "Referenced By:" opens it again.
    std::vector<std::function<void()>> steps;
    // Eight double clicks on top of the dialog that open() starts make nine.
    for (int i = 0; i < 8; ++i)
        steps.push_back([] { click_item(IDC_REFERENCEDBY, 0, true); });
    HWND ninth = nullptr;
    // This click asks for a tenth dialog and brings up the first message box, which the first step
    // of the loop below then finds.
    steps.push_back([&] {
        EXPECT_EQ(infoDialogCount, 9);
        ninth = active();
        click_item(IDC_REFERENCEDBY, 0, true);
    });
    // The message comes also for the missing module's entry.
    for (int list : {IDC_REFERENCEDBY, IDC_DEPENDENCIES}) {
        // list is captured by value because the steps run after the loop has ended; the other
        // captures are locals that outlive the queue's run.
        steps.push_back([&, list] {
            EXPECT_EQ(text_of(active()), "WinKelvane");
            EXPECT_EQ(GetWindow(active(), GW_OWNER), mainWindow);
            EXPECT_EQ(box_text(),
                      "You have too many information dialogs open.\nPlease close some before continuing");
            EXPECT_EQ(infoDialogCount, 9);
            winplat::test::press_key(VK_RETURN);
        });
        // Each of these clicks raises the next box. That makes three in all: one from the step
        // before the loop, one from "Referenced By:" and one from the dependencies. The last is
        // dismissed by the step after the loop.
        steps.push_back([&, list] {
            EXPECT_EQ(active(), ninth);
            click_item(list, 0, true);
        });
    }
    steps.push_back([&] { winplat::test::press_key(VK_RETURN); });
    // Closing one allows one more.
    steps.push_back([&] { click_control(IDOK); });
    // OK closed the ninth dialog, so eight are left and the same double click now opens a dialog
    // in place of the message.
    steps.push_back([&] {
        EXPECT_EQ(infoDialogCount, 8);
        click_item(IDC_REFERENCEDBY, 0, true);
    });
    steps.push_back([&] {
        EXPECT_EQ(infoDialogCount, 9);
        EXPECT_EQ(text_of(active()), "File Information");
        click_control(IDC_CLOSEALL);
    });
    // Close All in the innermost dialog ends all nine, and the outermost call returns its result,
    // 1.
    EXPECT_EQ(open(loop, std::move(steps)), 1);
    EXPECT_EQ(infoDialogCount, 0);
    EXPECT_EQ(active(), mainWindow);
}

TEST_F(FileInfoTest, CloseAllInTheFifthClosesTheWholeChain)
{
    // Four double clicks on top of the first dialog give the five that the last step counts.
    std::vector<std::function<void()>> steps(4, [] { click_item(IDC_REFERENCEDBY, 0, true); });
    steps.push_back([] {
        EXPECT_EQ(infoDialogCount, 5);
        click_control(IDC_CLOSEALL);
    });
    EXPECT_EQ(open(loop, std::move(steps)), 1);
    EXPECT_EQ(infoDialogCount, 0);
    EXPECT_EQ(active(), mainWindow);
    // A modal dialog disables its owner, so the main window must have been enabled again when the
    // chain ended.
    EXPECT_TRUE(IsWindowEnabled(mainWindow));
}

// The first dialog's RunDialog call cannot return while the second one's runs inside it. The count
// must drop when the first is closed, and must not drop again when its call finally unwinds: 2, 1,
// 0 and not -1.
TEST_F(FileInfoTest, ADialogClosedUnderItsNestedOneIsNotCountedTwice)
{
    HWND first = nullptr;
    short result = open(loop, {
        [&] {
            first = active();
            click_item(IDC_REFERENCEDBY, 0, true);
        },
        [&] {
            // The first dialog stays usable: the user closes it under the second.
            RECT r;
            // The click is aimed at the first dialog's own button by handle, as the active dialog
            // is now the second.
            HWND ok = GetDlgItem(first, IDOK);
            GetClientRect(ok, &r);
            winplat::test::click(ok, r.right / 2, r.bottom / 2);
        },
        [&] {
            EXPECT_FALSE(IsWindowVisible(first));
            EXPECT_EQ(infoDialogCount, 1);
            click_control(IDC_CLOSEALL);
        },
    });
    // Close All reached the first dialog too: it ends with the chain's result.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(infoDialogCount, 0);
}

TEST_F(FileInfoTest, GetInformationOpensTheSelectedItemsRecord)
{
    for (WORD record : {calc, gdi}) {
        LRESULT i = SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(RecordAt(record)->name));
        // The record number travels as item data, set at the index LB_ADDSTRING returned, so it
        // stays with its text wherever the list put the item.
        SendMessage(list, LB_SETITEMDATA, i, record);
    }
    SendMessage(list, LB_SETCURSEL, 1, 0);
    std::string name;
    winplat::test::queue_steps({[&] {
        name = item_text(IDC_INFONAME);
        EXPECT_EQ(GetWindow(active(), GW_OWNER), mainWindow);
        click_control(IDOK);
    }});
    EXPECT_EQ(GetInformationCommand(mainWindow, IDM_INFO, nullptr, 0), 0);
    EXPECT_EQ(name, "GDI.EXE");
}

// Each subject is refused twice over: by the menu command and, when an item is selected, by the
// dialog procedure run directly. Both must return 0 and leave the count at 0.
TEST_F(FileInfoTest, BadSubjectsShowNothing)
{
    struct Case {
        const char* what;
        int selected;  // item of the main list, -1 none
        WORD data;     // its record number
        bool scanning;
        bool no_index;
    };
    // The case without an index must stay last: it releases the record store, which is not built
    // again within the test. With numbers 0 to 9 in use, recordCount is 10, the first number that
    // has no record.
    const Case cases[] = {
        {"no selection", -1, gdi, false, false},
        {"during a scan", 0, gdi, true, false},
        {"record number equal to recordCount", 0, recordCount, false, false},
        {"record number past recordCount", 0, MAX_RECORDS - 1, false, false},
        {"no RecordIndex", 0, gdi, false, true},
    };
    SendMessage(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("ITEM"));
    // One step for all cases: it runs only if some dialog waits for the user.
    const char* now = nullptr;
    // Stays null unless a dialog waits for input; then it holds the name of the case that let it
    // through.
    const char* shown = nullptr;
    winplat::test::queue_steps({[&] {
        shown = now;
        winplat::test::press_key(VK_ESCAPE);
    }});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        now = c.what;
        SendMessage(list, LB_SETITEMDATA, 0, c.data);
        SendMessage(list, LB_SETCURSEL, c.selected, 0);
        scanActive = c.scanning;
        if (c.no_index)
            ReleaseRecordStore();
        EXPECT_EQ(GetInformationCommand(mainWindow, IDM_INFO, nullptr, 0), 0);
        // The dialog itself, run on such a subject, ends before it is seen.
        if (c.selected >= 0) {
            // Left out for "no selection", where the data is still GDI.EXE's valid record number
            // and the dialog would rightly open.
            EXPECT_EQ(RunDialog(appInstance, "FileInfo", mainWindow, reinterpret_cast<FARPROC>(FILEINFODLGPROC),
                                c.data),
                      0);
        }
        // Cleared before the next case, which would otherwise be refused because of the scan and
        // not for its own reason.
        scanActive = 0;
        EXPECT_EQ(infoDialogCount, 0);
        EXPECT_EQ(active(), mainWindow);
    }
    EXPECT_EQ(shown, nullptr) << "a dialog was shown for " << shown;
}

// In the running program: a double click on an item of the inventory list and
// Enter on the selected item open File Information on that item's record, and
// neither does anything while a scan runs.
using FileInfoFromTheListTest = InventoryTest;

TEST_F(FileInfoFromTheListTest, DoubleClickAndEnterOpenTheItemsRecord)
{
    RecordTree tree;
    tree.folder("C:");
    WORD calc = tree.file("CALC.EXE", kProgram, "CALC", 100);
    WORD gdi = tree.file("GDI.EXE", kLibrary, "GDI", 200);
    tree.finish();
    ASSERT_EQ(NewReferenceTable(), 0);
    // The only pair, so CALC.EXE has GDI.EXE as its first dependency and GDI.EXE has none.
    ReferenceTable[referenceCount++] = ReferencePair{calc, gdi};

    // The item's place is looked up when the step runs, as the list exists only while the program
    // does. The click goes to the middle of the item.
    auto double_click = [](WORD record) {
        RECT r = item_rect(item_of(record));
        winplat::test::double_click(inventory_list(), (r.left + r.right) / 2, (r.top + r.bottom) / 2);
    };
    std::vector<std::string> opened;  // name and first dependency of each dialog
    auto note_and_close = [&] {
        HWND dialog = GetActiveWindow();
        // With no dialog open there is nothing to note, and Escape must not go to the main window.
        if (dialog == mainWindow)
            return;
        // Both start empty: LB_GETTEXT fails on an empty list and leaves first as it is, which
        // gives "GDI.EXE:".
        char name[16] = "", first[32] = "";
        GetDlgItemText(dialog, IDC_INFONAME, name, sizeof name);
        SendDlgItemMessage(dialog, IDC_DEPENDENCIES, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
        opened.push_back(std::string(name) + ":" + first);
        winplat::test::press_key(VK_ESCAPE);
    };
    run_kelvane({
        [&] { double_click(gdi); },
        note_and_close,
        [&] {
            SendMessage(inventory_list(), LB_SETCURSEL, item_of(calc), 0);
            // The key press goes to the window with the focus, so the list must have it for Enter
            // to mean the selected item.
            SetFocus(inventory_list());
            winplat::test::press_key(VK_RETURN);
        },
        note_and_close,
        [&] {
            // From here on neither the double click nor Enter may open anything; the closing
            // note_and_close would add a third entry to opened if a dialog were still up.
            scanActive = 1;
            double_click(gdi);
        },
        [&] { winplat::test::press_key(VK_RETURN); },
        [&] {
            note_and_close();
            scanActive = 0;
        },
    });
    EXPECT_EQ(opened, (std::vector<std::string>{"GDI.EXE:", "CALC.EXE:GDI.EXE"}));
    EXPECT_EQ(infoDialogCount, 0);
}

}  // namespace
}  // namespace kelvane_testing
