#pragma once

#include "platform/Types.h"
#include "scene/CommandList.h"

#include <vector>

class TiXmlElement;

// A named script function of a node or a scene.
struct NodeFunction {
    char name[kNameFieldSize] = {};
    CommandList body;
};

// The named functions of one node or one scene, in file order.
class FunctionTable {
public:
    FunctionTable() = default;
    FunctionTable(const FunctionTable&) = delete;
    FunctionTable& operator=(const FunctionTable&) = delete;

    // One entry per "function" child: its name without blanks and its parsed body.
    void Load(const TiXmlElement* functions);
    // The body of the first function of that name (ASCII case ignored), or null.
    const CommandList* Find(const char* name) const;

    i32 Count() const { return static_cast<i32>(items.size()); }
    const NodeFunction& At(const i32 index) const { return items[static_cast<std::size_t>(index)]; }

private:
    std::vector<NodeFunction> items;
};

// Removes every blank (" ") of the text in place.
void StripBlanks(char* text);
