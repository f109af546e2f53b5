#pragma once

// The build's sample "Data" copied into a fresh temporary folder for one run of the real program
// (it writes its settings there), removed again at the end; that run, and the input it is driven by.

#include "app/Application.h"
#include "compat/d3d8/D3D8Testing.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32UserFolders.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <system_error>

// A press or release of the left button in a corner away from the menu's buttons.
inline void PushButton(const Uint32 type)
{
    SDL_Window* const window = SDL_GL_GetCurrentWindow();
    SDL_Event event {};
    event.type = type;
    event.button.windowID = window != nullptr ? SDL_GetWindowID(window) : 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = 2;
    event.button.y = 2;
    SDL_PushEvent(&event);
}

// Every this many frames the left button is pressed and released, which skips the logo movie.
inline constexpr int kLogoClickPeriod = 8;

inline void PushLogoClick(const int frame)
{
    if (frame % kLogoClickPeriod == 2) {
        PushButton(SDL_MOUSEBUTTONDOWN);
    } else if (frame % kLogoClickPeriod == 5) {
        PushButton(SDL_MOUSEBUTTONUP);
    }
}

inline void PushQuit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    SDL_PushEvent(&event);
}

class ProgramData {
public:
    // settings: the text of "Caldrevin.ini", none when empty.
    ProgramData(const char* const tool, const std::string& settings)
    {
        char* const base = SDL_GetBasePath();
        const std::filesystem::path benchFolder = base != nullptr ? std::filesystem::path(base) : std::filesystem::path();
        SDL_free(base);
        const std::filesystem::path source = benchFolder.parent_path().parent_path() / "Data";
        std::error_code error;
        if (benchFolder.empty() || !std::filesystem::is_directory(source)) {
            std::fprintf(stderr, "%s: no sample data at %s (build the sample_data target)\n", tool, source.c_str());
            return;
        }
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        folder = std::filesystem::temp_directory_path() / ("caldrevin_bench_" + std::to_string(stamp));
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        std::filesystem::copy(source, folder / "Data", std::filesystem::copy_options::recursive, error);
        if (error) {
            std::fprintf(stderr, "%s: cannot copy the sample data: %s\n", tool, error.message().c_str());
            folder.clear();
            return;
        }
        if (!settings.empty()) {
            std::ofstream(folder / "Caldrevin.ini") << settings;
        }
    }
    ProgramData(const ProgramData&) = delete;
    ProgramData& operator=(const ProgramData&) = delete;
    ~ProgramData()
    {
        if (!folder.empty()) {
            std::error_code error;
            std::filesystem::remove_all(folder, error);
        }
    }

    bool IsReady() const { return !folder.empty(); }
    const std::filesystem::path& Folder() const { return folder; }

    // Runs the program on the copy until it quits, calling onPresent before each present.
    void Run(std::function<void()> onPresent) const
    {
        SetModuleFolderForTesting(folder.c_str());
        SetUserFoldersForTesting((folder / "config").c_str(), (folder / "user").c_str());
        D3D8Overrides().beforePresent = std::move(onPresent);
        {
            Application application;
            application.Run();
        }
        D3D8Overrides() = {};
        SetModuleFolderForTesting(nullptr);
        SetUserFoldersForTesting(nullptr, nullptr);
    }

private:
    std::filesystem::path folder;
};
