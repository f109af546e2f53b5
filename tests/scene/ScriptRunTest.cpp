/*
 * Runs statements on a node and checks what they reach. The fake game, the fake scene and the
 * recording node each write their calls down as text, so a test compares lists of strings. A table
 * covers the plain statements; single tests cover blocks, random draws, items and a stream that
 * plays through an offline sound device. The notebook, the sound manager and the file system are
 * globals that the tests needing them point at local objects, and they are cleared again before
 * those objects are destroyed.
 */
#include "scene/SceneNode.h"

#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"
#include "game/Notebook.h"
#include "platform/FileSystem.h"
#include "scene/ScriptActionRun.h"
#include "tests/audio/sound/OfflineMix.h"
#include "tests/scene/ScriptFixture.h"
#include "tests/support/ScratchFolder.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

// What one statement reaches: the game, the scene and the node.
struct StatementCase {
    // May hold more than one statement; several rows pair a given attribute with its default.
    const char* statement;
    // The three lists are compared in full and in order, so an empty one demands that its target
    // is not called.
    Calls game;
    Calls scene;
    Calls node;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const StatementCase& testCase, std::ostream* os)
{
    *os << "statement=" << (testCase.statement != nullptr ? testCase.statement : "null");
}

// ScriptFixture is already a testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class StatementTest : public ScriptFixture, public testing::WithParamInterface<StatementCase> {};

TEST_P(StatementTest, ReachesItsTarget)
{
    // The rows count on the value 4: inc_var stores 5, dec_var stores 3, and a frame named "count"
    // becomes frame 4.
    game.DeclareVariable("count", 4);
    Notebook notebook;
    // The reg_note row needs a current notebook. It is local to this test, so the global is
    // cleared as soon as the statement has run.
    g_notebook = &notebook;
    Run(GetParam().statement);
    g_notebook = nullptr;
    EXPECT_EQ(game.Calls(), GetParam().game) << GetParam().statement;
    EXPECT_EQ(scene.Calls(), GetParam().scene) << GetParam().statement;
    EXPECT_EQ(node->Calls(), GetParam().node) << GetParam().statement;
}

