// Writes Windows metafile bytes record by record, for records no GDI call on the
// recording DC makes (TEXTOUT, device-dependent bitmaps, regions), damaged
// records and lying headers, and the fuzzer's seeds. Plain C++ on the byte
// writer and the format's layouts (winplat/wmf_records.h).
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace winplat::testing {

class WmfBytes {
public:
    explicit WmfBytes(uint16_t objects = 0);

    // A record of 16-bit parameter words, its size written from its length.
    WmfBytes& record(uint16_t function, std::initializer_list<int32_t> words);
    // A record of words followed by bytes (padded to a word).
    WmfBytes& record(uint16_t function, std::initializer_list<int32_t> words, const std::vector<uint8_t>& bytes,
                     std::initializer_list<int32_t> after = {});
    // A record with a size field of our choosing (which may lie), in words.
    WmfBytes& record_sized(uint16_t function, uint32_t size_words, std::initializer_list<int32_t> words);
    WmfBytes& eof();

    // The finished bytes: the header's size and largest record set (the size as
    // given when not 0).
    std::vector<uint8_t> bytes(uint32_t claimed_words = 0) const;

    // A placeable header (with its checksum, or a wrong one) before a metafile.
    static std::vector<uint8_t> placeable(const std::vector<uint8_t>& wmf, int16_t left, int16_t top, int16_t right,
                                          int16_t bottom, uint16_t inch, bool good_checksum = true);
    // A packed DIB of 24-bit pixels, rows given top first (stored bottom-up).
    static std::vector<uint8_t> dib24(int width, int height, const std::vector<uint32_t>& rgb_top_down);
    // The colour as two words, low first.
    static int32_t lo(uint32_t color) { return int32_t(color & 0xFFFF); }
    static int32_t hi(uint32_t color) { return int32_t(color >> 16); }

private:
    std::vector<uint8_t> data_;
    uint32_t max_record_ = 0;
};

}  // namespace winplat::testing
