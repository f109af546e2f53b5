/*
 * Checks how script statements written as XML become typed records in a CommandList. Nothing is
 * run here: Parse wraps the text, hands it to ParseBlock and returns the list, and the tests read
 * the fields of the records through Only, RecordIf or RecordAs. Two parameterised suites cover the
 * keyword table and the frame attribute; the single tests cover defaults, attributes that override
 * others, cut texts and nested blocks.
 */
#include "scene/ScriptParser.h"

#include "platform/Xml.h"
#include "scene/CommandList.h"
#include "scene/ScriptActionBlocks.h"
#include "scene/ScriptActionMedia.h"
#include "scene/ScriptActionNode.h"
#include "scene/ScriptActionScene.h"
#include "scene/ScriptActionState.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

// ParseBlock reads the children of an element, so the statements get a common parent first. The
// document is gone when the list is returned, so the records have to hold their own copies of the
// texts they keep.
CommandList Parse(const std::string& statements)
{
    TiXmlDocument document;
    document.Parse(("<list>" + statements + "</list>").c_str());
    CommandList list;
    ParseBlock(list, document.RootElement());
    return list;
}

// Returns the single record of a list as the expected type. The reference points into the list: a
// temporary list lives only to the end of the full expression, so a test that reads several fields
// has to name its list first.
template <class Record>
const Record& Only(const CommandList& list)
{
    EXPECT_EQ(list.Count(), 1);
    const Record* record = RecordIf<Record>(list.At(0));
    EXPECT_NE(record, nullptr);
    return *record;
}

// A value of the name attribute and the type of the record it has to make.
struct KeywordCase {
    const char* keyword;
    ScriptActionType type;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const KeywordCase& testCase, std::ostream* os)
{
    *os << "keyword=" << (testCase.keyword != nullptr ? testCase.keyword : "null");
}

class ScriptKeywordTest : public testing::TestWithParam<KeywordCase> {};

TEST_P(ScriptKeywordTest, MakesItsRecord)
{
    // The command has no attribute besides its name, so a keyword has to make its record even when
    // everything it normally needs is absent.
    const CommandList list = Parse(std::string("<cmd name=\"") + GetParam().keyword + "\"/>");
    ASSERT_EQ(list.Count(), 1) << GetParam().keyword;
    EXPECT_EQ(list.At(0).Type(), GetParam().type) << GetParam().keyword;
}

using T = ScriptActionType;
// The table is kept by hand, so a new keyword is covered only once it has a row. Blocks such as
// random, switch and ifelse are missing on purpose: they are elements of their own, not values of
// the name attribute.
INSTANTIATE_TEST_SUITE_P(AllKeywords, ScriptKeywordTest, testing::Values(
    KeywordCase{"walk", T::Walk}, KeywordCase{"walk_scn", T::WalkScene}, KeywordCase{"play", T::Play},
    KeywordCase{"program", T::Program}, KeywordCase{"obj_vis", T::ObjectVisible},
    KeywordCase{"obj_cur", T::ObjectCursor}, KeywordCase{"play_music", T::PlayMusic},
    KeywordCase{"stop_music", T::StopMusic}, KeywordCase{"light_set", T::LightSet},
    KeywordCase{"narr_flag", T::NarrationFlag}, KeywordCase{"play_snd", T::PlaySound},
    KeywordCase{"rot_disable", T::RotationDisable}, KeywordCase{"show_docu", T::ShowDocument},
    KeywordCase{"take_docu", T::TakeDocument}, KeywordCase{"set_step", T::SetStep},
    KeywordCase{"set_var", T::SetVariable}, KeywordCase{"inc_var", T::IncrementVariable},
    KeywordCase{"dec_var", T::DecrementVariable}, KeywordCase{"step_back", T::StepBack},
    KeywordCase{"set_layer", T::SetLayer}, KeywordCase{"play_layer", T::PlayLayer},
    KeywordCase{"remove_item_from_hand", T::RemoveItem}, KeywordCase{"remove_item", T::RemoveItem},
    KeywordCase{"take_item", T::TakeItem}, KeywordCase{"set_cursor", T::SetCursor},
    KeywordCase{"del_hotspot", T::DisableHotspots}, KeywordCase{"act_hotspot", T::EnableHotspots},
    KeywordCase{"load_vrnode", T::LoadSubView}, KeywordCase{"play_narr", T::PlayNarration},
    KeywordCase{"call", T::Call}, KeywordCase{"timer", T::Timer}, KeywordCase{"empty_hand", T::EmptyHand},
    KeywordCase{"load_node", T::LoadNode}, KeywordCase{"finish_level", T::FinishLevel},
    KeywordCase{"rotate_to", T::RotateTo}, KeywordCase{"send_msg", T::SendMessage},
    KeywordCase{"show_obj", T::ShowObject}, KeywordCase{"play_movie", T::PlayMovie},
    KeywordCase{"play_obj_anim", T::PlayObjectAnimation}, KeywordCase{"lock_scr", T::LockScreen},
    KeywordCase{"default_loop", T::DefaultLoop}, KeywordCase{"open_inventory", T::OpenInventory},
    KeywordCase{"close_inventory", T::CloseInventory}, KeywordCase{"walk_back", T::WalkBack},
    KeywordCase{"set_frame", T::SetFrame}, KeywordCase{"set_locator", T::SetLocator},
    KeywordCase{"play_sfx", T::PlaySfx}, KeywordCase{"stop_sfx", T::StopSfx},
    KeywordCase{"open_dialogue", T::OpenDialogue}, KeywordCase{"pause_music", T::PauseMusic},
    KeywordCase{"fade", T::Fade}, KeywordCase{"set_rotate", T::SetRotate},
    KeywordCase{"obj_mesh_vis", T::ObjectMeshVisible}, KeywordCase{"set_back_node", T::SetBackNode},
    KeywordCase{"open_map", T::OpenMap}, KeywordCase{"play_stream", T::PlayStream},
    KeywordCase{"reg_note", T::RegisterNote}, KeywordCase{"enable_map", T::EnableMap},
    KeywordCase{"flash_menu", T::FlashMenu}, KeywordCase{"phone", T::Phone},
    KeywordCase{"phone_status", T::PhoneStatus}, KeywordCase{"interface", T::Interface},
    KeywordCase{"check_narr_flag", T::CheckNarrationFlag}, KeywordCase{"set_var_rnd", T::SetVariableRandom}));

