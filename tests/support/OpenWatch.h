#pragma once

#include "compat/win32/Win32Files.h"

#include <filesystem>
#include <string>
#include <vector>

// Notes every disk path the engine opens while it lives.
class OpenWatch {
public:
    OpenWatch() { WatchFileOpensForTesting(&opened); }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;
    ~OpenWatch() { WatchFileOpensForTesting(nullptr); }

    const std::vector<std::string>& Opened() const { return opened; }

    // The paths opened that do not lie below the folder.
    std::vector<std::string> OutsideOf(const std::filesystem::path& folder) const
    {
        const std::filesystem::path base = std::filesystem::absolute(folder).lexically_normal();
        std::vector<std::string> outside;
        for (const std::string& path : opened) {
            const std::filesystem::path normal = std::filesystem::absolute(path).lexically_normal();
            const std::string relative = normal.lexically_relative(base).string();
            if (relative.empty() || relative.starts_with("..")) {
                outside.push_back(path);
            }
        }
        return outside;
    }

private:
    std::vector<std::string> opened;
};

// A name of the file, climbing the given number of folders from the folder it is joined to:
// with backslashes, with slashes, and the file's absolute path.
inline std::vector<std::string> EscapingNames(const std::filesystem::path& file, const int climbs)
{
    std::string backslashes;
    std::string slashes;
    for (int i = 0; i < climbs; ++i) {
        backslashes += "..\\";
        slashes += "../";
    }
    const std::string leaf = file.filename().string();
    return {backslashes + leaf, slashes + leaf, std::filesystem::absolute(file).string()};
}
