/*
 * Drives a `GuiScreen` directly with mouse, key and page calls and checks which calls reach its
 * controls and its handler, and in what order. The recording controls made by `Add` and the page's
 * handler write to one journal, so a single comparison covers the order across all of them;
 * `Parse` builds the page's controls from XML instead. `Forget` drops the entries of the
 * preparation, which leaves those of the step under test. Tests of the cursor shape or of cursor
 * input also set the global cursor manager for their duration, and the file tests at the end read
 * hints and screens written to a test environment.
 */
#include "gui/CursorManager.h"
#include "gui/GuiCheckBox.h"
#include "gui/GuiControl.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace {

using namespace gui_test;

class PageTest : public ::testing::Test {
protected:
    // The control belongs to the page from `AddControl` on, so a test must not delete it or use
    // the pointer after `ReleaseControls`.
    RecordingControl* Add(const std::string& name, const i32 x, const i32 y, const i32 w, const i32 h, const i32 id,
                          const bool focusable = false)
    {
        auto* const control = new RecordingControl(name, journal, x, y, w, h, id, handler, focusable);
        page.AddControl(control);
        return control;
    }

    void Parse(const char* const xml)
    {
        TiXmlDocument document;
        document.Parse(xml);
        // A fatal assertion in a helper leaves only the helper: after a failed parse the test goes
        // on with whatever the page holds.
        ASSERT_TRUE(page.ParseRoot(document.RootElement(), ".\\"));
    }

    // The journal from now on.
    void Forget() { journal.clear(); }

    // The journal is declared before the page so that it is destroyed after it: controls and
    // handler still write their last entries while the page goes down. The page also releases the
    // handler, which is why nothing here deletes it.
    Journal journal;
    RecordingHandler* handler = new RecordingHandler("page", journal);
    GuiScreen page {*handler};
};

