#pragma once

#include "compat/win32/Win32Shell.h"
#include "tests/support/TempFolder.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

// Stands in for the desktop's opener while it lives: a script that writes the number of its
// arguments and then each argument, one a line, to a file of its own folder.
class RecordingOpener {
public:
    RecordingOpener()
    {
        const std::filesystem::path script = folder.Write(
            "opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > \"" + Output().string() + ".part\"\nmv \""
                          + Output().string() + ".part\" \"" + Output().string() + "\"\n");
        std::filesystem::permissions(script, std::filesystem::perms::owner_all);
        SetShellOpenerForTesting(script.c_str());
    }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;
    ~RecordingOpener() { SetShellOpenerForTesting(nullptr); }

    // The lines the opener wrote (the count first), once it has run; empty when it has not within
    // the time given.
    std::vector<std::string> WaitForArguments(const std::chrono::milliseconds limit = std::chrono::seconds(10)) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!std::filesystem::exists(Output()) && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::vector<std::string> lines;
        std::string text = ReadFileBytes(Output());
        std::size_t start = 0;
        for (std::size_t end_of_line = text.find('\n'); end_of_line != std::string::npos;
             end_of_line = text.find('\n', start)) {
            lines.push_back(text.substr(start, end_of_line - start));
            start = end_of_line + 1;
        }
        return lines;
    }
    bool HasRun() const { return std::filesystem::exists(Output()); }

private:
    std::filesystem::path Output() const { return folder.Path() / "arguments.txt"; }

    TempFolder folder;
};
