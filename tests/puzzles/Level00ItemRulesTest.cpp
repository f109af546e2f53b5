/*
 * Runs the item rules against a real item table, timer list and sound manager, with a recording
 * game in place of the real one. The rules reach these through globals, so the fixture sets the
 * globals before it builds the rules and deletes the rules before it clears them. Tests combine or
 * use items by name, then look at the inventory slots, the hand, the recorded calls, the pending
 * timers and the free sound slots. The last test covers the lookup that picks factories by level
 * name.
 */
#include "puzzles/Level00ItemRules.h"

#include "audio/SoundManager.h"
#include "game/ItemTable.h"
#include "game/LevelContent.h"
#include "platform/Xml.h"
#include "puzzles/LevelLogicTable.h"
#include "scene/TimedCallbackList.h"
#include "tests/support/EngineHarness.h"
#include "tests/support/FakeGame.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

// The constructor numbers these from 1 in order, so "match" gets id 3. An item has to be listed
// here before Give or Combine can use it.
constexpr const char* kItemNames[] = {
    "gyertya-off", "gyertya-on", "match", "csillaglap", "deltoidok", "titkos_papirok", "kodtabla",
    "megfejtett_papirok", "kalapacs", "szeg", "kalapacs-szeg", "fedo", "fedo_lukas", "labos", "tuzifa", "labos-fa",
    "labos-fedo", "ko", "labos-fedo-ko", "hook", "kotel", "csakjakotel", "lamp", "restkulcs", "boritek",
    "elso_level", "key", "nemet_boritek", "nemet_level", "phone", "prospektus", "bucsu_level", "csillaglap_megfejtve",
};

// A raw string, so each backslash in a sound path is single here but doubled in the ordinary
// literals that expect it.
constexpr const char* kContent = R"(<content><item_rules
    letter_item="elso_level" letter_doc="elso_level_doc" secret_doc="titkos_doc" deciphered_doc="megfejtett_doc"
    prospectus_item="prospektus" enclosed_item="nemet_level" enclosed_doc="nemet_doc" enclosed_second_doc="nemet_doc2"
    lid_narration="fedo_nem_jo" hammer_nail_sound="kombinal\kalapacs.mp3" lid_hole_sound="kombinal\lyuk.mp3"
    pot_wood_sound="kombinal\fa.mp3" pot_lid_sound="kombinal\fedo.mp3" pot_stone_sound="kombinal\ko.mp3"
    hook_rope_sound="kombinal\kotel.mp3" day5_variables="a.dialogue,b.dialogue,c.dialogue">
  <document item="bucsu_level" doc="bucsu_doc"/>
</item_rules></content>)";

// A recording game whose level sound effects are slots of the real sound manager (on the null
// driver their sounds end at once).
class SoundGame final : public FakeGame {
public:
    SoundSlot* OpenFxSound(const char* sound) override
    {
        // The base call is made just for its record; its result is dropped in favour of a real
        // slot, which lets tests count whether the rules give slots back.
        FakeGame::OpenFxSound(sound);
        return g_soundManager->CreateSlot(kSoundNoise, false);
    }
};

class Level00ItemRulesTest : public testing::Test, protected EngineHarness {
protected:
    Level00ItemRulesTest()
    {
        std::string items = "<items>";
        int id = 1;
        for (const char* const name : kItemNames) {
            items += "<item name=\"" + std::string(name) + "\" id=\"" + std::to_string(id++) + "\"/>";
        }
        TiXmlDocument document;
        document.Parse((items + "</items>").c_str());
        table.Parse(document.RootElement());
        g_itemTable = &table;
        g_game = &game;
        g_timedCallbacks = &timers;
        // b.dialogue and c.dialogue are left undeclared on purpose for these tests: their effect
        // is checked through the recorded SetVariable call, not through a value.
        for (const char* const variable : {"day", "boritek_felbontva", "librarian_sit", "a.dialogue"}) {
            game.DeclareVariable(variable, 0);
        }
        UseContent(kContent);
    }

