#include "compat/win32/Win32Report.h"
#include "gui/ColourVertex.h"
#include "gui/GuiManager.h"
#include "gui/GuiScreen.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/support/FakeInputDevice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace gui_test;

std::string Plane(const int id, const bool ontop)
{
    return "<plane id=\"" + std::to_string(id) + "\" pos=\"0,0\" size=\"10,10\"" + (ontop ? " ontop=\"true\"" : "") +
           "><color rgba=\"" + std::to_string(id) + ",0,0,255\"/></plane>";
}

std::string Page(const bool transparent, const std::string& controls)
{
    return std::string("<page size=\"800,600\"") + (transparent ? " transparent=\"true\"" : "") + ">" + controls +
           "</page>";
}

// A control that notes in the journal when it is drawn and when what floats over it (an item's name
// box) is drawn.
class FloatingControl final : public GuiControl {
public:
    FloatingControl(std::string name, Journal& journal, const bool onTop)
        : GuiControl(0, 0, 10, 10, -1, nullptr), name(std::move(name)), journal(journal)
    {
        ontop = onTop ? 1 : 0;
    }

    void Draw() override { journal.push_back(Call(name, "Draw")); }
    void DrawFloating() override { journal.push_back(Call(name, "Floating")); }

private:
    std::string name;
    Journal& journal;
};

class ManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("screens\\main.xml",
                          "<screens name=\"menus\">"
                          "<screen name=\"A\" file=\"a.xml\"/><screen name=\"B\" file=\"b.xml\"/>"
                          "<screen name=\"C\" file=\"EMPTY\"/><screen name=\"credits\" file=\"empty\"/>"
                          "<screen name=\"X\" file=\"x.xml\"/><screen name=\"Y\" file=\"y.xml\"/>"
                          "<screen name=\"Y2\" file=\"y2.xml\"/><screen name=\"T\" file=\"t.xml\"/>"
                          "<other name=\"B\" file=\"b.xml\"/></screens>");
        environment.Write("screens\\a.xml",
                          Page(false, Plane(8, false) + "<button id=\"1\" pos=\"0,0\" size=\"100,100\"/>"));
        environment.Write("screens\\b.xml", Page(false, ""));
        environment.Write("screens\\x.xml", Page(false, Plane(1, false) + Plane(2, true)));
        environment.Write("screens\\y.xml", Page(true, Plane(3, false) + Plane(4, true)));
        environment.Write("screens\\y2.xml", Page(true, Plane(5, false) + Plane(6, true)));
        environment.Write("screens\\t.xml", Page(true, Plane(7, false)));
        manager = new GuiManager(&input);
        ASSERT_TRUE(manager->Load("screens\\main.xml", factory));
        journal.clear();
    }

    void TearDown() override
    {
        if (manager != nullptr) {
            manager->Release();
        }
    }

    void Frame(const i32 x, const i32 y, const bool down)
    {
        input.MoveTo(x, y);
        input.SetButton(1, down);
        manager->Update();
    }

    // Red channels of the planes drawn since the last call: their ids.
    std::vector<int> DrawnPlanes()
    {
        std::vector<int> ids;
        for (const DrawRecord& draw : environment.device.Draws()) {
            if (draw.vertexFormat == kColourVertexFormat) {
                ids.push_back(static_cast<int>((draw.VerticesAs<ColourVertex>()[0].colour >> 16) & 0xFF));
            }
        }
        environment.device.ClearDraws();
        return ids;
    }

    Journal FrameCalls() const
    {
        Journal calls;
        for (const std::string& entry : journal) {
            if (entry.find("OnUpdate") != std::string::npos || entry.find("OnDraw") != std::string::npos) {
                calls.push_back(entry);
            }
        }
        return calls;
    }

    GuiEnvironment environment;
    Journal journal;
    RecordingFactory factory {journal, {"A", "B", "C", "X", "Y", "Y2", "T"}};
    FakeInputDevice input;
    GuiManager* manager = nullptr;
};

