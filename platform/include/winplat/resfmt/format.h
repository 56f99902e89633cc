// The resource format: what winplat-rc writes for a program's resource script and
// the kernel reads back for LoadMenu, DialogBox, LoadString, LoadIcon and
// LoadAccelerators. This header holds the layouts' constants and the plain
// structs of their parsed form; parse.h reads the layouts, encode.h writes them.
//
// A resource set is one constant byte array, handed to the kernel's
// register_resources() by a static object of the generated source. All numbers
// are little-endian.
//
//   offset  size  field
//   0       4     magic "WPRS"
//   4       2     format version (1)
//   6       2     number of directory entries n
//   8       4     size of the whole set in bytes
//   12      16*n  directory entries:
//                   0  4  type: an ordinal (1..0xFFFF), or kNameFlag | offset of a
//                         NUL-terminated name inside the set
//                   4  4  name: likewise
//                   8  4  offset of the resource's data inside the set
//                   12 4  size of the data
//   then the names and the data, in any order.
//
// The data of each resource has the 16-bit Windows layout of its type (ANSI
// strings throughout):
//   RT_MENU         a MENUITEMTEMPLATEHEADER (version 0, offset 0), then items:
//                   WORD flags, WORD id (not for MF_POPUP), ASCIIZ text; a popup's
//                   items follow it; MF_END marks the last item of each level.
//                   MENUITEM SEPARATOR is flags 0, id 0, empty text.
//   RT_ACCELERATOR  5-byte entries: BYTE flags, WORD key, WORD command; the last
//                   entry has 0x80 in its flags.
//   RT_DIALOG       DWORD style, BYTE control count, WORD x, y, cx, cy; menu name
//                   (ASCIIZ, or 0xFF and a WORD ordinal), class name (ASCIIZ),
//                   caption (ASCIIZ); with DS_SETFONT a WORD point size and the
//                   ASCIIZ face name. Each control: WORD x, y, cx, cy, WORD id,
//                   DWORD style, class (one byte 0x80..0x85 for the predefined
//                   classes, else ASCIIZ), text (ASCIIZ, or 0xFF and a WORD
//                   ordinal), BYTE count of creation data and the data.
//   RT_STRING       block (id >> 4) + 1 holds strings id & ~15 .. id | 15, each a
//                   length byte and that many characters (no NUL).
//   RT_GROUP_ICON   WORD 0, WORD 1, WORD count, then 14-byte entries: BYTE width,
//                   height, colour count, reserved, WORD planes, WORD bit count,
//                   DWORD image size, WORD ordinal of the RT_ICON image.
//   RT_ICON         an icon image as in an .ico file: BITMAPINFOHEADER (height
//                   doubled), colour table, XOR bits, AND mask, rows bottom-up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace winplat::resfmt {

// ---------------------------------------------------------------------------
// The set format
// ---------------------------------------------------------------------------

constexpr char kResourceSetMagic[4] = {'W', 'P', 'R', 'S'};
constexpr uint16_t kResourceSetVersion = 1;
constexpr size_t kResourceSetHeaderSize = 12;
constexpr size_t kResourceEntrySize = 16;
constexpr uint32_t kNameFlag = 0x80000000u;

// Resource type ordinals.
constexpr uint16_t kTypeIcon = 3;
constexpr uint16_t kTypeMenu = 4;
constexpr uint16_t kTypeDialog = 5;
constexpr uint16_t kTypeString = 6;
constexpr uint16_t kTypeAccelerator = 9;
constexpr uint16_t kTypeGroupIcon = 14;

// Menu item flags as the template stores them (the MF_ values).
constexpr uint16_t kMenuGrayed = 0x0001;
constexpr uint16_t kMenuInactive = 0x0002;
constexpr uint16_t kMenuChecked = 0x0008;
constexpr uint16_t kMenuPopup = 0x0010;
constexpr uint16_t kMenuBarBreak = 0x0020;
constexpr uint16_t kMenuBreak = 0x0040;
constexpr uint16_t kMenuEnd = 0x0080;
constexpr uint16_t kMenuSeparator = 0x0800;
constexpr uint16_t kMenuHelp = 0x4000;

// What the layouts can hold: how deep popups nest below the menu bar, how many
// controls a dialog has (a BYTE count), how long a string of a block is (a BYTE
// length).
constexpr int kMaxMenuDepth = 16;
constexpr size_t kMaxControls = 255;
constexpr size_t kMaxStringLength = 255;

