// The main window procedure: messages and commands without a row reach
// DefWindowProc, closing and destroying, the accelerators of the message
// loop, and a quit taken out of the queue by PumpMessages.
#include "engine_tree.h"
#include "kelvane_fixture.h"

namespace kelvane_testing {
namespace {

// A recording layer over the main window's procedure, put on from inside the
// running program: records what reaches the window, then passes it on.
WNDPROC layered_proc = nullptr;
UINT pump_message = 0;  // a message on which the layer runs PumpMessages
short pump_result = -1;

LRESULT CALLBACK layer_proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (MessageRecorder* rec = MessageRecorder::current())
        rec->record(window, message, wParam, lParam);
    if (pump_message && message == pump_message) {
        pump_result = PumpMessages();
        return 0;
    }
    return CallWindowProc(layered_proc, window, message, wParam, lParam);
}

void put_layer_on()
{
    layered_proc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(mainWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(layer_proc)));
}

class MainWindowTest : public KelvaneTest {
protected:
    // No Scan dialog at the first size change: these tests are about the window.
    void SetUp() override
    {
        KelvaneTest::SetUp();
        autoScanPending = 0;
    }
    void TearDown() override
    {
        pump_message = 0;
        pump_result = -1;
        layered_proc = nullptr;
        KelvaneTest::TearDown();
    }
    MessageRecorder rec;
};

