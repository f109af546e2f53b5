/*
 * Builds a page of controls from XML and passes showing, updating, drawing and handler requests on
 * to them. Loading parses the root attributes first, because the page origin they give is added to
 * each control's position. Handler and control calls can release the controls in mid-loop, so
 * dispatching methods open a DispatchScope: released controls are parked until the outermost scope
 * ends, and a generation count tells running code that its controls were replaced. Requests to
 * open or close screens go to the host, and without a host they do nothing or answer false or 0.
 */
#include "gui/GuiScreen.h"

#include "compat/win32/Win32Stderr.h"
#include "gui/ControlFactory.h"
#include "gui/CursorManager.h"
#include "gui/GuiControl.h"
#include "gui/GuiFile.h"
#include "gui/GuiHandler.h"
#include "gui/GuiRoot.h"
#include "gui/IScreenHost.h"
#include "platform/DiskPaths.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>

namespace {

// Width and height of the rectangle pages are centred in.
void RootSize(i32& width, i32& height)
{
    width = g_guiRoot != nullptr ? g_guiRoot->W() : kGuiScreenWidth;
    height = g_guiRoot != nullptr ? g_guiRoot->H() : kGuiScreenHeight;
}

}  // namespace

// The generation is remembered at entry; ReleaseControls raises the page's count, so a difference
// later means the controls were released in between.
GuiScreen::DispatchScope::DispatchScope(GuiScreen& page)
    : page(page), generation(page.controlsGeneration)
{
    ++page.dispatchDepth;
}

GuiScreen::DispatchScope::~DispatchScope()
{
    --page.dispatchDepth;
    // An inner scope must not delete anything: a released control may still be running one of its
    // methods further up the call stack.
    if (page.dispatchDepth == 0) {
        page.retiredControls.clear();
    }
}

GuiScreen::GuiScreen(IGuiHandler& handler)
    : handler(handler)
{
    handler.SetPage(this);
}

GuiScreen::~GuiScreen()
{
    if (!handler.IsHostOwned()) {
        handler.Release();
    }
}

void GuiScreen::SetName(const char* const value)
{
    CopyBounded(name, value != nullptr ? value : "");
}

bool GuiScreen::LoadFromFile(const char* const path)
{
    TiXmlDocument document;
    // A failed read still goes through Build with a null root, so the path is recorded and the
    // page marked unreadable. The message prints the page's name, so SetName should come before
    // this call.
    const bool read = LoadGuiXml(path, document) && document.RootElement() != nullptr;
    Build(path, read ? document.RootElement() : nullptr);
    if (unreadable) {
        SayOnStderr("caldrevin: the screen file \"%s\" is missing or cannot be read: the screen \"%s\" is not "
                    "opened\n",
                    DataFileDiskPath(path).c_str(), name);
    }
    return true;
}

bool GuiScreen::ReloadFromFile(const char* const path)
{
    TiXmlDocument document;
    if (!LoadGuiXml(path, document) || document.RootElement() == nullptr) {
        return false;
    }
    // Releasing waits until the new document has been parsed, since the old controls cannot be
    // brought back afterwards.
    ReleaseControls();
    Build(path, document.RootElement());
    return true;
}

void GuiScreen::Build(const char* const path, const TiXmlElement* const root)
{
    CopyBounded(file, path != nullptr ? path : "");
    char folder[kPathFieldSize];
    FolderOfPath(path, folder);
    // Assigned on each build, so a successful reload clears the mark of an earlier failure.
    unreadable = !ParseRoot(root, folder);
}

bool GuiScreen::ParseRoot(const TiXmlElement* const root, const char* const folder)
{
    if (root == nullptr) {
        return false;
    }
    ParseRootAttributes(*root, folder);
    CreateControls(*root, folder);
    return true;
}

