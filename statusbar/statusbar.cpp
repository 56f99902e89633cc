// The status bar window: its class, creation, the packed text store, the
// field layout and painting.
#include <cstring>

#include "statusbar_internal.h"

HINSTANCE appInstance = nullptr;

namespace {

const char kClassName[] = "StatusBarCls";

// ---------------------------------------------------------------------------
// Reaching the bar and its data
// ---------------------------------------------------------------------------

HGLOBAL bar_block(HWND bar)
{
    return handle_from_word<HGLOBAL>(GetWindowWord(bar, 0));
}

HFONT bar_font(const StatusBarData* data)
{
    return handle_from_word<HFONT>(data->barFont);
}

// ---------------------------------------------------------------------------
// The text store
// ---------------------------------------------------------------------------

// Length of the text at p, which lies in the store before freePtr.
int stored_length(const StatusBarData* data, const char* p)
{
    return static_cast<int>(strnlen(p, static_cast<size_t>(data->freePtr - p)));
}

// Takes the text of field out of the store: the texts behind it move down by
// its size, in store order, each field following its text.
void remove_text(StatusBarData* data, short field)
{
    StatusField* fields = field_table(data);
    char* hole = fields[field].text;
    int gap = stored_length(data, hole) + 1;
    char* next = hole + gap;
    while (next < data->freePtr) {
        int bytes = stored_length(data, next) + 1;
        StatusField* owner = nullptr;
        for (short i = 0; i < data->fieldCount; ++i)
            if (fields[i].text == next) {
                owner = &fields[i];
                break;
            }
        // A forward copy: the destination always lies below the source.
        for (int i = 0; i < bytes; ++i)
            next[i - gap] = next[i];
        if (owner)
            owner->text = next - gap;
        next += bytes;
    }
    data->freePtr -= gap;
    data->freeBytes = static_cast<short>(data->freeBytes + gap);
    fields[field].text = nullptr;
}

// ---------------------------------------------------------------------------
// Messages of the bar
// ---------------------------------------------------------------------------

// Copies at most 254 characters of the text and stores them in field 0.
LRESULT bar_set_text(HWND bar, UINT, WPARAM, LPARAM lParam)
{
    char buffer[256];
    LPCSTR text = reinterpret_cast<LPCSTR>(lParam);
    lstrcpyn(buffer, text ? text : "", 255);
    SetStatusText(GetParent(bar), buffer, 0);
    return 0;
}

// Copies field 0's text into the caller's buffer of wParam bytes; the number
// of characters copied. Without a text the buffer stays untouched.
LRESULT bar_get_text(HWND bar, UINT, WPARAM wParam, LPARAM lParam)
{
    LPSTR buffer = reinterpret_cast<LPSTR>(lParam);
    StatusBarData* data = lock_bar_data(bar);
    if (!data)
        return 0;
    const char* text = data->fieldCount > 0 ? field_table(data)[0].text : nullptr;
    // A buffer of no bytes has no room even for the NUL.
    if (!text || !buffer || wParam == 0) {
        unlock_bar_data(bar);
        return 0;
    }
    size_t n = static_cast<size_t>(stored_length(data, text));
    if (n > wParam - 1)
        n = wParam - 1;
    memcpy(buffer, text, n);
    buffer[n] = 0;
    unlock_bar_data(bar);
    return static_cast<LRESULT>(n);
}

LRESULT bar_paint(HWND bar, UINT, WPARAM, LPARAM)
{
    StatusBarData* data = lock_bar_data(bar);
    RECT client;
    GetClientRect(bar, &client);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(bar, &ps);
    if (data) {
        HPEN shadow = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
        HPEN highlight = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));

        // The etched top edge.
        HGDIOBJ previous = SelectObject(dc, shadow);
        MoveTo(dc, client.left, client.top);
        LineTo(dc, client.right, client.top);
        SelectObject(dc, highlight);
        MoveTo(dc, client.left, client.top + 1);
        LineTo(dc, client.right, client.top + 1);
        SelectObject(dc, previous);

        StatusField* fields = field_table(data);
        for (short i = 0; i < data->fieldCount; ++i) {
            RECT r;
            GetFieldRect(data, i, &client, &r);
            DrawFieldFrame(dc, shadow, highlight, &r);
            DrawFieldText(data, bar, fields[i].text, &r);
        }
        DeleteObject(shadow);
        DeleteObject(highlight);
    }
    EndPaint(bar, &ps);
    if (data)
        unlock_bar_data(bar);
    return 0;
}

// Deletes the font and frees the data block; the class brush stays.
LRESULT bar_destroy(HWND bar, UINT message, WPARAM wParam, LPARAM lParam)
{
    HGLOBAL block = bar_block(bar);
    if (block) {
        if (StatusBarData* data = static_cast<StatusBarData*>(GlobalLock(block))) {
            DeleteObject(bar_font(data));
            GlobalUnlock(block);
        }
        GlobalFree(block);
        SetWindowWord(bar, 0, 0);
    }
    return DefWindowProc(bar, message, wParam, lParam);
}

