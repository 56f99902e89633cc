// Message-sequence tests: a recorder that remembers which window got which
// message with which parameters, in order, constant tables of expected
// messages, and one checker that walks both side by side.
//
//   flush, act, check:
//     rec.flush();
//     ShowWindow(main, SW_SHOW);
//     EXPECT_TRUE(rec.matches(kShowSequence));
//
// Besides wParam and lParam, the recorder keeps what a WM_DRAWITEM's structure
// said (it lives only during the call) and what a WM_COMMAND carries (control
// id and notification code, unpacked by the program's message convention), so
// that a table can name them whichever packing the program speaks.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include <windows.h>

#include "tests/temp_dir.h"

namespace winplat::testing {

// Flags of an expected message. A role flag says which window got it (none:
// the main window). kDefWinProc must match both ways: expected from inside
// DefWindowProc, or expected not to be.
enum MessageFlags : unsigned {
    kSent = 0x01,        // a direct call (SendMessage or the platform's own send)
    kPosted = 0x02,      // came through DispatchMessage
    kDefWinProc = 0x04,  // sent while a DefWindowProc was running
    kParent = 0x08,      // to the window given the parent role
    kChild = 0x10,       // to the window given the child role
    kOther = 0x20,       // to the window given the other role
    kWparam = 0x40,      // compare wParam
    kLparam = 0x80,      // compare lParam
    kOptional = 0x100,   // may be missing
    // WM_DRAWITEM: compare these members of the DRAWITEMSTRUCT.
    kItemID = 0x200,
    kItemAction = 0x400,
    kItemState = 0x800,
    kCtlID = 0x1000,
    kItemRect = 0x2000,
    // WM_COMMAND: compare the control id and the notification code.
    kNotify = 0x4000,
};

// The members of a DRAWITEMSTRUCT that a table can name, and two that are
// recorded, never compared: tables cannot know handles or a program's data.
struct DrawItem {
    UINT CtlID = 0;
    UINT itemID = 0;
    UINT itemAction = 0;
    UINT itemState = 0;
    RECT rcItem{};
    HWND hwndItem = nullptr;
    ULONG_PTR itemData = 0;
};

// WM_COMMAND unpacked: 16-bit packing has the id in wParam and the code in
// HIWORD(lParam), 32-bit packing the id in LOWORD(wParam) and the code in
// HIWORD(wParam).
struct Notification {
    int id = 0;
    int code = 0;
    HWND control = nullptr;  // recorded, never compared: tables cannot know handles
};

struct ExpectedMessage {
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    DrawItem draw = {};          // with kItemID ... kItemRect
    Notification notify = {};    // with kNotify
};

// A WM_DRAWITEM of item with its action and state.
constexpr ExpectedMessage drawn(unsigned flags, UINT item, UINT action, UINT state)
{
    return {WM_DRAWITEM, flags | kItemID | kItemAction | kItemState, 0, 0, DrawItem{0, item, action, state, {}}, {}};
}

// A WM_COMMAND notification from control id with code, in either packing.
constexpr ExpectedMessage notified(unsigned flags, int id, int code)
{
    return {WM_COMMAND, flags | kNotify, 0, 0, {}, Notification{id, code}};
}

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    unsigned flags;  // kSent or kPosted, kDefWinProc, the role
    WPARAM wParam;
    LPARAM lParam;
    DrawItem draw = {};        // WM_DRAWITEM only
    Notification notify = {};  // WM_COMMAND only
};

class MessageRecorder {
public:
    MessageRecorder();
    ~MessageRecorder();
    MessageRecorder(const MessageRecorder&) = delete;
    MessageRecorder& operator=(const MessageRecorder&) = delete;

    // The recorder the recording procedures write to (the newest alive).
    static MessageRecorder* current();

    void record(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    // Which role flag (kParent, kChild, kOther, or 0 for the main window) a window's messages carry.
    void set_role(HWND hwnd, unsigned role);
    // Messages that are not recorded at all. WM_NCHITTEST, WM_SETCURSOR,
    // WM_GETTEXT, WM_GETTEXTLENGTH and WM_CTLCOLOR* are ignored from the start.
    void ignore(UINT message);
    // Records only these messages from now on (the ignored ones stay out).
    void record_only(std::initializer_list<UINT> messages);
    // Records the messages of a window whose procedure is not a test's own
    // (a control of the platform) by subclassing it, with a role as set_role.
    void watch(HWND hwnd, unsigned role);
    void flush() { seen_.clear(); }
    const std::vector<RecordedMessage>& seen() const { return seen_; }
    // How many times a message was recorded since the last flush.
    int count(UINT message) const;

    // The checker: expected against seen, in order; on a mismatch the message
    // lists both sequences line by line.
    ::testing::AssertionResult matches(const ExpectedMessage* expected, size_t count) const;
    template <size_t N>
    ::testing::AssertionResult matches(const ExpectedMessage (&expected)[N]) const
    {
        return matches(expected, N);
    }

private:
    std::vector<RecordedMessage> seen_;
    std::vector<std::pair<HWND, unsigned>> roles_;
    std::vector<UINT> ignored_;
    std::vector<UINT> only_;  // empty: everything not ignored
    std::vector<HWND> watched_;  // given back their own procedures when the recorder goes
    MessageRecorder* previous_;
};

std::string message_name(UINT message);

// A window procedure that records every message into the current recorder and
// passes it to DefWindowProc.
LRESULT CALLBACK recording_proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Registers a class with recording_proc (white background, arrow cursor).
ATOM register_recording_class(const char* name, UINT style = 0, int window_extra = 0);

// A fixture for tests of windows: its own settings directory, the headless
// backend, and a user layer reset before and after each test.
class UserTest : public KernelTest {
protected:
    void SetUp() override;
    void TearDown() override;
};

}  // namespace winplat::testing
