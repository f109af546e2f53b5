#pragma once

#include <filesystem>
#include <string>
#include <string_view>

// A new empty folder under the system's temporary folder, removed with its content at the end.
class TempFolder {
public:
    TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    ~TempFolder();

    const std::filesystem::path& Path() const { return path; }
    // The folder in the engine's Windows form ("\tmp\caldrevin-ab12Cd").
    std::string WindowsPath() const;
    // Writes bytes to a file below the folder ('/'-separated), making its folders.
    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below the folder; empty when it cannot be read.
    std::string Read(std::string_view relative) const;

private:
    std::filesystem::path path;
};

// The bytes of any file; empty when it cannot be read.
std::string ReadFileBytes(const std::filesystem::path& file);
