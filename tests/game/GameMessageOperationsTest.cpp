/*
 * Exercises the calls on Game that show message boxes and documents, handle inventory items,
 * signal the menu buttons and play movies, and watches what reaches the screens. Two recorders
 * stand in for the real partners: the screen handlers append each message to one shared log, and
 * the item rules note each question in a record that lasts for the whole process. A test writes
 * its data, starts the game or an adventure, makes the call and compares the recorded entries with
 * the exact ones it expects. Data must be written before the start that reads it, and the log is
 * cleared after the start wherever the start's own messages would disturb the result. The
 * narration and movie tests extend the same fixture with media files built alongside the tests.
 */
#include "audio/SoundManager.h"
#include "compat/win32/Win32Report.h"
#include "game/AdventureMessage.h"
#include "game/GlobalsTable.h"
#include "game/ItemRules.h"
#include "game/ItemTable.h"
#include "game/NarrationTable.h"
#include "graphics/TiledImageWriter.h"
#include "gui/CursorManager.h"
#include "scene/Callback.h"
#include "scene/Scene.h"
#include "tests/game/GameTestWorld.h"
#include "tests/support/FakeClock.h"
#include "tests/support/HangGuard.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

// One message a screen received; b is also kept as text for the codes that carry one.
struct Received {
    std::string screen;
    i32 msg = 0;
    intptr_t a = 0;
    intptr_t b = 0;
    std::string text;

    // Compares every field, so an expected entry for a caption or text code must give b as 0, the
    // value the recorder stores for those codes.
    bool operator==(const Received& other) const
    {
        return screen == other.screen && msg == other.msg && a == other.a && b == other.b && text == other.text;
    }
};

// Lets GoogleTest print entries in a readable form when a comparison of logs fails.
std::ostream& operator<<(std::ostream& out, const Received& entry)
{
    return out << entry.screen << ":" << entry.msg << "(" << entry.a << ", " << entry.b << ", \"" << entry.text
               << "\")";
}

// Only for these codes is b the address of a text. A new code that carries text must be added
// here, or its entries would hold a raw address that no test can predict.
bool CarriesText(const i32 msg)
{
    return msg == kMessageBoxCaption || msg == kMessageBoxText;
}

class RecordingHandler final : public IGuiHandler {
public:
    // Keeps a reference to the log, so the factory that owns the log must outlive every handler it
    // has made. In the initializer the parameter hides the member of the same name, so the member
    // is bound to the caller's log.
    RecordingHandler(std::string screenName, std::vector<Received>& log) : name(std::move(screenName)), log(log) {}

    i32 OnMessage(const i32 msg, const intptr_t a, const intptr_t b) override
    {
        const char* const text = CarriesText(msg) ? reinterpret_cast<const char*>(b) : nullptr;
        // The text is copied, so the entry stays valid after the call. A null text is noted as
        // "<null>" to tell it from an empty one, and the address itself is replaced by 0 because
        // it differs from run to run.
        log.push_back({name, msg, a, CarriesText(msg) ? 0 : b, text != nullptr ? text : (CarriesText(msg) ? "<null>" : "")});
        return 0;
    }

private:
    std::string name;
    std::vector<Received>& log;
};

class RecordingHandlerFactory final : public IGuiHandlerFactory {
public:
    bool Create(const char* screenName, IGuiHandler*& out) override
    {
        // Each screen name gets a recorder, and all of them write to the one log, so the order of
        // messages across screens is kept. The new handler is handed over through out; the factory
        // keeps no pointer to it.
        out = new RecordingHandler(screenName, log);
        return true;
    }

    std::vector<Received> log;
};

// The item rules of the tests: what they were asked, and what they answer.
struct RulesRecord {
    std::vector<std::string> calls;
    bool combines = false;
    // Makes Combine take the held item away, as a rule does that uses the item up.
    bool combineDropsHeldItem = false;
};

// The rules are created through a plain function pointer, which can carry no state of the test, so
// the record is a static that both sides reach. It survives from test to test, and the fixture's
// constructor has to reset it.
RulesRecord& Rules()
{
    static RulesRecord record;
    return record;
}

class RecordingItemRules final : public ItemRules {
public:
    void UseItem(const char* itemName) override { Rules().calls.push_back(std::string("use ") + itemName); }
    void Combine(const char* itemName, const char* heldItemName) override
    {
        Rules().calls.push_back(std::string("combine ") + itemName + " " + heldItemName);
        // The item goes while Combine is still running, so the game comes back from the call with
        // an empty hand and must not rely on what was held before.
        if (Rules().combineDropsHeldItem) {
            g_itemTable->RemoveHeldItem();
        }
    }
    // Gives the same answer for any pair, but notes the order of the names: the item pointed at
    // first, the held item second.
    bool CanCombine(const char* itemName, const char* heldItemName) override
    {
        Rules().calls.push_back(std::string("can ") + itemName + " " + heldItemName);
        return Rules().combines;
    }
};

