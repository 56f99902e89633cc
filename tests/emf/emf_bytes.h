// Writes metafile bytes record by record, for files no GDI call would make:
// damaged records, lying headers, counts and offsets out of range, and the
// fuzzer's seeds. Plain C++ without the platform or a test framework.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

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
    std::vector<uint8_t> data_;
    uint32_t records_ = 1;
};

}  // namespace winplat::testing
