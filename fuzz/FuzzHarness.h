#pragma once

#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32TempFiles.h"
#include "tests/support/EngineHarness.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The headless engine a fuzz target runs on (recording render device, null audio, a program
// folder of its own), made once per process and reused for every input.
class FuzzHarness final : public EngineHarness {
public:
    // Called at the start of every input: the device forgets what earlier inputs drew and
    // uploaded, so a long run does not keep every picture it ever decoded.
    static FuzzHarness& Get()
    {
        static FuzzHarness harness;
        harness.device.ClearRecords();
        return harness;
    }

    // Writes the input below the "Data" folder ('/'-separated).
    void WriteData(const std::string_view relative, const std::uint8_t* const bytes, const std::size_t size) const
    {
        data.Write(relative, AsText(bytes, size));
    }
    void WriteData(const std::string_view relative, const std::string_view text) const { data.Write(relative, text); }
    // Writes the input into the program folder and gives its path on disk.
    std::string WriteProgramFile(const std::string_view name, const std::uint8_t* const bytes,
                                 const std::size_t size) const
    {
        return program.Write(name, AsText(bytes, size)).string();
    }

    // Subtitles on in English, so that a movie reads its ".srt" file too.
    void ShowSubtitles()
    {
        settings.subtitle = 1;
        CopyBounded(settings.language, "en");
    }

    static std::string_view AsText(const std::uint8_t* const bytes, const std::size_t size)
    {
        return {reinterpret_cast<const char*>(bytes), size};
    }

private:
    // A file opened outside the program folder (its "Data" and the user's folders) is a finding.
    // The folder goes when the target ends, on a finding too.
    FuzzHarness()
    {
        RemoveFolderAtProcessEndForTesting(program.Path().c_str());
        ConfineFileOpensForTesting(program.Path().c_str());
    }
};
