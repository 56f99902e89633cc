// Inside the status bar component: the bar's data block, the hook state, and
// the drawing operations the hook shares with the bar. Tests include it too.
#pragma once

#include "statusbar.h"

// Size of the text store that holds all field texts of a bar, packed.
#define STATUSBAR_STORE_BYTES 512

// One field of the bar.
struct StatusField {
    short width;  // pixels as given at creation; 0: the field that takes the space left over
    char* text;   // the field's text inside the text store of the same block, or null
};

// The bar's data, one moveable zero-filled global memory block per bar, its
// handle in the bar's window word 0. The field table (fieldCount entries)
// follows this header, the 512-byte text store follows the table. The far
// pointers of the 16-bit layout are plain pointers into the block here (8 bytes
// wide); they stay valid because the block is never reallocated, so it never
// moves. The fields keep the order of the 16-bit layout.
struct StatusBarData {
    WORD barFont;     // handle value of the font field texts are drawn in (see font_from_word)
    short barHeight;  // height of the bar in pixels, fixed at creation
    char* freePtr;    // first free byte of the text store
    short freeBytes;  // free bytes in the text store, 512 when empty
    short fieldCount; // number of fields, fixed at creation
};

inline StatusField* field_table(StatusBarData* data)
{
    return reinterpret_cast<StatusField*>(data + 1);
}

inline char* text_store(StatusBarData* data)
{
    return reinterpret_cast<char*>(field_table(data) + data->fieldCount);
}

inline SIZE_T status_bar_data_bytes(short fieldCount)
{
    return sizeof(StatusBarData) + sizeof(StatusField) * static_cast<SIZE_T>(fieldCount) + STATUSBAR_STORE_BYTES;
}

// Handles are small integers behind pointer types; a 16-bit word stores the
// integer, and a cast through uintptr_t turns it back into the handle.
template <typename Handle>
inline WORD handle_word(Handle handle)
{
    return static_cast<WORD>(reinterpret_cast<uintptr_t>(handle));
}

template <typename Handle>
inline Handle handle_from_word(WORD word)
{
    return reinterpret_cast<Handle>(static_cast<uintptr_t>(word));
}

// The bar of a parent (its child 10000), or null.
HWND find_status_bar(HWND parent);

// Locks the bar's data block; null when the bar has none (yet or any more).
StatusBarData* lock_bar_data(HWND bar);
void unlock_bar_data(HWND bar);

HFONT CreateStatusBarFont(void);
// The frame rectangle of field n within the bar's client rectangle client (out may be client).
void GetFieldRect(StatusBarData* data, short n, const RECT* client, RECT* out);
void DrawFieldFrame(HDC dc, HPEN shadowPen, HPEN highlightPen, const RECT* r);
void DrawFieldText(StatusBarData* data, HWND bar, LPCSTR text, const RECT* r);
// Draws text into field n at once, without storing it.
void RedrawField(HWND bar, LPCSTR text, short n);

// The hook state, once per program.
struct FrameHook {
    FARPROC hookProc;      // the procedure instance of CLIENTSCPROC installed on the parent
    FARPROC previousProc;  // the parent's procedure before, in its 32-bit form (see SwapWindowProc)
    HWND parent;           // the hooked parent, null when none is hooked
};
extern FrameHook frameHook;

// Whether CLIENTSCPROC is the procedure of the hooked parent now.
bool frame_hook_installed();
// Installs CLIENTSCPROC on parent and keeps what it replaced in frameHook.
void install_frame_hook(HWND parent);
