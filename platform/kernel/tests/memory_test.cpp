#include <cstring>
#include <vector>

#include <gtest/gtest.h>
#include <windows.h>
#include <winplat/test/kernel.h>

#include "kernel/kernel_internal.h"

namespace {

// Memory needs no settings; each test starts and ends with empty heaps and no
// failure injection.
class MemoryTest : public ::testing::Test {
protected:
    void SetUp() override { winplat::kernel::memory_reset(); }
    void TearDown() override { winplat::kernel::memory_reset(); }
};

bool all_bytes(const void* p, size_t n, unsigned char value)
{
    auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i)
        if (b[i] != value)
            return false;
    return true;
}

TEST_F(MemoryTest, LockCountsOfMoveableBlocks)
{
    HGLOBAL h = GlobalAlloc(GHND, 100);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(GlobalSize(h), 100u);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);

    void* first = GlobalLock(h);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(GlobalLock(h), first);
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 2u);
    EXPECT_TRUE(GlobalUnlock(h));   // still locked once
    EXPECT_FALSE(GlobalUnlock(h));  // now unlocked
    EXPECT_FALSE(GlobalUnlock(h));  // was not locked
    EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
    EXPECT_EQ(GlobalFree(h), nullptr);

    HLOCAL l = LocalAlloc(LHND, 10);
    ASSERT_NE(l, nullptr);
    ASSERT_NE(LocalLock(l), nullptr);
    EXPECT_EQ(LocalFlags(l) & LMEM_LOCKCOUNT, 1u);
    EXPECT_FALSE(LocalUnlock(l));
    EXPECT_EQ(LocalFree(l), nullptr);
}

TEST_F(MemoryTest, FixedBlocksHaveNoLockCount)
{
    HGLOBAL h = GlobalAlloc(GPTR, 16);
    ASSERT_NE(h, nullptr);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_bytes(p, 16, 0));
    EXPECT_EQ(GlobalLock(h), p);
    EXPECT_EQ(GlobalFlags(h), 0u);
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalFree(h), nullptr);
}

TEST_F(MemoryTest, ZeroInitOnlyWhenAsked)
{
    HGLOBAL z = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 4096);
    HGLOBAL n = GlobalAlloc(GMEM_MOVEABLE, 4096);
    ASSERT_NE(z, nullptr);
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(all_bytes(GlobalLock(z), 4096, 0));
    // The fill of a block that did not ask for zeros is visibly not zero.
    EXPECT_FALSE(all_bytes(GlobalLock(n), 4096, 0));
}

