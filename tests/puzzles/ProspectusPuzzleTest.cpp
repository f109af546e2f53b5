/*
 * Checks the grid puzzle in which four marked points form two lines that must equal an answer read
 * from level content. The first tests call the static grid and matching functions and the content
 * parser directly. The fixture tests set the clue variables and the content, open the inner page,
 * and click cell centres through the normal mouse path. They read the outcome from the marked
 * points, the hotspots, the variable "solved" and the journal of played sounds. Content is global
 * and must be parsed before the puzzle is opened.
 */
#include "game/LevelContent.h"
#include "puzzles/ProspectusPuzzle.h"
#include "tests/puzzles/PuzzleFixture.h"

#include <string>

namespace {

using namespace puzzle_test;
using Points = ProspectusPuzzle::Points;

// The answer: column 2 row 3 to column 10 row 3, and column 20 row 1 to column 20 row 12.
constexpr const char* kContent = R"(<content><prospectus answer="2,3 10,3 20,1 20,12" clues="look_map look_stamp")"
                                 R"( page_sound="page.mp3" right_sound="right.mp3" wrong_sound="wrong.mp3")"
                                 R"( point_sounds="p1.mp3 p2.mp3 p3.mp3 p4.mp3" wrong_narrations="pr01 pr02"/></content>)";

// Parses into the global content without clearing it first, so a caller who needs an earlier entry
// gone has to call Clear.
void ParseContent(const std::string& text)
{
    TiXmlDocument document;
    document.Parse(text.c_str());
    g_levelContent.Parse(document.RootElement());
}

TEST(ProspectusGridTest, ScreenPointsFallInTheirCellsAndCentresBackInThem)
{
    struct Case {
        i32 x;
        i32 y;
        bool inside;
        GridCell cell;
    };
    // The grid has 49 columns and 13 rows and covers x 55 to 697 and y 93 to 263, ends included.
    // The first cell reaches 68,106 and the next begins at 69,107; one pixel beyond any edge is
    // outside.
    const Case cases[] = {
        {55, 93, true, {0, 0}},   {697, 263, true, {48, 12}}, {68, 106, true, {0, 0}}, {69, 107, true, {1, 1}},
        {54, 100, false, {}},     {698, 100, false, {}},      {100, 92, false, {}},    {100, 264, false, {}},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(testing::Message() << entry.x << "," << entry.y);
        GridCell cell;
        ASSERT_EQ(ProspectusPuzzle::CellAt(entry.x, entry.y, cell), entry.inside);
        if (entry.inside) {
            EXPECT_EQ(cell, entry.cell);
        }
    }
    for (const GridCell cell : {GridCell {0, 0}, GridCell {48, 12}, GridCell {17, 5}}) {
        f32 x = 0.0f;
        f32 y = 0.0f;
        ProspectusPuzzle::CellCentre(cell, x, y);
        GridCell back;
        // Cutting the centre to whole pixels must not push it into a neighbouring cell, because
        // Mark clicks there.
        ASSERT_TRUE(ProspectusPuzzle::CellAt(static_cast<i32>(x), static_cast<i32>(y), back));
        EXPECT_EQ(back, cell);
    }
}

TEST(ProspectusGridTest, TheTwoSegmentsMatchInEitherOrderFromEitherEnd)
{
    const Points answer = {{{2, 3}, {10, 3}, {20, 1}, {20, 12}}};
    struct Case {
        const char* name;
        Points marked;
        bool right;
    };
    // Points 0 and 1 form one line, 2 and 3 the other. "EndsAcrossLines" has the right four points
    // paired wrongly, and "SameLineTwice" shows that both answer lines have to be covered.
    const Case cases[] = {
        {"AsGiven", answer, true},
        {"LinesSwapped", {{{20, 1}, {20, 12}, {2, 3}, {10, 3}}}, true},
        {"EndsSwapped", {{{10, 3}, {2, 3}, {20, 12}, {20, 1}}}, true},
        {"Both", {{{20, 12}, {20, 1}, {10, 3}, {2, 3}}}, true},
        {"EndsAcrossLines", {{{2, 3}, {20, 1}, {10, 3}, {20, 12}}}, false},
        {"OneCellOff", {{{2, 3}, {10, 4}, {20, 1}, {20, 12}}}, false},
        {"SameLineTwice", {{{2, 3}, {10, 3}, {2, 3}, {10, 3}}}, false},
    };
    for (const Case& entry : cases) {
        EXPECT_EQ(ProspectusPuzzle::MatchesAnswer(entry.marked, answer), entry.right) << entry.name;
    }
}

TEST(ProspectusContentTest, AMalformedAnswerLeavesThePuzzleUnsolvable)
{
    // An answer needs exactly four "column,row" pairs within 0 to 48 and 0 to 12. The list tries
    // too few and too many points, column 49, row 13, a letter, a negative number, a wrong
    // separator and a number left out.
    for (const char* answer : {"", "2,3 10,3 20,1", "2,3 10,3 20,1 20,12 1,1", "2,3 10,3 20,1 49,1", "2,3 10,3 20,1 1,13",
                               "a,3 10,3 20,1 1,1", "2,3 10,3 20,1 -1,1", "2;3 10,3 20,1 1,1", "2,3 10,3 20,1 1,"}) {
        ParseContent(std::string("<content><prospectus answer=\"") + answer + "\"/></content>");
        EXPECT_FALSE(g_levelContent.Prospectus().valid) << answer;
    }
    ParseContent(kContent);
    EXPECT_TRUE(g_levelContent.Prospectus().valid);
    EXPECT_STREQ(g_levelContent.Prospectus().pointSounds[3], "p4.mp3");
    // No fixture cleans up after this test, so it empties the global content itself.
    g_levelContent.Clear();
}

class ProspectusTest : public PuzzleTest {
protected:
    ProspectusTest()
    {
        // The first three clues are required by the puzzle itself, the last two by the content
        // entry. They start out found, so that the grid is active unless a test takes one away.
        for (const char* clue : {"look_typewriter", "look_old_cards", "take_naplo", "look_map", "look_stamp"}) {
            game.DeclareVariable(clue, 1);
        }
        game.DeclareVariable("prospektus_ready", 0);
        game.DeclareVariable("solved", 0);
        ParseContent(kContent);
    }
    ~ProspectusTest() override { g_levelContent.Clear(); }

