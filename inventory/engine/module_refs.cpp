// Module resolution over the record tree: names are looked up through chains
// of the records by name, made from the RecordIndex, never by asking the file
// system.
#include "engine/module_refs.h"

#include <bit>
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
WORD next_sibling(WORD n)
{
    const FileRecord* record = RecordAt(n);
    return static_cast<WORD>(is_folder(record) ? n + record->childCount + 1 : n + 1);
}

// ---------------------------------------------------------------------------
// The records by name
// ---------------------------------------------------------------------------

// The records of the tree by name, once by file name and once by module name:
// one chain per bucket of name keys through the records in ascending record
// number, so that a search visits only the records of its own key's bucket
// instead of walking the children of every folder it looks in. The tree does not
// change between two walks; chains hold while the store is in the generation
// they were made in, and those by module name also while no reading of a
// file has changed a module name.
constexpr unsigned kChainBuckets = MAX_RECORDS;  // a power of two

struct ChildChains {
    WORD heads[kChainBuckets];  // first record of each bucket's chain; 0 for none (the root is no child)
    WORD next[MAX_RECORDS];     // the record behind each in its chain
    DWORD keys[MAX_RECORDS];    // each record's name key, to pass over other keys of its bucket at once
    DWORD generation;           // storeGeneration when made
    DWORD nameChanges;          // moduleNameChanges when made
};

ChildChains chainsBy[2];  // [byModuleName]
DWORD searchListChanges;  // changes of the SearchList's entries
DWORD moduleNameChanges;  // module names that readings of files have changed

// Names are hashed byte by byte from kHashStart.
constexpr DWORD kHashStart = 2166136261u;
DWORD hash_step(DWORD h, char c) { return (h ^ static_cast<BYTE>(c)) * 16777619u; }

// The key of a name: its hash with the high bits folded into those that pick
// the bucket.
DWORD name_key(DWORD nameHash) { return nameHash ^ (nameHash >> 15); }

// The field holding the name a search compares of a record, and its size:
// the file name, of which the stem (the bytes before its first "." or NUL)
// is compared, or the module name.
const char* compared_field(const FileRecord* record, WORD byModuleName)
{
    return byModuleName ? record->moduleName : record->name;
}

size_t field_room(WORD byModuleName) { return byModuleName ? sizeof(FileRecord::moduleName) : sizeof(FileRecord::name); }

// One kind of chain; the kind is a constant of each loop.
template <WORD byModuleName>
void make_chains_by(ChildChains& chains)
{
    std::memset(chains.heads, 0, sizeof chains.heads);
    for (WORD n = recordCount; n-- > 1;) {
        const FileRecord* record = RecordAt(n);
        const char* field = compared_field(record, byModuleName);
        const size_t room = field_room(byModuleName);
        DWORD h = kHashStart;
        for (size_t i = 0; i < room && field[i] && (byModuleName || field[i] != '.'); ++i)
            h = hash_step(h, field[i]);
        const DWORD key = name_key(h);
        WORD& head = chains.heads[key % kChainBuckets];
        chains.keys[n] = key;
        chains.next[n] = head;
        head = n;
    }
    chains.generation = storeGeneration;
    chains.nameChanges = moduleNameChanges;
}

void make_chains(ChildChains& chains, WORD byModuleName)
{
    if (byModuleName)
        make_chains_by<1>(chains);
    else
        make_chains_by<0>(chains);
}

// A name searched for, with the hash of its bytes, made once for all the
// folders it is searched in. byModuleName 0 compares file names, 1 module names.
struct SearchKey {
    const char* name;
    size_t length;
    DWORD hash;
    WORD byModuleName;
};

SearchKey search_key(const char* name, size_t length, WORD byModuleName)
{
    DWORD h = kHashStart;
    for (size_t i = 0; i < length; ++i)
        h = hash_step(h, name[i]);
    return {name, length, h, byModuleName};
}

// The key of a NUL-terminated name, measured as it is hashed.
SearchKey search_key(const char* name, WORD byModuleName)
{
    DWORD h = kHashStart;
    size_t length = 0;
    for (; name[length]; ++length)
        h = hash_step(h, name[length]);
    return {name, length, h, byModuleName};
}

// Whether the record's name is the key's: the key's bytes, none of which ends
// the record's name, and then the end of the name.
bool names_equal(const FileRecord* record, const SearchKey& key)
{
    const char* field = compared_field(record, key.byModuleName);
    const size_t room = field_room(key.byModuleName);
    if (key.length > room)
        return false;
    for (size_t i = 0; i < key.length; ++i) {
        if (field[i] != key.name[i] || field[i] == '\0' || (!key.byModuleName && field[i] == '.'))
            return false;
    }
    return key.length == room || field[key.length] == '\0' || (!key.byModuleName && field[key.length] == '.');
}

