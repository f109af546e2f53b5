/*
 * Tests an adventure scene's button bar and its item drawer, subtitle, dialogue and phone panels
 * by feeding it messages, clicks and keys and reading back what it does to a fake page. A bar test
 * calls OnShow first and then mixes OnMessage, OnEvent, OnChar, OnUpdate and OnDraw, while a fake
 * clock supplies the time for slides, blinks, scrolling and fades. The reactions land in three
 * recorders: the page's call log and state maps, the list of played sounds, and the game's item
 * calls. The game, item table and cursor are reached through globals, which the fixture sets
 * before a test body runs and clears afterwards.
 */
#include "screens/AdventureBar.h"
#include "screens/AdventureControls.h"
#include "screens/AdventureGameTime.h"
#include "screens/AdventureHandler.h"

#include "game/AdventureMessage.h"
#include "game/ItemTable.h"
#include "graphics/TiledImage.h"
#include "gui/CursorManager.h"
#include "gui/GuiButton.h"
#include "gui/GuiHandler.h"
#include "gui/IGuiScreen.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeGame.h"

#include <gtest/gtest.h>

#include <tinyxml.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace {

// A page that records what the bar does to it. The subtitle control (16) behaves as a static
// text: its line count follows the line feeds of its text, and each scroll step it is asked for
// has finished when the next one starts.
class RecordingScreen final : public IGuiScreen {
public:
    // Calls as text in the order they came. Tests compare these strings literally, so a changed
    // format here breaks the expectations below. Booleans print as 1 or 0, as in
    // "GroupVisible(3,1)".
    std::vector<std::string> log;
    // The last state set for each id. Reading a missing id through operator[] inserts false, so a
    // false expectation also holds for an id that was not touched; where the call itself matters,
    // tests look in the log.
    std::map<i32, bool> groupShown;
    // The controls of a group, shown and hidden with it.
    std::map<i32, std::vector<i32>> members;
    // Holds the vertical offset only; the horizontal one appears just in the log. A reset stores
    // 0, so a finished slide and an unmoved panel read the same here.
    std::map<i32, i32> groupOffset;
    std::map<i32, bool> shown;
    std::map<i32, bool> enabled;
    std::string subtitle;
    // Steps requested since the last text was set; a new text starts again at 0.
    i32 scrollSteps = 0;

    // Matches a whole entry and ignores its position, so it proves that a call was made but not
    // when or how often.
    bool Logged(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }

    bool OpenWithFile(const char* name, const char* file) override
    {
        log.push_back(std::string("OpenWithFile(") + name + "," + file + ")");
        return true;
    }
    bool Open(const char* name) override
    {
        log.push_back(std::string("Open(") + name + ")");
        return true;
    }
    void Close() override { log.emplace_back("Close()"); }
    void CloseToThis() override { log.emplace_back("CloseToThis()"); }
    void SetVisible(const i32 id, const bool visible) override
    {
        shown[id] = visible;
        log.push_back("Visible(" + std::to_string(id) + "," + std::to_string(visible) + ")");
    }
    // Passes the group's state on to its listed members, overwriting what was set on them one by
    // one. A group without a member list changes no control.
    void SetGroupVisible(const i32 group, const bool visible) override
    {
        groupShown[group] = visible;
        for (const i32 id : members[group]) {
            shown[id] = visible;
        }
        log.push_back("GroupVisible(" + std::to_string(group) + "," + std::to_string(visible) + ")");
    }
    void SetVisibleRange(i32, i32, bool) override { log.emplace_back("VisibleRange"); }
    void SetEnabled(const i32 id, const bool on) override
    {
        enabled[id] = on;
        log.push_back("Enabled(" + std::to_string(id) + "," + std::to_string(on) + ")");
    }
    i32 SendMessage(const i32 id, const i32 msg, const intptr_t a, const intptr_t b) override
    {
        // These arguments carry addresses, which differ from run to run. Logging them as "ptr" or
        // "null" keeps the entries comparable with fixed strings; other values are printed as
        // numbers.
        const bool pointer = (id == kControlSubtitle && msg == 0) || (id >= kControlFirstSlot && id <= kControlLastSlot);
        log.push_back("Message(" + std::to_string(id) + "," + std::to_string(msg) + "," + std::to_string(a) + "," +
                      (pointer ? (b != 0 ? "ptr" : "null") : std::to_string(b)) + ")");
        if (id != kControlSubtitle) {
            return 0;
        }
        // Message 0 replaces the text, 3 asks for one scroll step and 2 asks for the number of
        // lines left. A null text counts as an empty one.
        if (msg == 0) {
            subtitle = b != 0 ? reinterpret_cast<const char*>(b) : "";
            scrollSteps = 0;
        } else if (msg == 3) {
            ++scrollSteps;
        } else if (msg == 2) {
            // The newest step is still under way, so it does not reduce the count yet. With six
            // lines the answer is 6 after one step, 5 after two and 4 after three.
            return SubtitleLines() - std::max(0, scrollSteps - 1);
        }
        return 0;
    }
    i32 SendToPrevious(i32, intptr_t, intptr_t) override { return 0; }
    void SetGroupOffset(const i32 group, const i32 dx, const i32 dy) override
    {
        groupOffset[group] = dy;
        log.push_back("GroupOffset(" + std::to_string(group) + "," + std::to_string(dx) + "," + std::to_string(dy) + ")");
    }
    void ResetGroupOffset(const i32 group) override
    {
        groupOffset[group] = 0;
        log.push_back("ResetOffset(" + std::to_string(group) + ")");
    }
    bool IsHovered(i32) const override { return false; }
    void LoadHints(const char*) override {}

private:
    i32 SubtitleLines() const
    {
        // An empty text has no lines; any other has one more than its line feeds, so
        // "one\ntwo\nthree" gives 3.
        return subtitle.empty() ? 0 : 1 + static_cast<i32>(std::count(subtitle.begin(), subtitle.end(), '\n'));
    }
};

// Where the bar's sounds go.
class SoundRecorder final : public IGuiHandler {
public:
    std::vector<i32> played;
    void PlaySound(const i32 index) override { played.push_back(index); }

private:
    // The private destructor rules out a recorder on the stack or as a plain member. That is why
    // the fixture creates it with new and ends it with Release().
    ~SoundRecorder() override = default;
};

