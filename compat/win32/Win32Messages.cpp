/*
 * Turns SDL events into Win32-style messages and input state, and offers them through the Win32
 * message and input calls. A PeekMessageA call pumps SDL; each event goes through
 * Win32TranslateSdlEvent, which updates the key, button and cursor state and may put messages into
 * a fixed ring. The caller then takes a message, may have TranslateMessage add a character, and
 * passes it on with DispatchMessageA. GetAsyncKeyState and GetCursorPos read the state directly
 * and do not pump. All of it shares one unlocked MessageLayer, so these calls belong on one
 * thread.
 */
#include "compat/win32/Win32Window.h"

#include "compat/win32/Win32Focus.h"
#include "compat/win32/Win32KeysSdl.h"
#include "compat/win32/Win32WindowInternal.h"
#include "compat/win32/Win32WindowSdl.h"

#include <array>
#include <csignal>
#include <cstddef>
#include <signal.h>

namespace {

// Virtual keys index the state arrays directly, so each one used must be below this.
constexpr int kKeyCount = 256;
// The top bit of a SHORT, so a key that is down reads as a negative number.
constexpr SHORT kKeyDownBit = static_cast<SHORT>(0x8000);
constexpr SHORT kPressedBit = 1;

// First in, first out, of fixed size; a message posted to a full queue is dropped.
class MessageQueue {
public:
    bool Empty() const { return count == 0; }
    const MSG& Front() const { return slots[head]; }

    // The queue must not be empty: the count is unsigned and would wrap.
    void PopFront()
    {
        head = (head + 1) % kCapacity;
        --count;
    }

    void PushBack(const MSG& message)
    {
        if (count < kCapacity) {
            slots[(head + count) % kCapacity] = message;
            ++count;
        }
    }

    // Steps the head back by one, adding the capacity first so that it cannot go below zero: from
    // slot 0 it goes to 1023.
    void PushFront(const MSG& message)
    {
        if (count < kCapacity) {
            head = (head + kCapacity - 1) % kCapacity;
            slots[head] = message;
            ++count;
        }
    }

    // The place of the first message from firstMessage to lastMessage; Size() when there is none.
    std::size_t FindInRange(const UINT firstMessage, const UINT lastMessage) const
    {
        for (std::size_t index = 0; index < count; ++index) {
            const UINT message = slots[(head + index) % kCapacity].message;
            if (message >= firstMessage && message <= lastMessage) {
                return index;
            }
        }
        return count;
    }

    std::size_t Size() const { return count; }
    const MSG& At(const std::size_t index) const { return slots[(head + index) % kCapacity]; }

    // Closes the gap by moving each later message one place forward, which keeps their order. The
    // index must be below Size().
    void RemoveAt(const std::size_t index)
    {
        for (std::size_t later = index; later + 1 < count; ++later) {
            slots[(head + later) % kCapacity] = slots[(head + later + 1) % kCapacity];
        }
        --count;
    }