void GuiScreen::ParseRootAttributes(const TiXmlElement& root, const char* const folder)
{
    const XmlElementRef attributes(&root);
    // A reload uses the same page object, so the old transparency and background are dropped
    // before the new attributes are read.
    transparent = 0;
    background.Free();
    attributes.BoolAttribute("transparent", transparent);
    i32 pageWidth = 0;
    i32 pageHeight = 0;
    char backgroundName[kNameFieldSize];
    // A background picture decides the page size; "size" is read just for a page without one.
    if (attributes.StringAttribute("background", backgroundName, sizeof(backgroundName))) {
        background.Load(backgroundName, folder);
        pageWidth = background.Width();
        pageHeight = background.Height();
    } else {
        attributes.Int2Attribute("size", pageWidth, pageHeight);
    }
    // Without "pos" the page is centred: 400 by 300 in an 800 by 600 root starts at (200, 150). A
    // page larger than the root gets a negative origin, for example -100 for a width of 1000.
    if (!attributes.Int2Attribute("pos", originX, originY)) {
        i32 rootWidth = 0;
        i32 rootHeight = 0;
        RootSize(rootWidth, rootHeight);
        originX = (rootWidth - pageWidth) / 2;
        originY = (rootHeight - pageHeight) / 2;
    }
}

void GuiScreen::CreateControls(const TiXmlElement& root, const char* const folder)
{
    controls.reserve(controls.size() + static_cast<std::size_t>(XmlCountChildren(&root)));
    for (const TiXmlElement* element = root.FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        // Properties reach the handler in document order, so those placed ahead of a control are
        // known before that control is made.
        if (std::strcmp(element->Value(), "properties") == 0) {
            handler.OnProperties(*element);
            continue;
        }
        const XmlElementRef attributes(element);
        char idText[kNameFieldSize];
        // A control without an id gets -1, and several controls may share that value.
        const i32 id = attributes.StringAttribute("id", idText, sizeof(idText)) ? handler.IdOf(idText) : -1;
        i32 x = 0;
        i32 y = 0;
        i32 w = 0;
        i32 h = 0;
        attributes.Int2Attribute("pos", x, y);
        attributes.Int2Attribute("size", w, h);
        // File positions are relative to the page; the control receives screen coordinates.
        GuiControl* const control = CreateControl(element->Value(), originX + x, originY + y, w, h, id, &handler);
        if (control == nullptr) {
            continue;
        }
        control->LoadCommonAttributes(attributes);
        control->Load(*element, folder);
        // Added after loading, so that IsFocusable is asked of a control that has its attributes.
        AddControl(control);
    }
}

void GuiScreen::AddControl(GuiControl* const control)
{
    if (control == nullptr) {
        return;
    }
    control->SetParent(this);
    // The page owns the control from here on.
    controls.emplace_back(control);
    if (control->IsFocusable() && focus == -1) {
        focus = ControlCount() - 1;
        control->OnSetFocus();
    }
}

void GuiScreen::ReleaseControls()
{
    // These refer to the controls about to go, so they are reset first. The hovered control gets
    // no leave call.
    hovered = nullptr;
    focus = -1;
    pressed = 0;
    ++controlsGeneration;
    // During a dispatch the controls move to the retired list, which keeps them alive for callers
    // still inside them; the clear below then drops empty pointers. Outside a dispatch the clear
    // deletes them at once.
    if (dispatchDepth > 0) {
        for (auto& control : controls) {
            retiredControls.push_back(std::move(control));
        }
    }
    controls.clear();
}

bool GuiScreen::Show()
{
    const DispatchScope scope(*this);
    // Hover is dropped without a leave call, so showing starts with no control under the pointer.
    hovered = nullptr;
    pressed = 0;
    background.Restore();
    background.Play(false);
    background.Attach(originX, originY, backgroundSprite);
    for (const auto& control : controls) {
        control->Show();
    }
    return handler.OnShow();
}

void GuiScreen::Hide()
{
    const DispatchScope scope(*this);
    background.Invalidate();
    for (const auto& control : controls) {
        control->Hide();
    }
    handler.OnHide();
}

void GuiScreen::Update()
{
    const DispatchScope scope(*this);
    if (transparent != 0 && hovered != nullptr) {
        SetCursorShape(hovered->Cursor());
    }
    handler.OnUpdate();
    // If the handler replaced the controls, this update has nothing more to say to the page.
    // Otherwise hover is checked after the handler, which may have hidden or moved the control.
    if (!scope.Replaced() && HoverLost()) {
        EndHover();
    }
}

bool GuiScreen::HoverLost() const
{
    if (hovered == nullptr) {
        return false;
    }
    // While the button is held the hover stays where it went down, wherever the pointer goes.
    return !hovered->IsLive() || (pressed == 0 && !hovered->Contains(lastMouseX, lastMouseY));
}

