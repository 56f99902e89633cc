// The inventory list view: the list box, its layout, the header line, the
// item painting, the refill from the RecordIndex and the file count.
#include <cstdio>
#include <cstring>

#include "engine/record_store.h"
#include "kelvane.h"

namespace {

// A column of the header line or of an item: from x, to x, in pixels from the
// left edge of the client area or of the item.
struct Column {
    int from, to;
};

// The text a column shows for a record, into out of size bytes.
using ColumnText = void (*)(const FileRecord* record, char* out, size_t size);

void name_text(const FileRecord* record, char* out, size_t size) { std::snprintf(out, size, "%s", record->name); }

void kind_text(const FileRecord* record, char* out, size_t size)
{
    std::snprintf(out, size, "%s", static_cast<short>(record->kind) > 256 ? "DLL " : "Program ");
}

void refs_text(const FileRecord* record, char* out, size_t) { FormatThousands(record->refCount, out); }
void size_text(const FileRecord* record, char* out, size_t) { FormatThousands(record->size, out); }

void path_text(const FileRecord* record, char* out, size_t size)
{
    if (record->parent)
        BuildPath(record, out, static_cast<WORD>(size));
    else
        std::snprintf(out, size, "%s", record->name);
}

// One column of the list: its caption and where that stands on the header line,
// where its text stands in an item (the gaps between item columns keep the item's
// background) and how it is aligned, the text of a record, and the view flag it
// needs (0: always shown).
struct ListColumn {
    const char* caption;
    Column header;
    Column item;
    UINT align;
    ColumnText text;
    unsigned view;
};

const ListColumn kColumns[] = {
    {"Filename", {0, 135}, {0, 145}, DT_LEFT, name_text, 0},
    {"File Type", {135, 235}, {145, 245}, DT_LEFT, kind_text, 0},
    {"Reference Count", {235, 385}, {245, 295}, DT_RIGHT, refs_text, 0},
    {"Size", {385, 485}, {325, 415}, DT_RIGHT, size_text, 0},
    {"Path", {485, 585}, {480, 930}, DT_LEFT, path_text, VIEW_PATH},
};

// Room for any column's text: a path, or a number with its commas.
constexpr size_t kColumnTextSize = 256;
static_assert(kColumnTextSize >= THOUSANDS_TEXT_SIZE);

bool shown(const ListColumn& column) { return column.view == 0 || (ViewFlags & column.view) != 0; }

const COLORREF kMissingImportsColour = 0x000000FF;  // pure red
const COLORREF kDuplicateColour = 0x0000FFFF;       // pure yellow

const char kNoInventoryHint[] = "Select Scan Disk menu under the Files menu";

HWND inventory_list(HWND window)
{
    return GetDlgItem(window, IDC_LISTBOX);
}

// Puts the list box below the header line, down to the status bar.
void place_list(HWND window, bool create)
{
    RECT r{};
    GetClientRect(window, &r);
    AdjustForStatusBar(window, &r);
    int y = r.top + lineHeight;
    int height = r.bottom - lineHeight;
    if (create) {
        CreateWindow("listbox", nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_SORT | LBS_OWNERDRAWFIXED,
                     r.left, y, r.right, height, window,
                     reinterpret_cast<HMENU>(static_cast<UINT_PTR>(IDC_LISTBOX)), appInstance, nullptr);
    } else {
        SetWindowPos(inventory_list(window), nullptr, r.left, y, r.right, height, SWP_NOZORDER);
    }
}

void draw_in_column(HDC dc, const char* text, const RECT& line, Column at, UINT align)
{
    RECT r = {line.left + at.from, line.top, line.left + at.to, line.bottom};
    DrawText(dc, text, -1, &r, DT_SINGLELINE | DT_NOPREFIX | align);
}

// The dotted focus rectangle, as a closed line path inside the item.
void draw_focus_frame(HDC dc, const RECT& item, COLORREF colour)
{
    HPEN pen = CreatePen(PS_DOT, 1, colour);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    const POINT path[5] = {
        {item.left, item.bottom - 1},      {item.left, item.top},         {item.right - 1, item.top},
        {item.right - 1, item.bottom - 1}, {item.left, item.bottom - 1},
    };
    Polyline(dc, path, 5);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
}

}  // namespace

void FormatThousands(long long value, char* buffer)
{
    char digits[24];
    std::snprintf(digits, sizeof digits, "%lld", value);
    int length = static_cast<int>(std::strlen(digits));
    char* out = buffer;
    for (int i = 0; i < length; ++i) {
        // A comma before every group of three characters that ends the text,
        // but none right behind a leading minus sign.
        if (i != 0 && (length - i) % 3 == 0 && !(i == 1 && digits[0] == '-'))
            *out++ = ',';
        *out++ = digits[i];
    }
    *out = '\0';
}