TEST(ScriptParser, KeywordsAndElementNamesAreCaseSensitive)
{
    // An unrecognised statement makes no record at all, rather than an empty one. The four lines
    // cover a keyword in the wrong case, two element names in the wrong case and a command without
    // a name.
    EXPECT_EQ(Parse(R"(<cmd name="Walk" node="a"/>)").Count(), 0);
    EXPECT_EQ(Parse(R"(<CMD name="walk" node="a"/>)").Count(), 0);
    EXPECT_EQ(Parse(R"(<If exp="a==1"/>)").Count(), 0);
    EXPECT_EQ(Parse(R"(<cmd node="a"/>)").Count(), 0);
    EXPECT_FALSE(IsScriptKeyword("Walk"));
    EXPECT_TRUE(IsScriptKeyword("walk"));
}

TEST(ScriptParser, CommentsTextAndUnknownElementsAreSkipped)
{
    // Of the four children, a comment, a command, an unknown element and bare text, only the
    // command leaves a record, and the ones around it do not stop the parser.
    const CommandList list = Parse(R"(<!-- note --><cmd name="open_map"/><shout/>text)");
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.At(0).Type(), ScriptActionType::OpenMap);
}

TEST(ScriptParser, BooleansIgnoreCaseAndOtherTextIsFalse)
{
    // Only the word "true" counts, in any case. The text is neither trimmed nor read as a number,
    // so "1" and "true " with its trailing space are both false.
    EXPECT_TRUE(Only<ObjectVisibleAction>(Parse(R"(<cmd name="obj_vis" visible="TRUE" object="o"/>)")).visible);
    EXPECT_FALSE(Only<ObjectVisibleAction>(Parse(R"(<cmd name="obj_vis" visible="1" object="o"/>)")).visible);
    EXPECT_FALSE(Only<ObjectVisibleAction>(Parse(R"(<cmd name="obj_vis" visible="true " object="o"/>)")).visible);
}

TEST(ScriptParser, BothRemoveKeywordsMakeTheSameRecord)
{
    const CommandList namedList = Parse(R"(<cmd name="remove_item" item="lamp"/>)");
    const RemoveItemAction& named = Only<RemoveItemAction>(namedList);
    ASSERT_TRUE(named.item.has_value());
    EXPECT_EQ(*named.item, "lamp");
    // An absent item stays without a value, which the running statement takes as the item in the
    // hand.
    EXPECT_FALSE(Only<RemoveItemAction>(Parse(R"(<cmd name="remove_item_from_hand"/>)")).item.has_value());
}

