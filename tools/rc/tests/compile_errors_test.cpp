// Faulty scripts: compilation stops with "file:line: what is wrong".
#include "ico.h"
#include "rc_fixture.h"

namespace winplat::rc::testing {
namespace {

// One row of the table below. The script text is compiled as main.rc, and the row holds only if
// compilation fails with an error that begins with the expected file and line and contains the
// expected message.
struct FaultyScript {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores, as GoogleTest demands.
    const char* name;
    const char* script;
    const char* file;  // where the error is: "main.rc" or another file written beside it
    int line;
    // A fragment that may stand anywhere in the error, so a row can stop before text it does not
    // want to fix, as after "(first defined at ".
    const char* message;
};

const char kHeaderWithOpenIf[] = "#define A 1\n#if A\n#define B 2\n";

const FaultyScript kFaultyScripts[] = {
    // Unknown statements, at the top, in a menu, in a dialog, in a dialog's header.
    {"unknown_statement", "\n// nothing yet\nFrobnicate 1, 2\n", "main.rc", 3, "unknown statement 'Frobnicate'"},
    {"unknown_type", "Main MENUX\nBEGIN\nEND\n", "main.rc", 1, "unknown statement 'Main MENUX'"},
    {"unknown_punct", "\n, 1\n", "main.rc", 2, "unknown statement ','"},
    {"unknown_menu_item", "M MENU\nBEGIN\n  MENUITEM \"a\", 1\n  ITEM \"b\", 2\nEND\n", "main.rc", 4,
     "unknown statement 'ITEM' in a menu"},
    {"unknown_menu_option", "M MENU\nBEGIN\n  MENUITEM \"a\", 1, CHECKED, BOLD\nEND\n", "main.rc", 3,
     "unknown menu item option 'BOLD'"},
    {"unknown_control", "D DIALOG 0, 0, 10, 10\nBEGIN\n  SLIDER \"a\", 1, 0, 0, 5, 5\nEND\n", "main.rc", 3,
     "unknown control statement 'SLIDER'"},
    {"unknown_dialog_option", "D DIALOG 0, 0, 10, 10\nTITLE \"x\"\nBEGIN\nEND\n", "main.rc", 2,
     "unknown statement 'TITLE' in a dialog header"},
    {"unsupported_type", "B BITMAP \"b.bmp\"\n", "main.rc", 1, "resource type BITMAP is not supported"},
    {"unknown_directive", "#include <windows.h>\n#frobnicate\n", "main.rc", 2, "unknown directive '#frobnicate'"},

    // Missing braces and ENDs.
    {"menu_without_begin", "M MENU\n  MENUITEM \"a\", 1\nEND\n", "main.rc", 2,
     "expected BEGIN or { to open the MENU, found 'MENUITEM'"},
    {"popup_without_begin", "M MENU\n{\n  POPUP \"&File\"\n    MENUITEM \"a\", 1\n}\n", "main.rc", 4,
     "expected BEGIN or { to open the POPUP"},
    {"menu_without_end", "M MENU\nBEGIN\n  MENUITEM \"a\", 1\n", "main.rc", 4,
     "missing END or } of the MENU opened at line 1"},
    {"popup_without_end", "M MENU\nBEGIN\n  POPUP \"x\"\n  BEGIN\n    MENUITEM \"a\", 1\nEND\n", "main.rc", 7,
     "missing END or } of the MENU opened at line 1"},
    {"dialog_without_begin", "D DIALOG 0, 0, 10, 10\nCAPTION \"x\"\n  LTEXT \"a\", 1, 0, 0, 5, 5\nEND\n", "main.rc",
     3, "expected BEGIN or { before the dialog's controls"},
    {"dialog_without_end", "D DIALOG 0, 0, 10, 10\n{\n  LTEXT \"a\", 1, 0, 0, 5, 5\n", "main.rc", 4,
     "missing END or } of the DIALOG opened at line 1"},
    {"strings_without_end", "STRINGTABLE\nBEGIN\n  1, \"a\"\n", "main.rc", 4,
     "missing END or } of the STRINGTABLE opened at line 1"},
    {"accelerators_without_begin", "A ACCELERATORS\n  \"a\", 1\n", "main.rc", 2,
     "expected BEGIN or { to open the ACCELERATORS"},
    {"missing_comma", "D DIALOG 0, 0, 10, 10\n{\n  LTEXT \"a\", 1, 0 0, 5, 5\n}\n", "main.rc", 3,
     "expected ',' after the control's x, found '0'"},

    // Undefined constants.
    {"undefined_command", "#include <windows.h>\nM MENU\n{\n  MENUITEM \"a\", IDM_NOPE\n}\n", "main.rc", 4,
     "undefined constant 'IDM_NOPE'"},
    {"undefined_style", "#include <windows.h>\nD DIALOG 0, 0, 10, 10\n{\n  LTEXT \"a\", 1, 0, 0, 5, 5, SS_LEFT | WS_NOPE\n}\n",
     "main.rc", 4, "undefined constant 'WS_NOPE'"},
    {"constant_without_windows_h", "D DIALOG 0, 0, 10, 10\nSTYLE WS_POPUP\n{\n}\n", "main.rc", 2,
     "undefined constant 'WS_POPUP'"},
    {"undefined_string_id", "STRINGTABLE\n{\n  IDS_NOPE, \"a\"\n}\n", "main.rc", 3, "undefined constant 'IDS_NOPE'"},

    // Duplicate names, which match without regard to case.
    {"duplicate_menu", "Main MENU { MENUITEM \"a\", 1 }\n\nMAIN MENU { MENUITEM \"b\", 2 }\n", "main.rc", 3,
     "duplicate MENU resource 'MAIN' (first defined at "},
    {"duplicate_dialog_number", "5 DIALOG 0, 0, 1, 1 {}\n5 DIALOG 0, 0, 1, 1 {}\n", "main.rc", 2,
     "duplicate DIALOG resource 5"},
    {"duplicate_string", "STRINGTABLE { 1, \"a\" }\nSTRINGTABLE\n{\n  1, \"b\"\n}\n", "main.rc", 4,
     "duplicate string id 1 (first defined at "},

    // Bad numbers and values.
    {"bad_number", "M MENU\n{\n  MENUITEM \"a\", 12abc\n}\n", "main.rc", 3, "bad number '12abc'"},
    {"bad_hex", "M MENU { MENUITEM \"a\", 0xZ1 }\n", "main.rc", 1, "bad number '0xZ1'"},
    {"number_too_big", "M MENU { MENUITEM \"a\", 0x100000000 }\n", "main.rc", 1, "bad number '0x100000000'"},
    {"id_too_big", "M MENU { MENUITEM \"a\", 70000 }\n", "main.rc", 1, "a command id 70000 does not fit in 16 bits"},
    {"coordinate_too_big", "D DIALOG 0, 0, 10, 10\n{\n  LTEXT \"a\", 1, 40000, 0, 5, 5\n}\n", "main.rc", 3,
     "the control's x 40000 does not fit in 16 bits"},
    {"resource_number_zero", "0 MENU { MENUITEM \"a\", 1 }\n", "main.rc", 1, "resource number 0 is not between"},
    {"division_by_zero", "M MENU { MENUITEM \"a\", 4 / 0 }\n", "main.rc", 1, "division by zero"},

    // Strings.
    {"unterminated_string", "M MENU\n{\n  MENUITEM \"abc, 1\n}\n", "main.rc", 3, "unterminated string"},
    {"string_expected", "D DIALOG 0, 0, 10, 10\nCAPTION Title\n{\n}\n", "main.rc", 2,
     "expected a quoted string for the caption, found 'Title'"},
    {"string_too_long",
     "STRINGTABLE\n{\n  1, \"0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789012345678901234567890123456789012345678901234567890123456789"
     "0123456789012345678901234567890123456789012345678901234567890123456789\"\n}\n",
     "main.rc", 3, "string 1 has 270 characters; at most 255 fit"},
    {"unclosed_comment", "M MENU { MENUITEM \"a\", 1 }\n/* no end\n\n", "main.rc", 2, "comment /* is never closed"},

    // Missing files.
    {"missing_include", "#include \"nope.h\"\n", "main.rc", 1, "cannot open include file 'nope.h'"},
    {"missing_system_include", "\n#include <nope.h>\n", "main.rc", 2, "cannot open include file 'nope.h'"},
    {"missing_icon", "\nI ICON \"nope.ico\"\n", "main.rc", 2, "cannot open icon file 'nope.ico'"},
    {"icon_not_an_icon", "I ICON \"junk.ico\"\n", "main.rc", 1, "icon file 'junk.ico': file is not an icon file"},
    {"icon_image_cut", "I ICON \"cut.ico\"\n", "main.rc", 1,
     "icon file 'cut.ico': image 0: icon mask bits at offset 120 runs past the end (limit 132)"},

    // Icon files that cannot be read: damaged copies of one good icon (158 bytes,
    // its image of 136 bytes at offset 22), written beside the script.
    {"icon_too_short", "I ICON \"short.ico\"\n", "main.rc", 1,
     "icon file 'short.ico': file is too short for an icon header (2 bytes)"},
    {"icon_without_images", "I ICON \"empty.ico\"\n", "main.rc", 1, "icon file 'empty.ico': icon file holds no images"},
    {"icon_directory_cut", "I ICON \"many.ico\"\n", "main.rc", 1,
     "icon file 'many.ico': icon directory of 255 images runs past the end of the file (158 bytes)"},
    {"icon_image_far_away", "I ICON \"far.ico\"\n", "main.rc", 1,
     "icon file 'far.ico': icon image 0 at offset 4294967280 with 136 bytes lies outside the file (158 bytes)"},
    {"icon_image_size_wraps", "I ICON \"huge.ico\"\n", "main.rc", 1,
     "icon file 'huge.ico': icon image 0 at offset 22 with 4294967295 bytes lies outside the file (158 bytes)"},
    {"icon_png", "I ICON \"png.ico\"\n", "main.rc", 1,
     "icon file 'png.ico': icon image 0 is a PNG image; only bitmap images are supported"},
    {"icon_small_header", "I ICON \"small.ico\"\n", "main.rc", 1, "icon file 'small.ico': icon image 0 has no bitmap header"},
    {"icon_16_bits", "I ICON \"bits.ico\"\n", "main.rc", 1, "icon file 'bits.ico': icon image 0 has 16 bits per pixel"},
    {"icon_compressed", "I ICON \"packed.ico\"\n", "main.rc", 1, "icon file 'packed.ico': icon image 0 is compressed"},
    {"icon_image_too_wide", "I ICON \"wide.ico\"\n", "main.rc", 1,
     "icon file 'wide.ico': image 0: icon image size 300 x 8 is not valid"},

    // Menus and accelerators that cannot be stored.
    {"empty_menu", "M MENU\nBEGIN\nEND\n", "main.rc", 1, "MENU 'M' has no items"},
    {"empty_popup", "M MENU\n{\n  POPUP \"x\" { }\n}\n", "main.rc", 3, "POPUP \"x\" has no items"},
    {"accelerator_two_chars", "A ACCELERATORS\n{\n  \"ab\", 1\n}\n", "main.rc", 3,
     "accelerator key \"ab\" is not one character or ^ and a letter"},
    {"accelerator_control_virtkey", "A ACCELERATORS { \"^C\", 1, VIRTKEY }\n", "main.rc", 1,
     "control character \"^C\" cannot be a VIRTKEY"},
    {"accelerator_both_kinds", "A ACCELERATORS { 65, 1, VIRTKEY, ASCII }\n", "main.rc", 1,
     "accelerator is both VIRTKEY and ASCII"},
    {"accelerator_unknown_option", "A ACCELERATORS { 65, 1, VIRTKEY, META }\n", "main.rc", 1,
     "unknown accelerator option 'META'"},

    // Preprocessor faults, reported where they are, in a header too.
    {"error_directive", "\n#error stop here\n", "main.rc", 2, "#error stop here"},
    {"if_without_endif_in_header", "#include \"open.h\"\n", "open.h", 2, "#if without #endif"},
    {"endif_without_if", "#define A\n#endif\n", "main.rc", 2, "#endif without #if"},
    {"else_after_else", "#ifdef A\n#else\n#else\n#endif\n", "main.rc", 3, "#else after #else"},
    {"bad_if_expression", "#if 1 +\n#endif\n", "main.rc", 1, "bad #if expression"},
    {"macro_wrong_arguments", "#define F(a, b) a\nM MENU { MENUITEM \"a\", F(1) }\n", "main.rc", 2,
     "macro 'F' takes 2 arguments, not 1"},
};

// A good icon file: one 4 x 4 image of 16 colours.
std::vector<uint8_t> good_icon()
{
    std::vector<uint8_t> file;
    std::string error;
    // Sixteen opaque black pixels, stored with 4 bits each. EXPECT is used because ASSERT cannot
    // stand in a function that returns a value.
    EXPECT_TRUE(write_ico({ArgbImage{4, 4, std::vector<uint32_t>(16, 0xFF000000)}}, 4, &file, &error)) << error;
    // 6 (header) + 16 (directory entry) + 40 (bitmap header) + 64 (palette) + 16 (pixels) + 16
    // (mask) = 158. The offsets in write_icons and the sizes quoted in the expected messages rest
    // on this layout, so a change to the writer's output must be carried over to both.
    EXPECT_EQ(file.size(), 158u);
    return file;
}

// The good icon file with bytes at an offset overwritten.
std::string damaged_icon(size_t at, const std::vector<uint8_t>& bytes)
{
    // A fresh copy for each call, so one damage does not add to another.
    std::vector<uint8_t> file = good_icon();
    // Overwrites in place and does not grow the file: at plus the number of bytes must stay within
    // 158.
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<ptrdiff_t>(at));
    // Built from a range, not from a C string, because the icon holds zero bytes that would end
    // the text early.
    return std::string(file.begin(), file.end());
}

// The good icon file whose image lost the end of its mask (the directory
// agrees with the shorter size).
std::string cut_icon()
{
    std::vector<uint8_t> file = good_icon();
    // 158 bytes become 154, which takes the last of the mask's four rows.
    file.resize(file.size() - 4);
    // Byte 14 is the low byte of the image's size in the directory: 136 becomes 132, with no
    // borrow into the next byte. Without this the image would reach past the end of the file and
    // be refused for that, before its mask is looked at.
    file[6 + 8] = static_cast<uint8_t>(file[6 + 8] - 4);
    return std::string(file.begin(), file.end());
}

// Writes the icon files the scripts name beside them.
void write_icons(const winplat::testing::TempDir& dir)
{
    const size_t image = 22;  // where the image starts: behind the header and the one directory entry
    dir.write_file("junk.ico", "this is no icon");
    dir.write_file("cut.ico", cut_icon());
    // Two bytes, the length that the expected message quotes.
    dir.write_file("short.ico", "ab");
    // Bytes 4 and 5 of the header are the number of images, low byte first.
    dir.write_file("empty.ico", damaged_icon(4, {0, 0}));
    // 255 entries would need 6 + 255 * 16 = 4086 bytes, far more than the 158 there are.
    dir.write_file("many.ico", damaged_icon(4, {0xFF, 0}));
    // The entry's offset field becomes 0xFFFFFFF0 = 4294967280. Added to the size 136 in 32 bits
    // it would wrap to 120, which looks as if it were inside the file, so the range check has to
    // hold without wrapping.
    dir.write_file("far.ico", damaged_icon(6 + 12, {0xF0, 0xFF, 0xFF, 0xFF}));
    // The same trap through the size field: 22 + 4294967295 wraps to 21 in 32 bits.
    dir.write_file("huge.ico", damaged_icon(6 + 8, {0xFF, 0xFF, 0xFF, 0xFF}));
    // The start of the PNG signature, placed where a bitmap has the size of its header.
    dir.write_file("png.ico", damaged_icon(image, {0x89, 'P', 'N', 'G'}));
    // The bitmap header's own size field now says 12, less than the 40 bytes of the header an icon
    // image needs.
    dir.write_file("small.ico", damaged_icon(image, {12, 0, 0, 0}));
    // The bits per pixel, at byte 14 of the bitmap header.
    dir.write_file("bits.ico", damaged_icon(image + 14, {16, 0}));
    // The compression field, at byte 16 of the bitmap header; 0 means uncompressed.
    dir.write_file("packed.ico", damaged_icon(image + 16, {1, 0, 0, 0}));
    // Low byte first, 0x012C is 300. The message says 300 x 8 because an icon's bitmap header
    // counts the height twice, 4 rows of pixels and 4 of mask.
    dir.write_file("wide.ico", damaged_icon(image + 4, {0x2C, 0x01, 0, 0}));  // 300 pixels
}

class FaultyScriptTest : public ScriptTest, public ::testing::WithParamInterface<FaultyScript> {};

// Runs once for each row and checks the place and the reason separately, so a right message at a
// wrong line still fails.
TEST_P(FaultyScriptTest, StopsWithFileLineAndReason)
{
    const FaultyScript& c = GetParam();
    dir.write_file("open.h", kHeaderWithOpenIf);
    // Every icon is written for every row, so a row needs nothing but the file's name in its
    // script. The files must exist before the compilation starts.
    write_icons(dir);
    CompileResult r = compile(c.script);
    ASSERT_FALSE(r.ok);
    std::string where = dir / c.file;
    where += ":" + std::to_string(c.line) + ": ";
    // Searching backwards from position 0 can match at the very start only, which makes this a
    // test for a prefix.
    EXPECT_EQ(r.error.rfind(where, 0), 0u) << r.error;
    EXPECT_NE(r.error.find(c.message), std::string::npos) << r.error;
}

// The generator names each test after its row, so a failure shows unknown_punct and not an index
// that shifts when rows are added.
INSTANTIATE_TEST_SUITE_P(Scripts, FaultyScriptTest, ::testing::ValuesIn(kFaultyScripts),
                         [](const ::testing::TestParamInfo<FaultyScript>& info) { return info.param.name; });

// The script itself is absent, so there is no line to blame and only the reason is checked. No
// file is written here, which is why this stands outside the table.
TEST_F(ScriptTest, MissingScriptIsAnError)
{
    CompileResult r = compile_file(dir / "absent.rc");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("cannot open file"), std::string::npos) << r.error;
}

}  // namespace
}  // namespace winplat::rc::testing
