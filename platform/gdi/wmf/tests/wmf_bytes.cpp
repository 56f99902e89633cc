/*
 * Assembles a metafile as a growing byte vector that begins with the header. Each record is built
 * in a writer of its own and then appended, while the longest length so far is kept for the
 * header. bytes() fills in the two header totals on a copy, so it can be called more than once and
 * records may still be added afterwards. The static helpers work on finished bytes and share none
 * of that state.
 */
#include "gdi/wmf/tests/wmf_bytes.h"

#include <algorithm>

#include <winplat/byte_reader.h>
#include <winplat/wmf_records.h>

namespace winplat::testing {

WmfBytes::WmfBytes(uint16_t objects)
{
    // The size and the largest record are set by bytes().
    wmr::Header h;
    h.objects = objects;
    ByteWriter w;
    emr::write(w, h);
    data_ = w.take();
}

WmfBytes& WmfBytes::record(uint16_t function, std::initializer_list<int32_t> words)
{
    // The 3 is the record head in words: two for the size and one for the function. One parameter
    // makes a size of 4.
    return record_sized(function, uint32_t(3 + words.size()), words);
}

WmfBytes& WmfBytes::record(uint16_t function, std::initializer_list<int32_t> words, const std::vector<uint8_t>& bytes,
                           std::initializer_list<int32_t> after)
{
    ByteWriter w;
    size_t at = wmr::begin_record(w, function);
    // The cast keeps the low 16 bits, so a height of -20 is stored as 0xFFEC.
    for (int32_t v : words)
        w.u16(uint16_t(v));
    w.append(bytes);
    // The writer holds this record alone, so a 13-character caption gets one zero byte and the
    // words after it stay aligned.
    w.align(2);
    for (int32_t v : after)
        w.u16(uint16_t(v));
    max_record_ = std::max(max_record_, wmr::end_record(w, at));
    data_.insert(data_.end(), w.data().begin(), w.data().end());
    return *this;
}

WmfBytes& WmfBytes::record_sized(uint16_t function, uint32_t size_words, std::initializer_list<int32_t> words)
{
    ByteWriter w;
    emr::write(w, wmr::RecordHead{size_words, function});
    for (int32_t v : words)
        w.u16(uint16_t(v));
    // Counts the words really written, not size_words, so a false size stays in its own record and
    // does not reach the header's maximum.
    max_record_ = std::max(max_record_, uint32_t(w.size() / 2));
    data_.insert(data_.end(), w.data().begin(), w.data().end());
    return *this;
}

WmfBytes& WmfBytes::eof() { return record(0x0000, {}); }

std::vector<uint8_t> WmfBytes::bytes(uint32_t claimed_words) const
{
    ByteWriter w;
    w.append(data_);
    w.put_u32_at(wmr::kHeaderSizeAt, claimed_words ? claimed_words : uint32_t(data_.size() / 2));
    w.put_u32_at(wmr::kMaxRecordAt, max_record_);
    return w.take();
}

std::vector<uint8_t> WmfBytes::placeable(const std::vector<uint8_t>& wmf, int16_t left, int16_t top, int16_t right,
                                         int16_t bottom, uint16_t inch, bool good_checksum)
{
    wmr::Placeable p;
    p.key = wmr::kPlaceableKey;
    p.left = left;
    p.top = top;
    p.right = right;
    p.bottom = bottom;
    p.inch = inch;
    ByteWriter w;
    emr::write(w, p);
    uint16_t sum = 0;
    ByteReader r(w.data().data(), w.size());
    // The checksum is the XOR of the header words before it. It is stored in the last word, and
    // the inverted form differs in every bit, so it can never match by chance.
    for (size_t i = 0; i < wmr::kChecksumWords; ++i) {
        uint16_t word = 0;
        r.u16_at(2 * i, &word);
        sum ^= word;
    }
    w.put_u16_at(emr::size_of<wmr::Placeable>() - 2, good_checksum ? sum : uint16_t(~sum));
    w.append(wmf);
    return w.take();
}

std::vector<uint8_t> WmfBytes::dib24(int width, int height, const std::vector<uint32_t>& rgb_top_down)
{
    ByteWriter w;
    // Rows are padded to 4 bytes: 5 pixels take 15 bytes and a stride of 16.
    size_t stride = (size_t(width) * 3 + 3) / 4 * 4;
    w.u32(40);
    w.i32(width);
    w.i32(height);
    w.u16(1);
    w.u16(24);
    w.u32(0);
    w.u32(uint32_t(stride * size_t(height)));
    // Completes the 40-byte header; 24-bit pixels need no colour table, so the rows follow at
    // once.
    w.zeros(16);
    // A positive height means bottom row first. The caller must supply width * height colours, as
    // the index is not checked.
    for (int y = height - 1; y >= 0; --y) {
        for (int x = 0; x < width; ++x) {
            uint32_t c = rgb_top_down[size_t(y) * size_t(width) + size_t(x)];
            w.u8(uint8_t(c >> 16));  // blue of a COLORREF
            w.u8(uint8_t(c >> 8));
            w.u8(uint8_t(c));
        }
        w.align(4);
    }
    return w.take();
}

}  // namespace winplat::testing