// A recording game whose rules view can be switched on and whose item operations log the
// item's name.
class BarGame final : public FakeGame {
public:
    bool rulesView = false;
    // Item operations in call order, such as "Hover(lamp)". Repeated calls are kept, so tests can
    // count them.
    std::vector<std::string> itemCalls;

    bool IsRulesViewActive() const override { return rulesView; }
    void HoverInventoryItem(Item* item) override { Record("Hover", item); }
    void CombineHeldItemWith(Item* item) override { Record("Combine", item); }
    void UseItem(Item* item) override { Record("Use", item); }

private:
    void Record(const char* what, const Item* item)
    {
        itemCalls.push_back(std::string(what) + "(" + (item != nullptr ? item->name : "null") + ")");
    }
};

// Items: lamp 7 and key 5 (both can be carried), coin 9 (used from the drawer), and fillers
// f1.. with ids 101.. .
std::string ItemsXml(const int fillers)
{
    // The three named items come first and the fillers follow, so f1 has id 101 and f9 has id 109.
    // Tests use these ids to tell which inventory slot a control shows.
    std::string xml = "<items><item name=\"lamp\" id=\"7\" def=\"true\"/><item name=\"key\" id=\"5\"/>"
                      "<item name=\"coin\" id=\"9\" use=\"true\"/>";
    for (int i = 1; i <= fillers; ++i) {
        xml += "<item name=\"f" + std::to_string(i) + "\" id=\"" + std::to_string(100 + i) + "\"/>";
    }
    return xml + "</items>";
}

class AdventureBarTest : public ::testing::Test {
protected:
    // The members, bar included, are built before this body runs, so the globals are set only
    // after the bar's constructor. Nothing in that constructor may depend on them.
    AdventureBarTest()
    {
        g_game = &game;
        g_itemTable = &items;
        g_cursorManager = &cursor;
        TiXmlDocument document;
        document.Parse(ItemsXml(12).c_str());
        items.Parse(document.RootElement());
        for (i32 index = 0; index < items.Count(); ++index) {
            // Gives each item an image object of its own. The slot tests compare image addresses
            // to tell which item the cursor carries, and that works only if no two items share
            // one.
            items.At(index).cursorImage.image = std::make_unique<TiledImage>();
        }
    }
    // The body runs before the members are destroyed, so the bar goes away when the recorder has
    // been released and the globals are null again.
    ~AdventureBarTest() override
    {
        sounds->Release();
        g_cursorManager = nullptr;
        g_itemTable = nullptr;
        g_game = nullptr;
    }

    Item& ItemNamed(const char* name) { return *items.FindItem(name); }
    void Take(const char* name) { items.AddToInventory(items.FindItem(name)); }
    // Moves the clock first and then gives the bar one frame at the new time. Without an argument
    // no time passes, but work that waits for the next frame still gets done.
    void Update(const double seconds = 0.0)
    {
        clock.Advance(seconds);
        bar.OnUpdate(screen);
    }
    // Texts and choice lists travel as addresses cast to intptr_t in b, while a holds a number
    // such as a count, an index or an on/off flag.
    void Message(const i32 msg, const intptr_t a = 0, const intptr_t b = 0) { bar.OnMessage(screen, msg, a, b); }
    void Click(const i32 id) { bar.OnEvent(screen, id, kGuiEventClick); }
    std::vector<i32>& Played() { return sounds->played; }

    FakeClock clock;
    BarGame game;
    ItemTable items;
    CursorManager cursor;
    RecordingScreen screen;
    // Must stay declared before bar: members are initialised in declaration order, and bar's
    // initialiser dereferences this pointer.
    SoundRecorder* sounds = new SoundRecorder();
    AdventureBar bar{*sounds};
};

TEST_F(AdventureBarTest, ShowSetsGroupsHidesHighlightsAndFillsTheSlots)
{
    Take("lamp");
    Take("coin");
    bar.OnShow(screen);
    EXPECT_FALSE(screen.groupShown[kGroupDrawer]);
    EXPECT_FALSE(screen.groupShown[kGroupSubtitle]);
    EXPECT_FALSE(screen.groupShown[kGroupDialogue]);
    EXPECT_FALSE(screen.groupShown[kGroupPhone]);
    EXPECT_TRUE(screen.groupShown[kGroupBar]);
    EXPECT_FALSE(screen.shown[kControlDebugNodeName]);
    for (const i32 id : {kControlMapHighlight, kControlNoteHighlight, kControlPediaHighlight}) {
        EXPECT_FALSE(screen.shown[id]) << id;
    }
    // Control 12 is the map button. Value 20 is its enabled look and 21 its disabled one, as the
    // map messages in the table below show.
    EXPECT_TRUE(screen.Logged("Message(12,20,0,0)"));
    // The log has control, message and two arguments. Controls 18 to 24 show inventory slots 0 to
    // 6 while the view is at its start, so the lamp, taken first, appears at 18 and the coin at
    // 19.
    EXPECT_TRUE(screen.Logged("Message(18,0,0,null)")) << "lamp: plain cursor, no icon loaded";
    EXPECT_TRUE(screen.Logged("Message(19,0,3,null)")) << "coin: the use cursor";
    EXPECT_TRUE(screen.Logged("Message(19,1,0,ptr)"));
    EXPECT_FALSE(screen.Logged("Message(20,0,0,null)")) << "empty slots stay as shown";
    EXPECT_FALSE(screen.enabled[kControlDrawerLeft]);
    EXPECT_FALSE(screen.enabled[kControlDrawerRight]);
    EXPECT_TRUE(Played().empty()) << "showing never opens the drawer";
}

// One message sent to a bar that has just been shown. Each text in logged must appear in the
// page's log, in any order; an empty list demands that the page is left alone. The sounds must
// match exactly, in order and number.
struct MessageCase {
    i32 msg;
    intptr_t a;
    std::vector<std::string> logged;
    std::vector<i32> sounds;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const MessageCase& testCase, std::ostream* os)
{
    *os << "msg=" << testCase.msg << " a=" << testCase.a;
}

class AdventureMessageTest : public AdventureBarTest, public ::testing::WithParamInterface<MessageCase> {};

