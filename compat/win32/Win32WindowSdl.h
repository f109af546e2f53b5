#pragma once

// The SDL side of the window layer, for the other platform layers and for tests. Not for the engine.

#include "compat/win32/Win32Window.h"

#include <SDL.h>

#include <cstdint>

inline constexpr int kWin32LogicalWidth = 800;
inline constexpr int kWin32LogicalHeight = 600;

// The 800 x 600 picture inside an area: the largest centred rectangle of that shape, in the
// area's units (window units for the mouse, drawable pixels for drawing).
struct Win32Letterbox {
    int x;
    int y;
    int width;
    int height;
};
Win32Letterbox Win32ComputeLetterbox(int areaWidth, int areaHeight);

// A window's size in its own units (those of mouse positions) and its drawable's in pixels; they
// differ on high-density displays and wherever the system scales the window.
struct Win32DisplaySize {
    int windowWidth;
    int windowHeight;
    int drawableWidth;
    int drawableHeight;
};
// The window's real sizes now, as the system reports them (never those asked for).
Win32DisplaySize Win32GetDisplaySize(SDL_Window* window);
// A mouse position in window units to the 800 x 600 logical area of the picture letterboxed in
// the drawable; clamped into it when asked (full screen).
POINT Win32MapToLogical(const Win32DisplaySize& size, int windowX, int windowY, bool clamp);

// The SDL window behind a handle (created with SDL_WINDOW_OPENGL); null for an unknown handle.
SDL_Window* Win32GetSdlWindow(HWND window);

// Replaces the SDL window behind the handle by a new one of the same title, position, size and
// flags (for instance after SDL_GL_SetAttribute changed the pixel format). The handle, its
// procedure and its waiting messages stay. Destroy GL contexts of the old window first.
// Returns the new window, or null with the old one kept.
SDL_Window* Win32RebuildSdlWindow(HWND window);

// How often the system has asked for a window's picture again (shown, exposed, restored, resized)
// since the program started: a picture kept on screen without drawing must be drawn after one.
std::uint64_t Win32RepaintRequests();

// Translates one SDL event as the message pump does: key state, cursor and queued messages.
void Win32TranslateSdlEvent(const SDL_Event& event);
