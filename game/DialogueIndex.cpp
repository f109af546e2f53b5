/*
 * Reads a level's dialogue list into records and turns a dialogue id into a file path. Load stores
 * the folder that GetPath later puts in front, then hands the parsed root to Parse, which fills
 * the records. GetPath looks the id up through Find and checks the entry's parts before joining
 * them.
 */
#include "game/DialogueIndex.h"

#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"
#include "scene/SceneLoader.h"

#include <cstdio>
#include <cstring>

DialogueIndex* g_dialogueIndex = nullptr;

bool DialogueIndex::Load(const char* const dir)
{
    // Pointers that Find gave out earlier are invalid from here on, as they point into this
    // vector.
    records.clear();
    CopyBounded(levelDir, dir != nullptr ? dir : "");
    char path[kPathFieldSize];
    FileHandle stream;
    TiXmlDocument document;
    if (!JoinDataPath(path, levelDir, "Dialogue\\", "dialogues.xml") || !stream.Open(path) ||
        !LoadXml(stream, document) || document.RootElement() == nullptr) {
        return false;
    }
    Parse(document.RootElement());
    return true;
}

void DialogueIndex::Parse(const TiXmlElement* const root)
{
    records.clear();
    if (root == nullptr) {
        return;
    }
    records.reserve(static_cast<std::size_t>(XmlCountChildren(root)));
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (std::strcmp(child->Value(), "dialogue") != 0) {
            continue;
        }
        const XmlElementRef element(child);
        DialogueEntry& entry = records.emplace_back();
        element.StringAttribute("name", entry.name);
        element.StringAttribute("dir", entry.dir);
        element.StringAttribute("file", entry.file);
    }
}

const DialogueEntry* DialogueIndex::Find(const char* const name) const
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const DialogueEntry& entry : records) {
        if (EqualsNoCase(entry.name, name)) {
            return &entry;
        }
    }
    return nullptr;
}

const char* DialogueIndex::GetPath(char (&out)[kPathFieldSize], const char* const name) const
{
    const DialogueEntry* const entry = Find(name);
    // With level "a" and file "c.xml", folder "b" gives "a\Dialogue\b\c.xml" and an empty folder
    // gives "a\Dialogue\c.xml".
    const bool hasDir = entry != nullptr && entry->dir[0] != '\0';
    if (entry == nullptr || (hasDir && !IsContainedDataPath(entry->dir)) || !IsContainedDataPath(entry->file)) {
        return nullptr;
    }
    // An entry without a folder names a file directly below "Dialogue".
    const int length = std::snprintf(out, sizeof out, "%s\\Dialogue\\%s%s%s", levelDir, entry->dir,
                                     hasDir ? "\\" : "", entry->file);
    // snprintf returns the length the whole text needs without its terminator, so a length equal
    // to the size of out already means a cut path. Callers must use the returned pointer, since
    // out may hold the cut text.
    return length >= 0 && length < static_cast<int>(sizeof out) ? out : nullptr;
}
