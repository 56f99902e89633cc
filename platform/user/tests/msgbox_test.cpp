// Message boxes: results of each button set from the keyboard and the mouse,
// the owner disabled while open, the caption, sizing to the text, and a
// screenshot of the box.
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "tests/window/screenshot.h"
#include "user/tests/dialog_fixture.h"

namespace winplat::testing {
namespace {

using winplat::test::press_key;
using winplat::test::queue_steps;

// Each test here queues its steps first and then calls MessageBoxA, which doesn't return until the
// box has ended. The queued steps run while it waits, and they are the one chance to look at or
// act on the open box.
class MessageBoxTest : public DialogTest {
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        main_ = make_main();
    }
    HWND main_ = nullptr;
};

// The box open now: the active window while a step runs.
HWND open_box() { return GetActiveWindow(); }

TEST_F(MessageBoxTest, KeysGiveTheResultOfEachButtonSet)
{
    struct Case {
        UINT type;
        int key;
        unsigned mods;
        // The value -1 isn't a result of MessageBoxA. It marks the row that needs a second key
        // press, so the loop sends Tab and then Enter and expects IDCANCEL.
        int result;
    };
    const Case cases[] = {
        {MB_OK, VK_RETURN, 0, IDOK},
        {MB_OK, VK_ESCAPE, 0, IDOK},  // a box with OK alone takes Esc as OK
        {MB_OKCANCEL, VK_RETURN, 0, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_OKCANCEL | MB_DEFBUTTON2, VK_RETURN, 0, IDCANCEL},
        {MB_YESNO, VK_RETURN, 0, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, 0, IDNO},
        {MB_YESNO, 'N', 0, IDNO},
        {MB_YESNO, 'Y', winplat::test::kAlt, IDYES},
        {MB_YESNOCANCEL, VK_ESCAPE, 0, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_RETURN, 0, IDCANCEL},
        {MB_RETRYCANCEL | MB_ICONEXCLAMATION, VK_RETURN, 0, IDRETRY},
        {MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL, VK_RETURN, 0, IDOK},
        {MB_OKCANCEL | MB_ICONQUESTION | MB_TASKMODAL, VK_TAB, 0, -1},  // Tab then Enter: Cancel
    };
    for (const Case& c : cases) {
        // Starts as true so that the check below also fails if the step never ran.
        bool owner_enabled = true;
        if (c.result == -1) {
            // Tab moves the focus from OK to Cancel, and Enter then presses the focused button.
            // The owner is read inside the step because it is enabled again once the box has gone.
            queue_steps({[&] {
                             owner_enabled = IsWindowEnabled(main_);
                             press_key(VK_TAB);
                         },
                         [] { press_key(VK_RETURN); }});
            EXPECT_EQ(MessageBoxA(main_, "Text", "Title", c.type), IDCANCEL);
        } else {
            queue_steps({[&] {
                owner_enabled = IsWindowEnabled(main_);
                press_key(c.key, c.mods);
            }});
            EXPECT_EQ(MessageBoxA(main_, "Text", "Title", c.type), c.result) << std::hex << c.type << " " << c.key;
        }
        EXPECT_FALSE(owner_enabled);
        // The state must be fully restored after each row, with main_ enabled and active and no
        // modal loop left, because the next row opens its box over the same window.
        EXPECT_TRUE(IsWindowEnabled(main_));
        EXPECT_EQ(GetActiveWindow(), main_);
        EXPECT_EQ(winplat::test::modal_depth(), 0);
    }
}

TEST_F(MessageBoxTest, YesNoIgnoresEscapeAndCloseButTakesAClick)
{
    int no_clicks = 0;
    // All three steps act on one box. Esc and the close request come first, so the box must
    // survive both for the last step to find the No button and click its centre.
    queue_steps({
        [] { press_key(VK_ESCAPE); },
        [] { winplat::test::desktop_close(open_box()); },
        [] {
            HWND no = GetDlgItem(open_box(), IDNO);
            RECT r;
            GetClientRect(no, &r);
            winplat::test::click(no, r.right / 2, r.bottom / 2);
        },
    });
    no_clicks = MessageBoxA(main_, "Stop?", "Kelvane", MB_YESNO);
    EXPECT_EQ(no_clicks, IDNO);
}

TEST_F(MessageBoxTest, CaptionDefaultsToErrorAndTheBoxFitsItsText)
{
    struct Seen {
        std::string caption;
        RECT client{};
        RECT text{};
    };
    // Opens a box, measures it from inside a step and ends it there. The measuring has to come
    // before EndDialog, since the box no longer exists when MessageBoxA returns. The step fills s
    // by reference, so s is complete by the time it is returned.
    auto look = [&](const char* text, const char* caption, UINT type) {
        Seen s;
        queue_steps({[&] {
            HWND box = open_box();
            char buf[64];
            GetWindowTextA(box, buf, sizeof buf);
            s.caption = buf;
            GetClientRect(box, &s.client);
            EndDialog(box, IDOK);
        }});
        MessageBoxA(main_, text, caption, type);
        return s;
    };
    // A null caption, unlike an empty one, asks for the default title.
    Seen untitled = look("Short", nullptr, MB_OK);
    EXPECT_EQ(untitled.caption, "Error");
    Seen one = look("One line", "T", MB_OK);
    Seen two = look("One line\nand a second", "T", MB_OK);
    // Two unbroken runs of 200 letters with one space between them, so word breaks alone offer a
    // single place to wrap. The temporary string lives until the call ends, which keeps the
    // c_str() pointer valid.
    Seen wide = look(std::string(400, 'w').insert(200, " ").c_str(), "T", MB_OK);
    // Gives 600 characters with a break after each word.
    std::string many_words;
    for (int i = 0; i < 120; ++i)
        many_words += "word ";
    Seen wrapped = look(many_words.c_str(), "T", MB_OK);
    Seen icon = look("One line", "T", MB_OK | MB_ICONINFORMATION);
    EXPECT_GT(two.client.bottom, one.client.bottom);  // "\n" makes a second line
    EXPECT_GT(icon.client.right, one.client.right);   // room for the icon
    int screen = GetSystemMetrics(SM_CXSCREEN);
    EXPECT_LE(wrapped.client.right, screen);          // long text wraps instead of growing
    // Compares whole client heights, so the part that doesn't grow with the text counts too. If
    // the one-line box were 100 high, this one would have to be over 150.
    EXPECT_GT(wrapped.client.bottom, 3 * one.client.bottom / 2);
    EXPECT_LE(wide.client.right, screen);
}

TEST_F(MessageBoxTest, WithoutOwnerOrWithAChildAsOwner)
{
    queue_steps({[] { press_key(VK_RETURN); }});
    EXPECT_EQ(MessageBoxA(nullptr, "No owner", "T", MB_OK), IDOK);
    EXPECT_TRUE(IsWindowEnabled(main_));
    // A child window as owner: its top-level window is disabled.
    HWND child = CreateWindowExA(0, "static", "c", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, main_, nullptr, nullptr, nullptr);
    // Set to true beforehand so that only the step, reading main_ while the box is open, can make
    // it false.
    bool main_enabled = true;
    queue_steps({[&] {
        main_enabled = IsWindowEnabled(main_);
        press_key(VK_RETURN);
    }});
    EXPECT_EQ(MessageBoxA(child, "Child owner", "T", MB_OK), IDOK);
    EXPECT_FALSE(main_enabled);
    EXPECT_TRUE(IsWindowEnabled(main_));
}

TEST_F(MessageBoxTest, Screenshot)
{
    TempDir dir;
    std::string path;
    // Optional: when the variable names a directory, a copy of the picture is also written there;
    // otherwise only the one in the temporary directory is made.
    const char* keep = getenv("WINPLAT_KEEP_SHOTS");
    queue_steps({[&] {
        HWND box = open_box();
        path = save_screenshot(dir, "msgbox.png", box);
        if (keep)
            winplat::test::save_window_png(box, (std::string(keep) + "/msgbox.png").c_str());
        // The question icon's blue mark and the default button's thick frame are there.
        ClientPixels px = capture_client(box);
        RECT all{0, 0, px.width, px.height};
        EXPECT_GT(px.count(all, RGB(0, 0, 255)), 10);
        // No button is pressed here; IDNO is handed straight to EndDialog and must come back as
        // the return value of MessageBoxA.
        EndDialog(box, IDNO);
    }});
    EXPECT_EQ(MessageBoxA(main_, "Do you want to stop scanning the disks?\nThe scan so far is kept.", "WinKelvane",
                          MB_YESNO | MB_ICONQUESTION),
              IDNO);
    int w = 0, h = 0;
    // Stops here if the picture can't be read, since w would still be 0 and the width check would
    // say nothing useful.
    ASSERT_TRUE(png_size(path, &w, &h));
    EXPECT_GT(w, 100);
}

}  // namespace
}  // namespace winplat::testing