TEST_F(ManagerTest, LoadsOneScreenPerKnownScreenElement)
{
    EXPECT_STREQ(manager->Name(), "menus");
    EXPECT_EQ(manager->ScreenCount(), 7);
    EXPECT_TRUE(input.IsQueueEnabled());
    EXPECT_NE(manager->Find("y2"), nullptr);
    EXPECT_EQ(manager->Find("credits"), nullptr);
    EXPECT_EQ(manager->Find("A")->ControlCount(), 2);
    EXPECT_EQ(manager->Find("C")->ControlCount(), 0);
    manager->Open("credits");
    EXPECT_EQ(manager->Current(), nullptr);
    EXPECT_EQ(manager->SendTo("credits", 1, 2, 3), 0);
    EXPECT_FALSE(manager->Load("screens\\none.xml", factory));
    EXPECT_EQ(manager->ScreenCount(), 0);
}

TEST_F(ManagerTest, MessagesReachHandlersByName)
{
    factory.handlers["B"]->answer = 7;
    EXPECT_EQ(manager->SendTo("b", 3, 4, 5), 7);
    EXPECT_EQ(manager->SendToCurrent(3, 4, 5), 0);
    manager->Open("B");
    manager->Open("A");
    EXPECT_EQ(manager->SendToPrevious(16, 1, 2), 7);
    EXPECT_EQ(journal.back(), "B:OnMessage(16,1,2)");
}

TEST_F(ManagerTest, ClosingUncoversTheScreenBelowWithoutShowingItAgain)
{
    manager->Open("B");
    manager->Open("C");
    manager->Close();
    EXPECT_EQ(manager->Current(), manager->Find("B"));
    EXPECT_EQ(journal, (Journal{"B:OnShow", "B:OnMouseMove(0,0)", "C:OnShow", "C:OnMouseMove(0,0)", "C:OnHide",
                                "B:OnMouseMove(0,0)"}));
    manager->Close();
    manager->Close();
    EXPECT_EQ(manager->Current(), nullptr);
}

TEST_F(ManagerTest, CloseToHidesEveryScreenAboveTheTarget)
{
    manager->Open("A");
    manager->Open("B");
    manager->Open("C");
    journal.clear();
    manager->CloseTo(manager->Find("A"));
    EXPECT_EQ(journal, (Journal{"C:OnHide", "B:OnHide"}));
    EXPECT_EQ(manager->Current(), manager->Find("A"));
    EXPECT_EQ(manager->Depth(), 0);
}

TEST_F(ManagerTest, CloseToTheCurrentScreenOrNoScreenChangesNothing)
{
    manager->Open("A");
    manager->Open("B");
    journal.clear();
    manager->CloseTo(manager->Find("B"));
    manager->CloseTo(nullptr);
    EXPECT_TRUE(journal.empty());
    EXPECT_EQ(manager->Current(), manager->Find("B"));
    EXPECT_EQ(manager->Depth(), 1);
}

TEST_F(ManagerTest, CloseToAScreenThatIsNotOpenHidesAndPopsEveryScreen)
{
    manager->Open("A");
    manager->Open("B");
    manager->Open("C");
    journal.clear();
    manager->CloseTo(manager->Find("X"));
    EXPECT_EQ(journal, (Journal{"C:OnHide", "B:OnHide", "A:OnHide"}));
    EXPECT_EQ(manager->Current(), nullptr);
    EXPECT_EQ(manager->Depth(), 0);
    manager->Open("B");
    EXPECT_EQ(manager->Current(), manager->Find("B"));
    EXPECT_EQ(manager->Depth(), 0);
}

