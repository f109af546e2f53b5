/*
 * Keeps cursor, button, key and queue state in plain fields that setters change and the query
 * methods read back. Button state feeds both the button and the key queries, while typed codes
 * pass first in, first out through a queue that takes and gives them only while enabled. Press and
 * release points come from the cursor, so MoveTo has to run before SetButton.
 */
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
    // Codes 1 and 2 are answered from the flags SetButton keeps; keysDown is consulted for other
    // codes only.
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
    // Disabling keeps the queued codes, though PopKey withholds them; the next enabling drops
    // them.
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
    if (button != 1 && button != 2) {
        return;
    }
    bool& held = button == 1 ? leftDown : rightDown;
    ButtonPoints& points = button == 1 ? leftPoints : rightPoints;
    // Only a change of state moves the points: pressed at (10,20) and released at (30,40), the up
    // point goes from (10,20) to (30,40), and a repeated press in between restarts nothing.
    if (down && !held) {
        points = {cursorX, cursorY, cursorX, cursorY};
    } else if (!down && held) {
        points.upX = cursorX;
        points.upY = cursorY;
    }
    held = down;
}

ButtonPoints FakeInputDevice::GetButtonPoints(const i32 button) const
{
    ButtonPoints points = button == 1 ? leftPoints : rightPoints;
    // While the button is held, the returned copy has its up point at the current cursor; the
    // stored points stay as they were.
    if (IsMouseButtonDown(button)) {
        points.upX = cursorX;
        points.upY = cursorY;
    }
    return points;
}

void FakeInputDevice::SetKey(const i32 virtualKey, const bool down)
{
    if (down) {
        keysDown.insert(virtualKey);
    } else {
        keysDown.erase(virtualKey);
    }
}
