/*
 * Draws one of two pictures depending on a state set by message, and reports clicks only in the on
 * state. Show clears the state, so an owner has to send it after showing the pin.
 */
#include "gui/GuiAPin.h"

#include "gui/GuiHandler.h"
#include "platform/Xml.h"

GuiAPin::GuiAPin(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiAPin::Load(const TiXmlElement& element, const char* const folder)
{
    if (const TiXmlElement* const image = element.FirstChildElement("image")) {
        const XmlElementRef attributes(image);
        if (const char* const name = attributes.Attribute("on")) {
            on.Load(name, folder);
        }
        if (const char* const name = attributes.Attribute("off")) {
            off.Load(name, folder);
        }
    }
}

i32 GuiAPin::Message(const i32 msg, const intptr_t a, const intptr_t b)
{
    if (msg == kAPinSetState) {
        state = a != 0 ? 1 : 0;
        cursor = static_cast<i32>(b);
    }
    return 0;
}

void GuiAPin::Show()
{
    state = 0;
    on.Restore();
    off.Restore();
    // Both pictures are drawn through this one sprite, laid out from the off picture, while the
    // control's size comes from the on picture.
    off.Attach(left, top, sprite);
    if (on.IsLoaded()) {
        SetSize(on.Width(), on.Height());
    }
}

void GuiAPin::Hide()
{
    on.Invalidate();
    off.Invalidate();
}

void GuiAPin::Draw()
{
    (state != 0 ? on : off).Draw(sprite);
}

void GuiAPin::OnClick()
{
    if (state != 0) {
        ReportEvent(kGuiEventClick);
    }
}