TEST_P(AdventureMessageTest, ReactsOnAShownBar)
{
    const MessageCase& c = GetParam();
    bar.OnShow(screen);
    // Drops what the show itself logged, so that the entries checked below come from the message
    // or the frame after it.
    screen.log.clear();
    EXPECT_EQ(bar.OnMessage(screen, c.msg, c.a, 0), 0);
    // A frame without elapsed time puts a slide at its starting offset. That is where the table's
    // GroupOffset values of 100 and -94 come from.
    Update();
    for (const std::string& entry : c.logged) {
        EXPECT_TRUE(screen.Logged(entry)) << entry;
    }
    if (c.logged.empty()) {
        const auto reaction = std::find_if(screen.log.begin(), screen.log.end(), [](const std::string& entry) {
            return entry.rfind("Enabled(", 0) != 0;  // the scroll buttons are set every frame
        });
        // The text after << is evaluated only when the expectation fails, so the end iterator is
        // not dereferenced when no reaction was found.
        EXPECT_EQ(reaction, screen.log.end()) << *reaction;
    }
    EXPECT_EQ(Played(), c.sounds);
}

// Closing messages sent to panels that are already closed must do nothing and stay silent. The
// Toggle and Open messages slide the drawer in with a sound, while Set places it at once without
// one. The flash indices 0 to 2 each have their own bell, and the values just outside, -1 and 3,
// are ignored. A flash logs nothing on its first frame because the highlight lights up only half a
// second later.
INSTANTIATE_TEST_SUITE_P(
    Table, AdventureMessageTest,
    ::testing::Values(MessageCase{kMessageSubtitleOpen, 0, {"Message(16,0,0,ptr)", "GroupVisible(4,1)", "GroupOffset(4,0,100)"}, {}},
                      MessageCase{kMessageSubtitleHide, 0, {}, {}},
                      MessageCase{kMessageSubtitlePanel, 1, {"ResetOffset(4)", "GroupVisible(4,1)", "Message(16,0,0,ptr)"}, {}},
                      MessageCase{kMessageSubtitlePanel, 0, {"ResetOffset(4)", "GroupVisible(4,0)", "Message(16,0,0,ptr)"}, {}},
                      MessageCase{kMessageDialogueChoices, 2, {"Message(17,0,2,0)", "GroupVisible(5,1)", "GroupOffset(5,0,100)"}, {}},
                      MessageCase{kMessageDialogueClose, 0, {}, {}},
                      MessageCase{kMessageInventoryOpen, 0, {"GroupVisible(3,1)", "GroupOffset(3,0,-94)"}, {kSoundInventoryOpen}},
                      MessageCase{kMessageInventoryClose, 0, {}, {}},
                      MessageCase{kMessageInventoryToggle, 0, {"GroupVisible(3,1)", "GroupOffset(3,0,-94)"}, {kSoundInventoryOpen}},
                      MessageCase{kMessageInventorySet, 1, {"ResetOffset(3)", "GroupVisible(3,1)"}, {}},
                      MessageCase{kMessagePhoneOn, 0, {"GroupVisible(6,1)"}, {kSoundPhoneOn}},
                      MessageCase{kMessagePhoneOff, 0, {}, {}},
                      MessageCase{kMessageMapEnabled, 0, {"Message(12,20,0,0)"}, {}},
                      MessageCase{kMessageMapDisabled, 0, {"Message(12,21,0,0)"}, {}},
                      MessageCase{kMessageFlashButton, 0, {}, {kSoundMapSign}},
                      MessageCase{kMessageFlashButton, 1, {}, {kSoundNoteBell}},
                      MessageCase{kMessageFlashButton, 2, {}, {kSoundEncyclopediaBell}},
                      MessageCase{kMessageFlashButton, 3, {}, {}},
                      MessageCase{kMessageFlashButton, -1, {}, {}},
                      MessageCase{kMessageInterface, 0, {"GroupVisible(1,0)"}, {}},
                      MessageCase{kMessageInterface, 1, {"GroupVisible(1,1)", "Visible(35,0)", "Visible(36,0)", "Visible(37,0)"}, {}},
                      MessageCase{kMessageSpecialNodeLeft, 0, {}, {}}, MessageCase{kMessageSpecialNodeEntered, 0, {}, {}},
                      MessageCase{kMessageNodeEntered, 0, {}, {}}, MessageCase{27, 0, {}, {}}, MessageCase{28, 0, {}, {}},
                      MessageCase{kMessageMovieFade, 0, {}, {}}));

TEST_F(AdventureBarTest, OpenPanelsCloseOnTheirMessagesWithTheirSounds)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("one line"));
    Message(kMessageInventoryOpen);
    Message(kMessagePhoneOn);
    Update(0.5);
    ASSERT_TRUE(bar.IsSubtitleOpen());
    ASSERT_TRUE(bar.IsDrawerOpen());
    EXPECT_EQ(screen.subtitle, "one line");
    // Forgets the opening sounds, so the comparison further down covers the closing ones alone.
    Played().clear();

    Message(kMessageSubtitleHide);
    Message(kMessageInventoryClose);
    Message(kMessagePhoneOff);
    // The second message finds the phone hidden already and must not add another sound; the
    // expected list therefore has kSoundPhoneOff once.
    Message(kMessagePhoneOff);
    Update(0.5);
    EXPECT_FALSE(bar.IsSubtitleOpen());
    EXPECT_FALSE(bar.IsDrawerOpen());
    EXPECT_FALSE(bar.IsPhoneShown());
    EXPECT_FALSE(screen.groupShown[kGroupSubtitle]);
    EXPECT_FALSE(screen.groupShown[kGroupDrawer]);
    EXPECT_FALSE(screen.groupShown[kGroupPhone]);
    EXPECT_EQ(Played(), (std::vector<i32>{kSoundInventoryClose, kSoundPhoneOff}));

    Message(kMessageInterface, 0);
    bar.OnShow(screen);
    EXPECT_FALSE(bar.IsBarShown());
    EXPECT_FALSE(screen.groupShown[kGroupBar]) << "a hidden bar stays hidden when shown again";
}

// A movie's line that has ended is an empty text: the panel leaves with it instead of staying up
// empty, and the next line brings it back.
TEST_F(AdventureBarTest, AnEmptySubtitleTakesThePanelAway)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("The code comes by message."));
    Update(0.5);
    ASSERT_TRUE(screen.groupShown[kGroupSubtitle]);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>(""));
    EXPECT_FALSE(bar.IsSubtitleOpen());
    EXPECT_EQ(screen.subtitle, "");
    // One update half a second after the message already finds the panel hidden, so the slide
    // counts from the message and not from the first frame after it.
    Update(0.5);
    EXPECT_FALSE(screen.groupShown[kGroupSubtitle]) << "the empty box has slid away";
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>(""));
    EXPECT_FALSE(bar.IsSubtitleOpen()) << "an empty text opens nothing";
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("Next line"));
    Update(0.5);
    EXPECT_TRUE(screen.groupShown[kGroupSubtitle]);
    EXPECT_EQ(screen.subtitle, "Next line");
}

