#pragma once

#include "gui/GuiControl.h"
#include "gui/GuiHandler.h"

#include <memory>
#include <vector>

class TiXmlElement;

// A control that owns child controls, routes the mouse to them like a small page and is their
// owner. It is deleted as a control; its handler part is never released. The handler's mouse move
// and the control's mouse move are one operation here, and so are the two OnChar and OnKey.
class GuiContainer : public GuiControl, public IGuiHandler {
public:
    GuiContainer(i32 x, i32 y, i32 w, i32 h, i32 id, IGuiHandler* owner);
    ~GuiContainer() override;

    void Show() override;
    void Hide() override;
    void Draw() override;
    void OnMouseMove(i32 x, i32 y) override;
    void OnMouseDrag(i32 x, i32 y) override;
    void OnMouseDown(i32 x, i32 y) override;
    void OnMouseUp(i32 x, i32 y) override;

    // Takes ownership; children are kept in creation order.
    bool AddChild(GuiControl* child);
    // Screen coordinates: the last-added live child containing the point, edges inclusive.
    GuiControl* ChildAt(i32 x, i32 y) const;
    GuiControl* ChildById(i32 id) const;
    // The child's Message; 0 when no child has the id.
    i32 SendToChild(i32 childId, i32 msg, intptr_t a, intptr_t b);
    // A button at (x, y) inside the container that shows the image as its "down" picture, its size
    // taken from that picture. False without an image name.
    bool AddSystemButton(i32 x, i32 y, i32 childId, const char* image);
    // A "scroll" control placed by the element's "pos" inside the container, of its "size", loaded
    // from the element. False without an element or when no scroll bar could be made.
    bool AddScrollBar(i32 childId, const TiXmlElement* element);

protected:
    virtual void OnShowSelf() {}
    virtual void OnHideSelf() {}
    virtual void OnDrawSelf() {}
    // Local coordinates, before the children hear of the event.
    virtual void OnMouseMoveSelf(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseDragSelf(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseDownSelf(i32 /*x*/, i32 /*y*/) {}
    virtual void OnMouseUpSelf(i32 /*x*/, i32 /*y*/) {}

    // Derived classes keep the screen file's folder for the pictures of the children they make.
    void SetFolder(const char* value);
    const char* Folder() const { return folder; }

private:
    // The child enters hover; the previous one leaves when it is live.
    void HoverChild(GuiControl* child);

    std::vector<std::unique_ptr<GuiControl>> children;
    GuiControl* hoveredChild = nullptr;
    u8 pressed = 0;
    char folder[kPathFieldSize] = {};
};