// ExecuteAction(n) shows the record itself being passed to the node, with its type as a number.
// That happens for walk, walk_scn and play, and for an else, case or use_test outside its block,
// whose body does not run: the open_map in the else row reaches nothing. A cursor name is looked
// up without regard to case, and an unknown one gives 2. Angles arrive in radians, so 180 becomes
// 3.14159. In the phone rows "null" marks an absent attribute, and a phone statement with neither
// sms nor call does nothing.
INSTANTIATE_TEST_SUITE_P(Statements, StatementTest, testing::Values(
    StatementCase{R"(<cmd name="walk" node="tower"/>)", {}, {"GoToNode(tower)"}, {"ExecuteAction(1)"}},
    StatementCase{R"(<cmd name="walk_scn" scene="scene_02"/>)", {"RequestSceneChange(scene_02,)"}, {}, {"ExecuteAction(2)"}},
    StatementCase{R"(<cmd name="play" anim="clock" loop="true"/>)", {}, {}, {"ExecuteAction(3)"}},
    StatementCase{R"(<cmd name="set_var" var="count" val="9"/>)", {"SetVariable(count,9)"}, {}, {}},
    StatementCase{R"(<cmd name="inc_var" var="count"/>)", {"GetVariable(count)", "SetVariable(count,5)"}, {}, {}},
    StatementCase{R"(<cmd name="dec_var" var="count"/>)", {"GetVariable(count)", "SetVariable(count,3)"}, {}, {}},
    StatementCase{R"(<cmd name="obj_cur" object="lamp" cur="TALK"/>)", {}, {"SetObjectCursor(lamp,4)"}, {}},
    StatementCase{R"(<cmd name="set_cursor" id="3" cur="nonsense"/>)", {}, {}, {"SetHotspotCursor(3,2)"}},
    StatementCase{R"(<cmd name="light_set" set="2"/>)", {}, {"SetLightSet(2)"}, {}},
    StatementCase{R"(<cmd name="rot_disable"/>)", {}, {"SetAutoTurn(false)"}, {}},
    StatementCase{R"(<cmd name="default_loop" obj="door" anim="idle"/>)", {}, {"SetObjectLoop(door,idle,false)"}, {}},
    StatementCase{R"(<cmd name="set_locator" object="box" pos="1,2,3"/>)", {}, {"SetLocator(box,1,2,3,0,0,0,1)"}, {}},
    StatementCase{R"(<cmd name="fade" type="in" time="2"/>)", {}, {"StartFade(true,null,true,2)"}, {}},
    StatementCase{R"(<cmd name="set_layer" layer="fire" active="true"/>)", {}, {}, {"SetLayerActive(fire,true)"}},
    StatementCase{R"(<cmd name="del_hotspot" id="4" from="1"/>)", {}, {}, {"DisableHotspots(4,4)"}},
    StatementCase{R"(<cmd name="set_frame" anim="dial" frame="count"/>)", {"GetVariable(count)"}, {}, {"SetLayerFrame(dial,4)"}},
    StatementCase{R"(<cmd name="set_rotate" rot="180,0"/>)", {}, {}, {"SetRotation(3.14159,0,0)"}},
    StatementCase{R"(<cmd name="play_sfx" id="2"/><cmd name="stop_sfx" id="2"/>)", {}, {}, {"PlaySfx(2)", "StopSfx(2)"}},
    StatementCase{R"(<cmd name="lock_scr" lock="true"/>)", {"LockScreen(true)"}, {}, {}},
    StatementCase{R"(<cmd name="pause_music" pause="true"/><cmd name="pause_music"/>)", {"PauseMusic()", "ResumeMusic()"}, {}, {}},
    StatementCase{R"(<cmd name="open_dialogue" id="prof" intro="hello" step="false" error="x"/>)",
                  {"OpenDialogue(prof,hello,false)"}, {}, {}},
    StatementCase{R"(<cmd name="phone" sms="sms_1" narration="n"/>)", {"PhoneReceiveSms(sms_1,null,n,null)"}, {}, {}},
    StatementCase{R"(<cmd name="phone" call="c" cback="after" setvar="v"/>)", {"PhoneReceiveCall(c,v,null,after)"}, {}, {}},
    StatementCase{R"(<cmd name="phone"/>)", {}, {}, {}},
    StatementCase{R"(<cmd name="play_snd" sound="bell.mp3"/>)", {"OpenFxSound(bell.mp3)"}, {}, {}},
    StatementCase{R"(<cmd name="show_obj" obj="vase" rot="10,20"/>)", {"ShowObject(vase,10,20)"}, {}, {}},
    StatementCase{R"(<cmd name="play_movie" movie="intro" fade="true"/>)", {"PlayMovie(intro,true,null)"}, {}, {}},
    StatementCase{R"(<else><cmd name="open_map"/></else><case val="0"/><use_test item="x"/>)", {}, {},
                  {"ExecuteAction(18)", "ExecuteAction(56)", "ExecuteAction(27)"}},
    StatementCase{R"(<cmd name="obj_vis" object="lamp" visible="true"/><cmd name="obj_vis" object="vase"/>)",
                  {"SetObjectVisible(lamp,true)", "SetObjectVisible(vase,false)"}, {}, {}},
    StatementCase{R"(<cmd name="play_music"/>)", {}, {"PlayMusic()"}, {}},
    StatementCase{R"(<cmd name="stop_music"/>)", {}, {"StopMusic()"}, {}},
    StatementCase{R"(<cmd name="narr_flag" id="intro" flag="true"/><cmd name="narr_flag" id="outro"/>)",
                  {"SetNarrationPlayed(intro,true)", "SetNarrationPlayed(outro,false)"}, {}, {}},
    StatementCase{R"(<cmd name="take_docu" doc="letter"/>)", {"TakeDocument(letter)"}, {}, {}},
    StatementCase{R"(<cmd name="step_back"/>)", {}, {"StepBack()"}, {}},
    StatementCase{R"(<cmd name="play_layer" layer="fire" loop="true"/><cmd name="play_layer" layer="smoke"/>)", {}, {},
                  {"PlayLayer(fire,true)", "PlayLayer(smoke,false)"}},
    StatementCase{R"(<cmd name="act_hotspot" from="2" to="5"/><cmd name="act_hotspot" id="7" from="1"/>)", {}, {},
                  {"EnableHotspots(2,5)", "EnableHotspots(7,7)"}},
    StatementCase{R"(<cmd name="load_vrnode" node="desk"/>)", {"OpenSubView(desk)"}, {}, {}},
    StatementCase{R"(<cmd name="load_node" node="hall" rot="true"/><cmd name="load_node" node="yard"/>)",
                  {"LoadNode(hall,true)", "LoadNode(yard,false)"}, {}, {}},
    StatementCase{R"(<cmd name="send_msg" msg="open"/>)", {}, {}, {"SendMessage(open)"}},
    StatementCase{R"(<cmd name="play_obj_anim" obj="door" anim="swing"/><cmd name="play_obj_anim" obj="d" anim="a" blend="false"/>)",
                  {"PlayObjectAnimation(door,swing,true)", "PlayObjectAnimation(d,a,false)"}, {}, {}},
    StatementCase{R"(<cmd name="open_inventory"/>)", {"OpenInventory()"}, {}, {}},
    StatementCase{R"(<cmd name="close_inventory"/>)", {"CloseInventory()"}, {}, {}},
    StatementCase{R"(<cmd name="walk_back"/>)", {"GoBack()"}, {}, {}},
    StatementCase{R"(<cmd name="obj_mesh_vis" object="car" mesh="wheel" visible="true"/>)",
                  {"SetObjectMeshVisible(car,wheel,true)"}, {}, {}},
    StatementCase{R"(<cmd name="set_back_node" node="hall"/>)", {}, {"SetBackNode(hall)"}, {}},
    // Without a sound manager the stream cannot open: nothing else is reached.
    StatementCase{R"(<cmd name="play_stream" stream="talk.mp3"/>)", {}, {}, {}},
    // The note is found on the day the variable "day" gives.
    StatementCase{R"(<cmd name="reg_note" note="clue"/>)", {"GetVariable(day)"}, {}, {}},
    StatementCase{R"(<cmd name="enable_map" enable="true"/><cmd name="enable_map"/>)", {"EnableMap(true)", "EnableMap(false)"},
                  {}, {}},
    StatementCase{R"(<cmd name="flash_menu" menu="map"/>)", {"FlashMenuButton(map)"}, {}, {}},
    StatementCase{R"(<cmd name="phone_status" status="true"/><cmd name="phone_status" status="true" active="false"/>)",
                  {"SetPhoneStatus(true)", "SetPhoneStatus(false)"}, {}, {}},
    StatementCase{R"(<cmd name="interface" active="true"/><cmd name="interface"/>)",
                  {"SetInterfaceEnabled(true)", "SetInterfaceEnabled(false)"}, {}, {}}));

