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

// <keypad code="..."/>: the door keypad's code, its digits "0" to "9" only; a code that is not
// all digits, or too long for the field, is no code (a cut code would open the door to another).
struct KeypadContent {
    char code[kNameFieldSize] = {};
};

inline constexpr i32 kSecretNoteFieldSize = 512;

// <secret hint="item id" hu="..." en="..."/>: the secret writing's note in either language (a note
// too long for its field is no note) and the item that gives three of its letters (0 for none).
struct SecretContent {
    char noteHu[kSecretNoteFieldSize] = {};
    char noteEn[kSecretNoteFieldSize] = {};
    i32 hintItem = 0;
};

// Both read in the form of ContentEntryReader.
bool ParseKeypad(const TiXmlElement& element, KeypadContent& out);
bool ParseSecret(const TiXmlElement& element, SecretContent& out);

// Level values that the compiled-in logic of a level needs and the level data supplies: the file
// "content.xml" of the level folder, read when an adventure starts:
//   <content><keypad code="..."/><map>...</map><library>...</library><camera>...</camera>
//   <prospectus .../><secret hint="..." hu="..." en="..."/>
//   <coat_of_arms .../><bomba .../><minaret .../></content>
// Every entry but the map is read by a function of the form ContentEntryReader. A value the file
// does not give, or gives in a malformed form, stays empty (and is reported on standard error).
// Entries only level logic knows are read there, from Element.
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
    const char* KeypadCode() const { return keypad.code; }
    // The town map's places; empty when the level gives none.
    const MapTable& Map() const { return map; }
    std::span<const LibraryAuthor> LibraryAuthors() const { return libraryAuthors; }
    std::span<const CameraPlace> CameraPlaces() const { return cameraPlaces; }
    const ProspectusContent& Prospectus() const { return prospectus; }
    const CoatOfArmsAnswer& CoatOfArms() const { return coatOfArms; }
    const PowderRecipe& Powder() const { return powder; }
    const CandleTowerSolution& CandleTower() const { return candleTower; }

    // The secret writing's note in the language ("hu" gives the Hungarian text, any other the
    // English one); empty when the level gives none.
    const char* SecretNote(const char* language) const;
    // The id of the item that gives three letters of the secret writing; 0 for none.
    i32 SecretHintItem() const { return secret.hintItem; }

    static constexpr i32 kNoteFieldSize = kSecretNoteFieldSize;

private:

    KeypadContent keypad;
    MapTable map;
    std::shared_ptr<const TiXmlElement> root;  // a copy of the file's root element
    std::vector<LibraryAuthor> libraryAuthors;
    std::vector<CameraPlace> cameraPlaces;
    ProspectusContent prospectus;
    CoatOfArmsAnswer coatOfArms;
    PowderRecipe powder;
    CandleTowerSolution candleTower;
    SecretContent secret;
};

extern LevelContent g_levelContent;
