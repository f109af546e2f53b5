/*
 * Checks how LevelContent reads puzzle answers out of level XML. Tables pair one entry with
 * whether its answer should be marked valid, and every row is parsed into a new LevelContent, so
 * nothing carries over from the row before. The coat of arms and powder tests then parse one good
 * entry again and compare the stored fields, because the valid flag alone would not show a value
 * put in the wrong place.
 */
#include "game/LevelContent.h"
#include "platform/Xml.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The XML document ends with this function, so what the tests read later has to be held by the
// returned content. Empty entries still give a root element, only one without children.
LevelContent Parsed(const std::string& entries)
{
    TiXmlDocument document;
    document.Parse(("<content>" + entries + "</content>").c_str());
    LevelContent content;
    content.Parse(document.RootElement());
    return content;
}

struct EntryCase {
    const char* entry;
    bool valid;
};

TEST(PuzzleAnswersTest, CoatOfArmsEntries)
{
    // The rows sit on both sides of each limit: six parts pass while five or seven fail, -1 is the
    // lowest part taken, colours and shape stop at 5, and pattern stops at 11. Blanks around a
    // number are accepted, but trailing text as in "1x" is not.
    const EntryCase cases[] = {
        {R"(<coat_of_arms parts="0,1,-1,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)", true},
        {R"(<coat_of_arms parts=" 0, 1,-1,2,0,1" colours="4,2,5" shape="5" pattern="11" figures="0,2,1"/>)", true},
        {R"(<coat_of_arms parts="0,1,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,2,0,1,1,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,-2,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,x,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,6" shape="1" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,5" shape="6" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,5" shape="1" pattern="12" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,5" shape="1x" pattern="3" figures="0,2,1"/>)", false},
        {R"(<coat_of_arms parts="0,1,1,2,0,1" colours="4,2,5" pattern="3" figures="0,2,1"/>)", false},
        {"", false},
    };
    for (const EntryCase& entry : cases) {
        EXPECT_EQ(Parsed(entry.entry).CoatOfArms().valid, entry.valid) << entry.entry;
    }
    // Initialised as an object of its own, since the LevelContent it comes from is a temporary
    // that ends with this statement.
    const CoatOfArmsAnswer answer =
        Parsed(R"(<coat_of_arms parts="0,1,-1,2,0,1" colours="4,2,5" shape="1" pattern="3" figures="0,2,1"/>)")
            .CoatOfArms();
    EXPECT_EQ(answer.partImages, (std::array<i32, 6>{0, 1, -1, 2, 0, 1}));
    EXPECT_EQ(answer.regionColours, (std::array<i32, 3>{4, 2, 5}));
    EXPECT_EQ(answer.shape, 1);
    EXPECT_EQ(answer.pattern, 3);
    EXPECT_EQ(answer.figures, (std::array<i32, 3>{0, 2, 1}));
}

TEST(PuzzleAnswersTest, PowderEntries)
{
    // Sulphur passes at 20 and 80 but not at 0, 25 or 90, and saltpetre passes at 250 but not at
    // 260. The texts may be left out; the two amounts may not.
    const EntryCase cases[] = {
        {R"(<bomba sulphur="20" saltpetre="150"/>)", true},
        {R"(<bomba sulphur="80" saltpetre="250" mixed="ready"/>)", true},
        {R"(<bomba sulphur="25" saltpetre="150"/>)", false},
        {R"(<bomba sulphur="0" saltpetre="150"/>)", false},
        {R"(<bomba sulphur="90" saltpetre="150"/>)", false},
        {R"(<bomba sulphur="20" saltpetre="260"/>)", false},
        {R"(<bomba sulphur="20"/>)", false},
    };
    for (const EntryCase& entry : cases) {
        EXPECT_EQ(Parsed(entry.entry).Powder().valid, entry.valid) << entry.entry;
    }
    const PowderRecipe recipe =
        Parsed(R"(<bomba sulphur="20" saltpetre="150" sulphur_low="low" mixed="done"/>)").Powder();
    // Sulphur is kept in tens, so 20 becomes 2, while saltpetre keeps its written 150.
    EXPECT_EQ(recipe.sulphurTens, 2);
    EXPECT_EQ(recipe.saltpetre, 150);
    EXPECT_STREQ(recipe.sulphurLow, "low");
    EXPECT_STREQ(recipe.mixed, "done");
    // A text missing from the entry must read as an empty string; a null pointer would fail this
    // comparison.
    EXPECT_STREQ(recipe.notReady, "");
}

TEST(PuzzleAnswersTest, CandleTowerEntries)
{
    // The limits themselves are allowed, as slot 13 and the target 0,0,1,1 show. The nan row needs
    // its own case because ordered comparisons with nan are false, so it passes a check that only
    // looks for numbers too small or too large. The sound must be a bare file name, without either
    // kind of slash.
    const EntryCase cases[] = {
        {R"(<minaret slot="5" target="0.2,0.3,0.4,0.5" sound="win.mp3"/>)", true},
        {R"(<minaret slot="13" target="0,0,1,1" sound="win.mp3"/>)", true},
        {R"(<minaret slot="14" target="0.2,0.3,0.4,0.5" sound="win.mp3"/>)", false},
        {R"(<minaret slot="-1" target="0.2,0.3,0.4,0.5" sound="win.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.4,0.3,0.2,0.5" sound="win.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.2,0.3,0.4,1.5" sound="win.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.2,0.3,0.4" sound="win.mp3"/>)", false},
        {R"(<minaret slot="5" target="nan,0.3,0.4,0.5" sound="win.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.2,0.3,0.4,0.5" sound="..\..\secret.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.2,0.3,0.4,0.5" sound="a/b.mp3"/>)", false},
        {R"(<minaret slot="5" target="0.2,0.3,0.4,0.5"/>)", false},
    };
    for (const EntryCase& entry : cases) {
        EXPECT_EQ(Parsed(entry.entry).CandleTower().valid, entry.valid) << entry.entry;
    }
}

TEST(PuzzleAnswersTest, ClearForgetsTheEntriesAndTheKeypadStillReads)
{
    LevelContent content = Parsed(R"(<keypad code="123456"/><bomba sulphur="20" saltpetre="150"/>)");
    EXPECT_STREQ(content.KeypadCode(), "123456");
    EXPECT_TRUE(content.Powder().valid);
    content.Clear();
    EXPECT_FALSE(content.Powder().valid);
}

}  // namespace