// A movie's track ends one line and starts the next in one update: the open panel only changes
// its text, without sliding away and in again.
TEST_F(AdventureBarTest, ALineFollowingAtOnceOnlyChangesTheText)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("First line"));
    Update(0.5);
    Update(0.1);
    ASSERT_TRUE(screen.groupShown[kGroupSubtitle]);
    screen.log.clear();
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>(""));
    // Both messages arrive before the next frame. The closing slide asked for by the empty text
    // has not touched the page yet, and the new text cancels it.
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("Second line"));
    EXPECT_TRUE(bar.IsSubtitleOpen());
    // The steps add up, so the panel is looked at after 0, 0.25 and 0.75 seconds. Had it begun to
    // slide away, the second look would find an offset of 50 and the third a hidden group.
    for (const double seconds : {0.0, 0.25, 0.5}) {
        Update(seconds);
        EXPECT_TRUE(screen.groupShown[kGroupSubtitle]) << seconds;
        EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 0) << seconds;
    }
    EXPECT_EQ(screen.subtitle, "Second line");
    // An offset of 0 could also mean that a slide had come and gone. The log settles it: no call
    // moved, showed or hid group 4.
    EXPECT_FALSE(std::any_of(screen.log.begin(), screen.log.end(), [](const std::string& entry) {
        return entry.rfind("GroupOffset(4,", 0) == 0 || entry.rfind("GroupVisible(4,", 0) == 0;
    })) << "the panel stays where it is";
}

// With a pause between two lines the panel leaves at the end of the first and comes back from
// below with the second.
TEST_F(AdventureBarTest, ALineAfterAPauseBringsThePanelBackFromBelow)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("First line"));
    Update(0.5);
    Update(0.1);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>(""));
    Update(0.0);
    Update(0.25);
    // The way is 100 pixels in half a second, so after 0.25 seconds the panel stands at 100 * 0.25
    // / 0.5 = 50.
    EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 50) << "half way down";
    Update(0.25);
    EXPECT_FALSE(screen.groupShown[kGroupSubtitle]);
    Update(1.0);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("Second line"));
    Update(0.0);
    EXPECT_TRUE(screen.groupShown[kGroupSubtitle]);
    EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 100) << "it comes from 100 pixels below";
    Update(0.5);
    EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 0);
    EXPECT_EQ(screen.subtitle, "Second line");
}

// A line that ends just before the bar is shown again (back from the map or the game menu): the
// show hides the empty panel and drops the end, so the next line brings the panel back from
// below, and without one nothing slides.
TEST_F(AdventureBarTest, ALineEndedJustBeforeTheBarIsShownAgainLeavesNoPendingEnd)
{
    // No frame runs between the empty text and the second show, so the end of the line is still
    // waiting when the show comes. Clearing the log last leaves in it just what happens after that
    // show.
    const auto endLineThenShow = [this] {
        bar.OnShow(screen);
        Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("First line"));
        Update(0.5);
        Update(0.1);
        Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>(""));
        bar.OnShow(screen);
        EXPECT_FALSE(screen.groupShown[kGroupSubtitle]);
        screen.log.clear();
    };
    endLineThenShow();
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("Second line"));
    Update(0.0);
    EXPECT_TRUE(screen.groupShown[kGroupSubtitle]) << "the next line brings the panel back";
    EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 100) << "it comes from 100 pixels below";
    Update(0.5);
    EXPECT_EQ(screen.groupOffset[kGroupSubtitle], 0);

    // Puts the panel away at once, so that the second round begins with a closed subtitle as the
    // first one did.
    Message(kMessageSubtitlePanel, 0);
    endLineThenShow();
    Update(0.0);
    Update(0.25);
    EXPECT_FALSE(std::any_of(screen.log.begin(), screen.log.end(), [](const std::string& entry) {
        return entry.rfind("GroupOffset(4,", 0) == 0 || entry.rfind("GroupVisible(4,", 0) == 0;
    })) << "the dropped end slides nothing";
}

TEST_F(AdventureBarTest, DialogueChoicesCloseTheSubtitleAndAChoiceClosesTheDialogue)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("Who are you?"));
    Update(0.5);
    const char* const choices[] = {"A friend.", "Nobody."};
    // The number of choices goes in a and the address of the text array in b. Opening the dialogue
    // closes the subtitle in the same call, without waiting for a frame.
    Message(kMessageDialogueChoices, 2, reinterpret_cast<intptr_t>(choices));
    EXPECT_FALSE(bar.IsSubtitleOpen());
    EXPECT_TRUE(bar.IsDialogueOpen());
    Update(0.5);
    EXPECT_FALSE(screen.groupShown[kGroupSubtitle]);
    EXPECT_TRUE(screen.groupShown[kGroupDialogue]);

    // For the dialogue control the event code is the index of the chosen option, not a kind of
    // mouse event. Code 1 therefore picks the second choice, "Nobody."
    bar.OnEvent(screen, kControlDialogue, 1);
    EXPECT_TRUE(game.WasCalled("SelectDialogueOption(1)"));
    EXPECT_FALSE(bar.IsDialogueOpen());
    Update(0.5);
    EXPECT_FALSE(screen.groupShown[kGroupDialogue]);
}

// One moment of a slide. Away from its place a panel has an offset opposite in sign to distance:
// 94 gives -94, above the resting place, and -100 gives 100, below it. An opening runs from there
// to 0, and a closing runs from 0 towards it.
struct SlideCase {
    i32 distance;
    bool opening;
    double seconds;
    i32 offset;  // expected group offset; 0 with the slide ended
    bool moving;
    bool shown;
};

// Names the case in test listings, instead of its raw bytes.
[[maybe_unused]] void PrintTo(const SlideCase& testCase, std::ostream* os)
{
    *os << "distance=" << testCase.distance << " opening=" << static_cast<int>(testCase.opening)
        << " seconds=" << testCase.seconds << " moving=" << static_cast<int>(testCase.moving)
        << " shown=" << static_cast<int>(testCase.shown);
}

class PanelSlideTest : public ::testing::TestWithParam<SlideCase> {};

