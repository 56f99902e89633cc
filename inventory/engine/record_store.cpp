// The record store: the arena chain that FileRecords are carved from, the
// RecordIndex that numbers them, and the path of a record.
#include "engine/record_store.h"

#include <cstring>

// Records are handed out by TakeRecordSlot, which fills one arena block after another, and are
// numbered by AppendRecord between NewRecordIndex and CloseRecordIndex. NewArenaBlock enters each
// block's locked address in blockBase and FreeArena takes it out, so references resolve by a table
// lookup instead of a lock. The functions that make, change or drop the index raise
// storeGeneration, and BuildPath relies on that to notice when its kept folder path is stale.
ArenaLink arenaHead;
ArenaBlockHeader* currentBlock;
RecordRef currentSlot;
HGLOBAL indexHandle;
RecordRef* RecordIndex;
RecordRef* indexPointer;
WORD recordCount;
BYTE* blockBase[0x10000];
DWORD storeGeneration;

namespace {

// The selectors blockBase has held an address for, lowest and highest: a
// forgetting clears only them, instead of touching every page of the table.
WORD firstUsedSelector = 0xFFFF;
WORD lastUsedSelector = 0;

WORD selector_of(HGLOBAL block) { return static_cast<WORD>(reinterpret_cast<UINT_PTR>(block)); }

HGLOBAL handle_of(WORD selector) { return reinterpret_cast<HGLOBAL>(static_cast<UINT_PTR>(selector)); }

RecordRef make_ref(WORD selector, WORD offset) { return (static_cast<RecordRef>(selector) << 16) | offset; }

}  // namespace

// ---------------------------------------------------------------------------
// The arena
// ---------------------------------------------------------------------------

short NewArenaBlock(ArenaLink* link, WORD mark)
{
    // The zero fill also sets the new header's next.selector to 0, which is where FreeArena's walk
    // ends.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, ARENA_BLOCK_SIZE);
    if (!block)
        return -2;
    BYTE* base = static_cast<BYTE*>(GlobalLock(block));
    if (!base) {
        GlobalFree(block);
        return -2;
    }
    WORD selector = selector_of(block);
    blockBase[selector] = base;
    firstUsedSelector = selector < firstUsedSelector ? selector : firstUsedSelector;
    lastUsedSelector = selector > lastUsedSelector ? selector : lastUsedSelector;
    // The link is written only once the block is allocated and locked, so a failure leaves the
    // chain as it was.
    link->selector = selector;
    link->mark = mark;
    currentBlock = reinterpret_cast<ArenaBlockHeader*>(base);
    currentBlock->slotLimit = ARENA_SLOT_LIMIT;
    // The first slot counts as taken already: callers return currentSlot without advancing it.
    // Selector 0x1234 gives 0x12340006.
    currentSlot = make_ref(selector, ARENA_FIRST_SLOT);
    return 0;
}

short FreeArena(ArenaLink* head)
{
    WORD selector = head->selector;
    while (selector != 0) {
        BYTE* base = blockBase[selector];
        if (!base)
            break;  // not a block of ours: the chain ends here
        // The link lies inside the block, so it must be read before the block is freed.
        WORD next = reinterpret_cast<ArenaBlockHeader*>(base)->next.selector;
        // From here RecordFrom gives null for references into this block, until a new block gets
        // the same selector.
        blockBase[selector] = nullptr;
        HGLOBAL block = handle_of(selector);
        GlobalUnlock(block);
        GlobalFree(block);
        selector = next;
    }
    head->selector = 0;
    // Only the main chain owns the fill position. A null currentBlock makes the next
    // TakeRecordSlot start a new chain.
    if (head == &arenaHead) {
        currentBlock = nullptr;
        currentSlot = 0;
    }
    return 0;
}

RecordRef TakeRecordSlot(void)
{
    if (!currentBlock)
        return NewArenaBlock(&arenaHead, 0) == 0 ? currentSlot : RECORD_NOMEMORY;
    // Slot offsets stay below 65506, so the sum fits in 16 bits.
    WORD offset = static_cast<WORD>((currentSlot & 0xFFFF) + RECORD_SIZE);
    // The last slot of a block is at 6 + 1309 * 50 = 65456. The next offset, 65506, reaches the
    // limit and becomes the full block's mark.
    if (offset >= currentBlock->slotLimit) {
        // On failure currentSlot stays on the last slot, so a later call tries for a new block
        // again.
        if (NewArenaBlock(&currentBlock->next, offset) != 0)
            return RECORD_NOMEMORY;
        return currentSlot;
    }
    currentSlot = (currentSlot & 0xFFFF0000u) | offset;
    return currentSlot;
}

// ---------------------------------------------------------------------------
// The RecordIndex
// ---------------------------------------------------------------------------

short NewRecordIndex(void)
{
    ++storeGeneration;
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, INDEX_BLOCK_SIZE);
    if (!block)
        return -2;
    RecordRef* entries = static_cast<RecordRef*>(GlobalLock(block));
    if (!entries) {
        GlobalFree(block);
        return -2;
    }
    indexHandle = block;
    RecordIndex = entries;
    indexPointer = entries;
    recordCount = 0;
    return 0;
}

