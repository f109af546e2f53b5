#pragma once

#include "platform/Types.h"

// What a top-level control sees of the page that holds it.
class IControlParent {
public:
    virtual void FocusNext() = 0;
    virtual void FocusPrev() = 0;
    // Passes a character on as if it were typed.
    virtual void OnChar(i32 ch) = 0;

protected:
    ~IControlParent() = default;
};
