/*
 * Hooks a window's procedure to follow activation and collect typed keys, and polls the mouse and
 * keyboard on request. WindowProc is static, so it reaches the device through the single instance
 * pointer, lets OnMessage look at each message and then passes it to the previous procedure. Keys
 * go through a ring buffer that PushKey fills and PopKey empties while the queue is enabled.
 * ReadPointer combines the polling calls into one frame of mouse state.
 */
#include "platform/InputDevice.h"

#include <new>

IInputDevice* g_inputDevice = nullptr;
InputDevice* InputDevice::instance = nullptr;

namespace {

constexpr WPARAM kFirstEditingKey = VK_END;
constexpr WPARAM kLastEditingKey = VK_DELETE;
constexpr i32 kLeftButton = 1;

} // namespace

InputDevice::InputDevice(const HWND window)
    : hwnd(window)
{
    previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&InputDevice::WindowProc)));
    // Without a previous procedure there is nothing to forward to, so the device stays unattached
    // and CreateInputDevice discards it.
    if (previousProc != nullptr) {
        instance = this;
    }
}

InputDevice::~InputDevice()
{
    if (previousProc != nullptr) {
        // The window gets its old procedure back before the device goes, so no later message is
        // sent through a deleted object.
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previousProc));
    }
    if (instance == this) {
        instance = nullptr;
    }
}

void InputDevice::GetCursorPos(i32& x, i32& y) const
{
    POINT point {};
    ::GetCursorPos(&point);
    ScreenToClient(hwnd, &point);
    x = point.x;
    y = point.y;
}

bool InputDevice::IsMouseButtonDown(const i32 button) const
{
    return IsKeyDown(button);
}

ButtonPoints InputDevice::GetButtonPoints(const i32 button) const
{
    POINT down {};
    POINT up {};
    Win32GetButtonPoints(button, &down, &up);
    ScreenToClient(hwnd, &down);
    ScreenToClient(hwnd, &up);
    return {down.x, down.y, up.x, up.y};
}

bool InputDevice::IsKeyDown(const i32 virtualKey) const
{
    // The asynchronous key state covers the whole desktop; without this test, keys meant for
    // another window would count here.
    if (active == 0) {
        return false;
    }
    return GetAsyncKeyState(virtualKey) != 0;
}

void InputDevice::EnableKeyQueue(const bool on)
{
    queueEnabled = on ? 1 : 0;
    // Enabling also empties the queue, even when it was already on, so keys left from earlier use
    // don't appear.
    if (on) {
        readIndex = 0;
        writeIndex = 0;
    }
}

bool InputDevice::PopKey(u32& code)
{
    if (queueEnabled == 0 || readIndex == writeIndex) {
        return false;
    }
    code = queue[readIndex];
    readIndex = readIndex + 1 == kQueueSlots ? 0 : readIndex + 1;
    return true;
}

void InputDevice::PushKey(const u32 code)
{
    if (queueEnabled == 0) {
        return;
    }
    const u32 slot = writeIndex;
    const u32 next = slot + 1 == kQueueSlots ? 0 : slot + 1;
    // One slot stays free because equal indexes mean empty. With readIndex 0 and writeIndex in the
    // last slot, next wraps to 0 and the new key is dropped, keeping the older ones.
    if (next == readIndex) {
        return;
    }
    writeIndex = next;
    queue[slot] = code;
}

void InputDevice::OnMessage(const UINT message, const WPARAM wParam)
{
    switch (message) {
    case WM_ACTIVATE: {
        // The high word tells whether the window is minimized, so only the low word is compared.
        const WORD state = LOWORD(wParam);
        if (state == WA_INACTIVE) {
            active = 0;
        } else if (state == WA_ACTIVE || state == WA_CLICKACTIVE) {
            active = 1;
        }
        break;
    }
    case WM_KEYDOWN:
        // Keys such as the arrows and Delete produce no WM_CHAR and are taken here. The base keeps
        // them apart from characters: Delete is 0x2E, which is also the code of '.'.
        if (wParam >= kFirstEditingKey && wParam <= kLastEditingKey) {
            PushKey(static_cast<u32>(wParam) + kKeyCodeBase);
        }
        break;
    case WM_CHAR:
        PushKey(static_cast<u32>(wParam));
        break;
    default:
        break;
    }
}

LRESULT InputDevice::WindowProc(const HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    if (instance == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    instance->OnMessage(message, wParam);
    // CallWindowProcA is needed because the value SetWindowLongPtrA returned may be a handle
    // rather than a callable address.
    return CallWindowProcA(instance->previousProc, window, message, wParam, lParam);
}

IInputDevice* CreateInputDevice(const HWND window)
{
    auto* const device = new (std::nothrow) InputDevice(window);
    if (device != nullptr && !device->IsAttached()) {
        delete device;
        return nullptr;
    }
    return device;
}

void DestroyInputDevice(IInputDevice* const device)
{
    delete device;
}

PointerFrame ReadPointer(const IInputDevice* const device, const bool wasDown)
{
    PointerFrame frame;
    if (device == nullptr) {
        return frame;
    }
    device->GetCursorPos(frame.x, frame.y);
    frame.down = device->IsKeyDown(kLeftButton);
    frame.points = device->GetButtonPoints(kLeftButton);
    // On the frame of release the position is where the button went up, not where the cursor is by
    // now: released at x 100 and since moved to 130, the frame says 100.
    if (wasDown && !frame.down) {
        frame.x = frame.points.upX;
        frame.y = frame.points.upY;
    }
    return frame;
}
