#pragma once

// A "Data" folder in a temporary program folder with the engine's file system over it, for fuzz
// targets whose readers open their files by path.

#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Module.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

class FuzzDataFolder {
public:
    FuzzDataFolder()
    {
        root = std::filesystem::temp_directory_path() / ("caldrevin-fuzz-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(root / "Data");
        SetModuleFolderForTesting(root.c_str());
        // A file opened outside the temporary program folder is a finding.
        ConfineFileOpensForTesting(root.c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        g_settings = &settings;
        CopyBounded(settings.language, "en");
        settings.subtitle = 1;
    }

    // Writes the bytes to the '/'-separated path below "Data".
    void Write(const std::string& relative, const std::uint8_t* data, const std::size_t size) const
    {
        const std::filesystem::path path = root / "Data" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    std::filesystem::path root;
    Settings settings;
    std::unique_ptr<FileSystem> fileSystem;
};
