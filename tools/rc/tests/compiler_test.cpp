// What the compiler makes of correct scripts: constants and the preprocessor,
// strings, the styles each statement implies, accelerator keys.
#include "ico.h"
#include "rc_fixture.h"

namespace winplat::rc::testing {
namespace {

using resfmt::ResourceName;

// ---------------------------------------------------------------------------
// Constants: expressions, header defines, the platform's windows.h
// ---------------------------------------------------------------------------

const char kConstantsHeader[] =
    "#define HDR_HEX 0x00C0L\n"
    "#define HDR_CAST ((DWORD)0x80000000L)\n"
    "#define HDR_WORD ((WORD)-1)\n"
    "#define HDR_CONT (1 | \\\n    2 | \\\n    4)\n"
    "#define HDR_CHAIN HDR_HEX + 1\n"
    "#define TWICE(x) ((x) * 2)\n"
    "#define PAIR(a, b) ((a) | ((b) << 0))\n"
    "#define SELF SELF\n"
    "int ignored_declaration(int a, char* b);\n"
    "struct Ignored { int x; };\n"
    "#if defined(HDR_HEX) && HDR_HEX > 0x10\n"
    "#define HDR_IF 1\n"
    "#elif 1\n"
    "#define HDR_IF 2\n"
    "#else\n"
    "#define HDR_IF 3\n"
    "#endif\n"
    "#ifndef HDR_HEX\n"
    "#define HDR_NDEF 10\n"
    "#else\n"
    "#define HDR_NDEF 20\n"
    "#endif\n"
    "#if 0\n"
    "  garbage ' that \" never ends\n"
    "#define HDR_IF 99\n"
    "#endif\n"
    "#undef HDR_GONE\n";

// An expression as a script would write it, and the 32 bits it must come to.
struct ConstantCase {
    const char* expression;
    uint32_t value;
};

// Rows that differ from C or hinge on order: 010 is decimal 10, not octal 8. 7 - 2 - 1 is 4
// because subtraction groups from the left; from the right it would be 6. HDR_CHAIN * 2 expands to
// 0x00C0L + 1 * 2, so only the 1 is doubled. The cast in HDR_WORD cuts -1 to 16 bits. NOT clears
// bits gathered so far, so the WS_BORDER set just before it is gone again.
const ConstantCase kConstantCases[] = {
    {"0x10", 0x10},
    {"10 + 5 * 2", 20},
    {"(10 + 5) * 2", 30},
    {"7 - 2 - 1", 4},
    {"~0 & 0xFF", 0xFF},
    {"-1", 0xFFFFFFFF},
    {"0x80000000L | 1", 0x80000001},
    {"010", 10},
    {"17 % 5", 2},
    {"HDR_HEX", 0xC0},
    {"HDR_CAST", 0x80000000},
    {"HDR_WORD", 0xFFFF},
    {"HDR_CONT", 7},
    {"HDR_CHAIN * 2", 0xC0 + 2},  // a macro's body is not parenthesised, as in C
    {"TWICE(3) + 1", 7},
    {"TWICE(TWICE(2))", 8},
    {"PAIR(0x10, 1)", 0x11},
    {"HDR_IF", 1},
    {"HDR_NDEF", 20},
    {"RC_INVOKED", 1},
    // From the platform's own windows.h, and the standard constants it lacks.
    {"WS_CHILD | WS_VISIBLE", 0x50000000},
    {"WS_OVERLAPPEDWINDOW", 0x00CF0000},
    {"VK_F1", 0x70},
    {"IDI_APPLICATION", 32512},
    {"LBS_NOTIFY | LBS_MULTIPLESEL", 0x09},
    {"DS_MODALFRAME", 0x80},
    {"IDCANCEL", 2},
    {"WS_POPUP | WS_BORDER | NOT WS_BORDER", 0x80000000},
};

class ConstantTest : public ScriptTest, public ::testing::WithParamInterface<ConstantCase> {};

// The expression is put into a dialog's STYLE because that field keeps all 32 bits, while a
// command id is limited to 16. The dialog has no CAPTION or FONT, since those would add bits of
// their own to the value.
TEST_P(ConstantTest, EvaluatesAsWindowsWould)
{
    dir.write_file("constants.h", kConstantsHeader);
    // Both headers are included for every row, so each run also passes over the header's C
    // declarations and the unbalanced quotes inside its #if 0.
    CompileResult r = compile(std::string("#include <windows.h>\n#include \"constants.h\"\n"
                                          "D DIALOG 0, 0, 1, 1\nSTYLE ") +
                              GetParam().expression + "\nBEGIN\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(dialog_of(r, "D").style, GetParam().value) << GetParam().expression;
}

// These tests are numbered, not named, so the check above prints the expression to tell which row
// failed.
INSTANTIATE_TEST_SUITE_P(Expressions, ConstantTest, ::testing::ValuesIn(kConstantCases));

// A macro's own name is not expanded again inside its expansion, or SELF would go on without end.
// The name is therefore left over as a plain word, and the menu item reports it as an undefined
// constant.
TEST_F(ScriptTest, SelfReferringMacroStopsExpanding)
{
    dir.write_file("constants.h", kConstantsHeader);
    CompileResult r = compile("#include \"constants.h\"\nM MENU { MENUITEM \"a\", SELF }\n");
    ASSERT_FALSE(r.ok);
    EXPECT_NE(r.error.find("undefined constant 'SELF'"), std::string::npos) << r.error;
}

TEST_F(ScriptTest, HeadersFoundThroughScriptFolderIncludePathAndWithoutCase)
{
    // The script names this file with a backslash. In an #include that is a folder separator, not
    // the start of an escape.
    dir.write_file("sub/ids.h", "#define ID_FROM_SUB 42\n");
    // Differs from the script's "upper.h" in case, which matters on file systems that tell the two
    // apart.
    dir.write_file("Upper.H", "#define ID_FROM_UPPER 43\n");
    CompileResult r = compile("#include \"sub\\ids.h\"\n#include \"upper.h\"\n"
                              "M MENU { MENUITEM \"a\", ID_FROM_SUB\n MENUITEM \"b\", ID_FROM_UPPER }\n");
    ASSERT_TRUE(r.ok) << r.error;
    resfmt::MenuTemplate m = menu_of(r, "M");
    // ASSERT, because the lines below index into the items.
    ASSERT_EQ(m.items.size(), 2u);
    EXPECT_EQ(m.items[0].id, 42);
    EXPECT_EQ(m.items[1].id, 43);
    // The dependency must carry the path of the real file, with a forward slash, and not the
    // script's spelling, so that the build can find it.
    EXPECT_NE(std::find(r.dependencies.begin(), r.dependencies.end(), dir / "sub/ids.h"), r.dependencies.end());
}

TEST_F(ScriptTest, PragmaOnceHeaderIsReadOnce)
{
    // The first reading skips the #error, as ONCE_SEEN is not defined yet, and defines it at the
    // end. A second reading would run into the #error and fail the compilation.
    dir.write_file("once.h", "#pragma once\n#ifdef ONCE_SEEN\n#error read twice\n#endif\n#define ONCE_SEEN\n");
    CompileResult r = compile("#include \"once.h\"\n#include \"once.h\"\nM MENU { MENUITEM \"a\", 1 }\n");
    EXPECT_TRUE(r.ok) << r.error;
}

// ---------------------------------------------------------------------------
// Strings
// ---------------------------------------------------------------------------

struct StringCase {
    // The whole literal with its quotes and any L prefix, exactly as it stands in the script.
    const char* literal;
    const char* value;
};

// Raw strings, so that backslashes reach the script untouched. "\101" is octal 65, 'A'; "\x42" and
// "\x4a" are 'B' and 'J'. "\a" turns into a backspace character, not the bell of C. An unknown
// escape such as "\q" keeps its backslash, and a doubled quote gives one.
const StringCase kStringCases[] = {
    {R"("plain")", "plain"},
    {R"("say ""hi""")", "say \"hi\""},
    {R"("a\tb\nc")", "a\tb\nc"},
    {R"("back\\slash")", "back\\slash"},
    {R"("\101\x42\x4a")", "ABJ"},
    {R"("right\aaligned")", "right\baligned"},
    {R"("keep\q")", "keep\\q"},
    {R"(L"wide")", "wide"},
    {R"("")", ""},
};

class StringTest : public ScriptTest, public ::testing::WithParamInterface<StringCase> {};

TEST_P(StringTest, EscapesResolved)
{
    CompileResult r = compile(std::string("STRINGTABLE\nBEGIN\n  5, ") + GetParam().literal + "\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(string_of(r, 5), GetParam().value);
}

INSTANTIATE_TEST_SUITE_P(Literals, StringTest, ::testing::ValuesIn(kStringCases));

// String resources hold 16 ids each: 0 to 15 in the first block, 16 to 31 in the second. The ids
// here sit on both sides of that border, and 16 and 17 share a block although they come from
// different statements. The missing comma after 16 is intended, since it is optional there.
TEST_F(ScriptTest, StringTablesMergeIntoBlocksOfSixteen)
{
    CompileResult r = compile("STRINGTABLE { 15, \"fifteen\"\n 16 \"sixteen\" }\nSTRINGTABLE { 17, \"seventeen\" }\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(string_of(r, 15), "fifteen");
    EXPECT_EQ(string_of(r, 16), "sixteen");
    EXPECT_EQ(string_of(r, 17), "seventeen");
    // An id inside a stored block that no statement defined reads as empty.
    EXPECT_EQ(string_of(r, 18), "");
    size_t blocks = 0;
    for (const CompiledResource& c : r.resources)
        blocks += c.type.ordinal == resfmt::kTypeString;
    // 15 lies in one block, 16 and 17 in the next. One resource for each statement would also make
    // two, but the lookups above would then miss 16 or 17.
    EXPECT_EQ(blocks, 2u);
}

// ---------------------------------------------------------------------------
// Styles the statements imply
// ---------------------------------------------------------------------------

struct ControlCase {
    const char* statement;
    uint8_t class_code;  // 0: a class by name
    const char* class_name;
    // The complete style, implied bits included, not just what the statement spells out.
    uint32_t style;
};

// Every control starts from WS_CHILD | WS_VISIBLE, 0x50000000, and its statement adds more:
// WS_GROUP (0x20000) for texts, WS_TABSTOP (0x10000) for push buttons. The script's own style is
// then applied on top. For the second LISTBOX, 0x50800001 gains LBS_SORT (2) and WS_VSCROLL
// (0x200000) and loses WS_BORDER (0x800000), which gives 0x50200003. CONTROL adds no more than the
// common start, and finds standard classes without regard to case, quoted or not.
const ControlCase kControlCases[] = {
    {"LTEXT \"a\", 1, 1, 2, 3, 4", resfmt::kClassStatic, "STATIC", 0x50020000},
    {"CTEXT \"a\", 1, 1, 2, 3, 4", resfmt::kClassStatic, "STATIC", 0x50020001},
    {"RTEXT \"a\", 1, 1, 2, 3, 4", resfmt::kClassStatic, "STATIC", 0x50020002},
    {"LTEXT \"a\", 1, 1, 2, 3, 4, WS_BORDER", resfmt::kClassStatic, "STATIC", 0x50820000},
    {"LTEXT \"a\", 1, 1, 2, 3, 4, NOT WS_GROUP", resfmt::kClassStatic, "STATIC", 0x50000000},
    {"PUSHBUTTON \"a\", 1, 1, 2, 3, 4", resfmt::kClassButton, "BUTTON", 0x50010000},
    {"DEFPUSHBUTTON \"a\", 1, 1, 2, 3, 4", resfmt::kClassButton, "BUTTON", 0x50010001},
    {"PUSHBUTTON \"a\", 1, 1, 2, 3, 4, NOT WS_TABSTOP | WS_DISABLED", resfmt::kClassButton, "BUTTON", 0x58000000},
    {"CHECKBOX \"a\", 1, 1, 2, 3, 4", resfmt::kClassButton, "BUTTON", 0x50010002},
    {"GROUPBOX \"a\", 1, 1, 2, 3, 4", resfmt::kClassButton, "BUTTON", 0x50000007},
    {"EDITTEXT 1, 1, 2, 3, 4", resfmt::kClassEdit, "EDIT", 0x50810000},
    {"LISTBOX 1, 1, 2, 3, 4", resfmt::kClassListBox, "LISTBOX", 0x50800001},
    {"LISTBOX 1, 1, 2, 3, 4, LBS_SORT | WS_VSCROLL | NOT WS_BORDER", resfmt::kClassListBox, "LISTBOX", 0x50200003},
    {"ICON \"i\", 1, 1, 2", resfmt::kClassStatic, "STATIC", 0x50000003},
    {"ICON \"i\", 1, 1, 2, 3, 4, WS_BORDER", resfmt::kClassStatic, "STATIC", 0x50800003},
    {"CONTROL \"a\", 1, \"Button\", BS_CHECKBOX, 1, 2, 3, 4", resfmt::kClassButton, "BUTTON", 0x50000002},
    {"CONTROL \"a\", 1, listBOX, LBS_NOTIFY, 1, 2, 3, 4", resfmt::kClassListBox, "LISTBOX", 0x50000001},
    {"CONTROL \"a\", 1, \"STATIC\", SS_ICON | NOT WS_VISIBLE, 1, 2, 3, 4", resfmt::kClassStatic, "STATIC",
     0x40000003},
    {"CONTROL \"a\", 1, \"MyClass\", 0x10, 1, 2, 3, 4", 0, "MyClass", 0x50000010},
};

class ControlStyleTest : public ScriptTest, public ::testing::WithParamInterface<ControlCase> {};

// All rows use id 1, x 1 and y 2, so these can be checked for every statement, whatever the order
// of its operands. Width and height are left out because the short ICON form gives none.
TEST_P(ControlStyleTest, ClassAndStyle)
{
    const ControlCase& c = GetParam();
    CompileResult r = compile(std::string("#include <windows.h>\nD DIALOG 0, 0, 100, 100\nBEGIN\n  ") + c.statement +
                              "\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    resfmt::DialogTemplate d = dialog_of(r, "D");
    ASSERT_EQ(d.controls.size(), 1u);
    const resfmt::DialogControl& k = d.controls[0];
    EXPECT_EQ(k.class_code, c.class_code);
    EXPECT_EQ(k.class_name, c.class_name);
    EXPECT_EQ(k.style, c.style) << std::hex << k.style;
    EXPECT_EQ(k.id, 1);
    EXPECT_EQ(k.x, 1);
    EXPECT_EQ(k.y, 2);
}

INSTANTIATE_TEST_SUITE_P(Statements, ControlStyleTest, ::testing::ValuesIn(kControlCases));

struct DialogStyleCase {
    // Whole lines for the dialog's header, between DIALOG and BEGIN; empty means no options.
    const char* options;
    uint32_t style;
};

// The last row shows that the rules add up: STYLE gives 0x80 | 0x80000 in place of the default,
// CAPTION adds 0xC00000 and FONT adds 0x40, together 0x00C800C0. WS_POPUP is absent because it
// belonged to the default that was replaced.
const DialogStyleCase kDialogStyleCases[] = {
    {"", 0x80880000},                                         // WS_POPUP | WS_BORDER | WS_SYSMENU
    {"CAPTION \"c\"", 0x80C80000},                            // and WS_CAPTION
    {"FONT 8, \"Helv\"", 0x80880040},                         // and DS_SETFONT
    {"STYLE DS_MODALFRAME", 0x00000080},                      // STYLE replaces the default
    {"STYLE DS_MODALFRAME | WS_SYSMENU\nCAPTION \"c\"\nFONT 8, \"Helv\"", 0x00C800C0},
};

class DialogStyleTest : public ScriptTest, public ::testing::WithParamInterface<DialogStyleCase> {};

TEST_P(DialogStyleTest, ImpliedBits)
{
    CompileResult r =
        compile(std::string("#include <windows.h>\nD DIALOG 0, 0, 1, 1\n") + GetParam().options + "\nBEGIN\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(dialog_of(r, "D").style, GetParam().style) << std::hex << dialog_of(r, "D").style;
}

INSTANTIATE_TEST_SUITE_P(Options, DialogStyleTest, ::testing::ValuesIn(kDialogStyleCases));

// ---------------------------------------------------------------------------
// Accelerator keys
// ---------------------------------------------------------------------------

struct AcceleratorCase {
    // The key, the command 9 and the options, as one line of the table in the script.
    const char* entry;
    uint8_t flags;
    uint16_t key;
};

// A quoted letter keeps its case as a character, but becomes upper case as a VIRTKEY, because
// virtual key codes of letters are the capitals. "^c" is the control character 3, the letter's
// place in the alphabet, and "^Z" is 26. 0x1F is all five option bits together. In the last row
// the options stand without a comma between them.
const AcceleratorCase kAcceleratorCases[] = {
    {"\"a\", 9", 0, 'a'},
    {"\"a\", 9, ASCII", 0, 'a'},
    {"\"a\", 9, VIRTKEY", resfmt::kAccelVirtKey, 'A'},
    {"\"^c\", 9", 0, 3},
    {"\"^Z\", 9, ALT", resfmt::kAccelAlt, 26},
    {"65, 9", 0, 65},
    {"VK_F1, 9, VIRTKEY", resfmt::kAccelVirtKey, 0x70},
    {"VK_DELETE, 9, VIRTKEY, SHIFT, CONTROL, ALT, NOINVERT", 0x1F, 0x2E},
    {"VK_RETURN, 9, VIRTKEY CONTROL", resfmt::kAccelVirtKey | resfmt::kAccelControl, 0x0D},
};

class AcceleratorTest : public ScriptTest, public ::testing::WithParamInterface<AcceleratorCase> {};

TEST_P(AcceleratorTest, KeyAndFlags)
{
    CompileResult r =
        compile(std::string("#include <windows.h>\nA ACCELERATORS\nBEGIN\n  ") + GetParam().entry + "\nEND\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<resfmt::Accelerator> table = accelerators_of(r, "A");
    ASSERT_EQ(table.size(), 1u);
    // The one entry is also the last, which the Windows format marks with 0x80; the expected flags
    // hold the option bits alone.
    EXPECT_EQ(table[0].flags, GetParam().flags);
    EXPECT_EQ(table[0].key, GetParam().key);
    EXPECT_EQ(table[0].command, 9);
}

INSTANTIATE_TEST_SUITE_P(Entries, AcceleratorTest, ::testing::ValuesIn(kAcceleratorCases));

// ---------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------

TEST_F(ScriptTest, IconImagesGetTheirOwnOrdinalsAcrossIcons)
{
    // Two icon files, drawn here: two images and one.
    ArgbImage a{2, 2, {0xFF000000, 0xFFFFFFFF, 0, 0xFFFF0000}};
    // Two colours at most, so this image also fits the 4 bits per pixel of the second file.
    ArgbImage b{4, 1, {0xFF00FF00, 0xFF00FF00, 0, 0}};
    std::vector<uint8_t> first, second;
    std::string error;
    // 32 bits per pixel keep colours and alpha as they are, which the comparison of pixels at the
    // end depends on.
    ASSERT_TRUE(write_ico({a, b}, 32, &first, &error)) << error;
    ASSERT_TRUE(write_ico({b}, 4, &second, &error)) << error;
    dir.write_file("first.ico", std::string(first.begin(), first.end()));
    dir.write_file("second.ico", std::string(second.begin(), second.end()));

    // DISCARDABLE is an old memory option and must not be taken for the file name.
    CompileResult r = compile("One ICON \"first.ico\"\nTwo ICON DISCARDABLE \"second.ico\"\n");
    ASSERT_TRUE(r.ok) << r.error;
    std::vector<uint8_t> g1 = data_of(r, resfmt::kTypeGroupIcon, ResourceName::of("One"));
    std::vector<uint8_t> g2 = data_of(r, resfmt::kTypeGroupIcon, ResourceName::of("Two"));
    auto one = resfmt::parse_icon_group(g1.data(), g1.size());
    auto two = resfmt::parse_icon_group(g2.data(), g2.size());
    // Both must have parsed before value() is used on either.
    ASSERT_TRUE(one && two);
    ASSERT_EQ(one.value().size(), 2u);
    ASSERT_EQ(two.value().size(), 1u);
    EXPECT_EQ(one.value()[0].image_ordinal, 1);
    EXPECT_EQ(one.value()[1].image_ordinal, 2);
    // The numbering runs on through the whole script: the first file takes 1 and 2, so the second
    // starts at 3. If it began at 1 again, the group "Two" would show an image of "One".
    EXPECT_EQ(two.value()[0].image_ordinal, 3);
    EXPECT_EQ(two.value()[0].bit_count, 4);

    // The group refers to its images by number, so image 1 is looked up by ordinal and not by a
    // name from the script.
    std::vector<uint8_t> image = data_of(r, resfmt::kTypeIcon, ResourceName::of(uint16_t{1}));
    auto decoded = resfmt::parse_icon_image(image.data(), image.size());
    ASSERT_TRUE(decoded) << decoded.error().message;
    EXPECT_EQ(decoded.value().pixels, a.pixels);
    // The icon's bytes end up in the output, so the build has to know the file as well as the
    // headers.
    EXPECT_NE(std::find(r.dependencies.begin(), r.dependencies.end(), dir / "second.ico"), r.dependencies.end());
}

}  // namespace
}  // namespace winplat::rc::testing
