#pragma once

// Shared by the window, message and report files of the window layer.

#include "compat/win32/Win32Window.h"

#include <SDL.h>

#include <string>

struct HWND__ {
    SDL_Window* sdlWindow = nullptr;
    Uint32 sdlWindowId = 0;
    WNDPROC procedure = nullptr;
    std::string className;
    bool visible = false;
    // Since the focus went away (to another window, or minimised) and until it comes back.
    bool inactive = false;
};

bool Win32IsWindow(HWND window);
// The window of an SDL window id; null when it is none of ours.
HWND Win32FindWindow(Uint32 sdlWindowId);
// The oldest window still open: the program's main window.
HWND Win32MainWindow();
// Calls the window's procedure at once; 0 for an unknown window.
LRESULT Win32SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Drops the messages waiting for a window that goes away, and the cursor's link to it.
void Win32ForgetWindow(HWND window);
// Every key and button up, the cursor forgotten: no window of ours is left to sample them.
void Win32ResetInput();
// SIGHUP (the terminal closed) becomes a close request of the main window, as SDL makes of SIGINT
// and SIGTERM; a handler someone else put in place is kept.
void Win32HandleHangUp();
// While a modal box is up: takes the waiting events (input is dropped) and answers whether a close
// request of the main window came among them or from a signal.
bool Win32PollCloseRequest();
