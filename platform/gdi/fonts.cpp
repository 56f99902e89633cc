// Fonts: LOGFONT objects, the mapping of Windows face names to installed families,
// and their realization at a pixel size through fontconfig and FreeType, with
// TEXTMETRIC computed from the font's own OS/2 and hhea tables.
//
// Text look: grey antialiasing with full hinting and hinted (integer) metrics, so
// that glyphs are crisp and every advance is a whole pixel, as the old system's
// were; a font created with NONANTIALIASED_QUALITY draws with black pixels only,
// and so does every other under aliased drawing unless it asks for grey edges.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

#include <cairo-ft.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include "gdi/gdi_internal.h"
#include "kernel/cp1252.h"

namespace winplat::gdi {

namespace {

// ---- Face names ------------------------------------------------------------------

enum class Generic { Sans, Serif, Mono };

struct FaceAlias {
    // Must be written in lower case: request_of lowers the LOGFONT's name and then compares it
    // with this exactly.
    const char* windows_name;
    Generic generic;
};

// Faces the programs name, by the metric-compatible family that stands in for them.
const FaceAlias kAliases[] = {
    {"system", Generic::Sans},          {"helv", Generic::Sans},
    {"helvetica", Generic::Sans},       {"ms sans serif", Generic::Sans},
    {"ms shell dlg", Generic::Sans},    {"ms shell dlg 2", Generic::Sans},
    {"microsoft sans serif", Generic::Sans}, {"arial", Generic::Sans},
    {"tahoma", Generic::Sans},          {"small fonts", Generic::Sans},
    {"courier", Generic::Mono},         {"courier new", Generic::Mono},
    {"fixedsys", Generic::Mono},        {"terminal", Generic::Mono},
    {"lucida console", Generic::Mono},  {"tms rmn", Generic::Serif},
    {"times new roman", Generic::Serif}, {"times", Generic::Serif},
    {"ms serif", Generic::Serif},
};

// The symbol font: the metric-compatible face of its glyphs where it is installed,
// else the serif stand-in, whose Greek and operators the symbol set maps to.
const char kSymbolFamily[] = "Standard Symbols PS";

const char* family_of(Generic g)
{
    switch (g) {
    case Generic::Serif: return "Liberation Serif";
    case Generic::Mono: return "Liberation Mono";
    default: return "Liberation Sans";
    }
}

// These are fontconfig's generic names rather than installed families. find_face asks for them
// only when its first query found nothing.
const char* fallback_of(Generic g)
{
    switch (g) {
    case Generic::Serif: return "serif";
    case Generic::Mono: return "monospace";
    default: return "sans-serif";
    }
}

// Stops at max or at a zero byte, whichever comes first, so a face name that fills its array
// without a terminator is read no further than the array. The cast matters because std::tolower is
// undefined for negative char values.
std::string lower(const char* s, size_t max)
{
    std::string out;
    for (size_t i = 0; i < max && s[i]; ++i)
        out += char(std::tolower(static_cast<unsigned char>(s[i])));
    return out;
}

// The high four bits hold the FF_ family and the low two the pitch, and the family wins. FF_ROMAN
// with FIXED_PITCH gives Serif; the pitch decides only when the family is neither roman nor
// modern, so 0x01 (no family, FIXED_PITCH) gives Mono.
Generic generic_of_pitch_family(BYTE pf)
{
    switch (pf & 0xF0) {
    case FF_ROMAN: return Generic::Serif;
    case FF_MODERN: return Generic::Mono;
    default: return (pf & 0x03) == FIXED_PITCH ? Generic::Mono : Generic::Sans;
    }
}

// ---- Character sets -----------------------------------------------------------------

// The symbol character set: what each byte from 0x20 on draws (0: nothing). Text
// in a symbol font (equations, Greek letters, bracket pieces) comes out in the
// Unicode characters of the same glyphs, from the serif face that stands in.
const uint16_t kSymbolSet[224] = {
    0x0020, 0x0021, 0x2200, 0x0023, 0x2203, 0x0025, 0x0026, 0x220B, 0x0028, 0x0029, 0x2217, 0x002B,
    0x002C, 0x2212, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x2245, 0x0391, 0x0392, 0x03A7,
    0x0394, 0x0395, 0x03A6, 0x0393, 0x0397, 0x0399, 0x03D1, 0x039A, 0x039B, 0x039C, 0x039D, 0x039F,
    0x03A0, 0x0398, 0x03A1, 0x03A3, 0x03A4, 0x03A5, 0x03C2, 0x03A9, 0x039E, 0x03A8, 0x0396, 0x005B,
    0x2234, 0x005D, 0x22A5, 0x005F, 0x203E, 0x03B1, 0x03B2, 0x03C7, 0x03B4, 0x03B5, 0x03C6, 0x03B3,
    0x03B7, 0x03B9, 0x03D5, 0x03BA, 0x03BB, 0x03BC, 0x03BD, 0x03BF, 0x03C0, 0x03B8, 0x03C1, 0x03C3,
    0x03C4, 0x03C5, 0x03D6, 0x03C9, 0x03BE, 0x03C8, 0x03B6, 0x007B, 0x007C, 0x007D, 0x223C, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0x20AC, 0x03D2, 0x2032, 0x2264, 0x2044, 0x221E, 0x0192, 0x2663, 0x2666, 0x2665, 0x2660, 0x2194,
    0x2190, 0x2191, 0x2192, 0x2193, 0x00B0, 0x00B1, 0x2033, 0x2265, 0x00D7, 0x221D, 0x2202, 0x2022,
    0x00F7, 0x2260, 0x2261, 0x2248, 0x2026, 0x23D0, 0x23AF, 0x21B5, 0x2135, 0x2111, 0x211C, 0x2118,
    0x2297, 0x2295, 0x2205, 0x2229, 0x222A, 0x2283, 0x2287, 0x2284, 0x2282, 0x2286, 0x2208, 0x2209,
    0x2220, 0x2207, 0x00AE, 0x00A9, 0x2122, 0x220F, 0x221A, 0x22C5, 0x00AC, 0x2227, 0x2228, 0x21D4,
    0x21D0, 0x21D1, 0x21D2, 0x21D3, 0x25CA, 0x2329, 0x00AE, 0x00A9, 0x2122, 0x2211, 0x239B, 0x239C,
    0x239D, 0x23A1, 0x23A2, 0x23A3, 0x23A7, 0x23A8, 0x23A9, 0x23AA, 0, 0x232A, 0x222B, 0x2320,
    0x23AE, 0x2321, 0x239E, 0x239F, 0x23A0, 0x23A4, 0x23A5, 0x23A6, 0x23AB, 0x23AC, 0x23AD, 0,
};

// The character a byte of a font's character set draws; 0 for none (and for the
// byte 0).
uint32_t char_of(unsigned char c, BYTE charset)
{
    if (charset != SYMBOL_CHARSET)
        return cp1252::to_unicode(c);
    return c < 0x20 ? c : kSymbolSet[c - 0x20];
}

// When known is set, find_face accepts whatever family fontconfig answers. Otherwise it checks
// that the answer really is the family asked for.
struct FaceRequest {
    std::string family;  // asked of fontconfig
    Generic generic;
    bool known;          // an alias, or empty
};

FaceRequest request_of(const LOGFONTA& lf)
{
    std::string name = lower(lf.lfFaceName, LF_FACESIZE);
    if (name.empty()) {
        Generic g = generic_of_pitch_family(lf.lfPitchAndFamily);
        return {family_of(g), g, true};
    }
    for (const FaceAlias& a : kAliases)
        if (name == a.windows_name)
            return {family_of(a.generic), a.generic, true};
    if (name == "symbol")
        return {kSymbolFamily, Generic::Serif, false};
    // Face names are in the ANSI code page; fontconfig reads UTF-8.
    std::string exact;
    for (size_t i = 0; i < LF_FACESIZE && lf.lfFaceName[i]; ++i) {
        unsigned char c = static_cast<unsigned char>(lf.lfFaceName[i]);
        if (c < 0x80) {
            exact += char(c);
            continue;
        }
        uint32_t u = cp1252::to_unicode(c);
        if (u == 0)
            continue;
        if (u < 0x800) {
            exact += char(0xC0 | (u >> 6));
        } else {
            exact += char(0xE0 | (u >> 12));
            exact += char(0x80 | ((u >> 6) & 0x3F));
        }
        exact += char(0x80 | (u & 0x3F));
    }
    return {exact, generic_of_pitch_family(lf.lfPitchAndFamily), false};
}

// ---- Installed faces ---------------------------------------------------------------

FT_Library library()
{
    // Initialized once, on first use. A failure is kept as null, which open_face tests before it
    // opens anything.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            l = nullptr;
        return l;
    }();
    return lib;
}

struct Match {
    std::string file;
    int index = 0;
    std::string family;
};

// Fills out with the nearest installed scalable face. FcFontMatch picks the closest font even when
// the family is not installed, so true does not mean that the family was found; find_face compares
// the names for that. On false, out is left unchanged.
bool fc_match(const std::string& family, bool bold, bool italic, Match* out)
{
    static bool init = FcInit();
    if (!init)
        return false;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    // Both substitutions have to run before FcFontMatch: the first applies the configuration's
    // rules to the pattern, the second fills in what is still unset.
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result;
    FcPattern* match = FcFontMatch(nullptr, pat, &result);
    FcPatternDestroy(pat);
    if (!match)
        return false;
    // Strings fetched from the pattern belong to it, so they are copied into out before match is
    // destroyed.
    FcChar8* file = nullptr;
    FcChar8* fam = nullptr;
    int index = 0;
    bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
    if (ok) {
        out->file = reinterpret_cast<const char*>(file);
        FcPatternGetInteger(match, FC_INDEX, 0, &index);
        out->index = index;
        if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch)
            out->family = reinterpret_cast<const char*>(fam);
    }
    FcPatternDestroy(match);
    return ok;
}

