/*
 * Builds metafile bytes in one growing buffer, low byte first: the constructor appends the header,
 * and the record calls append behind it. They return the object, so calls can be chained. bytes()
 * fills in the total size and record count on a copy, so the builder itself stays unfinished and
 * can grow further.
 */
#include "tests/emf/emf_bytes.h"

#include <cstring>

namespace winplat::testing {

namespace {

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v.push_back(uint8_t(x >> (8 * i)));
}

void set32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
    for (int i = 0; i < 4; ++i)
        v[at + i] = uint8_t(x >> (8 * i));
}

}  // namespace

EmfBytes::EmfBytes(EmfFrame frame, int32_t device_px, int32_t device_mm, uint16_t handles)
{
    // The words from here on must add up to the 108 bytes claimed next. With the default arguments
    // the right bound is 1600 * 1000 / (250 * 100) = 64 pixels.
    put32(data_, 1);    // EMR_HEADER
    put32(data_, 108);  // header size
    // Bounds in reference pixels, then the frame.
    for (int32_t v : {frame.left * device_px / (device_mm * 100), frame.top * device_px / (device_mm * 100),
                      frame.right * device_px / (device_mm * 100), frame.bottom * device_px / (device_mm * 100)})
        put32(data_, uint32_t(v));
    for (int32_t v : {frame.left, frame.top, frame.right, frame.bottom})
        put32(data_, uint32_t(v));
    put32(data_, 0x464D4520);  // signature
    put32(data_, 0x10000);     // version
    put32(data_, 0);           // bytes, set by bytes()
    put32(data_, 0);           // records, set by bytes()
    put32(data_, handles);     // handles and a reserved zero
    put32(data_, 0);           // description: none
    put32(data_, 0);
    put32(data_, 0);  // palette entries
    for (int32_t v : {device_px, device_px, device_mm, device_mm})
        put32(data_, uint32_t(v));
    put32(data_, 0);  // no pixel format
    put32(data_, 0);
    put32(data_, 0);
    put32(data_, uint32_t(device_mm * 1000));
    put32(data_, uint32_t(device_mm * 1000));
}

EmfBytes& EmfBytes::record(uint32_t type, std::initializer_list<uint32_t> words)
{
    return record_sized(type, uint32_t(8 + 4 * words.size()), words);
}

EmfBytes& EmfBytes::record_sized(uint32_t type, uint32_t size_field, std::initializer_list<uint32_t> words)
{
    put32(data_, type);
    put32(data_, size_field);
    for (uint32_t w : words)
        put32(data_, w);
    // Counts one record whatever size_field claims; records_ starts at 1 for the header.
    ++records_;
    return *this;
}

// Leaves the record count alone, even if the bytes form a record.
EmfBytes& EmfBytes::raw(std::initializer_list<uint8_t> bytes)
{
    data_.insert(data_.end(), bytes);
    return *this;
}

// Three words make a record of 8 + 12 = 20 bytes, the size its last word repeats.
EmfBytes& EmfBytes::eof() { return record(14, {0, 16, 20}); }

std::vector<uint8_t> EmfBytes::bytes(uint32_t claimed_size) const
{
    std::vector<uint8_t> out = data_;
    // Offsets 48 and 52 are the two zero words the constructor left for this.
    set32(out, 48, claimed_size ? claimed_size : uint32_t(out.size()));
    set32(out, 52, records_);
    return out;
}

uint32_t EmfBytes::f32(float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    return v;
}

}  // namespace winplat::testing
