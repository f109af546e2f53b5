/*
 * Looks controls up by name in the derived screen's table, gives handlers their page and loads the
 * sounds common to the menus.
 */
#include "screens/ScreenHandler.h"

#include "compat/win32/Win32Files.h"
#include "gui/GuiScreen.h"

#include <cstring>

namespace {

constexpr const char* kMenuSounds[] = {"mouse_over.mp3", "on_click.mp3"};

}  // namespace

i32 ScreenHandler::IdOf(const char* const name)
{
    if (name == nullptr) {
        return -1;
    }
    for (const ScreenControl& control : controls) {
        if (std::strcmp(control.name, name) == 0) {
            return control.id;
        }
    }
    return -1;
}

IGuiScreen* ScreenHandler::Screen() const
{
    return page;
}

void ScreenHandler::OpenMenuSounds(const std::span<const char* const> extraFiles)
{
    // Reserve must come first, because AddFile refuses entries beyond the capacity. The order
    // fixes the indexes: the hover sound is 0, the click sound 1, and extra files start at 2.
    sounds.Reserve(static_cast<i32>(std::size(kMenuSounds) + extraFiles.size()));
    for (const char* const file : kMenuSounds) {
        sounds.AddFile(file);
    }
    for (const char* const file : extraFiles) {
        sounds.AddFile(file);
    }
}

bool IsExistingFile(const char* const path)
{
    const DWORD attributes = GetFileAttributesA(path);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}
