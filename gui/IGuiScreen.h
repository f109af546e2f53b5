#pragma once

#include "platform/Types.h"

#include <cstdint>

// A page as its handler and game code use it: screens by name, controls by id. A page without a
// host (a stand node's page) opens and closes nothing and answers 0.
class IGuiScreen {
public:
    // False when the screen was not opened (see IScreenHost).
    virtual bool OpenWithFile(const char* name, const char* file) = 0;
    virtual bool Open(const char* name) = 0;
    virtual void Close() = 0;
    virtual void CloseToThis() = 0;
    // The first control with the id.
    virtual void SetVisible(i32 id, bool visible) = 0;
    virtual void SetGroupVisible(i32 group, bool visible) = 0;
    // Every control with idFrom <= id <= idTo.
    virtual void SetVisibleRange(i32 idFrom, i32 idTo, bool visible) = 0;
    virtual void SetEnabled(i32 id, bool enabled) = 0;
    // The first control with the id answers; 0 when none has it.
    virtual i32 SendMessage(i32 id, i32 msg, intptr_t a, intptr_t b) = 0;
    virtual i32 SendToPrevious(i32 msg, intptr_t a, intptr_t b) = 0;
    // Places every control of the group at its home position moved by (dx, dy).
    virtual void SetGroupOffset(i32 group, i32 dx, i32 dy) = 0;
    virtual void ResetGroupOffset(i32 group) = 0;
    virtual bool IsHovered(i32 id) const = 0;
    virtual void LoadHints(const char* path) = 0;

protected:
    ~IGuiScreen() = default;
};
