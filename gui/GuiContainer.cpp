/*
 * Holds child controls and passes showing, hiding, drawing and mouse events on to them. Mouse
 * points arrive relative to the container, are turned into screen coordinates for the hit test,
 * and are then made relative to the child. hoveredChild ties the mouse methods together: it
 * receives moves, drags, presses and releases, and a click needs the release to hit the child that
 * is still stored there. The container's own hook runs first for mouse events and last for show,
 * hide and draw.
 */
#include "gui/GuiContainer.h"

#include "gui/ControlFactory.h"
#include "gui/GuiButton.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <new>

GuiContainer::GuiContainer(const i32 x, const i32 y, const i32 w, const i32 h, const i32 id, IGuiHandler* const owner)
    : GuiControl(x, y, w, h, id, owner)
{
}

GuiContainer::~GuiContainer() = default;

void GuiContainer::Show()
{
    hoveredChild = nullptr;
    pressed = 0;
    for (const auto& child : children) {
        child->Show();
    }
    OnShowSelf();
}

void GuiContainer::Hide()
{
    for (const auto& child : children) {
        child->Hide();
    }
    OnHideSelf();
}

void GuiContainer::Draw()
{
    for (const auto& child : children) {
        child->Draw();
    }
    OnDrawSelf();
}

void GuiContainer::OnMouseMove(const i32 x, const i32 y)
{
    OnMouseMoveSelf(x, y);
    // With the container at (100, 50) and a child at (120, 60), the local point (30, 20) is (130,
    // 70) on screen and (10, 10) in the child.
    const i32 screenX = x + left;
    const i32 screenY = y + top;
    GuiControl* const child = ChildAt(screenX, screenY);
    if (child != nullptr && child != hoveredChild) {
        HoverChild(child);
    } else if (child == nullptr && hoveredChild != nullptr) {
        if (hoveredChild->IsLive()) {
            hoveredChild->OnMouseLeave();
        }
        hoveredChild = nullptr;
    }
    // Asked again, because the enter or leave call above may have changed whether the child is
    // live.
    if (hoveredChild != nullptr && hoveredChild->IsLive()) {
        hoveredChild->OnMouseMove(screenX - hoveredChild->Left(), screenY - hoveredChild->Top());
    }
}

void GuiContainer::OnMouseDrag(const i32 x, const i32 y)
{
    OnMouseDragSelf(x, y);
    // No new hit test: the drag stays with the same child even outside its rectangle, so the
    // coordinates it gets can be negative.
    if (hoveredChild != nullptr && hoveredChild->IsLive()) {
        hoveredChild->OnMouseDrag(x + left - hoveredChild->Left(), y + top - hoveredChild->Top());
    }
}

void GuiContainer::OnMouseDown(const i32 x, const i32 y)
{
    OnMouseDownSelf(x, y);
    const i32 screenX = x + left;
    const i32 screenY = y + top;
    GuiControl* const child = ChildAt(screenX, screenY);
    if (child != nullptr) {
        child->OnPress();
        // Stored even when no move came before the press; otherwise the release would find no
        // matching child and OnClick would not be called.
        hoveredChild = child;
    }
    if (hoveredChild != nullptr && hoveredChild->IsLive()) {
        hoveredChild->OnMouseDown(screenX - hoveredChild->Left(), screenY - hoveredChild->Top());
    }
    pressed = 1;
}

void GuiContainer::OnMouseUp(const i32 x, const i32 y)
{
    OnMouseUpSelf(x, y);
    const i32 screenX = x + left;
    const i32 screenY = y + top;
    GuiControl* const child = ChildAt(screenX, screenY);
    if (child != nullptr && child == hoveredChild) {
        if (pressed != 0) {
            child->OnClick();
        }
    } else if (child != nullptr) {
        HoverChild(child);
    }
    if (hoveredChild != nullptr && hoveredChild->IsLive()) {
        hoveredChild->OnMouseUp(screenX - hoveredChild->Left(), screenY - hoveredChild->Top());
    }
    pressed = 0;
}

bool GuiContainer::AddChild(GuiControl* const child)
{
    if (child == nullptr) {
        return false;
    }
    // The container owns the child from here on, so the caller must not delete it.
    children.emplace_back(child);
    return true;
}

GuiControl* GuiContainer::ChildAt(const i32 x, const i32 y) const
{
    // Goes backwards because Draw goes forwards: of overlapping children the one added last is
    // drawn last and must be hit first.
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if ((*child)->IsLive() && (*child)->Contains(x, y)) {
            return child->get();
        }
    }
    return nullptr;
}

GuiControl* GuiContainer::ChildById(const i32 childId) const
{
    for (const auto& child : children) {
        if (child->Id() == childId) {
            return child.get();
        }
    }
    return nullptr;
}

i32 GuiContainer::SendToChild(const i32 childId, const i32 msg, const intptr_t a, const intptr_t b)
{
    GuiControl* const child = ChildById(childId);
    // A missing child answers 0, which the caller cannot tell from a child that answers 0 itself.
    return child != nullptr ? child->Message(msg, a, b) : 0;
}

bool GuiContainer::AddSystemButton(const i32 x, const i32 y, const i32 childId, const char* const image)
{
    if (image == nullptr) {
        return false;
    }
    // Starts with size 0 and takes the size of its picture. Just the down picture is loaded, so
    // nothing is drawn until the button is pressed. SetFolder has to come before this call, as the
    // picture is loaded with folder.
    GuiButton* const button = new (std::nothrow) GuiButton(left + x, top + y, 0, 0, childId, this);
    if (button == nullptr) {
        return false;
    }
    button->LoadPicture(kButtonPictureDown, image, folder);
    button->FitToPictures();
    return AddChild(button);
}

bool GuiContainer::AddScrollBar(const i32 childId, const TiXmlElement* const element)
{
    if (element == nullptr) {
        return false;
    }
    const XmlElementRef attributes(element);
    i32 x = 0;
    i32 y = 0;
    i32 w = 0;
    i32 h = 0;
    attributes.Int2Attribute("pos", x, y);
    attributes.Int2Attribute("size", w, h);
    GuiControl* const scrollBar = CreateControl("scroll", left + x, top + y, w, h, childId, this);
    if (scrollBar == nullptr) {
        return false;
    }
    scrollBar->Load(*element, folder);
    return AddChild(scrollBar);
}

void GuiContainer::SetFolder(const char* const value)
{
    CopyBounded(folder, value != nullptr ? value : "");
}

void GuiContainer::HoverChild(GuiControl* const child)
{
    if (hoveredChild != nullptr && hoveredChild->IsLive()) {
        hoveredChild->OnMouseLeave();
    }
    // Set before the enter call, so code run by it already finds the new child as the hovered one.
    hoveredChild = child;
    child->OnMouseEnter();
}