    // The rules go first because deleting them releases sounds and cancels a timer, which needs
    // the objects behind the globals. The remaining timers are cancelled before the pointer to
    // their list is cleared.
    ~Level00ItemRulesTest() override
    {
        rules.reset();
        g_levelContent.Clear();
        timers.CancelAll();
        g_timedCallbacks = nullptr;
        g_game = nullptr;
        g_itemTable = nullptr;
    }

    // The content is parsed before the new rules are made, so they start from it. make_unique
    // finishes before the assignment deletes the old rules, so both exist for a moment.
    void UseContent(const char* const text)
    {
        TiXmlDocument document;
        document.Parse(text);
        g_levelContent.Clear();
        g_levelContent.Parse(document.RootElement());
        rules = std::make_unique<Level00ItemRules>();
    }

    // Items go in one by one, so the order of names decides the slot order that Slots reports.
    void Give(const Names& names)
    {
        for (const std::string& name : names) {
            table.AddToInventory(table.FindItem(name.c_str()));
        }
    }

    // The names in the inventory slots, in slot order.
    Names Slots()
    {
        // Slots that hold no known item are skipped, so the result shows order but not gaps or
        // slot numbers.
        Names names;
        for (int slot = 0; slot < ItemTable::kSlotCount; ++slot) {
            if (const Item* const item = table.FindItemById(table.SlotItemId(slot))) {
                names.emplace_back(item->name);
            }
        }
        return names;
    }

    // Takes slots until the manager has none left, then gives all of them back, so the count is
    // unchanged afterwards. Tests compare two results and do not rely on a fixed total.
    i32 FreeNoiseSlots() const
    {
        std::vector<SoundSlot*> taken;
        for (SoundSlot* slot = g_soundManager->CreateSlot(kSoundNoise, false); slot != nullptr;
             slot = g_soundManager->CreateSlot(kSoundNoise, false)) {
            taken.push_back(slot);
        }
        for (SoundSlot* slot : taken) {
            g_soundManager->ReleaseSlot(slot);
        }
        return static_cast<i32>(taken.size());
    }

    // The player clicks the inventory item `target` with `held` on the cursor.
    void Combine(const std::string& held, const std::string& target)
    {
        // The held item need not be in the inventory beforehand. The rules take the clicked item
        // first and the held one second; if CanCombine refuses, the item simply stays in the hand.
        table.TakeToHand(table.FindItem(held.c_str()));
        if (rules->CanCombine(target.c_str(), held.c_str())) {
            rules->Combine(target.c_str(), held.c_str());
        }
    }

    // Members are destroyed in reverse order, so keep rules last: the table, game and timers it
    // works with then outlive it.
    ItemTable table;
    SoundGame game;
    TimedCallbackList timers;
    std::unique_ptr<Level00ItemRules> rules;
};

TEST_F(Level00ItemRulesTest, TheTenPairsCombineInEitherOrder)
{
    const char* const pairs[][2] = {
        {"gyertya-off", "match"}, {"csillaglap", "deltoidok"}, {"titkos_papirok", "kodtabla"}, {"kalapacs", "szeg"},
        {"kalapacs-szeg", "fedo"}, {"labos", "tuzifa"}, {"labos-fa", "fedo"}, {"labos-fa", "fedo_lukas"},
        {"labos-fedo", "ko"}, {"hook", "kotel"},
    };
    for (const auto& pair : pairs) {
        EXPECT_TRUE(rules->CanCombine(pair[0], pair[1])) << pair[0] << " + " << pair[1];
        EXPECT_TRUE(rules->CanCombine(pair[1], pair[0])) << pair[1] << " + " << pair[0];
    }
    EXPECT_TRUE(rules->CanCombine("GYERTYA-OFF", "Match"));
    // "labos" and "fedo" both occur in valid pairs but not with each other, so knowing both names
    // is not enough. The rest try an item with itself, an unpaired item and an empty name.
    const char* const others[][2] = {{"match", "match"}, {"labos", "fedo"}, {"hook", "lamp"}, {"kotel", ""}};
    for (const auto& pair : others) {
        EXPECT_FALSE(rules->CanCombine(pair[0], pair[1])) << pair[0] << " + " << pair[1];
    }
    EXPECT_FALSE(rules->CanCombine(nullptr, "match"));
}

