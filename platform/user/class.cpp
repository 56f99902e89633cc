// Window classes: registration, lookup by name or atom, class information.
#include <strings.h>

#include <algorithm>
#include <cstring>

#include "user/user_internal.h"

namespace winplat::user {

namespace {

// An atom is this base plus the slot index: slot 2 has atom 0xC002.
constexpr ATOM kFirstAtom = 0xC000;

// Registered classes; a slot's index gives the atom. Unregistered slots are null.
std::vector<std::unique_ptr<WindowClass>> g_classes;

// Tells an atom passed in place of a string pointer by its value fitting in 16 bits. Null would
// pass that test too, so it is ruled out first.
bool is_atom(LPCSTR name) { return name && IS_INTRESOURCE(name); }

}  // namespace

// Finds a class by atom or by name, ignoring case. The record stays owned by g_classes, so the
// pointer is good only until the class is unregistered or the table is reset.
WindowClass* find_class(LPCSTR name)
{
    if (!name)
        return nullptr;
    if (is_atom(name)) {
        auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(name));
        // With three slots, 0xC002 reads index 2 and 0xC003 is refused. A slot emptied by
        // UnregisterClassA passes this test but gives nullptr below.
        if (atom < kFirstAtom || static_cast<size_t>(atom - kFirstAtom) >= g_classes.size())
            return nullptr;
        return g_classes[atom - kFirstAtom].get();
    }
    for (auto& c : g_classes)
        if (c && strcasecmp(c->name.c_str(), name) == 0)
            return c.get();
    return nullptr;
}

// Frees the records themselves, so pointers obtained earlier from find_class must not be used
// afterwards.
void classes_reset() { g_classes.clear(); }

void register_system_classes()
{
    // The button and list box go through RegisterClassA, which takes the lowest free slot, so
    // their atoms depend on their place in this order.
    register_popup_class();
    register_dialog_class();
    register_button_class();
    register_static_class();
    register_listbox_class();
    register_scrollbar_class();
}

}  // namespace winplat::user

using namespace winplat::user;

// Returns the new atom, or 0 on refusal. The checks come before the table is changed, so a refused
// class leaves it as it was.
ATOM WINAPI RegisterClassA(const WNDCLASSA* wc)
{
    ensure_started();
    if (!wc || !wc->lpszClassName || is_atom(wc->lpszClassName) || !*wc->lpszClassName)
        return 0;
    if (wc->cbClsExtra < 0 || wc->cbWndExtra < 0 || wc->cbClsExtra > 40 * 1024 || wc->cbWndExtra > 40 * 1024)
        return 0;
    // The lookup ignores case, so "BUTTON" is refused while "Button" is registered.
    if (find_class(wc->lpszClassName))
        return 0;
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = resolve_proc(wc->lpfnWndProc);
    remember_proc(c->proc);
    c->cls_extra = wc->cbClsExtra;
    c->wnd_extra = wc->cbWndExtra;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A numeric menu is kept as a number and a named one as a copied string. Readers test
    // menu_name first and fall back to menu_id when it is empty.
    if (wc->lpszMenuName) {
        if (IS_INTRESOURCE(wc->lpszMenuName))
            c->menu_id = reinterpret_cast<ULONG_PTR>(wc->lpszMenuName);
        else
            c->menu_name = wc->lpszMenuName;
    }
    c->extra.assign(static_cast<size_t>(wc->cbClsExtra), 0);

    // Takes the first free slot: with slots {A, empty, C} the new class gets slot 1 and atom
    // 0xC001.
    size_t slot = 0;
    while (slot < g_classes.size() && g_classes[slot])
        ++slot;
    // Slot 0x3FFF gives atom 0xFFFF, the last one that fits in 16 bits.
    if (slot >= 0x4000)
        return 0;
    c->atom = static_cast<ATOM>(kFirstAtom + slot);
    // Read now because c is empty once it has been moved into the table.
    ATOM atom = c->atom;
    if (slot == g_classes.size())
        g_classes.push_back(std::move(c));
    else
        g_classes[slot] = std::move(c);
    return atom;
}

