/*
 * Wraps a Win32 window and runs the message and frame loop. Windows calls one static procedure,
 * which forwards to the virtual WndProc of the window in the static current pointer, so one Window
 * at a time receives messages. Register must come before Create, because Create names the class it
 * registers.
 */
#include "platform/Window.h"

#include "compat/win32/Win32Time.h"

Window* Window::current = nullptr;
bool Window::created = false;

Window::Window()
    : cursor(LoadCursorA(nullptr, IDC_ARROW))
{
    current = this;
    created = false;
}

Window::~Window()
{
    // A Window constructed later may have become current, and it must keep its messages.
    if (current == this) {
        current = nullptr;
        created = false;
    }
    // Runs after current is cleared, so messages sent during destruction go to the default
    // procedure instead of this half-destroyed object.
    Destroy();
}

ATOM Window::Register() const
{
    const WNDCLASSA windowClass { classStyle, StaticWndProc, 0, 0, GetModuleHandleA(nullptr), icon, cursor,
        background, menu, className.c_str() };
    return RegisterClassA(&windowClass);
}

bool Window::Unregister() const
{
    return UnregisterClassA(className.c_str(), GetModuleHandleA(nullptr)) != FALSE;
}

bool Window::Create(const i32 x, const i32 y, const i32 width, const i32 height)
{
    hwnd = CreateWindowExA(0, className.c_str(), title.c_str(), windowStyle, x, y, width, height, parent, nullptr,
        GetModuleHandleA(nullptr), nullptr);
    return hwnd != nullptr;
}

void Window::Destroy()
{
    if (hwnd != nullptr) {
        const HWND window = hwnd;
        // Cleared first because DestroyWindow sends messages before it returns; a nested Destroy
        // then finds nothing to do.
        hwnd = nullptr;
        DestroyWindow(window);
    }
}

LRESULT Window::WndProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

LRESULT Window::StaticWndProc(const HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    if (message == WM_CREATE && current != nullptr) {
        // CreateWindowExA has not returned yet, so the handle is stored here for a WndProc that
        // needs it during creation.
        current->hwnd = window;
        created = true;
    }
    if (!created || current == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return current->WndProc(message, wParam, lParam);
}

LRESULT AppWindow::WndProc(const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        return 0;
    case WM_ACTIVATE:
        active = LOWORD(wParam) != WA_INACTIVE ? 1 : 0;
        return 1;
    case WM_CLOSE:
        // Only notes the wish; the window stays open.
        closeRequested = 1;
        return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE) {
            return 0;
        }
        break;
    default:
        break;
    }
    return DefWindowProcA(GetHandle(), message, wParam, lParam);
}

void AppWindow::PumpMessages(IFrameListener* const listener)
{
    if (listener == nullptr) {
        return;
    }
    listener->quit = 0;
    while (listener->quit == 0) {
        MSG message {};
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
            if (message.message == WM_QUIT) {
                // The peek removed the quit message, so it is posted again for an outer loop.
                PostQuitMessage(static_cast<int>(message.wParam));
                return;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        listener->OnFrame();
        if (active == 0) {
            // Frames go on while inactive, but no longer take a whole processor.
            Sleep(1);
        }
    }
}

bool CloseRequestWaiting()
{
    MSG message {};
    // The message stays queued for the pump to deliver.
    return PeekMessageA(&message, nullptr, WM_CLOSE, WM_CLOSE, PM_NOREMOVE) != FALSE;
}