// The text of a frame attribute and the three fields it fills. Number and name exclude each other,
// and the one not used keeps its neutral value.
struct FrameCase {
    const char* frame;
    bool isVariable;
    // Stays 0 when the text is taken as a variable's name.
    i32 number;
    // Stays empty, not null, when the text is a number.
    const char* variable;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const FrameCase& testCase, std::ostream* os)
{
    *os << "frame=" << (testCase.frame != nullptr ? testCase.frame : "null")
        << " isVariable=" << static_cast<int>(testCase.isVariable) << " number=" << testCase.number
        << " variable=" << (testCase.variable != nullptr ? testCase.variable : "null");
}

class SetFrameTest : public testing::TestWithParam<FrameCase> {};

TEST_P(SetFrameTest, ReadsANumberOrAVariableName)
{
    const CommandList recordList = Parse(std::string(R"(<cmd name="set_frame" anim="door" frame=")") + GetParam().frame + "\"/>");
    const SetFrameAction& record = Only<SetFrameAction>(recordList);
    EXPECT_STREQ(record.anim, "door");
    EXPECT_EQ(record.isVariable, GetParam().isVariable);
    EXPECT_EQ(record.frame, GetParam().number);
    EXPECT_STREQ(record.frameVariable, GetParam().variable);
}

// A leading space is allowed before the digits. A minus sign is not accepted as part of a number,
// so "-1" becomes the name of a variable and a negative frame cannot be written directly.
INSTANTIATE_TEST_SUITE_P(Cases, SetFrameTest, testing::Values(
    FrameCase{"12", false, 12, ""},
    FrameCase{" 7", false, 7, ""},
    FrameCase{"lamp_frame", true, 0, "lamp_frame"},
    FrameCase{"-1", true, 0, "-1"}));

TEST(ScriptParser, RandomKeepsOnlyItsRndBranches)
{
    // The walk command is a direct child of the random block and not a rnd branch, so it is
    // dropped and two branches remain. A single val becomes a range of one number, here 1 to 1,
    // and the second branch is kept although its body is empty.
    const CommandList randomList = Parse(
        R"(<random range="1,3"><rnd val="1"><cmd name="open_map"/></rnd><rnd range="2,3"/><cmd name="walk"/></random>)");
    const RandomAction& random = Only<RandomAction>(randomList);
    EXPECT_EQ(random.min, 1);
    EXPECT_EQ(random.max, 3);
    ASSERT_EQ(random.branches.size(), 2u);
    EXPECT_EQ(random.branches[0].min, 1);
    EXPECT_EQ(random.branches[0].max, 1);
    EXPECT_EQ(random.branches[0].body.Count(), 1);
    EXPECT_EQ(random.branches[1].min, 2);
    EXPECT_EQ(random.branches[1].max, 3);
}

TEST(ScriptParser, HotspotIdOverridesFromAndTo)
{
    // The id sets both ends: with id 4 and from 1 the range is 4 to 4, and the given from is lost.
    const CommandList oneList = Parse(R"(<cmd name="del_hotspot" id="4" from="1"/>)");
    const DisableHotspotsAction& one = Only<DisableHotspotsAction>(oneList);
    EXPECT_EQ(one.from, 4);
    EXPECT_EQ(one.to, 4);
    const CommandList rangeList = Parse(R"(<cmd name="act_hotspot" from="1" to="3"/>)");
    const EnableHotspotsAction& range = Only<EnableHotspotsAction>(rangeList);
    EXPECT_EQ(range.from, 1);
    EXPECT_EQ(range.to, 3);
}

TEST(ScriptParser, FadeDefaults)
{
    // Only the type is given, so the remaining fields show their defaults: one second, with sound,
    // no callback.
    const CommandList fadeList = Parse(R"(<cmd name="fade" type="out"/>)");
    const FadeAction& fade = Only<FadeAction>(fadeList);
    EXPECT_FALSE(fade.fadeIn);
    EXPECT_FLOAT_EQ(fade.time, 1.0f);
    EXPECT_TRUE(fade.sound);
    EXPECT_FALSE(fade.cback.has_value());
    EXPECT_TRUE(Only<FadeAction>(Parse(R"(<cmd name="fade" type="IN" time="2.5" sound="false"/>)")).fadeIn);
}

