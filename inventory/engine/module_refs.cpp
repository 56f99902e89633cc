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

// The answers of recent searches by file name. The tree does not change
// between two walks, and the imports of a scan ask for the same few names in
// the same few directories again and again (each program's own directory
// among them, so there are rows for a few thousand); an answer holds while the
// store is in the generation it was found in. Searches by module name are not kept:
// reading a file sets its module name.
struct KeptSearch {
    DWORD generation;
    WORD directory, after, found;
    BYTE length;  // 0: an empty row
    char name[sizeof(FileRecord::name)];
};

constexpr unsigned kKeptSearches = 4096;
KeptSearch keptSearches[kKeptSearches];

// The row a search belongs in.
KeptSearch& kept_search(const char* name, size_t length, WORD directory, WORD after)
{
    DWORD h = 2166136261u;
    for (size_t i = 0; i < length; ++i)
        h = (h ^ static_cast<BYTE>(name[i])) * 16777619u;
    h = (h ^ directory) * 16777619u;
    h = (h ^ after) * 16777619u;
    return keptSearches[(h ^ (h >> 16)) % kKeptSearches];
}

bool kept_answer(const KeptSearch& row, const char* name, size_t length, WORD directory, WORD after)
{
    if (row.length != length || row.generation != storeGeneration || row.directory != directory ||
        row.after != after)
        return false;
    for (size_t i = 0; i < length; ++i)
        if (row.name[i] != name[i])
            return false;
    return true;
}

WORD walk_directory(const char* name, size_t length, WORD directory, WORD after, WORD byModuleName);

// FindInDirectory with the name given as bytes and a length.
WORD find_in_directory(const char* name, size_t length, WORD directory, WORD after, WORD byModuleName)
{
    // Longer names match no record: the walk answers them at once.
    if (byModuleName || length == 0 || length >= sizeof(FileRecord::name))
        return walk_directory(name, length, directory, after, byModuleName);
    KeptSearch& row = kept_search(name, length, directory, after);
    if (kept_answer(row, name, length, directory, after))
        return row.found;
    WORD found = walk_directory(name, length, directory, after, 0);
    row.generation = storeGeneration;
    row.directory = directory;
    row.after = after;
    row.found = found;
    row.length = static_cast<BYTE>(length);
    for (size_t i = 0; i < length; ++i)
        row.name[i] = name[i];
    return found;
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
            // lstrcmp gives 0 only for equal bytes, so a differing first
            // byte settles it without the collation.
            equal = record->moduleName[0] == name[0] && lstrcmp(record->moduleName, name) == 0;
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
        // lstrcmp gives 0 only for equal bytes: a differing first byte settles it.
        if (module.record == 0 || module.name[0] != name[0] || lstrcmp(module.name, name) != 0)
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
    const size_t length = text_length(name);
    for (WORD i = 0; i < searchCount; ++i) {
        const WORD directory = SearchList[i] ? SearchList[i] : parent_number(recordNumber);
        WORD last = 0;
        while ((last = find_in_directory(name, length, directory, last, byModuleName)) != 0) {
            FileRecord* candidate = RecordAt(last);
            if (candidate->kind == KIND_UNREAD)
                ReadExeHeader(last, 0);  // a file that cannot be read keeps kind 0
            const WORD kind = candidate->kind;
            if (kind & KIND_LIBRARY)
                return last;
            if (byModuleName && kind == KIND_WINDOWS)
                return last;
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
