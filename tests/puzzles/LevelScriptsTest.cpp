/*
 * Checks the television, intercom and ring scripts, the factory that picks one for a scene and
 * node, and the readers of their content. A script is handed to the fixture's node, receives
 * commands through OnProgram and answers with log entries, game variables and sounds. Sounds end
 * through PlayOut and timers run through Advance, so a test decides when each delayed step
 * happens. Content has to be in place before a script is built from it.
 */
#include "puzzles/IntercomScript.h"
#include "puzzles/Level00SceneScripts.h"
#include "puzzles/RingScript.h"
#include "puzzles/ScriptSound.h"
#include "puzzles/TvScript.h"
#include "tests/puzzles/ScriptFixture.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace script_test;
using Log = std::vector<std::string>;

bool Contains(const Log& log, const std::string& entry)
{
    return std::ranges::find(log, entry) != log.end();
}

// The log entries that start with the prefix, in order.
Log Only(const Log& log, const std::string& prefix)
{
    Log kept;
    std::ranges::copy_if(log, std::back_inserter(kept), [&prefix](const std::string& entry) {
        return entry.starts_with(prefix);
    });
    return kept;
}

// Order matters because whole logs are compared: the intercom hides layers 10 to 19 upwards and
// shows them again from 19 down to 10.
Log KeypadLayers(const bool on, const bool descending)
{
    Log layers;
    for (int i = 0; i < 10; ++i) {
        const int id = descending ? 19 - i : 10 + i;
        layers.push_back("layer " + std::to_string(id) + (on ? " on" : " off"));
    }
    return layers;
}

// These places differ from the intercom's built-in one, so the factory tests can tell content from
// defaults.
constexpr const char* kContent = R"(<content>
  <tv scene="scene_04" nodes="tv_left,tv_right"/>
  <ring scene="scene_04" node="ring" answer="1,12,2,11,3,10,4,9,5,8,6,7"/>
  <intercom scene="scene_04" node="bell"/>
</content>)";

TEST(LevelScriptNames, OnlyNamesInsideTheFolderAreSoundFiles)
{
    // Dots inside a name are fine; what is refused is a path part that is exactly "..". "a..b.mp3"
    // and "..mp3" therefore pass, while "talk\.." fails.
    for (const char* const name : {"reply.mp3", "talk\\reply.mp3", "a..b.mp3", "..mp3"}) {
        EXPECT_TRUE(IsNameInsideFolder(name)) << name;
    }
    // Both kinds of slash and a drive letter are covered, since each can lead out of the sound
    // folder.
    for (const char* const name : {"", "..\\..\\System\\x.mp3", "talk/../../x.mp3", "..", "\\x.mp3", "/x.mp3",
                                   "C:x.mp3", "talk\\.."}) {
        EXPECT_FALSE(IsNameInsideFolder(name)) << name;
    }
    EXPECT_FALSE(IsNameInsideFolder(nullptr));
}

class ScriptFactoryTest : public ScriptTest {};

