// Fixtures of the dialog, control and message box tests: resource sets made
// by hand (dialog templates and icons in the layout winplat-rc writes),
// registered for one test, and a main window to own the dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>

#include "kernel/resources.h"
#include "tests/resource_bytes.h"
#include "tests/window/message_recorder.h"
#include <winplat/test/user.h>

namespace winplat::testing {

struct ControlSpec {
    int x, y, cx, cy;
    uint16_t id;
    uint32_t style;  // WS_CHILD is added
    uint8_t class_code;  // kernel::kClass*; 0 with class_name
    std::string text;    // "#n" for an ordinal
    std::string class_name = {};
};

struct DialogSpec {
    uint32_t style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    int x = 10, y = 10, cx = 160, cy = 90;
    std::string caption = "Test";
    int point_size = 8;  // 0: no FONT statement
    std::string face = "Helv";
    std::vector<ControlSpec> controls;
};

// The 16-bit dialog template of a desc.
inline Bytes dialog_bytes(const DialogSpec& d)
{
    Bytes b;
    put32(b, d.style | (d.point_size ? DS_SETFONT : 0));
    b.push_back(static_cast<uint8_t>(d.controls.size()));
    for (int v : {d.x, d.y, d.cx, d.cy})
        put16(b, static_cast<uint16_t>(v));
    put_str(b, "");
    put_str(b, "");
    put_str(b, d.caption);
    if (d.point_size) {
        put16(b, static_cast<uint16_t>(d.point_size));
        put_str(b, d.face);
    }
    for (const ControlSpec& c : d.controls) {
        for (int v : {c.x, c.y, c.cx, c.cy})
            put16(b, static_cast<uint16_t>(v));
        put16(b, c.id);
        put32(b, c.style | WS_CHILD);
        if (c.class_code)
            b.push_back(c.class_code);
        else
            put_str(b, c.class_name);
        if (!c.text.empty() && c.text[0] == '#') {
            b.push_back(0xFF);
            put16(b, static_cast<uint16_t>(std::stoul(c.text.substr(1))));
        } else {
            put_str(b, c.text);
        }
        b.push_back(0);
    }
    return b;
}

// A 32 x 32 icon of 32-bit pixels, fill inside a transparent one-pixel border.
inline Bytes icon_image_bytes(uint32_t fill)
{
    Bytes b;
    put32(b, 40);
    put32(b, 32);
    put32(b, 64);
    put16(b, 1);
    put16(b, 32);
    for (int i = 0; i < 6; ++i)
        put32(b, 0);
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col) {
            bool border = row == 0 || col == 0 || row == 31 || col == 31;
            put32(b, border ? 0 : (0xFF000000u | fill));
        }
    for (int row = 0; row < 32; ++row)
        put32(b, (row == 0 || row == 31) ? 0xFFFFFFFFu : 0x01000080u);  // bytes 80 00 00 01: first and last pixel
    return b;
}

inline Bytes icon_group_bytes(uint16_t image_ordinal, size_t image_size)
{
    Bytes b;
    put16(b, 0);
    put16(b, 1);
    put16(b, 1);
    b.push_back(32);
    b.push_back(32);
    b.push_back(0);
    b.push_back(0);
    put16(b, 1);
    put16(b, 32);
    put32(b, static_cast<uint32_t>(image_size));
    put16(b, image_ordinal);
    return b;
}

using ResourceSpec = ResourceEntry;

// The user-layer fixture with a resource set of its own and a visible main window.
class DialogTest : public UserTest {
protected:
    void use_resources(std::vector<ResourceSpec> entries)
    {
        drop_resources();
        bytes_ = resource_set(entries);
        registered_ = kernel::register_resources(bytes_.data(), bytes_.size());
        ASSERT_TRUE(registered_);
    }
    void drop_resources()
    {
        if (registered_)
            kernel::unregister_resources(bytes_.data());
        registered_ = false;
    }
    HWND make_main()
    {
        register_recording_class("DlgTestMain");
        HWND w = CreateWindowExA(0, "DlgTestMain", "Main", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400, nullptr,
                                 nullptr, nullptr, nullptr);
        SetActiveWindow(w);
        return w;
    }
    void TearDown() override
    {
        winplat::test::set_idle_hook({});
        drop_resources();
        UserTest::TearDown();
    }

private:
    Bytes bytes_;
    bool registered_ = false;
};

}  // namespace winplat::testing