bool CreateRecordingRules(const char*, ItemRules** out)
{
    *out = new RecordingItemRules();
    return true;
}

// Encodes a small real picture in memory, so that the item images go through the game's own
// loader. The string is built from a range of bytes, which keeps zero bytes that a C string would
// end at.
std::string TinyImage()
{
    Bitmap picture;
    picture.Create(8, 8, 24);
    picture.Clear();
    KimImage image;
    BuildKimImage(picture, nullptr, 90, image);
    const std::vector<u8> bytes = image.Serialize();
    return std::string(bytes.begin(), bytes.end());
}

class GameMessageOperationsTest : public testing::Test, protected EngineHarness {
protected:
    GameMessageOperationsTest() { Rules() = RulesRecord{}; }
    // Ends the game in the destructor's body, while the recorder its handlers write to and the
    // harness below it still exist.
    ~GameMessageOperationsTest() override { game.reset(); }

    // Writes the data without starting the game, so a test can still replace single files before
    // it calls StartGame or StartAdventure.
    void SetUp() override
    {
        data.WriteStandardAdventure();
        data.Write("System/screens/main.xml",
                   "<screens name=\"main\"><screen name=\"main_menu\" file=\"empty\"/>"
                   "<screen name=\"msg_ok\" file=\"empty\"/><screen name=\"msg_okcancel\" file=\"empty\"/></screens>");
        data.Write("System/screens/game.xml",
                   "<screens name=\"game\"><screen name=\"adventure\" file=\"empty\"/>"
                   "<screen name=\"local_doc\" file=\"empty\"/></screens>");
        // Id 0 has a caption and a text, id 1 has no caption, and id 2 is a gap in front of 3, so
        // the tests can ask for each kind of entry.
        data.Write("System/messages.xml",
                   "<messages><message id=\"0\" msg=\"Start a new game?\" cap=\"New game\"/>"
                   "<message id=\"1\" msg=\"Text without caption\"/><!-- 2 is left out -->"
                   "<message id=\"3\" msg=\"Overwrite?\" cap=\"Save\"/></messages>");
        // HoldLamp relies on this list: it expects id 7, the lamp, in slot 0 of the inventory.
        data.Write("level_00/items.xml",
                   "<items><item name=\"lamp\" id=\"7\" def=\"true\" cur=\"cur.kim\" curh=\"curh.kim\"/>"
                   "<item name=\"key\" id=\"5\" def=\"true\" cur=\"cur.kim\" curh=\"curh.kim\"/></items>");
        data.Write("level_00/items/cur.kim", TinyImage());
        data.Write("level_00/items/curh.kim", TinyImage());
    }

    void StartGame(const bool withRules = true)
    {
        GamePlugins plugins;
        plugins.screenHandlers = &screens;
        if (withRules) {
            plugins.createLevelItemRules = &CreateRecordingRules;
        }
        // The assignment builds the new Game before it deletes the old one. A test that starts a
        // second game therefore resets this pointer first, or the two would exist side by side and
        // share the globals.
        game = std::make_unique<Game>(catalogue, plugins);
        ASSERT_TRUE(game->Init());
    }

    // Starts the game and an adventure and looks up the two items. A failed ASSERT in here or in
    // StartGame only leaves that helper; the test itself runs on.
    void StartAdventure(const bool withRules = true)
    {
        StartGame(withRules);
        ASSERT_TRUE(game->NewGame());
        // Both pointers come from the item table of this adventure and are of use only as long as
        // that table exists.
        lamp = g_itemTable->FindItem("lamp");
        key = g_itemTable->FindItem("key");
        ASSERT_NE(lamp, nullptr);
        ASSERT_NE(key, nullptr);
        // Without loaded images the later cursor checks would compare null with null and pass
        // although nothing is shown.
        ASSERT_NE(lamp->cursorImage.Image(), nullptr);
        ASSERT_NE(lamp->cursorHighlight.Image(), nullptr);
    }

