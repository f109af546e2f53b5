/*
 * Describes one adventure from its "level.xml". SetCatalogueEntry has to come before Load, because
 * the paths are built from the folder it stores. Load creates fresh tables, and Parse then hands
 * each child of the root to the scene list, the start and board fields or the table that reads its
 * own file.
 */
#include "game/Level.h"

#include "game/DialogueIndex.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstdio>
#include <cstring>

namespace {

bool NameIs(const TiXmlElement& element, const char* name)
{
    return std::strcmp(element.Value(), name) == 0;
}

}  // namespace

// The constructor and destructor are defined here, where the table types held by unique_ptr are
// complete.
Level::Level() = default;

Level::~Level()
{
    variables.Destroy();
}

void Level::SetCatalogueEntry(const char* displayName, const char* folder)
{
    CopyBounded(name, displayName != nullptr ? displayName : "");
    CopyBounded(dir, folder != nullptr ? folder : "");
}

bool Level::LevelPath(const char* file, char (&path)[kPathFieldSize]) const
{
    // A null file counts as an empty name. The result is false when the joined path was cut, so
    // callers do not open a shortened name.
    const int length = std::snprintf(path, sizeof path, "%s\\%s", dir, file != nullptr ? file : "");
    return length >= 0 && length < static_cast<int>(sizeof path);
}

void Level::Load()
{
    // The tables are created before the file is opened, so their getters are not null after Load
    // even when reading fails. A repeated Load destroys the old tables, and pointers to them must
    // not be kept.
    narrations = std::make_unique<NarrationTable>();
    dialogues = std::make_unique<DialogueIndex>();
    items = std::make_unique<ItemTable>();

    char path[kPathFieldSize];
    FileHandle stream;
    TiXmlDocument document;
    if (!LevelPath("level.xml", path) || !stream.Open(path) || !LoadXml(stream, document)) {
        return;
    }
    // An empty document has no first child; Parse accepts the null and does nothing.
    const TiXmlNode* first = document.FirstChild();
    Parse(first != nullptr ? first->ToElement() : nullptr);
}

void Level::Parse(const TiXmlElement* root)
{
    if (root == nullptr) {
        return;
    }
    for (const TiXmlElement* child = root->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const XmlElementRef element(child);
        if (NameIs(*child, "scenes")) {
            LoadScenes(child);
        } else if (NameIs(*child, "start")) {
            LoadStart(child);
        } else if (NameIs(*child, "board")) {
            LoadBoard(child);
        } else if (NameIs(*child, "variables")) {
            char path[kPathFieldSize];
            // The variable table is given a finished path, while the narration and item tables get
            // the folder and file name separately.
            if (LevelPath(element.Attribute("file"), path)) {
                variables.LoadFile(path);
            }
        } else if (NameIs(*child, "narrations") && narrations) {
            narrations->LoadFile(dir, element.Attribute("file"));
        } else if (NameIs(*child, "items") && items) {
            // Without tables, when Parse runs before Load, this branch is passed over.
            // ItemTable::LoadFile refuses a null file name, so an element without "file" leaves
            // the items empty.
            items->LoadFile(dir, element.Attribute("file"));
        }
    }
}

void Level::LoadScenes(const TiXmlElement* element)
{
    // A further "scenes" element replaces the earlier list instead of adding to it, and pointers
    // from FindScene end here.
    scenes.clear();
    scenes.reserve(static_cast<std::size_t>(XmlCountChildren(element)));
    for (const TiXmlElement* child = element->FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        if (NameIs(*child, "scene")) {
            AddScene(child);
        }
    }
}

void Level::AddScene(const TiXmlElement* element)
{
    const XmlElementRef scene(element);
    SceneEntry& entry = scenes.emplace_back();
    scene.StringAttribute("name", entry.name);
    scene.StringAttribute("path", entry.path);
}

void Level::LoadStart(const TiXmlElement* element)
{
    XmlElementRef(element).StringAttribute("scene", startScene);
}

void Level::LoadBoard(const TiXmlElement* element)
{
    const XmlElementRef board(element);
    board.StringAttribute("scene", boardScene);
    board.StringAttribute("node", boardNode);
}

const SceneEntry* Level::FindScene(const char* path) const
{
    if (path == nullptr) {
        return nullptr;
    }
    // Paths are compared in file order, so of two scenes with the same path the first is found.
    for (const SceneEntry& entry : scenes) {
        if (EqualsNoCase(entry.path, path)) {
            return &entry;
        }
    }
    return nullptr;
}
