// Module resolution over the record tree: directories are searched by walking
// their children in the RecordIndex, stepping over subdirectories by their
// childCount, never by asking the file system.
#include "engine/module_refs.h"

#include <cstring>

#include "engine/exe_header.h"
#include "engine/record_store.h"

SystemModule SystemModuleTable[SYSTEM_MODULE_COUNT] = {
    {"KERNEL", 0}, {"DISPLAY", 0}, {"KEYBOARD", 0}, {"MOUSE", 0},
    {"USER", 0},   {"GDI", 0},     {"SYSTEM", 0},
};

HGLOBAL searchListHandle;
WORD FAR* SearchList;
WORD searchCount;
HGLOBAL referenceHandle;
ReferencePair FAR* ReferenceTable;
DWORD referenceCount;
HGLOBAL missingHandle;
char FAR* MissingNameStore;
DWORD missingUsed;

namespace {

// ---------------------------------------------------------------------------
// Table blocks
// ---------------------------------------------------------------------------

void free_block(HGLOBAL& handle, void* pointer)
{
    if (handle) {
        if (pointer)
            GlobalUnlock(handle);
        GlobalFree(handle);
    }
    handle = 0;
}

// A moveable, zero-filled block locked for its whole life; null when either step fails.
void* new_locked_block(HGLOBAL& handle, DWORD bytes)
{
    handle = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, bytes);
    if (!handle)
        return nullptr;
    void* pointer = GlobalLock(handle);
    if (!pointer) {
        GlobalFree(handle);
        handle = 0;
    }
    return pointer;
}

// ---------------------------------------------------------------------------
// The tree
// ---------------------------------------------------------------------------

bool is_folder(const FileRecord* record) { return (record->attrib & _A_SUBDIR) != 0; }

// The record behind record n and its whole subtree.
WORD next_sibling(WORD n, const FileRecord* record)
{
    return static_cast<WORD>(is_folder(record) ? n + record->childCount + 1 : n + 1);
}

WORD next_sibling(WORD n) { return next_sibling(n, RecordAt(n)); }

// File name comparison: the record's name cut before its first "." against
// exactly `length` bytes of name.
bool stem_equals(const char* recordName, const char* name, size_t length)
{
    size_t i = 0;
    for (; i < sizeof(FileRecord::name) && recordName[i] && recordName[i] != '.'; ++i) {
        if (i >= length || recordName[i] != name[i])
            return false;
    }
    return i == length;
}

// The children of every folder by file name, for searches by file name: one
// chain per bucket of (stem, folder) keys through the records in ascending
// record number, so that a search visits only records of its own key's bucket
// instead of walking the folder's children. The tree does not change between
// two walks; the chains hold while the store is in the generation they were
// made in. Searches by module name walk the folder: reading a file sets its
// module name.
constexpr unsigned kStemBuckets = MAX_RECORDS;  // a power of two
WORD stemHeads[kStemBuckets];   // first record of each bucket's chain; 0 for none (the root is no child)
WORD stemNext[MAX_RECORDS];     // the record behind each in its chain
DWORD stemKeys[MAX_RECORDS];    // each record's key, to pass over other keys of its bucket at once
DWORD stemGeneration;           // storeGeneration when the chains were made

// The length of a record name's stem: the bytes before its first "." or NUL.
size_t stem_length(const char* recordName)
{
    size_t i = 0;
    while (i < sizeof(FileRecord::name) && recordName[i] && recordName[i] != '.')
        ++i;
    return i;
}

DWORD stem_hash(const char* name, size_t length)
{
    DWORD h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<BYTE>(name[i])) * 16777619u;
    return h;
}

// The key of a stem in one folder.
DWORD child_key(DWORD stemHash, RecordRef folder)
{
    DWORD h = (stemHash ^ folder) * 16777619u;
    return h ^ (h >> 15);
}

void index_children(void)
{
    std::memset(stemHeads, 0, sizeof stemHeads);
    for (WORD n = recordCount; n-- > 1;) {
        const FileRecord* record = RecordAt(n);
        const DWORD key = child_key(stem_hash(record->name, stem_length(record->name)), record->parent);
        WORD& head = stemHeads[key % kStemBuckets];
        stemKeys[n] = key;
        stemNext[n] = head;
        head = n;
    }
    stemGeneration = storeGeneration;
}

// A name searched for by file name, with the hash of its bytes, made once for
// all the folders it is searched in.
struct StemKey {
    const char* name;
    size_t length;
    DWORD hash;
};

StemKey stem_key(const char* name, size_t length) { return {name, length, stem_hash(name, length)}; }

// The children of one folder whose stem is a name, in record order.
class ChildrenNamed {
public:
    ChildrenNamed(const StemKey& key, RecordRef folder)
        : key_(key), folder_(folder), wanted_(child_key(key.hash, folder))
    {
        if (stemGeneration != storeGeneration)
            index_children();
        // Longer names match no record.
        next_ = key.length <= sizeof(FileRecord::name) ? stemHeads[wanted_ % kStemBuckets] : 0;
    }