    // Picks the lamp (slot 0) up into the hand.
    void HoldLamp() const
    {
        ASSERT_EQ(g_itemTable->SlotItemId(0), 7);
        // The hand is empty here, so the exchange simply takes the lamp out of its slot and makes
        // its normal image the cursor's carried one.
        g_itemTable->ExchangeWithSlot(0);
        ASSERT_EQ(g_itemTable->HeldItem(), lamp);
        ASSERT_EQ(g_cursorManager->CarriedItem(), lamp->cursorImage.Image());
    }

    // Returns copies in the order of arrival, so the result stays usable after the log is cleared.
    std::vector<Received> MessagesTo(const std::string& screen) const
    {
        std::vector<Received> found;
        for (const Received& entry : screens.log) {
            if (entry.screen == screen) {
                found.push_back(entry);
            }
        }
        return found;
    }

    // Gives an empty name both when there is no manager and when the manager has no current
    // screen, so callers need no null check.
    static std::string TopScreen(const GuiManager* manager)
    {
        return manager != nullptr && manager->Current() != nullptr ? manager->Current()->Name() : "";
    }

    TestCatalogue catalogue;
    // Declared before game and so destroyed after it, because the handlers hold a reference to the
    // log in here.
    RecordingHandlerFactory screens;
    std::unique_ptr<Game> game;
    Item* lamp = nullptr;
    Item* key = nullptr;
};

TEST_F(GameMessageOperationsTest, TheMessageBoxGetsTheCaptionTheTextAndTheReplyCode)
{
    StartGame();
    // The arguments are the message id, the kind of box and the reply code. Kind 2 opens the box
    // with a cancel button, and the 7 comes back unchanged as b of the reply message, after
    // caption and text.
    game->ShowMessageBox(0, 2, 7);
    EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_okcancel");
    EXPECT_EQ(MessagesTo("msg_okcancel"), (std::vector<Received>{{"msg_okcancel", kMessageBoxCaption, 0, 0, "New game"},
                                                                 {"msg_okcancel", kMessageBoxText, 0, 0, "Start a new game?"},
                                                                 {"msg_okcancel", kMessageBoxReply, 0, 7, ""}}));
}

TEST_F(GameMessageOperationsTest, KindOneOpensTheOkBoxAndAMissingCaptionIsEmpty)
{
    StartGame();
    game->ShowMessageBox(1, 1, 3);
    EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok");
    EXPECT_EQ(MessagesTo("msg_ok"), (std::vector<Received>{{"msg_ok", kMessageBoxCaption, 0, 0, ""},
                                                           {"msg_ok", kMessageBoxText, 0, 0, "Text without caption"},
                                                           {"msg_ok", kMessageBoxReply, 0, 3, ""}}));
}

TEST_F(GameMessageOperationsTest, AnUnknownMessageIdStillShowsTheBoxWithEmptyTexts)
{
    StartGame();
    // The messages have the ids 0, 1 and 3, so these are the gap between them, two ids just past
    // the end, a negative one and one far outside.
    for (const i32 id : {2, 4, 5, -1, 1000000}) {
        game->ShowMessageBox(id, 2, 1);
        EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_okcancel") << id;
        EXPECT_EQ(MessagesTo("msg_okcancel"),
                  (std::vector<Received>{{"msg_okcancel", kMessageBoxCaption, 0, 0, ""},
                                         {"msg_okcancel", kMessageBoxText, 0, 0, ""},
                                         {"msg_okcancel", kMessageBoxReply, 0, 1, ""}}))
            << id;
        // Closing the box and emptying the log lets each id begin anew; otherwise the second round
        // would find six entries instead of three.
        game->MenuScreens()->Close();
        screens.log.clear();
    }
}

// The name goes in at the text's first "%s" as it stands (the text is read as no format); a text
// without one gets it at its end, and a message the file lacks shows the name alone.
TEST_F(GameMessageOperationsTest, ANamedMessageBoxPutsTheNameAtItsPlaceInTheText)
{
    data.Write("System/messages.xml", "<messages><message id=\"0\" msg=\"Kept as %s, not %s.\" cap=\"Notice\"/>"
                                      "<message id=\"1\" msg=\"Kept:\"/><message id=\"2\" msg=\"\"/></messages>");
    StartGame();
    struct Case {
        i32 id;
        const char* name;
        const char* caption;
        const char* text;
    };
    // With id 0 only the first "%s" is replaced and the percent signs inside the name stay plain
    // characters. With id 1 a space is put between text and name, giving "Kept: b.bad". A null
    // name is treated as an empty one.
    const Case cases[] = {
        {0, "a%d%n.bad", "Notice", "Kept as a%d%n.bad, not %s."},
        {1, "b.bad", "", "Kept: b.bad"},
        {2, "c.bad", "", "c.bad"},
        {9, "d.bad", "", "d.bad"},
        {0, nullptr, "Notice", "Kept as , not %s."},
    };
    for (const Case& test : cases) {
        game->ShowMessageBoxNaming(test.id, 1, 3, test.name);
        EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_ok") << test.text;
        EXPECT_EQ(MessagesTo("msg_ok"), (std::vector<Received>{{"msg_ok", kMessageBoxCaption, 0, 0, test.caption},
                                                               {"msg_ok", kMessageBoxText, 0, 0, test.text},
                                                               {"msg_ok", kMessageBoxReply, 0, 3, ""}}));
        game->MenuScreens()->Close();
        screens.log.clear();
    }
}