// Also gives -3 when there is no index. Appends belong before CloseRecordIndex, which sets
// indexPointer back to entry 0, where an append would overwrite the root.
short AppendRecord(RecordRef record)
{
    ++storeGeneration;
    if (!indexPointer || recordCount >= MAX_RECORDS)
        return -3;
    *indexPointer++ = record;
    ++recordCount;
    return 0;
}

// Leaves recordCount alone; the caller resets it.
static void free_record_index(void)
{
    if (indexHandle) {
        GlobalUnlock(indexHandle);
        GlobalFree(indexHandle);
    }
    indexHandle = nullptr;
    RecordIndex = nullptr;
    indexPointer = nullptr;
}

short CloseRecordIndex(void)
{
    ++storeGeneration;
    if (!indexHandle)
        return -2;
    // Unlocked so that the block may move while it shrinks; the address is therefore taken anew
    // afterwards. With 300 records, 1200 bytes remain.
    GlobalUnlock(indexHandle);
    HGLOBAL shrunk = GlobalReAlloc(indexHandle, static_cast<SIZE_T>(recordCount) * sizeof(RecordRef), GMEM_ZEROINIT);
    RecordRef* entries = shrunk ? static_cast<RecordRef*>(GlobalLock(shrunk)) : nullptr;
    // A failed GlobalReAlloc leaves the old block allocated, so the old handle is freed then; if
    // only the lock failed, the new one is.
    if (!entries) {
        // The store is treated as empty from here on.
        GlobalFree(shrunk ? shrunk : indexHandle);
        indexHandle = nullptr;
        RecordIndex = nullptr;
        indexPointer = nullptr;
        recordCount = 0;
        return -2;
    }
    indexHandle = shrunk;
    RecordIndex = entries;
    indexPointer = entries;
    return 0;
}

FileRecord* RecordParent(const FileRecord* record)
{
    RecordRef parent = record->parent;
    return parent ? RecordFrom(parent) : nullptr;
}

namespace {

// The path of the folder that the last path was built in, for the records of
// that folder that usually follow; it holds for the same capacity while the
// store is in the generation it was built in.
struct KeptFolderPath {
    RecordRef folder = 0;  // 0: nothing kept
    DWORD generation = 0;
    WORD capacity = 0;
    WORD length = 0;
    char path[256];
} keptFolderPath;

}  // namespace

// Builds the folder's path first, by recursion up to the root, then adds the record's own name.
// Below the root n is 0 and no backslash is written, giving "C:"; WINDOWS in it makes 2 + 1 + 7 =
// 10 characters and needs a capacity of 11.
WORD BuildPath(const FileRecord* record, char* buffer, WORD capacity)
{
    const FileRecord* parent = RecordParent(record);
    if (!parent) {
        if (capacity > 0)
            buffer[0] = '\0';
        return 0;
    }
    KeptFolderPath& kept = keptFolderPath;
    WORD n;
    // The capacity must match too, as it decides which components were left off.
    if (kept.folder == record->parent && kept.generation == storeGeneration && kept.capacity == capacity) {
        n = kept.length;
        std::memcpy(buffer, kept.path, n + 1u);
    } else {
        // The recursion may overwrite the kept path with that of a higher folder, so this folder's
        // is stored only after it returns.
        n = BuildPath(parent, buffer, capacity);
        // Bounding the capacity ensures that the path and its NUL fit in kept.path.
        if (capacity <= sizeof kept.path) {
            kept.folder = record->parent;
            kept.generation = storeGeneration;
            kept.capacity = capacity;
            kept.length = n;
            std::memcpy(kept.path, buffer, n + 1u);
        }
    }
    size_t name_length = strnlen(record->name, sizeof record->name);
    size_t separator = n > 0 ? 1 : 0;
    if (n + separator + name_length + 1 > capacity)
        return n;
    if (separator)
        buffer[n] = '\\';
    std::memcpy(buffer + n + separator, record->name, name_length);
    WORD length = static_cast<WORD>(n + separator + name_length);
    buffer[length] = '\0';
    return length;
}

void ReleaseRecordStore(void)
{
    // New blocks may reuse old selectors, so an equal folder reference alone would not prove the
    // kept path valid.
    ++storeGeneration;
    FreeArena(&arenaHead);
    free_record_index();
    recordCount = 0;
}

void ForgetRecordStore(void)
{
    ++storeGeneration;
    // Before any block was entered the lowest is 0xFFFF and the highest 0, so nothing is cleared.
    // Selectors 0x20 and 0x25 clear six entries, those between them included.
    if (firstUsedSelector <= lastUsedSelector)
        std::memset(blockBase + firstUsedSelector, 0,
                    (static_cast<size_t>(lastUsedSelector) - firstUsedSelector + 1) * sizeof blockBase[0]);
    firstUsedSelector = 0xFFFF;
    lastUsedSelector = 0;
    arenaHead = ArenaLink{};
    currentBlock = nullptr;
    currentSlot = 0;
    indexHandle = nullptr;
    RecordIndex = nullptr;
    indexPointer = nullptr;
    recordCount = 0;
}
