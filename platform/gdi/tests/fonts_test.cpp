/*
 * Creates logical fonts, selects them into the DC of an in-memory canvas and checks what the GDI
 * reports or draws with them. A font passes from font() or CreateFont into a Selected, which puts
 * the old font back and deletes the new one at the end of its scope. The base fixture counts live
 * GDI objects around each test, so a font that misses this path fails the test even when its own
 * checks pass. Helpers that wrap a Selected, such as face_of, therefore use up the font they are
 * given.
 */
#include <cstdlib>
#include <cstring>
#include <string>

#include "gdi/tests/gdi_fixture.h"

namespace winplat::gdi::testing {
namespace {

class FontsTest : public GdiTest {
protected:
    // Selects a new font into the canvas DC for the scope of one check.
    struct Selected {
        Selected(HDC dc, HFONT font) : dc_(dc), font_(font), old_(SelectObject(dc, font)) {}
        // Reselecting the old font comes first, because a font should not be deleted while a DC
        // still has it selected. Being a destructor, this also runs when an ASSERT leaves the test
        // early.
        ~Selected()
        {
            SelectObject(dc_, old_);
            DeleteObject(font_);
        }
        HDC dc_;
        HFONT font_;
        HGDIOBJ old_;
    };

    // The caller owns the result and normally hands it straight to Selected or face_of. The
    // charset is fixed to ANSI, so symbol fonts are created with CreateFont directly.
    static HFONT font(int height, int weight, const char* face, BYTE pitch_family = 0)
    {
        return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, pitch_family, face);
    }

    // Takes ownership of f: the handle is deleted on return and must not be used again.
    std::string face_of(HFONT f)
    {
        Selected s(canvas.dc(), f);
        char name[LF_FACESIZE] = {};
        GetTextFace(canvas.dc(), sizeof name, name);
        return name;
    }

    // Built with the fixture object, before SetUp takes its count, and destroyed after TearDown,
    // so its DC is in both counts and is not reported as a leak.
    Canvas canvas{200, 60};
};

// The figures measured on the fonts themselves: height, ascent, descent, internal
// leading, external leading, average width.
TEST_F(FontsTest, TextMetricsComeFromTheFontTables)
{
    struct Case {
        int height, weight;
        const char* face;
        LONG tm_height, ascent, descent, internal, external, average;
    };
    // The columns depend on each other: ascent plus descent is the height, and height less
    // internal leading is the size asked for. For Helv at -13, 12 + 3 = 15 and 15 - 2 = 13.
    const Case cases[] = {
        {-13, FW_BOLD, "Helv", 15, 12, 3, 2, 0, 8},
        {-16, FW_NORMAL, "Arial", 17, 14, 3, 1, 1, 9},
    };
    for (const Case& k : cases) {
        Selected s(canvas.dc(), font(k.height, k.weight, k.face, VARIABLE_PITCH | FF_SWISS));
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm));
        SCOPED_TRACE(k.face + std::string(" ") + std::to_string(k.height));
        EXPECT_EQ(tm.tmHeight, k.tm_height);
        EXPECT_EQ(tm.tmAscent, k.ascent);
        EXPECT_EQ(tm.tmDescent, k.descent);
        EXPECT_EQ(tm.tmInternalLeading, k.internal);
        EXPECT_EQ(tm.tmExternalLeading, k.external);
        EXPECT_EQ(tm.tmAveCharWidth, k.average);
        EXPECT_EQ(tm.tmWeight, k.weight);
        EXPECT_TRUE(tm.tmPitchAndFamily & TMPF_FIXED_PITCH);  // set means variable pitch
        EXPECT_EQ(tm.tmPitchAndFamily & 0xF0, FF_SWISS);
    }
}

TEST_F(FontsTest, PositiveHeightsAskForTheCellNegativeForTheCharacter)
{
    for (int h : {10, 13, 16, 20, 32, 48}) {
        {
            Selected s(canvas.dc(), font(h, FW_NORMAL, "MS Sans Serif"));
            TEXTMETRIC tm;
            GetTextMetrics(canvas.dc(), &tm);
            EXPECT_LE(std::abs(tm.tmHeight - h), 1) << "cell height " << h;
        }
        {
            // A negative height excludes the internal leading, so it is subtracted before
            // comparing; the positive height above is compared with the whole cell.
            Selected s(canvas.dc(), font(-h, FW_NORMAL, "MS Sans Serif"));
            TEXTMETRIC tm;
            GetTextMetrics(canvas.dc(), &tm);
            EXPECT_LE(std::abs(tm.tmHeight - tm.tmInternalLeading - h), 1) << "character height " << h;
        }
    }
}