// The notice that names the slot's old file kept aside (message 8) is told in the game's own words
// where the messages lack it, and in the data's where they have it.
TEST_F(GameMessageOperationsTest, TheKeptFileNoticeTheMessagesLackIsToldInTheGamesOwnWords)
{
    struct Case {
        std::string messages;
        const char* caption;
        const char* text;
    };
    // Fills the ids 0 to 7, so that 8 is the first one the messages lack.
    std::string upToSeven;
    for (int id = 0; id < 8; ++id) {
        upToSeven += "<message id=\"" + std::to_string(id) + "\" msg=\"Not saved.\" cap=\"Notice\"/>";
    }
    const Case cases[] = {
        {"<messages>" + upToSeven + "</messages>", "Notice",
         "The slot's old file could not be read. It is kept as ruma_06.sav.bad, and the game is saved there."},
        {"", "Notice",
         "The slot's old file could not be read. It is kept as ruma_06.sav.bad, and the game is saved there."},
        {"<messages>" + upToSeven + "<message id=\"8\" msg=\"Megtartva: %s\" cap=\"Figyelem\"/></messages>",
         "Figyelem", "Megtartva: ruma_06.sav.bad"},
    };
    for (const Case& test : cases) {
        // The old game has to go first: the messages are rewritten for each case, and the new
        // start must be the one that reads them.
        game.reset();
        screens.log.clear();
        data.Write("System/messages.xml", test.messages);
        StartGame();
        game->ShowMessageBoxNaming(8, 1, 3, "ruma_06.sav.bad");
        EXPECT_EQ(MessagesTo("msg_ok"), (std::vector<Received>{{"msg_ok", kMessageBoxCaption, 0, 0, test.caption},
                                                               {"msg_ok", kMessageBoxText, 0, 0, test.text},
                                                               {"msg_ok", kMessageBoxReply, 0, 3, ""}}))
            << test.messages;
    }
}

