#pragma once

#include <string>
#include <string_view>

class TempFolder;

// Writes adventures below the "Data" folder of a program folder: level files, scenes, stand
// nodes, items and the screens files. Texts are XML as the game reads them.
class AdventureFixture {
public:
    explicit AdventureFixture(const TempFolder& programFolder) : folder(programFolder) {}

    // A file below "Data" ('/'-separated path).
    void Write(std::string_view relative, std::string_view text) const;

    // "level_00": scenes scene_01 ("Hall": start node hall, node door) and scene_02 ("Garden":
    // node garden), start scene scene_01, board scene_02 node garden, the variables below, and the
    // screens files with empty screens; items lamp (id 7, in the inventory from the start) and key
    // (id 5). Every entry list sets a variable when it runs.
    // Variables: scene_entry, hall_entry, door_entry, garden_entry, garden_scene_entry, jump_map,
    // map_enabled, viewRules.
    void WriteStandardAdventure() const;

    // A stand node file whose entry list is the given statements.
    static std::string StandNode(std::string_view entryStatements = "");
    // The statement that sets a variable.
    static std::string SetVariable(std::string_view name, int value);

private:
    const TempFolder& folder;
};