TEST_F(FontsTest, WindowsFaceNamesMapToMetricCompatibleFamilies)
{
    struct Case {
        const char* face;
        BYTE pitch_family;
        const char* family;
    };
    // Known names match in any letter case. With an empty or unknown name the family bits decide,
    // so the same missing face gives Mono under FF_MODERN and Sans under FF_SWISS.
    const Case cases[] = {
        {"System", 0, "Liberation Sans"},
        {"Helv", 0, "Liberation Sans"},
        {"MS Sans Serif", 0, "Liberation Sans"},
        {"MS Shell Dlg", 0, "Liberation Sans"},
        {"ms sans serif", 0, "Liberation Sans"},
        {"Courier", 0, "Liberation Mono"},
        {"Courier New", 0, "Liberation Mono"},
        {"Tms Rmn", 0, "Liberation Serif"},
        {"Times New Roman", 0, "Liberation Serif"},
        {"", FF_ROMAN, "Liberation Serif"},
        {"", FIXED_PITCH | FF_MODERN, "Liberation Mono"},
        {"No Such Face Anywhere", FF_MODERN, "Liberation Mono"},
        {"No Such Face Anywhere", FF_SWISS, "Liberation Sans"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(face_of(font(-12, FW_NORMAL, k.face, k.pitch_family)), k.family) << '"' << k.face << '"';
    // Stock fonts are selected by hand, since Selected would delete them.
    for (int stock : {SYSTEM_FONT, ANSI_VAR_FONT, DEFAULT_GUI_FONT}) {
        SelectObject(canvas.dc(), GetStockObject(stock));
        char name[LF_FACESIZE] = {};
        GetTextFace(canvas.dc(), sizeof name, name);
        EXPECT_STREQ(name, "Liberation Sans") << stock;
    }
    SelectObject(canvas.dc(), GetStockObject(ANSI_FIXED_FONT));
    char name[LF_FACESIZE] = {};
    GetTextFace(canvas.dc(), sizeof name, name);
    EXPECT_STREQ(name, "Liberation Mono");
    SelectObject(canvas.dc(), GetStockObject(SYSTEM_FONT));
}

// Text in a symbol font draws the symbol set's glyphs for its bytes: "a" an alpha,
// not the Latin letter, from the symbol face or the serif face's Greek, whichever
// the machine has; the text of an ANSI font in the same face stays Latin.
TEST_F(FontsTest, SymbolFontsDrawTheSymbolSetOfTheirBytes)
{
    EXPECT_TRUE(face_of(font(-12, FW_NORMAL, "Symbol")) == "Standard Symbols PS" ||
                face_of(font(-12, FW_NORMAL, "Symbol")) == "Liberation Serif");
    // Returns the whole canvas as one string of '#' and '.', so comparing two results compares
    // every pixel. It clears the canvas first and deletes f when done.
    auto ink = [&](HFONT f, const char* text) {
        canvas.clear(kWhite);
        Selected s(canvas.dc(), f);
        SetBkMode(canvas.dc(), TRANSPARENT);
        TextOutA(canvas.dc(), 4, 4, text, int(std::strlen(text)));
        std::string rows;
        for (int y = 0; y < canvas.height(); ++y)
            rows += canvas.row(y, 0, canvas.width(), kBlack);
        return rows;
    };
    HFONT symbol = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
    std::string alpha = ink(symbol, "a");
    EXPECT_NE(alpha.find('#'), std::string::npos);
    EXPECT_NE(alpha, ink(font(-40, FW_NORMAL, "Times New Roman"), "a"));
    // Greek letters and operators of the symbol set have glyphs: pi, Sigma, the
    // square root, the sum, greater or equal.
    for (const char* text : {"p", "S", "\xD6", "\xE5", "\xB3"}) {
        // A new font for each text, because ink() deletes the one it gets.
        HFONT f = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Symbol");
        EXPECT_NE(ink(f, text).find('#'), std::string::npos) << text;
    }
}

TEST_F(FontsTest, WeightAndItalicChooseTheFaceOfTheFamily)
{
    struct Case {
        int weight;
        BYTE italic;
        const char* file;
    };
    // The file is matched by substring, so the dot in "LiberationSans-Bold." keeps BoldItalic from
    // passing as Bold. FW_DONTCARE counts as normal and FW_HEAVY takes the bold face.
    const Case cases[] = {
        {FW_NORMAL, 0, "LiberationSans-Regular"},  {FW_DONTCARE, 0, "LiberationSans-Regular"},
        {FW_BOLD, 0, "LiberationSans-Bold."},      {FW_NORMAL, 1, "LiberationSans-Italic"},
        {FW_HEAVY, 1, "LiberationSans-BoldItalic"},
    };
    for (const Case& k : cases) {
        HFONT f = CreateFont(-12, 0, 0, 0, k.weight, k.italic, 0, 0, 0, 0, 0, 0, 0, "Helv");
        Selected s(canvas.dc(), f);
        const RealizedFont& realized = dc_font(*get_dc(canvas.dc()));
        EXPECT_NE(realized.file.find(k.file), std::string::npos) << realized.file;
        TEXTMETRIC tm;
        GetTextMetrics(canvas.dc(), &tm);
        EXPECT_EQ(tm.tmItalic != 0, k.italic != 0);
    }
}

TEST_F(FontsTest, TextExtentsAreSumsOfWholePixelAdvances)
{
    Selected s(canvas.dc(), font(-13, FW_BOLD, "Helv"));
    SIZE whole, left, right;
    // The 19 characters split into 8 and 11. The widths add up exactly only if each advance is
    // already a whole pixel and nothing is adjusted across the join.
    ASSERT_TRUE(GetTextExtentPoint(canvas.dc(), "Status: 1,234 Files", 19, &whole));
    GetTextExtentPoint32(canvas.dc(), "Status: ", 8, &left);
    GetTextExtentPoint32(canvas.dc(), "1,234 Files", 11, &right);
    EXPECT_EQ(whole.cx, left.cx + right.cx);
    EXPECT_EQ(whole.cy, 15);
    SIZE narrow, wide, empty;
    GetTextExtentPoint(canvas.dc(), "iiii", 4, &narrow);
    GetTextExtentPoint(canvas.dc(), "WWWW", 4, &wide);
    EXPECT_LT(narrow.cx, wide.cx);
    // An empty string succeeds with no width but the full font height, while a negative count or
    // null text with a positive count is refused.
    EXPECT_TRUE(GetTextExtentPoint(canvas.dc(), "", 0, &empty));
    EXPECT_EQ(empty.cx, 0);
    EXPECT_EQ(empty.cy, 15);
    EXPECT_FALSE(GetTextExtentPoint(canvas.dc(), "abc", -1, &empty));
    EXPECT_FALSE(GetTextExtentPoint(canvas.dc(), nullptr, 3, &empty));
    // The mono face has one advance for every character.
    Selected m(canvas.dc(), font(-13, FW_NORMAL, "Courier New"));
    // m goes out of scope before s, so the DC returns to the Helv font and then to its original
    // one.
    GetTextExtentPoint(canvas.dc(), "iiii", 4, &narrow);
    GetTextExtentPoint(canvas.dc(), "WWWW", 4, &wide);
    EXPECT_EQ(narrow.cx, wide.cx);
}

TEST_F(FontsTest, MetricsAreInLogicalUnitsOfTheMappingMode)
{
    Selected s(canvas.dc(), font(-16, FW_NORMAL, "Arial"));
    SIZE device;
    GetTextExtentPoint(canvas.dc(), "Scale", 5, &device);
    // The extents take effect only in a mode that lets them be set, so the mode comes first. The
    // font is already selected and has to follow the new scale: 16 logical units become 32 pixels.
    SetMapMode(canvas.dc(), MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc(), 1, 1, nullptr);
    SetViewportExtEx(canvas.dc(), 2, 2, nullptr);
    // The font is now 32 pixels high on the device, its text about as long in
    // logical units as before.
    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc(), &tm);
    EXPECT_NEAR(tm.tmHeight, 17, 1);
    SIZE logical;
    GetTextExtentPoint(canvas.dc(), "Scale", 5, &logical);
    EXPECT_NEAR(logical.cx, device.cx, 2);
    SetMapMode(canvas.dc(), MM_TEXT);
}

TEST_F(FontsTest, AbsurdHeightsRealizeDefinedFonts)
{
    // Covers zero, both signs and the ends of the int range. The 20000 limit below means a request
    // for 100000 must be capped, not honoured.
    for (int h : {0, 1, -1, 100000, -100000, 2147483647, -2147483647}) {
        Selected s(canvas.dc(), font(h, FW_NORMAL, "Arial"));
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(canvas.dc(), &tm)) << h;
        EXPECT_GT(tm.tmHeight, 0) << h;
        EXPECT_GT(tm.tmAscent, 0) << h;
        EXPECT_LE(tm.tmHeight, 20000) << h;
        EXPECT_TRUE(TextOut(canvas.dc(), 0, 0, "Wide", 4)) << h;
    }
    // Height 0 asks for the default size, the system font's cell.
    Selected s(canvas.dc(), font(0, FW_NORMAL, "Arial"));
    TEXTMETRIC tm;
    GetTextMetrics(canvas.dc(), &tm);
    EXPECT_NEAR(tm.tmHeight, 16, 1);
    EXPECT_EQ(CreateFontIndirect(nullptr), nullptr);
}

TEST_F(FontsTest, FaceNamesAreCutToTheirField)
{
    std::string long_name(100, 'x');
    HFONT f = font(-12, FW_NORMAL, long_name.c_str());
    LOGFONT lf;
    GetObject(f, sizeof lf, &lf);
    // The 100 characters are cut to 31 plus a terminator. strnlen stops at the field size, so a
    // missing terminator would give 32 and fail instead of reading on.
    EXPECT_EQ(strnlen(lf.lfFaceName, LF_FACESIZE), size_t(LF_FACESIZE - 1));
    // Comes last because face_of deletes f. The cut name is unknown and carries no family bits,
    // which leads to the Sans family.
    EXPECT_EQ(face_of(f), "Liberation Sans");
}

}  // namespace
}  // namespace winplat::gdi::testing