TEST_F(ScriptFactoryTest, MakesTheScriptOfEachContentPlace)
{
    UseContent(kContent);
    struct Case {
        const char* scene;
        const char* node;  // null: the scene-level request
        bool recognised;
        const char* made;  // "plain", "tv", "ring", "intercom" or null
    };
    // "kapucsengo" is refused in scene_04 because the content names "bell" there, and "ring" is
    // refused in scene_13 because the content puts it in scene_04. Scene and node names match in
    // either case.
    const Case cases[] = {
        {"scene_04", nullptr, true, "plain"},   {"SCENE_13", nullptr, true, "plain"},
        {"scene_05", nullptr, true, "plain"},   {"scene_11", nullptr, true, "plain"},
        {"scene_01", nullptr, false, nullptr},  {"scene_04", "TV_LEFT", true, "tv"},
        {"scene_04", "tv_right", true, "tv"},   {"scene_04", "ring", true, "ring"},
        {"scene_04", "bell", true, "intercom"}, {"scene_04", "kapucsengo", false, nullptr},
        {"scene_13", "ring", false, nullptr},   {"scene_04", "star", false, nullptr},
    };
    for (const Case& c : cases) {
        SceneScript* script = reinterpret_cast<SceneScript*>(1);
        const bool recognised = CreateLevel00SceneScript(c.scene, c.node, &script, c.node != nullptr);
        // Takes ownership at once, so each row's script is deleted at the end of its round. The
        // factory must write null when it refuses, or the starting value 1 would be deleted here.
        const std::unique_ptr<SceneScript> owned(script);
        const std::string what = std::string(c.scene) + "/" + (c.node != nullptr ? c.node : "-");
        EXPECT_EQ(recognised, c.recognised) << what;
        // Stays null when no script was made; EXPECT_STREQ then matches it with a null in the
        // table.
        const char* made = nullptr;
        if (dynamic_cast<PlainSceneScript*>(script) != nullptr) {
            made = "plain";
        } else if (dynamic_cast<TvScript*>(script) != nullptr) {
            made = "tv";
        } else if (dynamic_cast<RingScript*>(script) != nullptr) {
            made = "ring";
        } else if (dynamic_cast<IntercomScript*>(script) != nullptr) {
            made = "intercom";
        }
        EXPECT_STREQ(made, c.made) << what;
    }
}

TEST_F(ScriptFactoryTest, WithoutContentOnlyTheIntercomKeepsItsPlace)
{
    UseContent("<content/>");
    SceneScript* script = nullptr;
    // The intercom falls back to a fixed scene and node when the content has no entry for it. The
    // television has no such fallback, while plain scene scripts need no content.
    EXPECT_TRUE(CreateLevel00SceneScript("scene_11", "Kapucsengo", &script, true));
    EXPECT_NE(dynamic_cast<IntercomScript*>(script), nullptr);
    delete script;
    EXPECT_FALSE(CreateLevel00SceneScript("scene_13", "tv", &script, true));
    EXPECT_EQ(script, nullptr);
    EXPECT_TRUE(CreateLevel00SceneScript("scene_13", nullptr, &script, false));
    delete script;
}

class TvScriptTest : public ScriptTest {
protected:
    // The speech files are written first, because a missing file makes the script show the picture
    // without a sound, as AMissingSoundStillRunsThePictureAndNothingEnds checks.
    TvScriptTest()
    {
        WriteSpeech("tv.mp3");
        WriteSpeech("tv2.mp3");
        tv = static_cast<TvScript*>(Adopt(new TvScript()));
        game.DeclareVariable("called_tv_turned_off", 0);
    }

    // The node owns the script, so this pointer is dead once a test calls
    // node.AdoptScript(nullptr).
    TvScript* tv = nullptr;
};

TEST_F(TvScriptTest, TheSetPlaysWhileItsSoundPlaysAndTurnsOffAfterIt)
{
    tv->OnProgram("tv_on");
    EXPECT_EQ(TakeLog(), (Log{"layer TV on", "layer TV_mask on", "play TV"}));
    EXPECT_TRUE(game.WasCalled("PauseMusic()"));
    // One of the 50 speech slots is in use while the set plays; the count returns to 50 when the
    // sound ends.
    EXPECT_EQ(FreeSpeechSlots(), 49);
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 0);
    PlayOut();
    EXPECT_EQ(TakeLog(), (Log{"stop TV", "layer TV off", "layer TV_mask off"}));
    EXPECT_TRUE(game.WasCalled("ResumeMusic()"));
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 1);
    EXPECT_EQ(FreeSpeechSlots(), 50);
}

TEST_F(TvScriptTest, TurningOffStopsTheSoundAndEndsLikeAFinishedOne)
{
    tv->OnProgram("TV2_ON");
    // Discards the entries of turning on, so the comparison below sees only the shutdown.
    TakeLog();
    tv->OnProgram("tv_off");
    g_soundManager->PollCompletions();
    EXPECT_EQ(TakeLog(), (Log{"stop TV", "layer TV off", "layer TV_mask off"}));
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 1);
    EXPECT_EQ(FreeSpeechSlots(), 50);
}