TEST_P(PanelSlideTest, OffsetFollowsTheHalfSecond)
{
    const SlideCase& c = GetParam();
    RecordingScreen screen;
    // Starts from the state opposite to the one the slide leads to. An opening must therefore show
    // the group itself, from its first update on, and a closing must keep it shown until its end.
    screen.groupShown[2] = !c.opening;
    PanelSlide slide(2, c.distance);
    // With 1000 ticks per second the cases convert to whole ticks: 0.25 seconds is tick 250 and
    // the end of the slide is tick 500.
    const i64 frequency = 1000;
    slide.Start(c.opening, 0);
    slide.Update(screen, GameTime{static_cast<i64>(c.seconds * frequency), frequency});
    EXPECT_EQ(screen.groupOffset[2], c.offset);
    EXPECT_EQ(slide.IsMoving(), c.moving);
    EXPECT_EQ(screen.groupShown[2], c.shown);
}

// At 0.25 seconds half of the way is left, so 94 gives -47 and -100 gives 50. At 0.5 seconds a
// closing slide also expects 0, not the full distance: the group is hidden and its offset reset,
// ready for the next opening.
INSTANTIATE_TEST_SUITE_P(Timeline, PanelSlideTest,
                         ::testing::Values(SlideCase{94, true, 0.0, -94, true, true}, SlideCase{94, true, 0.25, -47, true, true},
                                           SlideCase{94, true, 0.5, 0, false, true}, SlideCase{94, false, 0.0, 0, true, true},
                                           SlideCase{94, false, 0.25, -47, true, true}, SlideCase{94, false, 0.5, 0, false, false},
                                           SlideCase{-100, true, 0.0, 100, true, true}, SlideCase{-100, true, 0.25, 50, true, true},
                                           SlideCase{-100, true, 0.5, 0, false, true}, SlideCase{-100, false, 0.25, 50, true, true},
                                           SlideCase{-100, false, 0.5, 0, false, false}));

TEST_F(AdventureBarTest, DrawerSlidesOnTheGameClock)
{
    bar.OnShow(screen);
    bar.OnChar(screen, ' ');
    Update();
    EXPECT_EQ(screen.groupOffset[kGroupDrawer], -94);
    Update(0.25);
    EXPECT_EQ(screen.groupOffset[kGroupDrawer], -47);
    clock.Pause();
    // Five seconds would finish the slide many times over, so an unchanged offset shows that the
    // paused clock passes on no time.
    Update(5.0);
    EXPECT_EQ(screen.groupOffset[kGroupDrawer], -47) << "a paused clock holds the slide";
    clock.Resume();
    // The quarter second before the pause and this one make up the half second, so the slide ends
    // here and resets the offset.
    Update(0.25);
    EXPECT_EQ(screen.groupOffset[kGroupDrawer], 0);
    EXPECT_TRUE(screen.Logged("ResetOffset(3)"));
    EXPECT_TRUE(screen.groupShown[kGroupDrawer]);
}

TEST_F(AdventureBarTest, TakenItemOpensTheDrawerAtItsSlotAndClosesItLater)
{
    for (int i = 1; i <= 9; ++i) {
        // The temporary string lives until the end of the whole statement, so the pointer from
        // c_str() is good for the entire call to Take.
        Take(std::string("f").append(std::to_string(i)).c_str());
    }
    bar.OnShow(screen);
    // Items taken before the show count as already seen. A frame later the drawer is still closed,
    // and the view starts at 9 items - 7 controls = 2.
    Update(1.0);
    EXPECT_FALSE(bar.IsDrawerOpen());
    EXPECT_EQ(bar.Inventory().FirstVisible(), 2) << "a show ends on the last filled slot";

    Take("key");
    // The new item is noticed in the update, not when it is taken. The view moves to 10 - 7 = 3,
    // so the last control, index 6, shows slot 9 with the key's id 5.
    Update();
    EXPECT_TRUE(bar.IsDrawerOpen());
    EXPECT_EQ(Played(), std::vector<i32>{kSoundInventoryOpen});
    EXPECT_EQ(bar.Inventory().FirstVisible(), 3) << "the new slot 9 is the last one shown";
    EXPECT_EQ(bar.Inventory().ShownId(6), 5);
    EXPECT_FALSE(screen.enabled[kControlDrawerRight]);
    EXPECT_TRUE(screen.enabled[kControlDrawerLeft]);

    // The drawer closes by itself 2.5 seconds after it opened. At 2.4 seconds it is still open,
    // and the next 0.1 brings the close and its sound.
    Update(2.4);
    EXPECT_TRUE(bar.IsDrawerOpen());
    Update(0.1);
    EXPECT_FALSE(bar.IsDrawerOpen());
    EXPECT_EQ(Played(), (std::vector<i32>{kSoundInventoryOpen, kSoundInventoryClose}));
    Update(0.5);
    EXPECT_FALSE(screen.groupShown[kGroupDrawer]);
}

TEST_F(AdventureBarTest, NothingOpensDuringTheRulesView)
{
    bar.OnShow(screen);
    game.rulesView = true;
    Take("key");
    Update();
    bar.OnChar(screen, ' ');
    Message(kMessageInventoryToggle);
    // Longer than the 2.5 seconds after which a drawer closes by itself, so no delayed reaction
    // goes unseen either.
    Update(3.0);
    EXPECT_FALSE(bar.IsDrawerOpen());
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(bar.Inventory().ShownId(0), -1) << "the view waits for the rules view to end";

    game.rulesView = false;
    // The item taken earlier was not forgotten: the first frame after the rules view finds the
    // change, fills the slot and opens the drawer.
    Update();
    EXPECT_TRUE(bar.IsDrawerOpen());
    EXPECT_EQ(bar.Inventory().ShownId(0), 5);
}

TEST_F(AdventureBarTest, ManualCloseCancelsTheAutomaticClose)
{
    bar.OnShow(screen);
    Take("key");
    Update();
    ASSERT_TRUE(bar.IsDrawerOpen());
    bar.OnChar(screen, ' ');
    Update(1.0);
    Message(kMessageInventoryOpen);
    // Now 3 seconds have passed since the drawer first opened, more than its 2.5. A leftover timer
    // from that opening would have closed the drawer and added a fourth sound.
    Update(2.0);
    EXPECT_TRUE(bar.IsDrawerOpen()) << "the drawer opened by hand stays open";
    EXPECT_EQ(Played(), (std::vector<i32>{kSoundInventoryOpen, kSoundInventoryClose, kSoundInventoryOpen}));
}

