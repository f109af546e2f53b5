#include "scene/VariableTable.h"

#include "platform/FileHandle.h"
#include "platform/Stream.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>
#include <string>

namespace {

bool WriteBytes(Stream& stream, const void* bytes, const u32 count)
{
    return stream.Write(bytes, count) == count;
}

bool WriteU16(Stream& stream, const u16 value)
{
    const u8 bytes[2] = {static_cast<u8>(value), static_cast<u8>(value >> 8)};
    return WriteBytes(stream, bytes, sizeof bytes);
}

bool WriteI32(Stream& stream, const i32 value)
{
    const u32 bits = static_cast<u32>(value);
    const u8 bytes[4] = {static_cast<u8>(bits), static_cast<u8>(bits >> 8), static_cast<u8>(bits >> 16),
                         static_cast<u8>(bits >> 24)};
    return WriteBytes(stream, bytes, sizeof bytes);
}

// A save-file text: u16 length counting the terminating zero, then the text and its zero.
bool WriteText(Stream& stream, const char* text)
{
    const u16 length = static_cast<u16>(std::strlen(text) + 1);
    return WriteU16(stream, length) && WriteBytes(stream, text, length);
}

bool ReadU16(Stream& stream, u16& value)
{
    u8 bytes[2];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    value = static_cast<u16>(bytes[0] | (bytes[1] << 8));
    return true;
}

bool ReadI32(Stream& stream, i32& value)
{
    u8 bytes[4];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    value = static_cast<i32>(static_cast<u32>(bytes[0]) | (static_cast<u32>(bytes[1]) << 8) |
                             (static_cast<u32>(bytes[2]) << 16) | (static_cast<u32>(bytes[3]) << 24));
    return true;
}

// Consumes the whole stored text and keeps its first 99 characters.
bool ReadText(Stream& stream, char (&text)[kNameFieldSize])
{
    u16 length = 0;
    if (!ReadU16(stream, length)) {
        return false;
    }
    std::string stored(length, '\0');
    if (length > 0 && stream.Read(stored.data(), length) != length) {
        return false;
    }
    CopyBounded(text, stored.c_str());
    return true;
}

}  // namespace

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
        if (!WriteText(stream, variable.name) || !WriteI32(stream, variable.value)) {
            return false;
        }
    }
    return true;
}

bool VariableTable::Load(Stream& stream)
{
    i32 count = 0;
    if (!ReadI32(stream, count)) {
        return false;
    }
    for (i32 index = 0; index < count; ++index) {
        char name[kNameFieldSize];
        i32 value = 0;
        if (!ReadText(stream, name) || !ReadI32(stream, value)) {
            return false;
        }
        if (Variable* variable = Find(name)) {
            variable->value = value;
        }
    }
    return true;
}
