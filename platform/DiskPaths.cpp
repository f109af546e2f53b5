#include "platform/DiskPaths.h"

#include "compat/win32/Win32Path.h"
#include "platform/FileSystem.h"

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
    if (g_fileSystem == nullptr) {
        return DiskPathOf(path);
    }
    char base[kPathFieldSize] = {};
    g_fileSystem->GetBasePath(base);
    return DiskPathOf((std::string(base) + path).c_str());
}
