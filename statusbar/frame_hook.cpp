// The hook on the bar's parent: layout on WM_SIZE, menu help on
// WM_MENUSELECT, teardown on WM_DESTROY; and swapping window procedures.
#include "statusbar_internal.h"

FrameHook frameHook = {};

namespace {

// String identifier of the help text for the system menu as a whole; a menu
// command's text has the command's identifier plus 1000.
const UINT kSystemMenuHelp = 10001;
const WORD kCommandHelpBase = 1000;

LRESULT call_previous(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!frameHook.previousProc)
        return DefWindowProc(window, message, wParam, lParam);
    return CallWindowProc(reinterpret_cast<WNDPROC>(frameHook.previousProc), window, message, wParam, lParam);
}

// Keeps the bar along the bottom of the client area at its full width; the
// sizes in the message are not used.
LRESULT hook_size(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND bar = find_status_bar(window)) {
        if (StatusBarData* data = lock_bar_data(bar)) {
            RECT client;
            GetClientRect(window, &client);
            SetWindowPos(bar, nullptr, client.left, client.bottom - data->barHeight, client.right - client.left,
                         data->barHeight, SWP_NOZORDER);
            unlock_bar_data(bar);
        }
    }
    return call_previous(window, message, wParam, lParam);
}

// Draws the help text of the highlighted menu item into field 0 without
// storing it; field 0's own text comes back when the menu closes.
LRESULT hook_menu_select(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND bar = find_status_bar(window)) {
        WORD item, flags;
        if (winplat_message_convention() == WINPLAT_MESSAGES_32) {
            item = LOWORD(wParam);
            flags = HIWORD(wParam);
        } else {
            item = LOWORD(wParam);
            flags = LOWORD(lParam);
        }
        char buffer[128] = "";
        if ((flags & MF_SYSMENU) && item == 0) {
            // The menu closed (flags 0xFFFF have every bit set).
            if (StatusBarData* data = lock_bar_data(bar)) {
                const char* text = data->fieldCount > 0 ? field_table(data)[0].text : nullptr;
                RedrawField(bar, text ? text : "", 0);
                unlock_bar_data(bar);
            }
        } else if (flags & MF_SEPARATOR) {
            // Nothing to say about a separator.
        } else if ((flags & MF_SYSMENU) && (flags & MF_POPUP)) {
            LoadString(appInstance, kSystemMenuHelp, buffer, sizeof buffer);
            RedrawField(bar, buffer, 0);
        } else if (flags & MF_POPUP) {
            RedrawField(bar, buffer, 0);
        } else {
            LoadString(appInstance, static_cast<WORD>(item + kCommandHelpBase), buffer, sizeof buffer);
            RedrawField(bar, buffer, 0);
        }
    }
    return call_previous(window, message, wParam, lParam);
}

// Destroys the bar before the parent's own WM_DESTROY handling runs, then
// puts the parent's previous procedure back.
LRESULT hook_destroy(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (HWND bar = find_status_bar(window))
        DestroyWindow(bar);
    LRESULT result = call_previous(window, message, wParam, lParam);
    SwapWindowProc(window, frameHook.previousProc);
    FreeProcInstance(frameHook.hookProc);
    frameHook = FrameHook{};
    return result;
}

typedef LRESULT (*MessageHandler)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct MessageRow {
    UINT message;
    MessageHandler handler;
};

const MessageRow kHookMessages[] = {
    {WM_SIZE, hook_size},
    {WM_MENUSELECT, hook_menu_select},
    {WM_DESTROY, hook_destroy},
};

}  // namespace

bool frame_hook_installed()
{
    return frameHook.parent && IsWindow(frameHook.parent) &&
           GetWindowLongPtr(frameHook.parent, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(CLIENTSCPROC);
}

void install_frame_hook(HWND parent)
{
    frameHook.hookProc = MakeProcInstance(reinterpret_cast<FARPROC>(CLIENTSCPROC), appInstance);
    frameHook.previousProc = SwapWindowProc(parent, frameHook.hookProc);
    frameHook.parent = parent;
}

LRESULT CALLBACK CLIENTSCPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    for (const MessageRow& row : kHookMessages)
        if (row.message == message)
            return row.handler(window, message, wParam, lParam);
    return call_previous(window, message, wParam, lParam);
}

FARPROC SwapWindowProc(HWND window, FARPROC newProc)
{
    LONG previous = GetWindowLong(window, GWL_WNDPROC);
    // The pointer form takes both a full address and a 32-bit form returned
    // here before; the platform maps either to the procedure it stands for.
    SetWindowLongPtr(window, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(newProc));
    return reinterpret_cast<FARPROC>(static_cast<uintptr_t>(static_cast<ULONG>(previous)));
}

short AdjustForStatusBar(HWND parent, LPRECT rect)
{
    HWND bar = find_status_bar(parent);
    if (bar && rect) {
        RECT client;
        GetClientRect(bar, &client);
        rect->bottom -= client.bottom - client.top;
    }
    return 0;
}
