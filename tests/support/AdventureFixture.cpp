/*
 * Joins short XML fragments into files and writes them through the TempFolder, putting "Data/"
 * before each path. The two text helpers nest: a command from SetVariable goes into the entry list
 * that StandNode wraps, or straight into a scene's own entry element. WriteStandardAdventure uses
 * both to lay out a level in which every scene and node entry list sets its own variable, so the
 * variables later tell which lists have run.
 */
#include "tests/support/AdventureFixture.h"

#include "tests/support/TempFolder.h"

void AdventureFixture::Write(const std::string_view relative, const std::string_view text) const
{
    // "level_00/vars.xml" lands at "Data/level_00/vars.xml"; the view becomes a string first so
    // that it can be joined to the prefix.
    folder.Write("Data/" + std::string(relative), text);
}

std::string AdventureFixture::StandNode(const std::string_view entryStatements)
{
    // The statements go in unescaped, so they must already be well-formed XML; an empty text gives
    // a node with an empty entry list.
    return "<node type=\"stand\"><entry>" + std::string(entryStatements) + "</entry></node>";
}

std::string AdventureFixture::SetVariable(const std::string_view name, const int value)
{
    return "<cmd name=\"set_var\" var=\"" + std::string(name) + "\" val=\"" + std::to_string(value) + "\"/>";
}

void AdventureFixture::WriteStandardAdventure() const
{
    Write("level_00/level.xml",
          "<level><scenes><scene name=\"Hall\" path=\"scene_01\"/><scene name=\"Garden\" path=\"scene_02\"/></scenes>"
          "<start scene=\"scene_01\"/><board scene=\"scene_02\" node=\"garden\"/>"
          "<variables file=\"vars.xml\"/><items file=\"items.xml\"/></level>");
    Write("level_00/items.xml", "<items><item name=\"lamp\" id=\"7\" def=\"true\"/><item name=\"key\" id=\"5\"/></items>");
    // Each variable set by an entry list below is declared here with 0, so a 1 shows that its list
    // ran.
    Write("level_00/vars.xml",
          "<vars><var name=\"scene_entry\" def=\"0\"/><var name=\"hall_entry\" def=\"0\"/>"
          "<var name=\"door_entry\" def=\"0\"/><var name=\"garden_entry\" def=\"0\"/>"
          "<var name=\"garden_scene_entry\" def=\"0\"/><var name=\"jump_map\" def=\"7\"/>"
          "<var name=\"map_enabled\" def=\"0\"/><var name=\"viewRules\" def=\"0\"/></vars>");
    // Folder and file names must match the path and file attributes of the texts that refer to
    // them.
    Write("level_00/scene_01/scene.xml",
          "<scene><nodes><node name=\"hall\" file=\"hall.xml\"/><node name=\"door\" file=\"door.xml\"/></nodes>"
          "<start node=\"hall\"/><entry>" + SetVariable("scene_entry", 1) + "</entry></scene>");
    Write("level_00/scene_01/hall.xml", StandNode(SetVariable("hall_entry", 1)));
    Write("level_00/scene_01/door.xml", StandNode(SetVariable("door_entry", 1)));
    Write("level_00/scene_02/scene.xml",
          "<scene><nodes><node name=\"garden\" file=\"garden.xml\"/></nodes><start node=\"garden\"/>"
          "<entry>" + SetVariable("garden_scene_entry", 1) + "</entry></scene>");
    Write("level_00/scene_02/garden.xml", StandNode(SetVariable("garden_entry", 1)));
    Write("System/screens/main.xml",
          "<screens name=\"main\"><screen name=\"main_menu\" file=\"empty\"/><screen name=\"game_menu\" file=\"empty\"/>"
          "<screen name=\"msg_ok\" file=\"empty\"/></screens>");
    Write("System/screens/game.xml",
          "<screens name=\"game\"><screen name=\"adventure\" file=\"empty\"/><screen name=\"map\" file=\"empty\"/>"
          "</screens>");
}
