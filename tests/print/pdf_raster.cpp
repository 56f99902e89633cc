/*
 * Runs poppler's pdfinfo and pdftoppm as child processes, parses what they print or write, and
 * measures or compares the resulting pixels. Both page renderers go through one helper that
 * renders into a fresh temporary directory, loads the picture and deletes it again. Measuring and
 * comparing then work purely on pixels in memory.
 */
#include "tests/print/pdf_raster.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <fstream>
#include <sstream>

namespace winplat::testing {

namespace {

bool executable(const char* path) { return access(path, X_OK) == 0; }

// Gives the command's standard output; the exit status is dropped and a failed popen yields an
// empty string, so callers must judge by the text.
std::string run(const std::string& command)
{
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

}  // namespace

bool have_poppler() { return executable("/usr/bin/pdfinfo") && executable("/usr/bin/pdftoppm"); }

bool pdf_info(const std::string& path, PdfInfo* info)
{
    std::istringstream out(run("/usr/bin/pdfinfo '" + path + "' 2>/dev/null"));
    std::string line;
    *info = PdfInfo{};
    // The offsets 6 and 10 are the lengths of the two labels; atoi and the leading blank in the
    // format skip the padding behind them.
    while (std::getline(out, line)) {
        if (line.rfind("Pages:", 0) == 0)
            info->pages = std::atoi(line.c_str() + 6);
        else if (line.rfind("Page size:", 0) == 0)
            std::sscanf(line.c_str() + 10, " %lf x %lf", &info->width_pt, &info->height_pt);
    }
    return info->pages > 0;
}

void GreyPage::ink(int box[4], int threshold) const
{
    // Starts inside out, so the first dark pixel sets all four sides.
    box[0] = width;
    box[1] = height;
    box[2] = box[3] = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) < threshold) {
                box[0] = std::min(box[0], x);
                box[1] = std::min(box[1], y);
                // Right and bottom are exclusive: a lone dark pixel at (3, 5) gives 3, 5, 4, 6.
                box[2] = std::max(box[2], x + 1);
                box[3] = std::max(box[3], y + 1);
            }
    // Any dark pixel makes the right side at least 1, so 0 here means none was found.
    if (box[2] == 0)
        box[0] = box[1] = 0;
}

namespace {

int grey_at(const GreyPage& page, int x, int y)
{
    return x < 0 || y < 0 || x >= page.width || y >= page.height ? 255 : page.at(x, y);
}

// Pixels of the rectangle of one page outside the range of the other page's pixels
// around the same place, widened by the tolerance: an edge a pixel away, or blended
// into its neighbours, still matches.
int unmatched(const GreyPage& a, int ax, int ay, const GreyPage& b, int bx, int by, int w, int h, int tolerance)
{
    int count = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int v = grey_at(a, ax + x, ay + y), low = 255, high = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    int n = grey_at(b, bx + x + dx, by + y + dy);
                    low = std::min(low, n);
                    high = std::max(high, n);
                }
            // With neighbours from 100 to 200 and a tolerance of 48, values from 52 to 248 match.
            count += v < low - tolerance || v > high + tolerance;
        }
    return count;
}

}  // namespace

// Both directions are needed: a thin line only in b leaves a's white pixels within b's local
// range, and only the pass from b's side counts it. One place can count twice.
int pixels_apart(const GreyPage& a, int ax, int ay, const GreyPage& b, int bx, int by, int w, int h, int tolerance)
{
    return unmatched(a, ax, ay, b, bx, by, w, h, tolerance) + unmatched(b, bx, by, a, ax, ay, w, h, tolerance);
}

namespace {

// pdftoppm's PGM (grey) or PPM (colour) file of page 1: its size and bytes.
bool render_page_bytes(const std::string& path, int dpi, bool colour, int* width, int* height,
                       std::vector<unsigned char>* bytes)
{
    char dir[] = "/tmp/pdfpageXXXXXX";
    if (!mkdtemp(dir))
        return false;
    std::string base = std::string(dir) + "/page";
    // With -singlefile the output name carries no page number, so it is exactly base plus the
    // extension.
    std::string command = std::string("/usr/bin/pdftoppm ") + (colour ? "" : "-gray ") + "-r " +
                          std::to_string(dpi) + " -f 1 -l 1 -singlefile '" + path + "' '" + base + "' 2>/dev/null";
    bool ok = std::system(command.c_str()) == 0;
    std::string file = base + (colour ? ".ppm" : ".pgm");
    if (ok) {
        std::ifstream in(file, std::ios::binary);
        std::string magic;
        int maxval = 0;
        in >> magic >> *width >> *height >> maxval;
        // Exactly one whitespace byte separates the header from the pixels; skipping more could
        // swallow pixel bytes that look like blanks.
        in.get();
        ok = magic == (colour ? "P6" : "P5") && maxval == 255 && *width > 0 && *height > 0;
        if (ok) {
            bytes->resize(size_t(*width) * size_t(*height) * (colour ? 3 : 1));
            in.read(reinterpret_cast<char*>(bytes->data()), std::streamsize(bytes->size()));
            ok = static_cast<size_t>(in.gcount()) == bytes->size();
        }
    }
    // Runs after a failed rendering too; the file must go first because rmdir removes only empty
    // directories.
    unlink(file.c_str());
    rmdir(dir);
    return ok;
}

}  // namespace

bool render_pdf_page(const std::string& path, int dpi, GreyPage* page)
{
    return render_page_bytes(path, dpi, false, &page->width, &page->height, &page->pixels);
}

bool render_pdf_page(const std::string& path, int dpi, ColourPage* page)
{
    std::vector<unsigned char> bytes;
    if (!render_page_bytes(path, dpi, true, &page->width, &page->height, &bytes))
        return false;
    page->pixels.resize(bytes.size() / 3);
    // Packs three bytes into one value: 0x12, 0x34, 0x56 become 0x123456.
    for (size_t i = 0; i < page->pixels.size(); ++i)
        page->pixels[i] = (unsigned(bytes[3 * i]) << 16) | (unsigned(bytes[3 * i + 1]) << 8) | bytes[3 * i + 2];
    return true;
}

}  // namespace winplat::testing
