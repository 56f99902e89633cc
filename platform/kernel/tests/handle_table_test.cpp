#include "kernel/handle_table.h"

#include <gtest/gtest.h>

namespace {

TEST(HandleTable, ValuesAreSmallAndStaleHandlesAreRefused)
{
    winplat::HandleTable<int, 12, 32> table;
    uint32_t a = table.add(std::make_unique<int>(1));
    ASSERT_NE(a, 0u);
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
    EXPECT_EQ(table.get(0xFFFF), nullptr);  // past the slots made
    // A live handle's value with bits above 16 set names nothing.
    for (uint32_t high : {0x10000u, 0x20000u, 0x80000000u})
        EXPECT_EQ(table.get(b | high), nullptr) << std::hex << high;

    // A freed slot's next value was never handed out: it names nothing either.
    EXPECT_TRUE(table.remove(b));
    const uint32_t next = b + 0x1000;
    EXPECT_EQ(table.get(next), nullptr);
    EXPECT_FALSE(table.remove(next));
    EXPECT_EQ(table.add(std::make_unique<int>(3)), next);
}

}  // namespace
