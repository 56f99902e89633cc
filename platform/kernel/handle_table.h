// Typed handle tables: every handle of the platform is a 16-bit value made of a
// slot index and a generation, resolved by one validating lookup.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace winplat {

// Handle value layout: bits 0..(kIndexBits-1) slot index + 1, the rest the
// slot's generation. Value 0 is never a valid handle. A table may reserve the
// lowest index values (for example instance handles start at 32).
template <typename T, unsigned kIndexBits = 12, unsigned kFirstIndex = 1>
class HandleTable {
public:
    static_assert(kIndexBits < 16, "handles are 16 bits wide");
    static_assert(kFirstIndex >= 1, "value 0 names no slot");
    static constexpr unsigned kGenerationBits = 16 - kIndexBits;
    static constexpr uint32_t kMaxSlots = (1u << kIndexBits) - kFirstIndex;

    // Stores obj and returns its handle value, or 0 when the table is full.
    uint32_t add(std::unique_ptr<T> obj)
    {
        uint32_t slot;
        if (!free_.empty()) {
            slot = free_.back();
            free_.pop_back();
        } else {
            if (slots_.size() >= kMaxSlots)
                return 0;
            slot = static_cast<uint32_t>(slots_.size());
            slots_.push_back(Slot{});
        }
        slots_[slot].obj = std::move(obj);
        ++live_;
        return encode(slot, slots_[slot].generation);
    }

    // The object a handle value names, or nullptr for 0, a freed or stale handle,
    // or a value that was never handed out.
    T* get(uint32_t value) const
    {
        uint32_t slot;
        if (!decode(value, &slot))
            return nullptr;
        return slots_[slot].obj.get();  // null for an empty slot
    }

    // Frees the object a handle names; false when the handle is not valid.
    bool remove(uint32_t value)
    {
        uint32_t slot;
        if (!decode(value, &slot) || !slots_[slot].obj)
            return false;
        slots_[slot].obj.reset();
        slots_[slot].generation = (slots_[slot].generation + 1) & ((1u << kGenerationBits) - 1);
        free_.push_back(slot);
        --live_;
        return true;
    }

    size_t live_count() const { return live_; }

    // Calls fn(value, object&) for every live object, in slot order.
    template <typename Fn>
    void for_each(Fn fn) const
    {
        for (uint32_t i = 0; i < slots_.size(); ++i)
            if (slots_[i].obj)
                fn(encode(i, slots_[i].generation), *slots_[i].obj);
    }

    void clear()
    {
        slots_.clear();
        free_.clear();
        live_ = 0;
    }

private:
    struct Slot {
        std::unique_ptr<T> obj;
        uint32_t generation = 0;
    };

    static uint32_t encode(uint32_t slot, uint32_t generation)
    {
        return (slot + kFirstIndex) | (generation << kIndexBits);
    }

    // The slot a value names when its generation is the slot's. An index below
    // kFirstIndex (0 among them) wraps past every slot; a value above 16 bits
    // has generation bits no slot reaches. The slot may be empty.
    bool decode(uint32_t value, uint32_t* slot) const
    {
        const uint32_t s = (value & ((1u << kIndexBits) - 1)) - kFirstIndex;
        if (s >= slots_.size() || slots_[s].generation != (value >> kIndexBits))
            return false;
        *slot = s;
        return true;
    }

    std::vector<Slot> slots_;
    std::vector<uint32_t> free_;
    size_t live_ = 0;
};

// Conversions between typed handles and their integer values.
template <typename H>
inline uint32_t handle_value(H h)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h));
}

template <typename H>
inline H make_handle(uint32_t value)
{
    return reinterpret_cast<H>(static_cast<uintptr_t>(value));
}

}  // namespace winplat
