// The record store: the arena chain across a block boundary and its release,
// the RecordIndex's limit and shrink, and BuildPath within its capacity.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include <windows.h>
#include <winplat/test/kernel.h>

#include "engine/record_store.h"
#include "tests/temp_dir.h"

namespace {

// The store lives in globals that outlast a fixture object, so every test starts with them
// forgotten and ends with them released. A test that needs slots must first call NewArenaBlock on
// arenaHead; the slot then in currentSlot serves as the root.
class RecordStoreTest : public winplat::testing::KernelTest {
protected:
    void SetUp() override
    {
        KernelTest::SetUp();
        ForgetRecordStore();
    }
    void TearDown() override
    {
        // Runs before the base TearDown, the reverse of SetUp, so the store's blocks are given
        // back while the kernel layer still stands.
        ReleaseRecordStore();
        KernelTest::TearDown();
    }

    // A record below parent, as the walk makes them.
    static RecordRef add(RecordRef parent, const char* name)
    {
        // Needs a block made beforehand. AppendRecord is not called, so the record is reached by
        // its reference and recordCount stays as it was. The name and its NUL must fit the
        // record's name field.
        RecordRef ref = TakeRecordSlot();
        FileRecord* rec = RecordFrom(ref);
        rec->parent = parent;
        std::strcpy(rec->name, name);
        return ref;
    }
};

// A reference holds the block's handle in its high 16 bits and the slot's byte offset in the low
// 16: 0x12340006 is offset 6 in block 0x1234.
HGLOBAL block_of(RecordRef ref) { return reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(ref >> 16)); }

// A block is a 6-byte header and 1310 slots of 50 bytes: 6 + 65500 = 65506.
TEST_F(RecordStoreTest, ChainsASecondBlockAtThe1311thSlot)
{
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    RecordRef first = currentSlot;  // the root's slot, taken without advancing
    EXPECT_EQ(first & 0xFFFF, 6u);
    HGLOBAL first_block = block_of(first);
    EXPECT_EQ(GlobalSize(first_block), 65506u);

    RecordRef slot = first;
    // Starts at 1 because the root already holds the first slot. The last one taken here lies at 6
    // + 50 * 1309 = 65456 and ends exactly at the block's end.
    for (int taken = 1; taken < 1310; ++taken) {
        slot = TakeRecordSlot();
        ASSERT_EQ(slot >> 16, first >> 16) << "slot " << taken;
        ASSERT_EQ(slot & 0xFFFF, 6u + 50u * taken);
    }
    EXPECT_EQ(slot & 0xFFFF, 65456u);

    RecordRef second = TakeRecordSlot();
    ASSERT_NE(second, RECORD_NOMEMORY);
    EXPECT_NE(second >> 16, first >> 16);
    EXPECT_EQ(second & 0xFFFF, 6u);

    auto* head = static_cast<ArenaBlockHeader*>(GlobalLock(first_block));
    GlobalUnlock(first_block);
    // The full block now links to its successor. The mark is the offset where its slots end,
    // header included, while slotLimit counts the slot bytes alone.
    EXPECT_EQ(head->next.selector, second >> 16);
    EXPECT_EQ(head->next.mark, 65506);
    EXPECT_EQ(head->slotLimit, 65500);
    EXPECT_EQ(currentBlock->next.selector, 0);
    EXPECT_EQ(currentBlock->slotLimit, 65500);
    EXPECT_EQ(arenaHead.selector, first >> 16);
    EXPECT_EQ(arenaHead.mark, 0);

    // A fresh slot is zero-filled.
    const BYTE* bytes = reinterpret_cast<const BYTE*>(RecordFrom(second));
    for (int i = 0; i < RECORD_SIZE; ++i)
        ASSERT_EQ(bytes[i], 0) << "byte " << i;

    // The whole chain goes in one call; a second call frees nothing.
    HGLOBAL second_block = block_of(second);
    EXPECT_EQ(FreeArena(&arenaHead), 0);
    EXPECT_EQ(arenaHead.selector, 0);
    EXPECT_EQ(GlobalFlags(first_block), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(second_block), static_cast<UINT>(GMEM_INVALID_HANDLE));
    EXPECT_EQ(RecordFrom(second), nullptr);
    // This block may be given a handle value that was just freed, so a selector left behind in the
    // chain would make the second call free it.
    HGLOBAL other = GlobalAlloc(GMEM_MOVEABLE, 16);
    EXPECT_EQ(FreeArena(&arenaHead), 0);
    EXPECT_NE(GlobalFlags(other), static_cast<UINT>(GMEM_INVALID_HANDLE));
    GlobalFree(other);
}

TEST_F(RecordStoreTest, BlockThatCannotBeAllocatedChangesNothing)
{
    // Filled with recognisable values so that even a partial write by the failing call would show.
    ArenaLink link{0x1234, 0x5678};
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(NewArenaBlock(&link, 7), -2);
    EXPECT_EQ(link.selector, 0x1234);
    EXPECT_EQ(link.mark, 0x5678);
    EXPECT_EQ(currentBlock, nullptr);

    // A full block whose successor cannot be had: no slot, and the block stays current.
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    // With the root, this uses all 1310 slots, so the next request has to allocate.
    for (int taken = 1; taken < 1310; ++taken)
        TakeRecordSlot();
    ArenaBlockHeader* full = currentBlock;
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(TakeRecordSlot(), RECORD_NOMEMORY);
    EXPECT_EQ(currentBlock, full);
    EXPECT_EQ(full->next.selector, 0);
}

