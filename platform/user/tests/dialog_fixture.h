// Fixtures of the dialog, control and message box tests: resource sets made
// with the resource format's encoder (dialog templates and icons, as winplat-rc
// writes them), registered for one test, and a main window to own the dialogs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <windows.h>
#include <winplat/resfmt/encode.h>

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
    resfmt::DialogTemplate t;
    t.style = d.style | (d.point_size ? DS_SETFONT : 0);
    t.x = static_cast<int16_t>(d.x);
    t.y = static_cast<int16_t>(d.y);
    t.cx = static_cast<int16_t>(d.cx);
    t.cy = static_cast<int16_t>(d.cy);
    t.caption = d.caption;
    t.point_size = static_cast<uint16_t>(d.point_size);
    t.face = d.face;
    for (const ControlSpec& c : d.controls) {
        resfmt::DialogControl k;
        k.x = static_cast<int16_t>(c.x);
        k.y = static_cast<int16_t>(c.y);
        k.cx = static_cast<int16_t>(c.cx);
        k.cy = static_cast<int16_t>(c.cy);
        k.id = c.id;
        k.style = c.style | WS_CHILD;
        k.class_code = c.class_code;
        k.class_name = c.class_name;
        k.text = !c.text.empty() && c.text[0] == '#'
                     ? resfmt::ResourceName::of(static_cast<uint16_t>(std::stoul(c.text.substr(1))))
                     : resfmt::ResourceName::of(c.text);
        t.controls.push_back(std::move(k));
    }
    return resfmt::encode_dialog(t);
}

// A 32 x 32 icon of 32-bit pixels, fill inside a transparent one-pixel border.
inline Bytes icon_image_bytes(uint32_t fill)
{
    resfmt::IconBitmap image;
    image.width = image.height = 32;
    for (int row = 0; row < 32; ++row)
        for (int col = 0; col < 32; ++col) {
            bool border = row == 0 || col == 0 || row == 31 || col == 31;
            image.values.push_back(border ? 0 : (0xFF000000u | fill));
            image.transparent.push_back(border);
        }
    return resfmt::encode_icon_image(image);
}

inline Bytes icon_group_bytes(uint16_t image_ordinal, size_t image_size)
{
    return resfmt::encode_icon_group({resfmt::IconGroupEntry{32, 32, 0, 1, 32, static_cast<uint32_t>(image_size),
                                                             image_ordinal}});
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