TEST_F(MemoryTest, ReAllocKeepsDataAndZeroFillsWhatGrows)
{
    HGLOBAL h = GlobalAlloc(GHND, 100);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, 100);
    GlobalUnlock(h);

    // Shrink: in place, data kept.
    ASSERT_EQ(GlobalReAlloc(h, 10, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalSize(h), 10u);
    EXPECT_TRUE(all_bytes(GlobalLock(h), 10, 0xAB));
    GlobalUnlock(h);

    // Grow back within the old room: the bytes past the shrunk end are zeroed.
    ASSERT_EQ(GlobalReAlloc(h, 100, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_TRUE(all_bytes(p, 10, 0xAB));
    EXPECT_TRUE(all_bytes(p + 10, 90, 0));
    GlobalUnlock(h);

    // Grow beyond the room: the block moves, data kept, the rest zero.
    ASSERT_EQ(GlobalReAlloc(h, 100000, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
    EXPECT_EQ(GlobalSize(h), 100000u);
    p = static_cast<unsigned char*>(GlobalLock(h));
    EXPECT_TRUE(all_bytes(p, 10, 0xAB));
    EXPECT_TRUE(all_bytes(p + 10, 100000 - 10, 0));
    GlobalUnlock(h);

    HLOCAL l = LocalAlloc(LHND, 4);
    std::memcpy(LocalLock(l), "abc", 4);
    LocalUnlock(l);
    ASSERT_EQ(LocalReAlloc(l, 5000, LMEM_MOVEABLE | LMEM_ZEROINIT), l);
    auto* q = static_cast<char*>(LocalLock(l));
    EXPECT_STREQ(q, "abc");
    EXPECT_TRUE(all_bytes(q + 4, 5000 - 4, 0));
}

// A locked moveable block or a fixed block grows in place only, unless the call
// passes GMEM_MOVEABLE; an address handed out by a lock stays valid otherwise.
TEST_F(MemoryTest, ReAllocOfLockedOrFixedBlocks)
{
    for (UINT alloc_flags : {UINT{GHND}, UINT{GPTR}}) {
        SCOPED_TRACE(alloc_flags);
        HGLOBAL h = GlobalAlloc(alloc_flags, 64);
        auto* p = static_cast<char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        std::strcpy(p, "kept");

        EXPECT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_ZEROINIT), nullptr);
        EXPECT_EQ(GlobalSize(h), 64u);
        EXPECT_EQ(GlobalLock(h), p);
        EXPECT_STREQ(p, "kept");
        GlobalUnlock(h);

        ASSERT_EQ(GlobalReAlloc(h, 32, 0), h);  // shrinking is in place
        EXPECT_EQ(GlobalLock(h), p);
        GlobalUnlock(h);

        ASSERT_EQ(GlobalReAlloc(h, 1 << 20, GMEM_MOVEABLE), h);
        auto* moved = static_cast<char*>(GlobalLock(h));
        EXPECT_STREQ(moved, "kept");
        GlobalFree(h);
    }
}

TEST_F(MemoryTest, SizeZeroAndAbsurdSizes)
{
    // A moveable block of 0 bytes is discarded from the start; ReAlloc revives it.
    HGLOBAL d = GlobalAlloc(GMEM_MOVEABLE, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(GlobalLock(d), nullptr);
    EXPECT_EQ(GlobalSize(d), 0u);
    EXPECT_TRUE(GlobalFlags(d) & GMEM_DISCARDED);
    ASSERT_EQ(GlobalReAlloc(d, 8, GMEM_MOVEABLE | GMEM_ZEROINIT), d);
    EXPECT_TRUE(all_bytes(GlobalLock(d), 8, 0));
    EXPECT_FALSE(GlobalFlags(d) & GMEM_DISCARDED);

    // A fixed block of 0 bytes has an address of its own.
    HGLOBAL f1 = GlobalAlloc(GMEM_FIXED, 0);
    HGLOBAL f2 = GlobalAlloc(GMEM_FIXED, 0);
    ASSERT_NE(GlobalLock(f1), nullptr);
    EXPECT_NE(GlobalLock(f1), GlobalLock(f2));
    EXPECT_EQ(GlobalSize(f1), 0u);

    for (SIZE_T huge : {SIZE_T{0xFFFFFFFF}, ~SIZE_T{0}, (SIZE_T{1} << 30) + 1}) {
        EXPECT_EQ(GlobalAlloc(GHND, huge), nullptr);
        EXPECT_EQ(LocalAlloc(LHND, huge), nullptr);
        EXPECT_EQ(GlobalReAlloc(d, huge, GMEM_MOVEABLE), nullptr);
    }
    EXPECT_EQ(GlobalSize(d), 8u);
}

TEST_F(MemoryTest, DiscardingThroughReAlloc)
{
    HGLOBAL plain = GlobalAlloc(GMEM_MOVEABLE, 8);
    EXPECT_EQ(GlobalReAlloc(plain, 0, GMEM_MOVEABLE), nullptr);  // not discardable
    EXPECT_EQ(GlobalSize(plain), 8u);

    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 8);
    EXPECT_TRUE(GlobalFlags(h) & GMEM_DISCARDABLE);
    GlobalLock(h);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), nullptr);  // locked
    GlobalUnlock(h);
    ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GlobalFlags(h), UINT{GMEM_DISCARDABLE | GMEM_DISCARDED});

    HLOCAL l = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 8);
    EXPECT_EQ(LocalFlags(l), UINT{LMEM_DISCARDABLE});
    ASSERT_EQ(LocalReAlloc(l, 0, LMEM_MOVEABLE), l);
    EXPECT_EQ(LocalFlags(l), UINT{LMEM_DISCARDABLE | LMEM_DISCARDED});
}

