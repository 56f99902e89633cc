// Window utilities: number settings, and pumping messages inside a long
// operation without losing a quit request.
#include <gtest/gtest.h>

#include "bar_fixture.h"

namespace statusbar_testing {
namespace {

// ---------------------------------------------------------------------------
// WriteIniInt
// ---------------------------------------------------------------------------

TEST_F(BarTest, WriteIniIntWritesTheNumberInItsRadix)
{
    const struct {
        short value, radix;
        const char* text;
    } cases[] = {
        {-5, 10, "-5"},     {0, 10, "0"},        {32767, 10, "32767"}, {-32768, 10, "-32768"},
        {255, 16, "ff"},    {-1, 16, "ffff"},    {5, 2, "101"},        {35, 36, "z"},
        {-32768, 8, "100000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_NE(WriteIniInt("WinKelvane", "WinPosX", c.value, c.radix, "Kelvane.ini"), 0);
        char back[32] = "";
        GetPrivateProfileStringA("WinKelvane", "WinPosX", "(absent)", back, sizeof back, "Kelvane.ini");
        EXPECT_STREQ(back, c.text);
    }
    EXPECT_NE(WriteIniInt("WinKelvane", "WinPosX", -5, 10, "Kelvane.ini"), 0);
    EXPECT_NE(TempDir::read_file(home / "Kelvane.ini").find("WinPosX=-5\n"), std::string::npos);

    // A radix that has no digits writes nothing.
    for (short radix : {0, 1, 37}) {
        EXPECT_EQ(WriteIniInt("WinKelvane", "Other", 12, radix, "Kelvane.ini"), 0);
        char back[32] = "";
        GetPrivateProfileStringA("WinKelvane", "Other", "(absent)", back, sizeof back, "Kelvane.ini");
        EXPECT_STREQ(back, "(absent)");
    }
}

// ---------------------------------------------------------------------------
// RunDialog
// ---------------------------------------------------------------------------

LPARAM g_init_value = 0;
HWND g_dialog_owner = nullptr;

// Ends with the low byte of its init value, less 100 (so negative results show).
INT_PTR CALLBACK ending_dialog_proc(HWND dialog, UINT message, WPARAM, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_init_value = lParam;
        g_dialog_owner = GetWindow(dialog, GW_OWNER);
        PostMessageA(dialog, WM_USER + 20, 0, 0);
        return TRUE;
    case WM_USER + 20: EndDialog(dialog, static_cast<INT_PTR>(g_init_value & 0xFF) - 100); return TRUE;
    }
    return FALSE;
}

TEST_F(BarTest, RunDialogPassesItsValueInAndTheResultOut)
{
    const FARPROC proc = reinterpret_cast<FARPROC>(ending_dialog_proc);
    const HINSTANCE instance = GetModuleHandle(nullptr);
    for (LONG init : {0x12345678 + 142, static_cast<LONG>(0x87654300u) + 7}) {
        SCOPED_TRACE(init);
        g_init_value = 0;
        short result = RunDialog(instance, "TestDlg", parent, proc, init);
        EXPECT_EQ(g_init_value, static_cast<LPARAM>(init));
        EXPECT_EQ(g_dialog_owner, parent);
        EXPECT_EQ(result, static_cast<short>((init & 0xFF) - 100));
        EXPECT_TRUE(IsWindowEnabled(parent));
    }
    EXPECT_EQ(RunDialog(instance, "NoSuchDialog", parent, proc, 0), -1);
}

// ---------------------------------------------------------------------------
// PumpMessages
// ---------------------------------------------------------------------------

TEST_F(BarTest, PumpMessagesDispatchesWhatWaitsAndReportsAQuit)
{
    winplat::testing::pump_messages();
    MSG msg;
    EXPECT_EQ(PumpMessages(), 1);

    rec.flush();
    PostMessageA(parent, WM_USER + 3, 1, 0);
    PostQuitMessage(7);
    PostMessageA(parent, WM_USER + 4, 2, 0);
    EXPECT_EQ(PumpMessages(), 0);
    const ExpectedMessage dispatched[] = {
        {WM_USER + 3, kPosted | kWparam, 1},
        {WM_USER + 4, kPosted | kWparam, 2},
    };
    EXPECT_TRUE(rec.matches(dispatched));

    // The quit waits again for the main loop, and the next pump reports it too.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(PumpMessages(), 0);
    EXPECT_FALSE(GetMessageA(&msg, nullptr, 0, 0));
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(PumpMessages(), 1);
}

// A long operation that pumps between its steps, as a scan does, and the
// window closed while it runs.
const UINT kRunLongOperation = WM_USER + 10;
const UINT kUserCloses = WM_USER + 11;
bool g_running = false;
bool g_done = false;
int g_steps = 0;
int g_quits_reported = 0;

LRESULT CALLBACK operation_proc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case kRunLongOperation:
        g_running = true;
        PostMessageA(h, kUserCloses, 0, 0);
        while (g_running && g_steps < 100) {
            ++g_steps;
            if (!PumpMessages())
                ++g_quits_reported;
        }
        g_done = true;
        return 0;
    case kUserCloses:
        g_running = false;  // the stop flag, as the close handler clears it
        PostQuitMessage(3);
        return 0;
    }
    return DefWindowProcA(h, m, w, l);
}

TEST_F(BarTest, AQuitTakenByThePumpStillEndsTheMainLoop)
{
    WNDCLASSA wc{};
    wc.lpfnWndProc = operation_proc;
    wc.lpszClassName = "LongOperation";
    ASSERT_TRUE(RegisterClassA(&wc));
    HWND w = CreateWindowA("LongOperation", "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
    ASSERT_TRUE(w);
    g_running = g_done = false;
    g_steps = g_quits_reported = 0;
    // Should the quit be lost, the main loop would wait for ever once the
    // operation is over: end it with another code instead.
    winplat::test::set_idle_hook([] {
        if (!g_done)
            return true;
        PostQuitMessage(99);
        return false;
    });

    PostMessageA(w, kRunLongOperation, 0, 0);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    winplat::test::set_idle_hook({});
    EXPECT_EQ(msg.wParam, 3u);
    EXPECT_EQ(g_steps, 1);
    EXPECT_EQ(g_quits_reported, 1);
}

}  // namespace
}  // namespace statusbar_testing
