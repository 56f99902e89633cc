// The Scan and Select Disks dialogs: the drive text, the Scan button's state,
// the DriveList that Select Disks writes back, and the WM_STARTSCAN their
// commands post.
#include "dialog_fixture.h"

namespace kelvane_testing {
namespace {

// The text up to the first drive. Each drive then adds its letter, a colon and a blank, so the
// expected texts end in a blank.
const char kPrompt[] = "Press Scan to begin scan of machine.\n\nDrives to be scanned: ";

// Drives modal dialogs from inside. A test queues its steps first and then calls the command,
// which returns after a step has closed the dialog; what the command left behind is checked after
// that. Each queued step finds its window through active(), so the same control ID can mean a
// different button once another dialog is in front.
class ScanDialogTest : public KelvaneDialogTest {
protected:
    // Fixed drives C: and D: and a removable A:, each on a folder of its own.
    void two_fixed_drives(const std::string& extra = "")
    {
        // The folder e is made as well, for the test that passes an E: line in extra.
        for (const char* d : {"a", "c", "d", "e"})
            home.make_dir(d);
        // In the list box A: is item 0, C: item 1 and D: item 2; the tests click and query by
        // these indexes.
        use_machine("A=" + (home / "a") + ",removable\nC=" + (home / "c") + ",fixed\nD=" + (home / "d") +
                      ",fixed\n" + extra);
    }
    static bool selected(int index)
    {
        // LB_GETSEL gives a positive value for a selected item, 0 for an unselected one and
        // LB_ERR, which is negative, for a bad index. Comparing with 0 turns the error into "not
        // selected".
        return SendMessage(GetDlgItem(active(), IDC_DRIVES), LB_GETSEL, index, 0) > 0;
    }
    // IDOK is the Scan button while the Scan dialog is active; in Select Disks the same ID is OK.
    static bool scan_enabled() { return IsWindowEnabled(GetDlgItem(active(), IDOK)); }
};

TEST_F(ScanDialogTest, DriveTextAndScanButtonFollowTheDriveList)
{
    struct Case {
        const char* drives;
        std::string text;
        bool enabled;
    };
    // No machine is set up here: the text comes from the DriveList alone, even for 26 drives.
    const Case cases[] = {
        {"", "No drives selected.", false},
        {"C", std::string(kPrompt) + "C: ", true},
        {"CD", std::string(kPrompt) + "C: D: ", true},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZ", std::string(kPrompt) +
                                           "A: B: C: D: E: F: G: H: I: J: K: L: M: N: O: P: Q: R: S: T: U: V: "
                                           "W: X: Y: Z: ",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.drives);
        set_drives(c.drives);
        winplat::test::queue_steps({[&] {
            EXPECT_EQ(text_of(active()), "Scan Disks");
            EXPECT_EQ(item_text(IDC_DRIVETEXT), c.text);
            EXPECT_EQ(scan_enabled(), c.enabled);
            // Without a step that closes the dialog, the command below would not return.
            click_control(IDCANCEL);
        }});
        ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0);
        EXPECT_FALSE(scan_posted());
        // Opening and cancelling the dialog must leave the DriveList as it was.
        EXPECT_EQ(drives(), c.drives);
    }
}

TEST_F(ScanDialogTest, ScanPostsStartScanAndCancelEscapeAndClosePostNothing)
{
    struct Case {
        const char* what;
        std::function<void()> act;
        bool posted;
    };
    const Case cases[] = {
        {"Scan", [] { click_control(IDOK); }, true},
        {"Enter", [] { winplat::test::press_key(VK_RETURN); }, true},
        {"Cancel", [] { click_control(IDCANCEL); }, false},
        {"Esc", [] { winplat::test::press_key(VK_ESCAPE); }, false},
        {"Close", [] { winplat::test::desktop_close(active()); }, false},
    };
    // With an empty DriveList the Scan button is disabled, and the Scan and Enter cases could not
    // post anything.
    set_drives("C");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        winplat::test::queue_steps({c.act});
        EXPECT_EQ(ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0), 0);
        EXPECT_EQ(scan_posted(), c.posted);
        // The check above takes the message out of the queue, so a second find would mean that it
        // was posted twice.
        EXPECT_FALSE(scan_posted()) << "posted once";
    }
}

