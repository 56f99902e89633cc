// Cursors and icons of the system: LoadCursor, SetCursor, ShowCursor, LoadIcon.
// Named cursors and icons of a program come with its resources.
#include "kernel/handle_table.h"
#include "user/user_internal.h"

namespace winplat::user {

namespace {

struct CursorIcon {
    bool icon = false;
    WORD id = 0;  // the IDC_/IDI_ number
    backend::CursorShape shape = backend::CursorShape::Arrow;
};

struct CursorState {
    HandleTable<CursorIcon> table;   // the system's cursors and icons, made on first use
    HCURSOR current = nullptr;       // as SetCursor set it
    int count = 0;                   // ShowCursor's display count; hidden below 0
};

CursorState g_cursors;

// Searches the table before adding, so repeated requests for one kind and number return the same
// handle; nullptr if the table gives no slot.
HANDLE system_object(bool icon, WORD id)
{
    HANDLE found = nullptr;
    g_cursors.table.for_each([&](uint32_t value, CursorIcon& c) {
        if (c.icon == icon && c.id == id)
            found = make_handle<HANDLE>(value);
    });
    if (found)
        return found;
    auto c = std::make_unique<CursorIcon>();
    c->icon = icon;
    c->id = id;
    // Only cursor 32514 gets the Wait shape; 32513, for example, shows as Arrow, and so does every
    // icon.
    c->shape = (!icon && id == 32514) ? backend::CursorShape::Wait : backend::CursorShape::Arrow;
    uint32_t value = g_cursors.table.add(std::move(c));
    return value ? make_handle<HANDLE>(value) : nullptr;
}

void apply()
{
    driver().set_cursor(cursor_shape());
}

}  // namespace

// Derived afresh from the count and current handle, so callers must change those before apply().
backend::CursorShape cursor_shape()
{
    if (g_cursors.count < 0 || !g_cursors.current)
        return backend::CursorShape::Hidden;
    CursorIcon* c = g_cursors.table.get(handle_value(g_cursors.current));
    // A handle the table no longer resolves falls back to the arrow.
    return c ? c->shape : backend::CursorShape::Arrow;
}

// Handles given out earlier die with the old table; the driver is not told.
void cursors_reset() { g_cursors = CursorState{}; }

}  // namespace winplat::user

using namespace winplat;
using namespace winplat::user;

HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name)
{
    ensure_started();
    if (instance || !IS_INTRESOURCE(name))
        return nullptr;
    WORD id = static_cast<WORD>(reinterpret_cast<uintptr_t>(name));
    switch (id) {
    case 32512: case 32513: case 32514: case 32515: case 32516: case 32640: case 32641: case 32642:
    case 32643: case 32644: case 32645: case 32646: case 32648:
        return static_cast<HCURSOR>(system_object(false, id));
    default: return nullptr;
    }
}

HCURSOR WINAPI SetCursor(HCURSOR cursor)
{
    HCURSOR old = g_cursors.current;
    CursorIcon* c = g_cursors.table.get(handle_value(cursor));
    // Icons share the table, so a live handle may still be the wrong kind. Null passes and hides
    // the cursor.
    if (cursor && (!c || c->icon))
        return old;
    g_cursors.current = cursor;
    if (old != cursor)
        apply();
    return old;
}

HCURSOR WINAPI GetCursor(void) { return g_cursors.current; }

int WINAPI ShowCursor(BOOL show)
{
    // Calls nest without a limit: from 0, two hides give -2, and one show gives -1, still hidden.
    g_cursors.count += show ? 1 : -1;
    apply();
    return g_cursors.count;
}