// The records that a key names, in record order: the children of one folder,
// or those of every folder. Names are compared as they are now: a record whose
// module name a reading has changed since the chains were made is not taken
// for its old name.
class ChildrenNamed {
public:
    // Only the root has parent 0, and the root is in no chain: folder 0 stands
    // for every folder.
    static constexpr RecordRef kAnyFolder = 0;

    ChildrenNamed(const SearchKey& key, RecordRef folder)
        : key_(key), folder_(folder), wanted_(name_key(key.hash)), chains_(chainsBy[key.byModuleName ? 1 : 0])
    {
        // Chains that no longer hold are made again.
        if (chains_.generation != storeGeneration ||
            (key.byModuleName && chains_.nameChanges != moduleNameChanges))
            make_chains(chains_, key.byModuleName);
        next_ = chains_.heads[wanted_ % kChainBuckets];
    }

    // The next of them, or 0.
    WORD next()
    {
        while (next_ != 0) {
            const WORD n = next_;
            next_ = chains_.next[n];
            if (chains_.keys[n] != wanted_)
                continue;
            // Module names match when lstrcmp gives 0, which it does only for
            // equal bytes: both kinds of name are compared by their bytes.
            const FileRecord* record = RecordAt(n);
            if ((folder_ == kAnyFolder || record->parent == folder_) && names_equal(record, key_))
                return n;
        }
        return 0;
    }

private:
    const SearchKey& key_;
    RecordRef folder_;
    DWORD wanted_;
    ChildChains& chains_;
    WORD next_;  // the chain entry to look at next
};

// The next child of folder record directory behind record after (0: from
// the first child) that the key names. As a walk of the folder's children
// would, the search goes on from the record behind after and its subtree, and
// finds nothing when that record is no child of the folder.
WORD find_in_directory(const SearchKey& key, WORD directory, WORD after)
{
    if (directory >= recordCount || (after != 0 && after >= recordCount))
        return 0;
    const RecordRef folder = RecordRefAt(directory);
    const DWORD from = after == 0 ? directory + 1u : next_sibling(after);
    if (from >= recordCount || RecordAt(static_cast<WORD>(from))->parent != folder)
        return 0;
    ChildrenNamed children(key, folder);
    WORD n = children.next();
    while (n != 0 && n < from)
        n = children.next();
    return n;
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

void ModuleNameChanged(void) { ++moduleNameChanges; }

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
    ++searchListChanges;
}

