/*
 * Checks the optional content.xml of a level folder, which supplies a keypad code and a secret
 * note with a hint item. The direct cases write the file, load it and read the values back;
 * another goes through the start of an adventure and looks at the global content. What Load
 * returns tells whether the file could be read as XML, not whether it held usable values, so
 * success with an empty code is a normal outcome. Each load starts afresh and keeps nothing of the
 * one before.
 */
#include "game/LevelContent.h"

#include "tests/game/GameTestWorld.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The level content read through the file system of the engine harness.
class LevelContentTest : public testing::Test, protected EngineHarness {
protected:
    // Runs before the base classes are torn down, so the content is emptied while the harness
    // still exists.
    ~LevelContentTest() override { content.Clear(); }

    void WriteContent(const std::string& text) const { data.Write("level_00/content.xml", text); }

    LevelContent content;
};

// The code is kept as text, so its leading zero survives. An element of another name with a code
// attribute is passed over.
TEST_F(LevelContentTest, ReadsTheKeypadCodeOfTheLevelFolder)
{
    WriteContent(R"(<content><other code="1"/><keypad code="042135"/></content>)");
    EXPECT_TRUE(content.Load("level_00"));
    EXPECT_STREQ(content.KeypadCode(), "042135");
}

TEST_F(LevelContentTest, MissingOrUnusableValuesStayEmpty)
{
    struct Case {
        const char* text;  // null: no file
        bool loads;
    };
    // As many digits as the field has bytes, which leaves no room for the closing zero.
    const std::string overlong = "<content><keypad code=\"" + std::string(kNameFieldSize, '7') + "\"/></content>";
    // Only an absent file and unfinished XML fail to load. The rest parse, but the code is absent,
    // empty, not made of digits alone, too long or under the wrong root, and any of these leaves
    // it empty.
    const Case cases[] = {
        {nullptr, false},
        {"<content><keypad code=\"123", false},
        {"<content/>", true},
        {"<content><keypad/></content>", true},
        {"<content><keypad code=\"\"/></content>", true},
        {"<content><keypad code=\"12a456\"/></content>", true},
        {"<content><keypad code=\" 123456\"/></content>", true},
        {"<level><keypad code=\"123456\"/></level>", true},
        {overlong.c_str(), true},
    };
    for (const Case& c : cases) {
        // Each load starts from a code read before, which it must forget.
        WriteContent(R"(<content><keypad code="999999"/></content>)");
        ASSERT_TRUE(content.Load("level_00"));
        if (c.text != nullptr) {
            WriteContent(c.text);
        } else {
            // The file was written a few lines above for the earlier load, so it has to be deleted
            // to get the case without one.
            std::filesystem::remove(ProgramFolder() / "Data" / "level_00" / "content.xml");
        }
        EXPECT_EQ(content.Load("level_00"), c.loads) << (c.text != nullptr ? c.text : "no file");
        EXPECT_STREQ(content.KeypadCode(), "") << (c.text != nullptr ? c.text : "no file");
    }
}

TEST_F(LevelContentTest, AnOverlongFolderLoadsNothing)
{
    // The folder name alone is as long as the whole path field, so the file name cannot be added
    // to it.
    const std::string folder(kPathFieldSize, 'x');
    EXPECT_FALSE(content.Load(folder.c_str()));
    EXPECT_FALSE(content.Load(nullptr));
    EXPECT_STREQ(content.KeypadCode(), "");
}

// Starting an adventure reads the content of its level folder into the game's content.
class LevelContentGameTest : public GameTest {
protected:
    // The content is global and would otherwise carry its code into later tests.
    ~LevelContentGameTest() override { g_levelContent.Clear(); }
};

TEST_F(LevelContentGameTest, StartingAnAdventureReadsItsContent)
{
    data.Write("level_00/content.xml", R"(<content><keypad code="314159"/></content>)");
    StartGame();
    ASSERT_TRUE(game->StartAdventure("level_00", false));
    EXPECT_STREQ(g_levelContent.KeypadCode(), "314159");

    // The file is optional: the adventure must start without it, and the code of the first start
    // must be gone.
    std::filesystem::remove(ProgramFolder() / "Data" / "level_00" / "content.xml");
    ASSERT_TRUE(game->StartAdventure("level_00", false));
    EXPECT_STREQ(g_levelContent.KeypadCode(), "") << "the next adventure without content forgets the code";
}

}  // namespace

// A language without its own note, here "de", and a null language both fall back to the English
// text. The hint attribute is read as a number.
TEST_F(LevelContentTest, ReadsTheSecretNote)
{
    WriteContent(R"(<content><secret hint="12" hu="titkos level." en="secret note."/></content>)");
    ASSERT_TRUE(content.Load("level_00"));
    EXPECT_STREQ(content.SecretNote("hu"), "titkos level.");
    EXPECT_STREQ(content.SecretNote("en"), "secret note.");
    EXPECT_STREQ(content.SecretNote("de"), "secret note.");
    EXPECT_STREQ(content.SecretNote(nullptr), "secret note.");
    EXPECT_EQ(content.SecretHintItem(), 12);
}

// Notes that do not fit are dropped rather than cut, and the English fallback is just as long, so
// it cannot step in. Without a hint attribute the item is 0.
TEST_F(LevelContentTest, UnusableSecretNotesStayEmpty)
{
    const std::string overlong(LevelContent::kNoteFieldSize, 'a');
    WriteContent("<content><secret hu=\"" + overlong + "\" en=\"" + overlong + "\"/></content>");
    ASSERT_TRUE(content.Load("level_00"));
    EXPECT_STREQ(content.SecretNote("hu"), "");
    EXPECT_STREQ(content.SecretNote("en"), "");
    EXPECT_EQ(content.SecretHintItem(), 0);
}
