/*
 * Splits and joins backslash paths in fixed-size buffers and loads the GUI's XML files.
 * FolderOfPath keeps the final backslash and JoinPath adds no separator, so the two fit together.
 */
#include "gui/GuiFile.h"

#include "graphics/ResourceManager.h"
#include "platform/DiskFile.h"
#include "platform/FileHandle.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>
#include <string_view>

namespace {


}  // namespace

void FolderOfPath(const char* const path, char (&folder)[kPathFieldSize])
{
    const char* const lastBackslash = path != nullptr ? std::strrchr(path, '\\') : nullptr;
    if (lastBackslash == nullptr) {
        CopyBounded(folder, ".\\");
        return;
    }
    // The + 1 keeps the backslash: "ui\main.xml" gives "ui\".
    CopyBounded(folder, std::string_view(path, static_cast<std::size_t>(lastBackslash - path + 1)));
}

bool JoinPath(const char* const folder, const char* const name, char (&path)[kPathFieldSize])
{
    const std::string_view head = folder != nullptr ? folder : "";
    const std::string_view tail = name != nullptr ? name : "";
    // Cleared before the copy, so a failure leaves an empty path; folder and name must therefore
    // not point into path.
    path[0] = '\0';
    // An exact fit is refused too, as the zero byte needs a place.
    if (head.size() + tail.size() >= sizeof(path)) {
        return false;
    }
    std::memcpy(path, head.data(), head.size());
    std::memcpy(path + head.size(), tail.data(), tail.size());
    path[head.size() + tail.size()] = '\0';
    return true;
}

bool LoadGuiXml(const char* const path, TiXmlDocument& document)
{
    if (path == nullptr) {
        return false;
    }
    return ReadResourceFile(path, [&document](Stream& file) { return LoadXml(file, document); });
}
