// The status bar window: the packed text store, its limits, the field layout,
// the font and height, WM_SETTEXT/WM_GETTEXT, creation failures and the pixels
// of a painted bar.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <random>

#include <winplat/test/kernel.h>

#include "bar_fixture.h"

namespace statusbar_testing {
namespace {

// ---------------------------------------------------------------------------
// The text store
// ---------------------------------------------------------------------------

class TextStoreTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        ASSERT_EQ(create_bar({0, 195}), 0);
    }
};

TEST_F(TextStoreTest, WorkedExampleMovesTheLaterTextDown)
{
    EXPECT_EQ(SetStatusText(parent, "ab", 0), 0);
    EXPECT_EQ(SetStatusText(parent, "cde", 1), 0);
    {
        BarData d(bar());
        EXPECT_EQ(d->freeBytes, 505);
    }
    EXPECT_EQ(SetStatusText(parent, "x", 0), 0);
    BarData d(bar());
    EXPECT_EQ(d.field(1).text, d.store());
    EXPECT_EQ(d.field(0).text, d.store() + 4);
    EXPECT_EQ(d->freeBytes, 506);
    EXPECT_EQ(d->freePtr, d.store() + 6);
    EXPECT_EQ(std::memcmp(d.store(), "cde\0x\0", 6), 0);
}

TEST_F(TextStoreTest, LongestTextLeavesOneByteFree)
{
    std::string fits(510, 'a'), too_long(511, 'b');
    EXPECT_EQ(SetStatusText(parent, fits.c_str(), 0), 0);
    {
        BarData d(bar());
        EXPECT_EQ(d->freeBytes, 1);
    }
    EXPECT_EQ(text(0), fits);

    // Field 0's old text is taken out before the test, so field 0 ends empty.
    EXPECT_EQ(SetStatusText(parent, too_long.c_str(), 0), 2);
    EXPECT_EQ(text(0), "(none)");
    BarData d(bar());
    EXPECT_EQ(d->freeBytes, 512);
    EXPECT_EQ(d->freePtr, d.store());
}

TEST_F(TextStoreTest, TwoTextsOf254AndRepeatedSettingNeverExhaust)
{
    std::string a(254, 'a'), b(254, 'b');
    EXPECT_EQ(SetStatusText(parent, a.c_str(), 0), 0);
    EXPECT_EQ(SetStatusText(parent, b.c_str(), 1), 0);
    {
        BarData d(bar());
        EXPECT_EQ(d->freeBytes, 2);
    }
    // Field 0's own 255 bytes count as free when it is set again: 255
    // characters fit, 256 do not, and the failure keeps field 1.
    EXPECT_EQ(SetStatusText(parent, std::string(255, 'c').c_str(), 0), 0);
    EXPECT_EQ(SetStatusText(parent, std::string(256, 'c').c_str(), 0), 2);
    EXPECT_EQ(text(1), b);

    for (int i = 0; i < 1000; ++i)
        ASSERT_EQ(SetStatusText(parent, i % 2 ? b.c_str() : a.c_str(), 0), 0) << i;
    EXPECT_EQ(text(0), b);
    EXPECT_EQ(text(1), b);

    EXPECT_EQ(SetStatusText(parent, "", 1), 0);
    EXPECT_EQ(text(1), "");
    BarData d(bar());
    EXPECT_EQ(d->freeBytes, 512 - 255 - 1);
}

// Random texts of random lengths in four fields, checked against a plain
// model after every call: each field's text, the packing in the order of
// setting and the byte count.
TEST_F(BarTest, TextStoreStaysPackedUnderRandomChanges)
{
    const short widths[] = {60, 0, 80, 120};
    ASSERT_EQ(CreateStatusBar(parent, 4, widths), 0);
    std::mt19937 random(20240611);
    std::map<int, std::string> model;  // field -> text
    std::vector<int> order;            // fields in the order their texts were set
    for (int step = 0; step < 3000; ++step) {
        int field = static_cast<int>(random() % 4);
        size_t length = random() % 4 == 0 ? random() % 400 : random() % 40;
        std::string t(length, static_cast<char>('a' + step % 26));
        short result = SetStatusText(parent, t.c_str(), static_cast<short>(field));

        size_t used_by_others = 0;
        for (auto& [f, s] : model)
            if (f != field)
                used_by_others += s.size() + 1;
        model.erase(field);
        order.erase(std::remove(order.begin(), order.end(), field), order.end());
        if (512 - used_by_others > t.size() + 1) {
            ASSERT_EQ(result, 0) << step;
            model[field] = t;
            order.push_back(field);
        } else {
            ASSERT_EQ(result, 2) << step;
        }

        BarData d(bar());
        size_t offset = 0;
        for (int f : order) {
            ASSERT_EQ(d.field(f).text, d.store() + offset) << step;
            ASSERT_EQ(std::string(d.field(f).text), model[f]) << step;
            offset += model[f].size() + 1;
        }
        for (int f = 0; f < 4; ++f)
            if (!model.count(f)) {
                ASSERT_EQ(d.field(f).text, nullptr) << step;
            }
        ASSERT_EQ(d->freePtr, d.store() + offset) << step;
        ASSERT_EQ(d->freeBytes, static_cast<short>(512 - offset)) << step;
    }
}