// Accelerator flags (FVIRTKEY ...), and the end mark of the table.
constexpr uint8_t kAccelVirtKey = 0x01;
constexpr uint8_t kAccelNoInvert = 0x02;
constexpr uint8_t kAccelShift = 0x04;
constexpr uint8_t kAccelControl = 0x08;
constexpr uint8_t kAccelAlt = 0x10;
constexpr uint8_t kAccelEnd = 0x80;

// Dialog template bits and the predefined control classes.
constexpr uint32_t kDialogSetFont = 0x00000040;  // DS_SETFONT
constexpr uint8_t kClassButton = 0x80;
constexpr uint8_t kClassEdit = 0x81;
constexpr uint8_t kClassStatic = 0x82;
constexpr uint8_t kClassListBox = 0x83;
constexpr uint8_t kClassScrollBar = 0x84;
constexpr uint8_t kClassComboBox = 0x85;

// Icon images: the bitmap header's size and the largest side shown.
constexpr size_t kBitmapHeaderSize = 40;
constexpr int kMaxIconSide = 256;

// The class name of a predefined class code ("BUTTON" ...), or nullptr.
const char* predefined_class_name(uint8_t code);
// The code of a predefined class name, without regard to case; 0 when none.
uint8_t predefined_class_code(const std::string& name);

// ---------------------------------------------------------------------------
// The parsed form
// ---------------------------------------------------------------------------

// A resource's name or type, or a name inside a template (a dialog's menu, a
// control's text): a 16-bit ordinal or a string.
struct ResourceName {
    bool is_ordinal = false;
    uint16_t ordinal = 0;
    std::string name;

    static ResourceName of(uint16_t ordinal) { return {true, ordinal, {}}; }
    static ResourceName of(std::string name) { return {false, 0, std::move(name)}; }
    bool empty() const { return !is_ordinal && name.empty(); }
};

// Whether two names are the same: equal ordinals, or names equal without regard
// to the case of ASCII letters.
bool same_name(const ResourceName& a, const ResourceName& b);

struct MenuItem {
    std::string text;                // as written, with its '&' and '\t'
    uint16_t id = 0;                 // command; 0 for popups and separators
    uint16_t flags = 0;              // kMenu* bits, MF_END removed; separators get kMenuSeparator
    std::vector<MenuItem> children;  // the items of a popup

    bool is_popup() const { return (flags & kMenuPopup) != 0; }
    bool is_separator() const { return (flags & kMenuSeparator) != 0; }
};

struct MenuTemplate {
    std::vector<MenuItem> items;  // the menu bar's items (or the popup's, for a popup menu)
};

struct Accelerator {
    uint8_t flags = 0;     // kAccel* bits without kAccelEnd
    uint16_t key = 0;      // virtual key with kAccelVirtKey, else the character
    uint16_t command = 0;  // the WM_COMMAND id
};

struct DialogControl {
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    uint16_t id = 0;                       // -1 arrives as 0xFFFF
    uint32_t style = 0;
    uint8_t class_code = 0;                // kClass*, or 0 for a class given by name
    std::string class_name;                // "BUTTON", "STATIC" ... or the name given
    ResourceName text;                     // the text, or an icon's name or ordinal
    std::vector<uint8_t> creation_data;
};

struct DialogTemplate {
    uint32_t style = 0;
    int16_t x = 0, y = 0, cx = 0, cy = 0;  // dialog units
    ResourceName menu;                     // empty when the dialog has no menu
    std::string class_name;                // empty for the standard dialog class
    std::string caption;
    bool has_font = false;                 // DS_SETFONT
    uint16_t point_size = 0;
    std::string face;
    std::vector<DialogControl> controls;
};

struct IconGroupEntry {
    int width = 0, height = 0;  // pixels (a stored 0 means 256)
    int color_count = 0;
    int planes = 0;
    int bit_count = 0;
    uint32_t image_size = 0;
    uint16_t image_ordinal = 0;  // RT_ICON resource that holds the image
};

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down, width * height of them
};

// One entry of a resource set's directory, pointing into the set's bytes.
struct ResourceEntry {
    ResourceName type;
    ResourceName name;
    const uint8_t* data = nullptr;
    size_t size = 0;
};

}  // namespace winplat::resfmt