TEST_F(MainWindowTest, MessagesWithoutARowGetDefWindowProcsResult)
{
    struct Probe {
        const char* what;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };
    char text_a[16] = "", text_b[16] = "";
    const Probe probes[] = {
        {"WM_GETTEXTLENGTH", WM_GETTEXTLENGTH, 0, 0},
        {"WM_GETTEXT", WM_GETTEXT, sizeof text_a, reinterpret_cast<LPARAM>(text_a)},
        {"WM_NCHITTEST on the caption", WM_NCHITTEST, 0, 0},  // lParam set below
        {"WM_QUERYOPEN", WM_QUERYOPEN, 0, 0},
        {"WM_INITMENU (not the popup message)", WM_INITMENU, 0, 0},
        {"a private message", WM_USER + 11, 5, 6},
    };
    int code = run({[&] {
        RECT r;
        GetWindowRect(mainWindow, &r);
        LPARAM caption = MAKELPARAM(r.left + 40, r.top + GetSystemMetrics(SM_CYFRAME) + 3);
        for (const Probe& p : probes) {
            LPARAM l = p.message == WM_NCHITTEST ? caption : p.lParam;
            LRESULT ours = MAINWNDPROC(mainWindow, p.message, p.wParam, l);
            if (p.message == WM_GETTEXT)
                l = reinterpret_cast<LPARAM>(text_b);
            EXPECT_EQ(ours, DefWindowProc(mainWindow, p.message, p.wParam, l)) << p.what;
        }
        EXPECT_EQ(MAINWNDPROC(mainWindow, WM_NCHITTEST, 0, caption), HTCAPTION);
        // WM_SYSCOMMAND has no row: DefWindowProc minimises the window.
        MAINWNDPROC(mainWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        EXPECT_TRUE(IsIconic(mainWindow));
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(code, 0);
    EXPECT_STREQ(text_a, "Kelvane");
    EXPECT_STREQ(text_b, "Kelvane");
}

TEST_F(MainWindowTest, CommandsWithoutARowGetDefWindowProcsResultAndDoNothing)
{
    const WORD unknown[] = {0, 99, 101, 199, 205, 220, 225, 229, 235, 259, 261, 1200, 0xFFFF};
    int code = run({[&] {
        for (WORD command : unknown) {
            LPARAM l = MAKELPARAM(0, 1);
            EXPECT_EQ(MAINWNDPROC(mainWindow, WM_COMMAND, command, l),
                      DefWindowProc(mainWindow, WM_COMMAND, command, l))
                << command;
            EXPECT_TRUE(IsWindow(mainWindow)) << command;
        }
        MSG pending;
        EXPECT_FALSE(PeekMessage(&pending, nullptr, 0, 0, PM_NOREMOVE));
        // The Exit row, beside them, closes the window.
        SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
        EXPECT_FALSE(IsWindow(mainWindow));
    }});
    EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, CloseStopsTheScanDestroysAndQuits)
{
    int code = run({[&] {
        put_layer_on();
        rec.set_role(mainWindow, 0);
        scanActive = 1;
        rec.flush();
        SendMessage(mainWindow, WM_CLOSE, 0, 0);
        EXPECT_EQ(scanActive, 0);
        EXPECT_FALSE(IsWindow(mainWindow));
        // No confirmation in between: the close goes straight to the destruction.
        static const ExpectedMessage kClose[] = {
            {WM_CLOSE, kSent},
            {WM_WINDOWPOSCHANGING, kSent | kOptional},
            {WM_WINDOWPOSCHANGED, kSent | kOptional},
            {WM_NCACTIVATE, kSent | kOptional},
            {WM_ACTIVATE, kSent | kOptional},
            {WM_ACTIVATEAPP, kSent | kOptional},
            {WM_KILLFOCUS, kSent | kOptional},
            {WM_COMMAND, kSent | kOptional},  // LBN_KILLFOCUS from the list box
            {WM_DESTROY, kSent},
            {WM_PARENTNOTIFY, kSent | kOptional},  // the bar, destroyed by the hook
        };
        EXPECT_TRUE(rec.matches(kClose));
    }});
    EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, AcceleratorsOfTheLoopGiveAboutAndGetInformation)
{
    RecordTree tree;
    tree.folder("C:");
    tree.file("APP.EXE", KIND_WINDOWS, "APP");
    tree.finish();
    int code = run({[] {},  // the start-up's own refill
                    [&] {
                        put_layer_on();
                        rec.set_role(mainWindow, 0);
                        SetFocus(mainWindow);
                        rec.flush();
                        winplat::test::press_key(VK_F1);
                    },
                    [&] {
                        // F1 opened the About dialog; Esc closes it.
                        EXPECT_NE(GetActiveWindow(), mainWindow);
                        winplat::test::press_key(VK_ESCAPE);
                    },
                    // Get Information is grayed without a selection: Enter gives nothing.
                    [&] { winplat::test::press_key(VK_RETURN); },
                    [&] {
                        SendDlgItemMessage(mainWindow, IDC_LISTBOX, LB_SETCURSEL, 0, 0);
                        winplat::test::press_key(VK_RETURN);
                    },
                    [&] {
                        // Enter opened File Information on the selected file; Esc closes it.
                        EXPECT_NE(GetActiveWindow(), mainWindow);
                        winplat::test::press_key(VK_ESCAPE);
                    },
                    [&] {
                        // 16-bit packing: the command in wParam, 1 in the high word for an accelerator.
                        std::vector<WPARAM> commands;
                        for (const RecordedMessage& m : rec.seen()) {
                            if (m.message == WM_COMMAND && m.wParam != IDC_LISTBOX) {
                                commands.push_back(m.wParam);
                                EXPECT_EQ(m.lParam, MAKELPARAM(0, 1));
                            }
                        }
                        EXPECT_EQ(commands, (std::vector<WPARAM>{IDM_ABOUT, IDM_INFO}));
                        EXPECT_TRUE(IsWindow(mainWindow));
                        SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
                    }});
    EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, HelpMenuAboutReachesTheMainWindow)
{
    int code = run({[&] {
                        put_layer_on();
                        rec.set_role(mainWindow, 0);
                        SetFocus(mainWindow);
                        rec.flush();
                        winplat::test::press_key('H', winplat::test::kAlt);
                    },
                    [&] { winplat::test::press_key('A'); },
                    [&] {
                        bool about = false;
                        for (const RecordedMessage& m : rec.seen())
                            about |= m.message == WM_COMMAND && m.wParam == IDM_ABOUT && m.lParam == 0;
                        EXPECT_TRUE(about);
                        SendMessage(mainWindow, WM_COMMAND, IDM_EXIT, 0);
                    }});
    EXPECT_EQ(code, 0);
}

TEST_F(MainWindowTest, QuitTakenByPumpMessagesStillEndsTheProgram)
{
    // A long handler pumps while the window is closed from inside the pump:
    // the pump reports the quit, and the main loop still ends once the handler returns.
    pump_message = WM_USER + 50;
    int code = run({[&] {
        put_layer_on();
        PostMessage(mainWindow, pump_message, 0, 0);
        PostMessage(mainWindow, WM_CLOSE, 0, 0);
    }});
    EXPECT_EQ(code, 0);
    EXPECT_EQ(pump_result, 0);
    EXPECT_FALSE(IsWindow(mainWindow));
}

}  // namespace
}  // namespace kelvane_testing