TEST_F(TextStoreTest, WithoutABarOrOutsideTheFieldsNothingChanges)
{
    HWND other = make_parent(300, 200);
    EXPECT_EQ(SetStatusText(other, "hello", 0), 1);
    EXPECT_EQ(SetStatusTextNumber(other, "n=", 5, 0), 1);
    // A child 10000 of another class is no bar.
    HWND impostor = CreateWindowA("BarParent", "", WS_CHILD, 0, 0, 10, 10, other,
                                  reinterpret_cast<HMENU>(static_cast<uintptr_t>(STATUSBAR_ID)), nullptr, nullptr);
    ASSERT_TRUE(impostor);
    EXPECT_EQ(SetStatusText(other, "hello", 0), 1);
    RECT r{0, 0, 100, 100};
    EXPECT_EQ(AdjustForStatusBar(other, &r), 0);
    EXPECT_EQ(r.bottom, 100);

    EXPECT_EQ(SetStatusText(parent, "kept", 1), 0);
    EXPECT_EQ(SetStatusText(parent, "x", 2), 3);
    EXPECT_EQ(SetStatusText(parent, "x", -1), 3);
    EXPECT_EQ(text(1), "kept");
    BarData d(bar());
    EXPECT_EQ(d->freeBytes, 507);
}

TEST_F(TextStoreTest, NumbersFollowThePrefix)
{
    const struct {
        const char* prefix;
        LONG value;
        const char* expected;
    } cases[] = {
        {"Files: ", -42, "Files: -42"},
        {"Files: ", 0, "Files: 0"},
        {"", 1234567, "1234567"},
        {"n", INT32_MAX, "n2147483647"},
        {"n", INT32_MIN, "n-2147483648"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SetStatusTextNumber(parent, c.prefix, c.value, 1), 0);
        EXPECT_EQ(text(1), c.expected) << c.value;
    }
    // A prefix longer than 244 characters is cut there, never past the buffer.
    std::string longer(300, 'p');
    EXPECT_EQ(SetStatusTextNumber(parent, longer.c_str(), INT32_MIN, 0), 0);
    EXPECT_EQ(text(0), std::string(244, 'p') + "-2147483648");
}

// ---------------------------------------------------------------------------
// WM_SETTEXT and WM_GETTEXT
// ---------------------------------------------------------------------------

