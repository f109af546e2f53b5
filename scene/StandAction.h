#pragma once

#include "platform/Types.h"
#include "scene/CommandList.h"

#include <vector>

class TiXmlElement;

// A numbered action list of a stand node file: run by hotspot clicks and page events.
struct StandAction {
    i32 id = 0;
    CommandList list;
};

// One action per "action" child of the element (others skipped), in file order.
void LoadStandActions(std::vector<StandAction>& actions, const TiXmlElement* element);
// The first action with the id, or null.
const StandAction* FindStandAction(const std::vector<StandAction>& actions, i32 id);