    void Open()
    {
        ASSERT_TRUE(LoadPuzzle("prosi", R"(<functions><function name="puzzle_ready">)"
                                        R"(<cmd name="set_var" var="solved" val="1"/></function></functions>)"
                                        R"(<hotspots><hotspot id="1" min="0,500" max="99,599"/>)"
                                        R"(<hotspot id="2" min="700,500" max="799,599"/>)"
                                        R"(<hotspot id="3" min="700,0" max="799,50"/></hotspots>)"));
        ASSERT_TRUE(node->Enter());
        // Command 2 turns from the cover to the page with the grid. The journal is emptied
        // afterwards, so tests see just the sounds they cause.
        Prospectus().OnCommand(2, 0);
        game.played.clear();
    }

    ProspectusPuzzle& Prospectus() { return static_cast<ProspectusPuzzle&>(*node); }

    bool Enabled(const i32 id) const
    {
        for (i32 index = 0; index < node->HotspotCount(); ++index) {
            if (node->Hotspot(index).id == id) {
                return node->Hotspot(index).enabled;
            }
        }
        // An unknown id also reads as disabled, so a false result alone does not show that the
        // hotspot exists.
        return false;
    }

    void Mark(const GridCell& cell)
    {
        f32 x = 0.0f;
        f32 y = 0.0f;
        ProspectusPuzzle::CellCentre(cell, x, y);
        Click(static_cast<i32>(x), static_cast<i32>(y));
    }
};

TEST_F(ProspectusTest, TheAnswerLinesInTheOtherOrderSolveIt)
{
    Open();
    EXPECT_TRUE(Prospectus().IsActive());
    EXPECT_TRUE(Enabled(3));
    EXPECT_FALSE(Enabled(1));
    // The second answer line comes first and both run backwards, so this order goes through the
    // free matching up to the solving script.
    for (const GridCell cell : {GridCell {20, 12}, GridCell {20, 1}, GridCell {10, 3}, GridCell {2, 3}}) {
        Mark(cell);
    }
    EXPECT_EQ(Prospectus().Count(), 4);
    EXPECT_FALSE(Prospectus().IsActive());
    EXPECT_EQ(game.Variable("solved"), 1);
    EXPECT_EQ(game.played, (Journal {"play p1", "play p2", "play p3", "play p4", "play right"}));
}

TEST_F(ProspectusTest, AWrongSetStaysUntilTheNextPointStartsANewFirstLine)
{
    Open();
    for (const GridCell cell : {GridCell {1, 1}, GridCell {2, 2}, GridCell {3, 3}, GridCell {4, 4}}) {
        Mark(cell);
    }
    EXPECT_EQ(Prospectus().Count(), 4);
    EXPECT_TRUE(Prospectus().IsActive());
    EXPECT_EQ(game.played.back(), "play wrong");
    // A fifth point drops the wrong four and becomes the first of a new set.
    Mark({7, 7});
    EXPECT_EQ(Prospectus().Count(), 1);
    EXPECT_EQ(Prospectus().Marked()[0], (GridCell {7, 7}));
    EXPECT_EQ(game.Variable("solved"), 0);
}

TEST_F(ProspectusTest, AClickOutsideTheGridPlacesNothingAndAPressDraggedOffItNeither)
{
    Open();
    Click(30, 30);
    EXPECT_EQ(Prospectus().Count(), 0);
    // The press is inside the grid, but the release at y 300 is below its last row at 263, so no
    // point is placed.
    Frame(100, 100, true);
    Frame(100, 300, true);
    Frame(100, 300, false);
    EXPECT_EQ(Prospectus().Count(), 0);
    Click(100, 100);
    EXPECT_EQ(Prospectus().Count(), 1);
}

TEST_F(ProspectusTest, AClickIsMarkedWhereItWasThoughThePointerLeftTheGridBeforeItsFrames)
{
    Open();
    f32 x = 0.0f;
    f32 y = 0.0f;
    ProspectusPuzzle::CellCentre({7, 7}, x, y);
    Frame(static_cast<i32>(x), static_cast<i32>(y), false);
    // Press and release both happened on the cell, while the pointer is at 400,400 when the frames
    // run, which is below the grid. The point must follow the recorded positions.
    LateFrame(input, *node, static_cast<i32>(x), static_cast<i32>(y), true, 400, 400);
    LateFrame(input, *node, static_cast<i32>(x), static_cast<i32>(y), false, 400, 400);
    ASSERT_EQ(Prospectus().Count(), 1);
    EXPECT_EQ(Prospectus().Marked()[0], (GridCell {7, 7}));
    EXPECT_EQ(game.played, (Journal {"play p1"}));
}

TEST_F(ProspectusTest, WithAClueMissingOrNoAnswerTheGridDoesNotReact)
{
    struct Case {
        const char* name;
        const char* clue;
        std::string content;
    };
    const Case cases[] = {
        {"FixedClue", "take_naplo", kContent},
        {"ContentClue", "look_stamp", kContent},
        {"NoAnswer", "", "<content/>"},
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        for (const char* clue : {"take_naplo", "look_stamp"}) {
            game.DeclareVariable(clue, std::string(clue) == entry.clue ? 0 : 1);
        }
        // Without this the "NoAnswer" case would keep the answer of the case before it, since its
        // content has no entry to replace it.
        g_levelContent.Clear();
        ParseContent(entry.content);
        Open();
        EXPECT_FALSE(Prospectus().IsActive());
        EXPECT_TRUE(Enabled(1));
        EXPECT_FALSE(Enabled(3));
        Mark({5, 5});
        EXPECT_EQ(Prospectus().Count(), 0);
    }
}

TEST_F(ProspectusTest, ASolvedProspectusShowsTheAnswerAndTakesNoPoints)
{
    // Set before opening, because the solved state has to be there when the puzzle is entered.
    game.DeclareVariable("prospektus_ready", 1);
    Open();
    EXPECT_FALSE(Prospectus().IsActive());
    EXPECT_EQ(Prospectus().Count(), 4);
    EXPECT_EQ(Prospectus().Marked(), g_levelContent.Prospectus().answer);
    // Were the grid active, a fifth point would start a new set; here the shown answer has to
    // stay.
    Mark({5, 5});
    EXPECT_EQ(Prospectus().Marked(), g_levelContent.Prospectus().answer);
    Prospectus().OnCommand(1, 0);
    EXPECT_EQ(Prospectus().PageShown(), ProspectusPuzzle::kCover);
    EXPECT_TRUE(Enabled(2));
    // Open emptied the journal, so this one sound belongs to the turn back to the cover.
    EXPECT_EQ(game.played, (Journal {"play page"}));
}

}  // namespace