bool same_family(const std::string& a, const std::string& b)
{
    return lower(a.c_str(), a.size()) == lower(b.c_str(), b.size());
}

// The installed face for a request; names fontconfig does not know fall back to the
// generic family of the LOGFONT's pitch and family.
const Match* find_face(const FaceRequest& req, bool bold, bool italic)
{
    static std::map<std::tuple<std::string, int, bool, bool>, std::optional<Match>> cache;
    auto key = std::make_tuple(req.family, int(req.generic), bold, italic);
    auto it = cache.find(key);
    if (it == cache.end()) {
        Match m;
        bool found = fc_match(req.family, bold, italic, &m);
        if (found && !req.known && !same_family(m.family, req.family)) {
            // fontconfig substituted; prefer our own stand-in of the right kind.
            Match stand_in;
            if (fc_match(family_of(req.generic), bold, italic, &stand_in))
                m = stand_in;
        }
        if (!found)
            found = fc_match(fallback_of(req.generic), bold, italic, &m);
        it = cache.emplace(key, found ? std::optional<Match>(m) : std::nullopt).first;
    }
    // The pointer stays valid after later calls: std::map does not move its nodes on insertion,
    // and nothing erases entries here.
    return it->second ? &*it->second : nullptr;
}

// Opens each file and index once and shares the FT_Face between all sizes and styles realized from
// it. Faces are not closed, because the Cairo faces made in realize refer to them without owning
// them. A failed open is remembered as null.
FT_Face open_face(const Match& m)
{
    static std::map<std::pair<std::string, int>, FT_Face> faces;
    auto key = std::make_pair(m.file, m.index);
    auto it = faces.find(key);
    if (it != faces.end())
        return it->second;
    FT_Face face = nullptr;
    if (!library() || FT_New_Face(library(), m.file.c_str(), m.index, &face) != 0)
        face = nullptr;
    faces.emplace(key, face);
    return face;
}

