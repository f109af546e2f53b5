#pragma once

// A "Data" folder in a temporary program folder with the engine's file system over it, for fuzz
// targets whose readers open their files by path. The folder goes when the target ends, on a
// finding too.

#include "compat/win32/Win32Files.h"
#include "compat/win32/Win32Module.h"
#include "compat/win32/Win32TempFiles.h"
#include "platform/FileSystem.h"
#include "platform/Settings.h"
#include "platform/Text.h"
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

class FuzzDataFolder {
public:
    FuzzDataFolder()
    {
        RemoveFolderAtProcessEndForTesting(root.Path().c_str());
        std::filesystem::create_directories(root.Path() / "Data");
        SetModuleFolderForTesting(root.Path().c_str());
        // A file opened outside the temporary program folder is a finding.
        ConfineFileOpensForTesting(root.Path().c_str());
        fileSystem.reset(CreateFileSystem("Data"));
        g_fileSystem = fileSystem.get();
        g_settings = &settings;
        CopyBounded(settings.language, "en");
        settings.subtitle = 1;
    }
    FuzzDataFolder(const FuzzDataFolder&) = delete;
    FuzzDataFolder& operator=(const FuzzDataFolder&) = delete;
    ~FuzzDataFolder()
    {
        g_settings = nullptr;
        g_fileSystem = nullptr;
        fileSystem.reset();
        SetModuleFolderForTesting(nullptr);
    }

    // Writes the bytes to the '/'-separated path below "Data".
    void Write(const std::string& relative, const std::uint8_t* data, const std::size_t size) const
    {
        const std::filesystem::path path = root.Path() / "Data" / relative;
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    TempFolder root;
    Settings settings;
    std::unique_ptr<FileSystem> fileSystem;
};