TEST_F(ScanDialogTest, SelectDisksFromTheScanDialogHidesItAndUpdatesItsText)
{
    two_fixed_drives();
    set_drives("C");
    // Keeps the Scan dialog's handle, since active() gives Select Disks once that is open.
    HWND scan = nullptr;
    winplat::test::queue_steps({
        [&] {
            scan = active();
            click_control(IDC_SELECTDISKS);
        },
        [&] {
            EXPECT_EQ(text_of(active()), "Select Disks");
            EXPECT_FALSE(IsWindowVisible(scan));
            // The Scan dialog has a Scan button of its own; Select Disks shows this one when it is
            // opened from the menu.
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(active(), IDC_SCANNOW)));
            HWND drives_list = GetDlgItem(active(), IDC_DRIVES);
            ASSERT_EQ(SendMessage(drives_list, LB_GETCOUNT, 0, 0), 3);
            // The selection starts from the DriveList: with "C" just item 1 is marked.
            EXPECT_FALSE(selected(0));
            EXPECT_TRUE(selected(1));
            EXPECT_FALSE(selected(2));
            // A click toggles one item and keeps the others, so C: stays selected and D: joins it.
            click_item(IDC_DRIVES, 2);
        },
        [&] { click_control(IDOK); },
        [&] {
            // The same Scan dialog comes back, not a new one, with its text rebuilt from the
            // changed list.
            EXPECT_EQ(active(), scan);
            EXPECT_TRUE(IsWindowVisible(scan));
            EXPECT_EQ(item_text(IDC_DRIVETEXT), std::string(kPrompt) + "C: D: ");
            EXPECT_TRUE(scan_enabled());
            click_control(IDCANCEL);
        },
    });
    ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0);
    EXPECT_EQ(drives(), "CD");
    EXPECT_FALSE(scan_posted());
}

TEST_F(ScanDialogTest, CancelInSelectDisksLeavesTheScanDialogAsItWas)
{
    two_fixed_drives();
    set_drives("D");
    winplat::test::queue_steps({
        [&] { click_control(IDC_SELECTDISKS); },
        [&] { click_item(IDC_DRIVES, 1); },
        [&] { click_control(IDCANCEL); },
        [&] {
            EXPECT_EQ(item_text(IDC_DRIVETEXT), std::string(kPrompt) + "D: ");
            // Scan still works after the cancelled selection, and it starts with D alone, since
            // the click on C: was discarded.
            click_control(IDOK);
        },
    });
    ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0);
    EXPECT_EQ(drives(), "D");
    EXPECT_TRUE(scan_posted());
}

TEST_F(ScanDialogTest, SelectDisksFromTheMenuScansOnlyWithItsScanButton)
{
    struct Case {
        int button;
        bool posted;
    };
    two_fixed_drives();
    // Scan and OK both write the selection back; they differ in whether a scan is posted. Cancel
    // does neither.
    for (const Case& c : {Case{IDC_SCANNOW, true}, Case{IDOK, false}, Case{IDCANCEL, false}}) {
        SCOPED_TRACE(c.button);
        // Set again for each button, because the case before may have left "CD".
        set_drives("C");
        winplat::test::queue_steps({
            [&] {
                EXPECT_TRUE(IsWindowVisible(GetDlgItem(active(), IDC_SCANNOW)));
                click_item(IDC_DRIVES, 2);
            },
            [&] { click_control(c.button); },
        });
        EXPECT_EQ(SelectDisksCommand(mainWindow, IDM_SELECT, nullptr, 0), 0);
        EXPECT_EQ(scan_posted(), c.posted);
        EXPECT_EQ(drives(), c.button == IDCANCEL ? "C" : "CD");
    }
}

TEST_F(ScanDialogTest, DrivesChosenOutOfOrderComeBackInDriveOrder)
{
    two_fixed_drives();
    // The order in the list does not matter for marking the items, but writing back goes through
    // the list box from the top, so "DC" becomes "CD".
    set_drives("DC");
    winplat::test::queue_steps({
        [&] {
            EXPECT_TRUE(selected(1));
            EXPECT_TRUE(selected(2));
            click_control(IDOK);
        },
    });
    SelectDisksCommand(mainWindow, IDM_SELECT, nullptr, 0);
    EXPECT_EQ(drives(), "CD");
}

