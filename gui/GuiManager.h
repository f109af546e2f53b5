#pragma once

#include "gui/IScreenHost.h"
#include "platform/RefObject.h"
#include "platform/Types.h"

#include <array>
#include <memory>
#include <vector>

class GuiScreen;
class IGuiHandlerFactory;
class IInputDevice;

// The screens of one screens file and the stack of open screens: routes the mouse and keys to the
// current screen and draws it, over the screens below it when it is transparent.
class GuiManager final : public RefObject, public IScreenHost {
public:
    // Screens below the current one.
    static constexpr i32 kStackSize = 50;

    // Switches the device's key queue on.
    explicit GuiManager(IInputDevice* input);

    // One screen per "screen" element whose name the factory makes a handler for. False when the
    // file cannot be read or parsed.
    bool Load(const char* path, IGuiHandlerFactory& factory);
    // By name, ignoring ASCII case.
    GuiScreen* Find(const char* screenName) const;
    // 0 when no screen has the name; the screen need not be open.
    i32 SendTo(const char* screenName, i32 msg, intptr_t a, intptr_t b) const;
    i32 SendToCurrent(i32 msg, intptr_t a, intptr_t b) const;
    // Per frame: button edges, motion, keys, update and drawing of the stack.
    void Update();
    bool IsMouseOverControl() const;

    const char* Name() const { return name; }
    i32 ScreenCount() const { return static_cast<i32>(screens.size()); }
    GuiScreen* Current() const { return current; }
    i32 Depth() const { return depth; }
    // Stacked screen, bottom first.
    GuiScreen* Stacked(i32 index) const { return stack[static_cast<std::size_t>(index)]; }

    // IScreenHost
    bool OpenWithFile(const char* screenName, const char* file) override;
    bool Open(const char* screenName) override;
    void Close() override;
    void CloseTo(GuiScreen* target) override;
    i32 SendToPrevious(i32 msg, intptr_t a, intptr_t b) override;
    void GetMousePos(i32& x, i32& y) const override;

private:
    ~GuiManager() override;

    bool OpenScreen(GuiScreen* screen);
    void CloseAll();
    void RouteButton(i32 x, i32 y, bool down);
    void RouteKeys();
    // The lowest stacked screen drawn below a transparent current screen.
    i32 FirstShownBelow() const;
    void DrawStack();

    char name[kNameFieldSize] = {};
    IInputDevice* input = nullptr;
    std::vector<std::unique_ptr<GuiScreen>> screens;
    GuiScreen* current = nullptr;
    i32 lastMouseX = 0;
    i32 lastMouseY = 0;
    u8 buttonDown = 0;
    std::array<GuiScreen*, kStackSize> stack {};
    i32 depth = 0;
};
