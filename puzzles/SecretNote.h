#pragma once

#include "platform/Types.h"

#include <string_view>
#include <vector>

// One character of the secret writing's note at its place on the screen: a letter or digit
// (shown decoded) or a full stop (shown as it stands), upper-cased.
struct NoteGlyph {
    char character = 0;
    i32 x = 0;
    i32 y = 0;
};

// The note laid out from (45, 185) in steps of 15 pixels, lines 20 apart; words wrap at spaces
// when they would pass x 320. Characters other than letters, digits, spaces and "." are skipped.
std::vector<NoteGlyph> LayOutNote(std::string_view text);

// A letter A to Z or a digit, after upper-casing: the characters the player decodes.
bool IsCodedCharacter(char upper);
