// winplat-ico: draws an icon file from a text drawing, so that the programs'
// icons are made from sources in the repository.
//
//   winplat-ico drawing.txt icon.ico
//   winplat-ico --png SIZE drawing.txt icon.png
//
// With --png it writes one SIZE x SIZE PNG image: the drawing's image of that
// size, else its largest one resampled.
//
// A drawing is lines of text:
//   # a comment
//   bits 4                 4 (16 colours, the default) or 32 bits per pixel
//   colour X RRGGBB        the character X stands for that colour
//   colour . none          ... or for a transparent pixel
//   image                  starts an image; its rows follow, one character a pixel
// Empty lines are left out; a line starting with '#' is a comment unless '#' is
// a colour and the line is a row of an image.
// Every row of an image has the same length; an icon file may hold several
// images (for example 32 x 32 and 16 x 16).
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <cairo.h>

#include "ico.h"

namespace {

bool parse_drawing(std::istream& in, int* bits, std::vector<winplat::rc::ArgbImage>* images, std::string* error)
{
    std::map<char, uint32_t> colours;
    std::string line;
    int number = 0;
    bool in_image = false;
    std::vector<std::string> rows;
    auto finish_image = [&]() {
        if (!in_image)
            return true;
        if (rows.empty()) {
            *error = "line " + std::to_string(number) + ": an image has no rows";
            return false;
        }
        winplat::rc::ArgbImage img;
        img.width = static_cast<int>(rows[0].size());
        img.height = static_cast<int>(rows.size());
        for (const std::string& row : rows)
            for (char c : row)
                img.pixels.push_back(colours[c]);
        images->push_back(std::move(img));
        rows.clear();
        return true;
    };
    while (std::getline(in, line)) {
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::string where = "line " + std::to_string(number) + ": ";
        if (line.empty() || (line[0] == '#' && !(in_image && colours.count('#'))))
            continue;
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "image") {
            if (!finish_image())
                return false;
            in_image = true;
        } else if (in_image && line.rfind("colour", 0) != 0 && line.rfind("bits", 0) != 0) {
            for (char c : line) {
                if (!colours.count(c)) {
                    *error = where + "no colour for '" + std::string(1, c) + "'";
                    return false;
                }
            }
            if (!rows.empty() && line.size() != rows[0].size()) {
                *error = where + "row of " + std::to_string(line.size()) + " pixels in an image " +
                         std::to_string(rows[0].size()) + " wide";
                return false;
            }
            rows.push_back(line);
        } else if (word == "bits") {
            words >> *bits;
        } else if (word == "colour") {
            std::string key, value;
            words >> key >> value;
            if (key.size() != 1 || value.empty()) {
                *error = where + "colour needs a character and a value";
                return false;
            }
            if (value == "none") {
                colours[key[0]] = 0;
                continue;
            }
            char* end = nullptr;
            unsigned long v = std::strtoul(value.c_str(), &end, 16);
            if (*end || (value.size() != 6 && value.size() != 8)) {
                *error = where + "colour value '" + value + "' is not RRGGBB or AARRGGBB";
                return false;
            }
            colours[key[0]] = value.size() == 6 ? (0xFF000000u | static_cast<uint32_t>(v)) : static_cast<uint32_t>(v);
        } else {
            *error = where + "unknown line '" + line + "'";
            return false;
        }
    }
    if (!finish_image())
        return false;
    if (images->empty()) {
        *error = "the drawing holds no image";
        return false;
    }
    return true;
}

// The image of the given size, else the largest one resampled to it.
winplat::rc::ArgbImage image_for_size(const std::vector<winplat::rc::ArgbImage>& images, int size)
{
    const winplat::rc::ArgbImage* largest = &images[0];
    for (const auto& image : images) {
        if (image.width == size && image.height == size)
            return image;
        if (image.width * image.height > largest->width * largest->height)
            largest = &image;
    }
    return winplat::rc::scale_image(*largest, size, size);
}

// Cairo's ARGB32 is premultiplied by alpha.
bool write_png(const winplat::rc::ArgbImage& image, const std::string& path)
{
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width, image.height);
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < image.height; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(data + static_cast<ptrdiff_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            uint32_t p = image.pixels[static_cast<size_t>(y) * image.width + x];
            uint32_t a = p >> 24;
            auto pre = [a](uint32_t c) { return (c * a + 127) / 255; };
            row[x] = a << 24 | pre((p >> 16) & 0xFF) << 16 | pre((p >> 8) & 0xFF) << 8 | pre(p & 0xFF);
        }
    }
    cairo_surface_mark_dirty(surface);
    bool ok = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    int png_size = 0;
    if (argc == 5 && std::string(argv[1]) == "--png") {
        char* end = nullptr;
        long size = std::strtol(argv[2], &end, 10);
        if (*end || size < 1 || size > 1024) {
            std::fprintf(stderr, "winplat-ico: --png wants a size from 1 to 1024\n");
            return 2;
        }
        png_size = static_cast<int>(size);
        argv += 2;
        argc -= 2;
    }
    if (argc != 3) {
        std::fprintf(stderr, "usage: winplat-ico drawing.txt icon.ico | winplat-ico --png SIZE drawing.txt icon.png\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "winplat-ico: cannot open %s\n", argv[1]);
        return 1;
    }
    int bits = 4;
    std::vector<winplat::rc::ArgbImage> images;
    std::string error;
    if (!parse_drawing(in, &bits, &images, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    if (png_size) {
        if (!write_png(image_for_size(images, png_size), argv[2])) {
            std::fprintf(stderr, "winplat-ico: cannot write %s\n", argv[2]);
            return 1;
        }
        return 0;
    }
    std::vector<uint8_t> file;
    if (!winplat::rc::write_ico(images, bits, &file, &error)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.c_str());
        return 1;
    }
    std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        if (!out) {
            std::fprintf(stderr, "winplat-ico: cannot write %s\n", argv[2]);
            return 1;
        }
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) {
        std::fprintf(stderr, "winplat-ico: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