TEST_F(Level00ItemRulesTest, CombiningFollowsTheLevelsTable)
{
    struct Case {
        Names before;
        // The held item is not part of before. Entries in calls must have happened, but further
        // calls are allowed.
        const char* held;
        const char* target;
        Names after;
        const char* heldAfter;  // null: the hand is empty
        Names calls;
    };
    // The product usually takes the clicked item's slot and the hand is emptied. The match
    // survives lighting the candle, so it moves to the inventory. The uncut "fedo" on "labos-fa"
    // passes CanCombine but changes nothing and stays in the hand, whereas "key" on "lamp" is
    // refused outright.
    const Case cases[] = {
        {{"gyertya-off"}, "match", "gyertya-off", {"gyertya-on", "match"}, nullptr,
         {"OpenFxSound(match_light.mp3)", "CallFunction(match_lighting)"}},
        {{"match"}, "gyertya-off", "match", {"match", "gyertya-on"}, nullptr, {"CallFunction(match_lighting)"}},
        {{"csillaglap"}, "deltoidok", "csillaglap", {"csillaglap", "deltoidok"}, nullptr, {"OpenSubView(star)"}},
        {{"titkos_papirok"}, "kodtabla", "titkos_papirok", {"megfejtett_papirok"}, nullptr,
         {"OpenFxSound(kod_es_papirok_kombinal.mp3)", "ShowDocument(megfejtett_doc)", "SetVariable(boritek_felbontva,1)"}},
        {{"kalapacs"}, "szeg", "kalapacs", {"kalapacs-szeg"}, nullptr, {"OpenFxSound(kombinal\\kalapacs.mp3)"}},
        {{"fedo"}, "kalapacs-szeg", "fedo", {"fedo_lukas"}, nullptr, {"OpenFxSound(kombinal\\lyuk.mp3)"}},
        {{"tuzifa"}, "labos", "tuzifa", {"labos-fa"}, nullptr, {"OpenFxSound(kombinal\\fa.mp3)"}},
        {{"labos-fa"}, "fedo", "labos-fa", {"labos-fa"}, "fedo", {}},
        {{"labos-fa"}, "fedo_lukas", "labos-fa", {"labos-fedo"}, nullptr, {"OpenFxSound(kombinal\\fedo.mp3)"}},
        {{"ko"}, "labos-fedo", "ko", {"labos-fedo-ko"}, nullptr, {"OpenFxSound(kombinal\\ko.mp3)"}},
        {{"hook"}, "kotel", "hook", {"csakjakotel"}, nullptr, {"OpenFxSound(kombinal\\kotel.mp3)"}},
        {{"lamp"}, "key", "lamp", {"lamp"}, "key", {}},
    };
    for (const Case& c : cases) {
        // All rows share one fixture, so slots, inventory flags, hand and recorded calls from the
        // previous row are wiped first.
        table.ResetInventory();
        for (int i = 0; i < table.Count(); ++i) {
            table.At(i).inInventory = false;
        }
        table.RemoveHeldItem();
        game.ClearCalls();
        Give(c.before);
        Combine(c.held, c.target);
        const std::string what = std::string(c.held) + " on " + c.target;
        EXPECT_EQ(Slots(), c.after) << what;
        // EXPECT_STREQ treats two null pointers as equal, which is how an empty hand matches a
        // null heldAfter.
        EXPECT_STREQ(table.HeldItem() != nullptr ? table.HeldItem()->name : nullptr, c.heldAfter) << what;
        for (const std::string& call : c.calls) {
            EXPECT_TRUE(game.WasCalled(call)) << what << ": " << call;
        }
        if (c.calls.empty()) {
            EXPECT_FALSE(game.WasCalled("OpenFxSound(")) << what;
        }
    }
}

