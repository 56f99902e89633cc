// Icon files (.ico).
#include "ico.h"

#include <algorithm>
#include <cstring>
#include <map>

namespace winplat::rc {
namespace {

uint16_t get16(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint16_t>(b[at] | (b[at + 1] << 8));
}

uint32_t get32(const std::vector<uint8_t>& b, size_t at)
{
    return static_cast<uint32_t>(get16(b, at)) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}

void put16(std::vector<uint8_t>& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(std::vector<uint8_t>& b, uint32_t v)
{
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}

constexpr size_t kIcoHeader = 6;
constexpr size_t kIcoEntry = 16;
constexpr size_t kBitmapHeader = 40;

}  // namespace

bool read_ico(const std::vector<uint8_t>& file, std::vector<IcoImage>* images, std::string* error)
{
    if (file.size() < kIcoHeader) {
        *error = "file is too short for an icon header (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    if (get16(file, 0) != 0 || get16(file, 2) != 1) {
        *error = "file is not an icon file";
        return false;
    }
    size_t count = get16(file, 4);
    if (count == 0) {
        *error = "icon file holds no images";
        return false;
    }
    if (count > (file.size() - kIcoHeader) / kIcoEntry) {
        *error = "icon directory of " + std::to_string(count) + " images runs past the end of the file (" +
                 std::to_string(file.size()) + " bytes)";
        return false;
    }
    images->clear();
    for (size_t i = 0; i < count; ++i) {
        size_t e = kIcoHeader + i * kIcoEntry;
        IcoImage image;
        image.entry.width = file[e] ? file[e] : 256;
        image.entry.height = file[e + 1] ? file[e + 1] : 256;
        image.entry.color_count = file[e + 2];
        image.entry.planes = get16(file, e + 4);
        image.entry.bit_count = get16(file, e + 6);
        uint32_t size = get32(file, e + 8);
        uint32_t offset = get32(file, e + 12);
        std::string which = "icon image " + std::to_string(i);
        if (offset > file.size() || size > file.size() - offset) {
            *error = which + " at offset " + std::to_string(offset) + " with " + std::to_string(size) +
                     " bytes lies outside the file (" + std::to_string(file.size()) + " bytes)";
            return false;
        }
        if (size >= 8 && std::memcmp(&file[offset], "\x89PNG", 4) == 0) {
            *error = which + " is a PNG image; only bitmap images are supported";
            return false;
        }
        if (size < kBitmapHeader || get32(file, offset) < kBitmapHeader) {
            *error = which + " has no bitmap header";
            return false;
        }
        uint16_t bits = get16(file, offset + 14);
        if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
            *error = which + " has " + std::to_string(bits) + " bits per pixel";
            return false;
        }
        if (get32(file, offset + 16) != 0) {
            *error = which + " is compressed";
            return false;
        }
        if (image.entry.bit_count == 0)
            image.entry.bit_count = bits;
        if (image.entry.planes == 0)
            image.entry.planes = 1;
        image.entry.image_size = size;
        image.data.assign(file.begin() + offset, file.begin() + offset + size);
        images->push_back(std::move(image));
    }
    return true;
}

bool write_ico(const std::vector<ArgbImage>& images, int bits, std::vector<uint8_t>* file, std::string* error)
{
    if (bits != 32 && bits != 4) {
        *error = "icons are written with 4 or 32 bits per pixel";
        return false;
    }
    std::vector<std::vector<uint8_t>> blobs;
    for (const ArgbImage& img : images) {
        if (img.width < 1 || img.width > 256 || img.height < 1 || img.height > 256 ||
            img.pixels.size() != static_cast<size_t>(img.width) * img.height) {
            *error = "icon image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                     " pixels is not valid";
            return false;
        }
        auto opaque = [&](size_t i) { return (img.pixels[i] >> 24) >= 0x80; };
        std::vector<uint32_t> palette;
        std::map<uint32_t, uint8_t> index;
        if (bits == 4) {
            for (size_t i = 0; i < img.pixels.size(); ++i) {
                uint32_t rgb = img.pixels[i] & 0xFFFFFF;
                if (!opaque(i) || index.count(rgb))
                    continue;
                if (palette.size() == 16) {
                    *error = "icon image has more than 16 colours";
                    return false;
                }
                index[rgb] = static_cast<uint8_t>(palette.size());
                palette.push_back(rgb);
            }
            palette.resize(16, 0);
        }
        const size_t w = static_cast<size_t>(img.width), h = static_cast<size_t>(img.height);
        const size_t xor_stride = ((w * bits + 31) / 32) * 4;
        const size_t and_stride = ((w + 31) / 32) * 4;
        std::vector<uint8_t> b;
        put32(b, kBitmapHeader);
        put32(b, static_cast<uint32_t>(w));
        put32(b, static_cast<uint32_t>(h * 2));
        put16(b, 1);
        put16(b, static_cast<uint16_t>(bits));
        put32(b, 0);
        put32(b, static_cast<uint32_t>((xor_stride + and_stride) * h));
        put32(b, 0);
        put32(b, 0);
        put32(b, bits == 4 ? 16 : 0);
        put32(b, 0);
        for (uint32_t rgb : palette) {
            b.push_back(static_cast<uint8_t>(rgb));
            b.push_back(static_cast<uint8_t>(rgb >> 8));
            b.push_back(static_cast<uint8_t>(rgb >> 16));
            b.push_back(0);
        }
        std::vector<uint8_t> xor_bits(xor_stride * h), and_bits(and_stride * h);
        for (size_t row = 0; row < h; ++row) {
            uint8_t* x = &xor_bits[(h - 1 - row) * xor_stride];
            uint8_t* m = &and_bits[(h - 1 - row) * and_stride];
            for (size_t col = 0; col < w; ++col) {
                size_t i = row * w + col;
                uint32_t p = img.pixels[i];
                if (!opaque(i))
                    m[col / 8] = static_cast<uint8_t>(m[col / 8] | (0x80 >> (col % 8)));
                if (bits == 32) {
                    uint32_t stored = opaque(i) ? p : 0;
                    x[col * 4] = static_cast<uint8_t>(stored);
                    x[col * 4 + 1] = static_cast<uint8_t>(stored >> 8);
                    x[col * 4 + 2] = static_cast<uint8_t>(stored >> 16);
                    x[col * 4 + 3] = static_cast<uint8_t>(stored >> 24);
                } else if (opaque(i)) {
                    uint8_t v = index[p & 0xFFFFFF];
                    x[col / 2] = static_cast<uint8_t>(x[col / 2] | (col % 2 ? v : v << 4));
                }
            }
        }
        b.insert(b.end(), xor_bits.begin(), xor_bits.end());
        b.insert(b.end(), and_bits.begin(), and_bits.end());
        blobs.push_back(std::move(b));
    }

    file->clear();
    put16(*file, 0);
    put16(*file, 1);
    put16(*file, static_cast<uint16_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(kIcoHeader + kIcoEntry * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        file->push_back(static_cast<uint8_t>(images[i].width == 256 ? 0 : images[i].width));
        file->push_back(static_cast<uint8_t>(images[i].height == 256 ? 0 : images[i].height));
        file->push_back(static_cast<uint8_t>(bits == 4 ? 16 : 0));
        file->push_back(0);
        put16(*file, 1);
        put16(*file, static_cast<uint16_t>(bits));
        put32(*file, static_cast<uint32_t>(blobs[i].size()));
        put32(*file, offset);
        offset += static_cast<uint32_t>(blobs[i].size());
    }
    for (const auto& b : blobs)
        file->insert(file->end(), b.begin(), b.end());
    return true;
}

}  // namespace winplat::rc
