// emfrender: draws a metafile (enhanced or Windows, told apart by its bytes) at
// its true physical size into a PNG image, or a PDF or SVG page, through the
// platform's metafile players.
//
//   emfrender INPUT OUTPUT.png|OUTPUT.pdf|OUTPUT.svg [--dpi N] [--rotate DEGREES] [--size WxH]
//             [--antialias none|gray] [--format png|pdf|svg]
//
// Exit status: 0 drawn; 1 an error (one line on standard error); 2 the metafile is
// damaged and what could be read was drawn.
#include <windows.h>
#include <winplat/output_dc.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/standard_options.h"
#include "picture.h"

namespace {

constexpr winplat_tools::ToolAbout kAbout = {
    "emfrender",
    "usage: emfrender INPUT OUTPUT.png|OUTPUT.pdf|OUTPUT.svg [--dpi N] [--rotate DEGREES] [--size WxH]\n"
    "                 [--antialias none|gray] [--format png|pdf|svg]\n"
    "Draws a metafile (EMF or WMF) on white at its true physical size.\n"
    "\n"
    "  --dpi N            resolution of the picture's frame (default 96)\n"
    "  --rotate DEGREES   turn the picture counter-clockwise about its centre\n"
    "  --size WxH         fit the picture into a box of W by H pixels\n"
    "  --antialias MODE   gray: text with grey edges (default); none: every pixel as a\n"
    "                     Windows GDI sets it, text without grey edges\n"
    "  --format KIND      write png, pdf or svg whatever the output's name\n"
    "  --help             print this text\n"
    "  --version          print the version\n"
    "\n"
    "Exit status: 0 drawn, 1 an error, 2 a damaged metafile drawn as far as it could be read.\n"};

struct Options {
    const char* input = nullptr;
    const char* output = nullptr;
    winplat::OutputKind kind = winplat::OutputKind::Png;
    int dpi = 96;
    double rotate = 0;
    int box_w = 0, box_h = 0;  // --size; 0: the picture's own size
    winplat::Antialias antialias = winplat::Antialias::Gray;
    bool kind_given = false;   // --format: the kind does not come from the output's name
};

int fail(const std::string& message)
{
    std::fprintf(stderr, "emfrender: %s\n", message.c_str());
    return 1;
}

// Only s is lowered, so suffix must be given in lower case. The cast keeps negative char values
// away from tolower.
bool ends_with(const std::string& s, const char* suffix)
{
    size_t n = std::strlen(suffix);
    if (s.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != suffix[i])
            return false;
    return true;
}

// An error text, or empty when the arguments are good.
std::string parse(int argc, char** argv, Options* o)
{
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        bool has_value = i + 1 < argc;
        if ((a == "--dpi" || a == "--rotate" || a == "--size") && !has_value)
            return a + " wants a value";
        if (a == "--dpi") {
            char* end;
            long v = std::strtol(argv[++i], &end, 10);
            if (*end || v < 1 || v > 10000)
                return "--dpi wants a resolution from 1 to 10000";
            o->dpi = int(v);
        } else if (a == "--rotate") {
            char* end;
            o->rotate = std::strtod(argv[++i], &end);
            if (*end || !std::isfinite(o->rotate))
                return "--rotate wants a number of degrees";
        } else if (a == "--size") {
            if (std::sscanf(argv[++i], "%dx%d", &o->box_w, &o->box_h) != 2 || o->box_w < 1 || o->box_h < 1 ||
                o->box_w > 100000 || o->box_h > 100000)
                return "--size wants WIDTHxHEIGHT in pixels";
        } else if (a == "--antialias" && has_value) {
            std::string v = argv[++i];
            if (v == "none")
                o->antialias = winplat::Antialias::None;
            else if (v == "gray")
                o->antialias = winplat::Antialias::Gray;
            else
                return "--antialias wants none or gray";
        } else if (a == "--format" && has_value) {
            std::string kind = argv[++i];
            if (kind == "png")
                o->kind = winplat::OutputKind::Png;
            else if (kind == "pdf")
                o->kind = winplat::OutputKind::Pdf;
            else if (kind == "svg")
                o->kind = winplat::OutputKind::Svg;
            else
                return "--format wants png, pdf or svg";
            o->kind_given = true;
        } else if (a.size() > 1 && a[0] == '-') {
            return "unknown option " + a;
        } else if (positional == 0) {
            o->input = argv[i];
            ++positional;
        } else if (positional == 1) {
            o->output = argv[i];
            ++positional;
        } else {
            return "too many arguments";
        }
    }
    if (positional != 2)
        return "usage: emfrender INPUT OUTPUT.png|OUTPUT.pdf|OUTPUT.svg [--dpi N] [--rotate DEGREES] [--size WxH] "
               "[--antialias none|gray] [--format png|pdf|svg]";
    std::string out = o->output;
    if (o->kind_given)
        return "";
    if (ends_with(out, ".png"))
        o->kind = winplat::OutputKind::Png;
    else if (ends_with(out, ".pdf"))
        o->kind = winplat::OutputKind::Pdf;
    else if (ends_with(out, ".svg"))
        o->kind = winplat::OutputKind::Svg;
    else
        return "the output must end in .png, .pdf or .svg: " + out;
    return "";
}

}  // namespace