void FreeSearchList(void)
{
    free_block(searchListHandle, SearchList);
    SearchList = nullptr;
    searchCount = 0;
    ++searchListChanges;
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
    ++searchListChanges;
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

namespace {

// The rows of the SystemModuleTable by the first byte of their names, one bit
// a row, so that most names are told at once to be no core module's.
struct SystemModuleRows {
    BYTE byFirstByte[256] = {};

    SystemModuleRows()
    {
        for (unsigned i = 0; i < SYSTEM_MODULE_COUNT; ++i)
            byFirstByte[static_cast<BYTE>(SystemModuleTable[i].name[0])] |= static_cast<BYTE>(1u << i);
    }
};
static_assert(SYSTEM_MODULE_COUNT <= 8, "a row is one bit of a byte");

// Made at program start from the table above, whose names are constants.
const SystemModuleRows systemRows;

}  // namespace

void ResolveReference(LPCSTR name, WORD recordNumber, WORD pass)
{
    if (recordNumber >= recordCount)
        return;
    for (unsigned rows = systemRows.byFirstByte[static_cast<BYTE>(name[0])]; rows != 0; rows &= rows - 1) {
        const SystemModule& module = SystemModuleTable[std::countr_zero(rows)];
        // Equal bytes, as lstrcmp gives 0 for no others.
        if (module.record == 0 || std::strcmp(module.name, name) != 0)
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

namespace {

// The first SearchList entry that names folder for file recordNumber;
// searchCount when none does.
WORD search_entry_of(RecordRef folder, WORD recordNumber)
{
    for (WORD i = 0; i < searchCount; ++i) {
        const WORD directory = SearchList[i] ? SearchList[i] : parent_number(recordNumber);
        if (directory < recordCount && RecordRefAt(directory) == folder)
            return i;
    }
    return searchCount;
}

// A search by file name, when at most this many files of the name lie in
// folders of the SearchList, takes them all from the name's chain at once.
constexpr WORD kMaxNamedFiles = 16;

// The files of the key's name along the SearchList, in the order in which a
// walk of the list's folders would meet them: by the first entry that names
// their folder, then by record number. Their count, or kMaxNamedFiles + 1
// when there are more of them.
WORD files_along_search_list(const SearchKey& key, WORD recordNumber, WORD (&files)[kMaxNamedFiles])
{
    WORD entries[kMaxNamedFiles];
    WORD count = 0;
    ChildrenNamed named(key, ChildrenNamed::kAnyFolder);
    WORD n;
    while ((n = named.next()) != 0) {
        const WORD entry = search_entry_of(RecordAt(n)->parent, recordNumber);
        if (entry == searchCount)
            continue;
        if (count == kMaxNamedFiles)
            return kMaxNamedFiles + 1;
        // The chain runs in record order: a file goes behind those of its own
        // entry and of the entries before it.
        WORD at = count++;
        for (; at > 0 && entries[at - 1] > entry; --at) {
            entries[at] = entries[at - 1];
            files[at] = files[at - 1];
        }
        entries[at] = entry;
        files[at] = n;
    }
    return count;
}

// The files of a name along the SearchList, as files_along_search_list gave
// them, kept for the importers of one folder, which import the same few names.
// They hold while the tree is in the generation and the SearchList has the
// entries they were gathered in: file names do not change within a
// generation. The files' kinds are not kept: each search tries them anew.
struct KeptFiles {
    bool used;
    DWORD generation;
    DWORD listChanges;
    RecordRef ownFolder;  // the importer's folder, which the placeholder entry stands for
    char name[16];      // NUL-terminated; longer names are not kept
    WORD count;
    WORD files[kMaxNamedFiles];
};
constexpr unsigned kKeptFilesSlots = 256;  // a power of two
KeptFiles keptFiles[kKeptFilesSlots];

// The slot of a name searched for from a folder.
KeptFiles& kept_files_slot(DWORD nameHash, RecordRef ownFolder)
{
    const DWORD h = (nameHash ^ ownFolder) * 16777619u;
    return keptFiles[(h ^ (h >> 16)) & (kKeptFilesSlots - 1)];
}

bool kept_files_hold(const KeptFiles& kept, const SearchKey& key, RecordRef ownFolder)
{
    return kept.used && kept.generation == storeGeneration && kept.listChanges == searchListChanges &&
           kept.ownFolder == ownFolder && key.length < sizeof kept.name &&
           std::memcmp(kept.name, key.name, key.length + 1) == 0;
}

// The files of the key's name along the SearchList for file recordNumber, as
// files_along_search_list gives them, from the kept ones where they hold.
WORD named_files(const SearchKey& key, WORD recordNumber, WORD (&files)[kMaxNamedFiles])
{
    // Every record of a folder has the folder's reference as its parent, and
    // the placeholder stands for the one record that has that reference.
    const RecordRef ownFolder = RecordAt(recordNumber)->parent;
    KeptFiles& kept = kept_files_slot(key.hash, ownFolder);
    if (kept_files_hold(kept, key, ownFolder)) {
        // A copy, as the reading of a candidate may search again and take the slot.
        for (WORD i = 0; i < kept.count; ++i)
            files[i] = kept.files[i];
        return kept.count;
    }
    const WORD count = files_along_search_list(key, recordNumber, files);
    if (count <= kMaxNamedFiles && key.length < sizeof kept.name) {
        kept.used = true;
        kept.generation = storeGeneration;
        kept.listChanges = searchListChanges;
        kept.ownFolder = ownFolder;
        std::memcpy(kept.name, key.name, key.length + 1);
        kept.count = count;
        std::memcpy(kept.files, files, count * sizeof files[0]);
    }
    return count;
}

}  // namespace

WORD FindModule(LPCSTR name, WORD recordNumber, WORD byModuleName)
{
    if (!SearchList || recordNumber >= recordCount)
        return 0;
    const SearchKey key = search_key(name, byModuleName);
    // File names do not change while the tree holds, so the files of a name
    // can be gathered before any of them is read. A module name may change
    // with the reading of a candidate, so that search goes folder by folder.
    if (!byModuleName) {
        WORD files[kMaxNamedFiles];
        const WORD count = named_files(key, recordNumber, files);
        if (count <= kMaxNamedFiles) {
            for (WORD i = 0; i < count; ++i) {
                if (takes_candidate(files[i], byModuleName))
                    return files[i];
            }
            return 0;
        }
    }
    for (WORD i = 0; i < searchCount; ++i) {
        const WORD directory = SearchList[i] ? SearchList[i] : parent_number(recordNumber);
        if (directory >= recordCount)
            continue;
        ChildrenNamed children(key, RecordRefAt(directory));
        WORD n;
        while ((n = children.next()) != 0) {
            if (takes_candidate(n, byModuleName))
                return n;
        }
    }
    return 0;
}

WORD FindInDirectory(LPCSTR name, WORD directory, WORD after, WORD byModuleName)
{
    return find_in_directory(search_key(name, byModuleName), directory, after);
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
        dir = find_in_directory(search_key(component, static_cast<size_t>(p - component), 0), dir, 0);
        if (dir == 0)
            return 0;
        component = p + 1;
    }
    if (dir != 0 && *component)
        dir = find_in_directory(search_key(component, text_length(component), 0), dir, 0);
    return dir;
}