TEST_F(ScanDialogTest, DriveLettersWithGapsSelectTheItemOfTheirLetter)
{
    // A:, C:, D: and E:, no B:: the item of E: is the fourth, not the fifth.
    two_fixed_drives("E=" + (home / "e") + ",fixed\n");
    set_drives("E");
    winplat::test::queue_steps({
        [&] {
            HWND drives_list = GetDlgItem(active(), IDC_DRIVES);
            ASSERT_EQ(SendMessage(drives_list, LB_GETCOUNT, 0, 0), 4);
            char text[16] = "";
            SendMessage(drives_list, LB_GETTEXT, 3, reinterpret_cast<LPARAM>(text));
            // The item text in the form that the list box gives to drives. It proves that index 3
            // is E: before the selection is checked.
            EXPECT_STREQ(text, "[-e-]");
            EXPECT_TRUE(selected(3));
            // One selected item in total, so the letter was not also matched to a neighbour.
            EXPECT_EQ(SendMessage(drives_list, LB_GETSELCOUNT, 0, 0), 1);
            // A: is removable but can still be chosen by hand, which makes the result "AE".
            click_item(IDC_DRIVES, 0);
        },
        [&] { click_control(IDOK); },
    });
    SelectDisksCommand(mainWindow, IDM_SELECT, nullptr, 0);
    EXPECT_EQ(drives(), "AE");
}

TEST_F(ScanDialogTest, NoDrivesSelectedEmptiesTheDriveListAndDisablesScan)
{
    two_fixed_drives();
    set_drives("C");
    HWND select = nullptr;
    winplat::test::queue_steps({
        [&] { click_control(IDC_SELECTDISKS); },
        [&] {
            select = active();
            // Toggles C: off, which leaves nothing selected when OK is clicked.
            click_item(IDC_DRIVES, 1);
        },
        [&] { click_control(IDOK); },
        [&] {
            // The message box, owned by Select Disks, which stays open.
            EXPECT_NE(active(), select);
            EXPECT_EQ(text_of(active()), "Kelvane");
            EXPECT_EQ(GetWindow(active(), GW_OWNER), select);
            // The list is already empty while the message is still up.
            EXPECT_EQ(driveCount, 0);
            winplat::test::press_key(VK_RETURN);
        },
        [&] {
            EXPECT_EQ(active(), select);
            // Cancel does not bring C: back, because the refused OK had already emptied the
            // DriveList. The Scan dialog therefore shows no drives afterwards.
            click_control(IDCANCEL);
        },
        [&] {
            EXPECT_EQ(item_text(IDC_DRIVETEXT), "No drives selected.");
            EXPECT_FALSE(scan_enabled());
            // Choosing a drive again enables Scan.
            click_control(IDC_SELECTDISKS);
        },
        [&] { click_item(IDC_DRIVES, 2); },
        [&] { click_control(IDOK); },
        [&] {
            EXPECT_EQ(item_text(IDC_DRIVETEXT), std::string(kPrompt) + "D: ");
            EXPECT_TRUE(scan_enabled());
            click_control(IDCANCEL);
        },
    });
    ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0);
    EXPECT_EQ(drives(), "D");
    EXPECT_FALSE(scan_posted());
}

TEST_F(ScanDialogTest, OkAndScanWithANotificationCodeAreIgnored)
{
    two_fixed_drives();
    set_drives("C");
    winplat::test::queue_steps({
        [&] {
            HWND dialog = active();
            // In this WM_COMMAND layout the high word of lParam is the notification code. A plain
            // click carries BN_CLICKED, which is 0; the double-click code must not close the
            // dialog or post a scan.
            for (int id : {IDOK, IDC_SCANNOW})
                SendMessage(dialog, WM_COMMAND, id, MAKELPARAM(0, BN_DOUBLECLICKED));
            EXPECT_EQ(active(), dialog);
            click_control(IDCANCEL);
        },
    });
    EXPECT_EQ(SelectDisksCommand(mainWindow, IDM_SELECT, nullptr, 0), 0);
    EXPECT_FALSE(scan_posted());
}

TEST_F(ScanDialogTest, NeitherDialogOpensDuringAScan)
{
    set_drives("C");
    // The flag of a running scan. Both commands must then return 0 without opening anything.
    scanActive = 1;
    bool shown = false;
    winplat::test::queue_steps({[&] {
        shown = true;
        // If a dialog did open, this would close it, so the test would fail instead of hanging.
        click_control(IDOK);
    }});
    EXPECT_EQ(ScanDisksCommand(mainWindow, IDM_SCAN, nullptr, 0), 0);
    EXPECT_EQ(SelectDisksCommand(mainWindow, IDM_SELECT, nullptr, 0), 0);
    // The queued step has not run. It is removed here so that it cannot fire in a later message
    // loop.
    winplat::test::set_idle_hook({});
    EXPECT_FALSE(shown);
    EXPECT_FALSE(scan_posted());
    EXPECT_EQ(drives(), "C");
}

}  // namespace
}  // namespace kelvane_testing
