/*
 * Tests the GUI root through a test device and a fake input device. Before each test the fixture
 * writes a one-cursor set to the test environment, loads it, publishes it through
 * `g_cursorManager` and gives the root an 800 by 600 viewport. The tests then set a state or move
 * the mouse, call the root, and read the result from the device, from the journal of a recording
 * handler or from the global font table.
 */
#include "gui/CursorManager.h"
#include "gui/FontTable.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "tests/gui/GuiEnvironment.h"
#include "tests/gui/GuiTestControls.h"
#include "tests/gui/GuiTestFiles.h"
#include "tests/support/FakeInputDevice.h"

#include <gtest/gtest.h>

namespace {

using namespace gui_test;

class RootTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The picture and the list that names it must exist before `Load`. If that fails, the
        // fatal assertion in `SetUp` keeps the test body from running.
        environment.Write("system\\cursors\\arrow.kim", KimBytes(16, 16, 0xFF0000));
        environment.Write("system\\cursors\\cursors.xml", "<cursors><cursor image=\"arrow.kim\"/></cursors>");
        ASSERT_TRUE(cursors.Load("system\\cursors\\cursors.xml"));
        // The global points at a fixture member, so `TearDown` clears it before that member is
        // destroyed.
        g_cursorManager = &cursors;
        root.SetViewport(0, 0, 800, 600, &input);
    }
    void TearDown() override { g_cursorManager = nullptr; }

    GuiEnvironment environment;
    CursorManager cursors;
    FakeInputDevice input;
    GuiRoot root;
};

TEST_F(RootTest, ApplySetsTheTwoDimensionalState)
{
    // Each state starts at a value other than the expected one, so a match after `Apply` shows
    // that `Apply` wrote it.
    environment.device.SetState(RenderState::Lighting, 1);
    environment.device.SetState(RenderState::ZEnable, 1);
    environment.device.SetState(RenderState::ZWriteEnable, 1);
    environment.device.SetTextureMode(TextureModeKind::Filter, static_cast<u32>(TextureFilter::Trilinear));
    Matrix4 moved;
    moved.m[12] = 5.0f;
    environment.device.SetTransform(TransformKind::World, &moved);
    environment.device.SetTransform(TransformKind::View, &moved);
    root.Apply();
    EXPECT_EQ(environment.device.State(RenderState::Lighting), 0u);
    EXPECT_EQ(environment.device.State(RenderState::ZEnable), 0u);
    EXPECT_EQ(environment.device.State(RenderState::ZWriteEnable), 0u);
    EXPECT_EQ(environment.device.TextureFilterMode(), static_cast<u32>(TextureFilter::Point));
    EXPECT_EQ(environment.device.Transform(TransformKind::World), Matrix4());
    EXPECT_EQ(environment.device.Transform(TransformKind::View), Matrix4());
    Matrix4 expected;
    MatrixOrthoOffCenter(expected, 0.0f, 0.0f, 800.0f, 600.0f, -1.0f, 1.0f);
    EXPECT_EQ(environment.device.Transform(TransformKind::Projection), expected);
    // The far corner (800,600) has to land on (1,-1): x is 2 * 800 / 800 - 1, and y is 1 - 2 * 600
    // / 600.
    const Vec4 bottomRight = expected.Transform({800.0f, 600.0f, 0.0f});
    EXPECT_FLOAT_EQ(bottomRight.x, 1.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, -1.0f);
}

TEST_F(RootTest, TheCursorIsDrawnOnlyInsideTheRectangle)
{
    struct Case {
        i32 x;
        i32 y;
        bool drawn;
    };
    // The right and bottom edges are outside: 799 and 599 still draw, 800 and 600 do not.
    const Case cases[] = {{0, 0, true}, {799, 599, true}, {800, 10, false}, {10, 600, false}, {-1, 10, false}};
    for (const Case& c : cases) {
        environment.device.ClearDraws();
        input.MoveTo(c.x, c.y);
        root.DrawCursor();
        EXPECT_EQ(!environment.device.Draws().empty(), c.drawn) << c.x << "," << c.y;
    }
}

TEST_F(RootTest, TheActiveManagerRunsAndAnswersForTheMouse)
{
    Journal journal;
    RecordingFactory factory(journal, {"main_menu"});
    environment.Write("screens\\main.xml", "<screens><screen name=\"main_menu\" file=\"menu.xml\"/></screens>");
    environment.Write("screens\\menu.xml", "<page size=\"800,600\"><button id=\"1\" pos=\"5,5\" size=\"50,50\"/></page>");
    EXPECT_FALSE(root.IsMouseOverGui());
    GuiManager* manager = nullptr;
    ASSERT_TRUE(root.CreateGuiManager(manager));
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(manager->Load("screens\\main.xml", factory));
    manager->Open("main_menu");
    root.SetActive(manager);
    // The button covers 5 to 55 on both axes, so (10,10) is over it.
    input.MoveTo(10, 10);
    EXPECT_TRUE(root.IsMouseOverGui());
    // Clearing here leaves only what `Update` causes: it brings the pointer to the page, and
    // button 1 reports code 1.
    journal.clear();
    root.Update();
    EXPECT_EQ(EntriesOf(journal, "main_menu:OnEvent"), (Journal{"main_menu:OnEvent(1,1)"}));
    // Handlers write to the local journal when they are destroyed, so the manager is released
    // while that journal is still alive.
    manager->Release();
}

TEST_F(RootTest, TheRootOwnsTheFontTable)
{
    environment.Write("fonts\\a.kfn", FontBytes(FontDesign()));
    environment.Write("fonts\\fonts.xml", "<fonts><font file=\"a.kfn\"/></fonts>");
    {
        GuiRoot owner;
        EXPECT_TRUE(owner.LoadFonts("fonts\\fonts.xml"));
        ASSERT_NE(FontAt(0), nullptr);
        // A failed load keeps the table itself but empties it: the font at index 0 is gone while
        // the global is still set.
        EXPECT_FALSE(owner.LoadFonts("fonts\\none.xml"));
        EXPECT_NE(g_fontTable, nullptr);
        EXPECT_EQ(FontAt(0), nullptr);
    }
    EXPECT_EQ(g_fontTable, nullptr);
}

}  // namespace
