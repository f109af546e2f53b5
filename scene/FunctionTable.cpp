/*
 * Collects named script functions from XML and finds their parsed bodies. Load appends to what is
 * already there, storing each name without blanks beside its parsed block; Find compares names
 * ignoring case.
 */
#include "scene/FunctionTable.h"

#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/ScriptParser.h"

#include <cstring>
#include <string>

// Works in place, as the write position never passes the read position. Only spaces go; tabs stay.
void StripBlanks(char* text)
{
    if (text == nullptr) {
        return;
    }
    char* out = text;
    for (const char* in = text; *in != '\0'; ++in) {
        if (*in != ' ') {
            *out++ = *in;
        }
    }
    *out = '\0';
}

void FunctionTable::Load(const TiXmlElement* functions)
{
    if (functions == nullptr) {
        return;
    }
    items.reserve(items.size() + static_cast<std::size_t>(XmlCountChildren(functions)));
    for (const TiXmlElement* child = functions->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "function") != 0) {
            continue;
        }
        // Blanks go before the name is bounded, so "PickObject( lamp )" keeps its whole name.
        const char* written = XmlElementRef(child).Attribute("name");
        std::string name = written != nullptr ? written : "";
        StripBlanks(name.data());
        NodeFunction& function = items.emplace_back();
        CopyBounded(function.name, name.c_str());
        ParseBlock(function.body, child);
    }
}

// With duplicate names the first loaded wins. The pointer leads into items, so a later Load that
// grows the table can invalidate it.
const CommandList* FunctionTable::Find(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const NodeFunction& function : items) {
        if (EqualsNoCase(function.name, name)) {
            return &function.body;
        }
    }
    return nullptr;
}