TEST_F(ManagerTest, AClosingScreenIsHiddenWhileTheScreenBelowIsStillItsPrevious)
{
    factory.handlers["B"]->answer = 7;
    manager->Open("B");
    manager->Open("C");
    i32 answer = 0;
    factory.handlers["C"]->onHide = [this, &answer] { answer = manager->SendToPrevious(16, 1, 2); };
    journal.clear();
    manager->Close();
    EXPECT_EQ(answer, 7);
    EXPECT_EQ(journal, (Journal{"C:OnHide", "B:OnMessage(16,1,2)", "B:OnMouseMove(0,0)"}));
    EXPECT_EQ(manager->Current(), manager->Find("B"));
}

TEST_F(ManagerTest, TheStackStopsAtFiftyScreens)
{
    for (int index = 0; index < 60; ++index) {
        manager->Open(index % 2 == 0 ? "A" : "B");
    }
    EXPECT_EQ(manager->Depth(), GuiManager::kStackSize);
    EXPECT_EQ(manager->Current(), manager->Find("A"));
    for (int index = 0; index <= GuiManager::kStackSize; ++index) {
        manager->Close();
    }
    EXPECT_EQ(manager->Current(), nullptr);
}

TEST_F(ManagerTest, TransparentScreensDrawTheStackFromTheTopmostOpaqueScreen)
{
    struct Case {
        std::vector<const char*> opened;
        Journal calls;
        std::vector<int> planes;
    };
    const Case cases[] = {
        {{"X", "Y", "T"},
         {"T:OnUpdate", "X:OnUpdate", "X:OnDraw", "Y:OnUpdate", "Y:OnDraw", "T:OnDraw"},
         {1, 3, 7, 2, 4}},
        {{"A", "X", "Y", "T"},
         {"T:OnUpdate", "X:OnUpdate", "X:OnDraw", "Y:OnUpdate", "Y:OnDraw", "T:OnDraw"},
         {1, 3, 7, 2, 4}},
        {{"Y", "Y2", "T"},
         {"T:OnUpdate", "Y:OnUpdate", "Y:OnDraw", "Y2:OnUpdate", "Y2:OnDraw", "T:OnDraw"},
         {3, 5, 7, 4, 6}},
        {{"X", "A"}, {"A:OnUpdate", "A:OnDraw"}, {8}},
        {{"X"}, {"X:OnUpdate", "X:OnDraw"}, {1, 2}},
    };
    for (const Case& c : cases) {
        while (manager->Current() != nullptr) {
            manager->Close();
        }
        for (const char* name : c.opened) {
            manager->Open(name);
        }
        journal.clear();
        DrawnPlanes();
        manager->Update();
        EXPECT_EQ(FrameCalls(), c.calls) << c.opened.back();
        EXPECT_EQ(DrawnPlanes(), c.planes) << c.opened.back();
    }
}

// What floats over a control is drawn after its layer: an "ontop" control of a covered screen has
// its name box above the transparent screen over it, as the control itself.
TEST_F(ManagerTest, WhatFloatsOverAControlIsDrawnAfterTheControlsOfItsLayer)
{
    manager->Find("X")->AddControl(new FloatingControl("below", journal, false));
    manager->Find("X")->AddControl(new FloatingControl("ontop", journal, true));
    manager->Find("T")->AddControl(new FloatingControl("cover", journal, false));
    const auto drawn = [this] {
        Journal calls;
        for (const std::string& entry : journal) {
            if (entry.find("Draw") != std::string::npos || entry.find("Floating") != std::string::npos) {
                calls.push_back(entry);
            }
        }
        journal.clear();
        return calls;
    };
    manager->Open("X");
    journal.clear();
    manager->Update();
    EXPECT_EQ(drawn(), (Journal{"below:Draw", "ontop:Draw", "below:Floating", "ontop:Floating", "X:OnDraw"}));
    manager->Open("T");
    journal.clear();
    manager->Update();
    EXPECT_EQ(drawn(), (Journal{"below:Draw", "below:Floating", "X:OnDraw", "cover:Draw", "cover:Floating", "T:OnDraw",
                                "ontop:Draw", "ontop:Floating"}));
}