    // Compacts in place. `kept` never passes `index`, so a message is never overwritten before it
    // has been looked at, and the order of the others is kept.
    void Discard(const HWND window)
    {
        std::size_t kept = 0;
        for (std::size_t index = 0; index < count; ++index) {
            const MSG& message = slots[(head + index) % kCapacity];
            if (message.hwnd != window) {
                slots[(head + kept) % kCapacity] = message;
                ++kept;
            }
        }
        count = kept;
    }

private:
    static constexpr std::size_t kCapacity = 1024;
    std::array<MSG, kCapacity> slots {};
    std::size_t head = 0;
    std::size_t count = 0;
};

// A button event's place. `seen` tells a real point at 0, 0 from one never recorded.
struct ButtonPoint {
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    bool seen = false;
};

// VK_LBUTTON and VK_RBUTTON.
constexpr std::size_t kButtonCount = 2;

// Input state kept beside the queue: `down` is what is held now, while `pressed` remembers a press
// until it is read, so a tap shorter than a reader's interval is not lost.
struct KeyState {
    std::array<bool, kKeyCount> down {};
    std::array<bool, kKeyCount> pressed {};
    // A button released before any reader saw its press stays down until the next pump.
    std::array<bool, kKeyCount> releaseDue {};
    // The virtual key each held scancode went down as, so that its release matches.
    std::array<Uint8, SDL_NUM_SCANCODES> heldAs {};
    // Where each mouse button last went down and came up, in window coordinates.
    std::array<ButtonPoint, kButtonCount> downAt {};
    // Cleared on each new press, so the two points never mix two clicks.
    std::array<ButtonPoint, kButtonCount> upAt {};
};

// The last pointer position told by SDL, relative to `window`. `inside` starts true, so these
// coordinates are used until a leave event comes.
struct Cursor {
    HWND window = nullptr;
    int x = 0;
    int y = 0;
    bool inside = true;
};

// The whole shared state. The quit request is a flag and not a queued message, so a full queue
// cannot drop it and it can be held back until the queue is empty.
struct MessageLayer {
    MessageQueue queue;
    KeyState keys;
    Cursor cursor;
    bool quitPosted = false;
    int quitCode = 0;
    // Close requests posted so far, for a modal box to see one come.
    unsigned closeRequests = 0;
    // Raised by window events after which the picture may need drawing again; this code never sets
    // it back.
    std::uint64_t repaintRequests = 0;
};

// Set by SIGHUP (the terminal went away); the pump turns it into a close request.
volatile std::sig_atomic_t g_hangUp = 0;

// Only sets a flag, since a signal can interrupt at any point and queueing a message here could
// corrupt the queue.
extern "C" void OnHangUp(int /*signal*/)
{
    g_hangUp = 1;
}

// Built on first use, so it is ready whichever caller comes first.
MessageLayer& Messages()
{
    static MessageLayer layer;
    return layer;
}

void Post(const HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    Messages().queue.PushBack({ window, message, wParam, lParam });
}

// The close button, SDL's quit (SIGINT, SIGTERM) and a hang-up all ask the main window to close.
void PostClose(const HWND window)
{
    Post(window, WM_CLOSE, 0, 0);
    // Counted apart from the queue, so Win32PollCloseRequest notices the request even when a full
    // queue dropped its message.
    ++Messages().closeRequests;
}

void PostCloseOnHangUp()
{
    if (g_hangUp == 0) {
        return;
    }
    // Cleared before posting, so one signal asks once; a signal that comes later sets it again for
    // the next pump.
    g_hangUp = 0;
    if (const HWND window = Win32MainWindow()) {
        PostClose(window);
    }
}

bool AnyButtonDown()
{
    const KeyState& keys = Messages().keys;
    return keys.down[VK_LBUTTON] || keys.down[VK_RBUTTON];
}

// Forgets everything in KeyState, including unread presses, delayed releases and the button
// points.
void ClearKeys()
{
    Messages().keys = KeyState {};
}

// Updates the key state and posts WM_KEYDOWN. Keys without a virtual key leave no trace here;
// their text comes through OnText.
void OnKeyDown(const HWND window, const SDL_KeyboardEvent& event)
{
    KeyState& keys = Messages().keys;
    const SDL_Scancode scancode = event.keysym.scancode;
    const int virtualKey = Win32VirtualKeyFromScancode(scancode, event.keysym.mod);
    if (virtualKey == 0 || scancode >= SDL_NUM_SCANCODES) {
        return;
    }
    // An auto-repeat posts a message but does not count as a new press for GetAsyncKeyState.
    if (event.repeat == 0) {
        keys.heldAs[scancode] = static_cast<Uint8>(virtualKey);
        keys.down[virtualKey] = true;
        keys.pressed[virtualKey] = true;
    }
    // With left Alt held, the key shows in the state but sends no message.
    if ((event.keysym.mod & KMOD_LALT) != 0) {
        return;
    }
    LPARAM flags = 0;
    if (event.repeat != 0) {
        flags |= KF_REPEAT_FLAG;
    }
    // The Ctrl state travels with the message, so TranslateMessage sees it as it was at the press,
    // however late the message is read.
    if ((event.keysym.mod & KMOD_CTRL) != 0) {
        flags |= KF_CONTROL_FLAG;
    }
    Post(window, WM_KEYDOWN, static_cast<WPARAM>(virtualKey), flags);
}

void OnKeyUp(const SDL_KeyboardEvent& event)
{
    KeyState& keys = Messages().keys;
    const SDL_Scancode scancode = event.keysym.scancode;
    if (scancode >= SDL_NUM_SCANCODES) {
        return;
    }
    // NumLock may change while a keypad key is held. Keypad 4 pressed as VK_LEFT and released with
    // NumLock on would otherwise clear VK_NUMPAD0 + 4 and leave VK_LEFT down.
    const int virtualKey = keys.heldAs[scancode] != 0 ? keys.heldAs[scancode]
                                                      : Win32VirtualKeyFromScancode(scancode, event.keysym.mod);
    keys.heldAs[scancode] = 0;
    // `pressed` is left set, so a reader that comes after a quick tap still learns of it.
    keys.down[virtualKey] = false;
}

// One WM_CHAR goes out for each Windows-1250 byte. The buffer is as large as SDL's UTF-8 text and
// a code point gives one byte, so nothing is cut off.
void OnText(const HWND window, const SDL_TextInputEvent& event)
{
    std::array<unsigned char, SDL_TEXTINPUTEVENT_TEXT_SIZE> bytes {};
    const std::size_t count = Win32Utf8ToAnsi(event.text, bytes.data(), bytes.size());
    for (std::size_t index = 0; index < count; ++index) {
        Post(window, WM_CHAR, bytes[index], 0);
    }
}

void MoveCursor(const HWND window, const int x, const int y)
{
    Cursor& cursor = Messages().cursor;
    cursor.window = window;
    cursor.x = x;
    cursor.y = y;
}

// Gives 0 for other buttons, which have no state here.
int ButtonKey(const Uint8 button)
{
    if (button == SDL_BUTTON_LEFT) {
        return VK_LBUTTON;
    }
    if (button == SDL_BUTTON_RIGHT) {
        return VK_RBUTTON;
    }
    return 0;
}

// The flag changes at once, while the window hears of it only when the message is dispatched.
void Activate(const HWND window, const WORD how)
{
    window->inactive = false;
    Post(window, WM_ACTIVATE, how, 0);
}

// An inactive window clicked is active again, as a click activates a window on Win32; it takes the
// keyboard too, which no window manager gives it on an X server that has none.
void ActivateOnClick(const HWND window)
{
    // An active window needs no message, so an ordinary click posts nothing.
    if (!window->inactive) {
        return;
    }
    SDL_SetWindowInputFocus(window->sdlWindow);
    Activate(window, WA_CLICKACTIVE);
}

// The pointer entering an inactive window makes it active when no other window holds the keyboard
// (an X server without a window manager gives no focus event then); where a window manager gave the
// focus to another window, the window stays inactive until it gets the focus back or is clicked.
void ActivateOnEnter(const HWND window)
{
    if (!window->inactive || !Win32KeyboardFocusIsFree(window->sdlWindow)) {
        return;
    }
    SDL_SetWindowInputFocus(window->sdlWindow);
    Activate(window, WA_ACTIVE);
}

// The cursor moves first, so a reader that sees the press also finds the pointer where the click
// happened. Buttons other than left and right still move the cursor and can activate the window.
// No message is posted for a click; readers learn of it from the state.
void OnButton(const HWND window, const SDL_MouseButtonEvent& event)
{
    MoveCursor(window, event.x, event.y);
    if (event.state == SDL_PRESSED) {
        ActivateOnClick(window);
    }
    const int virtualKey = ButtonKey(event.button);
    if (virtualKey == 0) {
        return;
    }
    KeyState& keys = Messages().keys;
    // VK_LBUTTON is 1 and VK_RBUTTON is 2, giving indexes 0 and 1.
    const auto button = static_cast<std::size_t>(virtualKey - VK_LBUTTON);
    const ButtonPoint point {window, event.x, event.y, true};
    if (event.state == SDL_PRESSED) {
        keys.downAt[button] = point;
        keys.upAt[button] = ButtonPoint {};
        keys.down[virtualKey] = true;
        keys.pressed[virtualKey] = true;
        // A new press cancels a delayed release of the previous click, which would otherwise end
        // this one early.
        keys.releaseDue[virtualKey] = false;
        return;
    }
    keys.upAt[button] = point;
    // Down and up can arrive in the same pump. If nobody has read the press yet, the release waits
    // for ReleaseSeenButtons; otherwise the click would never read as down.
    if (keys.pressed[virtualKey]) {
        keys.releaseDue[virtualKey] = true;
    } else {
        keys.down[virtualKey] = false;
    }
}

// Releases the buttons whose press has been read since they went up.
void ReleaseSeenButtons()
{
    KeyState& keys = Messages().keys;
    for (const int button : {VK_LBUTTON, VK_RBUTTON}) {
        if (keys.releaseDue[button] && !keys.pressed[button]) {
            keys.releaseDue[button] = false;
            keys.down[button] = false;
        }
    }
}

void OnWindowEvent(const HWND window, const SDL_WindowEvent& event)
{
    switch (event.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        Activate(window, WA_ACTIVE);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
    case SDL_WINDOWEVENT_MINIMIZED:
        // A key held when the focus goes must not keep reading as down while its release may go to
        // another window.
        ClearKeys();
        window->inactive = true;
        Post(window, WM_ACTIVATE, WA_INACTIVE, 0);
        break;
    case SDL_WINDOWEVENT_CLOSE:
        PostClose(window);
        break;
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_DISPLAY_CHANGED:
        // These events only raise the counter; nothing is queued for them.
        ++Messages().repaintRequests;
        break;
    case SDL_WINDOWEVENT_ENTER:
        Messages().cursor.inside = true;
        ActivateOnEnter(window);
        break;
    case SDL_WINDOWEVENT_LEAVE:
        Messages().cursor.inside = false;
        break;
    default:
        break;
    }
}

// Translates events until one puts a message in the queue, then leaves the rest with SDL. Key
// state therefore does not run far ahead of the messages the caller has read. Events that only
// change state, such as mouse motion, do not stop the loop.
void PumpSdlEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    PostCloseOnHangUp();
    // Done before polling, so a click that arrives whole in this pump stays down for the readers
    // that follow it.
    ReleaseSeenButtons();
    SDL_Event event;
    while (Messages().queue.Empty() && SDL_PollEvent(&event) != 0) {
        Win32TranslateSdlEvent(event);
    }
}