    // The next of them, or 0.
    WORD next()
    {
        while (next_ != 0) {
            const WORD n = next_;
            next_ = stemNext[n];
            if (stemKeys[n] != wanted_)
                continue;
            const FileRecord* record = RecordAt(n);
            if (record->parent == folder_ && stem_equals(record->name, key_.name, key_.length))
                return n;
        }
        return 0;
    }

private:
    const StemKey& key_;
    RecordRef folder_;
    DWORD wanted_;
    WORD next_;  // the chain entry to look at next
};

WORD walk_directory(const char* name, size_t length, WORD directory, WORD after, WORD byModuleName);

// The next child of directory behind child after whose stem is the key's name.
WORD find_by_stem(const StemKey& key, WORD directory, WORD after)
{
    if (directory >= recordCount || (after != 0 && after >= recordCount))
        return 0;
    const RecordRef folder = RecordRefAt(directory);
    // A start that is no child of the folder: the walk steps on from it.
    if (after != 0 && RecordAt(after)->parent != folder)
        return walk_directory(key.name, key.length, directory, after, 0);
    ChildrenNamed children(key, folder);
    WORD n = children.next();
    while (n != 0 && n <= after)
        n = children.next();
    return n;
}

// FindInDirectory with the name given as bytes and a length.
WORD find_in_directory(const char* name, size_t length, WORD directory, WORD after, WORD byModuleName)
{
    if (byModuleName)
        return walk_directory(name, length, directory, after, byModuleName);
    return find_by_stem(stem_key(name, length), directory, after);
}

// The walk itself: the folder's children in the RecordIndex, subdirectories
// stepped over by their childCount.
WORD walk_directory(const char* name, size_t length, WORD directory, WORD after, WORD byModuleName)
{
    if (directory >= recordCount || (after != 0 && after >= recordCount))
        return 0;
    const RecordRef folder = RecordRefAt(directory);
    DWORD candidate = after == 0 ? directory + 1u : next_sibling(after);
    while (candidate < recordCount) {
        const FileRecord* record = RecordAt(static_cast<WORD>(candidate));
        if (record->parent != folder)
            return 0;
        bool equal;
        if (byModuleName) {
            // Module names match when lstrcmp gives 0, which it does only for
            // equal bytes: the bytes are compared without the collation.
            equal = record->moduleName[0] == name[0] && std::strcmp(record->moduleName, name) == 0;
        } else {
            equal = stem_equals(record->name, name, length);
        }
        if (equal)
            return static_cast<WORD>(candidate);
        candidate = next_sibling(static_cast<WORD>(candidate), record);
    }
    return 0;
}

size_t text_length(const char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// The record number of the folder holding record n: the nearest record before
// it whose reference is n's parent (pre-order puts a folder before its
// subtree). The imports of one file ask for the same parent again and again,
// so the last answer is kept.
WORD parent_number(WORD n)
{
    static WORD cachedRecord = 0xFFFF;
    static RecordRef cachedParent = 0;
    static WORD cachedNumber = 0;
    const RecordRef parent = RecordAt(n)->parent;
    if (parent == 0)
        return 0;
    if (cachedRecord == n && cachedParent == parent && cachedNumber < recordCount &&
        RecordRefAt(cachedNumber) == parent)
        return cachedNumber;
    for (WORD k = n; k-- > 0;) {
        if (RecordRefAt(k) == parent) {
            cachedRecord = n;
            cachedParent = parent;
            cachedNumber = k;
            return k;
        }
    }
    return 0;
}

void add_pair(WORD from, WORD to)
{
    if (!ReferenceTable || referenceCount >= MAX_REFERENCES)
        return;
    ReferenceTable[referenceCount].fromRecord = from;
    ReferenceTable[referenceCount].toValue = to;
    ++referenceCount;
}

// Keeps a name found nowhere and gives its missing-name code; 0x8000 alone once
// the store has no room for it.
WORD store_missing_name(LPCSTR name)
{
    const DWORD length = static_cast<DWORD>(text_length(name));
    if (!MissingNameStore || missingUsed > MISSING_STORE_LIMIT ||
        missingUsed + length + 1 > MISSING_STORE_BYTES)
        return MISSING_NAME_FLAG;
    const DWORD offset = missingUsed;
    for (DWORD i = 0; i <= length; ++i)
        MissingNameStore[offset + i] = name[i];
    missingUsed += length + 1;
    return static_cast<WORD>(MISSING_NAME_FLAG | offset);
}

}  // namespace

LPCSTR MissingModuleName(WORD code)
{
    DWORD offset = code & ~MISSING_NAME_FLAG;
    if (!MissingNameStore || offset >= missingUsed || offset >= MISSING_STORE_BYTES)
        return "";
    const char* name = MissingNameStore + offset;
    return std::memchr(name, '\0', MISSING_STORE_BYTES - offset) ? name : "";
}

