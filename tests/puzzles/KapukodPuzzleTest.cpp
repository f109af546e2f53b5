/*
 * Drives the "kapukod" node through command ids, page clicks and a manual clock. The fixture puts
 * the variables and the door code in place first; EnterKeypad then loads and enters the node, Type
 * sends digit commands, and After moves time on and updates the node. Results are read back from
 * the visible controls, the recorded sounds and the variable "door". The door code lives in the
 * global level content, so a test that changes it does so before making a new node.
 */
#include "game/LevelContent.h"
#include "gui/GuiControl.h"
#include "gui/GuiScreen.h"
#include "tests/puzzles/PuzzleFixture.h"

#include <algorithm>
#include <string>

namespace {

using namespace puzzle_test;

// The keypad's page: digit buttons 10 to 19, another keypad button 50, displays 100 to 105, the
// idle lamp 200 and the result lamps 201 to 204. Hotspot 1 is the reserved id; hotspot 5 has an
// action. The node's functions record the result in the variable "door".
std::string KeypadNode()
{
    // Digit d sits at x = 40 * d, y = 500 and is 30 wide, so digit 3 covers 120 to 150.
    // IsPlayableThroughItsPageAndHotspots computes its click points from this layout, so change
    // both together.
    std::string screen = R"(<screen size="800,600" transparent="true">)";
    for (int digit = 0; digit < 10; ++digit) {
        screen += "<button id=\"" + std::to_string(10 + digit) + "\" pos=\"" + std::to_string(40 * digit) +
                  ",500\" size=\"30,30\"/>";
    }
    screen += R"(<button id="50" pos="500,500" size="30,30"/>)";
    // The position comes from the id: 103 goes to (120,100) and 203 to (120,200), so displays and
    // lamps form two rows without overlap.
    for (int id : {100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204}) {
        screen += "<static id=\"" + std::to_string(id) + "\" pos=\"" + std::to_string((id % 100) * 40) + "," +
                  std::to_string(id / 100 * 100) + "\" size=\"30,30\"/>";
    }
    screen += "</screen>";
    // The two functions write 1 and 2, which leaves 0 to mean that no code has been judged yet.
    return R"(<functions><function name="code_ok"><cmd name="set_var" var="door" val="1"/></function>)"
           R"(<function name="code_fail"><cmd name="set_var" var="door" val="2"/></function></functions>)"
           R"(<hotspots><hotspot id="1" min="700,0" max="709,9"/><hotspot id="5" min="720,0" max="729,9"/></hotspots>)"
           R"(<actions><action id="5"><cmd name="set_var" var="touched" val="1"/></action></actions>)"
           "<layers>" + screen + "</layers>";
}

class KapukodTest : public PuzzleTest {
protected:
    KapukodTest()
    {
        // Three uses is the lowest count at which the digit buttons show, so tests start with
        // clickable digits unless they declare a lower value.
        game.DeclareVariable("use_kapucsengo", 3);
        game.DeclareVariable("door", 0);
        game.DeclareVariable("touched", 0);
        SetCode("314159");
    }
    // The level content is global and would otherwise carry this door code into the next test.
    ~KapukodTest() override { g_levelContent.Clear(); }

    // The code is pasted into an XML attribute without escaping, so it must hold no quotes or
    // markup characters.
    static void SetCode(const std::string& code)
    {
        TiXmlDocument document;
        document.Parse(("<content><keypad code=\"" + code + "\"/></content>").c_str());
        g_levelContent.Parse(document.RootElement());
    }

    // Loads a node only when there is none. A test that wants a fresh keypad resets node first;
    // otherwise the same node is simply entered again. A failed ASSERT leaves this helper but not
    // the calling test.
    void EnterKeypad()
    {
        if (node == nullptr) {
            ASSERT_TRUE(LoadPuzzle("kapukod", KeypadNode()));
        }
        ASSERT_NE(node->Page(), nullptr);
        node->Enter();
        // Drops sounds recorded up to here, so tests compare only what their own input plays.
        game.played.clear();
    }

    // '3' becomes command 13. The second argument 0 marks a click; other values are ignored, as
    // OtherIdsBeepExceptTheReservedOneAndOnlyClicksCount shows.
    void Type(const std::string& digits)
    {
        for (const char digit : digits) {
            node->OnCommand(10 + (digit - '0'), 0);
        }
    }

    // Advances the clock and runs one update.
    void After(const double seconds)
    {
        clock.Advance(seconds);
        node->Update();
    }

    // A control that does not exist counts as hidden. The page itself must exist, so neither this
    // nor Lit can be used on a node without one.
    bool Visible(const i32 id) const
    {
        const GuiControl* const control = node->Page()->ControlById(id);
        return control != nullptr && control->IsVisible();
    }

