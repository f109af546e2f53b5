/*
 * Builds SDL events by value for tests to pass on; nothing here touches SDL's event queue. Each
 * builder sets the type, the fields that belong to it and, except for Quit, the ID of the given
 * window, so a receiver that picks events by window ID can match them. The window must therefore
 * exist when a builder is called.
 */
#pragma once

// Synthetic SDL events for the window layer's tests, addressed to one SDL window.

#include <SDL.h>

#include <cstring>

namespace window_test {

inline SDL_Event Key(const Uint32 type, SDL_Window* const window, const SDL_Scancode scancode,
    const Uint16 modifiers = KMOD_NONE, const Uint8 repeat = 0)
{
    SDL_Event event {};
    event.type = type;
    event.key.windowID = SDL_GetWindowID(window);
    // The state follows from the type: SDL_KEYDOWN gives pressed and any other type gives
    // released, so the two cannot disagree.
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = scancode;
    event.key.keysym.mod = modifiers;
    return event;
}

inline SDL_Event Text(SDL_Window* const window, const char* const utf8)
{
    SDL_Event event {};
    event.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(window);
    // Copies at most one byte less than the field holds: 31 bytes for SDL2's 32-byte text field.
    std::strncpy(event.text.text, utf8, sizeof event.text.text - 1);
    return event;
}

inline SDL_Event WindowChange(SDL_Window* const window, const SDL_WindowEventID change)
{
    SDL_Event event {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(window);
    event.window.event = change;
    return event;
}

inline SDL_Event Button(
    const Uint32 type, SDL_Window* const window, const Uint8 button, const int x = 0, const int y = 0)
{
    SDL_Event event {};
    event.type = type;
    event.button.windowID = SDL_GetWindowID(window);
    event.button.button = button;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.x = x;
    event.button.y = y;
    return event;
}

inline SDL_Event Motion(SDL_Window* const window, const int x, const int y)
{
    SDL_Event event {};
    event.type = SDL_MOUSEMOTION;
    event.motion.windowID = SDL_GetWindowID(window);
    event.motion.x = x;
    event.motion.y = y;
    return event;
}

inline SDL_Event Quit()
{
    SDL_Event event {};
    event.type = SDL_QUIT;
    return event;
}

} // namespace window_test
