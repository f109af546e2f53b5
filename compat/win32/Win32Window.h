#pragma once

// Window class, window, message queue, subclassing, key state, cursor position and message boxes.
// Values are our own except the virtual keys (Win32Keys.h) and the WA_ codes.

#include "compat/win32/Win32Keys.h"
#include "compat/win32/Win32Types.h"

#include <cstdint>

using SHORT = std::int16_t;
using ATOM = WORD;
using LONG_PTR = std::intptr_t;
using LPCSTR = const char*;

struct HICON__;
using HICON = HICON__*;
struct HCURSOR__;
using HCURSOR = HCURSOR__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HMENU__;
using HMENU = HMENU__*;
using HGDIOBJ = void*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);

struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct POINT {
    LONG x;
    LONG y;
};

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Messages.
inline constexpr UINT WM_CREATE = 0x0001;
inline constexpr UINT WM_DESTROY = 0x0002;
inline constexpr UINT WM_ACTIVATE = 0x0003;
inline constexpr UINT WM_CLOSE = 0x0004;
inline constexpr UINT WM_QUIT = 0x0005;
inline constexpr UINT WM_KEYDOWN = 0x0006;
inline constexpr UINT WM_CHAR = 0x0007;
inline constexpr UINT WM_COMMAND = 0x0008;
inline constexpr UINT WM_SYSCOMMAND = 0x0009;

// WM_ACTIVATE low word.
inline constexpr WORD WA_INACTIVE = 0;
inline constexpr WORD WA_ACTIVE = 1;
inline constexpr WORD WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND command.
inline constexpr WPARAM SC_SCREENSAVE = 0x0001;

// WM_KEYDOWN lParam: the key was already down (auto-repeat); Ctrl was held.
inline constexpr LPARAM KF_REPEAT_FLAG = 0x0001;
inline constexpr LPARAM KF_CONTROL_FLAG = 0x0002;

// Class styles.
inline constexpr UINT CS_VREDRAW = 0x0001;
inline constexpr UINT CS_HREDRAW = 0x0002;

// Window styles.
inline constexpr DWORD WS_OVERLAPPED = 0x00000000;
inline constexpr DWORD WS_POPUP = 0x00000001;
inline constexpr DWORD WS_CAPTION = 0x00000002;
inline constexpr DWORD WS_SYSMENU = 0x00000004;
inline constexpr DWORD WS_THICKFRAME = 0x00000008;
inline constexpr DWORD WS_MINIMIZEBOX = 0x00000010;
inline constexpr DWORD WS_MAXIMIZEBOX = 0x00000020;
inline constexpr DWORD WS_CLIPSIBLINGS = 0x00000040;
inline constexpr DWORD WS_CLIPCHILDREN = 0x00000080;
inline constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// ShowWindow.
inline constexpr int SW_SHOWNORMAL = 1;

// PeekMessageA.
inline constexpr UINT PM_NOREMOVE = 0x0000;
inline constexpr UINT PM_REMOVE = 0x0001;

// SetWindowLongPtrA.
inline constexpr int GWLP_WNDPROC = 1;

// GetSystemMetrics.
inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXDLGFRAME = 2;
inline constexpr int SM_CYDLGFRAME = 3;
inline constexpr int SM_CYCAPTION = 4;

// MessageBoxA.
inline constexpr UINT MB_OK = 0x0000;
inline constexpr UINT MB_ICONERROR = 0x0010;
inline constexpr UINT MB_ICONWARNING = 0x0030;
inline constexpr int IDOK = 1;

// Stock objects and system resources.
inline constexpr int BLACK_BRUSH = 4;
inline LPCSTR MAKEINTRESOURCEA(const WORD id)
{
    return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
inline const LPCSTR IDC_ARROW = MAKEINTRESOURCEA(32512);

inline constexpr WORD LOWORD(const std::uintptr_t value)
{
    return static_cast<WORD>(value & 0xFFFF);
}

// The program's own module; there is one.
HINSTANCE GetModuleHandleA(LPCSTR moduleName);
// A cursor: the system arrow (instance null, IDC_ARROW), or a cursor resource of the program,
// which draws nothing (the game draws its own cursor).
HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
// An icon resource: recorded, never drawn (the window manager shows its own).
HICON LoadIconA(HINSTANCE instance, LPCSTR name);
HGDIOBJ GetStockObject(int object);

// Zero when the class name is taken or the class lacks a name or a procedure.
ATOM RegisterClassA(const WNDCLASSA* windowClass);
// Frees the class name for another registration. FALSE when no such class is registered or a
// window of the class is still open.
BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
// Sends WM_CREATE before it returns. The window starts hidden. WS_POPUP makes it borderless,
// WS_THICKFRAME resizable. Without a display (SDL's off-screen and dummy drivers, unless
// SDL_VIDEODRIVER names them) no window is made.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
    int width, int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
// Why the last CreateWindowExA made no window, in words.
const char* Win32WindowFailure();
// Shows and raises the window, then sends WM_ACTIVATE(WA_ACTIVE). Every command shows.
BOOL ShowWindow(HWND window, int showCommand);
BOOL UpdateWindow(HWND window);
// Sends WM_DESTROY, then removes the window and the messages waiting for it.
BOOL DestroyWindow(HWND window);
BOOL SetWindowTextA(HWND window, LPCSTR text);

// GWLP_WNDPROC only; returns the previous procedure, 0 for an unknown window or index.
LONG_PTR SetWindowLongPtrA(HWND window, int index, LONG_PTR value);
LRESULT CallWindowProcA(WNDPROC procedure, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns 0 for every message; a close request does not destroy the window.
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The window filter is not supported: every message of the thread qualifies. With a range (not
// both 0), the first waiting message within it, after every event waiting for the thread has
// become a message; without, the first message. WM_QUIT comes once nothing else waits.
BOOL PeekMessageA(MSG* message, HWND window, UINT firstMessage, UINT lastMessage, UINT removeFlag);
// WM_KEYDOWN of Backspace, Tab, Enter and Esc puts the WM_CHAR of the key at the head of the queue.
BOOL TranslateMessage(const MSG* message);
LRESULT DispatchMessageA(const MSG* message);
void PostQuitMessage(int exitCode);

// 0x8000 while the key is down; bit 0 when a keyboard key was pressed since the last query of it.
// Mouse buttons (VK_LBUTTON, VK_RBUTTON) read as they are now. Sampled when messages are pumped.
SHORT GetAsyncKeyState(int virtualKey);
// Screen coordinates of the last known mouse position.
BOOL GetCursorPos(POINT* point);
// Screen coordinates of where the mouse button (VK_LBUTTON, VK_RBUTTON) last went down and came
// up, as the button messages placed them; the position of GetCursorPos for a press not seen since
// the keys were cleared, and for the release while the button is held.
BOOL Win32GetButtonPoints(int virtualKey, POINT* down, POINT* up);
// Into the 800 x 600 logical client area; clamped to it in full screen.
BOOL ScreenToClient(HWND window, POINT* point);
// The desktop size of display 0; frames and captions are 0 (the window rectangle is its client area).
int GetSystemMetrics(int index);

// Modal; returns IDOK. A null owner means the main window. Without a display the text goes to stderr.
int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
