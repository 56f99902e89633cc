// Calling window procedures: deliveries, CallWindowProc and the procedures'
// 32-bit forms.
#include <algorithm>
#include <vector>

#include "user/user_internal.h"

namespace winplat::user {

namespace {

std::vector<WNDPROC> g_known_procs;  // every procedure the platform has been shown
bool g_posted = false;               // the message being handled came through DispatchMessage

uint32_t low32(WNDPROC p) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(p)); }

}  // namespace

void remember_proc(WNDPROC proc)
{
    if (proc && std::find(g_known_procs.begin(), g_known_procs.end(), proc) == g_known_procs.end())
        g_known_procs.push_back(proc);
}

WNDPROC resolve_proc(WNDPROC value)
{
    if (!value)
        return nullptr;
    for (WNDPROC p : g_known_procs)
        if (p == value)
            return p;
    // A 32-bit form: the low half of an address, zero- or sign-extended.
    uintptr_t v = reinterpret_cast<uintptr_t>(value);
    uintptr_t high = v >> 32;
    if (high == 0 || high == 0xFFFFFFFFu)
        for (WNDPROC p : g_known_procs)
            if (low32(p) == static_cast<uint32_t>(v))
                return p;
    if (v < 0x10000)
        return nullptr;  // a small integer is no procedure
    return value;
}

bool current_delivery_posted() { return g_posted; }

LRESULT deliver(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Via via)
{
    Window* w = window_from(hwnd);
    if (!w)
        return 0;
    WNDPROC proc = w->proc ? w->proc : DefWindowProcA;
    bool saved = g_posted;
    g_posted = via == Via::Posted;
    // A posted message is never one that DefWindowProc sent, even when a modal
    // loop running inside DefWindowProc dispatches it.
    int depth = via == Via::Posted ? exchange_defwindowproc_depth(0) : -1;
    LRESULT r = 0;
    try {
        r = proc(hwnd, msg, wp, lp);
    } catch (...) {
        // No exception crosses a window procedure.
        r = 0;
    }
    if (depth >= 0)
        exchange_defwindowproc_depth(depth);
    g_posted = saved;
    return r;
}

}  // namespace winplat::user

using namespace winplat::user;

LRESULT WINAPI CallWindowProcA(WNDPROC proc, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
{
    proc = resolve_proc(proc);
    if (!proc)
        return 0;
    try {
        return proc(hwnd, msg, wp, lp);
    } catch (...) {
        return 0;
    }
}