TEST_F(ScriptFixture, PlayStreamPlaysTheNodesFileAsSpeechUntilItEnds)
{
    DirectSoundTestOptions offline;
    // The test needs no sound hardware: the offline device advances only when the test renders its
    // mix.
    offline.offline = true;
    SetDirectSoundTestOptions(offline);
    std::string folder = std::string(CALDREVIN_BINARY_DIR) + "/fixtures/audio/sound";
    // The build gives the folder with forward slashes, while the engine's paths are written with
    // backslashes.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    FileSystem files(folder.c_str());
    g_fileSystem = &files;
    {
        // The inner block makes the manager go before the file system it was used with, and the
        // mix before the manager.
        SoundManager manager(nullptr, (TestScratchFolder() / "settings.ini").string().c_str());
        g_soundManager = &manager;
        // Counts the free slots by taking them until none is left and then gives them all back, so
        // the count itself changes nothing.
        const auto freeSpeechSlots = [&manager] {
            std::vector<SoundSlot*> taken;
            for (SoundSlot* slot = manager.CreateSlot(kSoundSpeech, false); slot != nullptr;
                 slot = manager.CreateSlot(kSoundSpeech, false)) {
                taken.push_back(slot);
            }
            for (SoundSlot* slot : taken) {
                manager.ReleaseSlot(slot);
            }
            return taken.size();
        };
        Run(R"(<cmd name="play_stream" stream="short44s.mp3"/><cmd name="play_stream" stream="missing.mp3"/>)");
        // Of 50 speech slots one is in use: the missing file must not keep a slot.
        EXPECT_EQ(freeSpeechSlots(), 49u);
        // The stream's voice moves only as the mix is rendered, so the tone heard has only begun.
        sound_test::OfflineMix mix;
        EXPECT_TRUE(mix.Until([&mix] { return mix.LastPeak() > 1000; })) << "the tone is heard";
        // Polling is what releases finished slots, so it has to be tried while the sound still
        // plays to show that it spares a running one.
        manager.PollCompletions();
        EXPECT_EQ(freeSpeechSlots(), 49u) << "the slot is held while the sound plays";
        // Each round polls before it counts, because the slot does not come back by the sound's
        // end alone.
        EXPECT_TRUE(mix.Until([&manager, &freeSpeechSlots] {
            manager.PollCompletions();
            return freeSpeechSlots() == 50u;
        })) << "the slot is released when the sound has ended";
        // Cleared while the manager still exists, so that nothing reaches it through the global
        // during its destruction.
        g_soundManager = nullptr;
    }
    g_fileSystem = nullptr;
    // The options are global to the process; the defaults are put back so that later tests do not
    // inherit the offline device.
    SetDirectSoundTestOptions(DirectSoundTestOptions{});
}

