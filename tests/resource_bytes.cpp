#include "tests/resource_bytes.h"

#include "kernel/resources.h"

namespace winplat::testing {

void put16(Bytes& b, uint16_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

void put32(Bytes& b, uint32_t v)
{
    put16(b, static_cast<uint16_t>(v));
    put16(b, static_cast<uint16_t>(v >> 16));
}

void put_str(Bytes& b, const std::string& s)
{
    b.insert(b.end(), s.begin(), s.end());
    b.push_back(0);
}

void set32(Bytes& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

Bytes resource_set(const std::vector<ResourceEntry>& entries)
{
    Bytes b = {'W', 'P', 'R', 'S'};
    put16(b, 1);
    put16(b, static_cast<uint16_t>(entries.size()));
    put32(b, 0);  // total size, below
    size_t dir = b.size();
    b.resize(b.size() + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const ResourceEntry& e = entries[i];
        size_t at = dir + 16 * i;
        set32(b, at, e.type);
        if (!e.name.empty() && e.name[0] == '#') {
            set32(b, at + 4, static_cast<uint32_t>(std::stoul(e.name.substr(1))));
        } else {
            set32(b, at + 4, kernel::kNameFlag | static_cast<uint32_t>(b.size()));
            put_str(b, e.name);
        }
        set32(b, at + 8, static_cast<uint32_t>(b.size()));
        set32(b, at + 12, static_cast<uint32_t>(e.data.size()));
        b.insert(b.end(), e.data.begin(), e.data.end());
    }
    set32(b, 8, static_cast<uint32_t>(b.size()));
    return b;
}

}  // namespace winplat::testing