TEST_F(Level00ItemRulesTest, OnDayFiveTheDecipheredPapersOpenTheDialogues)
{
    // The day is set before combining, because it decides whether this pair also sets the
    // librarian, reception and dialogue variables.
    game.SetVariable("day", 5);
    Give({"titkos_papirok"});
    Combine("kodtabla", "titkos_papirok");
    EXPECT_EQ(game.Variable("librarian_sit"), 1);
    EXPECT_EQ(game.Variable("a.dialogue"), 1);
    EXPECT_TRUE(game.WasCalled("SetVariable(c.dialogue,1)"));
    EXPECT_TRUE(game.WasCalled("SetVariable(recepcio.dialogue.day_5.semleges,1)"));
}

TEST_F(Level00ItemRulesTest, TheRopeWithLampAndKeyLeadsToTheNextSceneLater)
{
    Give({"hook", "lamp", "restkulcs"});
    Combine("kotel", "hook");
    // Combining only starts a timer. The scene change must not be requested until the timer list
    // is updated after the delay.
    EXPECT_EQ(timers.PendingCount(), 1);
    EXPECT_FALSE(game.WasCalled("RequestSceneChange("));
    clock.Advance(0.1);
    timers.Update();
    EXPECT_TRUE(game.WasCalled("RequestSceneChange(scene_19,null)"));
}

TEST_F(Level00ItemRulesTest, TheRopeWithoutTheLampOrLosingItOnTheWayChangesNothing)
{
    Give({"hook", "restkulcs"});
    Combine("kotel", "hook");
    EXPECT_EQ(timers.PendingCount(), 0);
    table.ResetInventory();
    Give({"hook", "lamp", "restkulcs"});
    Combine("kotel", "hook");
    // The timer is already running when the lamp disappears, so this shows that the needed items
    // are checked again when it fires, not just when it starts.
    table.RemoveFromInventory(table.FindItem("lamp"));
    clock.Advance(0.1);
    timers.Update();
    EXPECT_FALSE(game.WasCalled("RequestSceneChange("));
}

TEST_F(Level00ItemRulesTest, UsingAnItemFollowsTheLevelsTable)
{
    struct Case {
        const char* item;
        Names calls;
    };
    // Several of these names, such as "paper-2", are not in the item table, so UseItem has to work
    // from the name alone. "Csillaglap" shows that case is ignored while the document name stays
    // lower case. "nemet_level" shows the second enclosed document; the first belongs to opening
    // its envelope.
    const Case cases[] = {
        {"bucsu_level", {"ShowDocument(bucsu_doc)"}},
        {"phone", {"OpenPhone()"}},
        {"csillaglap_megfejtve", {"OpenFxSound(csillaglap_elovesz.mp3)", "ShowDocument(csillaglap_megfejtve)"}},
        {"Csillaglap", {"OpenFxSound(csillaglap_elovesz.mp3)", "ShowDocument(csillaglap)"}},
        {"torteneszuzenete", {"ShowDocument(tortenesz_uzenet)"}},
        {"prospektus", {"OpenSubView(prospektus)"}},
        {"nemet_level", {"OpenFxSound(nemet_level_felvesz.mp3)", "ShowDocument(nemet_doc2)"}},
        {"titkos_papirok", {"OpenFxSound(titkosirasok_felvesz.mp3)", "ShowDocument(titkos_doc)"}},
        {"megfejtett_papirok", {"OpenFxSound(titkosirasok_felvesz.mp3)", "ShowDocument(megfejtett_doc)"}},
        {"csonka_m_cetli", {"ShowDocument(csonka_m_cetli)"}},
        {"paper-2", {"ShowDocument(paper-2)"}},
        {"lamp", {}},
    };
    for (const Case& c : cases) {
        game.ClearCalls();
        rules->UseItem(c.item);
        Names calls = game.Calls();
        // Reads of variables are removed so that the remaining calls can be compared exactly, in
        // order and with nothing extra.
        std::erase_if(calls, [](const std::string& call) { return call.starts_with("GetVariable"); });
        Names expected = c.calls;
        EXPECT_EQ(calls, expected) << c.item;
    }
}