LRESULT CreateInventoryList(HWND window, UINT, WPARAM, LPARAM)
{
    place_list(window, true);
    return 0;
}

LRESULT LayoutMainWindow(HWND window, UINT, WPARAM wParam, LPARAM)
{
    // A minimise changes nothing, and keeps the first Scan for the restore.
    if (wParam == SIZE_MINIMIZED)
        return 0;
    place_list(window, false);
    RefillList(window);
    ShowFileCount(window);
    if (autoScanPending) {
        autoScanPending = 0;
        PostMessage(window, WM_COMMAND, IDM_SCAN, 0);
    }
    return 0;
}

LRESULT FocusInventoryList(HWND window, UINT, WPARAM, LPARAM)
{
    SetFocus(inventory_list(window));
    return 0;
}

LRESULT MeasureListItem(HWND, UINT, WPARAM, LPARAM lParam)
{
    reinterpret_cast<MEASUREITEMSTRUCT*>(lParam)->itemHeight = static_cast<UINT>(lineHeight);
    return 0;
}

LRESULT PaintHeaderLine(HWND window, UINT, WPARAM, LPARAM)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    RECT line = {0, 0, 0, lineHeight};
    for (const ListColumn& column : kColumns)
        if (shown(column))
            draw_in_column(dc, column.caption, line, column.header, DT_LEFT);

    RECT client{};
    GetClientRect(window, &client);
    HPEN pen = CreatePen(PS_SOLID, 1, 0);
    HGDIOBJ old_pen = SelectObject(dc, pen);
    MoveToEx(dc, 0, lineHeight - 1, nullptr);
    LineTo(dc, client.right, lineHeight - 1);
    SelectObject(dc, old_pen);
    DeleteObject(pen);
    EndPaint(window, &ps);
    return 0;
}

LRESULT DrawListItem(HWND, UINT, WPARAM, LPARAM lParam)
{
    const DRAWITEMSTRUCT* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    // The records are off limits while a scan rebuilds them; an empty list's
    // focus request carries no item.
    if (scanActive || !indexHandle || draw->itemID == static_cast<UINT>(-1))
        return 0;
    WORD number = LOWORD(draw->itemData);
    if (number >= recordCount)
        return 0;
    const FileRecord* record = RecordAt(number);
    if (!record)
        return 0;

    HDC dc = draw->hDC;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    COLORREF text = GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
    COLORREF back = GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW);
    SetBkColor(dc, back);
    HBRUSH brush = CreateSolidBrush(back);
    FillRect(dc, &draw->rcItem, brush);
    DeleteObject(brush);
    // Unresolved imports win over the duplicate mark, selected or not.
    if (record->missingCount != 0)
        text = kMissingImportsColour;
    else if (record->attrib & ATTRIB_DUPLICATE)
        text = kDuplicateColour;
    SetTextColor(dc, text);

    for (const ListColumn& column : kColumns) {
        if (!shown(column))
            continue;
        char text[kColumnTextSize];
        column.text(record, text, sizeof text);
        draw_in_column(dc, text, draw->rcItem, column.item, column.align);
    }

    if (draw->itemState & ODS_FOCUS)
        draw_focus_frame(dc, draw->rcItem, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    return 0;
}

void RefillList(HWND window)
{
    if (scanActive)
        return;
    HWND list = inventory_list(window);
    SendMessage(list, LB_RESETCONTENT, 0, 0);
    InvalidateRect(window, nullptr, TRUE);
    if (recordCount == 0)
        return;

    listedCount = 0;
    // The list draws nothing while it fills; the window was invalidated above.
    SendMessage(list, WM_SETREDRAW, FALSE, 0);
    for (WORD n = 0; n < recordCount; ++n) {
        const FileRecord* record = RecordAt(n);
        bool listed = (record->kind == KIND_WINDOWS && (ViewFlags & VIEW_PROGRAMS)) ||
                      (record->kind == (KIND_WINDOWS | KIND_LIBRARY) && (ViewFlags & VIEW_LIBRARIES));
        if (!listed)
            continue;
        // Sign-extended from 16 bits; record numbers stay below 16384.
        SendMessage(list, LB_ADDSTRING, 0, static_cast<LPARAM>(static_cast<short>(n)));
        ++listedCount;
    }
    SendMessage(list, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(list, nullptr, TRUE);
    PumpMessages();
    MarkDuplicates(window);
}

void ShowFileCount(HWND window)
{
    if (recordCount == 0) {
        SetStatusText(window, kNoInventoryHint, 0);
        return;
    }
    char text[24];
    std::snprintf(text, sizeof text, "%d Files", listedCount);
    SetStatusText(window, text, 1);
}