// A box whose screen file cannot be read is named on the desktop and not opened; the screen below
// gets none of its texts.
TEST_F(GameMessageOperationsTest, AMessageBoxThatCannotBeReadGivesItsTextsToNoScreen)
{
    // The two boxes fail in different ways: box.xml is cut off below, and this test writes no
    // msg_ok.xml.
    data.Write("System/screens/main.xml",
               "<screens name=\"main\"><screen name=\"main_menu\" file=\"empty\"/>"
               "<screen name=\"msg_ok\" file=\"msg_ok.xml\"/><screen name=\"msg_okcancel\" file=\"box.xml\"/></screens>");
    data.Write("System/screens/box.xml", "<screen><statictext id=\"caption\"");
    std::vector<Win32ModalBox> boxes;
    // The presenter keeps a reference to the local list, so the previous one must be put back
    // before this test returns. That happens ahead of the first ASSERT in the test's own body,
    // which could leave early.
    const Win32ModalBoxPresenter previous =
        Win32SetModalBoxPresenter([&boxes](const Win32ModalBox& box) { boxes.push_back(box); });
    testing::internal::CaptureStderr();
    StartGame();
    // Drops what the start has sent, so that any entry left afterwards is a box text that went to
    // the wrong screen.
    screens.log.clear();
    game->ShowMessageBox(0, 2, 1);
    game->ShowMessageBoxNaming(8, 1, 3, "ruma_06.sav.bad");
    testing::internal::GetCapturedStderr();
    Win32SetModalBoxPresenter(previous);
    EXPECT_EQ(TopScreen(game->MenuScreens()), "main_menu");
    // front() is evaluated only when the check fails, and the log has an entry then.
    EXPECT_TRUE(screens.log.empty()) << screens.log.front();
    ASSERT_EQ(boxes.size(), 2u);
    const std::string folder = (ProgramFolder() / "Data" / "System" / "screens").string();
    EXPECT_NE(boxes[0].text.find(folder + "/box.xml"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[1].text.find(folder + "/msg_ok.xml"), std::string::npos) << boxes[1].text;
}

TEST_F(GameMessageOperationsTest, WithoutAMessagesFileTheBoxStillOpens)
{
    data.Write("System/messages.xml", "");
    StartGame();
    game->ShowMessageBox(0, 2, 1);
    EXPECT_EQ(TopScreen(game->MenuScreens()), "msg_okcancel");
}

TEST_F(GameMessageOperationsTest, TakenDocumentsBelongToTheCurrentLevel)
{
    data.Write("level_00/Globals/letter.xml", "<screen id=\"The letter\"/>");
    StartAdventure();
    game->TakeDocument("letter");
    // The same document in other letters is not taken twice, and a name that climbs out of the
    // level's folder is refused, so three calls leave one entry. Its title comes from the id of
    // the document's screen element.
    game->TakeDocument("LETTER");
    game->TakeDocument("..\\..\\outside");
    ASSERT_EQ(g_globals->Count(), 1);
    EXPECT_STREQ(g_globals->At(0)->dir, "level_00");
    EXPECT_STREQ(g_globals->At(0)->name, "letter");
    EXPECT_STREQ(g_globals->At(0)->title, "The letter");
}

TEST_F(GameMessageOperationsTest, ShowDocumentOpensTheDocumentScreenOnlyForANameInsideTheLevel)
{
    data.Write("level_00/Globals/letter.xml", "<screen id=\"The letter\"/>");
    StartAdventure();
    // Among these are a path that climbs out of the level, a rooted one and one with a drive
    // letter. None may change the top screen, so the bar stays in front.
    for (const char* name : {"..\\..\\System\\screens\\main", "\\letter", "", "c:letter"}) {
        game->ShowDocument(name);
        EXPECT_EQ(TopScreen(game->GameScreens()), "adventure") << name;
    }
    game->ShowDocument("letter");
    EXPECT_EQ(TopScreen(game->GameScreens()), "local_doc");
}

TEST_F(GameMessageOperationsTest, DisplayNamesReplaceAKnownLevelAndScene)
{
    StartGame();
    // Names are matched without regard to case. Both are replaced or neither is: scene_03 is
    // unknown, so level_00 keeps its folder name too, although the level itself is known.
    const struct {
        const char* level;
        const char* scene;
        const char* expectedLevel;
        const char* expectedScene;
    } cases[] = {
        {"level_00", "scene_01", "Caldrevin", "Hall"},
        {"LEVEL_00", "Scene_02", "Caldrevin", "Garden"},
        {"level_00", "scene_03", "level_00", "scene_03"},
        {"level_01", "scene_01", "level_01", "scene_01"},
        {"", "", "", ""},
    };
    for (const auto& entry : cases) {
        // The lookup overwrites its arguments in place, so both buffers have the full field size
        // and not just room for the short names put in.
        char level[kNameFieldSize];
        char scene[kNameFieldSize];
        CopyBounded(level, entry.level);
        CopyBounded(scene, entry.scene);
        game->LookupDisplayNames(level, scene);
        EXPECT_STREQ(level, entry.expectedLevel) << entry.level << " / " << entry.scene;
        EXPECT_STREQ(scene, entry.expectedScene) << entry.level << " / " << entry.scene;
    }
}

TEST_F(GameMessageOperationsTest, FxSoundsOutsideTheLevelsFxFolderAreNotOpened)
{
    StartAdventure();
    // Null is the answer for a file that is not there as well as for a path outside the folder and
    // for a null name, so whoever opens a sound must be ready for it.
    EXPECT_EQ(game->OpenFxSound("missing.mp3"), nullptr);
    EXPECT_EQ(game->OpenFxSound("..\\..\\System\\screens\\menu.mp3"), nullptr);
    EXPECT_EQ(game->OpenFxSound(nullptr), nullptr);
}

TEST_F(GameMessageOperationsTest, HoveringWithNothingHeldLeavesTheCursorAlone)
{
    StartAdventure();
    Rules().combines = true;
    // Puts an image on the cursor that the hover would have to change if it did anything. The
    // rules are set to allow everything, so only the empty hand can be what stops it.
    ShowCarriedImage(&key->cursorHighlight);
    game->HoverInventoryItem(key);
    EXPECT_EQ(g_cursorManager->CarriedItem(), key->cursorHighlight.Image());
    EXPECT_TRUE(Rules().calls.empty());
}

TEST_F(GameMessageOperationsTest, HoveringWithAHeldItemShowsWhetherTheTwoCombine)
{
    StartAdventure();
    HoldLamp();
    Rules().combines = true;
    game->HoverInventoryItem(key);
    // The cursor shows the held lamp's highlight, not the key's: the image belongs to the item in
    // the hand, while the item under the pointer only decides which of the two is shown.
    EXPECT_EQ(g_cursorManager->CarriedItem(), lamp->cursorHighlight.Image());
    Rules().combines = false;
    game->HoverInventoryItem(key);
    EXPECT_EQ(g_cursorManager->CarriedItem(), lamp->cursorImage.Image());
    // The rules are asked anew at each hover, so a changed answer shows at the next one.
    EXPECT_EQ(Rules().calls, (std::vector<std::string>{"can key lamp", "can key lamp"}));
}

// Without rules the hover falls back to the normal image, and combining and using do nothing, so
// the lamp stays in the hand.
TEST_F(GameMessageOperationsTest, WithoutItemRulesNothingCombines)
{
    StartAdventure(false);
    HoldLamp();
    game->HoverInventoryItem(key);
    EXPECT_EQ(g_cursorManager->CarriedItem(), lamp->cursorImage.Image());
    game->CombineHeldItemWith(key);
    game->UseItem(key);
    EXPECT_EQ(g_itemTable->HeldItem(), lamp);
}

TEST_F(GameMessageOperationsTest, CombiningAsksTheRulesFirstAndCombinesOnlyWhenAllowed)
{
    StartAdventure();
    game->CombineHeldItemWith(key);
    EXPECT_TRUE(Rules().calls.empty()) << "nothing held";

    HoldLamp();
    game->CombineHeldItemWith(key);
    EXPECT_EQ(Rules().calls, (std::vector<std::string>{"can key lamp"}));
    EXPECT_EQ(g_cursorManager->CarriedItem(), lamp->cursorImage.Image());

    Rules().calls.clear();
    Rules().combines = true;
    // Sets the highlight that a hover would have left, so that the check below can see the normal
    // image being put back. Without this line it would pass even if the cursor were not touched.
    ShowCarriedImage(&lamp->cursorHighlight);
    game->CombineHeldItemWith(key);
    EXPECT_EQ(Rules().calls, (std::vector<std::string>{"can key lamp", "combine key lamp"}));
    EXPECT_EQ(g_cursorManager->CarriedItem(), lamp->cursorImage.Image()) << "still held: its normal image";
}

TEST_F(GameMessageOperationsTest, ACombinationThatUsesUpTheHeldItemClearsTheCursor)
{
    StartAdventure();
    HoldLamp();
    Rules().combines = true;
    Rules().combineDropsHeldItem = true;
    game->CombineHeldItemWith(key);
    // The rule has dropped the lamp during Combine, so the game must look at the hand again
    // afterwards; putting the lamp's normal image back would leave a picture on the cursor for an
    // item no longer held.
    EXPECT_EQ(g_itemTable->HeldItem(), nullptr);
    EXPECT_EQ(g_cursorManager->CarriedItem(), nullptr);
}

TEST_F(GameMessageOperationsTest, UsingAnItemHandsItsNameToTheRules)
{
    StartAdventure();
    game->UseItem(key);
    // A null item is ignored without asking the rules, so one call is recorded and not two.
    game->UseItem(nullptr);
    EXPECT_EQ(Rules().calls, (std::vector<std::string>{"use key"}));
}

TEST_F(GameMessageOperationsTest, MenuButtonsFlashByNameAndTheMapOpensOnlyWhenTheLevelAllowsIt)
{
    StartAdventure();
    screens.log.clear();
    // map, note and pedia arrive as a = 0, 1 and 2 whatever their case. "notebook" shows that the
    // whole name must match, not just its beginning.
    for (const char* name : {"map", "Note", "PEDIA", "notebook", ""}) {
        game->FlashMenuButton(name);
    }
    game->FlashMenuButton(nullptr);
    EXPECT_EQ(MessagesTo("adventure"), (std::vector<Received>{{"adventure", kMessageFlashButton, 0, 0, ""},
                                                              {"adventure", kMessageFlashButton, 1, 0, ""},
                                                              {"adventure", kMessageFlashButton, 2, 0, ""}}));

    struct Case {
        i32 allowed;
        bool enable;
        i32 message;
    };
    // The map is enabled only when the variable allows it and the call asks for it, which is one
    // case in four. A refused request still sends the disabled message, so the bar is told in each
    // case.
    const Case cases[] = {
        {0, true, kMessageMapDisabled}, {1, true, kMessageMapEnabled},
        {1, false, kMessageMapDisabled}, {0, false, kMessageMapDisabled},
    };
    for (const Case& c : cases) {
        game->SetVariable("map_enabled", c.allowed);
        // Makes sure the variable has really taken the value, since the expected message depends
        // on it.
        ASSERT_EQ(game->GetVariable("map_enabled"), c.allowed);
        screens.log.clear();
        game->EnableMap(c.enable);
        EXPECT_EQ(MessagesTo("adventure"), (std::vector<Received>{{"adventure", c.message, 0, 0, ""}}))
            << "allowed " << c.allowed << ", enable " << c.enable;
    }
}

TEST_F(GameMessageOperationsTest, AnAdventureStartsWithItsBarShown)
{
    StartGame();
    ASSERT_TRUE(game->NewGame());
    const std::vector<Received> received = MessagesTo("adventure");
    // Looks for the one message among all that the start sends to the bar, so further messages or
    // another order do not matter.
    EXPECT_NE(std::find(received.begin(), received.end(), Received{"adventure", kMessageInterface, 1, 0, ""}),
              received.end())
        << "a bar hidden by a script of an earlier game is shown again";
}

// The drawer is the data's to close: a scene's entry list that opened it is not undone when its
// start node enters.
TEST_F(GameMessageOperationsTest, EnteringANodeOnlyTellsTheTopScreen)
{
    StartAdventure();
    game->OpenInventory();
    screens.log.clear();
    game->OnNodeEntered("n2");
    const std::vector<Received> received = MessagesTo("adventure");
    // One message in all: a command to close the drawer, which was opened just above, would be a
    // second entry.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].msg, kMessageNodeEntered);
}

// A narration sounds on into a talk or a movie: when it ends, it takes its own line away, but
// not a line that a topic or a movie has shown since.
class GameNarrationSubtitleTest : public GameMessageOperationsTest, public testing::WithParamInterface<bool> {};

TEST_P(GameNarrationSubtitleTest, TheNarrationsEndHidesOnlyItsOwnLine)
{
    const bool anotherLine = GetParam();
    std::ifstream tone(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/game/tone.mp3", std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(tone), std::istreambuf_iterator<char>()};
    ASSERT_FALSE(bytes.empty()) << "the tone is built with the tests";
    // Replaces the standard level file with one that also names a narrations file; without it the
    // adventure would have no narration to play.
    data.Write("level_00/level.xml",
               "<level><scenes><scene name=\"Hall\" path=\"scene_01\"/></scenes><start scene=\"scene_01\"/>"
               "<variables file=\"vars.xml\"/><items file=\"items.xml\"/>"
               "<narrations file=\"narrations.xml\"/></level>");
    data.Write("level_00/narrations.xml", "<narrations><narration name=\"far\" file=\"far.mp3\"/></narrations>");
    data.Write("level_00/Narration/far.mp3", bytes);
    data.Write("level_00/Narration/narration_en.xml",
               "<subtitles><subtitle name=\"far\" text=\"The far end\"/></subtitles>");
    // Has to be set before the adventure starts, so that the line is taken from narration_en.xml
    // and subtitles are shown.
    CopyBounded(settings.language, "en");
    settings.subtitle = 1;
    StartAdventure();
    ASSERT_NE(g_narrationTable, nullptr);
    ASSERT_GT(g_narrationTable->Play("far"), 0.0f);
    if (anotherLine) {
        // Takes the place of the narration's own line while the narration is still sounding.
        game->ShowSubtitle("The gate opens with a code.");
    }
    screens.log.clear();
    g_narrationTable->Stop();
    // The messages are looked at only after the stop and a poll of the finished sounds, so it
    // makes no difference which of the two reports the end.
    g_soundManager->PollCompletions();
    const std::vector<Received> received = MessagesTo("adventure");
    const bool hidden = std::any_of(received.begin(), received.end(),
                                    [](const Received& entry) { return entry.msg == kMessageSubtitleHide; });
    EXPECT_EQ(hidden, !anotherLine);
}

INSTANTIATE_TEST_SUITE_P(Lines, GameNarrationSubtitleTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             // The names become part of the test names, where GoogleTest allows
                             // only letters, digits and underscores; false gives Alone and true
                             // gives UnderAnotherLine.
                             return info.param ? std::string("UnderAnotherLine") : std::string("Alone");
                         });

// Counts the notices of a movie's end.
struct MovieEnd final : ICallback {
    // Counts instead of setting a flag, so that an end reported twice would fail the tests, which
    // expect exactly one.
    void Notify(void*) override { ++notified; }
    i32 notified = 0;
};

// The three frames kmvtool encodes for the game tests, in the level's movie folder.
class GamePlayMovieTest : public GameMessageOperationsTest {
protected:
    void SetUp() override
    {
        // The base writes the standard level first, then the movie is added to its folder, and
        // only then does the adventure start. The log is cleared last, so the tests see what
        // PlayMovie itself sends.
        GameMessageOperationsTest::SetUp();
        std::ifstream file(std::string(CALDREVIN_BINARY_DIR) + "/fixtures/game/short.kmv", std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        ASSERT_FALSE(bytes.empty()) << "the movie is built with the tests";
        data.Write("level_00/Movie/short.kmv", bytes);
        StartAdventure();
        screens.log.clear();
    }

    // Frames of a twentieth of a second until the movie has ended; false when it never does. The
    // movie's reader fills its first chunk in real time, late on a loaded machine: the frames go on
    // until the end.
    bool FramesUntilTheMovieEnds()
    {
        for (const HangGuard guard; game->IsMoviePlaying() && !guard.Expired();) {
            // The fake clock moves the game's time on, while the sleep below gives the movie's
            // reader real time to work; the loop needs both to reach the end.
            clock.Advance(0.05);
            game->Frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // Asks the game again instead of looking at the guard, so a movie that ends in the very
        // last frame allowed still counts as ended.
        return !game->IsMoviePlaying();
    }
    std::vector<i32> CodesTo(const std::string& screen) const
    {
        std::vector<i32> codes;
        for (const Received& entry : MessagesTo(screen)) {
            codes.push_back(entry.msg);
        }
        return codes;
    }

    // The clock and the end callback below are members of this class and are destroyed before the
    // base destructor runs. The game is ended here, while both still exist.
    ~GamePlayMovieTest() override { game.reset(); }

    FakeClock clock;
    MovieEnd end;
};

TEST_F(GamePlayMovieTest, ACutStopsTheWorldAtOnceAndTheEndStartsItAgain)
{
    // The second argument chooses between a cut, as here, and a fade. With a cut the world is
    // paused and input is off when the call returns, before any frame has run.
    ASSERT_TRUE(game->PlayMovie("short.kmv", false, &end, nullptr));
    EXPECT_EQ(MessagesTo("adventure"), (std::vector<Received>{{"adventure", kMessageInventorySet, 0, 0, ""},
                                                              {"adventure", kMessageSubtitlePanel, 0, 0, ""}}));
    EXPECT_TRUE(g_engineClock->IsPaused());
    EXPECT_FALSE(g_cursorManager->IsInputEnabled());
    EXPECT_FALSE(game->CurrentScene()->IsFadingOut());
    ASSERT_TRUE(FramesUntilTheMovieEnds());
    EXPECT_EQ(end.notified, 1);
    EXPECT_FALSE(g_engineClock->IsPaused());
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
    // Hiding the subtitle is the last thing the bar is told, so no line of the movie stays on the
    // screen.
    EXPECT_EQ(CodesTo("adventure").back(), kMessageSubtitleHide);
}

TEST_F(GamePlayMovieTest, AFadeRunsTheWorldUntilTheSceneHasFadedOut)
{
    ASSERT_TRUE(game->PlayMovie("short.kmv", true, &end, nullptr));
    // A fade announces itself to the bar and hides the subtitle at once, instead of sending the
    // two messages a cut sends.
    EXPECT_EQ(CodesTo("adventure"), (std::vector<i32>{kMessageMovieFade, kMessageSubtitleHide}));
    EXPECT_FALSE(g_cursorManager->IsInputEnabled());
    EXPECT_TRUE(game->CurrentScene()->IsFadingOut());
    EXPECT_FALSE(g_engineClock->IsPaused()) << "the clock runs while the scene fades out";
    // Half a second is not enough for the fade, and the 0.6 added below makes 1.1 seconds, which
    // is. Between the two steps the world must still be running and the end must not have been
    // reported.
    clock.Advance(0.5);
    game->Frame();
    EXPECT_FALSE(g_engineClock->IsPaused());
    EXPECT_EQ(end.notified, 0);
    clock.Advance(0.6);
    game->Frame();
    EXPECT_TRUE(g_engineClock->IsPaused()) << "the movie starts when the fade-out has finished";
    ASSERT_TRUE(FramesUntilTheMovieEnds());
    EXPECT_EQ(end.notified, 1);
    EXPECT_FALSE(g_engineClock->IsPaused());
    EXPECT_TRUE(g_cursorManager->IsInputEnabled());
}

}  // namespace