typedef LRESULT (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageRow {
    UINT message;
    MessageHandler handler;
};

const MessageRow kBarMessages[] = {
    {WM_SETTEXT, bar_set_text},
    {WM_GETTEXT, bar_get_text},
    {WM_PAINT, bar_paint},
    {WM_DESTROY, bar_destroy},
};

}  // namespace

// ---------------------------------------------------------------------------
// Shared with the hook
// ---------------------------------------------------------------------------

HWND find_status_bar(HWND parent)
{
    HWND bar = GetDlgItem(parent, STATUSBAR_ID);
    if (!bar)
        return nullptr;
    // Another kind of child under the same identifier is no bar: its window
    // word is not ours to read.
    char name[sizeof kClassName + 1];
    if (GetClassName(bar, name, sizeof name) != static_cast<int>(sizeof kClassName - 1) ||
        lstrcmpi(name, kClassName) != 0)
        return nullptr;
    return bar;
}

StatusBarData* lock_bar_data(HWND bar)
{
    HGLOBAL block = bar_block(bar);
    return block ? static_cast<StatusBarData*>(GlobalLock(block)) : nullptr;
}

void unlock_bar_data(HWND bar)
{
    if (HGLOBAL block = bar_block(bar))
        GlobalUnlock(block);
}

HFONT CreateStatusBarFont(void)
{
    HDC screen = GetDC(nullptr);
    int height = MulDiv(-10, GetDeviceCaps(screen, LOGPIXELSY), 72);
    ReleaseDC(nullptr, screen);
    return CreateFont(height, 0, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                      CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, VARIABLE_PITCH | FF_SWISS, "Helv");
}

void GetFieldRect(StatusBarData* data, short n, const RECT* client, RECT* out)
{
    const StatusField* fields = field_table(data);
    const short count = data->fieldCount;
    const RECT inner{client->left + 3, client->top + 3, client->right - 3, client->bottom - 3};

    short spring = -1;  // the first field of width 0
    for (short i = 0; i < count; ++i)
        if (fields[i].width == 0) {
            spring = i;
            break;
        }
    LONG x = inner.left;
    for (short i = 0; i < n && (spring < 0 || i < spring); ++i)
        x += fields[i].width + 3;

    LONG left, right;
    if (spring >= 0 && spring <= n) {
        // At or behind the spring: aligned to the right edge.
        right = inner.right;
        for (short i = static_cast<short>(n + 1); i < count; ++i)
            right -= fields[i].width + 3;
        left = fields[n].width == 0 ? x : right - fields[n].width;
    } else {
        left = x;
        right = n == count - 1 ? inner.right : x + fields[n].width - 3;
    }
    *out = RECT{left, inner.top, right, inner.bottom};
}

void DrawFieldFrame(HDC dc, HPEN shadowPen, HPEN highlightPen, const RECT* r)
{
    HGDIOBJ previous = SelectObject(dc, shadowPen);
    MoveTo(dc, r->left, r->bottom);
    LineTo(dc, r->left, r->top);
    LineTo(dc, r->right + 1, r->top);
    SelectObject(dc, highlightPen);
    MoveTo(dc, r->left + 1, r->bottom);
    LineTo(dc, r->right, r->bottom);
    LineTo(dc, r->right, r->top);
    SelectObject(dc, previous);
}

void DrawFieldText(StatusBarData* data, HWND bar, LPCSTR text, const RECT* r)
{
    RECT inside{r->left + 5, r->top + 2, r->right - 5, r->bottom - 2};
    HDC dc = GetDC(bar);
    if (!dc)
        return;
    HGDIOBJ previous = SelectObject(dc, bar_font(data));
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    if (!text)
        text = "";
    ExtTextOut(dc, inside.left, inside.top, ETO_OPAQUE | ETO_CLIPPED, &inside, text,
               static_cast<UINT>(lstrlen(text)), nullptr);
    SelectObject(dc, previous);
    ReleaseDC(bar, dc);
}

void RedrawField(HWND bar, LPCSTR text, short n)
{
    StatusBarData* data = lock_bar_data(bar);
    if (!data)
        return;
    if (n >= 0 && n < data->fieldCount) {
        RECT r;
        GetClientRect(bar, &r);
        GetFieldRect(data, n, &r, &r);
        DrawFieldText(data, bar, text, &r);
    }
    unlock_bar_data(bar);
}

// ---------------------------------------------------------------------------
// Public operations
// ---------------------------------------------------------------------------