TEST_F(AdventureBarTest, MenuFadeAndAutomaticCloseKeepTheirOwnTimes)
{
    bar.OnShow(screen);
    Take("key");
    Update();
    Update(2.0);
    Click(kControlMenu);
    EXPECT_FALSE(cursor.IsInputEnabled());
    // This frame comes 2.5 seconds after the drawer opened but only 0.5 after the menu click, so
    // the two timers cannot be sharing one start time.
    Update(0.5);
    EXPECT_FALSE(bar.IsDrawerOpen()) << "the drawer closes 2.5 s after it opened";
    bar.OnDraw();
    EXPECT_FALSE(game.WasCalled("OpenGameMenu()"));
    // Moves the clock without an update, since the fade advances in OnDraw. The drawing at 1.1
    // seconds after the click shows the finished fade, and the one after it opens the menu and
    // gives the input back.
    clock.Advance(0.6);
    bar.OnDraw();
    EXPECT_FALSE(game.WasCalled("OpenGameMenu()")) << "the black frame comes first";
    bar.OnDraw();
    EXPECT_TRUE(game.WasCalled("OpenGameMenu()"));
    EXPECT_TRUE(cursor.IsInputEnabled());
    EXPECT_FALSE(bar.IsMenuFading());

    Click(kControlMenu);
    clock.Advance(0.5);
    bar.OnDraw();
    // The opening from the first round is still recorded and would satisfy WasCalled. The second
    // fade is just 0.5 seconds old, so neither of its two drawings may open the menu.
    game.ClearCalls();
    bar.OnDraw();
    EXPECT_FALSE(game.WasCalled("OpenGameMenu()")) << "a new fade starts with its done flag clear";
}

TEST_F(AdventureBarTest, ShowingAgainEndsAFadeAndKeepsThePanels)
{
    bar.OnShow(screen);
    Message(kMessageInventorySet, 1);
    Message(kMessageSubtitlePanel, 1);
    Click(kControlMenu);
    // The show rebuilds the page from the bar's own state: a fade under way is dropped and the
    // input is no longer waiting for it, while panels that were set open are shown again.
    bar.OnShow(screen);
    EXPECT_FALSE(bar.IsMenuFading());
    EXPECT_TRUE(screen.groupShown[kGroupDrawer]);
    EXPECT_TRUE(screen.groupShown[kGroupSubtitle]);
}

TEST_F(AdventureBarTest, InventorySetHidesAtOnceAndALaterToggleOpens)
{
    bar.OnShow(screen);
    bar.OnChar(screen, ' ');
    // Stops halfway, with the drawer at -47, so that the next message has a running slide to cut
    // off.
    Update(0.25);
    Message(kMessageInventorySet, 0);
    EXPECT_FALSE(bar.IsDrawerOpen());
    EXPECT_FALSE(screen.groupShown[kGroupDrawer]);
    EXPECT_EQ(screen.groupOffset[kGroupDrawer], 0);
    // Time enough for the interrupted slide to have finished; if it were still running, it would
    // show the group again.
    Update(0.5);
    EXPECT_FALSE(screen.groupShown[kGroupDrawer]) << "the stopped slide shows nothing";
    Played().clear();
    Click(kControlInventory);
    EXPECT_TRUE(bar.IsDrawerOpen());
    EXPECT_EQ(Played(), std::vector<i32>{kSoundInventoryOpen});
}

TEST_F(AdventureBarTest, ScrollButtonsMoveTheViewByOneSlot)
{
    // Nine items for seven controls leave two hidden, so the first visible slot ranges from 0 to
    // 2.
    for (int i = 1; i <= 9; ++i) {
        Take(std::string("f").append(std::to_string(i)).c_str());
    }
    bar.OnShow(screen);
    EXPECT_EQ(bar.Inventory().FirstVisible(), 2);
    EXPECT_EQ(bar.Inventory().ShownId(6), 109);
    EXPECT_FALSE(screen.enabled[kControlDrawerRight]);
    EXPECT_TRUE(screen.enabled[kControlDrawerLeft]);
    // The view already stands at its last position, so this click must change nothing.
    Click(kControlDrawerRight);
    EXPECT_EQ(bar.Inventory().FirstVisible(), 2);
    Click(kControlDrawerLeft);
    Click(kControlDrawerLeft);
    // The third click is one too many: the view goes from 2 to 1 to 0 and stays there. The arrow
    // states checked next have been refreshed by the clicks, as no update has run since the show.
    Click(kControlDrawerLeft);
    EXPECT_EQ(bar.Inventory().FirstVisible(), 0);
    EXPECT_EQ(bar.Inventory().ShownId(0), 101);
    EXPECT_TRUE(screen.enabled[kControlDrawerRight]);
    EXPECT_FALSE(screen.enabled[kControlDrawerLeft]);
    Click(kControlDrawerRight);
    EXPECT_EQ(bar.Inventory().ShownId(0), 102);
    Update();
    EXPECT_FALSE(bar.IsDrawerOpen()) << "scrolling is no change of the inventory";
}

enum class Hand { Empty, Key };
// The order must match kSlotNames in PrintTo, which is indexed with these values. Unknown stands
// for a slot whose item id is not in the table.
enum class Slot { Empty, Lamp, Coin, Unknown };

// The hand and slot 0 before one event on the first slot control, and all that may change through
// it. The value -1 means an empty slot in slotIdAfter and no hovered slot in hoveredAfter.
struct SlotCase {
    Hand hand;
    Slot slot;
    i32 code;
    const char* itemCall;     // "" for none
    const char* heldAfter;    // "" for nothing held
    i32 slotIdAfter;
    const char* carried;      // the cursor's item after: "" none, else the item's cursor image
    i32 hoveredAfter;
};

void PrintTo(const SlotCase& c, std::ostream* const out)
{
    static const char* const kSlotNames[] = {"empty", "lamp", "coin", "unknown"};
    *out << (c.hand == Hand::Key ? "key held" : "nothing held") << ", slot "
         << kSlotNames[static_cast<int>(c.slot)] << ", code " << c.code;
}

class SlotEventTest : public AdventureBarTest, public ::testing::WithParamInterface<SlotCase> {};