    // The visible ones of the displays and lamps, as "100 101 200".
    std::string Lit() const
    {
        std::string lit;
        for (int id : {100, 101, 102, 103, 104, 105, 200, 201, 202, 203, 204}) {
            if (Visible(id)) {
                lit += lit.empty() ? "" : " ";
                lit += std::to_string(id);
            }
        }
        return lit;
    }
};

TEST_F(KapukodTest, EnterShowsTheDigitButtonsOnceTheBellWasUsedThreeTimes)
{
    for (const i32 uses : {0, 2, 3, 7}) {
        // Values 2 and 3 lie on either side of the threshold. Resetting the node each round forces
        // a new load, and clearing opened leaves just the last load's sounds for the check after
        // the loop.
        game.DeclareVariable("use_kapucsengo", uses);
        game.opened.clear();
        node.reset();
        EnterKeypad();
        for (const i32 id : {10, 15, 19, 50}) {
            EXPECT_EQ(Visible(id), uses >= 3) << "button " << id << " with " << uses << " uses";
        }
        EXPECT_EQ(Lit(), "200");
    }
    EXPECT_EQ(game.opened, (Journal{"bad_code.mp3", "enter.mp3", "other_beep.mp3", "keypad_0.mp3", "keypad_1.mp3",
                                    "keypad_2.mp3", "keypad_3.mp3", "keypad_4.mp3", "keypad_5.mp3", "keypad_6.mp3",
                                    "keypad_7.mp3", "keypad_8.mp3", "keypad_9.mp3"}));
    EXPECT_TRUE(game.WasCalled("OnNodeEntered(gate)")) << "the stand node's enter ran";
}

TEST_F(KapukodTest, EachDigitSoundsItsKeyAndFillsTheNextDisplay)
{
    EnterKeypad();
    Type("31");
    EXPECT_EQ(Lit(), "100 101");
    Type("41");
    EXPECT_EQ(game.played, (Journal{"play keypad_3", "play keypad_1", "play keypad_4", "play keypad_1"}));
    EXPECT_EQ(Lit(), "100 101 102 103");
    // Five seconds is longer than a wrong code's whole blinking, so a timeout of similar length on
    // partial input would show up here.
    After(5.0);
    EXPECT_EQ(Lit(), "100 101 102 103") << "digits wait for the rest of the code";
    EXPECT_EQ(game.Variable("door"), 0);
}

TEST_F(KapukodTest, TheFirstFourDigitsAndTheDoorCodeChooseTheLamp)
{
    struct Case {
        const char* digits;
        i32 lamp;
        i32 door;
        const char* sound;
    };
    // 666612 and 999900 show that the first four digits pick lamps 201 and 202 whatever follows.
    // 966699 mixes both digits and 314158 misses the door code by one, so both get 204.
    const Case cases[] = {
        {"666612", 201, 2, "play bad_code"}, {"666666", 201, 2, "play bad_code"}, {"999900", 202, 2, "play bad_code"},
        {"966699", 204, 2, "play bad_code"}, {"314158", 204, 2, "play bad_code"}, {"314159", 203, 1, "play enter"},
    };
    for (const Case& c : cases) {
        node.reset();
        game.DeclareVariable("door", 0);
        EnterKeypad();
        Type(c.digits);
        // Checked before the clock moves: the sixth digit runs the result function at once, while
        // the lamp and its sound wait half a second.
        EXPECT_EQ(game.Variable("door"), c.door) << c.digits;
        game.played.clear();
        After(0.5);
        EXPECT_EQ(game.played, (Journal{c.sound})) << c.digits;
        EXPECT_EQ(Lit(), std::to_string(c.lamp)) << c.digits;
    }
}

TEST_F(KapukodTest, AWrongCodeBlinksItsLampThenTakesDigitsAgain)
{
    EnterKeypad();
    Type("123456");
    game.played.clear();
    struct Step {
        double advance;
        const char* lit;
    };
    // Seconds after the sixth digit: 0.4, 0.5, 0.9, 1.0, 1.6, 2.0, 2.9, 3.4, 3.5.
    const Step steps[] = {
        {0.4, "100 101 102 103 104 105"}, {0.1, "204"}, {0.4, "204"}, {0.1, ""}, {0.6, "204"},
        {0.4, ""}, {0.9, "204"}, {0.5, ""}, {0.1, "200"},
    };
    for (const Step& step : steps) {
        After(step.advance);
        EXPECT_EQ(Lit(), step.lit) << "after " << step.advance;
    }
    EXPECT_EQ(game.played, (Journal{"play bad_code"})) << "the result sound plays once";

    Type("3");
    EXPECT_EQ(Lit(), "100");
    EXPECT_EQ(game.played.back(), "play keypad_3");
}

TEST_F(KapukodTest, ClicksWhileAResultShowsAreIgnoredAndSilent)
{
    EnterKeypad();
    Type("123456");
    game.played.clear();
    After(1.0);
    game.played.clear();
    // This is the correct code, so door staying 2 proves that the input was dropped and not just
    // left unsounded.
    Type("314159");
    node->OnCommand(50, 0);
    EXPECT_TRUE(game.played.empty());
    EXPECT_EQ(game.Variable("door"), 2);
    // 1.0 + 2.5 reaches 3.5 seconds, when the keypad takes digits again. Five digits are typed
    // next because a sixth would trigger a verdict.
    After(2.5);
    EXPECT_EQ(Lit(), "200");
    Type("31415");
    EXPECT_EQ(Lit(), "100 101 102 103 104") << "the ignored digits were not counted";
}

TEST_F(KapukodTest, TheDoorCodeKeepsItsLampBlinkingUntilTheNodeIsEnteredAgain)
{
    EnterKeypad();
    Type("314159");
    After(0.5);
    EXPECT_EQ(Lit(), "203");
    After(9.5);  // 10 s: the 20th half second
    EXPECT_EQ(Lit(), "");
    After(0.5);
    EXPECT_EQ(Lit(), "203");
    game.played.clear();
    Type("1");
    EXPECT_TRUE(game.played.empty());

    // Unload and Enter on the same node end the blinking and empty the displays; no new load is
    // needed.
    node->Unload();
    node->Enter();
    EXPECT_EQ(Lit(), "200");
    Type("1");
    EXPECT_EQ(Lit(), "100");
}

TEST_F(KapukodTest, OtherIdsBeepExceptTheReservedOneAndOnlyClicksCount)
{
    game.DeclareVariable("use_kapucsengo", 0);
    EnterKeypad();
    ASSERT_FALSE(Visible(13));
    // Ids 50 and 5 give the two beeps. Id 1 is silent, and the last two commands are not clicks.
    node->OnCommand(50, 0);
    node->OnCommand(1, 0);
    node->OnCommand(5, 0);
    node->OnCommand(13, 1);
    node->OnCommand(50, 2);
    EXPECT_EQ(game.played, (Journal{"play other_beep", "play other_beep"}));
    EXPECT_EQ(Lit(), "200");
}

TEST_F(KapukodTest, WithoutAUsableDoorCodeNoSequenceOpens)
{
    // 3141 is the start of the typed digits and 3141590 begins with all of them, so a comparison
    // by prefix in either direction would wrongly open the door.
    for (const char* code : {"", "3141", "3141590"}) {
        SetCode(code);
        node.reset();
        game.DeclareVariable("door", 0);
        EnterKeypad();
        Type("314159");
        After(0.5);
        EXPECT_EQ(game.Variable("door"), 2) << "code \"" << code << "\"";
        EXPECT_EQ(Lit(), "204") << "code \"" << code << "\"";
    }
}

TEST_F(KapukodTest, MissingSoundsLeaveTheRulesWorking)
{
    game.missingFx = {{"keypad_1", true}, {"bad_code", true}};
    EnterKeypad();
    // The three 1s and the verdict have no sound, so only the 2s are recorded, yet all six digits
    // count and the lamp still lights.
    Type("121212");
    After(0.5);
    EXPECT_EQ(game.played, (Journal{"play keypad_2", "play keypad_2", "play keypad_2"}));
    EXPECT_EQ(Lit(), "204");
}

TEST_F(KapukodTest, IsPlayableThroughItsPageAndHotspots)
{
    EnterKeypad();
    for (const i32 digit : {3, 1, 4, 1, 5, 9}) {
        // Digit 3 is clicked at (130,510), inside its 120 to 150 by 500 to 530 square.
        Click(40 * digit + 10, 510);
    }
    EXPECT_EQ(game.Variable("door"), 1);
    EXPECT_EQ(game.played, (Journal{"play keypad_3", "play keypad_1", "play keypad_4", "play keypad_1",
                                    "play keypad_5", "play keypad_9"}));
    // The solved keypad ignores clicks, so it must be left and entered again before the hotspots
    // can respond.
    node->Unload();
    node->Enter();
    game.played.clear();
    Click(725, 5);
    EXPECT_EQ(game.Variable("touched"), 1) << "the hotspot's action ran";
    Click(705, 5);
    EXPECT_EQ(game.played, (Journal{"play other_beep"})) << "the reserved hotspot is silent";
}

TEST_F(KapukodTest, AKeypadWithoutAPageStillJudgesTheCode)
{
    // Loaded directly because EnterKeypad insists on a page. The two updates then pass the lamp's
    // start and several blinks with no controls to show.
    ASSERT_TRUE(LoadPuzzle("kapukod", R"(<functions><function name="code_ok"><cmd name="set_var" var="door" val="1"/></function></functions>)"));
    EXPECT_EQ(node->Page(), nullptr);
    node->Enter();
    Type("314159");
    After(0.5);
    After(4.0);
    EXPECT_EQ(game.Variable("door"), 1);
    node->Unload();
}

}  // namespace
