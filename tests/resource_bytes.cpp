/*
 * Supplies resource bytes for tests in two ways: the menu, accelerator, dialog and string samples
 * are put together byte by byte, independent of the encoders, while resource sets and icon images
 * go through resfmt. Numbers in the samples are little-endian and texts have one byte per
 * character, as in the 16-bit formats. set32 overwrites a number in that same byte order.
 */
#include "tests/resource_bytes.h"

#include <winplat/resfmt/encode.h>

namespace winplat::testing {

// The four bytes from at must already exist, as b is not grown; 0x12345678 is stored as 78 56 34
// 12.
void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes resource_set(const std::vector<ResourceEntry>& entries)
{
    std::vector<resfmt::ResourceData> resources;
    for (const ResourceEntry& e : entries) {
        // "#7" becomes the integer name 7, and other names, the empty one included, stay text.
        // stoul throws when no digits follow the #.
        resfmt::ResourceName name = !e.name.empty() && e.name[0] == '#'
                                        ? resfmt::ResourceName::of(static_cast<uint16_t>(std::stoul(e.name.substr(1))))
                                        : resfmt::ResourceName::of(e.name);
        resources.push_back(resfmt::ResourceData{resfmt::ResourceName::of(e.type), std::move(name), e.data});
    }
    return resfmt::encode_resource_set(resources);
}

Bytes sample_menu()
{
    // A popup has no id, so its text follows the flags directly. Its MF_END closes the top level,
    // the separator's closes the popup.
    return {
        0x00, 0x00, 0x00, 0x00,                   // version 0, items right behind the header
        0x90, 0x00, '&', 'F', 'i', 'l', 'e', 0,   // MF_POPUP | MF_END "&File"
        0x08, 0x00, 100, 0x00,                    // MF_CHECKED, id 100
        '&', 'O', 'p', 'e', 'n', 0,               //   "&Open"
        0x80, 0x00, 0x00, 0x00, 0,                // MF_END, id 0, "": a separator
    };
}

Bytes sample_accelerators()
{
    // Five bytes per entry: flags, a 16-bit key and a 16-bit id, so 0x04, 0x01 is 0x0104 = 260.
    // Flag 0x80 ends the table.
    return {
        0x05, 0x70, 0x00, 0x04, 0x01,  // FVIRTKEY | FSHIFT, VK_F1, 260
        0x80, 'a', 0x00, 0x05, 0x00,   // the last entry: 'a', 5
    };
}

Bytes sample_dialog()
{
    // The count byte must match the control blocks that follow. 0xFF in place of a text announces
    // a 16-bit number, and each control ends with the length of its creation data, here 0 and 2.
    return {
        0x40, 0x00, 0xC8, 0x80,                          // WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_SETFONT
        2,                                               // controls
        10, 0, 20, 0, 100, 0, 50, 0,                     // x, y, cx, cy
        0xFF, 7, 0,                                      // menu #7
        0,                                               // the standard class
        'T', 'i', 't', 'l', 'e', 0,                      // caption
        8, 0, 'H', 'e', 'l', 'v', 0,                     // font
        1, 0, 2, 0, 30, 0, 10, 0, 0xFF, 0xFF,            // control 0: place, id -1
        0x00, 0x00, 0x02, 0x50, 0x82,                    //   style, STATIC
        'H', 'e', 'l', 'l', 'o', 0, 0,                   //   text, no creation data
        5, 0, 6, 0, 16, 0, 16, 0, 9, 0,                  // control 1: place, id 9
        0x03, 0x00, 0x00, 0x50,                          //   style
        'M', 'y', 'C', 'l', 'a', 's', 's', 0,            //   class by name
        0xFF, 3, 0, 2, 0xAB, 0xCD,                       //   text #3, two bytes of creation data
    };
}

Bytes sample_strings()
{
    Bytes b;
    // A string block has 16 slots, and an empty one is a lone zero length byte: 16 length bytes
    // plus 3 and 7 letters make 26 bytes.
    for (int i = 0; i < 16; ++i) {
        std::string s = i == 1 ? "one" : i == 15 ? "fifteen" : "";
        b.push_back(static_cast<uint8_t>(s.size()));
        b.insert(b.end(), s.begin(), s.end());
    }
    return b;
}

// The height is the number of rows; mask needs at least as many, and each row of both at least
// width entries, since indexing is unchecked. An x in the mask makes its pixel transparent.
Bytes icon_image(int width, int bits, const std::vector<uint32_t>& palette,
                 const std::vector<std::vector<uint32_t>>& rows, const std::vector<std::string>& mask)
{
    resfmt::IconBitmap image;
    image.width = width;
    image.height = static_cast<int>(rows.size());
    image.bits = bits;
    image.palette = palette;
    for (size_t row = 0; row < rows.size(); ++row)
        for (int col = 0; col < width; ++col) {
            image.values.push_back(rows[row][static_cast<size_t>(col)]);
            image.transparent.push_back(mask[row][static_cast<size_t>(col)] == 'x');
        }
    return resfmt::encode_icon_image(image);
}

}  // namespace winplat::testing