// The glyph of a byte in a font's character set; none for the bytes the set leaves
// undefined.
FT_UInt char_glyph(FT_Face face, unsigned char c, BYTE charset)
{
    // A symbol face has its glyphs by the byte: in the symbol range of a symbol
    // character map, or at the byte itself when it holds no Greek of its own (its
    // alpha is where 'a' is). Other faces draw the characters the set maps to.
    if (charset == SYMBOL_CHARSET && c >= 0x20) {
        if (FT_Select_Charmap(face, FT_ENCODING_MS_SYMBOL) == 0) {
            FT_UInt glyph = FT_Get_Char_Index(face, 0xF000u + c);
            FT_Select_Charmap(face, FT_ENCODING_UNICODE);
            if (glyph)
                return glyph;
        }
        if (FT_Get_Char_Index(face, 0x03B1) == 0)
            return FT_Get_Char_Index(face, c);
    }
    uint32_t code = char_of(c, charset);
    return code != 0 || c == 0 ? FT_Get_Char_Index(face, code) : 0;
}

// ---- Realization -------------------------------------------------------------------

constexpr int kMaxPpem = 16384;

// Everything a realization depends on: the face and size, and the LOGFONT fields
// that TEXTMETRIC reports back.
struct Key {
    std::string file;
    int index;
    bool synth_bold, synth_italic, mono;
    int ppem;
    long width;  // average character width asked for, pixels; 0: the font's own
    LONG weight;
    BYTE italic, underline, strikeout, charset, pitch_family;
    // Each field has to appear on both sides, in the same order. A field left out would make two
    // different requests compare equal, and the cache in realize would hand one the other's font.
    bool operator<(const Key& o) const
    {
        return std::tie(file, index, synth_bold, synth_italic, mono, ppem, width, weight, italic, underline,
                        strikeout, charset, pitch_family) < std::tie(o.file, o.index, o.synth_bold, o.synth_italic,
                                                                     o.mono, o.ppem, o.width, o.weight, o.italic,
                                                                     o.underline, o.strikeout, o.charset,
                                                                     o.pitch_family);
    }
};

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
long iround(double v) { return std::lround(v); }