BOOL WINAPI UnregisterClassA(LPCSTR name, HINSTANCE)
{
    WindowClass* c = find_class(name);
    if (!c || c->windows > 0)
        return FALSE;
    // The slot is emptied, not erased: erasing would shift later classes and break the link
    // between their atoms and indexes.
    g_classes[c->atom - kFirstAtom].reset();
    return TRUE;
}

BOOL WINAPI GetClassInfoA(HINSTANCE, LPCSTR name, LPWNDCLASSA out)
{
    WindowClass* c = find_class(name);
    if (!c || !out)
        return FALSE;
    out->style = c->style;
    out->lpfnWndProc = c->proc;
    out->cbClsExtra = c->cls_extra;
    out->cbWndExtra = c->wnd_extra;
    out->hInstance = c->instance;
    out->hIcon = c->icon;
    out->hCursor = c->cursor;
    out->hbrBackground = c->background;
    // Both names point into the class record, so they last no longer than the registration does.
    out->lpszMenuName = c->menu_name.empty() ? reinterpret_cast<LPCSTR>(c->menu_id) : c->menu_name.c_str();
    out->lpszClassName = c->name.c_str();
    return TRUE;
}

int WINAPI GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    Window* w = window_from(hwnd);
    if (!w || !w->cls || !buffer || size <= 0)
        return 0;
    // Leaves room for the terminator: "Button" with size 4 gives "But" and returns 3.
    int n = static_cast<int>(std::min<size_t>(w->cls->name.size(), static_cast<size_t>(size - 1)));
    memcpy(buffer, w->cls->name.data(), static_cast<size_t>(n));
    buffer[n] = 0;
    return n;
}

// A non-negative index is a byte offset into the class's extra bytes; a negative one selects a
// field of the record.
ULONG_PTR WINAPI GetClassLongPtrA(HWND hwnd, int index)
{
    Window* w = window_from(hwnd);
    if (!w || !w->cls)
        return 0;
    WindowClass* c = w->cls;
    if (index >= 0) {
        // Four bytes must fit: with 8 extra bytes, offset 4 is the last one accepted.
        if (static_cast<size_t>(index) + 4 > c->extra.size())
            return 0;
        DWORD v;
        // Copied bytewise because the offset need not be aligned.
        memcpy(&v, c->extra.data() + index, 4);
        return v;
    }
    switch (index) {
    case GCL_MENUNAME:
        return c->menu_name.empty() ? c->menu_id : reinterpret_cast<ULONG_PTR>(c->menu_name.c_str());
    case GCL_HBRBACKGROUND: return reinterpret_cast<ULONG_PTR>(c->background);
    case GCL_HCURSOR: return reinterpret_cast<ULONG_PTR>(c->cursor);
    case GCL_HICON: return reinterpret_cast<ULONG_PTR>(c->icon);
    case GCL_HMODULE: return reinterpret_cast<ULONG_PTR>(c->instance);
    case GCL_CBWNDEXTRA: return static_cast<ULONG_PTR>(c->wnd_extra);
    case GCL_CBCLSEXTRA: return static_cast<ULONG_PTR>(c->cls_extra);
    case GCL_WNDPROC: return reinterpret_cast<ULONG_PTR>(c->proc);
    case GCL_STYLE: return c->style;
    case GCW_ATOM: return c->atom;
    default: return 0;
    }
}

DWORD WINAPI GetClassLongA(HWND hwnd, int index)
{
    return static_cast<DWORD>(GetClassLongPtrA(hwnd, index));
}

WORD WINAPI GetClassWord(HWND hwnd, int index)
{
    Window* w = window_from(hwnd);
    if (!w || !w->cls)
        return 0;
    if (index >= 0) {
        // Has its own limit of two bytes, so offset 0 works with 2 extra bytes here though
        // GetClassLongPtrA would refuse it.
        if (static_cast<size_t>(index) + 2 > w->cls->extra.size())
            return 0;
        WORD v;
        memcpy(&v, w->cls->extra.data() + index, 2);
        return v;
    }
    return static_cast<WORD>(GetClassLongPtrA(hwnd, index));
}
