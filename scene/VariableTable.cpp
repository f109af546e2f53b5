/*
 * Keeps a level's variables in a vector beside a name index, where a position found in the index
 * addresses the vector directly. Parsing fills both from XML and flattens nested classes into
 * dotted names. Loading a save takes two steps: the section is first matched to table positions
 * without touching the table, then the values are applied, so a section that fails to read leaves
 * the variables as they were.
 */
#include "scene/VariableTable.h"

#include "platform/FileHandle.h"
#include "platform/MatchedSaveList.h"
#include "platform/SaveValues.h"
#include "platform/Stream.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>
#include <string>

void VariableTable::Init()
{
    Clear();
}

void VariableTable::Destroy()
{
    Clear();
    // Clearing a vector keeps its capacity; this asks for the memory back as well.
    variables.shrink_to_fit();
}

void VariableTable::Clear()
{
    variables.clear();
    index.Clear();
}

bool VariableTable::LoadFile(const char* path)
{
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document)) {
        return false;
    }
    Parse(document.FirstChild());
    return true;
}

void VariableTable::Parse(const TiXmlNode* firstNode)
{
    Clear();
    if (firstNode != nullptr) {
        Declare(firstNode, nullptr);
    }
}

// Recurses through classes with the path so far: a var "open" in class "door" in class "hall" is
// declared as "hall.door.open". Elements with other tags are skipped together with their children.
void VariableTable::Declare(const TiXmlNode* parent, const char* classPath)
{
    for (const TiXmlElement* child = parent->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const bool isClass = std::strcmp(child->Value(), "class") == 0;
        if (!isClass && std::strcmp(child->Value(), "var") != 0) {
            continue;
        }
        const XmlElementRef element(child);
        const char* name = element.Attribute("name");
        std::string fullName = classPath != nullptr ? std::string(classPath) + "." : std::string();
        fullName += name != nullptr ? name : "";
        if (isClass) {
            Declare(child, fullName.c_str());
            continue;
        }
        Variable& variable = variables.emplace_back();
        CopyBounded(variable.name, fullName.c_str());
        element.IntAttribute("def", variable.def);
        variable.value = variable.def;
        // Added straight after the variable and from its bounded name, which keeps index positions
        // equal to vector positions.
        index.Add(variable.name);
    }
}

Variable* VariableTable::Find(const char* name)
{
    return const_cast<Variable*>(static_cast<const VariableTable*>(this)->Find(name));
}

// The pointer leads into the vector, so it is good only until the table is next parsed or cleared.
const Variable* VariableTable::Find(const char* name) const
{
    const u32 position = name != nullptr ? index.Find(name) : NameIndex::kNone;
    return position != NameIndex::kNone ? &variables[position] : nullptr;
}

bool VariableTable::ClassHasValue(const char* className, const i32 value) const
{
    if (className == nullptr) {
        return false;
    }
    const std::string prefix = std::string(className) + ".";
    for (const Variable& variable : variables) {
        const std::string_view variableName(variable.name);
        // The dot in the prefix and the strict size test keep "door" from matching "doorbell.on"
        // or a bare "door."; "Door.lock.state" in a nested class does match.
        if (variableName.size() > prefix.size() && EqualsNoCase(variableName.substr(0, prefix.size()), prefix) &&
            variable.value == value) {
            return true;
        }
    }
    return false;
}

void VariableTable::ResetToDefaults()
{
    for (Variable& variable : variables) {
        variable.value = variable.def;
    }
}

bool VariableTable::Save(Stream& stream) const
{
    if (!WriteI32(stream, Count())) {
        return false;
    }
    for (const Variable& variable : variables) {
        if (!WriteSaveText(stream, variable.name) || !WriteI32(stream, variable.value)) {
            return false;
        }
    }
    return true;
}

bool VariableTable::ReadEntries(Stream& stream, const std::function<bool(const VariableSaveEntry&)>& take)
{
    constexpr u32 kSmallestEntry = 2 + 1 + 4;
    i32 count = 0;
    // Dividing the bytes left avoids overflow from a huge count: with 69 bytes left and 7 per
    // entry, at most 9 entries are accepted.
    if (!ReadI32(stream, count) || count < 0 || static_cast<u32>(count) > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    // One entry is reused for the whole section, so take must copy what it wants to keep.
    VariableSaveEntry entry;
    for (i32 read = 0; read < count; ++read) {
        if (!ReadSaveText(stream, entry.name) || !ReadI32(stream, entry.value) || !take(entry)) {
            return false;
        }
    }
    return true;
}

bool VariableTable::ReadSection(Stream& stream, VariableSaveSection& section, ReadStop& stop) const
{
    return ReadMatchedValues(
        variables.size(), stop, [&](const auto& take) { return ReadEntries(stream, take); },
        [this](const VariableSaveEntry& entry) { return index.Find(entry.name); },
        [](const VariableSaveEntry& entry) { return entry.value; }, section.values);
}

void VariableTable::ApplySection(const VariableSaveSection& section)
{
    ApplyMatchedValues(section.values, variables, &Variable::value);
}

bool VariableTable::Load(Stream& stream)
{
    VariableSaveSection section;
    ReadStop never;
    if (!ReadSection(stream, section, never)) {
        return false;
    }
    ApplySection(section);
    return true;
}