TEST_F(TvScriptTest, OffWithoutSoundAndOtherCommandsDoNothing)
{
    tv->OnProgram("tv_off");
    tv->OnProgram("radio_on");
    PlayOut();
    EXPECT_TRUE(TakeLog().empty());
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 0);
}

TEST_F(TvScriptTest, AMissingSoundStillRunsThePictureAndNothingEnds)
{
    // Removes the file that the constructor wrote. Without a sound there is no end to report, so
    // the layers stay on and the variable stays 0.
    std::filesystem::remove(ProgramFolder() / "Data" / "level_00" / "scene_04" / "tv.mp3");
    tv->OnProgram("tv_on");
    EXPECT_EQ(TakeLog(), (Log{"layer TV on", "layer TV_mask on", "play TV"}));
    PlayOut();
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 0);
}

TEST_F(TvScriptTest, ASecondStartReplacesTheFirstSound)
{
    tv->OnProgram("tv_on");
    tv->OnProgram("tv2_on");
    // 49 and not 48: the first sound is released before the second takes its slot. The single
    // "stop TV" below shows that the replaced sound does not report an end of its own.
    EXPECT_EQ(FreeSpeechSlots(), 49);
    PlayOut();
    EXPECT_EQ(Only(TakeLog(), "stop"), (Log{"stop TV"}));
    EXPECT_EQ(FreeSpeechSlots(), 50);
}

TEST_F(TvScriptTest, DeletingTheScriptReleasesItsSound)
{
    tv->OnProgram("tv_on");
    // Deletes the script while its sound is running. The slot must come back at once, and the end
    // must not reach the deleted script.
    node.AdoptScript(nullptr);
    EXPECT_EQ(FreeSpeechSlots(), 50);
    PlayOut();
    EXPECT_EQ(game.Variable("called_tv_turned_off"), 0);
}

class IntercomScriptTest : public ScriptTest {
protected:
    IntercomScriptTest()
    {
        WriteSpeech("reply.mp3");
        intercom = static_cast<IntercomScript*>(Adopt(new IntercomScript()));
    }

    IntercomScript* intercom = nullptr;
};

TEST_F(IntercomScriptTest, TheReplyHidesTheDigitsUntilItEnds)
{
    intercom->OnProgram("reply.mp3");
    // The expected log is built in the order the script works: the digit layers first, then
    // hotspot 1.
    Log hidden = KeypadLayers(false, false);
    hidden.push_back("hotspots off 1-1");
    EXPECT_EQ(TakeLog(), hidden);
    EXPECT_EQ(FreeSpeechSlots(), 49);
    PlayOut();
    Log shown = KeypadLayers(true, true);
    shown.push_back("hotspots on 1-1");
    EXPECT_EQ(TakeLog(), shown);
    EXPECT_EQ(FreeSpeechSlots(), 50);
}

TEST_F(IntercomScriptTest, AMissingOrOutsideFileHidesTheDigitsForGood)
{
    // This file really exists one folder up, so the second command is refused for its name and not
    // because nothing is there.
    WriteSpeech("../secret.mp3");
    for (const char* const cmd : {"missing.mp3", "..\\secret.mp3", ""}) {
        intercom->OnProgram(cmd);
        EXPECT_EQ(Only(TakeLog(), "hotspots"), (Log{"hotspots off 1-1"})) << cmd;
        // The digits return only when a reply ends. No reply started, so nothing brings them back.
        PlayOut();
        EXPECT_TRUE(TakeLog().empty()) << cmd;
    }
    EXPECT_EQ(FreeSpeechSlots(), 50);
}

TEST_F(IntercomScriptTest, DeletingTheScriptReleasesTheReply)
{
    intercom->OnProgram("reply.mp3");
    node.AdoptScript(nullptr);
    // Drops the entries from hiding the digits, so the last check shows that a deleted script does
    // not bring them back.
    TakeLog();
    EXPECT_EQ(FreeSpeechSlots(), 50);
    PlayOut();
    EXPECT_TRUE(TakeLog().empty());
}