// Vertical design metrics in font units.
struct Design {
    // The defaults serve when no face could be opened, so that realize can still compute a
    // TEXTMETRIC. Descents have opposite signs: win_descent is positive below the baseline,
    // hhea_descender negative.
    int upem = 2048;
    int win_ascent = 1854, win_descent = 434;
    int hhea_ascender = 1854, hhea_descender = -434, line_gap = 67;
    int avg_width = 1176, max_width = 4096;
    int strikeout = 530;
};

// Reads only unscaled values, in font units, so the result does not depend on the size last set on
// the shared face. On return upem and win_ascent + win_descent are above zero; ppem_for and
// realize divide by them.
Design design_of(FT_Face face)
{
    Design d;
    if (!face)
        return d;
    // A face that is not scalable can report 0 here.
    d.upem = face->units_per_EM ? face->units_per_EM : 2048;
    const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const TT_HoriHeader* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (hhea) {
        d.hhea_ascender = hhea->Ascender;
        d.hhea_descender = hhea->Descender;
        d.line_gap = hhea->Line_Gap;
        d.max_width = hhea->advance_Width_Max;
    } else {
        d.hhea_ascender = face->ascender;
        d.hhea_descender = face->descender;
        d.line_gap = std::max(0, face->height - (face->ascender - face->descender));
        d.max_width = face->max_advance_width;
    }
    // FreeType marks a missing OS/2 table with version 0xFFFF. Without usable values, the cell
    // comes from the hhea numbers, and the average width and strike-out position are estimates.
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        d.win_ascent = os2->usWinAscent;
        d.win_descent = os2->usWinDescent;
        d.avg_width = os2->xAvgCharWidth;
        d.strikeout = os2->yStrikeoutPosition;
    } else {
        d.win_ascent = d.hhea_ascender;
        d.win_descent = -d.hhea_descender;
        d.avg_width = d.max_width / 2;
        d.strikeout = d.upem / 4;
    }
    // Last resort for a face with no usable vertical metrics: four fifths above the baseline and
    // one fifth below, so 800 and 200 for an em of 1000.
    if (d.win_ascent + d.win_descent <= 0) {
        d.win_ascent = d.upem * 4 / 5;
        d.win_descent = d.upem / 5;
    }
    return d;
}

