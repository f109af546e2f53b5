#pragma once

// What a test that runs the real program stands it in: a copy of <build>/Data in a program
// folder of its own, user folders of its own ("config" and "data" below the user folder given) and
// the test's clock; all put back when it ends.

#include "compat/d3d8/D3D8Testing.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32Time.h"
#include "compat/win32/Win32UserFolders.h"

#include <filesystem>

class ProgramInstallation {
public:
    ProgramInstallation(const std::filesystem::path& programFolder, const std::filesystem::path& userFolder,
                        const PerformanceCounterSource clock)
    {
        namespace fs = std::filesystem;
        const fs::path built = fs::path(CALDREVIN_BINARY_DIR) / "Data";
        ready = fs::is_directory(built);
        if (ready) {
            fs::create_directories(programFolder);
            fs::copy(built, programFolder / "Data", fs::copy_options::recursive);
        }
        SetModuleFolderForTesting(programFolder.c_str());
        SetUserFoldersForTesting((userFolder / "config").c_str(), (userFolder / "data").c_str());
        previousClock = SetPerformanceCounterSource(clock);
    }
    ProgramInstallation(const ProgramInstallation&) = delete;
    ProgramInstallation& operator=(const ProgramInstallation&) = delete;
    ~ProgramInstallation()
    {
        D3D8Overrides() = {};
        SetPerformanceCounterSource(previousClock);
        SetModuleFolderForTesting(nullptr);
        SetUserFoldersForTesting(nullptr, nullptr);
    }

    // False when the sample data has not been built.
    bool Ready() const { return ready; }

private:
    bool ready = false;
    PerformanceCounterSource previousClock = nullptr;
};
