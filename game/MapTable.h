#pragma once

#include "platform/Types.h"

class TiXmlElement;

// One place of the town map: the key of its level variable ("map_" and the key), where its pin
// leads, and where it leads instead once a visit variable of the level equals 1.
struct MapPlace {
    char key[kNameFieldSize] = {};
    char scene[kPathFieldSize] = {};
    // Empty: the scene's start node.
    char node[kNameFieldSize] = {};
    char visitVariable[kNameFieldSize] = {};
    char visitScene[kPathFieldSize] = {};
};

// The map's places by pin number (1 to 25), from the "map" element of the level's content file:
//   <map><place pin="1" key="hall" scene="scene_01" node="n2" visit="..." visit_scene="..."/></map>
class MapTable {
public:
    static constexpr i32 kPinCount = 25;

    void Clear();
    // Replaces the table. A place with a pin outside 1 to 25 is skipped; a later place of the
    // same pin replaces an earlier one.
    void Load(const TiXmlElement& map);

    // Null for a pin outside the table or one without a place.
    const MapPlace* Place(i32 pin) const;
    // "map_" and the place's key; false for a pin without a key.
    bool VariableName(i32 pin, char (&out)[kNameFieldSize]) const;

private:
    MapPlace places[kPinCount];
    bool used[kPinCount] = {};
};
