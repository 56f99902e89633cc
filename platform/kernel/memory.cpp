// Global and local memory: blocks behind handles, with lock counts, zero fill,
// moveable and discardable blocks, and failure injection for tests.
//
// How blocks behave:
// - A block's address changes only when a ReAlloc has to grow it beyond the room
//   it has. An unlocked moveable block may then move; a locked moveable block or a
//   fixed block moves only when the ReAlloc call passes GMEM_MOVEABLE, as Windows
//   allows, and otherwise the ReAlloc fails and leaves the block as it was.
//   Shrinking is always done in place and keeps the data.
// - Fixed blocks have no lock count: GlobalLock just gives their address.
// - GlobalFree frees a block even while it is locked, as Windows does.
// - Size 0: GlobalAlloc(GMEM_MOVEABLE, 0) gives a discarded block (its lock gives
//   NULL); a fixed block of 0 bytes has a valid, unique address. ReAlloc to 0 with
//   GMEM_MOVEABLE discards an unlocked moveable discardable block and fails
//   otherwise; ReAlloc to 0 without it shrinks the block to 0 bytes. Sizes above
//   kMaxBlockBytes fail.
// - Global and local handles come from two tables whose values never overlap, so
//   a handle of one kind given to the other kind's calls is refused.
// The platform's programs run on one thread; these calls take no lock.
#include "kernel/kernel_internal.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <sys/mman.h>

#include <windows.h>
#include <winplat/test/kernel.h>

#include "kernel/handle_table.h"
#include "kernel/kept_rooms.h"

namespace winplat::kernel {
namespace {

// The largest block either heap hands out.
constexpr SIZE_T kMaxBlockBytes = SIZE_T{1} << 30;

// Zero-filled blocks of this size and more are mapped from the system, whose
// fresh pages are zero already: nothing is cleared, and a page is touched only
// when the program uses it (the engine's large tables are mostly left empty).
constexpr SIZE_T kMappedBytes = 32 * 1024;

// Heap blocks of a few pages that were freed, kept for the next allocation of
// the same size: a program that allocates and frees a buffer per file (a
// reading window) then takes no trip through the allocator for it. A kept
// block is filled anew when it is handed out, as a new one would be.
constexpr SIZE_T kKeptMinBytes = 1024;
constexpr SIZE_T kKeptMaxBytes = 16 * 1024;
constexpr int kKeptBlocks = 4;

// Like the heaps, used from the program's one thread.
struct KeptBlocks {
    std::byte* data[kKeptBlocks];
    SIZE_T bytes[kKeptBlocks];
    int count;
};

KeptBlocks g_kept;

bool keeps(SIZE_T n) { return n >= kKeptMinBytes && n <= kKeptMaxBytes; }

// A kept block of exactly n bytes, taken out of the store; null when none.
std::byte* take_kept(SIZE_T n)
{
    for (int i = g_kept.count; i-- > 0;) {
        if (g_kept.bytes[i] != n)
            continue;
        std::byte* p = g_kept.data[i];
        --g_kept.count;
        g_kept.data[i] = g_kept.data[g_kept.count];
        g_kept.bytes[i] = g_kept.bytes[g_kept.count];
        return p;
    }
    return nullptr;
}

// Frees a block as it was allocated: mapped (mapped_bytes its length) or from
// the heap (heap_bytes its length, or 0 when it is not to be kept).
struct FreeDeleter {
    SIZE_T mapped_bytes = 0;
    SIZE_T heap_bytes = 0;
    void operator()(std::byte* p) const
    {
        if (mapped_bytes) {
            munmap(p, mapped_bytes);
        } else if (heap_bytes && g_kept.count < kKeptBlocks) {
            g_kept.data[g_kept.count] = p;
            g_kept.bytes[g_kept.count] = heap_bytes;
            ++g_kept.count;
        } else {
            std::free(p);
        }
    }
};
using BlockData = std::unique_ptr<std::byte, FreeDeleter>;

// One per allocation; the room of a freed one is kept for the next.
struct Block : KeptRooms<Block> {
    BlockData data;  // null while discarded
    SIZE_T size = 0;                                // bytes the caller asked for
    SIZE_T capacity = 0;                            // bytes behind data
    bool moveable = false;                          // allocated with GMEM_MOVEABLE
    bool discardable = false;                       // GMEM_DISCARDABLE
    unsigned lock_count = 0;                        // moveable blocks only
};

// Countdown of the failure injection: the allocation that brings it to 0 fails.
int fail_countdown = 0;


// Without zero fill, new bytes get a fill that is visibly not zero, so that code
// relying on a zero fill it did not ask for shows up.
BlockData raw_alloc(SIZE_T bytes, bool zero)
{
    SIZE_T n = std::max<SIZE_T>(bytes, 1);
    if (zero && n >= kMappedBytes) {
        void* p = mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p != MAP_FAILED)
            return BlockData(static_cast<std::byte*>(p), FreeDeleter{n, 0});
    }
    if (keeps(n)) {
        std::byte* p = take_kept(n);
        if (p)
            std::memset(p, zero ? 0 : 0xCC, n);
        else if ((p = static_cast<std::byte*>(zero ? std::calloc(n, 1) : std::malloc(n))) && !zero)
            std::memset(p, 0xCC, n);
        return BlockData(p, FreeDeleter{0, p ? n : 0});
    }
    void* p = zero ? std::calloc(n, 1) : std::malloc(n);
    if (p && !zero)
        std::memset(p, 0xCC, n);
    return BlockData(static_cast<std::byte*>(p));
}

// One heap: a handle table of blocks. Global and local memory are two heaps with
// disjoint handle index ranges [first_index, first_index + max_blocks).
template <unsigned kFirstIndex, uint32_t kMaxBlocks>
class Heap {
public:
    uint32_t alloc(UINT flags, SIZE_T bytes)
    {
        if (allocation_fails() || bytes > kMaxBlockBytes)
            return 0;
        // Free slots are reused before new ones are made, so capping the live
        // count keeps every index below kFirstIndex + kMaxBlocks.
        if (table_.live_count() >= kMaxBlocks)
            return 0;
        auto block = std::make_unique<Block>();
        block->moveable = (flags & GMEM_MOVEABLE) != 0;
        block->discardable = block->moveable && (flags & GMEM_DISCARDABLE) != 0;
        if (!(block->moveable && bytes == 0)) {
            block->data = raw_alloc(bytes, (flags & GMEM_ZEROINIT) != 0);
            if (!block->data)
                return 0;
            block->size = bytes;
            block->capacity = std::max<SIZE_T>(bytes, 1);
        }
        return table_.add(std::move(block));
    }