// Every event SDL holds, into the queue in order, input too.
void PumpAllSdlEvents()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return;
    }
    // Posted first, so a hang-up stands ahead of the events SDL still holds.
    PostCloseOnHangUp();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        Win32TranslateSdlEvent(event);
    }
}

// A position in the window, in screen coordinates.
POINT ToScreen(const HWND window, const int x, const int y)
{
    int windowX = 0;
    int windowY = 0;
    if (SDL_Window* const sdlWindow = Win32GetSdlWindow(window)) {
        SDL_GetWindowPosition(sdlWindow, &windowX, &windowY);
    }
    return {windowX + x, windowY + y};
}

// SDL numbers keyboard, text and mouse events in one run, from SDL_KEYDOWN up to just before the
// joystick events.
bool IsInput(const Uint32 type)
{
    return type >= SDL_KEYDOWN && type < SDL_JOYAXISMOTION;
}

} // namespace

void Win32HandleHangUp()
{
    g_hangUp = 0;
    struct sigaction current {};
    // Takes the signal over only while it has its default action; a process started with SIGHUP
    // ignored, as nohup does, goes on ignoring it.
    if (::sigaction(SIGHUP, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) {
        return;
    }
    struct sigaction action {};
    action.sa_handler = OnHangUp;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGHUP, &action, nullptr);
}