TEST_P(SlotEventTest, Matrix)
{
    const SlotCase& c = GetParam();
    // Built by hand and not part of the parsed table, so looking up its id 77 finds nothing there.
    Item stray;
    stray.id = 77;
    switch (c.slot) {
    case Slot::Empty:
        break;
    case Slot::Lamp:
        Take("lamp");
        break;
    case Slot::Coin:
        Take("coin");
        break;
    case Slot::Unknown:
        items.AddToInventory(&stray);
        break;
    }
    if (c.hand == Hand::Key) {
        // The key goes straight to the hand without passing through the inventory, which leaves
        // slot 0 to the case being set up.
        items.TakeToHand(items.FindItem("key"));
    }
    // Starts with a bare cursor, so an image found at the end was put there by the show or the
    // event and not by the setup.
    cursor.SetCarriedItem(nullptr);
    bar.OnShow(screen);
    bar.OnEvent(screen, kControlFirstSlot, c.code);

    const std::vector<std::string> expectedCalls =
        *c.itemCall != '\0' ? std::vector<std::string>{c.itemCall} : std::vector<std::string>{};
    EXPECT_EQ(game.itemCalls, expectedCalls);
    const Item* const held = items.HeldItem();
    EXPECT_EQ(std::string(held != nullptr ? held->name : ""), c.heldAfter);
    EXPECT_EQ(items.SlotItemId(0), c.slotIdAfter);
    const TiledImage* const carried = *c.carried != '\0' ? ItemNamed(c.carried).cursorImage.Image() : nullptr;
    EXPECT_EQ(cursor.CarriedItem(), carried);
    EXPECT_EQ(bar.HoveredSlot(), c.hoveredAfter);
}

// Code 0 acts as a click, 1 as the mouse entering and 2 as it leaving. A click with an empty hand
// takes the lamp, leaving the slot at -1, but uses the coin where it lies. With the key held, a
// click puts it into an empty slot, which then reads 5, or combines it with the item there.
// Entering a filled slot with the key asks the game and leaves the cursor bare; entering an empty
// slot or leaving a filled one shows the key.
INSTANTIATE_TEST_SUITE_P(
    HeldOrNot, SlotEventTest,
    ::testing::Values(SlotCase{Hand::Empty, Slot::Empty, 0, "", "", -1, "", -1},
                      SlotCase{Hand::Empty, Slot::Lamp, 0, "", "lamp", -1, "lamp", -1},
                      SlotCase{Hand::Empty, Slot::Coin, 0, "Use(coin)", "", 9, "", -1},
                      SlotCase{Hand::Empty, Slot::Lamp, 1, "", "", 7, "", -1},
                      SlotCase{Hand::Empty, Slot::Lamp, 2, "", "", 7, "", -1},
                      SlotCase{Hand::Key, Slot::Empty, 0, "", "", 5, "", -1},
                      SlotCase{Hand::Key, Slot::Lamp, 0, "Combine(lamp)", "key", 7, "", -1},
                      SlotCase{Hand::Key, Slot::Unknown, 0, "Combine(<none>)", "key", 77, "", -1},
                      SlotCase{Hand::Key, Slot::Empty, 1, "", "key", -1, "key", -1},
                      SlotCase{Hand::Key, Slot::Lamp, 1, "Hover(lamp)", "key", 7, "", 0},
                      SlotCase{Hand::Key, Slot::Unknown, 1, "Hover(<none>)", "key", 77, "", 0},
                      SlotCase{Hand::Key, Slot::Lamp, 2, "", "key", 7, "key", -1}));

TEST_F(AdventureBarTest, HoveredSlotAsksTheGameEveryFrameUntilTheMouseLeaves)
{
    Take("lamp");
    // Something has to be held: with an empty hand, entering a slot asks the game nothing.
    items.TakeToHand(items.FindItem("key"));
    bar.OnShow(screen);
    bar.OnEvent(screen, kControlFirstSlot, kGuiEventMouseEnter);
    Update();
    Update(0.1);
    // The first call comes from the enter event itself and the other two from the two updates.
    EXPECT_EQ(game.itemCalls, (std::vector<std::string>{"Hover(lamp)", "Hover(lamp)", "Hover(lamp)"}));
    items.RemoveFromInventory(items.FindItem("lamp"));
    Update();
    EXPECT_EQ(game.itemCalls.back(), "Hover(<none>)") << "an emptied slot still answers, with no item";
    bar.OnEvent(screen, kControlFirstSlot, kGuiEventMouseLeave);
    Update();
    // Still the three calls for the lamp and the one for the emptied slot, so the frame after
    // leaving asked nothing.
    EXPECT_EQ(game.itemCalls.size(), 4u);
}

TEST_F(AdventureBarTest, SlotsFollowTheView)
{
    for (int i = 1; i <= 8; ++i) {
        Take(std::string("f").append(std::to_string(i)).c_str());
    }
    bar.OnShow(screen);
    ASSERT_EQ(bar.Inventory().FirstVisible(), 1);
    // The control's index is added to the first visible slot: 6 + 1 is slot 7, counted from 0,
    // which holds f8.
    bar.OnEvent(screen, kControlFirstSlot + 6, kGuiEventClick);
    ASSERT_NE(items.HeldItem(), nullptr);
    EXPECT_STREQ(items.HeldItem()->name, "f8") << "slot_7 shows inventory slot 7 with the view at 1";
}

TEST_F(AdventureBarTest, FourthSubtitleLineStartsTheScrollAndAPausedClockStopsIt)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("one\ntwo\nthree"));
    EXPECT_FALSE(bar.IsScrolling());
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("one\ntwo\nthree\nfour\nfive\nsix"));
    EXPECT_TRUE(bar.IsScrolling());
    // One step is due every 7.5 seconds. At 7.4 nothing has moved, and the next 0.1 brings the
    // first step.
    Update(7.4);
    EXPECT_EQ(screen.scrollSteps, 0);
    Update(0.1);
    EXPECT_EQ(screen.scrollSteps, 1);
    clock.Pause();
    Update(30.0);
    EXPECT_EQ(screen.scrollSteps, 1) << "the scroll counts game time";
    clock.Resume();
    // The 30 paused seconds must not count, so a full 7.5 seconds of game time are needed for the
    // second step.
    Update(7.5);
    EXPECT_EQ(screen.scrollSteps, 2);
    EXPECT_TRUE(bar.IsScrolling());
    // After the third step the page reports 6 - 2 = 4 lines left, and with that the scrolling
    // ends; a further 7.5 seconds add no step.
    Update(7.5);
    EXPECT_EQ(screen.scrollSteps, 3) << "six lines: the third step leaves four";
    EXPECT_FALSE(bar.IsScrolling());
    Update(7.5);
    EXPECT_EQ(screen.scrollSteps, 3);
}

