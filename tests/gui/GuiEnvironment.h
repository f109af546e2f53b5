#pragma once

#include "graphics/ResourceManager.h"
#include "platform/FileSystem.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

namespace gui_test {

// What the GUI reads and draws through in a test: a data folder on a temporary folder read through
// the file system (as the game reads its packages), and the recording render device.
class GuiEnvironment {
public:
    GuiEnvironment()
        : fileSystem(new FileSystem((folder.WindowsPath() + "\\").c_str()))
    {
        previousFileSystem = g_fileSystem;
        g_fileSystem = fileSystem.get();
        CreateResourceManager(true);
        device.Install();
    }
    GuiEnvironment(const GuiEnvironment&) = delete;
    GuiEnvironment& operator=(const GuiEnvironment&) = delete;
    ~GuiEnvironment()
    {
        DestroyResourceManager();
        g_fileSystem = previousFileSystem;
    }

    // A file of the data folder, named in the engine's form ("screens\a.xml").
    void Write(std::string_view enginePath, std::string_view bytes) const
    {
        std::string relative(enginePath);
        std::replace(relative.begin(), relative.end(), '\\', '/');
        folder.Write(relative, bytes);
    }

    TempFolder folder;
    RecordingRenderDevice device;

private:
    std::unique_ptr<FileSystem> fileSystem;
    IFileSystem* previousFileSystem = nullptr;
};

}  // namespace gui_test