// Tells whether a close was asked for during this call. It empties SDL's own queue, and the
// messages made from window events stay queued for the normal loop.
bool Win32PollCloseRequest()
{
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) {
        return false;
    }
    const unsigned before = Messages().closeRequests;
    PostCloseOnHangUp();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        // Keys and clicks meant for the box are not kept for the game.
        if (!IsInput(event.type)) {
            Win32TranslateSdlEvent(event);
        }
    }
    // Comparing for a difference still works should the counter wrap.
    return Messages().closeRequests != before;
}

// Routes one event to its handler by the window id it carries; an event for a window that is not
// known here is dropped.
void Win32TranslateSdlEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        if (const HWND window = Win32MainWindow()) {
            PostClose(window);
        }
        return;
    case SDL_WINDOWEVENT:
        if (const HWND window = Win32FindWindow(event.window.windowID)) {
            OnWindowEvent(window, event.window);
        }
        return;
    case SDL_KEYDOWN:
        if (const HWND window = Win32FindWindow(event.key.windowID)) {
            OnKeyDown(window, event.key);
        }
        return;
    case SDL_KEYUP:
        // The release needs no window handle, as it posts no message; the lookup only filters out
        // foreign windows.
        if (Win32FindWindow(event.key.windowID) != nullptr) {
            OnKeyUp(event.key);
        }
        return;
    case SDL_TEXTINPUT:
        if (const HWND window = Win32FindWindow(event.text.windowID)) {
            OnText(window, event.text);
        }
        return;
    case SDL_MOUSEMOTION:
        if (const HWND window = Win32FindWindow(event.motion.windowID)) {
            MoveCursor(window, event.motion.x, event.motion.y);
        }
        return;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (const HWND window = Win32FindWindow(event.button.windowID)) {
            OnButton(window, event.button);
        }
        return;
    default:
        return;
    }
}