namespace {

void count_reference(WORD from, WORD to)
{
    ++RecordAt(to)->refCount;
    add_pair(from, to);
}

// Whether a file found along the search path resolves the name: by file name
// only a library, by module name a Windows program too. A file not read yet is
// read first; one that cannot be read keeps kind 0.
bool takes_candidate(WORD candidate, WORD byModuleName)
{
    FileRecord* record = RecordAt(candidate);
    if (record->kind == KIND_UNREAD)
        ReadExeHeader(candidate, 0);
    const WORD kind = record->kind;
    return (kind & KIND_LIBRARY) || (byModuleName && kind == KIND_WINDOWS);
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

short NewReferenceTable(void)
{
    free_block(referenceHandle, ReferenceTable);
    ReferenceTable = nullptr;
    referenceCount = 0;
    ReferenceTable = static_cast<ReferencePair FAR*>(new_locked_block(referenceHandle, REFERENCE_TABLE_BYTES));
    return ReferenceTable ? 0 : -2;
}

short NewMissingNameStore(void)
{
    free_block(missingHandle, MissingNameStore);
    MissingNameStore = nullptr;
    missingUsed = 0;
    MissingNameStore = static_cast<char FAR*>(new_locked_block(missingHandle, MISSING_STORE_BYTES));
    return MissingNameStore ? 0 : -2;
}

short NewSearchList(void)
{
    FreeSearchList();
    SearchList = static_cast<WORD FAR*>(new_locked_block(searchListHandle, SEARCH_LIST_BYTES));
    return SearchList ? 0 : -2;
}

void AddSearchEntry(WORD record)
{
    if (SearchList && searchCount < MAX_SEARCH_ENTRIES)
        SearchList[searchCount++] = record;
}

void FreeSearchList(void)
{
    free_block(searchListHandle, SearchList);
    SearchList = nullptr;
    searchCount = 0;
}

void FreeModuleTables(void)
{
    FreeSearchList();
    free_block(referenceHandle, ReferenceTable);
    ReferenceTable = nullptr;
    referenceCount = 0;
    free_block(missingHandle, MissingNameStore);
    MissingNameStore = nullptr;
    missingUsed = 0;
}

void ForgetModuleTables(void)
{
    searchListHandle = nullptr;
    SearchList = nullptr;
    searchCount = 0;
    referenceHandle = nullptr;
    ReferenceTable = nullptr;
    referenceCount = 0;
    missingHandle = nullptr;
    MissingNameStore = nullptr;
    missingUsed = 0;
}

// ---------------------------------------------------------------------------
// Resolution
// ---------------------------------------------------------------------------

void ResolveReference(LPCSTR name, WORD recordNumber, WORD pass)
{
    if (recordNumber >= recordCount)
        return;
    for (const SystemModule& module : SystemModuleTable) {
        // Equal bytes, as lstrcmp gives 0 for no others.
        if (module.record == 0 || module.name[0] != name[0] || std::strcmp(module.name, name) != 0)
            continue;
        // Exact match: the file Windows loaded. Pass 1 counted it already.
        if (pass == 0 && module.record < recordCount)
            count_reference(recordNumber, module.record);
        return;
    }

    WORD target = FindModule(name, recordNumber, 0);
    if (pass == 0) {
        if (target)
            count_reference(recordNumber, target);
        else
            ++RecordAt(recordNumber)->missingCount;
        return;
    }
    if (target)
        return;
    target = FindModule(name, recordNumber, 1);
    if (target) {
        count_reference(recordNumber, target);
    } else {
        ++RecordAt(recordNumber)->missingCount;
        add_pair(recordNumber, store_missing_name(name));
    }
}

WORD FindModule(LPCSTR name, WORD recordNumber, WORD byModuleName)
{
    if (!SearchList || recordNumber >= recordCount)
        return 0;
    const StemKey key = stem_key(name, text_length(name));
    for (WORD i = 0; i < searchCount; ++i) {
        const WORD directory = SearchList[i] ? SearchList[i] : parent_number(recordNumber);
        if (byModuleName) {
            WORD last = 0;
            while ((last = walk_directory(name, key.length, directory, last, 1)) != 0) {
                if (takes_candidate(last, byModuleName))
                    return last;
            }
        } else if (directory < recordCount) {
            ChildrenNamed children(key, RecordRefAt(directory));
            WORD n;
            while ((n = children.next()) != 0) {
                if (takes_candidate(n, byModuleName))
                    return n;
            }
        }
    }
    return 0;
}

WORD FindInDirectory(LPCSTR name, WORD directory, WORD after, WORD byModuleName)
{
    return find_in_directory(name, text_length(name), directory, after, byModuleName);
}

WORD FindDirectory(LPCSTR path)
{
    WORD dir = 0;
    const char* component = path;
    for (const char* p = path; *p; ++p) {
        if (*p != '\\')
            continue;
        // The module-name comparison is never used for directories, so the
        // component need not be NUL-terminated.
        dir = find_in_directory(component, static_cast<size_t>(p - component), dir, 0, 0);
        if (dir == 0)
            return 0;
        component = p + 1;
    }
    if (dir != 0 && *component)
        dir = find_in_directory(component, text_length(component), dir, 0, 0);
    return dir;
}
