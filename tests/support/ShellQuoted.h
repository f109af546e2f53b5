#pragma once

#include <filesystem>
#include <string>

// The path in single quotes, for a command line run by the shell. Appended piece by piece: GCC 12
// at -O3 takes a literal added before a string for an overlapping copy (-Wrestrict).
inline std::string ShellQuoted(const std::filesystem::path& path)
{
    std::string quoted(1, '\'');
    quoted += path.string();
    quoted += '\'';
    return quoted;
}