TEST_F(TextStoreTest, SetTextStoresAtMost254CharactersInFieldZero)
{
    std::string t;
    for (int i = 0; i < 300; ++i)
        t += static_cast<char>('A' + i % 26);
    EXPECT_EQ(SendMessage(bar(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str())), 0);
    EXPECT_EQ(text(0), t.substr(0, 254));
    EXPECT_EQ(text(1), "(none)");

    // The answer is 0 whether or not the text was stored.
    std::string big(400, 'z');
    EXPECT_EQ(SetStatusText(parent, "", 0), 0);
    EXPECT_EQ(SetStatusText(parent, big.c_str(), 1), 0);
    EXPECT_EQ(SendMessage(bar(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(t.c_str())), 0);
    EXPECT_EQ(text(0), "(none)");
    EXPECT_EQ(SendMessage(bar(), WM_SETTEXT, 0, 0), 0);  // no text at all: an empty one
    EXPECT_EQ(text(0), "");
}

TEST_F(TextStoreTest, GetTextCutsToTheCallersBuffer)
{
    char buffer[8];
    auto get = [&](WPARAM size) {
        std::memset(buffer, '#', sizeof buffer);
        return SendMessage(bar(), WM_GETTEXT, size, reinterpret_cast<LPARAM>(buffer));
    };
    // No text: the buffer is not touched.
    EXPECT_EQ(get(8), 0);
    EXPECT_EQ(buffer[0], '#');

    ASSERT_EQ(SetStatusText(parent, "abcde", 0), 0);
    ASSERT_EQ(SetStatusText(parent, "other", 1), 0);
    EXPECT_EQ(get(4), 3);
    EXPECT_EQ(std::memcmp(buffer, "abc\0#", 5), 0);
    EXPECT_EQ(get(1), 0);
    EXPECT_EQ(std::memcmp(buffer, "\0#", 2), 0);
    EXPECT_EQ(get(8), 5);
    EXPECT_STREQ(buffer, "abcde");
    // A buffer of no bytes gets nothing, not even a NUL.
    EXPECT_EQ(get(0), 0);
    EXPECT_EQ(buffer[0], '#');
}

// ---------------------------------------------------------------------------
// Field layout
// ---------------------------------------------------------------------------

TEST(FieldLayout, FieldsOnA600PixelBar)
{
    const struct {
        std::vector<short> widths;
        std::vector<std::pair<LONG, LONG>> spans;  // left and right of each field
    } cases[] = {
        {{0, 195}, {{3, 399}, {402, 597}}},
        {{100, 50, 80}, {{3, 100}, {106, 153}, {159, 597}}},
        {{100, 0, 80}, {{3, 100}, {106, 514}, {517, 597}}},
        {{0}, {{3, 597}}},
        {{50, 60, 0}, {{3, 50}, {56, 113}, {119, 597}}},
    };
    for (const auto& c : cases) {
        short count = static_cast<short>(c.widths.size());
        std::vector<std::max_align_t> raw(status_bar_data_bytes(count) / sizeof(std::max_align_t) + 1);
        auto* data = reinterpret_cast<StatusBarData*>(raw.data());
        data->fieldCount = count;
        for (short i = 0; i < count; ++i)
            field_table(data)[i].width = c.widths[i];
        const RECT client{0, 0, 600, 26};
        for (short i = 0; i < count; ++i) {
            RECT r;
            GetFieldRect(data, i, &client, &r);
            EXPECT_EQ(r.left, c.spans[i].first) << "field " << i << " of " << count;
            EXPECT_EQ(r.right, c.spans[i].second) << "field " << i << " of " << count;
            EXPECT_EQ(r.top, 3);
            EXPECT_EQ(r.bottom, 23);
        }
        // out may be the client rectangle itself.
        RECT same = client;
        GetFieldRect(data, 0, &same, &same);
        EXPECT_EQ(same.left, c.spans[0].first);
        EXPECT_EQ(same.right, c.spans[0].second);
    }
}

// ---------------------------------------------------------------------------
// Font, height and placement
// ---------------------------------------------------------------------------

TEST_F(BarTest, HeightComesFromTheFontAtEveryResolution)
{
    for (int dpi : {96, 120}) {
        SCOPED_TRACE(dpi);
        write_platform_ini("[Display]\nDPI=" + std::to_string(dpi) + "\n");
        winplat::test::reset_user();
        winplat_set_message_convention(WINPLAT_MESSAGES_16);
        ASSERT_EQ(RegisterStatusBarClass(GetModuleHandle(nullptr)), 0);
        ASSERT_TRUE(register_parent_class());
        parent = make_parent(500, 200);
        ASSERT_EQ(create_bar({0, 195}), 0);

        const int expected_height = dpi == 96 ? -13 : -17;
        HFONT font = CreateFontA(expected_height, 0, 0, 0, FW_BOLD, 0, 0, 0, ANSI_CHARSET, 0, 0, 0,
                                 VARIABLE_PITCH | FF_SWISS, "Helv");
        HDC screen = GetDC(nullptr);
        HGDIOBJ old = SelectObject(screen, font);
        TEXTMETRICA tm{};
        GetTextMetricsA(screen, &tm);
        SelectObject(screen, old);
        ReleaseDC(nullptr, screen);
        DeleteObject(font);
        const LONG height = tm.tmHeight + tm.tmExternalLeading + 10;
        EXPECT_EQ(GetStatusBarHeight(), height);

        LOGFONTA lf{};
        {
            BarData d(bar());
            EXPECT_EQ(d->barHeight, height);
            ASSERT_EQ(GetObjectA(handle_from_word<HFONT>(d->barFont), sizeof lf, &lf), static_cast<int>(sizeof lf));
        }
        EXPECT_EQ(lf.lfHeight, expected_height);
        EXPECT_EQ(lf.lfWeight, FW_BOLD);
        EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);
        EXPECT_STREQ(lf.lfFaceName, "Helv");

        // The bar lies along the bottom of the client area at its full width.
        RECT r;
        GetWindowRect(bar(), &r);
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        EXPECT_EQ(r.left, 0);
        EXPECT_EQ(r.right, 500);
        EXPECT_EQ(r.top, 200 - height);
        EXPECT_EQ(r.bottom, 200);
        EXPECT_EQ(GetWindowLongA(bar(), GWL_STYLE) & (WS_CHILD | WS_VISIBLE), WS_CHILD | WS_VISIBLE);
        EXPECT_EQ(GetDlgCtrlID(bar()), STATUSBAR_ID);
        DestroyWindow(parent);
    }
}

