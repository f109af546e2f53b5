/*
 * Reads numbered actions from XML and finds them by id, which lets a hotspot or page control reach
 * its commands.
 */
#include "scene/StandAction.h"

#include "platform/Xml.h"
#include "scene/ScriptParser.h"

#include <string_view>

void LoadStandActions(std::vector<StandAction>& actions, const TiXmlElement* const element)
{
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::string_view(child->Value()) != "action") {
            continue;
        }
        // The list is filled in place; this reference ends with the next emplace_back.
        StandAction& action = actions.emplace_back();
        XmlElementRef(child).IntAttribute("id", action.id);
        ParseBlock(action.list, child);
    }
}

// The result points into the vector and holds until that changes.
const StandAction* FindStandAction(const std::vector<StandAction>& actions, const i32 id)
{
    for (const StandAction& action : actions) {
        if (action.id == id) {
            return &action;
        }
    }
    return nullptr;
}
