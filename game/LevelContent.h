#pragma once

#include "game/PuzzleContent.h"
#include "platform/Types.h"

class TiXmlElement;

// Level values that the compiled-in logic of a level needs and the level data supplies: the file
// "content.xml" of the level folder, read when an adventure starts:
//   <content><keypad code="..."/></content>
// and the puzzle entries of PuzzleContent.
// A value the file does not give stays empty.
class LevelContent {
public:
    // Forgets the values, then reads "content.xml" of the level folder through the file system.
    // False when the file is missing or not well-formed; the values then stay empty.
    bool Load(const char* levelDir);
    // The children of the file's root element; a root of another name gives nothing.
    void Parse(const TiXmlElement* root);
    void Clear();

    // The door keypad's code as its digits ("0" to "9" only); empty when the level gives none.
    const char* KeypadCode() const { return keypadCode; }
    const PuzzleContent& Puzzles() const { return puzzles; }

private:
    void LoadKeypad(const TiXmlElement& element);

    char keypadCode[kNameFieldSize] = {};
    PuzzleContent puzzles;
};

extern LevelContent g_levelContent;