TEST(ScriptParser, AttributesWithDefaults)
{
    // These two flags are true when left out, unlike a flag such as visible, which is false
    // without the word "true".
    EXPECT_TRUE(Only<PlayObjectAnimationAction>(Parse(R"(<cmd name="play_obj_anim" obj="o" anim="a"/>)")).blend);
    EXPECT_TRUE(Only<OpenDialogueAction>(Parse(R"(<cmd name="open_dialogue" id="d" error="e"/>)")).step);
    const CommandList locatorList = Parse(R"(<cmd name="set_locator" object="o"/>)");
    const SetLocatorAction& locator = Only<SetLocatorAction>(locatorList);
    // Without a rot attribute the rotation is 0,0,0,1, the quaternion that turns nothing, and not
    // four zeros.
    EXPECT_FLOAT_EQ(locator.rot[3], 1.0f);
    EXPECT_FLOAT_EQ(locator.pos[0], 0.0f);
    const CommandList turnList = Parse(R"(<cmd name="rotate_to" rot="90,45" cback="done"/>)");
    const RotateToAction& turn = Only<RotateToAction>(turnList);
    // The record keeps the degrees as written; the change to radians comes when the statement
    // runs.
    EXPECT_FLOAT_EQ(turn.x, 90.0f);
    EXPECT_FLOAT_EQ(turn.y, 45.0f);
    EXPECT_EQ(turn.cback, OwnedText("done"));
}

TEST(ScriptParser, PhoneFlagsAndVariable)
{
    const CommandList phoneList = Parse(R"(<cmd name="phone" sms="s1" set_var="v"/>)");
    const PhoneAction& phone = Only<PhoneAction>(phoneList);
    EXPECT_EQ(phone.setvar, OwnedText("v"));
    EXPECT_FALSE(phone.call.has_value());
    // Both spellings of the attribute are read, and setvar wins when both are present.
    EXPECT_EQ(Only<PhoneAction>(Parse(R"(<cmd name="phone" setvar="a" set_var="b"/>)")).setvar, OwnedText("a"));
    // The same holds for the flag: active takes precedence over status, which counts only when
    // active is absent, as in the interface statement below.
    EXPECT_FALSE(Only<PhoneStatusAction>(Parse(R"(<cmd name="phone_status" status="true" active="false"/>)")).flag);
    EXPECT_TRUE(Only<InterfaceAction>(Parse(R"(<cmd name="interface" status="true"/>)")).flag);
}

TEST(ScriptParser, LongTextsAreCutToTheirFields)
{
    // Longer than either field, so both are cut. The cut is silent and its length depends on the
    // field: 99 characters for a node's name and 259 for a sound's.
    const std::string longName(300, 'n');
    EXPECT_EQ(std::string(Only<WalkAction>(Parse("<cmd name=\"walk\" node=\"" + longName + "\"/>")).node),
              std::string(99, 'n'));
    EXPECT_EQ(std::string(Only<PlaySoundAction>(Parse("<cmd name=\"play_snd\" sound=\"" + longName + "\"/>")).sound),
              std::string(259, 'n'));
}

TEST(ScriptParser, BlocksNestAndKeepTheirChildren)
{
    const CommandList choiceList = Parse(
        R"(<ifelse><if exp="a==1"><cmd name="open_map"/></if><else><switch var="v"><case val="2"/></switch></else>)"
        R"(<cmd name="walk"/></ifelse>)");
    const IfElseAction& choice = Only<IfElseAction>(choiceList);
    // The bare walk command is kept among the branches, next to the if and the else. Unlike
    // random, ifelse leaves it to the run to pass over children that are no branches.
    ASSERT_EQ(choice.branches.Count(), 3);
    const IfAction* first = RecordIf<IfAction>(choice.branches.At(0));
    // RecordIf answers null for a record of another type, so it has to be checked before the
    // fields are read.
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->exp, OwnedText("a==1"));
    EXPECT_EQ(first->body.Count(), 1);
    const ElseAction* otherwise = RecordIf<ElseAction>(choice.branches.At(1));
    ASSERT_NE(otherwise, nullptr);
    const SwitchAction& block = RecordAs<SwitchAction>(otherwise->body.At(0));
    EXPECT_EQ(block.var, OwnedText("v"));
    EXPECT_EQ(RecordAs<CaseAction>(block.cases.At(0)).val, 2);
    // An if without an expression still makes a record; it has no value, which is different from
    // an empty text.
    EXPECT_FALSE(Only<IfAction>(Parse("<if/>")).exp.has_value());
}

}  // namespace
