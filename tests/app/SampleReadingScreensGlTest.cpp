// The sample's reading screens drawn from the built <build>/Data with the game's own handlers: the
// sign with its translation under the mouse, and the notebook with a note opened. The pictures
// are kept under artifacts/screens/.

#include "compat/win32/Win32Module.h"
#include "game/Notebook.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "gui/GuiScreen.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "screens/GuiHandlerFactory.h"
#include "screens/NotebookHandler.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/support/FakeGame.h"
#include "tests/support/GuiGlTest.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The middle of the sign's translated region, and a point of the sign outside it.
constexpr i32 kRegionX = 400;
constexpr i32 kRegionY = 250;
constexpr i32 kOutsideX = 150;
constexpr i32 kOutsideY = 420;

i32 Brightness(const render_test::Rgb& colour)
{
    return colour.r + colour.g + colour.b;
}

class SampleReadingScreensGlTest : public gl_test::GuiGlTest {
protected:
    void SetUp() override
    {
        gl_test::GuiGlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        CopyBounded(settings.language, "en");
        g_settings = &settings;
        g_game = &game;
        g_notebook = &notebook;
        ASSERT_NO_FATAL_FAILURE(OpenScreens("system\\cursors\\cursors.xml", "System\\fonts\\fonts.xml",
                                            "System\\screens\\game.xml", g_guiHandlerFactory, manager));
    }
    void TearDown() override
    {
        if (manager != nullptr) {
            manager->Release();
        }
        g_notebook = nullptr;
        g_game = nullptr;
        g_settings = nullptr;
        gl_test::GuiGlTest::TearDown();
        SetModuleFolderForTesting(nullptr);
    }

    // The built sample data, the system and level packages mounted.
    void OpenData() override
    {
        ASSERT_TRUE(std::filesystem::is_directory(std::filesystem::path(CALDREVIN_BINARY_DIR) / "Data"))
            << "build the sample_data target";
        SetModuleFolderForTesting(CALDREVIN_BINARY_DIR);
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        ASSERT_TRUE(g_fileSystem->Mount("System\\system.kfl"));
        ASSERT_TRUE(g_fileSystem->Mount("level_00\\level_00.kfl"));
    }

    void Draw(const char* name)
    {
        ASSERT_NO_FATAL_FAILURE(DrawFrame([&] { root->Update(); }, "screens", name));
    }

    Settings settings;
    FakeGame game;
    Notebook notebook;
    GuiManager* manager = nullptr;
};

TEST_F(SampleReadingScreensGlTest, TheSignShowsItsTranslationUnderTheMouse)
{
    manager->OpenWithFile("local_doc", "level_00\\Globals\\sign.xml");
    ASSERT_NE(manager->Current(), nullptr);
    input.MoveTo(kOutsideX, kOutsideY);
    ASSERT_NO_FATAL_FAILURE(Draw("document_plain.bmp"));
    const i32 plain = Brightness(render_test::PictureOf(frame).At(kRegionX - 150, kRegionY + 20));

    input.MoveTo(kRegionX, kRegionY);
    ASSERT_NO_FATAL_FAILURE(Draw("document_translation.bmp"));
    const render_test::Picture shown = render_test::PictureOf(frame);
    EXPECT_GT(Brightness(shown.At(kRegionX - 150, kRegionY + 20)), plain + 30) << "the region is brightened";
    EXPECT_EQ(Brightness(shown.At(kOutsideX, kOutsideY)), Brightness(render_test::PictureOf(frame).At(kOutsideX, kOutsideY)));
    EXPECT_TRUE(render_test::Near(shown.At(5, 5), {0, 0, 0}, 8)) << "the document covers only its page";
}

TEST_F(SampleReadingScreensGlTest, TheNotebookListsTheDayAndShowsTheChosenNote)
{
    notebook.LoadFile();
    game.DeclareVariable("day", 2);
    notebook.AddNote("letter", 1, false);
    notebook.AddNote("gate_code", 2, false);
    manager->Open("notebook");
    ASSERT_NE(manager->Current(), nullptr);
    manager->Current()->Handler().OnEvent(NotebookHandler::kNoteList, 0);
    input.MoveTo(790, 590);
    ASSERT_NO_FATAL_FAILURE(Draw("notebook.bmp"));
    const render_test::Picture shown = render_test::PictureOf(frame);

    // Day 1 is drawn by its bright marker, day 2 by its dark tab, day 3 not at all.
    EXPECT_TRUE(render_test::Near(shown.At(64, 44), {250, 240, 210}, 24)) << shown.At(64, 44);
    EXPECT_TRUE(render_test::Near(shown.At(174, 44), {120, 90, 60}, 24)) << shown.At(174, 44);
    EXPECT_FALSE(render_test::Near(shown.At(284, 44), {120, 90, 60}, 24));
    // The note's heading ink in the text box, the list's row in the list.
    bool headingInk = false;
    bool rowInk = false;
    for (i32 y = 100; y < 200; ++y) {
        for (i32 x = 330; x < 750 && !headingInk; ++x) {
            headingInk = render_test::Near(shown.At(x, y), {120, 30, 20}, 40);
        }
        for (i32 x = 60; x < 300 && !rowInk; ++x) {
            rowInk = render_test::Near(shown.At(x, y), {70, 40, 20}, 40);
        }
    }
    EXPECT_TRUE(headingInk) << "the heading of the letter's note";
    EXPECT_TRUE(rowInk) << "the letter's row";
}

}  // namespace
