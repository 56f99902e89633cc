/*
 * Builds metafile bytes in one growing buffer: the constructor writes the header, later calls
 * append records and count them, and bytes() patches the header's size and count in a copy, so the
 * object can be extended afterwards.
 */
#include "tests/emf/emf_bytes.h"

#include <cstring>

namespace winplat::testing {

EmfBytes::EmfBytes(EmfFrame frame, int32_t device_px, int32_t device_mm, uint16_t handles)
{
    // Bounds in reference pixels, then the frame; nBytes and nRecords are set by bytes().
    auto px = [&](int32_t v) { return v * device_px / (device_mm * 100); };
    emr::Header h;
    // With the defaults, 1600 becomes 1600 * 1000 / 25000 = 64 pixels, rounded toward zero;
    // device_mm must not be 0.
    h.bounds = emr::Rect{px(frame.left), px(frame.top), px(frame.right), px(frame.bottom)};
    h.frame = emr::Rect{frame.left, frame.top, frame.right, frame.bottom};
    h.handles = handles;
    h.device = emr::Size{device_px, device_px};
    h.millimeters = emr::Size{device_mm, device_mm};
    h.micrometers = emr::Size{device_mm * 1000, device_mm * 1000};
    emr::write_record(data_, 1 /* EMR_HEADER */, h);
}

EmfBytes& EmfBytes::record(uint32_t type, std::initializer_list<uint32_t> words)
{
    return record_sized(type, uint32_t(8 + 4 * words.size()), words);
}

EmfBytes& EmfBytes::record_sized(uint32_t type, uint32_t size_field, std::initializer_list<uint32_t> words)
{
    data_.u32(type);
    data_.u32(size_field);
    for (uint32_t w : words)
        data_.u32(w);
    ++records_;
    return *this;
}

// Leaves the record count alone, so a record assembled from raw bytes is missing from nRecords.
EmfBytes& EmfBytes::raw(std::initializer_list<uint8_t> bytes)
{
    data_.bytes(bytes.begin(), bytes.size());
    return *this;
}

EmfBytes& EmfBytes::eof() { return record(14 /* EMR_EOF */, emr::Eof{}); }

std::vector<uint8_t> EmfBytes::bytes(uint32_t claimed_size) const
{
    ByteWriter out = data_;
    // Zero selects the real length, so a claimed size of 0 cannot be written.
    out.put_u32_at(emr::kHeaderBytesAt, claimed_size ? claimed_size : uint32_t(out.size()));
    out.put_u32_at(emr::kHeaderRecordsAt, records_);
    return out.take();
}

uint32_t EmfBytes::f32(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}  // namespace winplat::testing
