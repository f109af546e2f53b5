#include "game/NarrationTable.h"

#include "platform/FileHandle.h"
#include "platform/SaveValues.h"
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

bool NarrationTable::Save(Stream& stream) const
{
    if (!WriteI32(stream, Count())) {
        return false;
    }
    for (const Narration& narration : records) {
        if (!WriteSaveText(stream, narration.name) || !WriteU8(stream, narration.played ? 1 : 0)) {
            return false;
        }
    }
    return true;
}

bool NarrationTable::ReadSection(Stream& stream, std::vector<NarrationSaveEntry>& entries)
{
    constexpr u32 kSmallestEntry = 2 + 1 + 1;
    i32 count = 0;
    if (!ReadI32(stream, count) || count < 0 || static_cast<u32>(count) > BytesLeft(stream) / kSmallestEntry) {
        return false;
    }
    std::vector<NarrationSaveEntry> read(static_cast<std::size_t>(count));
    for (NarrationSaveEntry& entry : read) {
        u8 played = 0;
        if (!ReadSaveText(stream, entry.name) || !ReadU8(stream, played)) {
            return false;
        }
        entry.played = played != 0;
    }
    entries = std::move(read);
    return true;
}

void NarrationTable::ApplySection(const std::vector<NarrationSaveEntry>& entries)
{
    for (const NarrationSaveEntry& entry : entries) {
        if (Narration* narration = Find(entry.name)) {
            narration->played = entry.played;
        }
    }
}

bool NarrationTable::Load(Stream& stream)
{
    std::vector<NarrationSaveEntry> entries;
    if (!ReadSection(stream, entries)) {
        return false;
    }
    ApplySection(entries);
    return true;
}
