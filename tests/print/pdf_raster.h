// Reading printed PDF documents back in tests, through poppler's command-line
// tools: the page count and size, and a page rendered to grey pixels.
#pragma once

#include <string>
#include <vector>

namespace winplat::testing {

// Whether pdfinfo and pdftoppm are installed.
bool have_poppler();

struct PdfInfo {
    int pages = 0;
    double width_pt = 0;  // of the first page
    double height_pt = 0;
};
// false when the file is no PDF poppler can read.
bool pdf_info(const std::string& path, PdfInfo* info);

// One page as 8-bit grey pixels, row by row.
struct GreyPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;

    unsigned char at(int x, int y) const { return pixels[size_t(y) * width + x]; }
    // The bounding box of pixels darker than threshold: left, top, right, bottom
    // (exclusive); all 0 when there are none.
    void ink(int box[4], int threshold = 250) const;
};
// How many pixels of two pictures differ where edges may lie a pixel apart or be
// blended: a pixel of the w x h rectangle at (ax, ay) of a counts when it lies
// outside the range of b's pixels within one pixel of the same place (from bx, by),
// widened by tolerance, and the same from b's side. Places outside either page
// count as white.
int pixels_apart(const GreyPage& a, int ax, int ay, const GreyPage& b, int bx, int by, int w, int h,
                 int tolerance = 48);

// Renders page 1 of a PDF at dpi dots per inch; false when it cannot.
bool render_pdf_page(const std::string& path, int dpi, GreyPage* page);

// One page in colour: 0xRRGGBB pixels, row by row.
struct ColourPage {
    int width = 0;
    int height = 0;
    std::vector<unsigned int> pixels;

    unsigned int at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};
bool render_pdf_page(const std::string& path, int dpi, ColourPage* page);

}  // namespace winplat::testing