TEST_F(ManagerTest, ButtonEdgesSpreadOverFramesGiveOneDownAndOneUp)
{
    GuiScreen* const page = manager->Find("B");
    page->AddControl(new RecordingControl("rec", journal, 5, 5, 100, 100, 1, &page->Handler()));
    manager->Open("B");
    struct Step {
        i32 x;
        i32 y;
        bool down;
        Journal expected;
    };
    const Step steps[] = {
        {10, 10, false, {"rec:Enter", "rec:Move(5,5)", "B:OnMouseMove(10,10)"}},
        {10, 10, true, {"rec:Press", "rec:Down(5,5)"}},
        {10, 10, true, {}},
        {20, 25, true, {"rec:Drag(15,20)"}},
        {30, 30, true, {"rec:Drag(25,25)"}},
        {30, 30, false, {"rec:Click", "B:OnEvent(1,0)", "rec:Up(25,25)"}},
        {30, 30, false, {}},
    };
    for (const Step& step : steps) {
        journal.clear();
        Frame(step.x, step.y, step.down);
        Journal events;
        for (const std::string& entry : journal) {
            if (entry != "B:OnUpdate" && entry != "B:OnDraw" && entry != "rec:Draw") {
                events.push_back(entry);
            }
        }
        EXPECT_EQ(events, step.expected);
    }
}

TEST_F(ManagerTest, APressAndReleaseWithinOneFrameGivesNoEvent)
{
    GuiScreen* const page = manager->Find("B");
    page->AddControl(new RecordingControl("rec", journal, 0, 0, 100, 100, 1, &page->Handler()));
    manager->Open("B");
    Frame(10, 10, false);
    journal.clear();
    input.SetButton(1, true);
    input.SetButton(1, false);
    manager->Update();
    EXPECT_TRUE(EntriesOf(journal, "rec:Press").empty());
    EXPECT_TRUE(EntriesOf(journal, "rec:Click").empty());
}

TEST_F(ManagerTest, KeysGoToTheScreenCurrentWhenTheyArePopped)
{
    manager->Open("A");
    manager->Open("B");
    factory.handlers["B"]->onChar = [this](const i32 ch) {
        if (ch == 'q') {
            manager->Close();
        }
    };
    input.Type('q');
    input.Type('x');
    input.Type(kKeyCodeBase + 37);
    journal.clear();
    manager->Update();
    EXPECT_EQ(EntriesOf(journal, "B:OnChar"), (Journal{"B:OnChar(113)"}));
    EXPECT_EQ(EntriesOf(journal, "A:OnChar"), (Journal{"A:OnChar(120)"}));
    EXPECT_EQ(EntriesOf(journal, "A:OnKey"), (Journal{"A:OnKey(37)"}));
}

TEST_F(ManagerTest, KeysWaitWhenNoScreenIsLeftToTakeThem)
{
    manager->Open("B");
    factory.handlers["B"]->onChar = [this](i32) { manager->Close(); };
    input.Type('q');
    input.Type('x');
    manager->Update();
    EXPECT_EQ(manager->Current(), nullptr);
    EXPECT_EQ(input.QueuedKeys(), 1u);
}

TEST_F(ManagerTest, AClickThatReloadsItsPageTellsTheOldControlsNothingMore)
{
    GuiScreen* const page = manager->Find("B");
    RecordingControl* const control = new RecordingControl("rec", journal, 0, 0, 100, 100, 1, &page->Handler());
    control->SetHotkey('R');
    page->AddControl(control);
    factory.handlers["B"]->onEvent = [page](const i32 id, const i32 code) {
        if (id == 1 && code == 0) {
            page->OpenWithFile("B", "screens\\a.xml");
        }
    };
    manager->Open("B");
    Frame(10, 10, false);
    Frame(10, 10, true);
    journal.clear();
    Frame(10, 10, false);
    EXPECT_EQ(EntriesOf(journal, "rec:"), (Journal{"rec:Click", "rec:Deleted"}));
    EXPECT_EQ(page->ControlCount(), 2);
    EXPECT_EQ(manager->Current(), page);

    page->AddControl(new RecordingControl("key", journal, 0, 0, 100, 100, 1, &page->Handler()));
    static_cast<RecordingControl*>(page->Control(2))->SetHotkey('K');
    journal.clear();
    input.Type('k');
    manager->Update();
    EXPECT_EQ(EntriesOf(journal, "key:"), (Journal{"key:Click", "key:Deleted"}));
}

