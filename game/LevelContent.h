#pragma once

#include "game/MapTable.h"
#include "platform/Types.h"

#include <memory>

class TiXmlElement;

// Level values that the compiled-in logic of a level needs and the level data supplies: the file
// "content.xml" of the level folder, read when an adventure starts:
//   <content><keypad code="..."/><map>...</map></content>
// A value the file does not give stays empty.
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

private:
    void LoadKeypad(const TiXmlElement& element);

    char keypadCode[kNameFieldSize] = {};
    MapTable map;
    std::shared_ptr<const TiXmlElement> root;  // a copy of the file's root element
};

extern LevelContent g_levelContent;