class RingScriptTest : public ScriptTest {
protected:
    // Must match the ring answer in kContent, from which the script under test is built.
    static constexpr int kAnswer[kRingPositions] = {1, 12, 2, 11, 3, 10, 4, 9, 5, 8, 6, 7};

    RingScriptTest()
    {
        UseContent(kContent);
        RingContent content;
        // EXPECT is used because the ASSERT macros return from the function, which a constructor
        // does not allow.
        EXPECT_TRUE(ReadRingContent(content));
        ring = static_cast<RingScript*>(Adopt(new RingScript(content)));
        for (const char* const name : {"ring_puzzle_click", "called_ready", "called_bad_code"}) {
            game.DeclareVariable(name, 0);
        }
    }

    void Click(const int position) { ring->OnProgram(("inc_puzzle_click_" + std::to_string(position)).c_str()); }

    // The moon layer shown last.
    std::string Moon()
    {
        const Log moons = Only(node.log, "layer moon-");
        // Searches from the end for the latest layer switched on. "layer moon-2 on" has 15
        // characters, so taking 15 - 9 = 6 of them from position 6 gives "moon-2".
        for (auto entry = moons.rbegin(); entry != moons.rend(); ++entry) {
            if (entry->ends_with(" on")) {
                return entry->substr(6, entry->size() - 9);
            }
        }
        return "";
    }

    RingScript* ring = nullptr;
};

TEST_F(RingScriptTest, EachClickMovesTheMoonOnAndCounts)
{
    Click(5);
    EXPECT_EQ(Moon(), "moon-2");
    EXPECT_EQ(game.Variable("ring_puzzle_click"), 1);
    // Each click hides all twelve moon layers before showing one, hence 13 entries for a single
    // click.
    EXPECT_EQ(Only(node.log, "layer moon-").size(), 13u) << "twelve hidden, one shown";
    EXPECT_TRUE(game.WasCalled("OpenFxSound(gyuru_csillag.mp3)"));
    // The moon follows the number of clicks, not the position clicked: it starts at 1, so eleven
    // clicks bring it to 12. A twelfth would end the sequence.
    for (int click = 2; click <= 11; ++click) {
        Click(click);
    }
    EXPECT_EQ(Moon(), "moon-12");
    EXPECT_EQ(game.Variable("ring_puzzle_click"), 11);
}

