// The 16-bit and 32-bit packings of the messages whose parameters differ
// between the two (the table is in winplat/user.h).
#include "user/user_internal.h"

namespace winplat::user {

namespace {

// Every pack and unpack function reads this through speaks_16bit, so sender and receiver agree
// only while it stays the same between packing a message and unpacking it.
int g_convention = WINPLAT_MESSAGES_32;  // chosen once by the program at start-up

// Keeps the low 16 bits of the handle. The 16-bit packing can therefore give back only handles
// whose value fits in a word.
WORD word_of(HWND h) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(h)); }
WORD word_of(HMENU h) { return static_cast<WORD>(reinterpret_cast<uintptr_t>(h)); }

}  // namespace

bool speaks_16bit() { return g_convention == WINPLAT_MESSAGES_16; }

// With id 5 and code 3 the 32-bit form is wp 0x00030005 with the whole handle in lp; the 16-bit
// form is wp 5 with 3 in the high word of lp and the handle in the low word.
void pack_command(int id, HWND control, int code, WPARAM* wp, LPARAM* lp)
{
    if (speaks_16bit()) {
        *wp = static_cast<WORD>(id);
        *lp = MAKELPARAM(word_of(control), code);
    } else {
        *wp = MAKEWPARAM(id, code);
        *lp = reinterpret_cast<LPARAM>(control);
    }
}

// The inverse of pack_command. The code is widened through short, so 0xFFFF comes back as -1 and
// not as 65535.
void unpack_command(WPARAM wp, LPARAM lp, int* id, HWND* control, int* code)
{
    if (speaks_16bit()) {
        *id = static_cast<WORD>(wp);
        *control = reinterpret_cast<HWND>(static_cast<uintptr_t>(LOWORD(lp)));
        *code = static_cast<short>(HIWORD(lp));
    } else {
        *id = LOWORD(wp);
        *control = reinterpret_cast<HWND>(lp);
        *code = static_cast<short>(HIWORD(wp));
    }
}

void pack_menuselect(UINT item, UINT flags, HMENU menu, WPARAM* wp, LPARAM* lp)
{
    if (speaks_16bit()) {
        *wp = static_cast<WORD>(item);
        *lp = MAKELPARAM(flags, word_of(menu));
    } else {
        *wp = MAKEWPARAM(item, flags);
        *lp = reinterpret_cast<LPARAM>(menu);
    }
}

// The character takes the place of the item; the layout is otherwise the same.
void pack_menuchar(UINT ch, UINT flags, HMENU menu, WPARAM* wp, LPARAM* lp) { pack_menuselect(ch, flags, menu, wp, lp); }

void pack_activate(UINT state, BOOL minimized, HWND other, WPARAM* wp, LPARAM* lp)
{
    if (speaks_16bit()) {
        *wp = state;
        *lp = MAKELPARAM(word_of(other), minimized ? 1 : 0);
    } else {
        *wp = MAKEWPARAM(state, minimized ? 1 : 0);
        *lp = reinterpret_cast<LPARAM>(other);
    }
}

// Both packings keep the state in the low word of wp, so no test of the convention is needed.
UINT activate_state(WPARAM wp, LPARAM) { return LOWORD(wp); }

// The position has only 16 bits in either packing: 70000 would arrive as 4464.
void pack_scroll(UINT code, int pos, HWND bar, WPARAM* wp, LPARAM* lp)
{
    if (speaks_16bit()) {
        *wp = code;
        *lp = MAKELPARAM(pos, word_of(bar));
    } else {
        *wp = MAKEWPARAM(code, pos);
        *lp = reinterpret_cast<LPARAM>(bar);
    }
}

void pack_parentnotify(UINT event, HWND child, int id, WPARAM* wp, LPARAM* lp)
{
    if (speaks_16bit()) {
        *wp = event;
        *lp = MAKELPARAM(word_of(child), id);
    } else {
        *wp = MAKEWPARAM(event, id);
        *lp = reinterpret_cast<LPARAM>(child);
    }
}

void convention_reset() { g_convention = WINPLAT_MESSAGES_32; }

}  // namespace winplat::user

// Any value other than WINPLAT_MESSAGES_16 selects the 32-bit packing, so the variable only ever
// holds one of the two constants.
void WINAPI winplat_set_message_convention(int convention)
{
    winplat::user::g_convention = convention == WINPLAT_MESSAGES_16 ? WINPLAT_MESSAGES_16 : WINPLAT_MESSAGES_32;
}

int WINAPI winplat_message_convention(void) { return winplat::user::g_convention; }
