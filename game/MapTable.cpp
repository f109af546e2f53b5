/*
 * Keeps the town map's places in a fixed array and answers lookups by pin number. Load clears both
 * arrays, then marks each pin it fills in used; Place relies on that mark, and VariableName goes
 * through Place to reach the key.
 */
#include "game/MapTable.h"

#include "platform/Xml.h"

#include <cstdio>
#include <cstring>

void MapTable::Clear()
{
    for (i32 index = 0; index < kPinCount; ++index) {
        places[index] = MapPlace{};
        used[index] = false;
    }
}

void MapTable::Load(const TiXmlElement& map)
{
    Clear();
    for (const TiXmlElement* child = map.FirstChildElement("place"); child != nullptr;
         child = child->NextSiblingElement("place")) {
        const XmlElementRef place(child);
        i32 pin = 0;
        // Pins count from 1 and slots from 0, so pin 25 lands in places[24]; the range test must
        // precede the subscript.
        if (place.IntAttribute("pin", pin) == nullptr || pin < 1 || pin > kPinCount) {
            continue;
        }
        MapPlace& entry = places[pin - 1];
        // Starting from an empty entry keeps a repeated pin from inheriting fields that only its
        // earlier place gave.
        entry = MapPlace{};
        place.StringAttribute("key", entry.key, sizeof entry.key);
        place.StringAttribute("scene", entry.scene, sizeof entry.scene);
        place.StringAttribute("node", entry.node, sizeof entry.node);
        place.StringAttribute("visit", entry.visitVariable, sizeof entry.visitVariable);
        place.StringAttribute("visit_scene", entry.visitScene, sizeof entry.visitScene);
        used[pin - 1] = true;
    }
}

const MapPlace* MapTable::Place(const i32 pin) const
{
    if (pin < 1 || pin > kPinCount || !used[pin - 1]) {
        return nullptr;
    }
    return &places[pin - 1];
}

bool MapTable::VariableName(const i32 pin, char (&out)[kNameFieldSize]) const
{
    out[0] = '\0';
    const MapPlace* const place = Place(pin);
    if (place == nullptr || place->key[0] == '\0') {
        return false;
    }
    // Key "hall" gives "map_hall"; the longest key that fits has kNameFieldSize - 5 characters.
    const int length = std::snprintf(out, sizeof out, "map_%s", place->key);
    if (length < 0 || length >= static_cast<int>(sizeof out)) {
        out[0] = '\0';
        return false;
    }
    return true;
}