TEST_F(RingScriptTest, TheRightTwelveClicksSolveAndTheMoonRunsBackSlowly)
{
    for (const int position : kAnswer) {
        Click(position);
    }
    EXPECT_EQ(game.Variable("called_ready"), 1);
    EXPECT_EQ(game.Variable("called_bad_code"), 0);
    EXPECT_TRUE(ring->IsSolved());
    // The verdict resets the count straight away, although the run-back still has all twelve steps
    // to go.
    EXPECT_EQ(game.Variable("ring_puzzle_click"), 0);
    EXPECT_TRUE(Contains(node.log, "layer 100 off") && Contains(node.log, "layer 104 off"));
    EXPECT_EQ(Moon(), "moon-1");
    EXPECT_EQ(ring->StepsLeft(), 12);
    Click(3);
    EXPECT_EQ(game.Variable("ring_puzzle_click"), 0) << "clicks during the run-back are ignored";
    // The first step falls after 6.4 seconds and no later than 6.5. It goes from moon-1 back round
    // to moon-12, so the twelfth step ends on moon-1 again.
    Advance(6.4);
    EXPECT_EQ(ring->StepsLeft(), 12);
    Advance(0.1);
    EXPECT_EQ(Moon(), "moon-12");
    EXPECT_EQ(ring->StepsLeft(), 11);
    for (int step = 0; step < 11; ++step) {
        Advance(6.47);
    }
    EXPECT_EQ(ring->StepsLeft(), 0);
    EXPECT_EQ(Moon(), "moon-1");
    EXPECT_FALSE(Contains(node.log, "layer 100 on")) << "a solved ring keeps its controls hidden";
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(RingScriptTest, AWrongSequenceRunsBackQuicklyAndTakesANewOne)
{
    // The first click agrees with the answer and the others do not, and the verdict still comes
    // only after all twelve.
    for (int click = 0; click < kRingPositions; ++click) {
        Click(1);
    }
    EXPECT_EQ(game.Variable("called_bad_code"), 1);
    EXPECT_TRUE(game.WasCalled("OpenFxSound(gyuru_hold_vissza.mp3)"));
    EXPECT_FALSE(ring->IsSolved());
    for (int step = 0; step < 12; ++step) {
        // A wrong sequence takes one step per sixteenth of a second, 0.75 seconds in all. The
        // fraction is exact in binary, so the repeated advances add up without rounding.
        Advance(0.0625);
    }
    EXPECT_EQ(ring->StepsLeft(), 0);
    EXPECT_EQ(Moon(), "moon-1");
    EXPECT_TRUE(Contains(node.log, "layer 100 on") && Contains(node.log, "layer 104 on"));
    // Clears the old entries and enters the right answer, which can only succeed if the twelve
    // wrong positions were dropped.
    node.log.clear();
    for (const int position : kAnswer) {
        Click(position);
    }
    EXPECT_EQ(game.Variable("called_ready"), 1) << "the earlier wrong clicks are forgotten";
}

TEST_F(RingScriptTest, ResetDuringTheRunBackEndsItAtOnce)
{
    for (int click = 0; click < kRingPositions; ++click) {
        Click(2);
    }
    Advance(0.0625);
    EXPECT_EQ(ring->StepsLeft(), 11);
    ring->OnProgram("reset_puzzle");
    EXPECT_EQ(ring->StepsLeft(), 0);
    EXPECT_EQ(Moon(), "moon-1");
    EXPECT_TRUE(Contains(node.log, "layer 100 on"));
    // Had the reset left a step pending, it would fire during this second and disturb the finished
    // state.
    Advance(1.0);
    EXPECT_EQ(ring->StepsLeft(), 0);
    Click(4);
    EXPECT_EQ(game.Variable("ring_puzzle_click"), 1) << "the ring takes clicks again";
}

TEST_F(RingScriptTest, AClickCountOutsideTheTableStartsANewSequence)
{
    // Valid counts run from 0 to 11. 12 is the first value past the end, and like 40 and -3 it has
    // to be treated as zero, so the click brings it to 1.
    for (const int stored : {12, 40, -3}) {
        game.SetVariable("ring_puzzle_click", stored);
        Click(7);
        EXPECT_EQ(game.Variable("ring_puzzle_click"), 1) << stored;
    }
}

TEST_F(RingScriptTest, DeletingTheScriptDropsItsPendingStep)
{
    for (int click = 0; click < kRingPositions; ++click) {
        Click(9);
    }
    // The run-back keeps one timer at a time. Deleting the script must cancel it, or the advance
    // below would call into freed memory.
    EXPECT_EQ(timers.PendingCount(), 1);
    node.AdoptScript(nullptr);
    EXPECT_EQ(timers.PendingCount(), 0);
    Advance(1.0);
}

TEST_F(RingScriptTest, WithoutAnAnswerNoSequenceSolves)
{
    // Three numbers are too few for an answer, but the entry is still read: the ring exists and
    // can be played, it just cannot be solved.
    UseContent(R"(<content><ring scene="scene_04" node="ring" answer="1,2,3"/></content>)");
    RingContent content;
    EXPECT_TRUE(ReadRingContent(content));
    EXPECT_FALSE(content.hasAnswer);
    // Replaces the script made by the constructor, so the member is pointed at the new one.
    ring = static_cast<RingScript*>(Adopt(new RingScript(content)));
    for (int click = 0; click < kRingPositions; ++click) {
        // Position 0 is used because these clicks would match an answer table filled with zeros,
        // which must not count as a solution.
        Click(0);
    }
    EXPECT_EQ(game.Variable("called_bad_code"), 1);
    EXPECT_FALSE(ring->IsSolved());
}

}  // namespace

