#include "scene/VariableTable.h"

#include "platform/FileHandle.h"
#include "platform/SaveValues.h"
#include "platform/Stream.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>
#include <string>

void VariableTable::Init()
{
    variables.clear();
}

void VariableTable::Destroy()
{
    Clear();
    variables.shrink_to_fit();
}

void VariableTable::Clear()
{
    variables.clear();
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
    }
}

Variable* VariableTable::Find(const char* name)
{
    return const_cast<Variable*>(static_cast<const VariableTable*>(this)->Find(name));
}

const Variable* VariableTable::Find(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const Variable& variable : variables) {
        if (EqualsNoCase(variable.name, name)) {
            return &variable;
        }
    }
    return nullptr;
}

bool VariableTable::ClassHasValue(const char* className, const i32 value) const
{
    if (className == nullptr) {
        return false;
    }
    const std::string prefix = std::string(className) + ".";
    for (const Variable& variable : variables) {
        const std::string_view variableName(variable.name);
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

bool VariableTable::ReadSection(Stream& stream, std::vector<VariableSaveEntry>& entries)
{
    constexpr u32 kSmallestEntry = 2 + 1 + 4;
    i32 count = 0;
    if (!ReadI32(stream, count) || count < 0 || static_cast<u32>(count) > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    std::vector<VariableSaveEntry> read(static_cast<std::size_t>(count));
    for (VariableSaveEntry& entry : read) {
        if (!ReadSaveText(stream, entry.name) || !ReadI32(stream, entry.value)) {
            return false;
        }
    }
    entries = std::move(read);
    return true;
}

void VariableTable::ApplySection(const std::vector<VariableSaveEntry>& entries)
{
    for (const VariableSaveEntry& entry : entries) {
        if (Variable* variable = Find(entry.name)) {
            variable->value = entry.value;
        }
    }
}

bool VariableTable::Load(Stream& stream)
{
    std::vector<VariableSaveEntry> entries;
    if (!ReadSection(stream, entries)) {
        return false;
    }
    ApplySection(entries);
    return true;
}
