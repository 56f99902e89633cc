// Key codes and characters of the SDL backend, and its ANSI text conversions.
#include "backend/sdl/sdl_keys.h"

#include <gtest/gtest.h>

#include "backend/backend.h"

namespace winplat::backend::sdl {
namespace {

// Checks the lookup tables and text conversions that turn SDL input into Windows virtual key codes
// and ANSI characters. A key is looked up by its SDL keycode or by its place on the keyboard, and
// a virtual key with its modifiers and Caps Lock state then gives a character. In these functions
// 0 stands for no result. The tests share no state, and the table-driven ones print the failing
// key, so a new case needs only a new row.
TEST(SdlKeys, KeysMapToTheirVirtualKeyCodes)
{
    struct Case {
        SDL_Keycode key;
        int vk;
    } cases[] = {
        {SDLK_a, 0x41},         {SDLK_m, 0x4D},          {SDLK_z, 0x5A},        {SDLK_0, 0x30},
        {SDLK_9, 0x39},         {SDLK_F1, 0x70},         {SDLK_F10, 0x79},      {SDLK_F12, 0x7B},
        {SDLK_F13, 0x7C},       {SDLK_LEFT, 0x25},       {SDLK_UP, 0x26},       {SDLK_RIGHT, 0x27},
        {SDLK_DOWN, 0x28},      {SDLK_HOME, 0x24},       {SDLK_END, 0x23},      {SDLK_PAGEUP, 0x21},
        {SDLK_PAGEDOWN, 0x22},  {SDLK_INSERT, 0x2D},     {SDLK_DELETE, 0x2E},   {SDLK_RETURN, 0x0D},
        {SDLK_KP_ENTER, 0x0D},  {SDLK_ESCAPE, 0x1B},     {SDLK_TAB, 0x09},      {SDLK_BACKSPACE, 0x08},
        {SDLK_SPACE, 0x20},     {SDLK_LSHIFT, 0x10},     {SDLK_RSHIFT, 0x10},   {SDLK_LCTRL, 0x11},
        {SDLK_RCTRL, 0x11},     {SDLK_LALT, 0x12},       {SDLK_RALT, 0x12},     {SDLK_KP_0, 0x60},
        {SDLK_KP_1, 0x61},      {SDLK_KP_9, 0x69},       {SDLK_KP_PLUS, 0x6B},  {SDLK_SEMICOLON, 0xBA},
        {SDLK_SLASH, 0xBF},     {SDLK_QUOTE, 0xDE},      {SDLK_CAPSLOCK, 0x14}, {SDLK_UNKNOWN, 0},
        {SDLK_AUDIOPLAY, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vk_from_sdl_key(c.key), c.vk) << SDL_GetKeyName(c.key);
}

// F1 gives 0 by place although its keycode gives 0x70, so this lookup cannot stand in for
// vk_from_sdl_key.
TEST(SdlKeys, KeyPlacesOfTheUsKeyboard)
{
    struct Case {
        SDL_Scancode place;
        int vk;
    } cases[] = {
        {SDL_SCANCODE_A, 0x41}, {SDL_SCANCODE_Z, 0x5A},         {SDL_SCANCODE_1, 0x31},
        {SDL_SCANCODE_0, 0x30}, {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
        {SDL_SCANCODE_F1, 0},   {SDL_SCANCODE_UNKNOWN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(vk_from_sdl_scancode(c.place), c.vk) << SDL_GetScancodeName(c.place);
}

TEST(SdlKeys, CharactersWithoutDesktopText)
{
    // Ctrl turns a letter into its control code, the key code minus 0x40: 0x5A gives 26, with or
    // without Shift. Shift and Caps Lock cancel out on letters, so 0x43 with both gives 'c'. Ctrl
    // with a digit gives 0.
    struct Case {
        int vk;
        unsigned mods;
        bool caps;
        int ch;
    } cases[] = {
        {0x0D, 0, false, '\r'},         {0x0D, kModCtrl, false, '\n'}, {0x09, 0, false, '\t'},
        {0x08, 0, false, 0x08},         {0x1B, 0, false, 0x1B},        {0x41, kModCtrl, false, 1},
        {0x5A, kModCtrl | kModShift, false, 26},                      {0x43, 0, false, 'c'},
        {0x43, kModShift, false, 'C'},  {0x43, 0, true, 'C'},          {0x43, kModShift, true, 'c'},
        {0x32, 0, false, '2'},          {0x32, kModShift, false, '@'}, {0x30, kModShift, false, ')'},
        {0xBD, kModShift, false, '_'},  {0x20, 0, false, ' '},         {0x32, kModCtrl, false, 0},
        {0x70, 0, false, 0},            {0x25, 0, false, 0},           {0x10, kModShift, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(char_from_vk(c.vk, c.mods, c.caps), c.ch) << "vk " << c.vk << " mods " << c.mods;
}

TEST(SdlKeys, AnsiTextConversions)
{
    EXPECT_EQ(ansi_from_utf8("a"), 'a');
    EXPECT_EQ(ansi_from_utf8("\xC3\xA9"), 0xE9);     // é
    EXPECT_EQ(ansi_from_utf8("\xE2\x82\xAC"), 0x80); // the euro sign
    EXPECT_EQ(ansi_from_utf8("\xE2\x80\x94"), 0x97); // em dash
    EXPECT_EQ(ansi_from_utf8(""), 0);
    EXPECT_EQ(ansi_from_utf8(nullptr), 0);
    EXPECT_EQ(ansi_from_utf8("ab"), 0);               // more than one character
    EXPECT_EQ(ansi_from_utf8("\xE4\xB8\xAD"), 0);     // no ANSI form
    EXPECT_EQ(ansi_from_utf8("\xC2\x85"), 0);         // a C1 control, not the ANSI ellipsis
    EXPECT_EQ(ansi_from_utf8("\xC3"), 0);             // cut short
    // The first three bytes of a four-byte sequence.
    EXPECT_EQ(ansi_from_utf8("\xF0\x9F\x98"), 0);

    EXPECT_EQ(utf8_from_ansi("Caf\xE9 \x80 \x85"), "Caf\xC3\xA9 \xE2\x82\xAC \xE2\x80\xA6");
    // Byte 0x81 has no character in Windows-1252, so it becomes U+FFFD.
    EXPECT_EQ(utf8_from_ansi("\x81"), "\xEF\xBF\xBD");
    EXPECT_EQ(utf8_from_ansi(nullptr), "");
    // Round trip of the printable range. The five skipped bytes are unassigned in Windows-1252 and
    // could not come back from a replacement character. The results must be 0x80 to 0xFF for the
    // upper half, since a sign-extended char would compare as negative against c.
    for (int c = 0x20; c < 0x100; ++c) {
        if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D)
            continue;
        char one[2] = {static_cast<char>(c), 0};
        EXPECT_EQ(ansi_from_utf8(utf8_from_ansi(one).c_str()), c) << c;
    }
}

}  // namespace
}  // namespace winplat::backend::sdl