namespace {

using namespace script_test;

class LevelContentEntryTest : public ScriptTest {};

TEST_F(LevelContentEntryTest, ScriptEntriesReadOnlyWhatTheyNeed)
{
    struct Case {
        const char* content;
        bool tv;
        bool ring;
        bool ringAnswer;
    };
    const std::string overlong(kNameFieldSize, 'n');
    // Kept in a named string because the table below stores only its c_str pointer.
    const std::string overlongTv = "<content><tv nodes=\"" + overlong + ",b\"/></content>";
    // The television needs exactly two usable names, so "a", "a,b,c" and ",b" all fail. The ring
    // needs a node; an answer with 13 numbers or a letter only clears hasAnswer. An empty scene
    // refuses either entry, while a missing scene falls back to a default.
    const Case cases[] = {
        {"<content/>", false, false, false},
        {R"(<content><tv nodes="a,b"/><ring node="r" answer="1,2,3,4,5,6,7,8,9,10,11,12"/></content>)", true, true, true},
        {R"(<content><tv nodes="a"/><ring node="" answer="1,2,3,4,5,6,7,8,9,10,11,12"/></content>)", false, false, false},
        {R"(<content><tv nodes="a,b,c"/><ring node="r" answer="1,2,3,4,5,6,7,8,9,10,11,12,13"/></content>)", false, true, false},
        {R"(<content><tv nodes=",b"/><ring node="r" answer="1,2,3,4,5,6,7,8,9,10,11,x"/></content>)", false, true, false},
        {R"(<content><tv scene="" nodes="a,b"/><ring scene="" node="r"/></content>)", false, false, false},
        {overlongTv.c_str(), false, false, false},
    };
    for (const Case& c : cases) {
        UseContent(c.content);
        // New objects for each row, so a field filled by an earlier row cannot satisfy a later
        // check.
        TvContent tv;
        RingContent ring;
        EXPECT_EQ(ReadTvContent(tv, false), c.tv) << c.content;
        EXPECT_EQ(ReadRingContent(ring, false), c.ring) << c.content;
        EXPECT_EQ(ring.hasAnswer, c.ringAnswer) << c.content;
        if (c.tv) {
            EXPECT_STREQ(tv.nodes[1].node, "b");
            EXPECT_STREQ(tv.nodes[1].scene, "scene_13") << "the scene of the original layout";
        } else {
            // A refused entry must not leave a first name behind, even when that name was fine, as
            // in "a,b,c".
            EXPECT_STREQ(tv.nodes[0].node, "") << c.content;
        }
    }
}

TEST_F(LevelContentEntryTest, IntegerListsAreStrict)
{
    i32 values[3] = {};
    EXPECT_EQ(ParseIntegerList("1,-2,30", values, 3), 3);
    EXPECT_EQ(values[1], -2);
    // The list covers empty parts, a space, too many values for the array, a number beyond 32
    // bits, a plus sign and a wrong separator. A minus sign is accepted.
    for (const char* const text : {"", "1,", ",1", "1,,2", "1 ,2", "1,2,3,4", "99999999999", "+1", "1;2"}) {
        EXPECT_EQ(ParseIntegerList(text, values, 3), -1) << text;
    }
    EXPECT_EQ(ParseIntegerList(nullptr, values, 3), -1);
}

TEST_F(LevelContentEntryTest, TheLevelContentKeepsEveryEntryUntilCleared)
{
    UseContent(R"(<content><keypad code="123456"/><star slots="1"/></content>)");
    ASSERT_NE(g_levelContent.Element("star"), nullptr);
    EXPECT_STREQ(g_levelContent.Element("star")->Attribute("slots"), "1");
    // An absent entry, a null name and cleared content all give null, so callers need just one
    // check.
    EXPECT_EQ(g_levelContent.Element("ring"), nullptr);
    EXPECT_EQ(g_levelContent.Element(nullptr), nullptr);
    g_levelContent.Clear();
    EXPECT_EQ(g_levelContent.Element("star"), nullptr);
}

}  // namespace
