#pragma once

// Whether the keyboard is free for a window to take: used to tell an X server without a window
// manager, where focus is never given back, from a window manager that gave it to another window.

#include <SDL.h>

// True when no other window holds the keyboard: no window has it, it follows the pointer, or it is
// the window's own. False where the system cannot tell (no X11).
bool Win32KeyboardFocusIsFree(SDL_Window* window);

// Tests: replaces the question asked of the system; null puts the system's back.
void Win32SetKeyboardFocusProbeForTesting(bool (*probe)(SDL_Window* window));