// A negative height is the em size itself; a positive one is the cell height, ascent plus descent,
// and is converted. With the default Design, -16 gives 16, while 16 gives 16 * 2048 / 2288 = 14.3,
// so 14. The result is kept within 1 to kMaxPpem.
int ppem_for(const Design& d, long height)
{
    long ppem;
    if (height < 0)
        ppem = -height;
    else
        ppem = iround(double(height) * d.upem / (d.win_ascent + d.win_descent));
    return int(std::clamp(ppem, 1L, long(kMaxPpem)));
}

std::shared_ptr<const RealizedFont> realize(const LOGFONTA& asked, long device_height, int dpi_y, long device_width)
{
    // The face "Symbol" is in the symbol character set whatever the font asked.
    LOGFONTA lf = asked;
    if (lower(lf.lfFaceName, LF_FACESIZE) == "symbol")
        lf.lfCharSet = SYMBOL_CHARSET;
    FaceRequest req = request_of(lf);
    bool bold = lf.lfWeight >= FW_SEMIBOLD;
    bool italic = lf.lfItalic != 0;
    const Match* m = find_face(req, bold, italic);
    FT_Face face = m ? open_face(*m) : nullptr;
    Design d = design_of(face);
    if (device_height == 0)
        device_height = iround(16.0 * dpi_y / 96);  // the system font's cell height
    int ppem = ppem_for(d, device_height);
    bool synth_bold = face && bold && !(face->style_flags & FT_STYLE_FLAG_BOLD);
    bool synth_italic = face && italic && !(face->style_flags & FT_STYLE_FLAG_ITALIC);
    // Aliased drawing draws text with whole pixels unless the font asks for grey edges.
    bool mono = lf.lfQuality == NONANTIALIASED_QUALITY ||
                (aliased_drawing() && lf.lfQuality != ANTIALIASED_QUALITY && lf.lfQuality != CLEARTYPE_QUALITY);

    static std::map<Key, std::shared_ptr<const RealizedFont>> cache;
    Key key{m ? m->file : std::string(),
            m ? m->index : 0,
            synth_bold,
            synth_italic,
            mono,
            ppem,
            device_width,
            lf.lfWeight,
            BYTE(italic),
            BYTE(lf.lfUnderline != 0),
            BYTE(lf.lfStrikeOut != 0),
            lf.lfCharSet,
            lf.lfPitchAndFamily};
    if (auto it = cache.find(key); it != cache.end())
        return it->second;

    auto rf = std::make_shared<RealizedFont>();
    rf->family = m ? m->family : std::string(family_of(req.generic));
    rf->file = m ? m->file : std::string();
    rf->ppem = ppem;

    double s = double(ppem) / d.upem;
    TEXTMETRICA& tm = rf->tm;
    tm.tmAscent = iround(d.win_ascent * s);
    tm.tmDescent = iround(d.win_descent * s);
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = std::max(0L, long(tm.tmHeight - ppem));
    tm.tmExternalLeading =
        std::max(0L, iround((d.line_gap - ((d.win_ascent + d.win_descent) - (d.hhea_ascender - d.hhea_descender))) * s));
    tm.tmAveCharWidth = std::max(1L, iround(d.avg_width * s));
    tm.tmMaxCharWidth = std::max(1L, iround(d.max_width * s));
    // A width asked for stretches the glyphs across so that the average one has it.
    if (device_width > 0 && d.avg_width > 0) {
        rf->x_scale = std::clamp(double(device_width) / (d.avg_width * s), 1.0 / 64, 64.0);
        tm.tmAveCharWidth = device_width;
        tm.tmMaxCharWidth = std::max(1L, iround(d.max_width * s * rf->x_scale));
    }
    tm.tmWeight = lf.lfWeight ? lf.lfWeight : FW_NORMAL;
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x20;
    tm.tmLastChar = 0xFF;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = italic ? 1 : 0;
    tm.tmUnderlined = lf.lfUnderline ? 1 : 0;
    tm.tmStruckOut = lf.lfStrikeOut ? 1 : 0;
    bool fixed = face ? FT_IS_FIXED_WIDTH(face) : req.generic == Generic::Mono;
    BYTE family = lf.lfPitchAndFamily & 0xF0;
    if (!family)
        family = req.generic == Generic::Serif ? FF_ROMAN : req.generic == Generic::Mono ? FF_MODERN : FF_SWISS;
    tm.tmPitchAndFamily = BYTE(family | TMPF_VECTOR | TMPF_TRUETYPE | (fixed ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = lf.lfCharSet;

    if (face) {
        rf->underline_position = std::max(1L, iround(-face->underline_position * s));
        rf->underline_thickness = std::max(1L, iround(face->underline_thickness * s));
    } else {
        rf->underline_position = std::max(1, ppem / 10);
        rf->underline_thickness = std::max(1, ppem / 14);
    }
    rf->strikeout_position = std::max(1L, iround(d.strikeout * s));

    if (face) {
        cairo_font_face_t* cface = cairo_ft_font_face_create_for_ft_face(face, 0);
        unsigned synth = (synth_bold ? CAIRO_FT_SYNTHESIZE_BOLD : 0) | (synth_italic ? CAIRO_FT_SYNTHESIZE_OBLIQUE : 0);
        if (synth)
            cairo_ft_font_face_set_synthesize(cface, synth);
        cairo_matrix_t font_matrix, ctm;
        cairo_matrix_init_scale(&font_matrix, ppem * rf->x_scale, ppem);
        cairo_matrix_init_identity(&ctm);
        cairo_font_options_t* options = cairo_font_options_create();
        cairo_font_options_set_antialias(options, mono ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
        cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_FULL);
        cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_ON);
        cairo_scaled_font_t* scaled = cairo_scaled_font_create(cface, &font_matrix, &ctm, options);
        cairo_font_options_destroy(options);
        rf->cairo_face = cface;
        rf->ft_face = face;
        if (cairo_scaled_font_status(scaled) == CAIRO_STATUS_SUCCESS) {
            rf->scaled_font = scaled;
            for (int c = 0; c < 256; ++c) {
                rf->glyph[c] = char_glyph(face, static_cast<unsigned char>(c), lf.lfCharSet);
                cairo_glyph_t g{rf->glyph[c], 0, 0};
                cairo_text_extents_t ext;
                cairo_scaled_font_glyph_extents(scaled, &g, 1, &ext);
                rf->advance[c] = int(iround(ext.x_advance));
            }
        } else {
            cairo_scaled_font_destroy(scaled);
        }
    }
    if (!rf->scaled_font)
        for (int c = 0; c < 256; ++c)
            rf->advance[c] = int(tm.tmAveCharWidth);
    // Control characters take no room.
    for (int c = 0; c < 0x20; ++c)
        if (rf->glyph[c] == 0)
            rf->advance[c] = 0;

    cache.emplace(key, rf);
    return rf;
}

}  // namespace

