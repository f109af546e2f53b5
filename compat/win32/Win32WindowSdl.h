#pragma once

// The SDL side of the window layer, for the other platform layers and for tests. Not for the engine.

#include "compat/win32/Win32Window.h"

#include <SDL.h>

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

// The SDL window behind a handle (created with SDL_WINDOW_OPENGL); null for an unknown handle.
SDL_Window* Win32GetSdlWindow(HWND window);

// Replaces the SDL window behind the handle by a new one of the same title, position, size and
// flags (for instance after SDL_GL_SetAttribute changed the pixel format). The handle, its
// procedure and its waiting messages stay. Destroy GL contexts of the old window first.
// Returns the new window, or null with the old one kept.
SDL_Window* Win32RebuildSdlWindow(HWND window);

// Translates one SDL event as the message pump does: key state, cursor and queued messages.
void Win32TranslateSdlEvent(const SDL_Event& event);
