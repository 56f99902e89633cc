// A fixture for the status bar's tests: the 16-bit message packing, the bar
// class registered, and a recording top-level parent with a 600 x 300 client area.
#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/test/user.h>

#include "statusbar_internal.h"
#include "tests/window/message_recorder.h"
#include "tests/window/pump.h"
#include "tests/window/screenshot.h"

namespace statusbar_testing {

using namespace winplat::testing;

inline COLORREF sys(int index)
{
    return static_cast<COLORREF>(GetSysColor(index));
}

// The bar's data, locked for as long as the view lives.
class BarData {
public:
    explicit BarData(HWND bar) : bar_(bar), data_(lock_bar_data(bar)) {}
    ~BarData()
    {
        if (data_)
            unlock_bar_data(bar_);
    }
    BarData(const BarData&) = delete;
    BarData& operator=(const BarData&) = delete;

    StatusBarData* operator->() const { return data_; }
    StatusBarData* get() const { return data_; }
    StatusField& field(int i) const { return field_table(data_)[i]; }
    char* store() const { return text_store(data_); }

private:
    HWND bar_;
    StatusBarData* data_;
};

class BarTest : public UserTest {
protected:
    void SetUp() override
    {
        UserTest::SetUp();
        winplat_set_message_convention(WINPLAT_MESSAGES_16);
        ASSERT_EQ(RegisterStatusBarClass(GetModuleHandle(nullptr)), 0);
        ASSERT_TRUE(register_parent_class());
        parent = make_parent(600, 300);
        ASSERT_TRUE(parent);
        rec.set_role(parent, 0);
    }

    // The parent class "BarParent", with a procedure that records and passes
    // everything to DefWindowProc unless a test gives another.
    virtual WNDPROC parent_proc() const { return recording_proc; }
    ATOM register_parent_class() const
    {
        WNDCLASSA wc{};
        wc.lpfnWndProc = parent_proc();
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.lpszClassName = "BarParent";
        return RegisterClassA(&wc);
    }

    // A visible top-level window of the recording class with the given client size.
    HWND make_parent(int client_width, int client_height, HMENU menu = nullptr)
    {
        RECT r{0, 0, client_width, client_height};
        AdjustWindowRect(&r, WS_OVERLAPPEDWINDOW, menu != nullptr);
        HWND w = CreateWindowA("BarParent", "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, r.right - r.left,
                               r.bottom - r.top, nullptr, menu, nullptr, nullptr);
        UpdateWindow(w);
        return w;
    }

    short create_bar(std::initializer_list<short> widths)
    {
        std::vector<short> w(widths);
        return CreateStatusBar(parent, static_cast<short>(w.size()), w.data());
    }

    HWND bar() const { return find_status_bar(parent); }

    // The stored text of a field, or "(none)".
    std::string text(int field) const
    {
        BarData d(bar());
        const char* t = d.field(field).text;
        return t ? std::string(t) : std::string("(none)");
    }

    // The bar's client rectangle and the text rectangle of a field in it.
    RECT text_rect(short field) const
    {
        BarData d(bar());
        RECT r;
        GetClientRect(bar(), &r);
        GetFieldRect(d.get(), field, &r, &r);
        return RECT{r.left + 5, r.top + 2, r.right - 5, r.bottom - 2};
    }

    // The pixels of a field's text rectangle as last drawn.
    std::vector<COLORREF> field_pixels(short field) const
    {
        RECT r = text_rect(field);
        ClientPixels p = capture_client(bar());
        std::vector<COLORREF> out;
        for (LONG y = r.top; y < r.bottom; ++y)
            for (LONG x = r.left; x < r.right; ++x)
                out.push_back(p.at(x, y));
        return out;
    }

    HWND parent = nullptr;
    MessageRecorder rec;
};

}  // namespace statusbar_testing
