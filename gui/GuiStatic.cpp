/*
 * Shows a looping picture through a sprite: Load names the image, Show restores, starts and
 * attaches it, and Hide invalidates it until the next Show.
 */
#include "gui/GuiStatic.h"

#include "platform/Xml.h"

GuiStatic::GuiStatic(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

void GuiStatic::Load(const TiXmlElement& element, const char* const folder)
{
    for (const TiXmlElement* image = element.FirstChildElement("image"); image != nullptr;
         image = image->NextSiblingElement("image")) {
        picture.Load(XmlElementRef(image).Attribute("src"), folder);
    }
}

i32 GuiStatic::Message(const i32 msg, const intptr_t /*a*/, const intptr_t b)
{
    if (msg == kStaticSetColour) {
        sprite.SetColour(static_cast<u32>(b));
    }
    return 0;
}

void GuiStatic::Show()
{
    picture.Restore();
    picture.Play(true);
    picture.Attach(left, top, sprite);
    // The control takes the picture's size only if it loaded; otherwise it keeps the size it had.
    if (picture.IsLoaded()) {
        SetSize(picture.Width(), picture.Height());
    }
}

void GuiStatic::Hide()
{
    picture.Invalidate();
}

// The sprite was attached at the old corner, so it is attached again.
void GuiStatic::OnMoved()
{
    picture.Attach(left, top, sprite);
}

void GuiStatic::Draw()
{
    picture.Draw(sprite);
}