void GuiScreen::EndHover()
{
    GuiControl* const left = hovered;
    if (left == nullptr) {
        return;
    }
    // Cleared before the leave call: if the control's reaction leads back here, the second call
    // finds null and the control is not told twice.
    hovered = nullptr;
    SetCursorShape(0);
    left->OnMouseLeave();
}

void GuiScreen::LosePointer()
{
    const DispatchScope scope(*this);
    EndHover();
}

void GuiScreen::EndHoverOfHidden()
{
    // The setters that call this may run outside any dispatch, so a scope is opened here to keep
    // the control alive through its leave call.
    if (hovered != nullptr && !hovered->IsLive()) {
        const DispatchScope scope(*this);
        EndHover();
    }
}

void GuiScreen::UpdateHandler()
{
    const DispatchScope scope(*this);
    handler.OnUpdate();
}

void GuiScreen::Draw()
{
    DrawControls(true);
}

void GuiScreen::DrawBelow()
{
    DrawControls(false);
}

void GuiScreen::DrawControls(const bool includeOnTop)
{
    const DispatchScope scope(*this);
    background.Draw(backgroundSprite);
    // The handler draws last, over the controls, and is skipped when a control's drawing released
    // them.
    if (DrawLayer(includeOnTop ? Layer::kAll : Layer::kBelow, scope)) {
        handler.OnDraw();
    }
}

void GuiScreen::DrawOnTop()
{
    const DispatchScope scope(*this);
    DrawLayer(Layer::kOnTop, scope);
}

bool GuiScreen::DrawLayer(const Layer layer, const DispatchScope& scope)
{
    // For a single layer the control's on-top flag must match it; kAll takes both kinds.
    const auto inLayer = [layer](const GuiControl& control) {
        return control.IsVisible() && (layer == Layer::kAll || control.IsOnTop() == (layer == Layer::kOnTop));
    };
    // Indexed, with the size read on each pass, because a draw may change the vector and would
    // invalidate an iterator.
    for (std::size_t index = 0; index < controls.size(); ++index) {
        GuiControl& control = *controls[index];
        if (inLayer(control)) {
            control.Draw();
            // Checked before the vector is touched again. The control just drawn is still alive,
            // as the scope holds the retired ones.
            if (scope.Replaced()) {
                return false;
            }
        }
    }
    // What floats (an item's name box) lies over every control of the layer.
    for (std::size_t index = 0; index < controls.size(); ++index) {
        GuiControl& control = *controls[index];
        if (inLayer(control)) {
            control.DrawFloating();
        }
    }
    return true;
}

void GuiScreen::DrawHint()
{
    // A disabled control or an empty hint shows no box.
    if (hovered != nullptr && hovered->IsEnabled() && hovered->Hint()[0] != '\0') {
        hintBox.Show(lastMouseX, lastMouseY, hovered->Hint());
    }
}

GuiControl* GuiScreen::ControlAt(const i32 x, const i32 y) const
{
    const i32 index = IndexAt(x, y);
    return index >= 0 ? Control(index) : nullptr;
}

i32 GuiScreen::IndexAt(const i32 x, const i32 y) const
{
    // Walks backwards because later controls are drawn over earlier ones: where indices 2 and 5
    // overlap, 5 gets the hit. Controls that are not live let the point through to those beneath.
    for (i32 index = ControlCount() - 1; index >= 0; --index) {
        const GuiControl& control = *Control(index);
        if (control.IsLive() && control.Contains(x, y)) {
            return index;
        }
    }
    return -1;
}

// Compares addresses without dereferencing the argument; null or a control not on the page gives
// -1.
i32 GuiScreen::IndexOf(const GuiControl* const control) const
{
    for (i32 index = 0; index < ControlCount(); ++index) {
        if (Control(index) == control) {
            return index;
        }
    }
    return -1;
}

GuiControl* GuiScreen::ControlById(const i32 id) const
{
    // With duplicate ids the first control wins, so the single-id setters reach just that one,
    // while the range setter reaches the duplicates too.
    for (const auto& control : controls) {
        if (control->Id() == id) {
            return control.get();
        }
    }
    return nullptr;
}

GuiControl* GuiScreen::Focused() const
{
    // Focus is an index, with -1 for none; the upper check keeps it within the current controls.
    return focus >= 0 && focus < ControlCount() ? Control(focus) : nullptr;
}