TEST_F(MemoryTest, FreedStaleAndForeignHandlesAreRefused)
{
    HGLOBAL g = GlobalAlloc(GHND, 8);
    HLOCAL l = LocalAlloc(LHND, 8);
    ASSERT_NE(g, nullptr);
    ASSERT_NE(l, nullptr);

    // A handle of the other heap, whatever its value, is no handle here.
    HGLOBAL local_as_global = reinterpret_cast<HGLOBAL>(l);
    HLOCAL global_as_local = reinterpret_cast<HLOCAL>(g);
    EXPECT_EQ(GlobalLock(local_as_global), nullptr);
    EXPECT_EQ(GlobalFree(local_as_global), local_as_global);
    EXPECT_EQ(LocalLock(global_as_local), nullptr);
    EXPECT_EQ(LocalFree(global_as_local), global_as_local);
    EXPECT_EQ(LocalSize(l), 8u);  // untouched by the refused calls

    EXPECT_EQ(GlobalFree(g), nullptr);
    // The slot is reused with a new generation; the old handle stays refused.
    HGLOBAL again = GlobalAlloc(GHND, 8);
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, g);
    for (HGLOBAL bad : {g, HGLOBAL{}, reinterpret_cast<HGLOBAL>(0xFFFF), reinterpret_cast<HGLOBAL>(0x12345)}) {
        EXPECT_EQ(GlobalLock(bad), nullptr);
        EXPECT_FALSE(GlobalUnlock(bad));
        EXPECT_EQ(GlobalSize(bad), 0u);
        EXPECT_EQ(GlobalFlags(bad), UINT{GMEM_INVALID_HANDLE});
        EXPECT_EQ(GlobalReAlloc(bad, 16, GMEM_MOVEABLE), nullptr);
        EXPECT_EQ(GlobalFree(bad), bad);
    }
    EXPECT_EQ(GlobalSize(again), 8u);

    // A locked block is freed all the same; a reset forgets every block.
    GlobalLock(again);
    EXPECT_EQ(GlobalFree(again), nullptr);
    EXPECT_EQ(GlobalLock(again), nullptr);
    winplat::kernel::memory_reset();
    EXPECT_EQ(LocalLock(l), nullptr);
    EXPECT_EQ(LocalFlags(l), UINT{LMEM_INVALID_HANDLE});
}

// Each heap has its own handle range; filling one leaves the other usable.
TEST_F(MemoryTest, FullTableFailsCleanly)
{
    std::vector<HGLOBAL> blocks;
    for (HGLOBAL h; (h = GlobalAlloc(GMEM_FIXED, 1)) != nullptr;)
        blocks.push_back(h);
    EXPECT_GE(blocks.size(), 2000u);
    HLOCAL l = LocalAlloc(LHND, 1);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(GlobalLock(reinterpret_cast<HGLOBAL>(l)), nullptr);
    for (HGLOBAL h : blocks)
        EXPECT_EQ(LocalLock(reinterpret_cast<HLOCAL>(h)), nullptr);
    GlobalFree(blocks.back());
    EXPECT_NE(GlobalAlloc(GMEM_FIXED, 1), nullptr);
}

// fail_nth_allocation(n) fails the n-th of the four allocating calls from now on,
// once; a failed ReAlloc leaves its block as it was.
TEST_F(MemoryTest, FailureInjectionCountsAllFourCalls)
{
    HGLOBAL g = GlobalAlloc(GHND, 8);
    HLOCAL l = LocalAlloc(LHND, 8);
    std::strcpy(static_cast<char*>(GlobalLock(g)), "data");
    GlobalUnlock(g);

    struct Call {
        const char* name;
        bool (*run)(HGLOBAL, HLOCAL);  // true when the call succeeded
    };
    const Call calls[] = {
        {"GlobalAlloc", [](HGLOBAL, HLOCAL) { return GlobalAlloc(GHND, 8) != nullptr; }},
        {"GlobalReAlloc", [](HGLOBAL g, HLOCAL) { return GlobalReAlloc(g, 64, GMEM_MOVEABLE) != nullptr; }},
        {"LocalAlloc", [](HGLOBAL, HLOCAL) { return LocalAlloc(LHND, 8) != nullptr; }},
        {"LocalReAlloc", [](HGLOBAL, HLOCAL l) { return LocalReAlloc(l, 64, LMEM_MOVEABLE) != nullptr; }},
    };
    for (int n = 1; n <= 4; ++n) {
        winplat::test::fail_nth_allocation(n);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(calls[i].run(g, l), i + 1 != n) << "fail_nth_allocation(" << n << "), " << calls[i].name;
        EXPECT_TRUE(calls[(n - 1) % 4].run(g, l)) << "injection fires once";
    }
    EXPECT_STREQ(static_cast<char*>(GlobalLock(g)), "data");
    GlobalUnlock(g);

    winplat::test::fail_nth_allocation(1);
    winplat::test::fail_nth_allocation(0);
    EXPECT_NE(GlobalAlloc(GHND, 8), nullptr);

    // Locks and frees do not count.
    winplat::test::fail_nth_allocation(2);
    GlobalLock(g);
    GlobalUnlock(g);
    EXPECT_NE(LocalAlloc(LHND, 8), nullptr);
    EXPECT_EQ(GlobalAlloc(GHND, 8), nullptr);
}

}  // namespace
