// Objects that a program makes and drops one after another, such as the handle
// of each file it opens and the block of each reading window: the room of a few
// dropped ones is kept for the next instead of going back to the allocator. For
// the platform's one thread, like the tables that hold these objects.
#pragma once

#include <cstddef>
#include <new>

namespace winplat::kernel {

// A class T derives from KeptRooms<T> to have its rooms kept.
template <typename T, int kKept = 4>
class KeptRooms {
public:
    static void* operator new(std::size_t bytes)
    {
        if (bytes == sizeof(T) && count_ > 0)
            return rooms_[--count_];
        return ::operator new(bytes);
    }

    static void operator delete(void* p, std::size_t bytes) noexcept
    {
        if (p && bytes == sizeof(T) && count_ < kKept)
            rooms_[count_++] = p;
        else
            ::operator delete(p);
    }

private:
    static inline void* rooms_[kKept] = {};
    static inline int count_ = 0;
};

}  // namespace winplat::kernel
