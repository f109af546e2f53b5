#include "tests/support/FakeInputDevice.h"

void FakeInputDevice::GetCursorPos(i32& x, i32& y) const
{
    x = cursorX;
    y = cursorY;
}

bool FakeInputDevice::IsMouseButtonDown(const i32 button) const
{
    return IsKeyDown(button);
}

bool FakeInputDevice::IsKeyDown(const i32 virtualKey) const
{
    if (virtualKey == 1) {
        return leftDown;
    }
    if (virtualKey == 2) {
        return rightDown;
    }
    return keysDown.contains(virtualKey);
}

void FakeInputDevice::EnableKeyQueue(const bool on)
{
    queueEnabled = on;
    if (on) {
        queue.clear();
    }
}

bool FakeInputDevice::PopKey(u32& code)
{
    if (!queueEnabled || queue.empty()) {
        return false;
    }
    code = queue.front();
    queue.pop_front();
    return true;
}

void FakeInputDevice::PushKey(const u32 code)
{
    if (queueEnabled) {
        queue.push_back(code);
    }
}

void FakeInputDevice::MoveTo(const i32 x, const i32 y)
{
    cursorX = x;
    cursorY = y;
}

void FakeInputDevice::SetButton(const i32 button, const bool down)
{
    if (button == 1) {
        leftDown = down;
    } else if (button == 2) {
        rightDown = down;
    }
}

void FakeInputDevice::SetKey(const i32 virtualKey, const bool down)
{
    if (down) {
        keysDown.insert(virtualKey);
    } else {
        keysDown.erase(virtualKey);
    }
}