// ft_face is not released here: it belongs to the cache in open_face and may serve other
// realizations.
RealizedFont::~RealizedFont()
{
    if (scaled_font)
        cairo_scaled_font_destroy(static_cast<cairo_scaled_font_t*>(scaled_font));
    if (cairo_face)
        cairo_font_face_destroy(static_cast<cairo_font_face_t*>(cairo_face));
}

const RealizedFont& dc_font(DeviceContext& dc)
{
    FontObj* font = lookup<FontObj>(dc.state.font);
    if (!font)
        font = lookup<FontObj>(stock_object(SYSTEM_FONT));
    double scale = logical_scale_y(dc);
    double h = font->log.lfHeight * scale;
    // Fonts are realized at whole pixels; no size is larger than the cap allows.
    long device_height = std::lround(std::clamp(h, -1e6, 1e6));
    if (font->log.lfHeight != 0 && device_height == 0)
        device_height = font->log.lfHeight < 0 ? -1 : 1;
    int dpi_y = dc_caps(dc).dpi_y;
    long device_width = 0;
    if (font->log.lfWidth != 0)
        device_width = std::max(1L, std::lround(std::min(std::fabs(font->log.lfWidth * logical_scale_x(dc)), 1e6)));
    bool aliased = aliased_drawing();
    for (const FontObj::Use& use : font->realized)
        if (use.device_height == device_height && use.dpi_y == dpi_y && use.device_width == device_width &&
            use.aliased == aliased)
            return *use.font;
    auto rf = realize(font->log, device_height, dpi_y, device_width);
    font->realized.push_back(FontObj::Use{device_height, dpi_y, rf, device_width, aliased});
    return *rf;
}

