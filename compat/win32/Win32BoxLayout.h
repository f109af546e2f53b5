#pragma once

// Where a modal box goes on the desktop and how its text is wrapped, so that the box lies on the
// display whatever its text. Computed without a display: the sizes are those the desktop reports.

#include <optional>
#include <string>
#include <string_view>

struct Win32DeskRect {
    int x;
    int y;
    int width;
    int height;
};

// What the desktop shows when a box comes up.
struct Win32BoxDesk {
    // The display a box without an owner is centred on (the first one).
    Win32DeskRect firstDisplay;
    // The owner window, when it is on the screen, and the display it is on.
    std::optional<Win32DeskRect> owner;
    Win32DeskRect ownerDisplay;
};

struct Win32BoxLayout {
    // The text wrapped to the box's width (at spaces, else after a path separator, else anywhere)
    // and cut, ending in an ellipsis, where it would pass the display's height.
    std::string text;
    // The box goes over its owner, centred on it; otherwise it goes without an owner, centred on
    // the first display.
    bool overOwner;
    // Where the box lies, as wide and high as its text makes it.
    Win32DeskRect box;
};

// The box over its owner as the desktop centres it there (a third of the way down), when it lies
// on the owner's display wherever the owner's frame puts the window; else centred on the first
// display, without the owner. Texts are UTF-8.
Win32BoxLayout Win32LayOutBox(std::string_view text, const Win32BoxDesk& desk);