int main(int argc, char** argv)
{
    if (winplat_tools::answer_standard_option(argc, argv, kAbout))
        return 0;
    Options o;
    std::string error = parse(argc, argv, &o);
    if (!error.empty())
        return fail(error);

    winplat::set_antialias(o.antialias);
    Picture picture;
    error = load_picture(o.input, &picture);
    if (!error.empty())
        return fail(error);

    // The frame at the resolution: 0.01 mm to pixels.
    double w = picture.width * o.dpi / 2540.0;
    double hh = picture.height * o.dpi / 2540.0;
    double turn = o.rotate * M_PI / 180;
    double c = std::cos(turn), s = std::sin(turn);
    // The turned picture's bounding box.
    double bw = std::fabs(w * c) + std::fabs(hh * s), bh = std::fabs(w * s) + std::fabs(hh * c);
    // An enhanced metafile's frame is inclusive: its right and bottom edges are
    // lines of the picture too, drawn in the pixel at the destination's right and
    // bottom. The canvas has that one pixel more, so a border drawn on the frame
    // keeps all four sides. A Windows metafile's box is not: its window ends where
    // the canvas does, as it does on a Windows GDI.
    bool turned = o.rotate != 0;
    int edge = picture.emf || turned ? 1 : 0;
    double scale = 1;
    int out_w = std::max(1L, std::lround(bw) + edge), out_h = std::max(1L, std::lround(bh) + edge);
    if (o.box_w) {
        scale = std::min(std::max(o.box_w - edge, 1) / std::max(bw, 1e-9),
                         std::max(o.box_h - edge, 1) / std::max(bh, 1e-9));
        out_w = o.box_w;
        out_h = o.box_h;
    }
    if (double(out_w) * out_h > 400e6) {
        free_picture(&picture);
        return fail("the picture is too large at this resolution");
    }

    HDC dc = winplat::create_output_dc(o.kind, o.output, out_w, out_h, o.dpi);
    if (!dc) {
        free_picture(&picture);
        return fail(std::string("cannot write ") + o.output);
    }
    // The picture centred on the page (less its last pixel for a frame), turned
    // about its centre (counter-clockwise).
    double cx = (out_w - edge) / 2.0, cy = (out_h - edge) / 2.0;
    RECT dest{LONG(std::lround(cx - w * scale / 2)), LONG(std::lround(cy - hh * scale / 2)),
              LONG(std::lround(cx + w * scale / 2)), LONG(std::lround(cy + hh * scale / 2))};
    if (turned) {
        SetGraphicsMode(dc, GM_ADVANCED);
        XFORM x{FLOAT(c), FLOAT(-s), FLOAT(s), FLOAT(c), FLOAT(cx - cx * c - cy * s), FLOAT(cy + cx * s - cy * c)};
        SetWorldTransform(dc, &x);
    }
    // A frame without width or height holds no picture: nothing is drawn.
    bool empty = picture.width == 0 || picture.height == 0;
    BOOL played = empty || play_picture(dc, picture, dest, turned);
    free_picture(&picture);
    if (!winplat::close_output_dc(dc))
        return fail(std::string("cannot write ") + o.output);
    if (!played) {
        std::fprintf(stderr, "emfrender: %s is damaged; drew what could be read\n", o.input);
        return 2;
    }
    return 0;
}