TEST_F(ScriptFixture, SetVarRndStoresADrawOfItsRange)
{
    game.DeclareVariable("count", 0);
    // With equal ends the draw has only one possible result, so the stored value can be compared
    // exactly.
    Run(R"(<cmd name="set_var_rnd" var="count" min="5" max="5"/>)");
    EXPECT_EQ(game.Calls().back(), "SetVariable(count,5)");
    for (int draw = 0; draw < 20; ++draw) {
        Run(R"(<cmd name="set_var_rnd" var="count" min="20" max="30"/>)");
        // Both ends belong to the range, so 20 and 30 are valid results.
        EXPECT_GE(game.GetVariable("count"), 20);
        EXPECT_LE(game.GetVariable("count"), 30);
    }
}

TEST(SceneNodeBase, TheFolderIsThePathUpToItsLastBackslash)
{
    RecordingNode node;
    node.SetDirFromPath("level_00\\scene_01\\hall.xml");
    // The folder keeps its closing backslash, so a file name can be appended directly. A path
    // without any backslash gives the current folder in the same form.
    EXPECT_STREQ(node.Dir(), "level_00\\scene_01\\");
    node.SetDirFromPath("hall.xml");
    EXPECT_STREQ(node.Dir(), ".\\");
}

TEST_F(ScriptFixture, AStatementOnANodeWithoutASceneDoesNothingOfTheScene)
{
    node->SetScene(nullptr);
    Run(R"(<cmd name="walk" node="tower"/><cmd name="set_var" var="a" val="1"/>)");
    // The walk has no scene to go to, but it still reaches the node and does not stop the list:
    // the variable is set after it.
    EXPECT_EQ(game.Calls(), Calls{"SetVariable(a,1)"});
    EXPECT_EQ(node->Calls(), Calls{"ExecuteAction(1)"});
}

TEST_F(ScriptFixture, IfElseRunsTheFirstTrueBranchOnly)
{
    game.DeclareVariable("a", 2);
    // With a at 2 the first test fails and the second holds, so neither step 1 nor the else may
    // appear.
    Run(R"(<ifelse><if exp="a==1"><cmd name="set_step" id="1"/></if><if exp="a==2"><cmd name="set_step" id="2"/></if>)"
        R"(<else><cmd name="set_step" id="3"/></else></ifelse>)");
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(2)"});
    node->ClearCalls();
    // The bare command before the branches is passed over, not run, and it does not count as a
    // branch that was taken.
    Run(R"(<ifelse><cmd name="set_step" id="9"/><if exp="a==1"/><else><cmd name="set_step" id="3"/></else></ifelse>)");
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(3)"});
    node->ClearCalls();
    // An if without an expression counts as false.
    Run(R"(<if><cmd name="set_step" id="1"/></if>)");
    EXPECT_TRUE(node->Calls().empty());
}

TEST_F(ScriptFixture, SwitchRunsTheFirstMatchingCase)
{
    game.DeclareVariable("day", 2);
    // Two cases carry the value 2 with different steps, so the result shows that the search ends
    // at the first match.
    const std::string cases = R"(<case val="1"><cmd name="set_step" id="1"/></case>)"
                              R"(<case val="2"><cmd name="set_step" id="2"/></case>)"
                              R"(<case val="2"><cmd name="set_step" id="3"/></case>)";
    Run(R"(<switch var="day">)" + cases + "</switch>");
    EXPECT_EQ(node->Calls(), Calls{"SetStepSound(2)"});
    node->ClearCalls();
    // No case covers 7, and a switch without a match runs nothing.
    game.SetVariable("day", 7);
    Run(R"(<switch var="day">)" + cases + "</switch>");
    EXPECT_TRUE(node->Calls().empty());
}

TEST_F(ScriptFixture, RandomRunsExactlyOneCoveringBranch)
{
    const CommandList list = Parse(R"(<random range="1,3"><rnd val="1"><cmd name="set_step" id="1"/></rnd>)"
                                   R"(<rnd range="2,3"><cmd name="set_step" id="2"/></rnd></random>)");
    // With an even draw, step 1 has one chance in three, so 200 runs without it have a probability
    // near 10 to the power of minus 35. The checks on the count of ones therefore do not fail by
    // chance.
    const int runs = 200;
    for (int run = 0; run < runs; ++run) {
        node->RunCommands(&list);
    }
    const auto ones = std::count(node->Calls().begin(), node->Calls().end(), "SetStepSound(1)");
    // The branches cover 1 and 2 to 3 without a gap or an overlap, so each run has to add exactly
    // one call.
    EXPECT_EQ(node->Calls().size(), static_cast<std::size_t>(runs));
    EXPECT_GT(ones, 0);
    EXPECT_LT(ones, runs);
    node->ClearCalls();
    // The branch lies outside the drawn range of 1 to 3, so no draw covers it and the block runs
    // nothing.
    const CommandList never = Parse(R"(<random range="1,3"><rnd val="5"><cmd name="set_step" id="5"/></rnd></random>)");
    for (int run = 0; run < 50; ++run) {
        node->RunCommands(&never);
    }
    EXPECT_TRUE(node->Calls().empty());
}

