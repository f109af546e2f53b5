/*
 * Builds paths from names found in data and refuses those that would lead out of the data folder.
 * JoinDataPath checks the name and joins the parts; JoinDiskDataPath puts the file system's base
 * path in front of that result. Both report text that does not fit as false.
 */
#include "platform/DataPath.h"

#include "compat/win32/Win32Stderr.h"
#include "platform/FileSystem.h"

#include <cstdio>

namespace {

bool IsSeparator(const char c)
{
    return c == '\\' || c == '/';
}

void SayRefused(const char* const name, const char* const folder, const char* const namedBy)
{
    if (namedBy != nullptr && namedBy[0] != '\0') {
        SayOnStderr("caldrevin: %s: the name \"%s\" leaves the data folder; refused\n", namedBy, name);
    } else {
        SayOnStderr("caldrevin: the name \"%s\" below \"%s\" leaves the data folder; refused\n", name,
                    folder != nullptr ? folder : "");
    }
}

}  // namespace

// Looks at the text alone, not at the disk. A ".." counts only as a whole part between separators:
// "a/../b" is refused, "a..b" passes.
bool IsContainedDataPath(const std::string_view name)
{
    if (name.empty() || IsSeparator(name.front()) || name.find(':') != std::string_view::npos) {
        return false;
    }
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = start;
        while (end < name.size() && !IsSeparator(name[end])) {
            ++end;
        }
        if (name.substr(start, end - start) == "..") {
            return false;
        }
        start = end + 1;
    }
    return true;
}

bool JoinDataPath(char (&out)[kPathFieldSize], const char* const folder, const char* const middle,
                  const char* const name, const char* const namedBy)
{
    if (name == nullptr) {
        return false;
    }
    if (!IsContainedDataPath(name)) {
        // An empty name fails too, but without a message.
        if (name[0] != '\0') {
            SayRefused(name, folder, namedBy);
        }
        return false;
    }
    const std::string_view head = folder != nullptr ? folder : "";
    // Only folder gets a separator; middle must bring its own, as in "data", "maps\" and "x.bin".
    // Neither of the two is checked, only name.
    const char* const separator = head.empty() || IsSeparator(head.back()) ? "" : "\\";
    const int length = std::snprintf(out, sizeof out, "%.*s%s%s%s", static_cast<int>(head.size()), head.data(),
                                     separator, middle != nullptr ? middle : "", name);
    // snprintf returns the length the whole text needs, so a cut path is noticed here; out then
    // holds the cut text.
    return length >= 0 && length < static_cast<int>(sizeof out);
}

bool JoinDiskDataPath(char (&out)[kPathFieldSize], const char* const folder, const char* const middle,
                      const char* const name, const char* const namedBy)
{
    char dataPath[kPathFieldSize];
    if (!JoinDataPath(dataPath, folder, middle, name, namedBy)) {
        return false;
    }
    // Stays empty without a file system, and the data path is then used alone.
    char base[kPathFieldSize] = {};
    if (g_fileSystem != nullptr) {
        g_fileSystem->GetBasePath(base);
    }
    const int length = std::snprintf(out, sizeof out, "%s%s", base, dataPath);
    return length >= 0 && length < static_cast<int>(sizeof out);
}
