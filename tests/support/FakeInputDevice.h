#pragma once

#include "platform/InputDevice.h"

#include <deque>
#include <set>

// An input device the test moves: cursor, buttons, keys held and the key queue.
class FakeInputDevice : public IInputDevice {
public:
    void GetCursorPos(i32& x, i32& y) const override;
    bool IsMouseButtonDown(i32 button) const override;
    ButtonPoints GetButtonPoints(i32 button) const override;
    bool IsKeyDown(i32 virtualKey) const override;
    void EnableKeyQueue(bool on) override;
    bool PopKey(u32& code) override;
    void PushKey(u32 code) override;

    void MoveTo(i32 x, i32 y);
    // Left button 1, right button 2; a change is placed at the cursor.
    void SetButton(i32 button, bool down);
    void SetKey(i32 virtualKey, bool down);
    // A typed character (below 255) or an editing key (virtual key + 255), as the window queues them.
    void Type(u32 code) { PushKey(code); }
    bool IsQueueEnabled() const { return queueEnabled; }
    std::size_t QueuedKeys() const { return queue.size(); }

private:
    i32 cursorX = 0;
    i32 cursorY = 0;
    bool leftDown = false;
    bool rightDown = false;
    ButtonPoints leftPoints;
    ButtonPoints rightPoints;
    std::set<i32> keysDown;
    bool queueEnabled = false;
    std::deque<u32> queue;
};