TEST_F(Level00ItemRulesTest, EnvelopesGiveWhatTheyHold)
{
    Give({"lamp", "boritek", "nemet_boritek"});
    rules->UseItem("boritek");
    // The letter replaces the envelope in slot order and the key goes to the end. The second
    // envelope does the same: "nemet_level" takes its place, then "titkos_papirok" and
    // "csillaglap" are added behind the key.
    EXPECT_EQ(Slots(), (Names{"lamp", "elso_level", "nemet_boritek", "key"}));
    EXPECT_TRUE(game.WasCalled("ShowDocument(elso_level_doc)"));
    EXPECT_TRUE(game.WasCalled("OpenFxSound(envelope_open_w_letter_and_keys.mp3)"));
    rules->UseItem("nemet_boritek");
    EXPECT_EQ(Slots(), (Names{"lamp", "elso_level", "nemet_level", "key", "titkos_papirok", "csillaglap"}));
    EXPECT_TRUE(game.WasCalled("ShowDocument(nemet_doc)"));
}

TEST_F(Level00ItemRulesTest, SoundsAreReleasedWhenTheyEndOrWhenTheRulesGoFirst)
{
    // The baseline is measured, so slots already in use do not matter. Two sounds cost two slots
    // until PollCompletions reports their end.
    const i32 free = FreeNoiseSlots();
    rules->UseItem("csillaglap_megfejtve");
    rules->UseItem("titkos_papirok");
    EXPECT_EQ(FreeNoiseSlots(), free - 2);
    g_soundManager->PollCompletions();
    EXPECT_EQ(FreeNoiseSlots(), free);
    rules->UseItem("csillaglap_megfejtve");
    rules.reset();
    EXPECT_EQ(FreeNoiseSlots(), free);
    // The sound's owner is gone by now, so this poll must not call back into the deleted rules.
    g_soundManager->PollCompletions();
}

TEST_F(Level00ItemRulesTest, DeletedRulesLeaveNoTimer)
{
    Give({"hook", "lamp", "restkulcs"});
    Combine("kotel", "hook");
    // A timer left in the list would later call into the deleted rules, so deletion has to cancel
    // it.
    rules.reset();
    EXPECT_EQ(timers.PendingCount(), 0);
}

TEST_F(Level00ItemRulesTest, UnusableContentLeavesItsStepsOut)
{
    // The sound path climbs out of its folder and the list has two names where three are needed.
    // Both are read as empty, the list as a whole, and the combination below still works without
    // its sound.
    UseContent(R"(<content><item_rules hammer_nail_sound="..\..\System\x.mp3" day5_variables="a,b"/></content>)");
    EXPECT_STREQ(rules->Content().hammerNailSound, "");
    EXPECT_STREQ(rules->Content().dialogueVariables[0].data(), "");
    Give({"kalapacs"});
    Combine("szeg", "kalapacs");
    EXPECT_EQ(Slots(), (Names{"kalapacs-szeg"}));
    EXPECT_FALSE(game.WasCalled("OpenFxSound("));
    UseContent("<content/>");
    game.ClearCalls();
    rules->UseItem("titkos_papirok");
    EXPECT_FALSE(game.WasCalled("ShowDocument("));
}

TEST(LevelLogicTable, FindsTheLevelByNameIgnoringCase)
{
    EXPECT_NE(FindSceneScriptFactory("LEVEL_00"), nullptr);
    EXPECT_EQ(FindSceneScriptFactory("level_01"), nullptr);
    EXPECT_EQ(FindSceneScriptFactory(nullptr), nullptr);
    // Starts from a non-null value that is not an object, so the null check proves that a refusal
    // overwrites the pointer. On success the caller owns the rules, hence the delete below.
    ItemRules* rules = reinterpret_cast<ItemRules*>(1);
    EXPECT_FALSE(CreateLevelItemRules("level_01", &rules));
    EXPECT_EQ(rules, nullptr);
    EXPECT_TRUE(CreateLevelItemRules("Level_00", &rules));
    EXPECT_NE(dynamic_cast<Level00ItemRules*>(rules), nullptr);
    delete rules;
}

}  // namespace
