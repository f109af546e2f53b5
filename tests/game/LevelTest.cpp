/*
 * Loads a level from files in a temporary program folder and checks its scenes, start and board
 * scene, and the tables that level.xml refers to. The fixture points the global file system at
 * that folder and gives the level its name and folder, which Load needs in order to find
 * level.xml. A case writes the files, calls Load and reads the results from the level. Load
 * reports no failure, so absent files are recognised by tables that exist but are empty.
 */
#include "game/Level.h"

#include "compat/win32/Win32Module.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "platform/FileSystem.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// A "Data" folder beside the program with the global file system over it.
class LevelTest : public testing::Test {
protected:
    // The order matters: the file system is created for a relative "Data" folder, so the program
    // folder must be set before. The global pointer only borrows the file system, which the
    // fixture owns.
    LevelTest()
    {
        SetModuleFolderForTesting(folder.Path().c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        level.SetCatalogueEntry("The first adventure", "level_00");
    }
    // Clears the globals before the members are destroyed, so that the pointer does not outlive
    // the file system.
    ~LevelTest() override
    {
        g_fileSystem = nullptr;
        SetModuleFolderForTesting(nullptr);
    }

    // The path is relative to the folder named in the catalogue entry, and must stay in step with
    // it.
    void WriteLevelFile(const std::string& relative, const std::string& text)
    {
        folder.Write("Data/level_00/" + relative, text);
    }

    TempFolder folder;
    std::unique_ptr<FileSystem> fileSystem;
    Level level;
};

// Of the two start elements the later one wins, giving scene_02. The comment between the scenes is
// not counted, so Tower has index 1, and its path keeps its capital letter. The items path uses a
// backslash, yet finds the file written with a forward slash. The dialogue table exists although
// the file does not mention one.
TEST_F(LevelTest, ReadsTheLevelFileAndTheFilesItNames)
{
    WriteLevelFile("level.xml", R"(<level>
        <scenes><scene name="Hall" path="scene_01"/><!-- cellar later --><scene name="Tower" path="Scene_02"/>
            <scene name="Yard" path="scene_03"/></scenes>
        <start scene="scene_01"/>
        <board scene="scene_09" node="board"/>
        <variables file="vars.xml"/>
        <narrations file="narrations.xml"/>
        <items file="items\items.xml"/>
        <start scene="scene_02"/>
        <unknown/>
    </level>)");
    WriteLevelFile("vars.xml", R"(<vars><var name="day" def="1"/></vars>)");
    WriteLevelFile("narrations.xml", R"(<n><narration name="greet" file="g.mp3" single="TRUE"/></n>)");
    WriteLevelFile("items/items.xml", R"(<items><item name="lamp" id="3"/></items>)");

    level.Load();

    EXPECT_STREQ(level.Name(), "The first adventure");
    ASSERT_EQ(level.SceneCount(), 3);
    EXPECT_STREQ(level.Scene(1).name, "Tower");
    EXPECT_STREQ(level.Scene(1).path, "Scene_02");
    EXPECT_STREQ(level.StartScene(), "scene_02");
    EXPECT_STREQ(level.BoardScene(), "scene_09");
    EXPECT_STREQ(level.BoardNode(), "board");
    ASSERT_NE(level.Variables().Find("day"), nullptr);
    EXPECT_EQ(level.Variables().Find("day")->value, 1);
    EXPECT_NE(level.Narrations()->Find("GREET"), nullptr);
    ASSERT_NE(level.Items()->FindItem("lamp"), nullptr);
    EXPECT_EQ(level.Items()->FindItem("lamp")->id, 3);
    EXPECT_NE(level.Dialogues(), nullptr);
}

// The search goes by path, not by name: "scene_02" finds the scene called Tower.
TEST_F(LevelTest, ScenesAreFoundWithoutRegardToCase)
{
    WriteLevelFile("level.xml", R"(<level><scenes><scene name="Tower" path="Scene_02"/></scenes></level>)");
    level.Load();
    ASSERT_NE(level.FindScene("SCENE_02"), nullptr);
    EXPECT_STREQ(level.FindScene("scene_02")->name, "Tower");
    EXPECT_EQ(level.FindScene("scene_03"), nullptr);
}

// Callers may use the tables without a null check even when nothing was read, so Items must give
// an empty table and not null.
TEST_F(LevelTest, AMissingLevelFileLeavesEmptyTables)
{
    level.Load();
    EXPECT_EQ(level.SceneCount(), 0);
    EXPECT_STREQ(level.StartScene(), "");
    EXPECT_EQ(level.Variables().Count(), 0);
    ASSERT_NE(level.Items(), nullptr);
    EXPECT_EQ(level.Items()->Count(), 0);
    EXPECT_EQ(level.Narrations()->Count(), 0);
}

// The 200 characters are cut to 99, and the scene is kept although it has no path. The items
// element names no file at all, while the other two name files that do not exist; neither stops
// the load.
TEST_F(LevelTest, MissingReferencedFilesAndOverlongNamesAreHarmless)
{
    const std::string longName(200, 's');
    WriteLevelFile("level.xml", "<level><scenes><scene name=\"" + longName + "\"/></scenes>"
                                "<variables file=\"none.xml\"/><items/><narrations file=\"none.xml\"/></level>");
    level.Load();
    ASSERT_EQ(level.SceneCount(), 1);
    EXPECT_EQ(std::string(level.Scene(0).name), std::string(99, 's'));
    EXPECT_STREQ(level.Scene(0).path, "");
    EXPECT_EQ(level.Variables().Count(), 0);
}

}  // namespace