    uint32_t realloc(uint32_t handle, SIZE_T bytes, UINT flags)
    {
        bool fail = allocation_fails();
        Block* b = table_.get(handle);
        if (!b || fail)
            return 0;
        if (flags & GMEM_MODIFY) {
            if (flags & GMEM_MOVEABLE)
                b->moveable = true;
            b->discardable = b->moveable && (flags & GMEM_DISCARDABLE) != 0;
            return handle;
        }
        if (bytes > kMaxBlockBytes)
            return 0;
        if (bytes == 0 && (flags & GMEM_MOVEABLE)) {
            if (!b->moveable || !b->discardable || b->lock_count > 0)
                return 0;
            b->data.reset();
            b->size = b->capacity = 0;
            return handle;
        }
        bool zero = (flags & GMEM_ZEROINIT) != 0;
        if (!b->data) {
            // A discarded block comes back with new contents.
            b->data = raw_alloc(bytes, zero);
            if (!b->data)
                return 0;
            b->size = bytes;
            b->capacity = std::max<SIZE_T>(bytes, 1);
            return handle;
        }
        if (bytes <= b->capacity) {
            if (zero && bytes > b->size)
                std::memset(b->data.get() + b->size, 0, bytes - b->size);
            b->size = bytes;
            return handle;
        }
        bool may_move = (b->moveable && b->lock_count == 0) || (flags & GMEM_MOVEABLE);
        if (!may_move)
            return 0;
        BlockData moved = raw_alloc(bytes, zero);
        if (!moved)
            return 0;
        std::memcpy(moved.get(), b->data.get(), b->size);
        b->data = std::move(moved);
        b->size = b->capacity = bytes;
        return handle;
    }

    void* lock(uint32_t handle)
    {
        Block* b = table_.get(handle);
        if (!b || !b->data)
            return nullptr;
        if (b->moveable && b->lock_count < ~0u)
            ++b->lock_count;
        return b->data.get();
    }

    // True while the block stays locked after this unlock.
    bool unlock(uint32_t handle)
    {
        Block* b = table_.get(handle);
        if (!b || b->lock_count == 0)
            return false;
        return --b->lock_count > 0;
    }

