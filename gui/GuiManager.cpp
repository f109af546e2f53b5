/*
 * Loads a set of named screens from an XML file and runs them as one current screen over a stack
 * of covered ones. Each Update sends the mouse button, the movement and the queued keys to the
 * current screen, in that order, and then draws the visible part of the stack. The screens list
 * owns the screens, while current and the stack hold plain pointers into it. A call into a screen
 * may open or close screens, so current is tested again after such calls.
 */
#include "gui/GuiManager.h"

#include "compat/win32/Win32Stderr.h"
#include "gui/GuiFile.h"
#include "gui/GuiHandler.h"
#include "gui/GuiScreen.h"
#include "platform/DiskPaths.h"
#include "platform/InputDevice.h"
#include "platform/Text.h"
#include "platform/Xml.h"

#include <cstring>
#include <new>
#include <string>

namespace {

constexpr i32 kLeftButton = 1;

// A page without its controls would show nothing with no way back: the player is told, and stays.
void RefuseUnreadable(const GuiScreen& screen, const char* const file)
{
    const std::string diskPath = DataFileDiskPath(file);
    SayOnStderr("caldrevin: the screen \"%s\" cannot be opened: \"%s\" cannot be read\n", screen.Name(),
                diskPath.c_str());
    ShowUnreadableFileBox("The screen cannot be opened: ", diskPath);
}

}  // namespace

GuiManager::GuiManager(IInputDevice* const input)
    : input(input)
{
    CopyBounded(name, "noname");
    // RouteKeys takes its keys from this queue. Without an input device Update does nothing,
    // drawing included.
    if (input != nullptr) {
        input->EnableKeyQueue(true);
    }
}

GuiManager::~GuiManager()
{
    CloseAll();
}

void GuiManager::CloseAll()
{
    while (current != nullptr) {
        Close();
    }
}

bool GuiManager::Load(const char* const path, IGuiHandlerFactory& factory)
{
    // The old screens are closed while they still exist, since current and the stack point at
    // them. They are gone before the file is read, so a failed Load leaves no screens at all.
    CloseAll();
    screens.clear();
    char folder[kPathFieldSize];
    FolderOfPath(path, folder);
    TiXmlDocument document;
    if (!LoadGuiXml(path, document) || document.RootElement() == nullptr) {
        return false;
    }
    const TiXmlElement& root = *document.RootElement();
    CopyBounded(name, "noname");
    XmlElementRef(&root).StringAttribute("name", name, sizeof(name));
    screens.reserve(static_cast<std::size_t>(XmlCountChildren(&root)));
    for (const TiXmlElement* element = root.FirstChildElement("screen"); element != nullptr;
         element = element->NextSiblingElement("screen")) {
        const XmlElementRef attributes(element);
        char screenName[kNameFieldSize] = {};
        char file[kNameFieldSize] = {};
        attributes.StringAttribute("name", screenName, sizeof(screenName));
        attributes.StringAttribute("file", file, sizeof(file));
        IGuiHandler* handler = nullptr;
        // The returned flag is not used; a null handler alone makes the element be skipped.
        factory.Create(screenName, handler);
        if (handler == nullptr) {
            continue;
        }
        std::unique_ptr<GuiScreen> screen(new (std::nothrow) GuiScreen(*handler));
        if (screen == nullptr) {
            // No screen exists to take charge of the handler, so it is released here.
            handler->Release();
            continue;
        }
        screen->SetName(screenName);
        screen->SetHost(this);
        // The file name "empty" marks a screen without a file, which is kept. A screen whose path
        // is too long or whose load fails is destroyed by the continue, and Load still returns
        // true, so callers learn of it only when Find gives null.
        if (!EqualsNoCase(file, "empty")) {
            char screenPath[kPathFieldSize];
            if (!JoinPath(folder, file, screenPath) || !screen->LoadFromFile(screenPath)) {
                continue;
            }
        }
        screens.push_back(std::move(screen));
    }
    return true;
}

GuiScreen* GuiManager::Find(const char* const screenName) const
{
    if (screenName == nullptr) {
        return nullptr;
    }
    // The first match wins, so a later screen with the same name, whatever its case, cannot be
    // reached by name.
    for (const auto& screen : screens) {
        if (EqualsNoCase(screen->Name(), screenName)) {
            return screen.get();
        }
    }
    return nullptr;
}

i32 GuiManager::SendTo(const char* const screenName, const i32 msg, const intptr_t a, const intptr_t b) const
{
    GuiScreen* const screen = Find(screenName);
    return screen != nullptr ? screen->Handler().OnMessage(msg, a, b) : 0;
}

i32 GuiManager::SendToCurrent(const i32 msg, const intptr_t a, const intptr_t b) const
{
    return current != nullptr ? current->Handler().OnMessage(msg, a, b) : 0;
}

void GuiManager::Update()
{
    if (current == nullptr || input == nullptr) {
        return;
    }
    i32 x = 0;
    i32 y = 0;
    input->GetCursorPos(x, y);
    // Routed before the movement, so that a move in the same frame as a press already counts as a
    // drag, and one in the frame of the release as a plain move.
    RouteButton(x, y, input->IsMouseButtonDown(kLeftButton));
    if (current == nullptr) {
        return;
    }
    if (x != lastMouseX || y != lastMouseY) {
        if (buttonDown != 0) {
            current->OnMouseDrag(x, y);
        } else {
            current->OnMouseMove(x, y);
        }
    }
    // Stored only now, as the comparison above needs the old position. A screen opened by the
    // button is first given that old position and then, if the mouse moved, the new one.
    lastMouseX = x;
    lastMouseY = y;
    RouteKeys();
    DrawStack();
}

