/*
 * Maps SDL keycodes and scancodes to Windows virtual-key codes, and converts text between SDL's
 * UTF-8 and the single-byte code page 1252. For a key press the driver tries vk_from_sdl_key first
 * and vk_from_sdl_scancode only when that gives 0. The character comes from the text SDL sent,
 * through ansi_from_utf8, or from char_from_vk when there is no usable text or Ctrl is held
 * without Alt. Window titles go the other way, through utf8_from_ansi. Nothing here keeps state,
 * and the key and character lookups return 0 for no result.
 */
#include "backend/sdl/sdl_keys.h"

#include <cstdint>

#include "backend/backend.h"
#include "kernel/cp1252.h"

namespace winplat::backend::sdl {

namespace {

// Virtual-key codes the keyboard produces (values of the Windows API).
enum Vk : int {
    kVkBack = 0x08,
    kVkTab = 0x09,
    kVkReturn = 0x0D,
    kVkShift = 0x10,
    kVkControl = 0x11,
    kVkMenu = 0x12,
    kVkPause = 0x13,
    kVkCapital = 0x14,
    kVkEscape = 0x1B,
    kVkSpace = 0x20,
    kVkPrior = 0x21,
    kVkNext = 0x22,
    kVkEnd = 0x23,
    kVkHome = 0x24,
    kVkLeft = 0x25,
    kVkUp = 0x26,
    kVkRight = 0x27,
    kVkDown = 0x28,
    kVkSnapshot = 0x2C,
    kVkInsert = 0x2D,
    kVkDelete = 0x2E,
    kVkLWin = 0x5B,
    kVkRWin = 0x5C,
    kVkApps = 0x5D,
    kVkNumpad0 = 0x60,
    kVkMultiply = 0x6A,
    kVkAdd = 0x6B,
    kVkSubtract = 0x6D,
    kVkDecimal = 0x6E,
    kVkDivide = 0x6F,
    kVkF1 = 0x70,
    kVkF13 = 0x7C,
    kVkNumlock = 0x90,
    kVkScroll = 0x91,
    kVkOem1 = 0xBA,      // ;:
    kVkOemPlus = 0xBB,   // =+
    kVkOemComma = 0xBC,  // ,<
    kVkOemMinus = 0xBD,  // -_
    kVkOemPeriod = 0xBE, // .>
    kVkOem2 = 0xBF,      // /?
    kVkOem3 = 0xC0,      // `~
    kVkOem4 = 0xDB,      // [{
    kVkOem5 = 0xDC,      // \|
    kVkOem6 = 0xDD,      // ]}
    kVkOem7 = 0xDE,      // '"
    kVkOem102 = 0xE2,    // <> of the extra key beside left Shift
};

struct KeyRow {
    SDL_Keycode key;
    int vk;
};

// Keys whose codes are not a run of letters, digits or function keys.
constexpr KeyRow kKeyTable[] = {
    {SDLK_BACKSPACE, kVkBack},
    {SDLK_TAB, kVkTab},
    {SDLK_RETURN, kVkReturn},
    {SDLK_RETURN2, kVkReturn},
    {SDLK_KP_ENTER, kVkReturn},
    {SDLK_LSHIFT, kVkShift},
    {SDLK_RSHIFT, kVkShift},
    {SDLK_LCTRL, kVkControl},
    {SDLK_RCTRL, kVkControl},
    {SDLK_LALT, kVkMenu},
    {SDLK_RALT, kVkMenu},
    {SDLK_PAUSE, kVkPause},
    {SDLK_CAPSLOCK, kVkCapital},
    {SDLK_ESCAPE, kVkEscape},
    {SDLK_SPACE, kVkSpace},
    {SDLK_PAGEUP, kVkPrior},
    {SDLK_PAGEDOWN, kVkNext},
    {SDLK_END, kVkEnd},
    {SDLK_HOME, kVkHome},
    {SDLK_LEFT, kVkLeft},
    {SDLK_UP, kVkUp},
    {SDLK_RIGHT, kVkRight},
    {SDLK_DOWN, kVkDown},
    {SDLK_PRINTSCREEN, kVkSnapshot},
    {SDLK_INSERT, kVkInsert},
    {SDLK_DELETE, kVkDelete},
    {SDLK_LGUI, kVkLWin},
    {SDLK_RGUI, kVkRWin},
    {SDLK_APPLICATION, kVkApps},
    {SDLK_KP_MULTIPLY, kVkMultiply},
    {SDLK_KP_PLUS, kVkAdd},
    {SDLK_KP_MINUS, kVkSubtract},
    {SDLK_KP_PERIOD, kVkDecimal},
    {SDLK_KP_DIVIDE, kVkDivide},
    {SDLK_NUMLOCKCLEAR, kVkNumlock},
    {SDLK_SCROLLLOCK, kVkScroll},
    {SDLK_SEMICOLON, kVkOem1},
    {SDLK_EQUALS, kVkOemPlus},
    {SDLK_COMMA, kVkOemComma},
    {SDLK_MINUS, kVkOemMinus},
    {SDLK_PERIOD, kVkOemPeriod},
    {SDLK_SLASH, kVkOem2},
    {SDLK_BACKQUOTE, kVkOem3},
    {SDLK_LEFTBRACKET, kVkOem4},
    {SDLK_BACKSLASH, kVkOem5},
    {SDLK_RIGHTBRACKET, kVkOem6},
    {SDLK_QUOTE, kVkOem7},
    {SDLK_LESS, kVkOem102},
};

// The US layout's characters for the punctuation keys: {vk, plain, shifted}.
struct PunctRow {
    int vk;
    char plain;
    char shifted;
};
// Space and the keypad operators have the same character in both columns, so Shift leaves them
// unchanged.
constexpr PunctRow kPunctTable[] = {
    {kVkOem1, ';', ':'},      {kVkOemPlus, '=', '+'},   {kVkOemComma, ',', '<'}, {kVkOemMinus, '-', '_'},
    {kVkOemPeriod, '.', '>'}, {kVkOem2, '/', '?'},      {kVkOem3, '`', '~'},     {kVkOem4, '[', '{'},
    {kVkOem5, '\\', '|'},     {kVkOem6, ']', '}'},      {kVkOem7, '\'', '"'},    {kVkOem102, '<', '>'},
    {kVkSpace, ' ', ' '},     {kVkMultiply, '*', '*'},  {kVkAdd, '+', '+'},      {kVkSubtract, '-', '-'},
    {kVkDecimal, '.', '.'},   {kVkDivide, '/', '/'},
};
// Indexed by the digit itself, so the string starts with the shifted 0: Shift+2 reads index 2,
// '@'.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Decodes one UTF-8 sequence at text; returns its length, 0 for a malformed sequence.
int decode_utf8(const unsigned char* text, uint32_t* code)
{
    unsigned char lead = text[0];
    int length;
    uint32_t value;
    if (lead < 0x80) {
        *code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0; // also stops at the terminating zero
        // Each continuation byte adds six bits. For the euro sign, E2 82 AC, value goes 0x2, 0x82,
        // 0x20AC.
        value = (value << 6) | (text[i] & 0x3F);
    }
    *code = value;
    return length;
}

// Writes one to three bytes, so code must not exceed 0xFFFF. For 0xE9 the two-byte branch gives C3
// A9.
void append_utf8(std::string& out, uint32_t code)
{
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

}  // namespace

int vk_from_sdl_key(SDL_Keycode key)
{
    // SDL's letter keycodes are the lowercase characters, while virtual keys use the uppercase
    // ones: SDLK_c becomes 'C'.
    if (key >= SDLK_a && key <= SDLK_z)
        return 'A' + (key - SDLK_a);
    if (key >= SDLK_0 && key <= SDLK_9)
        return '0' + (key - SDLK_0);
    // SDL numbers F1 to F12 and F13 to F24 as two separate runs, so each needs its own base
    // although the virtual-key codes are continuous (0x70 + 12 = 0x7C).
    if (key >= SDLK_F1 && key <= SDLK_F12)
        return kVkF1 + (key - SDLK_F1);
    if (key >= SDLK_F13 && key <= SDLK_F24)
        return kVkF13 + (key - SDLK_F13);
    // SDL's keypad run is 1 to 9 and then 0, so 0 is tested apart. Keypad 3 gives 0x60 + 1 + 2 =
    // 0x63.
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9)
        return kVkNumpad0 + 1 + (key - SDLK_KP_1);
    if (key == SDLK_KP_0)
        return kVkNumpad0;
    for (const KeyRow& row : kKeyTable) {
        if (row.key == key)
            return row.vk;
    }
    return 0;
}

// Goes by the key's physical place, named as on a US keyboard, so a key whose layout character has
// no virtual key, such as a Cyrillic letter, still gets a code.
int vk_from_sdl_scancode(SDL_Scancode scancode)
{
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // Scancodes also put 0 after 9, unlike the characters, so '0' has its own case below.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    switch (scancode) {
    case SDL_SCANCODE_0:
        return '0';
    case SDL_SCANCODE_MINUS:
        return kVkOemMinus;
    case SDL_SCANCODE_EQUALS:
        return kVkOemPlus;
    case SDL_SCANCODE_LEFTBRACKET:
        return kVkOem4;
    case SDL_SCANCODE_RIGHTBRACKET:
        return kVkOem6;
    case SDL_SCANCODE_BACKSLASH:
    case SDL_SCANCODE_NONUSHASH:
        return kVkOem5;
    case SDL_SCANCODE_SEMICOLON:
        return kVkOem1;
    case SDL_SCANCODE_APOSTROPHE:
        return kVkOem7;
    case SDL_SCANCODE_GRAVE:
        return kVkOem3;
    case SDL_SCANCODE_COMMA:
        return kVkOemComma;
    case SDL_SCANCODE_PERIOD:
        return kVkOemPeriod;
    case SDL_SCANCODE_SLASH:
        return kVkOem2;
    case SDL_SCANCODE_NONUSBACKSLASH:
        return kVkOem102;
    default:
        return 0;
    }
}

