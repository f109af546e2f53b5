#pragma once

#include "compat/win32/Win32Shell.h"
#include "tests/support/HangGuard.h"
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

    // The lines the opener wrote (the count first), once it has run: the process starts in real
    // time, late on a loaded machine, so the wait goes on until it has written them. Empty when it
    // never does.
    std::vector<std::string> WaitForArguments() const
    {
        for (const HangGuard guard; !guard.Expired() && !HasRun();) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Arguments();
    }
    // The lines the opener wrote within the time given; empty when it has not run by then. For a
    // check that nothing starts it.
    std::vector<std::string> ArgumentsWithin(const std::chrono::milliseconds limit) const
    {
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!HasRun() && std::chrono::steady_clock::now() < end) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return Arguments();
    }
    bool HasRun() const { return std::filesystem::exists(Output()); }

private:
    std::vector<std::string> Arguments() const
    {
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
    std::filesystem::path Output() const { return folder.Path() / "arguments.txt"; }

    TempFolder folder;
};