// A screen opened over the hovered control takes the pointer from it, also when the screen is
// transparent and draws the one below; closing it gives the pointer back where it is.
TEST_F(ManagerTest, AScreenOpenedOverTheHoveredControlTakesThePointerUntilItCloses)
{
    GuiScreen* const below = manager->Find("B");
    below->AddControl(new RecordingControl("rec", journal, 0, 0, 100, 100, 1, &below->Handler()));
    manager->Open("B");
    Frame(10, 10, false);
    ASSERT_NE(below->Hovered(), nullptr);
    journal.clear();
    manager->Open("T");
    EXPECT_EQ(EntriesOf(journal, "rec:"), Journal{"rec:Leave"});
    EXPECT_EQ(below->Hovered(), nullptr);
    Frame(12, 10, false);
    EXPECT_EQ(below->Hovered(), nullptr) << "the covered screen gets no move";
    journal.clear();
    manager->Close();
    EXPECT_EQ(EntriesOf(journal, "rec:"), (Journal{"rec:Enter", "rec:Move(12,10)"}));
}

TEST_F(ManagerTest, TheMouseIsOverTheGuiOnlyOverALiveControlOfTheCurrentScreen)
{
    EXPECT_FALSE(manager->IsMouseOverControl());
    manager->Open("A");
    input.MoveTo(50, 50);
    EXPECT_TRUE(manager->IsMouseOverControl());
    input.MoveTo(500, 500);
    EXPECT_FALSE(manager->IsMouseOverControl());
}

TEST_F(ManagerTest, ReleasingTheManagerClosesEveryOpenScreenTopFirst)
{
    manager->Open("A");
    manager->Open("B");
    journal.clear();
    manager->Release();
    manager = nullptr;
    Journal hidden;
    for (const std::string& entry : journal) {
        if (entry.find("OnHide") != std::string::npos) {
            hidden.push_back(entry);
        }
    }
    EXPECT_EQ(hidden, (Journal{"B:OnHide", "A:OnHide"}));
    EXPECT_EQ(EntriesOf(journal, "A:Released").size(), 1u);
}

// Screens whose files could not be read when the screens file was loaded, beside one that reads and
// one made without a file.
class UnreadableScreenTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        environment.Write("screens\\main.xml",
                          "<screens><screen name=\"A\" file=\"a.xml\"/><screen name=\"missing\" file=\"missing.xml\"/>"
                          "<screen name=\"cut\" file=\"cut.xml\"/><screen name=\"bare\" file=\"bare.xml\"/>"
                          "<screen name=\"B\" file=\"empty\"/></screens>");
        environment.Write("screens\\a.xml", Page(false, "<button id=\"1\" pos=\"0,0\" size=\"100,100\"/>"));
        environment.Write("screens\\cut.xml", "<page size=\"800,600\"><button id=\"1\"");
        environment.Write("screens\\bare.xml", "<!-- nothing -->");
        previousPresenter = Win32SetModalBoxPresenter([this](const Win32ModalBox& box) { boxes.push_back(box); });
        manager = new GuiManager(&input);
        testing::internal::CaptureStderr();
        const bool loaded = manager->Load("screens\\main.xml", factory);
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(loaded);
        journal.clear();
    }

    void TearDown() override
    {
        manager->Release();
        Win32SetModalBoxPresenter(previousPresenter);
    }

    std::string DiskPath(const char* name) const { return (environment.folder.Path() / "screens" / name).string(); }

    GuiEnvironment environment;
    Journal journal;
    RecordingFactory factory {journal, {"A", "missing", "cut", "bare", "B"}};
    FakeInputDevice input;
    GuiManager* manager = nullptr;
    std::vector<Win32ModalBox> boxes;
    Win32ModalBoxPresenter previousPresenter;
};

