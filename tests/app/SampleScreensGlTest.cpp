// The sample adventure's main menu drawn from the built <build>/Data, with its cursor, so that a
// screenshot under artifacts/app/ shows what the player sees first.

#include "compat/win32/Win32Module.h"
#include "gui/CursorManager.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/FileSystem.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

constexpr i32 kMouseX = 500;
constexpr i32 kMouseY = 420;

// Handlers that do nothing: the pages show as their files lay them out, without fades.
class PlainHandler final : public IGuiHandler {};

class PlainScreens final : public IGuiHandlerFactory {
public:
    bool Create(const char* /*screenName*/, IGuiHandler*& out) override
    {
        out = new PlainHandler();
        return true;
    }
};

class SampleScreensGlTest : public gl_test::GuiGlTest {
protected:
    void TearDown() override
    {
        gl_test::GuiGlTest::TearDown();
        SetModuleFolderForTesting(nullptr);
    }

    // The built sample data, its system package mounted.
    void OpenData() override
    {
        ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(CALDREVIN_BINARY_DIR) / "Data"))
            << "build the sample_data target";
        SetModuleFolderForTesting(CALDREVIN_BINARY_DIR);
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        ASSERT_TRUE(g_fileSystem->Mount("System\\system.kfl"));
    }
};

TEST_F(SampleScreensGlTest, TheMainMenuShowsItsTitleButtonsAndCursor)
{
    GuiManager* manager = nullptr;
    PlainScreens factory;
    ASSERT_NO_FATAL_FAILURE(OpenScreens("system\\cursors\\cursors.xml", "System\\fonts\\fonts.xml",
                                        "System\\screens\\main.xml", factory, manager));
    manager->Open("main_menu");
    input.MoveTo(kMouseX, kMouseY);

    ASSERT_NO_FATAL_FAILURE(DrawFrame(
        [&] {
            root->Update();
            root->DrawCursor();
        },
        "app", "sample_main_menu.bmp"));
    const render_test::Picture screen = render_test::PictureOf(frame);

    // The background's frame, the "NEW GAME" button's frame and its dark face, the title's ink.
    EXPECT_TRUE(render_test::Near(screen.At(5, 300), {120, 110, 80}, 16));
    EXPECT_TRUE(render_test::Near(screen.At(282, 224), {200, 180, 120}, 24));
    EXPECT_TRUE(render_test::Near(screen.At(290, 205), {88, 49, 39}, 24));
    bool titleInk = false;
    for (i32 x = 220; x < 580 && !titleInk; ++x) {
        titleInk = render_test::Near(screen.At(x, 70), {240, 220, 150}, 30);
    }
    EXPECT_TRUE(titleInk) << "the title is drawn across the top";
    // The arrow cursor's point lies at the mouse.
    EXPECT_TRUE(render_test::Near(screen.At(kMouseX + 2, kMouseY + 6), {255, 240, 80}, 30));
    manager->Release();
}

}  // namespace
