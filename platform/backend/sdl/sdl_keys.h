// Keyboard and text translation of the SDL driver: SDL key codes to Windows virtual
// key codes, the characters keys give, and window titles and typed text between the
// ANSI code page (Windows-1252) and SDL's UTF-8.
#pragma once

#include <string>

#include <SDL.h>

namespace winplat::backend::sdl {

// The Windows virtual-key code of an SDL key, 0 for keys without one.
int vk_from_sdl_key(SDL_Keycode key);

// The virtual-key code of the key at this place of a US keyboard, for keys whose
// layout gives them a character of their own ('é' on a French keyboard is VK '2', as on
// Windows); 0 for places without one.
int vk_from_sdl_scancode(SDL_Scancode scancode);

// The character a key gives when the desktop delivers no text for it: control
// characters (Enter 13, Tab 9, Backspace 8, Escape 27, Ctrl+letter 1 to 26) and, as a
// fallback, the US layout's printable characters. mods are backend kMod* bits;
// caps_lock flips the case of letters. 0 when the key gives no character.
int char_from_vk(int vk, unsigned mods, bool caps_lock);

// The ANSI character of UTF-8 text holding exactly one character, 0 when the text is
// empty, longer, or has no ANSI form.
int ansi_from_utf8(const char* text);

// UTF-8 of an ANSI string (Windows-1252; undefined bytes become U+FFFD).
std::string utf8_from_ansi(const char* text);

}  // namespace winplat::backend::sdl
