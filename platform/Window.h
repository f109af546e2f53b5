#pragma once

#include "compat/win32/Win32Window.h"
#include "platform/Types.h"

#include <string>

// What the message loop drives: one frame per pass until `quit` is set.
class IFrameListener {
public:
    virtual void OnFrame() = 0;

    u8 quit = 0;

protected:
    ~IFrameListener() = default;
};

// A window class and its one window. Messages of every window reach the current window: the most
// recently constructed one, from its creation message on.
class Window {
public:
    Window();
    virtual ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Nonzero on success.
    ATOM Register() const;
    // Frees the class name once the window is destroyed, so that a later start registers it again.
    bool Unregister() const;
    bool Create(i32 x, i32 y, i32 width, i32 height);
    // Destroys the window; the object stays and may create another.
    void Destroy();
    HWND GetHandle() const { return hwnd; }

    virtual LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT StaticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::string className;
    std::string title;
    u32 classStyle = CS_HREDRAW | CS_VREDRAW;
    u32 windowStyle = WS_OVERLAPPEDWINDOW;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    LPCSTR menu = nullptr;
    HWND parent = nullptr;

private:
    HWND hwnd = nullptr;

    static Window* current;
    static bool created;
};

// The main window: records the close request and the activation for the main loop.
class AppWindow : public Window {
public:
    LRESULT WndProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Each pass drains the waiting messages, then runs one frame; 1 ms of sleep while inactive.
    // A quit message ends the loop at once and is posted again.
    void PumpMessages(IFrameListener* listener);

    u8 closeRequested = 0;
    u8 active = 0;
};

// True when a request to close the program's window (its close button, SIGINT, SIGTERM, a hang-up)
// waits among the thread's messages; they all stay for the message loop. Long work on the main
// thread asks it now and then, and stops on a yes.
bool CloseRequestWaiting();