// A page without its controls would leave nothing to press and no way back: the screen is named on
// stderr and in a message box, and the screen that was current stays so.
TEST_F(UnreadableScreenTest, AScreenWhoseFileCouldNotBeReadIsNamedAndNotOpened)
{
    struct Case {
        const char* screen;
        const char* file;
    };
    const Case cases[] = {{"missing", "missing.xml"}, {"cut", "cut.xml"}, {"bare", "bare.xml"}};
    for (const bool overAScreen : {false, true}) {
        if (overAScreen) {
            ASSERT_TRUE(manager->Open("A"));
        }
        GuiScreen* const before = manager->Current();
        for (const Case& test : cases) {
            boxes.clear();
            journal.clear();
            testing::internal::CaptureStderr();
            EXPECT_FALSE(manager->Open(test.screen)) << test.screen;
            const std::string err = testing::internal::GetCapturedStderr();
            EXPECT_EQ(manager->Current(), before) << test.screen;
            EXPECT_EQ(manager->Depth(), 0) << test.screen;
            EXPECT_TRUE(journal.empty()) << test.screen << ": " << journal.front();
            const std::string diskPath = DiskPath(test.file);
            EXPECT_EQ(err, "caldrevin: the screen \"" + std::string(test.screen) + "\" cannot be opened: \"" +
                               diskPath + "\" cannot be read\n");
            ASSERT_EQ(boxes.size(), 1u) << test.screen;
            EXPECT_EQ(boxes[0].kind, Win32BoxKind::Error);
            EXPECT_EQ(boxes[0].title, "ERROR");
            EXPECT_EQ(boxes[0].text, "The screen cannot be opened: " + diskPath + " cannot be read.");
        }
    }
    boxes.clear();
    EXPECT_TRUE(manager->Open("B")) << "a screen made without a file opens";
    EXPECT_STREQ(manager->Current()->Name(), "B");
    EXPECT_TRUE(boxes.empty());
}

// A screen loaded again from a file that cannot be read keeps its controls and is not opened; one
// that could not be read before opens once a file that reads is given.
TEST_F(UnreadableScreenTest, AScreenOpenedWithAFileThatCannotBeReadStaysAsItWas)
{
    ASSERT_TRUE(manager->Open("A"));
    GuiScreen* const page = manager->Current();
    ASSERT_EQ(page->ControlCount(), 1);
    for (const char* const file : {"cut.xml", "bare.xml", "nowhere.xml"}) {
        boxes.clear();
        testing::internal::CaptureStderr();
        EXPECT_FALSE(manager->OpenWithFile("A", (std::string("screens\\") + file).c_str())) << file;
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(manager->Current(), page) << file;
        EXPECT_EQ(manager->Depth(), 0) << file;
        EXPECT_EQ(page->ControlCount(), 1) << file << ": the controls stay";
        EXPECT_STREQ(page->File(), "screens\\a.xml") << file;
        EXPECT_NE(err.find("the screen \"A\" cannot be opened: \"" + DiskPath(file) + "\""), std::string::npos) << err;
        ASSERT_EQ(boxes.size(), 1u) << file;
        EXPECT_NE(boxes[0].text.find(DiskPath(file)), std::string::npos) << boxes[0].text;
    }
    boxes.clear();
    EXPECT_TRUE(manager->OpenWithFile("cut", "screens\\a.xml"));
    EXPECT_STREQ(manager->Current()->Name(), "cut");
    EXPECT_EQ(manager->Current()->ControlCount(), 1);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
