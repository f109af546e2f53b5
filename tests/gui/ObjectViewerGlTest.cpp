#include "gui/GuiAObjView.h"
#include "gui/GuiHandler.h"
#include "gui/GuiScreen.h"
#include "tests/graphics/pano/PanoramaFixtures.h"
#include "tests/support/FakeClock.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class NumberedHandler : public IGuiHandler {
public:
    i32 IdOf(const char* name) override { return std::atoi(name); }
};

const render_test::Rgb kPageColour{30, 50, 80};
// The slab's material colour, 0.6 grey.
const render_test::Rgb kSlabColour{153, 153, 153};

// A page with an object viewer in its middle (200, 100, 400 x 300) showing a slab, 2 wide and 0.5
// high and deep, made with meshtool: its "loop" record shows the mesh still. A small plane follows
// the viewer in the top left corner.
class ObjectViewerGlTest : public gl_test::GuiGlTest {
protected:
    void OpenData() override
    {
        const auto tool = [this](const std::string& arguments) {
            const pano_test::ToolResult result = pano_test::RunTool(folder, "meshtool", arguments);
            ASSERT_EQ(result.status, 0) << arguments << ": " << result.err;
        };
        std::filesystem::create_directories(folder.Path() / "models");
        const std::string models = pano_test::Quoted(folder.Path() / "models") + "/";
        ASSERT_NO_FATAL_FAILURE(tool("box " + models + "slab.kms --size 2 0.5 0.5 --materials Stone"));
        ASSERT_NO_FATAL_FAILURE(
            tool("model " + models + "slab.kmd --anim loop slab.kms --material Stone --color 0.6,0.6,0.6,1"));
        folder.Write("screens/viewer.xml",
                     "<page pos=\"0,0\" size=\"800,600\">"
                     "<plane id=\"2\" pos=\"0,0\" size=\"800,600\"><color rgba=\"30,50,80,255\"/></plane>"
                     "<aobjview id=\"1\" pos=\"200,100\" size=\"400,300\"><object file=\"slab.kmd\"/></aobjview>"
                     "<plane id=\"3\" pos=\"20,20\" size=\"60,60\"><color rgba=\"200,40,40,255\"/></plane>"
                     "</page>");
        fileSystem = std::make_unique<FileSystem>((folder.WindowsPath() + "\\").c_str());
        g_fileSystem = fileSystem.get();
    }

    void TearDown() override
    {
        page.reset();
        g_guiRoot = nullptr;
        gl_test::GuiGlTest::TearDown();
    }

    void OpenPage()
    {
        root->SetViewport(0, 0, 800, 600, nullptr);
        // The viewer sets the 2D state of the root again after its model.
        g_guiRoot = root.get();
        page = std::make_unique<GuiScreen>(*handler);
        ASSERT_TRUE(page->LoadFromFile("screens\\viewer.xml"));
        page->Show();
        ASSERT_NE(dynamic_cast<GuiAObjView*>(page->ControlById(1))->GetModel(), nullptr);
    }

    static bool Lit(const render_test::Picture& screen, const i32 x, const i32 y)
    {
        return render_test::Near(screen.At(x, y), kSlabColour, 8);
    }

    TempFolder folder;
    NumberedHandler* handler = new NumberedHandler();
    std::unique_ptr<GuiScreen> page;
};

TEST_F(ObjectViewerGlTest, AViewerShowsItsModelAndTurnsItWhenDragged)
{
    FakeClock clock;
    ASSERT_NO_FATAL_FAILURE(OpenPage());
    ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { page->Draw(); }, "controls", "object_viewer.bmp"));
    render_test::Picture screen = render_test::PictureOf(frame);
    // The slab lies across the middle of the viewer; the page shows around it.
    for (const i32 x : {300, 400, 500}) {
        EXPECT_TRUE(Lit(screen, x, 250)) << x;
    }
    EXPECT_TRUE(render_test::Near(screen.At(400, 150), kPageColour, 4));
    EXPECT_TRUE(render_test::Near(screen.At(100, 250), kPageColour, 4));
    // A control drawn after the viewer finds the screen's viewport and 2D state again.
    EXPECT_TRUE(render_test::Near(screen.At(50, 50), {200, 40, 40}, 4));

    // 180 pixels to the left: a quarter turn, the slab seen end on.
    page->OnMouseMove(500, 250);
    page->OnMouseDown(1, 500, 250);
    for (i32 x = 480; x >= 320; x -= 20) {
        page->OnMouseDrag(x, 250);
    }
    page->OnMouseUp(320, 250);
    ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { page->Draw(); }, "controls", "object_viewer_turned.bmp"));
    screen = render_test::PictureOf(frame);
    EXPECT_TRUE(Lit(screen, 400, 250));
    EXPECT_TRUE(render_test::Near(screen.At(300, 250), kPageColour, 4));
    EXPECT_TRUE(render_test::Near(screen.At(500, 250), kPageColour, 4));
}

}  // namespace
