#pragma once

#include "compat/win32/Win32Window.h"
#include "platform/Types.h"

#include <array>

// Key-queue codes at and above this are editing keys (virtual key + kKeyCodeBase); below it, typed
// characters.
inline constexpr u32 kKeyCodeBase = 255;

// Where a mouse button last went down and came up.
struct ButtonPoints {
    i32 downX = 0;
    i32 downY = 0;
    i32 upX = 0;
    i32 upY = 0;
};

// Mouse, keyboard and the queue of typed characters and editing keys. Every key and button reads as
// up while the window is inactive.
class IInputDevice {
public:
    virtual ~IInputDevice() = default;

    // In window client coordinates of the 800 x 600 screen; may lie outside it.
    virtual void GetCursorPos(i32& x, i32& y) const = 0;
    // 1 left, 2 right.
    virtual bool IsMouseButtonDown(i32 button) const = 0;
    // In the coordinates of GetCursorPos, as the button's own messages placed them, so that a move
    // read after the button changed does not shift them; the cursor's position for a press or a
    // release not seen.
    virtual ButtonPoints GetButtonPoints(i32 button) const = 0;
    // Down now, or (keyboard keys) pressed since the last query of that key.
    virtual bool IsKeyDown(i32 virtualKey) const = 0;
    // Enabling also empties the queue.
    virtual void EnableKeyQueue(bool on) = 0;
    // False when the queue is disabled or empty.
    virtual bool PopKey(u32& code) = 0;
    // Dropped while the queue is disabled or full.
    virtual void PushKey(u32 code) = 0;
};

// Subclasses the window procedure to follow activation, editing keys and typed characters.
class InputDevice final : public IInputDevice {
public:
    explicit InputDevice(HWND window);
    ~InputDevice() override;
    InputDevice(const InputDevice&) = delete;
    InputDevice& operator=(const InputDevice&) = delete;

    // Whether the window procedure was replaced (the window exists).
    bool IsAttached() const { return previousProc != nullptr; }

    void GetCursorPos(i32& x, i32& y) const override;
    bool IsMouseButtonDown(i32 button) const override;
    ButtonPoints GetButtonPoints(i32 button) const override;
    bool IsKeyDown(i32 virtualKey) const override;
    void EnableKeyQueue(bool on) override;
    bool PopKey(u32& code) override;
    void PushKey(u32 code) override;

    static LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

private:
    static constexpr u32 kQueueSlots = 255;

    void OnMessage(UINT message, WPARAM wParam);

    HWND hwnd = nullptr;
    WNDPROC previousProc = nullptr;
    u8 active = 1;
    u8 queueEnabled = 0;
    std::array<u32, kQueueSlots> queue {};
    u32 readIndex = 0;
    u32 writeIndex = 0;

    static InputDevice* instance;
};

// The pointer and the left button as one frame of a reader sees them.
struct PointerFrame {
    i32 x = 0;
    i32 y = 0;
    bool down = false;
    ButtonPoints points;
};

// For a reader that saw the left button held (wasDown) or not: on the frame that sees its release,
// the point is where the button came up. All zero without a device.
PointerFrame ReadPointer(const IInputDevice* device, bool wasDown);

// Null when the window cannot be subclassed or memory runs out.
IInputDevice* CreateInputDevice(HWND window);
void DestroyInputDevice(IInputDevice* device);

extern IInputDevice* g_inputDevice;
