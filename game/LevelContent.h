#pragma once

#include "game/MapTable.h"
#include "game/PuzzleAnswers.h"
#include "game/PuzzleContent.h"
#include "platform/Types.h"

#include <memory>
#include <span>
#include <string_view>
#include <vector>

class TiXmlElement;

// Level values that the compiled-in logic of a level needs and the level data supplies: the file
// "content.xml" of the level folder, read when an adventure starts:
//   <content><keypad code="..."/><map>...</map><library>...</library><camera>...</camera>
//   <prospectus .../><secret hint="..." hu="..." en="..."/></content>
// and the puzzle answers of PuzzleAnswers. A value the file does not give, or gives in a malformed
// form, stays empty (and is reported on standard error).
class LevelContent {
public:
    // Forgets the values, then reads "content.xml" of the level folder through the file system.
    // False when the file is missing or not well-formed; the values then stay empty.
    bool Load(const char* levelDir);
    // The children of the file's root element; a root of another name gives nothing.
    void Parse(const TiXmlElement* root);
    void Clear();

    // The first element of that name under the root, for the level logic that reads its own
    // entries; null when the file has none.
    const TiXmlElement* Element(const char* name) const;

    // The door keypad's code as its digits ("0" to "9" only); empty when the level gives none.
    const char* KeypadCode() const { return keypadCode; }
    // The town map's places; empty when the level gives none.
    const MapTable& Map() const { return map; }
    std::span<const LibraryAuthor> LibraryAuthors() const { return libraryAuthors; }
    std::span<const CameraPlace> CameraPlaces() const { return cameraPlaces; }
    const ProspectusContent& Prospectus() const { return prospectus; }
    const PuzzleAnswers& Puzzles() const { return puzzles; }

    // The secret writing's note in the language ("hu" gives the Hungarian text, any other the
    // English one); empty when the level gives none.
    const char* SecretNote(const char* language) const;
    // The id of the item that gives three letters of the secret writing; 0 for none.
    i32 SecretHintItem() const { return secretHintItem; }

    static constexpr i32 kNoteFieldSize = 512;

private:
    void LoadKeypad(const TiXmlElement& element);
    void LoadSecret(const TiXmlElement& element);

    char keypadCode[kNameFieldSize] = {};
    MapTable map;
    std::shared_ptr<const TiXmlElement> root;  // a copy of the file's root element
    std::vector<LibraryAuthor> libraryAuthors;
    std::vector<CameraPlace> cameraPlaces;
    ProspectusContent prospectus;
    PuzzleAnswers puzzles;
    char secretNoteHu[kNoteFieldSize] = {};
    char secretNoteEn[kNoteFieldSize] = {};
    i32 secretHintItem = 0;
};

extern LevelContent g_levelContent;