    bool free(uint32_t handle) { return table_.remove(handle); }

    SIZE_T size(uint32_t handle) const
    {
        const Block* b = table_.get(handle);
        return b ? b->size : 0;
    }

    UINT flags(uint32_t handle) const
    {
        const Block* b = table_.get(handle);
        if (!b)
            return GMEM_INVALID_HANDLE;
        UINT f = std::min(b->lock_count, 0xFFu);
        if (b->discardable)
            f |= GMEM_DISCARDABLE;
        if (!b->data)
            f |= GMEM_DISCARDED;
        return f;
    }

    void clear() { table_.clear(); }

private:
    HandleTable<Block, 12, kFirstIndex> table_;
};

Heap<1, 2047> global_heap;
Heap<2048, 2048> local_heap;

// LMEM_DISCARDABLE has its own value; the heaps speak the GMEM flags.
UINT local_to_global_flags(UINT flags)
{
    UINT out = flags & ~UINT{LMEM_DISCARDABLE};
    if (flags & LMEM_DISCARDABLE)
        out |= GMEM_DISCARDABLE;
    return out;
}

UINT global_to_local_flags(UINT flags)
{
    UINT out = flags & ~UINT{GMEM_DISCARDABLE};
    if (flags & GMEM_DISCARDABLE)
        out |= LMEM_DISCARDABLE;
    return out;
}

}  // namespace

bool allocation_fails()
{
    if (fail_countdown <= 0)
        return false;
    return --fail_countdown == 0;
}

void memory_reset()
{
    global_heap.clear();
    local_heap.clear();
    fail_countdown = 0;
}

}  // namespace winplat::kernel

namespace winplat::test {

void fail_nth_allocation(int n) { kernel::fail_countdown = n > 0 ? n : 0; }

}  // namespace winplat::test

using winplat::handle_value;
using winplat::make_handle;
using winplat::kernel::global_heap;
using winplat::kernel::local_heap;

HGLOBAL WINAPI GlobalAlloc(UINT uFlags, SIZE_T dwBytes)
{
    return make_handle<HGLOBAL>(global_heap.alloc(uFlags, dwBytes));
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL hMem, SIZE_T dwBytes, UINT uFlags)
{
    return make_handle<HGLOBAL>(global_heap.realloc(handle_value(hMem), dwBytes, uFlags));
}

LPVOID WINAPI GlobalLock(HGLOBAL hMem) { return global_heap.lock(handle_value(hMem)); }

BOOL WINAPI GlobalUnlock(HGLOBAL hMem) { return global_heap.unlock(handle_value(hMem)); }

HGLOBAL WINAPI GlobalFree(HGLOBAL hMem) { return global_heap.free(handle_value(hMem)) ? nullptr : hMem; }

SIZE_T WINAPI GlobalSize(HGLOBAL hMem) { return global_heap.size(handle_value(hMem)); }

UINT WINAPI GlobalFlags(HGLOBAL hMem) { return global_heap.flags(handle_value(hMem)); }

HLOCAL WINAPI LocalAlloc(UINT uFlags, SIZE_T uBytes)
{
    return make_handle<HLOCAL>(local_heap.alloc(winplat::kernel::local_to_global_flags(uFlags), uBytes));
}

HLOCAL WINAPI LocalReAlloc(HLOCAL hMem, SIZE_T uBytes, UINT uFlags)
{
    return make_handle<HLOCAL>(
        local_heap.realloc(handle_value(hMem), uBytes, winplat::kernel::local_to_global_flags(uFlags)));
}

LPVOID WINAPI LocalLock(HLOCAL hMem) { return local_heap.lock(handle_value(hMem)); }

BOOL WINAPI LocalUnlock(HLOCAL hMem) { return local_heap.unlock(handle_value(hMem)); }

HLOCAL WINAPI LocalFree(HLOCAL hMem) { return local_heap.free(handle_value(hMem)) ? nullptr : hMem; }

SIZE_T WINAPI LocalSize(HLOCAL hMem) { return local_heap.size(handle_value(hMem)); }

UINT WINAPI LocalFlags(HLOCAL hMem)
{
    UINT f = local_heap.flags(handle_value(hMem));
    return f == GMEM_INVALID_HANDLE ? LMEM_INVALID_HANDLE : winplat::kernel::global_to_local_flags(f);
}
