// The sample adventure's main menu drawn from the built <build>/Data, with its cursor, so that a
// screenshot under artifacts/app/ shows what the player sees first.

#include "compat/win32/Win32Module.h"
#include "graphics/ResourceManager.h"
#include "gui/CursorManager.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/FileSystem.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/support/BmpWriter.h"
#include "tests/support/FakeInputDevice.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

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

class SampleScreensGlTest : public render_test::RenderGlTest {
protected:
    void SetUp() override
    {
        render_test::RenderGlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(CALDREVIN_BINARY_DIR) / "Data"))
            << "build the sample_data target";
        SetModuleFolderForTesting(CALDREVIN_BINARY_DIR);
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        ASSERT_TRUE(g_fileSystem->Mount("System\\system.kfl"));
        CreateResourceManager(true);
        g_renderDevice = device;
        root = std::make_unique<GuiRoot>();
        cursors = std::make_unique<CursorManager>();
        g_guiRoot = root.get();
        g_cursorManager = cursors.get();
    }

    // Every texture goes before the renderer.
    void TearDown() override
    {
        g_cursorManager = nullptr;
        g_guiRoot = nullptr;
        cursors.reset();
        root.reset();
        DestroyResourceManager();
        g_fileSystem = nullptr;
        fileSystem.reset();
        SetModuleFolderForTesting(nullptr);
        render_test::RenderGlTest::TearDown();
    }

    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<GuiRoot> root;
    std::unique_ptr<CursorManager> cursors;
    FakeInputDevice input;
};

TEST_F(SampleScreensGlTest, TheMainMenuShowsItsTitleButtonsAndCursor)
{
    ASSERT_TRUE(cursors->Load("system\\cursors\\cursors.xml"));
    root->SetViewport(0, 0, 800, 600, &input);
    ASSERT_TRUE(root->LoadFonts("System\\fonts\\fonts.xml"));
    GuiManager* manager = nullptr;
    ASSERT_TRUE(root->CreateGuiManager(manager));
    PlainScreens factory;
    ASSERT_TRUE(manager->Load("System\\screens\\main.xml", factory));
    root->SetActive(manager);
    manager->Open("main_menu");
    input.MoveTo(kMouseX, kMouseY);

    device->Clear(0.0f, 0.0f, 0.0f);
    device->BeginScene();
    root->Apply();
    root->Update();
    root->DrawCursor();
    device->EndScene();
    device->ReadBackBuffer(0, 0, 800, 600, &frame);
    ASSERT_TRUE(frame.HasPixels());
    WriteBmp(ArtifactPath("app", "sample_main_menu.bmp"), 800, 600, frame.Pixels(), frame.Pitch(), 3);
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
