// Message-sequence tests: a recorder that remembers which window got which
// message with which parameters, in order, constant tables of expected
// messages, and one checker that walks both side by side.
//
//   flush, act, check:
//     rec.flush();
//     ShowWindow(main, SW_SHOW);
//     EXPECT_TRUE(rec.matches(kShowSequence));
#pragma once

#include <string>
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
};

struct ExpectedMessage {
    UINT message;
    unsigned flags;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct RecordedMessage {
    HWND hwnd;
    UINT message;
    unsigned flags;  // kSent or kPosted, kDefWinProc, the role
    WPARAM wParam;
    LPARAM lParam;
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