TEST_F(PageTest, TheLastLiveControlUnderThePointIsHitEdgesIncluded)
{
    RecordingControl* const a = Add("a", 0, 0, 100, 100, 1);
    RecordingControl* const b = Add("b", 50, 50, 100, 100, 2);
    RecordingControl* const dot = Add("dot", 300, 300, 0, 0, 3);
    struct Case {
        i32 x;
        i32 y;
        GuiControl* expected;
    };
    // (75,75) lies in both squares and goes to b, which was added last. The far edges count, so b
    // spans 50 to 150 and 151 is out; dot, with no size, is hit at exactly one point.
    const Case cases[] = {
        {75, 75, b},    {10, 10, a},    {100, 100, b},  {150, 150, b},     {151, 150, nullptr},
        {0, 0, a},      {-1, 0, nullptr}, {300, 300, dot}, {301, 300, nullptr}, {300, 299, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(page.ControlAt(c.x, c.y), c.expected) << c.x << "," << c.y;
    }
    // A disabled control does not block the point: the search goes on to a beneath it. Hiding b by
    // its id below has the same effect.
    b->SetEnabled(false);
    EXPECT_EQ(page.ControlAt(75, 75), a);
    b->SetEnabled(true);
    page.SetVisible(2, false);
    EXPECT_EQ(page.ControlAt(75, 75), a);
    EXPECT_TRUE(page.HitTest(10, 10));
    EXPECT_FALSE(page.HitTest(200, 200));
}

TEST_F(PageTest, PressOnOneControlAndReleaseOnAnotherClicksNothing)
{
    Add("a", 0, 0, 100, 100, 1);
    Add("b", 200, 0, 100, 100, 2);
    page.OnMouseMove(10, 10);
    page.OnMouseDown(1, 10, 10);
    // The drag is over b, but the button went down on a, so the hover stays on a until the
    // release.
    page.OnMouseDrag(210, 10);
    Forget();
    page.OnMouseUp(210, 10);
    // The release first moves the hover, then gives b the Up in its own coordinates: 210 - 200 =
    // 10. There is no Click because the press was on a.
    EXPECT_EQ(journal, (Journal{"a:Leave", "b:Enter", "b:Up(10,10)"}));
    EXPECT_EQ(page.Hovered(), page.ControlAt(210, 10));
}

// The button's edge comes before the pointer's move of the same frame: a press on another
// control than the hovered one moves the hover there first, as the move would have.
TEST_F(PageTest, APressOnAnotherControlThanTheHoveredOneMovesTheHoverFirst)
{
    Add("a", 0, 0, 100, 100, 1);
    Add("b", 200, 0, 100, 100, 2);
    page.OnMouseMove(10, 10);
    Forget();
    page.OnMouseDown(1, 210, 10);
    page.OnMouseMove(210, 10);
    page.OnMouseUp(210, 10);
    // The press sends Leave and Enter itself, so the move that follows adds only a Move. The
    // handler hears of the click before b gets its Up.
    EXPECT_EQ(journal, (Journal{"a:Leave", "b:Enter", "b:Press", "b:Down(10,10)", "b:Move(10,10)", "b:Click",
                                "page:OnEvent(2,0)", "b:Up(10,10)"}));
    EXPECT_EQ(page.Hovered(), page.ControlAt(210, 10));
}

TEST_F(PageTest, ADragOutAndBackKeepsTheHoverAndClicks)
{
    Add("a", 0, 0, 100, 100, 1);
    Add("b", 200, 0, 100, 100, 2);
    page.OnMouseMove(10, 10);
    Forget();
    page.OnMouseDown(1, 10, 10);
    // This point is over b, yet a receives the drag and b gets nothing. Control a sits at 0,0, so
    // its own coordinates equal the page's.
    page.OnMouseDrag(250, 50);
    page.OnMouseDrag(20, 30);
    // The pointer is back over the pressed control, so the release counts as a click even though
    // the drag had left it.
    page.OnMouseUp(20, 30);
    EXPECT_EQ(journal, (Journal{"a:Press", "a:Down(10,10)", "a:Drag(250,50)", "a:Drag(20,30)", "a:Click",
                                "page:OnEvent(1,0)", "a:Up(20,30)"}));
}

TEST_F(PageTest, MouseEventsReachOnlyLiveControls)
{
    RecordingControl* const a = Add("a", 0, 0, 100, 100, 1);
    page.OnMouseMove(10, 10);
    // The control is hidden directly while it is hovered. The empty result below also means that
    // the following move sends it no Leave.
    a->SetVisible(false);
    Forget();
    page.OnMouseMove(20, 20);
    page.OnMouseDown(1, 20, 20);
    page.OnMouseDrag(30, 30);
    page.OnMouseUp(30, 30);
    EXPECT_TRUE(EntriesOf(journal, "a:").empty());
    a->SetVisible(true);
    a->SetEnabled(false);
    page.OnMouseMove(40, 40);
    EXPECT_TRUE(EntriesOf(journal, "a:").empty());
}

TEST_F(PageTest, HotkeysClickInEitherCaseAlsoHiddenOrDisabledControls)
{
    // The code may stand in `hotkey` or `hotkey_code`: 65 is 'A', 66 'B' and 67 'C'. The third
    // button's value is a backslash and an n in the XML and answers to the typed code 13.
    Parse("<page size=\"800,600\">"
          "<button id=\"1\" pos=\"0,0\" size=\"10,10\" hotkey=\"65\"/>"
          "<button id=\"2\" pos=\"20,0\" size=\"10,10\" hotkey_code=\"66\"/>"
          "<button id=\"3\" pos=\"40,0\" size=\"10,10\" hotkey=\"\\n\"/>"
          "<button id=\"4\" pos=\"60,0\" size=\"10,10\" hotkey_code=\"67\"/>"
          "</page>");
    page.SetVisible(2, false);
    page.SetEnabled(4, false);
    struct Case {
        i32 typed;
        Journal expected;
    };
    // A matching character is used up by the button and does not reach the handler's `OnChar`; 'x'
    // matches none and does. Code 0 is the click, and code 2 follows because the pointer is not on
    // the button.
    const Case cases[] = {
        {'a', {"page:OnEvent(1,0)", "page:OnEvent(1,2)"}},
        {'A', {"page:OnEvent(1,0)", "page:OnEvent(1,2)"}},
        {'b', {"page:OnEvent(2,0)", "page:OnEvent(2,2)"}},
        {13, {"page:OnEvent(3,0)", "page:OnEvent(3,2)"}},
        {'c', {"page:OnEvent(4,0)", "page:OnEvent(4,2)"}},
        {'x', {"page:OnChar(120)"}},
    };
    for (const Case& c : cases) {
        Forget();
        page.OnChar(c.typed);
        EXPECT_EQ(journal, c.expected) << c.typed;
    }
}

TEST_F(PageTest, AHotkeyOnTheHoveredControlClicksWithoutLeaving)
{
    Add("a", 0, 0, 100, 100, 1)->SetHotkey('Q');
    page.OnMouseMove(10, 10);
    Forget();
    page.OnChar('q');
    // The pointer rests on the control, so the click is not followed by a Leave as it is for a
    // button that is not hovered.
    EXPECT_EQ(journal, (Journal{"a:Click", "page:OnEvent(1,0)"}));
}

TEST_F(PageTest, TabSkipsControlsThatCannotTakeTheFocus)
{
    Add("f1", 0, 0, 10, 10, 1, true);
    Add("plain", 0, 20, 10, 10, 2);
    Add("off", 0, 40, 10, 10, 3, true)->SetEnabled(false);
    Add("hidden", 0, 60, 10, 10, 4, true)->SetVisible(false);
    Add("f2", 0, 80, 10, 10, 5, true);
    // The first control able to take the focus gets it as it is added, and f2, added later, does
    // not take it away.
    EXPECT_EQ(journal, (Journal{"f1:SetFocus"}));
    struct Step {
        i32 typed;
        Journal expected;
    };
    // The steps build on each other. Tab (9) moves the focus first, and then the control that
    // gained it and the handler both get the character. The second Tab runs past the end and wraps
    // to f1.
    const Step steps[] = {
        {9, {"f1:KillFocus", "f2:SetFocus", "f2:Char(9)", "page:OnChar(9)"}},
        {9, {"f2:KillFocus", "f1:SetFocus", "f1:Char(9)", "page:OnChar(9)"}},
        {'z', {"f1:Char(122)", "page:OnChar(122)"}},
    };
    for (const Step& step : steps) {
        Forget();
        page.OnChar(step.typed);
        EXPECT_EQ(journal, step.expected);
    }
    Forget();
    // Going back from the first control wraps to the last one that can take the focus, and no
    // character is sent.
    page.FocusPrev();
    EXPECT_EQ(journal, (Journal{"f1:KillFocus", "f2:SetFocus"}));
}

TEST_F(PageTest, TabDropsTheFocusOfAControlThatNoLongerTakesIt)
{
    RecordingControl* const only = Add("only", 0, 0, 10, 10, 1, true);
    // The focus is still held at this point; the control has only stopped accepting it. Tab finds
    // no other candidate, so the focus ends at null and only the handler gets the character.
    only->SetFocusable(false);
    Forget();
    page.OnChar(9);
    EXPECT_EQ(journal, (Journal{"only:KillFocus", "page:OnChar(9)"}));
    EXPECT_EQ(page.Focused(), nullptr);
}

TEST_F(PageTest, PressingAFocusableControlMovesTheFocus)
{
    Add("f1", 0, 0, 10, 10, 1, true);
    Add("f2", 0, 20, 10, 10, 2, true);
    Forget();
    page.OnMouseDown(1, 5, 25);
    // No move came before, so the press sends the Enter itself. The focus changes between Press
    // and Down, and y arrives as 25 - 20 = 5.
    EXPECT_EQ(journal, (Journal{"f2:Enter", "f2:Press", "f1:KillFocus", "f2:SetFocus", "f2:Down(5,5)"}));
    // The key goes to the focused control first and to the handler after it.
    page.OnKey(37);
    EXPECT_EQ(EntriesOf(journal, "f2:Key"), (Journal{"f2:Key(37)"}));
    EXPECT_EQ(journal.back(), "page:OnKey(37)");
}

TEST_F(PageTest, QueuedCodesFromTwoHundredFiftyFiveOnAreKeys)
{
    struct Case {
        u32 code;
        std::string expected;
    };
    // A code below 255 is a character; from 255 on, 255 is subtracted and the rest is the key, so
    // 255 gives key 0 and 301 gives key 46. The page has no controls, which leaves exactly one
    // entry for each code.
    const Case cases[] = {
        {65, "page:OnChar(65)"}, {254, "page:OnChar(254)"}, {255, "page:OnKey(0)"}, {255 + 37, "page:OnKey(37)"},
        {255 + 46, "page:OnKey(46)"},
    };
    for (const Case& c : cases) {
        Forget();
        page.OnQueuedKey(c.code);
        EXPECT_EQ(journal, Journal{c.expected}) << c.code;
    }
}

TEST_F(PageTest, HidingTheHoveredGroupEndsTheHoverWithALeave)
{
    CursorManager cursors;
    // The global points at a local, so it must be cleared before the test returns.
    g_cursorManager = &cursors;
    Parse("<page size=\"800,600\"><button id=\"1\" pos=\"0,0\" size=\"10,10\" group=\"4\" cursor=\"3\"/></page>");
    page.OnMouseMove(5, 5);
    EXPECT_TRUE(page.IsHovered(1));
    EXPECT_EQ(cursors.CurrentId(), 3);
    Forget();
    // Hiding the group ends the hover within this call; no `Update` or move is needed.
    page.SetGroupVisible(4, false);
    EXPECT_EQ(journal, Journal{"page:OnEvent(1,2)"}) << "the button is told that it has lost the pointer";
    EXPECT_FALSE(page.IsHovered(1));
    EXPECT_EQ(cursors.CurrentId(), 0);
    g_cursorManager = nullptr;
}

// A hovered control that loses the pointer without a move leaves by the frame's update, and the
// cursor shape goes back to 0; a control shown again under the pointer waits for its next move.
TEST_F(PageTest, AHoveredControlThatLosesThePointerWithoutAMoveLeaves)
{
    struct Case {
        const char* way;
        std::function<void(GuiScreen&, RecordingControl&)> take;
    };
    const Case cases[] = {
        {"its group hidden", [](GuiScreen& screen, RecordingControl&) { screen.SetGroupVisible(4, false); }},
        {"hidden by id", [](GuiScreen& screen, RecordingControl&) { screen.SetVisible(1, false); }},
        {"hidden in a range", [](GuiScreen& screen, RecordingControl&) { screen.SetVisibleRange(0, 2, false); }},
        {"disabled by id", [](GuiScreen& screen, RecordingControl&) { screen.SetEnabled(1, false); }},
        {"disabled by itself", [](GuiScreen&, RecordingControl& control) { control.SetEnabled(false); }},
        {"hidden by itself", [](GuiScreen&, RecordingControl& control) { control.SetVisible(false); }},
        {"its group moved from under the pointer", [](GuiScreen& screen, RecordingControl&) {
             // The control spans 0 to 100 vertically; moved up by 94 it ends at 6, well above the
             // pointer at y = 50.
             screen.SetGroupOffset(4, 0, -94);
         }},
    };
    CursorManager cursors;
    g_cursorManager = &cursors;
    for (const Case& c : cases) {
        // Each way starts with a new control, so no hover, offset or flag carries over from the
        // case before.
        page.ReleaseControls();
        RecordingControl* const control = Add("a", 0, 0, 100, 100, 1);
        control->SetGroup(4);
        control->SetCursorShape(3);
        page.OnMouseMove(50, 50);
        ASSERT_EQ(cursors.CurrentId(), 3);
        Forget();
        c.take(page, *control);
        page.Update();
        // Exactly one Leave is allowed, whether the change itself or the following `Update` sent
        // it.
        EXPECT_EQ(EntriesOf(journal, "a:"), Journal{"a:Leave"}) << c.way;
        EXPECT_EQ(page.Hovered(), nullptr) << c.way;
        EXPECT_EQ(cursors.CurrentId(), 0) << c.way;
        // These calls undo whichever way was taken and put the control back under the pointer.
        // `Update` must not hover it again; the one-pixel move that follows does.
        control->SetVisible(true);
        control->SetEnabled(true);
        page.ResetGroupOffset(4);
        page.Update();
        EXPECT_EQ(page.Hovered(), nullptr) << c.way;
        page.OnMouseMove(51, 50);
        EXPECT_EQ(page.Hovered(), control) << c.way;
    }
    g_cursorManager = nullptr;
}

// While the button is held the hover stays where it went down, the pointer off the control or
// not; a release away from it ends the hover, also where no move or drag came between.
TEST_F(PageTest, AHoverHeldThroughADragOffEndsWhenTheButtonComesUpAway)
{
    // Away past the control's corner, below it and to its right: each coordinate of the release
    // alone takes the pointer off.
    struct Release {
        i32 x;
        i32 y;
    };
    for (const Release release : {Release{300, 300}, Release{10, 300}, Release{300, 10}}) {
        // Without the drag, the release is the page's first news that the pointer has left the
        // control.
        for (const bool dragged : {true, false}) {
            page.ReleaseControls();
            RecordingControl* const control = Add("a", 0, 0, 100, 100, 1);
            page.OnMouseMove(10, 10);
            page.OnMouseDown(1, 10, 10);
            if (dragged) {
                page.OnMouseDrag(release.x, release.y);
            }
            Forget();
            // A frame passes with the button still down: the hover must survive it, even with the
            // pointer away.
            page.Update();
            const std::string where = std::to_string(release.x) + "," + std::to_string(release.y);
            EXPECT_EQ(page.Hovered(), control) << where << " " << dragged;
            page.OnMouseUp(release.x, release.y);
            page.Update();
            // Nothing else is under the release point, so the pressed control still gets the Up,
            // and the Leave comes after it. On a release over another control, that one gets the
            // Up instead.
            EXPECT_EQ(EntriesOf(journal, "a:"), (Journal{"a:Up(" + where + ")", "a:Leave"})) << dragged;
            EXPECT_EQ(page.Hovered(), nullptr) << where << " " << dragged;
        }
    }
}

TEST_F(PageTest, GroupOffsetsMoveControlsFromTheirHome)
{
    Parse("<page pos=\"100,50\" size=\"400,300\">"
          "<button id=\"1\" pos=\"10,20\" size=\"30,40\" group=\"2\"/>"
          "<button id=\"2\" pos=\"0,0\" size=\"5,5\"/></page>");
    GuiControl* const grouped = page.ControlById(1);
    ASSERT_NE(grouped, nullptr);
    // Positions in the file are relative to the page: 100 + 10 = 110 and 50 + 20 = 70.
    EXPECT_EQ(grouped->Left(), 110);
    EXPECT_EQ(grouped->Top(), 70);
    page.SetGroupOffset(2, 5, -7);
    // The same offset again must not add up. It is measured from the home position, so left is 110
    // + 5 = 115 and bottom is 70 + 40 - 7 = 103.
    page.SetGroupOffset(2, 5, -7);
    EXPECT_EQ(grouped->Left(), 115);
    EXPECT_EQ(grouped->Bottom(), 103);
    EXPECT_EQ(page.ControlById(2)->Left(), 100);
    page.ResetGroupOffset(2);
    // After the reset the right edge is back at 110 + 30 = 140.
    EXPECT_EQ(grouped->Right(), 140);
}

TEST_F(PageTest, RootAttributesPlaceThePage)
{
    // Without a `pos` the page is centred in 800 by 600: (800 - 400) / 2 = 200 and (600 - 300) / 2
    // = 150.
    Parse("<page size=\"400,300\" transparent=\"TRUE\"><button id=\"1\" pos=\"10,20\" size=\"1,1\"/>"
          "<unknown id=\"2\"/><properties a=\"1\"/><checkbox id=\"3\"/></page>");
    EXPECT_EQ(page.OriginX(), 200);
    EXPECT_EQ(page.OriginY(), 150);
    EXPECT_TRUE(page.IsTransparent());
    // Only the button and the checkbox become controls; the unknown element and the properties are
    // passed over without failing the parse.
    EXPECT_EQ(page.ControlCount(), 2);
    EXPECT_EQ(page.ControlById(1)->Left(), 210);
    EXPECT_EQ(page.ControlById(2), nullptr);
    EXPECT_EQ(page.SendMessage(3, kCheckBoxIsChecked, 0, 0), 0);
    // An id that is not on the page answers 0, the same as an unchecked box, so the answer alone
    // does not tell the two apart.
    EXPECT_EQ(page.SendMessage(99, kCheckBoxIsChecked, 0, 0), 0);
}

TEST_F(PageTest, APageWithoutAHostForwardsNothing)
{
    // The fixture's page was given no host, so these calls have to return without effect, and the
    // message to the previous page answers 0.
    page.Open("other");
    page.OpenWithFile("other", "x.xml");
    page.Close();
    page.CloseToThis();
    EXPECT_EQ(page.SendToPrevious(16, 1, 2), 0);
}

TEST_F(PageTest, ReleasedControlsLeaveNoHoverOrFocusBehind)
{
    Add("f1", 0, 0, 100, 100, 1, true);
    page.OnMouseMove(10, 10);
    page.ReleaseControls();
    EXPECT_EQ(page.Hovered(), nullptr);
    EXPECT_EQ(page.Focused(), nullptr);
    Forget();
    // A move and a Tab straight after the release would reach the old control if the page still
    // remembered it. The journal shows only the handler's character.
    page.OnMouseMove(500, 500);
    page.OnChar(9);
    // The new control gets the focus on being added, which needs the old focus to be cleared.
    Add("f2", 0, 0, 100, 100, 2, true);
    EXPECT_EQ(journal, (Journal{"page:OnChar(9)", "f2:SetFocus"}));
}

TEST_F(PageTest, WithoutCursorInputTheMouseChangesNothing)
{
    CursorManager cursors;
    g_cursorManager = &cursors;
    Add("a", 0, 0, 100, 100, 1);
    // With cursor input off, the page drops the move, the press and the release.
    cursors.SetInputEnabled(false);
    page.OnMouseMove(10, 10);
    page.OnMouseDown(1, 10, 10);
    page.OnMouseUp(10, 10);
    EXPECT_EQ(journal, Journal{});
    cursors.SetInputEnabled(true);
    // The press has to enter the control first, which shows that the ignored move left no hover
    // behind.
    page.OnMouseDown(1, 10, 10);
    EXPECT_EQ(journal, (Journal{"a:Enter", "a:Press", "a:Down(10,10)"}));
    g_cursorManager = nullptr;
}

TEST(PageOwnership, APageReleasesItsHandlerUnlessTheHostOwnsIt)
{
    Journal journal;
    auto* const owned = new RecordingHandler("owned", journal);
    {
        GuiScreen page(*owned);
        EXPECT_EQ(owned->GetPage(), &page);
    }
    EXPECT_EQ(journal, Journal{"owned:Released"});
    auto* const hosted = new RecordingHandler("hosted", journal);
    // With this flag set, the page leaves its handler alone when it goes, so the journal keeps its
    // single entry and the test must call `Release` itself.
    hosted->hostOwned = true;
    {
        GuiScreen page(*hosted);
    }
    EXPECT_EQ(journal.size(), 1u);
    hosted->Release();
}

class HintFileTest : public PageTest {
protected:
    // As a member of the derived class, the environment is destroyed before the page, so the page
    // and its controls outlive it.
    GuiEnvironment environment;
};

TEST_F(HintFileTest, HintsGoToTheControlsTheyName)
{
    Add("a", 0, 0, 10, 10, 1);
    Add("b", 0, 20, 10, 10, 2);
    // A hint is cut to 100 characters, so 50 of these 150 are lost.
    const std::string longText(150, 'h');
    // The handler turns "other" into -1, which no control here has, so that hint goes nowhere; the
    // `font` element is skipped too.
    environment.Write("hints.xml", "<hints><hint id=\"1\" text=\"" + longText +
                                       "\"/><hint id=\"other\" text=\"x\"/><hint id=\"2\" text=\"short\"/>"
                                       "<font id=\"3\"/></hints>");
    page.LoadHints("hints.xml");
    EXPECT_EQ(std::string(page.ControlById(1)->Hint()), std::string(100, 'h'));
    EXPECT_EQ(std::string(page.ControlById(2)->Hint()), "short");
    // A missing file leaves the hints already set as they were.
    page.LoadHints("missing.xml");
    EXPECT_EQ(std::string(page.ControlById(2)->Hint()), "short");
}

using ScreenFileTest = HintFileTest;

// A screen file that is missing, damaged or without a root leaves the page without controls and
// marked unreadable, and stderr names the file and the screen; a file that reads says nothing.
TEST_F(ScreenFileTest, AScreenFileThatCannotBeReadIsNamedAndLeavesThePageEmpty)
{
    // The message on stderr quotes this name, so it is set before the first load.
    page.SetName("options");
    environment.Write("screens\\good.xml", "<screen><button id=\"1\" pos=\"0,0\" size=\"1,1\"/></screen>");
    environment.Write("screens\\cut.xml", "<screen><button id=\"1\"");
    environment.Write("screens\\bare.xml", "<!-- nothing -->");
    // A whole screen in its first bytes, past 4 GiB in all: read with a 32-bit size it would load.
    const std::string whole = "<screen><button id=\"1\" pos=\"0,0\" size=\"1,1\"/></screen>";
    environment.Write("screens\\huge.xml", whole);
    // The low 32 bits of this size are exactly the length of `whole`, so a size cut to 32 bits
    // would read a valid screen.
    std::filesystem::resize_file(environment.folder.Path() / "screens" / "huge.xml",
                                 (std::uintmax_t {1} << 32) + whole.size());
    for (const char* const name : {"missing.xml", "cut.xml", "bare.xml", "huge.xml"}) {
        const std::string file = std::string("screens\\") + name;
        page.ReleaseControls();
        testing::internal::CaptureStderr();
        // The load returns true for an unreadable file as well; `IsUnreadable` is what tells the
        // difference.
        EXPECT_TRUE(page.LoadFromFile(file.c_str()));
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(page.ControlCount(), 0) << file;
        EXPECT_EQ(page.File(), file);
        EXPECT_TRUE(page.IsUnreadable()) << file;
        // The message gives the path on disk, not the backslash name passed to the load.
        const std::string diskPath = (environment.folder.Path() / "screens" / name).string();
        EXPECT_NE(err.find("caldrevin: the screen file \"" + diskPath +
                           "\" is missing or cannot be read: the screen \"options\" is not opened\n"),
                  std::string::npos)
            << err;
    }
    page.ReleaseControls();
    testing::internal::CaptureStderr();
    EXPECT_TRUE(page.LoadFromFile("screens\\good.xml"));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(page.ControlCount(), 1);
    EXPECT_FALSE(page.IsUnreadable());
}

// Loading again reads the file first: one that cannot be read changes nothing on the page.
TEST_F(ScreenFileTest, ReloadingFromAFileThatCannotBeReadKeepsThePage)
{
    environment.Write("screens\\good.xml", "<screen><button id=\"1\" pos=\"0,0\" size=\"1,1\"/></screen>");
    environment.Write("screens\\two.xml", "<screen><button id=\"1\" pos=\"0,0\" size=\"1,1\"/>"
                                          "<button id=\"2\" pos=\"5,5\" size=\"1,1\"/></screen>");
    environment.Write("screens\\cut.xml", "<screen><button id=\"1\"");
    // The first call finds an empty page and serves as the plain load that the failures below must
    // not disturb.
    ASSERT_TRUE(page.ReloadFromFile("screens\\good.xml"));
    ASSERT_EQ(page.ControlCount(), 1);
    for (const char* const file : {"screens\\cut.xml", "screens\\missing.xml"}) {
        testing::internal::CaptureStderr();
        // A failed reload returns false, whereas `LoadFromFile` returns true. Controls, file name
        // and readable mark must all stay as they were.
        EXPECT_FALSE(page.ReloadFromFile(file)) << file;
        // The message is captured only to keep it out of the test output.
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(page.ControlCount(), 1) << file;
        EXPECT_STREQ(page.File(), "screens\\good.xml") << file;
        EXPECT_FALSE(page.IsUnreadable()) << file;
    }
    EXPECT_TRUE(page.ReloadFromFile("screens\\two.xml"));
    EXPECT_EQ(page.ControlCount(), 2) << "the old controls go";
    EXPECT_STREQ(page.File(), "screens\\two.xml");
}

}  // namespace
