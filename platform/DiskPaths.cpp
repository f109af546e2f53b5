/*
 * Turns the engine's Windows-style paths into disk paths for messages and shows the box that names
 * an unreadable file. DataFileDiskPath puts the file system's base folder before a data name and
 * converts the result through DiskPathOf; a name that leaves the folder goes to AsGiven, which
 * only rewrites its text.
 */
#include "platform/DiskPaths.h"

#include "compat/win32/Win32Path.h"
#include "compat/win32/Win32Window.h"
#include "platform/DataPath.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// A name that leaves the data folder, as it stands in Linux form: nothing outside is looked up.
std::string AsGiven(const std::string_view folder, const char* const name)
{
    std::string shown(folder);
    if (!shown.empty() && shown.back() != '/') {
        shown += '/';
    }
    std::string tail = Cp1250ToUtf8(name);
    std::replace(tail.begin(), tail.end(), '\\', '/');
    shown += tail;
    return shown;
}

}  // namespace

std::string DiskPathOf(const char* const windowsPath)
{
    const char* const path = windowsPath != nullptr ? windowsPath : "";
    std::string disk;
    if (!ToDiskPath(path, disk)) {
        return path;
    }
    return disk;
}

std::string DataFileDiskPath(const char* const dataPath)
{
    const char* const path = dataPath != nullptr ? dataPath : "";
    // Stays empty without a file system, so the name is then converted on its own.
    char base[kPathFieldSize] = {};
    if (g_fileSystem != nullptr) {
        g_fileSystem->GetBasePath(base);
    }
    if (path[0] != '\0' && !IsContainedDataPath(path)) {
        // A rooted name or one with a drive gets no base folder before it, while "..\x.xml" is
        // shown as the base folder's disk path followed by "../x.xml".
        const bool standsAlone = path[0] == '\\' || path[0] == '/' || std::strchr(path, ':') != nullptr;
        return AsGiven(base[0] != '\0' && !standsAlone ? DiskPathOf(base) : std::string(), path);
    }
    return DiskPathOf((std::string(base) + path).c_str());
}

void ShowUnreadableFileBox(const char* const what, const std::string& diskPath)
{
    // The box takes the data's code page.
    std::string ansiPath;
    Utf8ToCp1250(diskPath, ansiPath);
    std::string text(what != nullptr ? what : "");
    text += ansiPath;
    text += " cannot be read.";
    MessageBoxA(nullptr, text.c_str(), "ERROR", MB_ICONERROR);
}