TEST_F(BarTest, ClassAsRegistered)
{
    WNDCLASSA wc{};
    ASSERT_TRUE(GetClassInfoA(GetModuleHandle(nullptr), "StatusBarCls", &wc));
    EXPECT_EQ(wc.style, static_cast<UINT>(CS_HREDRAW));
    EXPECT_EQ(wc.cbWndExtra, 2);
    EXPECT_EQ(wc.cbClsExtra, 0);
    EXPECT_EQ(wc.hIcon, nullptr);
    EXPECT_EQ(wc.hCursor, LoadCursorA(nullptr, IDC_ARROW));
    LOGBRUSH lb{};
    ASSERT_TRUE(GetObjectA(wc.hbrBackground, sizeof lb, &lb));
    EXPECT_EQ(lb.lbColor, sys(COLOR_BTNFACE));
    EXPECT_EQ(appInstance, GetModuleHandle(nullptr));
    // Once per program: a second registration fails.
    EXPECT_EQ(RegisterStatusBarClass(GetModuleHandle(nullptr)), 1);
}

// ---------------------------------------------------------------------------
// Creation and destruction
// ---------------------------------------------------------------------------

TEST_F(BarTest, CreationFailuresLeaveNoBarAndNoHook)
{
    const LONG_PTR before = GetWindowLongPtrA(parent, GWLP_WNDPROC);

    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(create_bar({0, 195}), 11);
    winplat::test::fail_nth_allocation(0);
    EXPECT_EQ(bar(), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), before);

    // Without the class the window cannot be created.
    ASSERT_TRUE(UnregisterClassA("StatusBarCls", GetModuleHandle(nullptr)));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(create_bar({0, 195}), 16);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Status Bar create fail\n");
    EXPECT_EQ(GetDlgItem(parent, STATUSBAR_ID), nullptr);
    EXPECT_EQ(GetWindowLongPtrA(parent, GWLP_WNDPROC), before);
}

TEST_F(BarTest, OneBarPerProgram)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    HWND second = make_parent(300, 200);
    std::vector<short> widths{0};
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(CreateStatusBar(second, 1, widths.data()), 16);
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(GetDlgItem(second, STATUSBAR_ID), nullptr);
    // The first parent is hooked once: its messages still reach its own procedure.
    rec.flush();
    SendMessage(parent, WM_USER + 1, 7, 8);
    EXPECT_EQ(rec.count(WM_USER + 1), 1);

    // Once the first parent is gone, the next one may have a bar.
    DestroyWindow(parent);
    EXPECT_EQ(CreateStatusBar(second, 1, widths.data()), 0);
}

TEST_F(BarTest, DestroyingTheBarFreesItsFontAndBlock)
{
    ASSERT_EQ(create_bar({0, 195}), 0);
    HGLOBAL block = handle_from_word<HGLOBAL>(GetWindowWord(bar(), 0));
    HFONT font;
    {
        BarData d(bar());
        font = handle_from_word<HFONT>(d->barFont);
    }
    EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
    EXPECT_EQ(GlobalFlags(block) & GMEM_LOCKCOUNT, 0u);  // locked only while an operation works
    DestroyWindow(parent);
    EXPECT_EQ(GetObjectType(font), 0u);
    EXPECT_EQ(GlobalFlags(block), static_cast<UINT>(GMEM_INVALID_HANDLE));
}

// ---------------------------------------------------------------------------
// Pixels
// ---------------------------------------------------------------------------

class BarPixelsTest : public BarTest {
protected:
    void SetUp() override
    {
        BarTest::SetUp();
        ASSERT_EQ(create_bar({0, 195}), 0);
        UpdateWindow(parent);
        height = GetStatusBarHeight();
    }
    LONG height = 0;
};

