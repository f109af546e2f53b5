#pragma once

#include "platform/Types.h"
#include "scene/VariableTable.h"

#include <memory>
#include <vector>

class DialogueIndex;
class ItemTable;
class NarrationTable;
class TiXmlElement;

// A scene of the level: its display name and its folder relative to the level folder.
struct SceneEntry {
    char name[kNameFieldSize] = {};
    char path[kNameFieldSize] = {};
};

// One adventure of the catalogue: its folder, its scenes and the tables of its progress.
class Level {
public:
    Level();
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    ~Level();

    // The catalogue's display name and folder (relative to the data folder).
    void SetCatalogueEntry(const char* displayName, const char* folder);

    // Creates the tables and reads "level.xml" of the level folder with the files it names.
    // A missing file leaves the tables empty.
    void Load();
    // The children of the level file's root, in order; unknown elements are ignored.
    void Parse(const TiXmlElement* root);

    // The scene whose path equals the given one, ignoring ASCII case; null when none.
    const SceneEntry* FindScene(const char* path) const;

    const char* Name() const { return name; }
    const char* Dir() const { return dir; }
    const char* StartScene() const { return startScene; }
    const char* BoardScene() const { return boardScene; }
    const char* BoardNode() const { return boardNode; }
    i32 SceneCount() const { return static_cast<i32>(scenes.size()); }
    const SceneEntry& Scene(const i32 index) const { return scenes[static_cast<std::size_t>(index)]; }

    VariableTable& Variables() { return variables; }
    const VariableTable& Variables() const { return variables; }
    NarrationTable* Narrations() const { return narrations.get(); }
    ItemTable* Items() const { return items.get(); }
    DialogueIndex* Dialogues() const { return dialogues.get(); }

private:
    void LoadScenes(const TiXmlElement* element);
    void AddScene(const TiXmlElement* element);
    void LoadStart(const TiXmlElement* element);
    void LoadBoard(const TiXmlElement* element);
    // The level folder, a backslash and the name; false when it does not fit a path.
    bool LevelPath(const char* file, char (&path)[kPathFieldSize]) const;

    char name[kNameFieldSize] = {};
    char dir[kNameFieldSize] = {};
    char startScene[kNameFieldSize] = {};
    std::vector<SceneEntry> scenes;
    VariableTable variables;
    std::unique_ptr<NarrationTable> narrations;
    std::unique_ptr<ItemTable> items;
    std::unique_ptr<DialogueIndex> dialogues;
    char boardScene[kNameFieldSize] = {};
    char boardNode[kNameFieldSize] = {};
};
