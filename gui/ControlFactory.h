#pragma once

#include "platform/Types.h"

class GuiControl;
class IGuiHandler;

// The control named by a screen element (exact, case-sensitive element name) at (x, y) of size
// (w, h); null for a name that is not a control of this program, or when memory runs out.
GuiControl* CreateControl(const char* elementName, i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
