#pragma once

#include "gui/GuiHandler.h"
#include "platform/Types.h"
#include "screens/SoundList.h"

#include <span>

class IGuiScreen;

// A control name of a screen and its number.
struct ScreenControl {
    const char* name;
    i32 id;
};

// What every screen handler shares: its controls by exact name, its sounds played by index and
// released when the screen is hidden. The page releases the handler.
class ScreenHandler : public IGuiHandler {
public:
    void OnHide() override { sounds.ReleaseAll(); }
    // The number of the table; -1 for any other name (letter case significant).
    i32 IdOf(const char* name) override;
    bool IsHostOwned() const override { return false; }
    void PlaySound(const i32 index) override { sounds.Play(index); }

    const SoundList& Sounds() const { return sounds; }

protected:
    explicit ScreenHandler(std::span<const ScreenControl> controls) : controls(controls) {}
    ~ScreenHandler() override = default;

    // The page as its handler uses it; null before the screen manager set it.
    IGuiScreen* Screen() const;
    // "mouse_over.mp3" and "on_click.mp3", then the extra files given.
    void OpenMenuSounds(std::span<const char* const> extraFiles = {});

    SoundList sounds;

private:
    std::span<const ScreenControl> controls;
};

// True when the path names a file (not a folder).
bool IsExistingFile(const char* path);
