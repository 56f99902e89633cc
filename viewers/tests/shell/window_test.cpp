// The viewer's window: its class, caption and menu, the About box, Exit, and the
// client size as WM_SIZE gives it.
#include "viewer_fixture.h"

namespace viewer_testing {
namespace {

using winplat::test::press_key;

using ViewerWindowTest = ViewerTest;

// Records every message of the viewer's window before its own procedure handles it.
LRESULT CALLBACK spy_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    // With no recorder alive the message just passes through.
    if (MessageRecorder* recorder = MessageRecorder::current())
        recorder->record(hwnd, message, wParam, lParam);
    // Calls WndProc by name instead of a saved former procedure, so this spy fits only windows of
    // the viewer's class.
    return CallWindowProcA(WndProc, hwnd, message, wParam, lParam);
}

// The messages from WM_CLOSE on, by name.
std::vector<std::string> from_close(const MessageRecorder& recorder)
{
    std::vector<std::string> names;
    // The list doubles as the flag: it stays empty until WM_CLOSE arrives and takes in everything
    // after that. WM_SIZE, WM_CLOSE, WM_DESTROY gives the last two names.
    for (const RecordedMessage& m : recorder.seen())
        if (!names.empty() || m.message == WM_CLOSE)
            names.push_back(message_name(m.message));
    return names;
}

// The flags decide whether item is a position or a command id. The buffer starts empty, so an item
// that is not found gives an empty string; texts over 63 characters are cut.
std::string menu_text(HMENU menu, UINT item, UINT flags)
{
    char buf[64] = "";
    GetMenuStringA(menu, item, buf, sizeof buf, flags);
    return buf;
}

TEST_F(ViewerWindowTest, ClassCaptionAndMenu)
{
    HWND hwnd = open_window(400, 300);
    ASSERT_TRUE(hwnd);
    char buf[256];
    GetClassNameA(hwnd, buf, sizeof buf);
    EXPECT_STREQ(buf, szAppName);
    GetWindowTextA(hwnd, buf, sizeof buf);
    std::string caption = buf;
    // rfind with start position 0 can match only at the very beginning, which makes this a prefix
    // test.
    EXPECT_EQ(caption.rfind(std::string(szAppName) + ": ", 0), 0u) << caption;
    // The 2 stands for the colon and the blank after the name.
    EXPECT_GT(caption.size(), std::string(szAppName).size() + 2) << "a description follows the name";
    // Masked first, so further style bits do not disturb the comparison.
    EXPECT_EQ(GetClassLongA(hwnd, GCL_STYLE) & (CS_HREDRAW | CS_VREDRAW), DWORD(CS_HREDRAW | CS_VREDRAW));
    EXPECT_EQ(GetWindowLongA(hwnd, GWL_STYLE) & WS_OVERLAPPEDWINDOW, LONG(WS_OVERLAPPEDWINDOW));

    HMENU bar = GetMenu(hwnd);
    ASSERT_TRUE(bar);
    ASSERT_EQ(GetMenuItemCount(bar), 2);
    EXPECT_EQ(menu_text(bar, 0, MF_BYPOSITION), "&File");
    EXPECT_EQ(menu_text(bar, 1, MF_BYPOSITION), "&Help");
    HMENU file = GetSubMenu(bar, 0);
    ASSERT_EQ(GetMenuItemCount(file), 3);
    EXPECT_EQ(GetMenuItemID(file, 0), UINT(IDM_PRINT));
    EXPECT_EQ(menu_text(file, IDM_PRINT, MF_BYCOMMAND), "&Print");
    EXPECT_EQ(GetMenuState(file, 1, MF_BYPOSITION) & MF_SEPARATOR, UINT(MF_SEPARATOR));
    EXPECT_EQ(GetMenuItemID(file, 2), UINT(IDM_EXIT));
    EXPECT_EQ(menu_text(file, IDM_EXIT, MF_BYCOMMAND), "E&xit");
    HMENU help = GetSubMenu(bar, 1);
    EXPECT_EQ(GetMenuItemID(help, 0), UINT(IDM_ABOUT));
    EXPECT_EQ(menu_text(help, IDM_ABOUT, MF_BYCOMMAND), "&About...");

    // WM_SIZE's two halves, each unsigned.
    RECT rc;
    // A client rectangle starts at 0, 0, so right and bottom are its width and height.
    GetClientRect(hwnd, &rc);
    EXPECT_EQ(cxClient, rc.right);
    EXPECT_EQ(cyClient, rc.bottom);
    // Both numbers are above 32767: read as signed halves they would come out as -25536 and
    // -15536. The message is sent by hand, so the real window keeps its size.
    SendMessageA(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(40000, 50000));
    EXPECT_EQ(cxClient, 40000);
    EXPECT_EQ(cyClient, 50000);
}

TEST_F(ViewerWindowTest, AboutShowsTheNoticeAndExitEndsTheProgram)
{
    OpenBox box;
    bool owner_disabled = false;
    int code = run({
        [] { PostMessageA(main_window(), WM_COMMAND, IDM_ABOUT, 0); },
        [&] {
            // Runs while the About box is open. Its owner is disabled only during that time, so
            // the state has to be read before Enter closes the box.
            box = read_open_box();
            owner_disabled = !IsWindowEnabled(main_window());
            press_key(VK_RETURN);
        },
        [] { PostMessageA(main_window(), WM_COMMAND, IDM_EXIT, 0); },
    });
    // The code comes from PostQuitMessage(0) in OnDestroy, by way of the quit message's wParam.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(box.caption, szAppName);
    EXPECT_NE(box.text.find("Enhanced Metafile Demo Program\n"), std::string::npos) << box.text;
    EXPECT_TRUE(owner_disabled) << "the box is owned by the window";
    EXPECT_FALSE(main_window()) << "Exit destroyed the window";
}

TEST_F(ViewerWindowTest, ExitAndTheSystemCloseEndTheSameWay)
{
    struct Case {
        const char* how;
        std::function<void()> close;
    };
    const Case cases[] = {
        {"Exit", [] { PostMessageA(main_window(), WM_COMMAND, IDM_EXIT, 0); }},
        {"Close", [] { winplat::test::desktop_close(main_window()); }},
    };
    std::vector<std::vector<std::string>> endings;
    for (const Case& c : cases) {
        // A new recorder for each case, so the counts below start from zero.
        MessageRecorder recorder;
        // The spy goes in once the window exists, so the creation messages are missing from the
        // record; only the ending is compared.
        int code = run({
            [] { SetWindowLongPtrA(main_window(), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(spy_proc)); },
            c.close,
        });
        EXPECT_EQ(code, 0) << c.how;
        EXPECT_EQ(recorder.count(WM_CLOSE), 1) << c.how;
        EXPECT_EQ(recorder.count(WM_DESTROY), 1) << c.how;
        EXPECT_FALSE(main_window()) << c.how;
        // Collected here because the recorder ends with this pass of the loop.
        endings.push_back(from_close(recorder));
        winplat::test::reset_user();
    }
    EXPECT_EQ(endings[0], endings[1]) << "from WM_CLOSE on, Exit and Close go the same way";
}

TEST_F(ViewerWindowTest, CommandsWithANotificationCodeAreNotMenuCommands)
{
    HWND hwnd = open_window(300, 200);
    ASSERT_TRUE(hwnd);
    // The whole wParam is compared: Exit with a code in the high word does nothing.
    SendMessageA(hwnd, WM_COMMAND, MAKEWPARAM(IDM_EXIT, 1), 0);
    // The command was 0x10002, which equals none of the ids 1 to 3. Had only the low word, 2, been
    // compared, the window would be gone.
    EXPECT_TRUE(IsWindow(hwnd));
}

}  // namespace
}  // namespace viewer_testing