TEST_F(AdventureBarTest, ClosedOrEmptiedSubtitleDoesNotScroll)
{
    bar.OnShow(screen);
    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("1\n2\n3\n4\n5"));
    Message(kMessageSubtitleHide);
    // Past the 7.5 seconds at which an open five-line subtitle would have made its first step.
    Update(8.0);
    EXPECT_EQ(screen.scrollSteps, 0);

    Message(kMessageSubtitleText, 0, reinterpret_cast<intptr_t>("1\n2\n3\n4\n5"));
    // Setting the panel open also empties the text, so the scrolling stops although the panel
    // stays up.
    Message(kMessageSubtitlePanel, 1);
    EXPECT_FALSE(bar.IsScrolling());
    EXPECT_TRUE(bar.IsSubtitleOpen());
    EXPECT_EQ(screen.subtitle, "");
}

TEST_F(AdventureBarTest, FlashBlinksThreeTimesAndEndsHidden)
{
    bar.OnShow(screen);
    Message(kMessageFlashButton, 1);
    EXPECT_EQ(Played(), std::vector<i32>{kSoundNoteBell});
    const bool expected[] = {true, false, true, false, true, false};
    // The highlight flips every half second: on at 0.5, 1.5 and 2.5 seconds, off at 1, 2 and 3.
    // Each step looks 0.1 seconds before the flip, where the state of the previous step must still
    // hold, and then at the flip itself.
    for (int step = 0; step < 6; ++step) {
        Update(0.4);
        EXPECT_EQ(screen.shown[kControlNoteHighlight], step % 2 == 1) << "unchanged before the half second, step " << step;
        Update(0.1);
        EXPECT_EQ(screen.shown[kControlNoteHighlight], expected[step]) << "at " << 0.5 * (step + 1) << " s";
    }
    screen.log.clear();
    Update(1.0);
    EXPECT_FALSE(screen.Logged("Visible(36,1)"));
    EXPECT_FALSE(screen.shown[kControlMapHighlight]);
}

// The bar's group holds the highlights over the buttons: showing the bar again shows only the
// one that its blink has lit, and a hidden bar shows none.
TEST_F(AdventureBarTest, TheBarShownAgainShowsOnlyTheLitHighlight)
{
    // Makes the page show the three highlights along with the bar's group, so the bar has to hide
    // the unlit ones again after showing it.
    screen.members[kGroupBar] = {kControlMapHighlight, kControlNoteHighlight, kControlPediaHighlight};
    bar.OnShow(screen);
    Message(kMessageFlashButton, 1);
    Update(0.5);
    ASSERT_TRUE(screen.shown[kControlNoteHighlight]);
    Message(kMessageInterface, 0);
    Message(kMessageInterface, 1);
    EXPECT_TRUE(screen.groupShown[kGroupBar]);
    EXPECT_FALSE(screen.shown[kControlMapHighlight]);
    EXPECT_TRUE(screen.shown[kControlNoteHighlight]) << "the blink goes on where it was";
    EXPECT_FALSE(screen.shown[kControlPediaHighlight]);

    Message(kMessageInterface, 0);
    Update(0.5);
    // Now 1.5 seconds into the blink, when the highlight would be lit if the bar were visible.
    Update(0.5);
    EXPECT_FALSE(screen.shown[kControlNoteHighlight]) << "no highlight over a hidden bar";
    // Three more seconds bring the blink to 4.5, well past its end at 3, all while the bar is
    // hidden. The blink keeps its time there and does not resume when the bar returns.
    for (int step = 0; step < 6; ++step) {
        Update(0.5);
    }
    Message(kMessageInterface, 1);
    EXPECT_FALSE(screen.shown[kControlNoteHighlight]) << "the blink has ended";
}

TEST_F(AdventureBarTest, MapOpensOnlyWhenTheVariableAllowsIt)
{
    bar.OnShow(screen);
    game.DeclareVariable("map_enabled", 0);
    Click(kControlMap);
    EXPECT_FALSE(screen.Logged("Open(map)"));
    // The variable is read at the moment of the click: raising it to 1 is enough, with no message
    // or frame in between.
    game.DeclareVariable("map_enabled", 1);
    Click(kControlMap);
    EXPECT_TRUE(screen.Logged("Open(map)"));
    Click(kControlNote);
    Click(kControlEncyclopedia);
    EXPECT_TRUE(screen.Logged("Open(notebook)"));
    EXPECT_TRUE(screen.Logged("Open(encyclopedia)"));
}

TEST_F(AdventureBarTest, MapButtonStateSurvivesAShow)
{
    bar.OnShow(screen);
    Message(kMessageMapDisabled);
    // The disabling message has already logged value 21. Clearing it makes sure that the entry
    // found below comes from the second show.
    screen.log.clear();
    bar.OnShow(screen);
    EXPECT_TRUE(screen.Logged("Message(12,21,0,0)"));
    EXPECT_FALSE(bar.IsMapEnabled());
}

TEST_F(AdventureBarTest, HandlerNamesItsControlsExactly)
{
    // Created with new and ended with Release(), as the handler is not owned by its host.
    AdventureHandler* const handler = new AdventureHandler();
    EXPECT_EQ(handler->IdOf("menu"), kControlMenu);
    EXPECT_EQ(handler->IdOf("slot_1"), 18);
    // The names count from 1 and the ids are consecutive, so slot_7 is 18 + 6 = 24. Lookup is
    // exact: a capital letter or a slot past the seventh gives -1.
    EXPECT_EQ(handler->IdOf("slot_7"), 24);
    EXPECT_EQ(handler->IdOf("drawer_right"), 27);
    EXPECT_EQ(handler->IdOf("phone_center"), 33);
    EXPECT_EQ(handler->IdOf("pedia_hi"), 37);
    EXPECT_EQ(handler->IdOf("debug_nodename"), 200);
    EXPECT_EQ(handler->IdOf("Menu"), -1);
    EXPECT_EQ(handler->IdOf("slot_8"), -1);
    EXPECT_FALSE(handler->IsHostOwned());
    EXPECT_TRUE(handler->OnShow()) << "without a page the sounds are still opened";
    EXPECT_EQ(handler->Sounds().Count(), kAdventureSoundCount);
    handler->Release();
}

}  // namespace
