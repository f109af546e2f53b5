#pragma once

#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32UserFolders.h"
#include "graphics/ResourceManager.h"
#include "platform/Bitmap.h"
#include "platform/FileSystem.h"
#include "platform/InputDevice.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/support/AdventureFixture.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeInputDevice.h"
#include "tests/support/RecordingRenderDevice.h"
#include "tests/support/TempFolder.h"

#include <filesystem>
#include <memory>
#include <string>

// A recording device whose back buffer reads as black pixels, so that screenshots are written.
class ReadableRecordingDevice final : public RecordingRenderDevice {
public:
    void ReadBackBuffer(i32, i32, const i32 w, const i32 h, Bitmap* out) override
    {
        if (out != nullptr && out->Create(w, h, 24)) {
            out->Clear();
        }
    }
};

// The engine singletons a game runs on, headless: a program folder with an empty "Data" folder
// (the file system over it), the resource manager reading through it, settings, a fake clock, the recording render device, a fake input
// device and the sound manager on the null audio driver. Files are written with `data`.
class EngineHarness {
public:
    EngineHarness()
    {
        device.Install();
        CreateResourceManager(true);
        g_settings = &settings;
        CopyBounded(settings.language, "none");
        g_inputDevice = &input;
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        DirectSoundTestOptions options;
        options.unavailable = true;
        SetDirectSoundTestOptions(options);
        const std::string ini = (program.Path() / "sound.ini").string();
        soundManager = std::make_unique<SoundManager>(nullptr, ini.c_str());
        g_soundManager = soundManager.get();
    }
    EngineHarness(const EngineHarness&) = delete;
    EngineHarness& operator=(const EngineHarness&) = delete;
    ~EngineHarness()
    {
        g_soundManager = nullptr;
        soundManager.reset();
        SetDirectSoundTestOptions(DirectSoundTestOptions{});
        g_fileSystem = nullptr;
        fileSystem.reset();
        g_inputDevice = nullptr;
        g_settings = nullptr;
        DestroyResourceManager();
        SetModuleFolderForTesting(nullptr);
        SetUserFoldersForTesting(nullptr, nullptr);
    }

    // Mounts a package written below "Data" (the path relative to it, backslash-separated).
    bool Mount(const char* relative) { return g_fileSystem->Mount(relative); }
    const std::filesystem::path& ProgramFolder() const { return program.Path(); }

private:
    // Runs before the other members: the program folder is where the settings and data lie, and
    // the user's folders are the program folder (settings) and its "Data" (saves, screenshots).
    struct ProgramFolderHook {
        explicit ProgramFolderHook(const TempFolder& folder)
        {
            std::filesystem::create_directories(folder.Path() / "Data");
            SetModuleFolderForTesting(folder.Path().c_str());
            SetUserFoldersForTesting(folder.Path().c_str(), (folder.Path() / "Data").c_str());
        }
    };

protected:
    TempFolder program;

private:
    ProgramFolderHook hook{program};

protected:
    Settings settings;
    FakeClock clock;
    ReadableRecordingDevice device;
    FakeInputDevice input;
    AdventureFixture data{program};

private:
    std::unique_ptr<FileSystem> fileSystem;
    std::unique_ptr<SoundManager> soundManager;
};