void Win32ForgetWindow(const HWND window)
{
    MessageLayer& layer = Messages();
    layer.queue.Discard(window);
    if (layer.cursor.window == window) {
        layer.cursor.window = nullptr;
    }
}

// Two readings that differ tell the caller that a repaint was asked for in between.
std::uint64_t Win32RepaintRequests()
{
    return Messages().repaintRequests;
}

// Resets keys, buttons and cursor but leaves queued messages and a posted quit in place.
void Win32ResetInput()
{
    ClearKeys();
    Messages().cursor = Cursor {};
}

// The window argument is ignored, so messages of all windows are offered. A range of 0 to 0 means
// no filter; without PM_REMOVE the message stays and the next call finds it again.
BOOL PeekMessageA(MSG* const message, HWND, const UINT firstMessage, const UINT lastMessage, const UINT removeFlag)
{
    if (message == nullptr) {
        return FALSE;
    }
    MessageLayer& layer = Messages();
    const bool remove = (removeFlag & PM_REMOVE) != 0;
    if (firstMessage != 0 || lastMessage != 0) {
        // A filtered call has to see everything SDL holds, because the wanted message may stand
        // behind others. Those others stay queued in their order.
        PumpAllSdlEvents();
        const std::size_t found = layer.queue.FindInRange(firstMessage, lastMessage);
        if (found < layer.queue.Size()) {
            *message = layer.queue.At(found);
            if (remove) {
                layer.queue.RemoveAt(found);
            }
            return TRUE;
        }
        // Looked at only after the queue, so real messages in the range come before the quit.
        if (layer.quitPosted && WM_QUIT >= firstMessage && WM_QUIT <= lastMessage) {
            *message = { nullptr, WM_QUIT, static_cast<WPARAM>(layer.quitCode), 0 };
            if (remove) {
                layer.quitPosted = false;
            }
            return TRUE;
        }
        return FALSE;
    }
    // SDL is asked only once the queue has run dry, so earlier messages are read first and the
    // state does not advance past them.
    if (layer.queue.Empty()) {
        PumpSdlEvents();
    }
    if (!layer.queue.Empty()) {
        *message = layer.queue.Front();
        if (remove) {
            layer.queue.PopFront();
        }
        return TRUE;
    }
    // The quit comes when no message is left, so what was queued before it is still handled.
    // Removing it clears the flag, so it is delivered once.
    if (layer.quitPosted) {
        *message = { nullptr, WM_QUIT, static_cast<WPARAM>(layer.quitCode), 0 };
        if (remove) {
            layer.quitPosted = false;
        }
        return TRUE;
    }
    return FALSE;
}

