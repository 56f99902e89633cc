// Ordering of the inventory list (WM_COMPAREITEM in the five sort orders) and
// the marking of duplicate names after a by-name refill.
//
// Names and module names compare by the collating order (lstrcmp), extensions
// and paths by bytes: the two differ for digits, punctuation and case.
// Items that compare equal keep the order they were added in: the list box
// puts a new item behind the equal ones, and the refill adds records in the
// scanned tree's order.
#include <cstring>

#include "engine/record_store.h"
#include "kelvane.h"

namespace {

// -1, 0 or 1 from any comparison result, so that it survives the 16-bit result.
short sign_of(int c)
{
    return static_cast<short>((c > 0) - (c < 0));
}

short collate(const char* a, const char* b)
{
    return sign_of(lstrcmp(a, b));
}

// strcmp compares as unsigned bytes.
short bytes(const char* a, const char* b)
{
    return sign_of(std::strcmp(a, b));
}

// The larger value first.
short larger_first(DWORD a, DWORD b)
{
    return a > b ? -1 : a < b ? 1 : 0;
}

short by_name(const FileRecord* r1, const FileRecord* r2)
{
    short c = collate(r1->name, r2->name);
    return c != 0 ? c : larger_first(r1->size, r2->size);
}

short by_extension(const FileRecord* r1, const FileRecord* r2)
{
    const char* dot1 = std::strchr(r1->name, '.');
    const char* dot2 = std::strchr(r2->name, '.');
    if (dot1 && dot2)
        return bytes(dot1, dot2);
    if (dot1)
        return -1;
    if (dot2)
        return 1;
    return bytes(r1->name, r2->name);
}

short by_path(const FileRecord* r1, const FileRecord* r2)
{
    char path1[256], path2[256];
    BuildPath(r1, path1, sizeof path1);
    BuildPath(r2, path2, sizeof path2);
    return bytes(path1, path2);
}

short by_module(const FileRecord* r1, const FileRecord* r2)
{
    return collate(r1->moduleName, r2->moduleName);
}

short by_references(const FileRecord* r1, const FileRecord* r2)
{
    short c = larger_first(r1->refCount, r2->refCount);
    return c != 0 ? c : collate(r1->name, r2->name);
}

// Indexed by SortMode.
short (*const kOrders[])(const FileRecord*, const FileRecord*) = {
    by_name, by_extension, by_path, by_module, by_references,
};

// The record of an item's data, or null when the store cannot be read now.
FileRecord* listed_record(ULONG_PTR data)
{
    WORD number = LOWORD(data);
    if (scanActive || !indexHandle || number >= recordCount)
        return nullptr;
    return RecordAt(number);
}

}  // namespace

LRESULT CompareListItems(HWND, UINT, WPARAM, LPARAM lParam)
{
    const COMPAREITEMSTRUCT* items = reinterpret_cast<const COMPAREITEMSTRUCT*>(lParam);
    const FileRecord* r1 = listed_record(items->itemData1);
    const FileRecord* r2 = listed_record(items->itemData2);
    if (!r1 || !r2 || SortMode >= sizeof kOrders / sizeof kOrders[0])
        return 0;
    return kOrders[SortMode](r1, r2);
}

void MarkDuplicates(HWND window)
{
    if (SortMode != 0 || duplicatesMarked || scanActive)
        return;
    HWND list = GetDlgItem(window, IDC_LISTBOX);
    // The items listed now: a refill nested in the pump may have changed them.
    LRESULT items = SendMessage(list, LB_GETCOUNT, 0, 0);
    int count = items < listedCount ? static_cast<int>(items) : listedCount;
    FileRecord* previous = nullptr;
    bool previous_marked = false;
    bool marked_any = false;
    for (int i = 0; i < count; ++i) {
        FileRecord* record = listed_record(static_cast<ULONG_PTR>(SendMessage(list, LB_GETITEMDATA, i, 0)));
        if (!record)
            break;
        // Equal names stand together in by-name order: mark each run of two or more.
        if (previous && collate(previous->name, record->name) == 0) {
            if (!previous_marked)
                previous->attrib |= ATTRIB_DUPLICATE;
            record->attrib |= ATTRIB_DUPLICATE;
            previous_marked = true;
            marked_any = true;
        } else {
            previous_marked = false;
        }
        previous = record;
    }
    duplicatesMarked = 1;
    // The refill's items have been painted already: paint them again, so that
    // the marks show at once rather than at the next scroll.
    if (marked_any)
        InvalidateRect(list, nullptr, FALSE);
}