// The cast keeps characters from 0x80 up from becoming negative indices. The sum is capped at 1 <<
// 30 so that it fits an int, and n of zero or less gives 0.
int text_width(const RealizedFont& font, const char* text, int n)
{
    long w = 0;
    for (int i = 0; i < n; ++i)
        w += font.advance[static_cast<unsigned char>(text[i])];
    return int(std::min(w, long(1 << 30)));
}

}  // namespace winplat::gdi

using namespace winplat;
using namespace winplat::gdi;

// Only stores a copy of the LOGFONT; matching a face waits until dc_font first needs it, so an
// unknown face name does not fail here. A null pointer gives a null handle.
HFONT WINAPI CreateFontIndirectA(const LOGFONTA* lplf)
{
    if (!lplf)
        return 0;
    FontObj f;
    f.log = *lplf;
    // Guarantees a terminator, cutting a name that fills the whole array by its last character.
    f.log.lfFaceName[LF_FACESIZE - 1] = 0;
    auto obj = std::make_unique<GdiObject>();
    obj->data = std::move(f);
    return make_handle<HFONT>(objects().add(std::move(obj)));
}

HFONT WINAPI CreateFontA(int nHeight, int nWidth, int nEscapement, int nOrientation, int fnWeight,
                         DWORD fdwItalic, DWORD fdwUnderline, DWORD fdwStrikeOut, DWORD fdwCharSet,
                         DWORD fdwOutputPrecision, DWORD fdwClipPrecision, DWORD fdwQuality,
                         DWORD fdwPitchAndFamily, LPCSTR lpszFace)
{
    // Zeroed first, so that the strncpy below, which copies at most LF_FACESIZE - 1 characters,
    // leaves a terminated name. With a null lpszFace the name stays empty, and request_of then
    // chooses by pitch and family.
    LOGFONTA lf{};
    lf.lfHeight = nHeight;
    lf.lfWidth = nWidth;
    lf.lfEscapement = nEscapement;
    lf.lfOrientation = nOrientation;
    lf.lfWeight = fnWeight;
    lf.lfItalic = BYTE(fdwItalic);
    lf.lfUnderline = BYTE(fdwUnderline);
    lf.lfStrikeOut = BYTE(fdwStrikeOut);
    lf.lfCharSet = BYTE(fdwCharSet);
    lf.lfOutPrecision = BYTE(fdwOutputPrecision);
    lf.lfClipPrecision = BYTE(fdwClipPrecision);
    lf.lfQuality = BYTE(fdwQuality);
    lf.lfPitchAndFamily = BYTE(fdwPitchAndFamily);
    if (lpszFace)
        strncpy(lf.lfFaceName, lpszFace, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}
