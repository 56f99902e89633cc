// Writes metafile bytes record by record, for files no GDI call would make:
// damaged records, lying headers, counts and offsets out of range, records the
// recorder does not write, and the fuzzer's seeds. Plain C++ without the platform
// or a test framework; whole records are written through their layouts in
// winplat/emf_records.h, as the recorder writes them.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include <winplat/emf_records.h>

namespace winplat::testing {

struct EmfFrame {
    int32_t left, top, right, bottom;  // 0.01 mm
};

class EmfBytes {
public:
    // A header for a reference device of device_px pixels on device_mm millimetres
    // (both axes), the frame in 0.01 mm.
    explicit EmfBytes(EmfFrame frame = {0, 0, 1600, 1600}, int32_t device_px = 1000, int32_t device_mm = 250,
                      uint16_t handles = 1);

    // A record of a layout's fields, then the bytes of after, padded to 4 bytes.
    template <emr::Layout T>
    EmfBytes& record(uint32_t type, const T& fields, const std::vector<uint8_t>& after = {})
    {
        size_t at = emr::begin_record(data_, type);
        emr::write(data_, fields);
        data_.append(after);
        emr::end_record(data_, at);
        ++records_;
        return *this;
    }
    // A record of 32-bit words, its size written from its length.
    EmfBytes& record(uint32_t type, std::initializer_list<uint32_t> words);
    // A record with a size field of our choosing (which may lie).
    EmfBytes& record_sized(uint32_t type, uint32_t size_field, std::initializer_list<uint32_t> words);
    // Bytes appended as they are.
    EmfBytes& raw(std::initializer_list<uint8_t> bytes);
    EmfBytes& eof();

    // The finished bytes: nBytes and nRecords set (nBytes as given when not 0).
    std::vector<uint8_t> bytes(uint32_t claimed_size = 0) const;

    static uint32_t f32(float f);

private:
    ByteWriter data_;
    uint32_t records_ = 1;
};

}  // namespace winplat::testing