bool GuiScreen::OpenWithFile(const char* const screenName, const char* const file)
{
    return host != nullptr && host->OpenWithFile(screenName, file);
}

bool GuiScreen::Open(const char* const screenName)
{
    return host != nullptr && host->Open(screenName);
}

void GuiScreen::Close()
{
    if (host != nullptr) {
        host->Close();
    }
}

void GuiScreen::CloseToThis()
{
    if (host != nullptr) {
        host->CloseTo(this);
    }
}

void GuiScreen::SetVisible(const i32 id, const bool visible)
{
    GuiControl* const control = ControlById(id);
    if (control != nullptr) {
        control->SetVisible(visible);
    }
    EndHoverOfHidden();
}

void GuiScreen::SetGroupVisible(const i32 group, const bool visible)
{
    for (const auto& control : controls) {
        if (control->Group() == group) {
            control->SetVisible(visible);
        }
    }
    // Done after the loop: the leave call may run code that releases controls, which would break
    // the iteration.
    EndHoverOfHidden();
}

void GuiScreen::SetVisibleRange(const i32 idFrom, const i32 idTo, const bool visible)
{
    for (const auto& control : controls) {
        // Both ends are included: 10 to 12 covers 10, 11 and 12. If idFrom is greater than idTo,
        // nothing matches.
        if (control->Id() >= idFrom && control->Id() <= idTo) {
            control->SetVisible(visible);
        }
    }
    EndHoverOfHidden();
}

void GuiScreen::SetEnabled(const i32 id, const bool enabled)
{
    GuiControl* const control = ControlById(id);
    if (control != nullptr) {
        control->SetEnabled(enabled);
    }
    EndHoverOfHidden();
}

i32 GuiScreen::SendMessage(const i32 id, const i32 msg, const intptr_t a, const intptr_t b)
{
    GuiControl* const control = ControlById(id);
    // An unknown id answers 0, which a caller cannot tell from a control that itself answers 0.
    return control != nullptr ? control->Message(msg, a, b) : 0;
}

i32 GuiScreen::SendToPrevious(const i32 msg, const intptr_t a, const intptr_t b)
{
    return host != nullptr ? host->SendToPrevious(msg, a, b) : 0;
}

void GuiScreen::SetGroupOffset(const i32 group, const i32 dx, const i32 dy)
{
    for (const auto& control : controls) {
        if (control->Group() == group) {
            // The offset counts from the home position and does not add up: (10, 0) sent twice
            // still means 10. ResetGroupOffset relies on this.
            control->OffsetFromHome(dx, dy);
            control->OnMoved();
        }
    }
}

void GuiScreen::ResetGroupOffset(const i32 group)
{
    SetGroupOffset(group, 0, 0);
}

bool GuiScreen::IsHovered(const i32 id) const
{
    return hovered != nullptr && hovered->Id() == id;
}

void GuiScreen::LoadHints(const char* const path)
{
    TiXmlDocument document;
    // Hints go into the controls that exist now, so this belongs after the page is built, and
    // again after a reload. An unreadable file changes nothing.
    if (!LoadGuiXml(path, document) || document.RootElement() == nullptr) {
        return;
    }
    for (const TiXmlElement* element = document.RootElement()->FirstChildElement(); element != nullptr;
         element = element->NextSiblingElement()) {
        const XmlElementRef attributes(element);
        if (std::strcmp(element->Value(), "hint") == 0) {
            char idText[kNameFieldSize];
            if (!attributes.StringAttribute("id", idText, sizeof(idText))) {
                continue;
            }
            const i32 id = handler.IdOf(idText);
            // An id of -1 must not be looked up, since it would find the first control that has no
            // id and give it the hint.
            GuiControl* const control = id != -1 ? ControlById(id) : nullptr;
            const char* const text = attributes.Attribute("text");
            if (control != nullptr && text != nullptr) {
                control->SetHint(text);
            }
        } else if (std::strcmp(element->Value(), "font") == 0) {
            i32 fontIndex = 0;
            // The font applies to the page's one hint box, so with several valid font elements the
            // last one counts.
            if (attributes.IntAttribute("id", fontIndex) != nullptr) {
                hintBox.SetFont(fontIndex);
            }
        }
    }
}
