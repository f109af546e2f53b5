/*
 * Lays the note out with a pen that steps right after each glyph and drops a line when room runs
 * out. Spaces yield no glyph; they only move the pen or break the line.
 */
#include "puzzles/SecretNote.h"

#include <cstddef>

namespace {

constexpr i32 kLeft = 45;
constexpr i32 kIndentedLeft = 60;
constexpr i32 kTop = 185;
constexpr i32 kStep = 15;
constexpr i32 kLineHeight = 20;
constexpr i32 kRight = 320;
constexpr i32 kOverhang = 30;

char Upper(const char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// From the space at `at` up to the next space, "." or the end, the space counted.
i32 WordLengthFrom(const std::string_view text, const std::size_t at)
{
    std::size_t end = at + 1;
    while (end < text.size() && text[end] != ' ' && text[end] != '.') {
        ++end;
    }
    return static_cast<i32>(end - at);
}

}  // namespace

bool IsCodedCharacter(const char upper)
{
    return (upper >= 'A' && upper <= 'Z') || (upper >= '0' && upper <= '9');
}

std::vector<NoteGlyph> LayOutNote(const std::string_view text)
{
    std::vector<NoteGlyph> glyphs;
    i32 x = kLeft;
    i32 y = kTop;
    const auto newLine = [&x, &y] {
        x = kLeft;
        y += kLineHeight;
    };
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = Upper(text[at]);
        if (c == ' ') {
            if (x == kLeft) {
                x = kIndentedLeft;
            } else if (x + WordLengthFrom(text, at) * kStep > kRight) {
                // The space counts as one step of the word: at x 240 a space and five letters need
                // 90 and reach 330, so the line breaks; with four letters they reach 315 and stay.
                newLine();
            } else {
                x += kStep;
            }
        } else if (IsCodedCharacter(c) || c == '.') {
            glyphs.push_back({c, x, y});
            x += kStep;
        } else {
            continue;
        }
        // Breaks a word too long for its line: after a glyph at 345 the pen stands at 360, and 330
        // is past 320.
        if (x - kOverhang > kRight) {
            newLine();
        }
    }
    return glyphs;
}
