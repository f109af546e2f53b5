#include "game/NarrationTable.h"

#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdio>
#include <cstring>

NarrationTable* g_narrationTable = nullptr;

bool NarrationTable::LoadFile(const char* levelDir, const char* file)
{
    if (levelDir == nullptr || file == nullptr) {
        return false;
    }
    char path[kPathFieldSize];
    const int length = std::snprintf(path, sizeof path, "%s\\%s", levelDir, file);
    if (length < 0 || length >= static_cast<int>(sizeof path)) {
        return false;
    }
    FileHandle stream;
    TiXmlDocument document;
    if (!stream.Open(path) || !LoadXml(stream, document)) {
        return false;
    }
    Parse(document.RootElement());
    return true;
}

void NarrationTable::Parse(const TiXmlElement* root)
{
    if (root == nullptr) {
        return;
    }
    records.clear();
    records.reserve(static_cast<std::size_t>(XmlCountChildren(root)));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "narration") != 0) {
            continue;
        }
        const XmlElementRef element(child);
        Narration& narration = records.emplace_back();
        element.StringAttribute("name", narration.name);
    }
}

Narration* NarrationTable::Find(const char* name)
{
    return const_cast<Narration*>(static_cast<const NarrationTable*>(this)->Find(name));
}

const Narration* NarrationTable::Find(const char* name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const Narration& narration : records) {
        if (EqualsNoCase(narration.name, name)) {
            return &narration;
        }
    }
    return nullptr;
}

void NarrationTable::ResetPlayed()
{
    for (Narration& narration : records) {
        narration.played = false;
    }
}

f32 NarrationTable::Play(const char* /*name*/)
{
    return 0.0f;
}
