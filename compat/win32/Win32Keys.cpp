/*
 * Converts between three sets of codes: SDL scancodes to Win32 virtual keys, virtual keys to
 * WM_CHAR codes, and text between UTF-8 and Windows-1250. The key conversions are lookups without
 * state; the keypad is tried first because NumLock alters its meaning, then the fixed keys. Both
 * text directions share one table: Win32AnsiToUtf8 indexes it by byte, while Win32Utf8ToAnsi
 * decodes a code point and searches the table for it. What cannot be converted becomes a question
 * mark, so a bad character never stops the rest of the text.
 */
#include "compat/win32/Win32KeysSdl.h"

#include "compat/win32/Win32Keys.h"

#include <array>

namespace {

// Unicode of the Windows-1250 bytes 0x80..0xFF; 0 where the code page has no character.
constexpr std::array<char32_t, 128> kCp1250High = {
    0x20AC, 0x0000, 0x201A, 0x0000, 0x201E, 0x2026, 0x2020, 0x2021,
    0x0000, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x0000, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

// Stands in for a character in both directions; being ASCII, it is the same single byte in UTF-8
// and in Windows-1250.
constexpr unsigned char kUnmappable = '?';

// One keypad key and the two virtual keys it can mean, chosen by NumLock.
struct KeypadKey {
    SDL_Scancode scancode;
    int navigationKey;
    int numberKey;
};

// Keypad Enter is not in this table because NumLock does not change it; PlainVirtualKey maps it.
constexpr std::array<KeypadKey, 11> kKeypad = { {
    { SDL_SCANCODE_KP_0, VK_INSERT, VK_NUMPAD0 },
    { SDL_SCANCODE_KP_1, VK_END, VK_NUMPAD0 + 1 },
    { SDL_SCANCODE_KP_2, VK_DOWN, VK_NUMPAD0 + 2 },
    { SDL_SCANCODE_KP_3, VK_NEXT, VK_NUMPAD0 + 3 },
    { SDL_SCANCODE_KP_4, VK_LEFT, VK_NUMPAD0 + 4 },
    { SDL_SCANCODE_KP_5, VK_CLEAR, VK_NUMPAD0 + 5 },
    { SDL_SCANCODE_KP_6, VK_RIGHT, VK_NUMPAD0 + 6 },
    { SDL_SCANCODE_KP_7, VK_HOME, VK_NUMPAD0 + 7 },
    { SDL_SCANCODE_KP_8, VK_UP, VK_NUMPAD0 + 8 },
    { SDL_SCANCODE_KP_9, VK_PRIOR, VK_NUMPAD0 + 9 },
    { SDL_SCANCODE_KP_PERIOD, VK_DELETE, VK_DECIMAL },
} };

// Returns 0 for a key outside the table, which tells Win32VirtualKeyFromScancode to go on to the
// plain keys. Keypad 4 gives VK_NUMPAD0 + 4 (0x64) with NumLock on and VK_LEFT (0x25) with it off.
int KeypadVirtualKey(const SDL_Scancode scancode, const bool numLock)
{
    for (const KeypadKey& key : kKeypad) {
        if (key.scancode == scancode) {
            return numLock ? key.numberKey : key.navigationKey;
        }
    }
    return 0;
}

// Keys whose meaning no modifier changes. Letters and the digits of the main row are not mapped
// and give 0; their characters come as SDL text input instead.
int PlainVirtualKey(const SDL_Scancode scancode)
{
    // Relies on F1 to F12 being consecutive both in SDL's scancodes and in the virtual keys: F5 is
    // four past F1 in both, so it gives 0x70 + 4 = 0x74.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12) {
        return VK_F1 + (scancode - SDL_SCANCODE_F1);
    }
    switch (scancode) {
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_RETURN: return VK_RETURN;
    // Both Enter keys give the same virtual key, so callers cannot tell them apart.
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_SELECT: return VK_SELECT;
    case SDL_SCANCODE_EXECUTE: return VK_EXECUTE;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    // Left and right Shift, Ctrl and Alt keep separate codes; no combined code is produced for a
    // pair.
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    default: return 0;
    }
}

// ASCII maps to itself; everything else is searched for in the table, and its index plus 0x80 is
// the byte. U+0105 stands at index 0x39, so it becomes 0xB9.
unsigned char AnsiFromCodePoint(const char32_t codePoint)
{
    if (codePoint > 0 && codePoint < 0x80) {
        return static_cast<unsigned char>(codePoint);
    }
    for (std::size_t index = 0; index < kCp1250High.size(); ++index) {
        // Zero marks an empty slot, so a code point of 0 must not match one; without the first
        // test it would come out as byte 0x81.
        if (kCp1250High[index] != 0 && kCp1250High[index] == codePoint) {
            return static_cast<unsigned char>(0x80 + index);
        }
    }
    return kUnmappable;
}

// Decodes the code point at `position` and moves past it; a malformed sequence gives 0 and moves one byte.
char32_t DecodeUtf8(const std::string_view text, std::size_t& position)
{
    // The caller must pass a position inside the text, since this byte is read without a check.
    const auto lead = static_cast<unsigned char>(text[position]);
    ++position;
    if (lead < 0x80) {
        return lead;
    }
    int length = 0;
    char32_t codePoint = 0;
    // The high bits of the lead byte tell how many continuation bytes follow; the remaining low
    // bits start the code point.
    if ((lead & 0xE0) == 0xC0) {
        length = 1;
        codePoint = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        codePoint = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        codePoint = lead & 0x07;
    } else {
        // A continuation byte with no lead before it, or a byte that cannot start a sequence.
        return 0;
    }
    // A sequence cut off by the end of the text. Only the lead has been passed, so its remaining
    // bytes are tried as leads in turn: a final E2 82 yields two question marks, not one.
    if (position + length > text.size()) {
        return 0;
    }
    for (int index = 0; index < length; ++index) {
        const auto next = static_cast<unsigned char>(text[position + index]);
        // The position still stands just after the lead here, so the byte that broke the sequence
        // is decoded afresh and a valid character there is not lost.
        if ((next & 0xC0) != 0x80) {
            return 0;
        }
        // Each continuation byte adds six bits: C4 85 starts with 4, and (4 << 6) | 5 is U+0105.
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    position += length;
    return codePoint;
}

// Writes one to three bytes, which is enough for code points up to U+FFFF. The values passed in
// come from the table or are the question mark, so none is larger.
void AppendUtf8(std::string& out, const char32_t codePoint)
{
    if (codePoint < 0x80) {
        out += static_cast<char>(codePoint);
    } else if (codePoint < 0x800) {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    } else {
        // U+20AC takes this path: 2, 2 and 0x2C are its bit groups, which gives E2 82 AC.
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

} // namespace

// The NumLock state is taken from the modifiers passed in, so the answer for one keypad key can
// differ between its press and its release.
int Win32VirtualKeyFromScancode(const SDL_Scancode scancode, const Uint16 modifiers)
{
    const int keypadKey = KeypadVirtualKey(scancode, (modifiers & KMOD_NUM) != 0);
    if (keypadKey != 0) {
        return keypadKey;
    }
    return PlainVirtualKey(scancode);
}

// Works on virtual keys, so keypad Enter gives the same code as the main one.
int Win32CharacterFromVirtualKey(const int virtualKey, const bool control)
{
    switch (virtualKey) {
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_RETURN: return control ? 10 : 13;
    case VK_ESCAPE: return 27;
    default: return 0;
    }
}

// The output gets no terminating zero; the caller must use the returned count. One code point
// never takes more than one byte, so a buffer as long as the UTF-8 text is always large enough.
std::size_t Win32Utf8ToAnsi(const std::string_view utf8, unsigned char* const out, const std::size_t capacity)
{
    std::size_t written = 0;
    std::size_t position = 0;
    // Each pass moves at least one byte forward, malformed input included, so the loop ends.
    while (position < utf8.size() && written < capacity) {
        const char32_t codePoint = DecodeUtf8(utf8, position);
        // DecodeUtf8 answers 0 for malformed input and also for a real zero byte, so both become a
        // question mark.
        out[written] = codePoint == 0 ? kUnmappable : AnsiFromCodePoint(codePoint);
        ++written;
    }
    return written;
}

std::string Win32AnsiToUtf8(const std::string_view ansi)
{
    std::string out;
    // A lower bound only: a byte from 0x80 up can grow to two or three bytes, and the string then
    // enlarges itself.
    out.reserve(ansi.size());
    for (const char character : ansi) {
        const auto byte = static_cast<unsigned char>(character);
        if (byte < 0x80) {
            out += character;
            continue;
        }
        const char32_t codePoint = kCp1250High[byte - 0x80];
        AppendUtf8(out, codePoint == 0 ? kUnmappable : codePoint);
    }
    return out;
}
