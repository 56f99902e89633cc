// Icon files (.ico): the reader checks every offset and count through
// winplat::ByteReader, as a straight line of early returns; the writer encodes
// each image with the resource format's encoder.
#include "ico.h"

#include <cstring>
#include <map>
#include <numeric>

#include <winplat/byte_reader.h>
#include <winplat/resfmt/encode.h>
#include <winplat/resfmt/parse.h>

namespace winplat::rc {
namespace {

// Three 16-bit fields open the file: reserved, type and image count.
constexpr size_t kIcoHeader = 6;
// One directory entry: four single bytes, two 16-bit fields, then the 32-bit size and offset, 4 +
// 4 + 8 bytes.
constexpr size_t kIcoEntry = 16;

// Checks the place of image `index` and its bitmap header, and takes its bytes.
bool read_image(const std::vector<uint8_t>& file, size_t index, uint32_t offset, uint32_t size, IcoImage* image,
                std::string* error)
{
    const std::string which = "icon image " + std::to_string(index);
    ByteReader bitmap;
    // From here on reads go through bitmap, so their offsets count from the start of the image,
    // not of the file.
    if (!ByteReader(file.data(), file.size()).sub_at(offset, size, &bitmap)) {
        *error = which + " at offset " + std::to_string(offset) + " with " + std::to_string(size) +
                 " bytes lies outside the file (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    const uint8_t* signature;
    // Must come before the header check: a PNG's first four bytes read as a huge header size and
    // pass it, and the "DR" of its IHDR chunk at offset 14 would then be reported as 21060 bits
    // per pixel.
    if (bitmap.size() >= 8 && bitmap.bytes_at(0, 4, &signature) && std::memcmp(signature, "\x89PNG", 4) == 0) {
        *error = which + " is a PNG image; only bitmap images are supported";
        return false;
    }
    uint32_t header_size, compression;
    uint16_t bits;
    // Both the size the header claims and the bytes present must cover a whole header. Offsets 14
    // and 16 are its bit count and compression fields; both are set once this test passes.
    if (!bitmap.u32_at(0, &header_size) || header_size < resfmt::kBitmapHeaderSize ||
        bitmap.size() < resfmt::kBitmapHeaderSize || !bitmap.u16_at(14, &bits) || !bitmap.u32_at(16, &compression)) {
        *error = which + " has no bitmap header";
        return false;
    }
    // 16 bits per pixel is refused too.
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        *error = which + " has " + std::to_string(bits) + " bits per pixel";
        return false;
    }
    if (compression != 0) {
        *error = which + " is compressed";
        return false;
    }
    // A directory entry may leave its bit count 0; the bitmap's own header then supplies it. A
    // nonzero directory value is kept.
    if (image->entry.bit_count == 0)
        image->entry.bit_count = bits;
    image->entry.image_size = size;
    // The image owns a copy, so it stays valid after the file's buffer is gone.
    image->data.assign(bitmap.data(), bitmap.data() + bitmap.size());
    return true;
}

}  // namespace

// Works in two passes: the directory with each image's bytes, then a trial parse of each image. On
// false, images may already hold those read before the failure, so callers use it only on true.
bool read_ico(const std::vector<uint8_t>& file, std::vector<IcoImage>* images, std::string* error)
{
    ByteReader r(file.data(), file.size());
    uint16_t reserved, type, count;
    if (!r.u16(&reserved) || !r.u16(&type) || !r.u16(&count)) {
        *error = "file is too short for an icon header (" + std::to_string(file.size()) + " bytes)";
        return false;
    }
    // Type 1 marks icons; cursor files share the layout but carry type 2.
    if (reserved != 0 || type != 1) {
        *error = "file is not an icon file";
        return false;
    }
    if (count == 0) {
        *error = "icon file holds no images";
        return false;
    }
    images->clear();
    // Each turn consumes one entry, so the space required shrinks with i: for three images 48
    // bytes, then 32, then 16.
    for (size_t i = 0; i < count; ++i) {
        uint8_t width, height, colors, reserved_byte;
        uint16_t planes, bit_count;
        uint32_t size, offset;
        // The whole directory is checked before the first image.
        if (!r.fits((count - i) * kIcoEntry) || !r.u8(&width) || !r.u8(&height) || !r.u8(&colors) ||
            !r.u8(&reserved_byte) || !r.u16(&planes) || !r.u16(&bit_count) || !r.u32(&size) || !r.u32(&offset)) {
            *error = "icon directory of " + std::to_string(count) + " images runs past the end of the file (" +
                     std::to_string(file.size()) + " bytes)";
            return false;
        }
        IcoImage image;
        // A side is stored in one byte, so 256 does not fit and is written as 0.
        image.entry.width = width ? width : 256;
        image.entry.height = height ? height : 256;
        image.entry.color_count = colors;
        image.entry.planes = planes ? planes : 1;
        image.entry.bit_count = bit_count;
        // Runs after bit_count is set, because read_image replaces it only when it is 0.
        if (!read_image(file, i, offset, size, &image, error))
            return false;
        images->push_back(std::move(image));
    }
    // Each image must also be one the platform can show.
    for (size_t i = 0; i < images->size(); ++i) {
        const std::vector<uint8_t>& data = (*images)[i].data;
        auto shown = resfmt::parse_icon_image(data.data(), data.size());
        if (!shown) {
            *error = "image " + std::to_string(i) + ": " + shown.error().message;
            return false;
        }
    }
    return true;
}

// Encodes all images before writing anything, since the directory needs every blob's size. The
// output file is assigned only at the end, so a failure leaves it untouched.
bool write_ico(const std::vector<ArgbImage>& images, int bits, std::vector<uint8_t>* file, std::string* error)
{
    if (bits != 32 && bits != 4) {
        *error = "icons are written with 4 or 32 bits per pixel";
        return false;
    }
    std::vector<std::vector<uint8_t>> blobs;
    for (const ArgbImage& img : images) {
        // The pixel count must match the sides exactly, as the loop below takes the pixels in
        // order without looking at rows.
        if (img.width < 1 || img.width > resfmt::kMaxIconSide || img.height < 1 || img.height > resfmt::kMaxIconSide ||
            img.pixels.size() != static_cast<size_t>(img.width) * img.height) {
            *error = "icon image of " + std::to_string(img.width) + " x " + std::to_string(img.height) +
                     " pixels is not valid";
            return false;
        }
        resfmt::IconBitmap bitmap;
        bitmap.width = img.width;
        bitmap.height = img.height;
        bitmap.bits = bits;
        // Maps a colour to its palette position; it starts afresh for each image, so the limit of
        // 16 colours applies per image.
        std::map<uint32_t, uint32_t> index;
        for (uint32_t p : img.pixels) {
            // Alpha 0x7F counts as transparent, 0x80 as opaque.
            const bool opaque = (p >> 24) >= 0x80;
            bitmap.transparent.push_back(!opaque);
            if (bits == 32) {
                bitmap.values.push_back(opaque ? p : 0);
                continue;
            }
            // Alpha is dropped before the lookup, so 0xFFFF0000 and 0x80FF0000 share one palette
            // entry.
            const uint32_t rgb = p & 0xFFFFFF;
            if (opaque && !index.count(rgb)) {
                // Checked before adding: the 16th colour still fits, the 17th fails. Transparent
                // pixels take no entry.
                if (bitmap.palette.size() == 16) {
                    *error = "icon image has more than 16 colours";
                    return false;
                }
                index[rgb] = static_cast<uint32_t>(bitmap.palette.size());
                bitmap.palette.push_back(rgb);
            }
            bitmap.values.push_back(opaque ? index[rgb] : 0);
        }
        // Unused entries are filled with black, so the palette always has the 16 colours the
        // directory entry states.
        if (bits == 4)
            bitmap.palette.resize(16, 0);
        blobs.push_back(resfmt::encode_icon_image(bitmap));
    }

    resfmt::ByteWriter w;
    w.u16(0);
    w.u16(1);
    w.u16(static_cast<uint16_t>(images.size()));
    // The first image follows the whole directory: with two images it starts at 6 + 32 = 38, and
    // the second at 38 plus the size of the first blob.
    uint32_t offset = static_cast<uint32_t>(kIcoHeader + kIcoEntry * images.size());
    for (size_t i = 0; i < images.size(); ++i) {
        w.u8(static_cast<uint8_t>(images[i].width == 256 ? 0 : images[i].width));
        w.u8(static_cast<uint8_t>(images[i].height == 256 ? 0 : images[i].height));
        w.u8(static_cast<uint8_t>(bits == 4 ? 16 : 0));
        w.u8(0);
        w.u16(1);
        w.u16(static_cast<uint16_t>(bits));
        w.u32(static_cast<uint32_t>(blobs[i].size()));
        w.u32(offset);
        offset += static_cast<uint32_t>(blobs[i].size());
    }
    // Same order as the directory, which the offsets written above rely on.
    for (const auto& b : blobs)
        w.append(b);
    *file = w.take();
    return true;
}

ArgbImage scale_image(const ArgbImage& image, int width, int height)
{
    ArgbImage out;
    out.width = width;
    out.height = height;
    // The result then carries the requested size but no pixels.
    if (image.width <= 0 || image.height <= 0 || width <= 0 || height <= 0)
        return out;
    // Repeating each pixel to the common multiple L, every output pixel covers L / new
    // repeated pixels on each axis, the u-th of which comes from source pixel u * old / L.
    int64_t lx = std::lcm<int64_t>(image.width, width), ly = std::lcm<int64_t>(image.height, height);
    // Source pixels averaged per output pixel on each axis. From 32 to 48 wide, lx is 96 and bx is
    // 2: output column 1 covers positions 2 and 3, which are source columns 0 and 1. From 16 to
    // 32, bx is 1 and each output pixel copies one source pixel.
    int64_t bx = lx / width, by = ly / height;
    out.pixels.reserve(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            uint64_t a = 0, r = 0, g = 0, b = 0;
            for (int64_t j = 0; j < by; ++j) {
                int64_t sy = (y * by + j) * image.height / ly;
                for (int64_t i = 0; i < bx; ++i) {
                    int64_t sx = (x * bx + i) * image.width / lx;
                    uint32_t p = image.pixels[static_cast<size_t>(sy * image.width + sx)];
                    uint32_t pa = p >> 24;
                    a += pa;
                    // Weighting by alpha keeps the hidden colour of transparent pixels from
                    // tinting the edges.
                    r += pa * ((p >> 16) & 0xFF);
                    g += pa * ((p >> 8) & 0xFF);
                    b += pa * (p & 0xFF);
                }
            }
            uint64_t n = static_cast<uint64_t>(bx * by);
            uint32_t pixel = 0;
            // With no alpha in the block there is nothing to divide by, and the pixel stays 0.
            if (a) {
                // Colours are divided by the alpha sum, alpha by the sample count; adding half the
                // divisor rounds to nearest. Averaging 0xFFFF0000 with 0 gives alpha (255 + 1) / 2
                // = 128 and red still 255, so 0x80FF0000.
                auto channel = [&](uint64_t sum) { return static_cast<uint32_t>((sum + a / 2) / a); };
                pixel = static_cast<uint32_t>((a + n / 2) / n) << 24 | channel(r) << 16 | channel(g) << 8 | channel(b);
            }
            out.pixels.push_back(pixel);
        }
    }
    return out;
}

}  // namespace winplat::rc
