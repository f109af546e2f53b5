#pragma once

#include "platform/Types.h"

#include <cstdint>

class GuiScreen;

// How pages and their handlers open and close the screens of their screen manager.
class IScreenHost {
public:
    // Reloads the named screen from the file (a path used as given), then opens it. A file that
    // cannot be read leaves the screen as it was, unopened. False when the screen was not opened.
    virtual bool OpenWithFile(const char* name, const char* file) = 0;
    // The current screen stays shown below the named one. A screen whose file could not be read is
    // not opened: it is named on stderr and in a message box, and the current screen stays. False
    // when the screen was not opened (that one, an unknown name, a full stack).
    virtual bool Open(const char* name) = 0;
    virtual void Close() = 0;
    // Closes every screen above the target; a target that is not open changes nothing.
    virtual void CloseTo(GuiScreen* target) = 0;
    // To the screen below the current one; 0 when there is none.
    virtual i32 SendToPrevious(i32 msg, intptr_t a, intptr_t b) = 0;
    virtual void GetMousePos(i32& x, i32& y) const = 0;

protected:
    ~IScreenHost() = default;
};
