/*
 * Creates controls from the element names of a screen. One constant table pairs each name with an
 * instance of the Make template, and CreateControl searches it and calls the maker it finds. All
 * makers share one function pointer type, so each class in the table must accept the same six
 * constructor arguments.
 */
#include "gui/ControlFactory.h"

#include "gui/GuiABoardList.h"
#include "gui/GuiABook.h"
#include "gui/GuiADialogue.h"
#include "gui/GuiAEdit.h"
#include "gui/GuiAInvSlot.h"
#include "gui/GuiAObjView.h"
#include "gui/GuiAPin.h"
#include "gui/GuiAScroll.h"
#include "gui/GuiASlot.h"
#include "gui/GuiAStatic.h"
#include "gui/GuiATopList.h"
#include "gui/GuiATrans.h"
#include "gui/GuiAWriter.h"
#include "gui/GuiButton.h"
#include "gui/GuiCheckBox.h"
#include "gui/GuiEdit.h"
#include "gui/GuiListBox.h"
#include "gui/GuiPlane.h"
#include "gui/GuiScroll.h"
#include "gui/GuiStatic.h"
#include "gui/GuiStaticText.h"
#include "gui/GuiTextBox.h"

#include <cstring>
#include <new>

namespace {

using ControlMaker = GuiControl* (*)(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);

// The return needs Control to derive from GuiControl. The nothrow form turns a failed allocation
// into null instead of an exception.
template <class Control>
GuiControl* Make(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
{
    return new (std::nothrow) Control(x, y, w, h, id, owner);
}

struct ControlKind {
    const char* element;
    ControlMaker make;  // null: the element is skipped
};

// Searched from the top, so the first of two equal names would win. A new control needs its header
// above and one row here.
constexpr ControlKind kControlKinds[] = {
    {"button", &Make<GuiButton>},
    {"static", &Make<GuiStatic>},
    {"statictext", &Make<GuiStaticText>},
    {"plane", &Make<GuiPlane>},
    {"edit", &Make<GuiEdit>},
    {"scroll", &Make<GuiScroll>},
    {"listbox", &Make<GuiListBox>},
    {"textbox", &Make<GuiTextBox>},
    {"checkbox", &Make<GuiCheckBox>},
    {"ascroll", &Make<GuiAScroll>},
    {"aslot", &Make<GuiASlot>},
    {"aslot2", &Make<GuiASlot2>},
    {"ainvslot", &Make<GuiAInvSlot>},
    {"adialogue", &Make<GuiADialogue>},
    {"apin", &Make<GuiAPin>},
    {"atrans", &Make<GuiATrans>},
    {"awriter", &Make<GuiAWriter>},
    {"aedit", &Make<GuiAEdit>},
    {"abook", &Make<GuiABook>},
    {"aobjview", &Make<GuiAObjView>},
    {"astatic", &Make<GuiAStatic>},
    {"aboardlist", &Make<GuiABoardList>},
    {"atoplist", &Make<GuiATopList>},
};

}  // namespace

GuiControl* CreateControl(const char* const elementName, const i32 x, const i32 y, const i32 w, const i32 h,
                          const i32 id, IGuiHandler* const owner)
{
    if (elementName == nullptr) {
        return nullptr;
    }
    for (const ControlKind& kind : kControlKinds) {
        // Whole names are compared: "aslot2" does not stop at the "aslot" row, and "Button" finds
        // nothing.
        if (std::strcmp(kind.element, elementName) == 0) {
            // The position, size, id and owner go to the constructor unchecked, and the factory
            // keeps no pointer to the new control.
            return kind.make != nullptr ? kind.make(x, y, w, h, id, owner) : nullptr;
        }
    }
    return nullptr;
}