// Adds the WM_CHAR for keys that SDL sends no text for: Backspace, Tab, Enter and Esc. Any
// key-down returns TRUE, whether or not a character was made.
BOOL TranslateMessage(const MSG* const message)
{
    if (message == nullptr || message->message != WM_KEYDOWN) {
        return FALSE;
    }
    const bool control = (message->lParam & KF_CONTROL_FLAG) != 0;
    const int character = Win32CharacterFromVirtualKey(static_cast<int>(message->wParam), control);
    if (character != 0) {
        // Put at the front so that the character is the next message read, ahead of those already
        // waiting. Ctrl+Enter gives 10 here and plain Enter 13.
        Messages().queue.PushFront({ message->hwnd, WM_CHAR, static_cast<WPARAM>(character), message->lParam });
    }
    return TRUE;
}

// Hands the message over directly and returns the window's answer; the queue is not touched.
LRESULT DispatchMessageA(const MSG* const message)
{
    if (message == nullptr) {
        return 0;
    }
    return Win32SendMessage(message->hwnd, message->message, message->wParam, message->lParam);
}

// Only notes the request; PeekMessageA builds the message from it later. A second call before then
// replaces the exit code.
void PostQuitMessage(const int exitCode)
{
    MessageLayer& layer = Messages();
    layer.quitPosted = true;
    layer.quitCode = exitCode;
}

// Reading has a side effect: it uses up the remembered press. A key tapped and released between
// two reads gives 1 the first time and 0 the next.
SHORT GetAsyncKeyState(const int virtualKey)
{
    if (virtualKey <= 0 || virtualKey >= kKeyCount) {
        return 0;
    }
    KeyState& keys = Messages().keys;
    SHORT state = keys.down[virtualKey] ? kKeyDownBit : 0;
    // A button's press is read by every reader of the pass: it reads down until the pump after the
    // first read; a key's press goes to its first reader only.
    if (keys.pressed[virtualKey] && virtualKey != VK_LBUTTON && virtualKey != VK_RBUTTON) {
        state = static_cast<SHORT>(state | kPressedBit);
    }
    // For a button this also allows a delayed release, which the next unfiltered pump then carries
    // out.
    keys.pressed[virtualKey] = false;
    return state;
}

BOOL GetCursorPos(POINT* const point)
{
    if (point == nullptr) {
        return FALSE;
    }
    const Cursor& cursor = Messages().cursor;
    // Outside the window no motion events keep the stored position current, so the desktop is
    // asked. While a button is held, the last position from the events is used instead.
    if (!cursor.inside && !AnyButtonDown()) {
        int x = 0;
        int y = 0;
        SDL_GetGlobalMouseState(&x, &y);
        point->x = x;
        point->y = y;
        return TRUE;
    }
    *point = ToScreen(cursor.window, cursor.x, cursor.y);
    return TRUE;
}

// Gives the screen points where a button last went down and came up. While the button is still
// held, `up` is the current cursor position, because the press cleared the old point.
BOOL Win32GetButtonPoints(const int virtualKey, POINT* const down, POINT* const up)
{
    if ((virtualKey != VK_LBUTTON && virtualKey != VK_RBUTTON) || down == nullptr || up == nullptr) {
        return FALSE;
    }
    const KeyState& keys = Messages().keys;
    const auto button = static_cast<std::size_t>(virtualKey - VK_LBUTTON);
    for (const auto& [point, out] : {std::pair {keys.downAt[button], down}, std::pair {keys.upAt[button], up}}) {
        if (point.seen) {
            *out = ToScreen(point.window, point.x, point.y);
        } else {
            // No such point is recorded, so the pointer's present place serves instead.
            GetCursorPos(out);
        }
    }
    return TRUE;
}
