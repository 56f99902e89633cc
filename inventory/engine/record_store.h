// The record store: FileRecords carved from a chain of 64 KB arena blocks, and
// the RecordIndex that lists them in pre-order of the scanned tree. A record's
// position in the index is its record number; record 0 is the root.
#pragma once

#include <windows.h>

// A reference to a FileRecord in the arena, the flat-memory form of a far
// pointer: the high word is the selector of its block (the block's global
// memory handle value), the low word the slot's offset in that block. 0 is null.
typedef DWORD RecordRef;

// What TakeRecordSlot gives when a needed block cannot be allocated. It can
// never be a slot: its offset lies above the slot limit.
#define RECORD_NOMEMORY ((RecordRef)0xFFFFFFFEu)

// Kind codes.
#define KIND_FOLDER   0x0000  // folder, or a file that is no Windows or OS/2 executable
#define KIND_UNREAD   0x00FF  // a file the screening has not read yet
#define KIND_WINDOWS  0x000A
#define KIND_OS2      0x000B
#define KIND_LIBRARY  0x0100  // added to a kind for a library module

// Attribute bits beyond those of a directory entry (_A_*).
#define ATTRIB_DUPLICATE 0x40  // the name occurs more than once in the inventory
#define ATTRIB_ROOTDRIVE 0x80  // root or drive record; those carry exactly 0x90

// Store limits.
#define MAX_RECORDS      16384
#define ARENA_BLOCK_SIZE 65506  // 6-byte header and 1310 slots of 50 bytes
#define ARENA_SLOT_LIMIT 65500  // a slot offset at or above it does not fit
#define ARENA_FIRST_SLOT 6
#define RECORD_SIZE      50
#define INDEX_BLOCK_SIZE 65536  // MAX_RECORDS entries of 4 bytes

#pragma pack(push, 1)
// One drive, directory or executable file, or the root above the drives.
struct FileRecord {
    RecordRef parent;     // the folder holding this record; 0 only in the root
    DWORD refCount;       // resolved module references from other files to this one
    WORD kind;            // KIND_* code
    WORD childCount;      // folders: the size of the subtree that follows in the index
    WORD missingCount;    // imported modules that could not be resolved
    char moduleName[14];  // module name from the header, upper case; empty when not read
    BYTE attrib;          // _A_* bits of the entry, ATTRIB_DUPLICATE, ATTRIB_ROOTDRIVE
    WORD time;            // DOS packed time of last write
    WORD date;            // DOS packed date of last write
    DWORD size;           // file size in bytes
    char name[13];        // 8.3 name, "C:" for a drive, "Search" for the root
};

// The link to a block: its selector and a mark. arenaHead has this form, and
// so do the first two words of every block header.
struct ArenaLink {
    WORD selector;  // the block linked to; 0 for none
    WORD mark;      // in a block header: the slot offset at which the block was found full
};

// The 6 bytes at the start of every arena block.
struct ArenaBlockHeader {
    ArenaLink next;  // nextBlock and closeMark
    WORD slotLimit;  // ARENA_SLOT_LIMIT
};
#pragma pack(pop)

static_assert(sizeof(FileRecord) == RECORD_SIZE, "a FileRecord is 50 bytes");
static_assert(offsetof(FileRecord, attrib) == 28, "the entry's last 22 bytes start at attrib");
static_assert(sizeof(ArenaBlockHeader) == ARENA_FIRST_SLOT, "the block header is 6 bytes");

// ---------------------------------------------------------------------------
// Store state
// ---------------------------------------------------------------------------
extern ArenaLink arenaHead;              // the first block of the chain; selector 0: no arena
extern ArenaBlockHeader* currentBlock;   // the block being filled, the last of the chain
extern RecordRef currentSlot;            // the slot taken last
extern HGLOBAL indexHandle;              // the RecordIndex block; 0 when none exists
extern RecordRef* RecordIndex;           // entry 0 of the locked RecordIndex, or null
extern RecordRef* indexPointer;          // during a scan the append position, after it entry 0
extern WORD recordCount;                 // entries in use, the root included
// The locked address of every live block by its selector, so that a record
// reference resolves without locking the block again. Handle values are 16
// bits wide, so the table covers every selector there can be.
extern BYTE* blockBase[0x10000];
// Changes whenever the RecordIndex does (made, appended to, shrunk, freed or
// forgotten), so that what was learnt from the tree is known to still hold.
extern DWORD storeGeneration;

// ---------------------------------------------------------------------------
// The arena
// ---------------------------------------------------------------------------

// Allocates a new block (moveable, zero-filled, locked for its whole life) and
// links it through link with the given mark; makes it currentBlock and its
// first slot currentSlot. 0, or -2 with nothing changed.
short NewArenaBlock(ArenaLink* link, WORD mark);

// Frees the whole chain that starts at head and clears head's selector.
// Always 0; a second call frees nothing.
short FreeArena(ArenaLink* head);

// The next fresh, zero-filled slot, chaining a new block when the current one
// is full; RECORD_NOMEMORY when that block cannot be allocated.
RecordRef TakeRecordSlot(void);

// The record a reference designates; null for 0 or for a block that is gone.
// Inline, as the module resolution resolves references by the million.
inline FileRecord* RecordFrom(RecordRef ref)
{
    BYTE* base = blockBase[ref >> 16];
    WORD offset = static_cast<WORD>(ref & 0xFFFF);
    if (!base || offset < ARENA_FIRST_SLOT || offset > ARENA_BLOCK_SIZE - RECORD_SIZE)
        return nullptr;
    return reinterpret_cast<FileRecord*>(base + offset);
}

// ---------------------------------------------------------------------------
// The RecordIndex
// ---------------------------------------------------------------------------

// Allocates the RecordIndex (65536 bytes) and locks it for appending. 0, or -2
// with indexHandle left 0.
short NewRecordIndex(void);

// Appends a record at indexPointer. 0, or -3 when the index already holds
// MAX_RECORDS entries.
short AppendRecord(RecordRef record);

// Ends the append phase: shrinks the RecordIndex to recordCount entries and
// points indexPointer at entry 0. 0, or -2 when the shrink fails, which leaves
// no RecordIndex.
short CloseRecordIndex(void);

// The record of record number n (below recordCount), and its reference.
inline FileRecord* RecordAt(WORD n)
{
    if (!RecordIndex || n >= recordCount)
        return nullptr;
    return RecordFrom(RecordIndex[n]);
}
inline RecordRef RecordRefAt(WORD n)
{
    if (!RecordIndex || n >= recordCount)
        return 0;
    return RecordIndex[n];
}

// The folder that holds a record; null for the root.
FileRecord* RecordParent(const FileRecord* record);

// Writes the full path of a record ("C:\WINDOWS\SYSTEM\USER.EXE"; "" for the
// root) into buffer and returns its length. Never writes past capacity: a
// component that would not fit with its backslash and the NUL is left off.
WORD BuildPath(const FileRecord* record, char* buffer, WORD capacity);

// Frees the arena and the RecordIndex; the store is then as at program start.
void ReleaseRecordStore(void);

// Drops the store without freeing it, for when the platform's memory has been
// thrown away underneath it (a kernel reset between tests).
void ForgetRecordStore(void);
