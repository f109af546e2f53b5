/*
 * Keeps one on/off value that clicks flip, draws the mark while it is on, and answers the value
 * through a message; showing and hiding leave it untouched.
 */
#include "gui/GuiCheckBox.h"

#include "gui/GuiHandler.h"
#include "platform/Xml.h"

#include <cstring>

GuiCheckBox::GuiCheckBox(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiCheckBox::Load(const TiXmlElement& element, const char* const folder)
{
    // An element without a "state" child leaves the box unchecked, also when it is loaded again.
    checked = 0;
    for (const TiXmlElement* child = element.FirstChildElement(); child != nullptr;
         child = child->NextSiblingElement()) {
        const XmlElementRef attributes(child);
        if (std::strcmp(child->Value(), "image") == 0) {
            mark.Load(attributes.Attribute("src"), folder);
        } else if (std::strcmp(child->Value(), "state") == 0) {
            attributes.BoolAttribute("checked", checked);
        }
    }
}

i32 GuiCheckBox::Message(const i32 msg, const intptr_t /*a*/, const intptr_t /*b*/)
{
    // An answer of 0 means either unchecked or a message not handled here.
    return msg == kCheckBoxIsChecked ? checked : 0;
}

void GuiCheckBox::Show()
{
    mark.Restore();
    mark.Play(true);
    mark.Attach(left, top, sprite);
    if (mark.IsLoaded()) {
        SetSize(mark.Width(), mark.Height());
    }
}

void GuiCheckBox::Hide()
{
    mark.Invalidate();
}

void GuiCheckBox::OnMoved()
{
    mark.Attach(left, top, sprite);
}

void GuiCheckBox::Draw()
{
    if (checked != 0) {
        mark.Draw(sprite);
    }
}

void GuiCheckBox::OnClick()
{
    // Flipped before the report, so a handler that asks for the state gets the new value.
    checked = checked != 0 ? 0 : 1;
    ReportEvent(kGuiEventClick);
}
