/*
 * Plays a piano of eight keys by sending button commands to the puzzle node and reading which
 * pressed pictures are visible. Time passes only when a test advances the clock and runs an
 * update, so the half second for which a key stays down can be checked to the hundredth. The
 * variable "ready" counts runs of "puzzle_ready", which playing must not cause. Level content is
 * global, so the fixture clears it before parsing and again when a test ends.
 */
#include "game/LevelContent.h"
#include "gui/GuiControl.h"
#include "gui/GuiScreen.h"
#include "puzzles/PianoPuzzle.h"
#include "tests/puzzles/PuzzleFixture.h"

#include <string>

namespace {

using namespace puzzle_test;

// Key buttons 101 to 108 and pressed pictures 111 to 118; "puzzle_ready" counts in "ready".
std::string PianoNode()
{
    std::string screen = R"(<screen size="800,600" transparent="true">)";
    // Button and picture of a key share one place, 60 pixels further right per key: key 2 is
    // button 103 and picture 113 at x 220.
    for (int key = 0; key < 8; ++key) {
        const std::string x = std::to_string(100 + 60 * key);
        screen += "<button id=\"" + std::to_string(101 + key) + "\" pos=\"" + x + ",400\" size=\"50,150\"/>";
        screen += "<static id=\"" + std::to_string(111 + key) + "\" pos=\"" + x + ",400\" size=\"50,150\"/>";
    }
    return "<layers>" + screen + "</screen></layers>" +
           R"(<functions><function name="puzzle_ready"><cmd name="inc_var" var="ready"/></function></functions>)";
}

class PianoTest : public PuzzleTest {
protected:
    PianoTest()
    {
        game.DeclareVariable("ready", 0);
    }
    ~PianoTest() override { g_levelContent.Clear(); }

    static void SetContent(const std::string& element)
    {
        g_levelContent.Clear();
        TiXmlDocument document;
        document.Parse(("<content>" + element + "</content>").c_str());
        g_levelContent.Parse(document.RootElement());
    }

    PianoPuzzle& Enter()
    {
        // The node is loaded once and entered again on later calls, so a test can check what a
        // second entry resets. EXPECT is used because ASSERT cannot return from a function with a
        // result.
        if (node == nullptr) {
            EXPECT_TRUE(LoadPuzzle("piano", PianoNode()));
        }
        node->Enter();
        return static_cast<PianoPuzzle&>(*node);
    }

    // Advances the clock, runs one update, then clicks the key (0 to 7).
    void PlayAfter(const double seconds, const int key)
    {
        After(seconds);
        // The update has already run, so a key whose time is up is released before this click
        // arrives.
        node->OnCommand(101 + key, 0);
    }

    void After(const double seconds)
    {
        clock.Advance(seconds);
        node->Update();
    }

    // The visible pressed pictures, as "113 115".
    std::string Pressed() const
    {
        std::string shown;
        for (int id = 111; id <= 118; ++id) {
            const GuiControl* const control = node->Page()->ControlById(id);
            if (control != nullptr && control->IsVisible()) {
                shown += shown.empty() ? "" : " ";
                shown += std::to_string(id);
            }
        }
        return shown;
    }
};

TEST_F(PianoTest, AKeyShowsItselfPressedForHalfASecond)
{
    PianoPuzzle& piano = Enter();
    ASSERT_NE(node->Page(), nullptr);
    EXPECT_EQ(Pressed(), "");
    PlayAfter(0.0, 2);
    EXPECT_EQ(piano.PressedKey(), 2);
    EXPECT_EQ(Pressed(), "113");
    After(0.49);
    EXPECT_EQ(Pressed(), "113");
    // Together with the 0.49 this makes the full half second.
    After(0.01);
    EXPECT_EQ(Pressed(), "");
    EXPECT_EQ(piano.PressedKey(), -1);
    PlayAfter(0.0, 2);
    EXPECT_EQ(Pressed(), "113") << "the key plays again once its picture has gone";
}

TEST_F(PianoTest, ClicksWhileAKeyIsDownAndOtherEventsAreIgnored)
{
    PianoPuzzle& piano = Enter();
    PlayAfter(0.0, 0);
    PlayAfter(0.3, 4);
    PlayAfter(0.1, 0);
    EXPECT_EQ(Pressed(), "111");
    // Half a second after the first click the picture goes, so the ignored click on key 0 at 0.4 s
    // did not extend it.
    After(0.1);
    // Event code 1 is not a click, and ids 100 and 109 lie just outside the keys 101 to 108.
    node->OnCommand(105, 1);
    node->OnCommand(100, 0);
    node->OnCommand(109, 0);
    EXPECT_EQ(piano.PressedKey(), -1);
    PlayAfter(0.0, 4);
    EXPECT_EQ(Pressed(), "115") << "a click after the half second plays";
}

TEST_F(PianoTest, ThePianoChecksNoMelody)
{
    // Whatever the story needs from the playing is done by the node's own action lists; a piano
    // entry left in an older content file changes nothing.
    for (const char* content : {"", R"(<piano melody="C E G C2" gap="1.0"/>)"}) {
        SetContent(content);
        game.DeclareVariable("ready", 0);
        PianoPuzzle& piano = Enter();
        for (const int key : {0, 2, 4, 7, 0, 2, 4, 7}) {
            // 0.6 s is longer than a key stays down, so no click is lost to the key before it.
            PlayAfter(0.6, key);
            EXPECT_EQ(piano.PressedKey(), key) << content;
        }
        EXPECT_EQ(game.Variable("ready"), 0) << content;
        After(1.0);
    }
}

TEST_F(PianoTest, EnterStartsAfresh)
{
    PianoPuzzle& piano = Enter();
    PlayAfter(0.0, 0);
    // Unloading while key 0 is still down leaves a pressed state that the next entry must drop.
    node->Unload();
    Enter();
    EXPECT_EQ(Pressed(), "") << "pictures hidden again";
    EXPECT_EQ(piano.PressedKey(), -1);
}

}  // namespace
