#pragma once

#include "audio/SoundManager.h"
#include "compat/dsound/DSoundTest.h"

#include <filesystem>
#include <memory>

// A sound manager over an offline device, whose voices play until they are stopped, current for
// as long as it lives; the manager it replaced is current again afterwards. Its volumes are kept
// in "offline.ini" of the folder.
class OfflineSoundManager {
public:
    explicit OfflineSoundManager(const std::filesystem::path& folder) : replaced(g_soundManager)
    {
        DirectSoundTestOptions options;
        options.offline = true;
        SetDirectSoundTestOptions(options);
        manager = std::make_unique<SoundManager>(nullptr, (folder / "offline.ini").string().c_str());
        g_soundManager = manager.get();
    }
    OfflineSoundManager(const OfflineSoundManager&) = delete;
    OfflineSoundManager& operator=(const OfflineSoundManager&) = delete;
    ~OfflineSoundManager() { g_soundManager = replaced; }

private:
    SoundManager* replaced;
    std::unique_ptr<SoundManager> manager;
};