void GuiManager::RouteButton(const i32 x, const i32 y, const bool down)
{
    // Only a change of state is passed on: a button held for ten frames gives one OnMouseDown.
    // buttonDown is set before the call, so it is already right if the screen calls back into the
    // manager.
    if (!down && buttonDown != 0) {
        buttonDown = 0;
        current->OnMouseUp(x, y);
    } else if (down && buttonDown == 0) {
        buttonDown = 1;
        current->OnMouseDown(kLeftButton, x, y);
    }
}

void GuiManager::RouteKeys()
{
    u32 code = 0;
    // current is read again for each key: when a key opens a screen, the rest go to that screen,
    // and when a key closes the last one, the rest stay queued.
    while (current != nullptr && input->PopKey(code)) {
        current->OnQueuedKey(code);
    }
}

i32 GuiManager::FirstShownBelow() const
{
    // Finds the topmost opaque screen, as it covers those beneath it. For an opaque A, an opaque B
    // and a transparent C the result is 1, so B and C are drawn and A is not. With an empty stack
    // the 0 is harmless, because the callers' loops end at depth.
    for (i32 index = depth - 1; index >= 0; --index) {
        if (!stack[static_cast<std::size_t>(index)]->IsTransparent()) {
            return index;
        }
    }
    return 0;
}

void GuiManager::DrawStack()
{
    if (current == nullptr) {
        return;
    }
    current->Update();
    if (current != nullptr && current->IsTransparent()) {
        for (i32 index = FirstShownBelow(); index < depth; ++index) {
            GuiScreen* const below = Stacked(index);
            below->UpdateHandler();
            below->DrawBelow();
        }
    }
    if (current == nullptr) {
        return;
    }
    current->Draw();
    if (current != nullptr && current->IsTransparent()) {
        // The covered screens get a second pass over the current one. The start is looked up again
        // because drawing may have changed the stack.
        for (i32 index = FirstShownBelow(); index < depth; ++index) {
            Stacked(index)->DrawOnTop();
        }
    }
}

bool GuiManager::IsMouseOverControl() const
{
    if (current == nullptr || input == nullptr) {
        return false;
    }
    i32 x = 0;
    i32 y = 0;
    input->GetCursorPos(x, y);
    return current->HitTest(x, y);
}

bool GuiManager::OpenWithFile(const char* const screenName, const char* const file)
{
    GuiScreen* const screen = Find(screenName);
    if (screen == nullptr) {
        return false;
    }
    // The file goes on as given, without the folder used by Load. It is read before anything is
    // stacked, so a failure leaves the current screen in place.
    if (!screen->ReloadFromFile(file)) {
        RefuseUnreadable(*screen, file);
        return false;
    }
    return OpenScreen(screen);
}

bool GuiManager::Open(const char* const screenName)
{
    GuiScreen* const screen = Find(screenName);
    return screen != nullptr && OpenScreen(screen);
}

bool GuiManager::OpenScreen(GuiScreen* const screen)
{
    if (screen->IsUnreadable()) {
        RefuseUnreadable(*screen, screen->File());
        return false;
    }
    if (current != nullptr) {
        // Up to kStackSize screens can lie beneath the current one; a further open is refused
        // before anything changes.
        if (depth == kStackSize) {
            return false;
        }
        // The pointer goes to the new screen.
        current->LosePointer();
        stack[static_cast<std::size_t>(depth++)] = current;
    }
    // Set before Show, so that a handler sees its own screen as current while being shown. If Show
    // led to another screen, this one is not sent the mouse position, yet the result is still
    // true.
    current = screen;
    screen->Show();
    if (current == screen) {
        screen->OnMouseMove(lastMouseX, lastMouseY);
    }
    return true;
}

void GuiManager::Close()
{
    GuiScreen* const closing = current;
    if (closing == nullptr) {
        return;
    }
    // Hidden while still current, so that its handler's last messages reach the screen below.
    closing->Hide();
    // The handler changed the current screen while being hidden, so popping here would take away
    // one screen too many.
    if (current != closing) {
        return;
    }
    // The screen below was covered without being hidden, so it needs no Show, only the mouse
    // position.
    current = depth > 0 ? stack[static_cast<std::size_t>(--depth)] : nullptr;
    if (current != nullptr) {
        current->OnMouseMove(lastMouseX, lastMouseY);
    }
}

void GuiManager::CloseTo(GuiScreen* const target)
{
    if (target == nullptr || target == current) {
        return;
    }
    if (current != nullptr) {
        current->Hide();
    }
    // A target that is not stacked closes everything: nothing is current afterwards.
    current = nullptr;
    while (depth > 0) {
        GuiScreen* const top = stack[static_cast<std::size_t>(--depth)];
        if (top == target) {
            current = target;
            return;
        }
        top->Hide();
    }
}

i32 GuiManager::SendToPrevious(const i32 msg, const intptr_t a, const intptr_t b)
{
    // During the Hide in Close this is the screen about to become current.
    return depth > 0 ? Stacked(depth - 1)->Handler().OnMessage(msg, a, b) : 0;
}

void GuiManager::GetMousePos(i32& x, i32& y) const
{
    // Without an input device x and y keep the caller's values.
    if (input != nullptr) {
        input->GetCursorPos(x, y);
    }
}