short RegisterStatusBarClass(HINSTANCE instance)
{
    appInstance = instance;
    WNDCLASS wc{};
    wc.style = CS_HREDRAW;
    wc.lpfnWndProc = STATBARWINPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 2;
    wc.hInstance = instance;
    wc.hIcon = nullptr;
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    wc.lpszMenuName = nullptr;
    wc.lpszClassName = kClassName;
    if (RegisterClass(&wc))
        return 0;
    DeleteObject(wc.hbrBackground);
    return 1;
}

short GetStatusBarHeight(void)
{
    HFONT font = CreateStatusBarFont();
    HDC screen = GetDC(nullptr);
    HGDIOBJ previous = SelectObject(screen, font);
    TEXTMETRIC tm{};
    GetTextMetrics(screen, &tm);
    SelectObject(screen, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, screen);
    return static_cast<short>(tm.tmHeight + tm.tmExternalLeading + 10);
}

short CreateStatusBar(HWND parent, short fieldCount, const short* widths)
{
    // One bar per program, and one hook: a second hook would chain to itself.
    // A parent still hooked whose bar was destroyed may get a new one.
    const bool hooked = frame_hook_installed();
    if (hooked && (parent != frameHook.parent || find_status_bar(parent))) {
        OutputDebugString("Status Bar create fail\n");
        return STATUSBAR_NOWINDOW;
    }
    if (fieldCount < 0 || (fieldCount > 0 && !widths))
        fieldCount = 0;

    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, status_bar_data_bytes(fieldCount));
    if (!block)
        return STATUSBAR_NOMEMORY;
    StatusBarData* data = static_cast<StatusBarData*>(GlobalLock(block));
    if (!data) {
        GlobalFree(block);
        return STATUSBAR_NOMEMORY;
    }
    data->fieldCount = fieldCount;
    data->freeBytes = STATUSBAR_STORE_BYTES;
    data->freePtr = text_store(data);
    StatusField* fields = field_table(data);
    for (short i = 0; i < fieldCount; ++i) {
        fields[i].width = widths[i];
        fields[i].text = nullptr;
    }
    data->barFont = handle_word(CreateStatusBarFont());
    data->barHeight = GetStatusBarHeight();

    RECT client;
    GetClientRect(parent, &client);
    HWND bar = CreateWindow(kClassName, "", WS_CHILD | WS_VISIBLE, client.left, client.bottom - data->barHeight,
                            client.right - client.left, data->barHeight, parent,
                            reinterpret_cast<HMENU>(static_cast<uintptr_t>(STATUSBAR_ID)), appInstance, nullptr);
    if (!bar) {
        OutputDebugString("Status Bar create fail\n");
        DeleteObject(bar_font(data));
        GlobalUnlock(block);
        GlobalFree(block);
        return STATUSBAR_NOWINDOW;
    }
    // None of the bar's messages arrives during its creation; only now does it get its data.
    SetWindowWord(bar, 0, handle_word(block));
    GlobalUnlock(block);

    if (!hooked)
        install_frame_hook(parent);
    return STATUSBAR_OK;
}

short SetStatusText(HWND parent, LPCSTR text, short field)
{
    HWND bar = find_status_bar(parent);
    if (!bar)
        return STATUSBAR_NOBAR;
    StatusBarData* data = lock_bar_data(bar);
    if (!data)
        return STATUSBAR_NOBAR;
    if (field < 0 || field >= data->fieldCount) {
        unlock_bar_data(bar);
        return STATUSBAR_NOFIELD;
    }
    if (!text)
        text = "";
    StatusField* fields = field_table(data);
    if (fields[field].text)
        remove_text(data, field);

    // One byte of the store always stays free.
    size_t n = strlen(text) + 1;
    if (static_cast<size_t>(data->freeBytes) <= n) {
        unlock_bar_data(bar);
        return STATUSBAR_NOROOM;
    }
    memcpy(data->freePtr, text, n);
    fields[field].text = data->freePtr;
    data->freePtr += n;
    data->freeBytes = static_cast<short>(data->freeBytes - static_cast<short>(n));

    RedrawField(bar, fields[field].text, field);
    unlock_bar_data(bar);
    return STATUSBAR_OK;
}

short SetStatusTextNumber(HWND parent, LPCSTR prefix, LONG value, short field)
{
    char buffer[256];
    // At most 244 characters of prefix, so that 11 of number and the NUL fit.
    lstrcpyn(buffer, prefix ? prefix : "", 245);
    size_t at = strlen(buffer);
    char digits[12];
    int count = 0;
    // Digits from the lowest, on the magnitude as an unsigned number so that
    // the most negative value has one too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (value < 0)
        buffer[at++] = '-';
    while (count)
        buffer[at++] = digits[--count];
    buffer[at] = 0;
    return SetStatusText(parent, buffer, field);
}

LRESULT CALLBACK STATBARWINPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MessageRow& row : kBarMessages)
        if (row.message == message)
            return row.handler(window, message, wParam, lParam);
    return DefWindowProc(window, message, wParam, lParam);
}
