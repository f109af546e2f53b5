#pragma once

// Keys and typed text of SDL in Win32 terms: virtual keys, WM_CHAR codes and the ANSI code page
// (Windows-1250).

#include <SDL.h>

#include <cstddef>
#include <string>
#include <string_view>

// The virtual key of a scancode; keypad digits and the keypad point are navigation keys while
// NumLock is off. 0 for a key without one (Print Screen among them).
int Win32VirtualKeyFromScancode(SDL_Scancode scancode, Uint16 modifiers);

// The WM_CHAR code TranslateMessage makes of a key-down: Backspace 8, Tab 9, Enter 13 (10 with
// Ctrl), Esc 27; 0 for other keys.
int Win32CharacterFromVirtualKey(int virtualKey, bool control);

// Each code point of the UTF-8 text becomes one byte of Windows-1250, '?' where it has none
// (malformed sequences too). Writes at most `capacity` bytes and returns how many.
std::size_t Win32Utf8ToAnsi(std::string_view utf8, unsigned char* out, std::size_t capacity);

// Windows-1250 bytes as UTF-8; the five bytes without a character become '?'.
std::string Win32AnsiToUtf8(std::string_view ansi);