TEST_F(RecordStoreTest, IndexRefusesThe16385thRecordAndShrinksToItsCount)
{
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    ASSERT_EQ(NewRecordIndex(), 0);
    // 16384 entries of 4 bytes each.
    EXPECT_EQ(GlobalSize(indexHandle), 65536u);
    RecordRef root = currentSlot;
    // The same root reference can be entered again and again, so the index fills up without using
    // arena slots.
    for (int i = 0; i < MAX_RECORDS; ++i)
        ASSERT_EQ(AppendRecord(root), 0) << i;
    EXPECT_EQ(AppendRecord(root), -3);
    EXPECT_EQ(recordCount, MAX_RECORDS);

    // The count and the pointer to the next free entry must move together. Closing then keeps 3 *
    // 4 = 12 bytes.
    recordCount = 3;  // as if the walk had stopped early
    indexPointer = RecordIndex + 3;
    ASSERT_EQ(CloseRecordIndex(), 0);
    EXPECT_EQ(GlobalSize(indexHandle), 12u);
    EXPECT_EQ(indexPointer, RecordIndex);
    EXPECT_EQ(RecordAt(2), RecordFrom(root));
    EXPECT_EQ(RecordAt(3), nullptr);
    EXPECT_EQ(RecordRefAt(3), 0u);
}

TEST_F(RecordStoreTest, IndexThatCannotBeShrunkLeavesNoIndex)
{
    ASSERT_EQ(NewRecordIndex(), 0);
    AppendRecord(0);
    // Set only after the index exists, so the failure strikes the shrinking. The count drops to 0
    // with the handle, and RecordAt finds nothing instead of reading a lost index.
    winplat::test::fail_nth_allocation(1);
    EXPECT_EQ(CloseRecordIndex(), -2);
    EXPECT_EQ(indexHandle, nullptr);
    EXPECT_EQ(recordCount, 0);
    EXPECT_EQ(RecordAt(0), nullptr);
}

TEST_F(RecordStoreTest, BuildPathJoinsComponentsWithinItsCapacity)
{
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    RecordRef root = currentSlot;
    std::strcpy(RecordFrom(root)->name, "Search");
    RecordRef c = add(root, "C:");
    RecordRef d = add(root, "D:");
    RecordRef prog = add(c, "PROG.EXE");
    // The innermost call runs first, and each returned reference becomes the parent of the next
    // record. The root's own name, "Search", appears in no path.
    RecordRef user = add(add(add(c, "WINDOWS"), "SYSTEM"), "USER.EXE");

    struct Case {
        RecordRef record;
        WORD capacity;
        const char* path;
    };
    // The capacity includes the NUL. C:\WINDOWS\SYSTEM has 17 characters, so it fits in 18, but at
    // 17 the path ends a whole component earlier.
    const Case cases[] = {
        {root, 256, ""},
        {d, 256, "D:"},
        {prog, 256, "C:\\PROG.EXE"},
        {user, 256, "C:\\WINDOWS\\SYSTEM\\USER.EXE"},
        {prog, 12, "C:\\PROG.EXE"},  // exactly room for the NUL
        {prog, 11, "C:"},            // the name is left off, not cut
        {user, 18, "C:\\WINDOWS\\SYSTEM"},
        {user, 17, "C:\\WINDOWS"},
        {d, 2, ""},
    };
    for (const Case& tc : cases) {
        // One byte more than the largest capacity, so buffer[tc.capacity] exists for every case
        // and must still hold its '#'.
        char buffer[257];
        std::memset(buffer, '#', sizeof buffer);
        WORD n = BuildPath(RecordFrom(tc.record), buffer, tc.capacity);
        EXPECT_EQ(std::string(buffer), tc.path) << "capacity " << tc.capacity;
        EXPECT_EQ(n, std::strlen(tc.path)) << tc.path;
        EXPECT_EQ(buffer[tc.capacity], '#') << "written past the capacity for " << tc.path;
    }

    // Capacity 0 writes nothing at all.
    char untouched = '#';
    EXPECT_EQ(BuildPath(RecordFrom(prog), &untouched, 0), 0);
    EXPECT_EQ(untouched, '#');
}

// The records of one folder usually follow each other; a record of another
// folder between them, or another store, gives its own path.
TEST_F(RecordStoreTest, BuildPathFollowsTheRecordsOfTheCurrentStore)
{
    auto path_of = [](RecordRef ref) {
        char buffer[256];
        BuildPath(RecordFrom(ref), buffer, sizeof buffer);
        return std::string(buffer);
    };
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    RecordRef root = currentSlot;
    RecordRef windows = add(add(root, "C:"), "WINDOWS");
    RecordRef first = add(windows, "A.EXE");
    RecordRef second = add(windows, "B.EXE");
    RecordRef other = add(add(root, "D:"), "C.EXE");
    EXPECT_EQ(path_of(first), "C:\\WINDOWS\\A.EXE");
    EXPECT_EQ(path_of(second), "C:\\WINDOWS\\B.EXE");
    // Coming between two records of C:\WINDOWS, this one must neither take over their folder nor
    // leave its own behind for the next call.
    EXPECT_EQ(path_of(other), "D:\\C.EXE");
    EXPECT_EQ(path_of(second), "C:\\WINDOWS\\B.EXE");

    ReleaseRecordStore();
    ASSERT_EQ(NewArenaBlock(&arenaHead, 0), 0);
    // The new SYSTEM lies at offset 106, where WINDOWS lay in the old store, and the A.EXE below
    // it again at 156. If the block gets the same handle, the references are equal too, and a
    // folder path kept from before would give C:\WINDOWS\A.EXE.
    RecordRef system = add(add(currentSlot, "C:"), "SYSTEM");
    EXPECT_EQ(path_of(add(system, "A.EXE")), "C:\\SYSTEM\\A.EXE");
}

}  // namespace
