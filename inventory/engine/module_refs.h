// Module resolution: an imported module name is found as a file of the record
// tree along the search path, counted in the target's refCount or the
// importer's missingCount, and recorded as a ReferencePair.
#pragma once

#include <windows.h>

// The seven core modules, whose files are known from the modules Windows loaded.
#define SYSTEM_MODULE_COUNT 7
struct SystemModule {
    const char* name;  // "KERNEL", "DISPLAY", "KEYBOARD", "MOUSE", "USER", "GDI", "SYSTEM"
    WORD record;       // record number of the file loaded for it; 0 when not in the tree
};
extern SystemModule SystemModuleTable[SYSTEM_MODULE_COUNT];

// Block sizes and capacities.
#define SEARCH_LIST_BYTES 256          // 128 record numbers
#define MAX_SEARCH_ENTRIES 128
#define REFERENCE_TABLE_BYTES 65536    // 16384 pairs
#define MAX_REFERENCES 16384
#define MISSING_STORE_BYTES 32768
#define MISSING_STORE_LIMIT 32753      // the last offset at which a name is still stored

// A toValue with this bit set is a missing-name code: 0x8000 | offset of the
// name in the MissingNameStore.
#define MISSING_NAME_FLAG 0x8000

struct ReferencePair {
    WORD fromRecord;  // the referencing file
    WORD toValue;     // the referenced file, or a missing-name code
};

// ---------------------------------------------------------------------------
// The tables, in the program's static data
// ---------------------------------------------------------------------------
extern HGLOBAL searchListHandle;         // the SearchList block while a screening runs, else 0
extern WORD FAR* SearchList;             // its entries: directory or drive records, 0 the importer's own directory
extern WORD searchCount;                 // entries in use
extern HGLOBAL referenceHandle;          // the ReferenceTable block, 0 before the first screening
extern ReferencePair FAR* ReferenceTable;  // its pairs, in the order the references were resolved
extern DWORD referenceCount;             // pairs in use
extern HGLOBAL missingHandle;            // the MissingNameStore block, 0 before the first screening
extern char FAR* MissingNameStore;       // NUL-terminated names of modules found nowhere
extern DWORD missingUsed;                // bytes of the store in use

// Frees the ReferenceTable and MissingNameStore of the last screening and
// allocates new empty ones (moveable, zero-filled, locked). 0, or -2 when one
// cannot be allocated (a table already allocated stays).
short NewReferenceTable(void);
short NewMissingNameStore(void);
// Allocates the SearchList with no entries (0, or -2); AddSearchEntry appends a
// record number while there is room; FreeSearchList frees it. The entries
// change only through these, as searches keep what they found along them.
short NewSearchList(void);
void AddSearchEntry(WORD record);
void FreeSearchList(void);
// Frees every table of module resolution (program end); a second call does nothing.
void FreeModuleTables(void);
// Drops the tables without freeing them, for when the platform's memory has been
// thrown away underneath them (a kernel reset between tests).
void ForgetModuleTables(void);

// ---------------------------------------------------------------------------
// Resolution
// ---------------------------------------------------------------------------

// The reference step for one imported name (NUL-terminated, upper case) of file
// recordNumber in pass 0 (by file name) or 1 (by module name, and recording
// the names found nowhere).
void ResolveReference(LPCSTR name, WORD recordNumber, WORD pass);

// The module name that a missing-name code (a toValue with MISSING_NAME_FLAG)
// locates in the MissingNameStore; "" for an offset outside the store or a name
// that does not end inside it.
LPCSTR MissingModuleName(WORD code);

// Tells module resolution that the reading of a file has changed the module
// name of its record, so that what it keeps of module names is made anew.
void ModuleNameChanged(void);

// The record number of the file that resolves name for file recordNumber along
// the SearchList, or 0. byModuleName 0 compares file names, 1 module names.
WORD FindModule(LPCSTR name, WORD recordNumber, WORD byModuleName);

// The next child of folder record directory behind child after (0: from the
// first child) that matches name, or 0.
WORD FindInDirectory(LPCSTR name, WORD directory, WORD after, WORD byModuleName);

// The directory or drive record that a full DOS path names (C:\, C:\WINDOWS,
// C:\WINDOWS\), or 0.
WORD FindDirectory(LPCSTR path);