TEST(ScriptRandom, TheDrawStaysInRangeWithoutOverflow)
{
    for (int draw = 0; draw < 100; ++draw) {
        // The difference between these ends is 4294967295, too large for a signed 32-bit number.
        // Any result is in range, so there is nothing to compare; the call only has to finish
        // without overflowing.
        const i32 wide = RandomInRange(INT_MIN, INT_MAX);
        const i32 narrow = RandomInRange(5, 9);
        EXPECT_GE(narrow, 5);
        EXPECT_LE(narrow, 9);
        (void)wide;
    }
    EXPECT_EQ(RandomInRange(4, 4), 4);
}

TEST_F(ScriptFixture, RandomForVariableKeepsTheStarRulesAndEnds)
{
    for (int draw = 0; draw < 50; ++draw) {
        const i32 value = RandomForVariable(1, 12);
        // Out of the twelve numbers only these five may come back while no star variable is set.
        EXPECT_TRUE(value == 7 || value == 12 || value == 11 || value == 8 || value == 2) << value;
    }
    // Setting this variable takes 7 out of the allowed numbers, so a range around 7 has to avoid
    // it.
    game.DeclareVariable("star_part_1", 1);
    for (int draw = 0; draw < 50; ++draw) {
        EXPECT_NE(RandomForVariable(6, 8), 7);
    }
    // Every value excluded: the bounded draw still returns one from the range.
    EXPECT_EQ(RandomForVariable(7, 7), 7);
    game.SetVariable("star_part_1", 0);
    // None of the five allowed numbers lies between 20 and 30, so this draw too has to give up
    // after its bound and return a plain number of the range.
    const i32 none = RandomForVariable(20, 30);
    EXPECT_GE(none, 20);
    EXPECT_LE(none, 30);
}

TEST_F(ScriptFixture, ItemStatementsMoveItemsBetweenHandAndInventory)
{
    LoadItems(R"(<item name="lamp" id="1"/><item name="key" id="2"/><item name="rope" id="3"/>)");
    // "lamp" goes to the inventory, "KEY" is found in spite of its case and goes to the hand, and
    // the unknown "ghost" changes nothing.
    Run(R"(<cmd name="take_item" item="lamp"/><cmd name="take_item" item="KEY" tohand="true"/><cmd name="take_item" item="ghost"/>)");
    EXPECT_EQ(items.SlotItemId(0), 1);
    EXPECT_EQ(items.HeldItem(), items.FindItem("key"));
    // A held item also counts as being in the inventory, though it takes no slot: slot 0 has the
    // lamp.
    EXPECT_TRUE(items.FindItem("key")->inInventory);
    // Removing an item by name also empties the hand when that item is the one held.
    Run(R"(<cmd name="remove_item" item="key"/>)");
    EXPECT_EQ(items.HeldItem(), nullptr);
    EXPECT_FALSE(items.FindItem("key")->inInventory);
    Run(R"(<cmd name="remove_item" item="lamp"/>)");
    // An empty slot reads as -1, not 0.
    EXPECT_EQ(items.SlotItemId(0), -1);
    EXPECT_FALSE(items.FindItem("lamp")->inInventory);
    Run(R"(<cmd name="take_item" item="rope" tohand="true"/><cmd name="empty_hand"/>)");
    // Emptying the hand keeps the item: the rope moves to the first free slot, which the lamp has
    // just left.
    EXPECT_EQ(items.SlotItemId(0), 3);
    EXPECT_EQ(items.HeldItem(), nullptr);
    // Without an item named, the statement removes whatever is in the hand; unlike empty_hand, it
    // does not put the item back into a slot.
    Run(R"(<cmd name="take_item" item="lamp" tohand="true"/><cmd name="remove_item_from_hand"/>)");
    EXPECT_EQ(items.HeldItem(), nullptr);
    EXPECT_FALSE(items.FindItem("lamp")->inInventory);
}

}  // namespace
