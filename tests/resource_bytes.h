// Compiled resource sets written by hand in tests: little-endian writers and the
// set layout of winplat-rc (header, directory, names, data).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace winplat::testing {

using Bytes = std::vector<uint8_t>;

void put16(Bytes& b, uint16_t v);
void put32(Bytes& b, uint32_t v);
void put_str(Bytes& b, const std::string& s);  // with its NUL
void set32(Bytes& b, size_t at, uint32_t v);

struct ResourceEntry {
    uint16_t type;
    std::string name;  // "#n" for an ordinal
    Bytes data;
};

// A whole resource set holding the entries in order.
Bytes resource_set(const std::vector<ResourceEntry>& entries);

}  // namespace winplat::testing