TEST_F(BarPixelsTest, EtchedTopLineAndSunkenFrames)
{
    const COLORREF shadow = sys(COLOR_BTNSHADOW), light = sys(COLOR_BTNHIGHLIGHT), face = sys(COLOR_BTNFACE);
    ClientPixels p = capture_client(bar());
    ASSERT_EQ(p.width, 600);
    ASSERT_EQ(p.height, height);
    const LONG bottom = height - 3;

    EXPECT_EQ(p.count(RECT{0, 0, 600, 1}, shadow), 600);
    EXPECT_EQ(p.count(RECT{0, 1, 600, 2}, light), 600);

    // Field 0 from x 3 to 399, field 1 from 402 to 597: shadow on the left and
    // top lines, highlight on the bottom and right lines.
    for (auto [left, right] : {std::pair<LONG, LONG>{3, 399}, {402, 597}}) {
        SCOPED_TRACE(left);
        EXPECT_EQ(p.count(RECT{left, 3, right + 1, 4}, shadow), right - left + 1);
        EXPECT_EQ(p.count(RECT{left, 3, left + 1, bottom + 1}, shadow), bottom - 3 + 1);
        EXPECT_EQ(p.count(RECT{left + 1, bottom, right + 1, bottom + 1}, light), right - left);
        EXPECT_EQ(p.count(RECT{right, 4, right + 1, bottom + 1}, light), bottom - 4 + 1);
        // Inside an empty frame only the face colour.
        RECT inside{left + 1, 4, right, bottom};
        EXPECT_EQ(p.count(inside, face), (inside.right - inside.left) * (inside.bottom - inside.top));
    }
    // Between the frames and around them: the face colour.
    EXPECT_EQ(p.count(RECT{400, 2, 402, height}, face), 2 * (height - 2));
    EXPECT_EQ(p.count(RECT{0, 2, 3, height}, face), 3 * (height - 2));
    EXPECT_EQ(p.count(RECT{598, 2, 600, height}, face), 2 * (height - 2));
    EXPECT_EQ(p.count(RECT{0, bottom + 1, 600, height}, face), 600 * (height - bottom - 1));
}

TEST_F(BarPixelsTest, TextIsDrawnAtOnceAndClippedToItsField)
{
    const COLORREF ink = sys(COLOR_BTNTEXT);
    ASSERT_EQ(SetStatusText(parent, "Scanning C:\\WINDOWS", 0), 0);
    ASSERT_EQ(SetStatusText(parent, std::string(120, 'W').c_str(), 1), 0);
    // No paint has run: the text was drawn through the bar's own context.
    ClientPixels p = capture_client(bar());
    RECT t0 = text_rect(0), t1 = text_rect(1);
    EXPECT_EQ(t1.left, 407);
    EXPECT_EQ(t1.right, 592);
    EXPECT_GT(p.count(t0, ink), 20);
    EXPECT_GT(p.count(t1, ink), 200);
    // Nothing of the long text outside its rectangle, nor anywhere else.
    int all = p.count(RECT{0, 0, 600, height}, ink);
    EXPECT_EQ(all, p.count(t0, ink) + p.count(t1, ink));

    // A repaint shows the stored texts again.
    InvalidateRect(bar(), nullptr, TRUE);
    UpdateWindow(parent);
    ClientPixels again = capture_client(bar());
    EXPECT_EQ(again.pixels, p.pixels);

    // A shorter text erases the longer one inside the frame.
    ASSERT_EQ(SetStatusText(parent, "", 1), 0);
    EXPECT_EQ(capture_client(bar()).count(RECT{403, 4, 597, height - 3}, ink), 0);
}

// A window with a two-field bar as a user sees it. With STATUSBAR_SCREENSHOT set
// to a file path, the PNG is also written there.
TEST_F(BarPixelsTest, ScreenshotOfAWindowWithTheBar)
{
    ASSERT_EQ(SetStatusText(parent, "Scanning C:\\WINDOWS\\SYSTEM", 0), 0);
    ASSERT_EQ(SetStatusTextNumber(parent, "Files: ", 1234, 1), 0);
    std::string png = save_screenshot(home, "bar.png", parent);
    ASSERT_FALSE(png.empty());
    int w = 0, h = 0;
    ASSERT_TRUE(png_size(png, &w, &h));
    EXPECT_EQ(w, 600);
    if (const char* keep = std::getenv("STATUSBAR_SCREENSHOT")) {
        EXPECT_TRUE(winplat::test::save_window_png(parent, keep));
    }
}

}  // namespace
}  // namespace statusbar_testing
