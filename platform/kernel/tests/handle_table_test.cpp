/*
 * Checks that a handle packs a slot index and a generation into 16 bits, so that one kept after
 * removal finds nothing even when its slot is used again.
 */
#include "kernel/handle_table.h"

#include <gtest/gtest.h>

namespace {

TEST(HandleTable, ValuesAreSmallAndStaleHandlesAreRefused)
{
    winplat::HandleTable<int, 12, 32> table;
    uint32_t a = table.add(std::make_unique<int>(1));
    ASSERT_NE(a, 0u);
    // The low 12 bits are the index, which starts at 32.
    EXPECT_GE(a & 0xFFF, 32u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(*table.get(a), 1);
    EXPECT_TRUE(table.remove(a));
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_FALSE(table.remove(a));
    uint32_t b = table.add(std::make_unique<int>(2));
    EXPECT_NE(a, b);  // same slot, new generation
    EXPECT_EQ(table.get(a), nullptr);
    EXPECT_EQ(*table.get(b), 2);
    EXPECT_EQ(table.get(0), nullptr);
    EXPECT_EQ(table.get(0x10000), nullptr);
    EXPECT_EQ(table.get(5), nullptr);  // below the first index
}

}  // namespace