// Applies US layout rules to a virtual key. The keys in the first switch come before the general
// Ctrl branch because they have control characters of their own, which that branch would turn into
// 0.
int char_from_vk(int vk, unsigned mods, bool caps_lock)
{
    bool shift = (mods & kModShift) != 0;
    bool ctrl = (mods & kModCtrl) != 0;
    switch (vk) {
    case kVkReturn:
        return ctrl ? '\n' : '\r';
    case kVkBack:
        return ctrl ? 0x7F : 0x08;
    case kVkTab:
        return ctrl ? 0 : '\t';
    case kVkEscape:
        return 0x1B;
    }
    if (ctrl) {
        // Ctrl with a letter gives 1 to 26, whatever Shift and Caps Lock say: Ctrl+C is 3.
        if (vk >= 'A' && vk <= 'Z')
            return vk - 'A' + 1;
        if (vk == kVkOem4)
            return 0x1B;
        if (vk == kVkOem5)
            return 0x1C;
        if (vk == kVkOem6)
            return 0x1D;
        if (vk == kVkSpace)
            return ' ';
        // Ends here so that Ctrl with a digit or other punctuation does not fall through and type
        // its plain character.
        return 0;
    }
    // Shift and Caps Lock cancel each other out: with both on, 'A' comes back as 'a'. Caps Lock
    // affects letters only.
    if (vk >= 'A' && vk <= 'Z')
        return (shift != caps_lock) ? vk : vk - 'A' + 'a';
    if (vk >= '0' && vk <= '9')
        return shift ? kShiftedDigits[vk - '0'] : vk;
    if (vk >= kVkNumpad0 && vk <= kVkNumpad0 + 9)
        return '0' + (vk - kVkNumpad0);
    for (const PunctRow& row : kPunctTable) {
        if (row.vk == vk)
            return shift ? row.shifted : row.plain;
    }
    return 0;
}

// Accepts exactly one character. Null, empty or malformed text, several characters, or one outside
// the code page give 0, and the driver then falls back on char_from_vk if the key has a
// virtual-key code.
int ansi_from_utf8(const char* text)
{
    if (!text || !text[0])
        return 0;
    uint32_t code = 0;
    int length = decode_utf8(reinterpret_cast<const unsigned char*>(text), &code);
    // A byte left after the first sequence means more than one character, which a single key event
    // cannot carry.
    if (length == 0 || text[length] != '\0')
        return 0;
    int byte = cp1252::from_unicode(code);
    return byte < 0 ? 0 : byte;
}

// Null gives an empty string, and each input byte becomes one character of one to three bytes.
std::string utf8_from_ansi(const char* text)
{
    std::string out;
    if (!text)
        return out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        uint32_t code = cp1252::to_unicode(*p);
        // The loop ends at the terminating zero, so a code of 0 here can only mean a byte without
        // a mapping; it is shown as the replacement character.
        append_utf8(out, code ? code : 0xFFFD);
    }
    return out;
}

}  // namespace winplat::backend::sdl
