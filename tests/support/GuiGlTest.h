#pragma once

// The GUI drawn by the renderer on a test window: the resource manager, a GUI root (with cursors,
// screens and a fake mouse when asked), the data the GUI reads and the frame a test draws, kept under artifacts/.
// Header-only: it needs the renderer and the GUI, which the test support library does not link.

#include "graphics/ResourceManager.h"
#include "gui/CursorManager.h"
#include "gui/GuiHandler.h"
#include "gui/GuiManager.h"
#include "gui/GuiRoot.h"
#include "platform/FileSystem.h"
#include "tests/RenderDX8/RenderGlFixture.h"
#include "tests/support/FakeInputDevice.h"
#include "tests/support/GlTestWindow.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace gl_test {

// The white pixels of a rectangle of the picture (text drawn in white).
inline i32 BrightPixels(const render_test::Picture& picture, const i32 left, const i32 top, const i32 right,
                        const i32 bottom)
{
    i32 count = 0;
    for (i32 y = top; y < bottom; ++y) {
        for (i32 x = left; x < right; ++x) {
            const render_test::Rgb pixel = picture.At(x, y);
            count += pixel.r > 200 && pixel.g > 200 && pixel.b > 200 ? 1 : 0;
        }
    }
    return count;
}

// The GUI over the data a test opens in OpenData, which sets g_fileSystem (owning it in fileSystem).
class GuiGlTest : public render_test::RenderGlTest {
protected:
    void SetUp() override
    {
        render_test::RenderGlTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        OpenData();
        if (HasFatalFailure() || IsSkipped()) {
            return;
        }
        CreateResourceManager(true);
        g_renderDevice = device;
        root = std::make_unique<GuiRoot>();
    }

    // Every texture goes before the renderer.
    void TearDown() override
    {
        if (cursors != nullptr) {
            g_cursorManager = nullptr;
            g_guiRoot = nullptr;
            cursors.reset();
        }
        root.reset();
        DestroyResourceManager();
        g_fileSystem = nullptr;
        fileSystem.reset();
        g_renderDevice = nullptr;
        render_test::RenderGlTest::TearDown();
    }

    // May skip the test or fail it; SetUp goes no further then.
    virtual void OpenData() = 0;

    // A cursor manager (installed with the root as g_cursorManager and g_guiRoot until the end) of
    // the cursors file, the fonts, and the screens' manager of its file, active on the root with the
    // mouse of `input`. Call it under ASSERT_NO_FATAL_FAILURE; the test releases the manager.
    void OpenScreens(const char* cursorsFile, const char* fontsFile, const char* screensFile,
                     IGuiHandlerFactory& factory, GuiManager*& manager)
    {
        cursors = std::make_unique<CursorManager>();
        g_guiRoot = root.get();
        g_cursorManager = cursors.get();
        ASSERT_TRUE(cursors->Load(cursorsFile));
        root->SetViewport(0, 0, kWidth, kHeight, &input);
        ASSERT_TRUE(root->LoadFonts(fontsFile));
        ASSERT_TRUE(root->CreateGuiManager(manager));
        ASSERT_TRUE(manager->Load(screensFile, factory));
        root->SetActive(manager);
    }

    // Clears the screen, applies the root's state and draws; then reads the frame back into `frame`
    // and keeps it as artifacts/<artifactFolder>/<name>. Call it under ASSERT_NO_FATAL_FAILURE.
    void DrawFrame(const std::function<void()>& draw, const std::string& artifactFolder, const std::string& name)
    {
        device->Clear(0.0f, 0.0f, 0.0f);
        device->BeginScene();
        root->Apply();
        draw();
        device->EndScene();
        ASSERT_TRUE(gl_test::ReadFrame(*device, frame, artifactFolder, name));
    }

    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<GuiRoot> root;
    std::unique_ptr<CursorManager> cursors;
    FakeInputDevice input;
};

// The GUI over files the test writes to a temporary folder in WriteData, its font made by the
// font tool from DejaVu Sans; without that font the test is skipped.
class WrittenGuiGlTest : public GuiGlTest {
protected:
    static constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    void OpenData() final
    {
        if (!std::filesystem::exists(kDejaVu)) {
            GTEST_SKIP() << "no DejaVu Sans";
        }
        WriteData();
        fileSystem = std::make_unique<FileSystem>((folder.WindowsPath() + "\\").c_str());
        g_fileSystem = fileSystem.get();
    }

    virtual void WriteData() const = 0;

    // A file of the data folder, named in the engine's form ("screens\a.xml").
    void Write(const std::string& enginePath, const std::string& bytes) const
    {
        std::string relative = enginePath;
        std::replace(relative.begin(), relative.end(), '\\', '/');
        folder.Write(relative, bytes);
    }

    // "fonts\sans.kfn": DejaVu Sans at 18 pixels, with the extra glyphs (UTF-8) when given.
    void WriteFont(const std::string& extraGlyphs = "") const
    {
        const std::string font = (folder.Path() / "sans.kfn").string();
        std::string command = std::string(CALDREVIN_TOOLS_DIR) + "/fonttool " + kDejaVu + " 18 '" + font + "'";
        if (!extraGlyphs.empty()) {
            command += " --extra '" + extraGlyphs + "'";
        }
        command += " > /dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0);
        Write("fonts\\sans.kfn", ReadFileBytes(font));
    }

    TempFolder folder;
};

}  // namespace gl_test
