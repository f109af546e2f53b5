#include "compat/win32/Win32Focus.h"

#include <SDL_syswm.h>

namespace {

#if defined(SDL_VIDEO_DRIVER_X11)

using GetInputFocusFunction = int (*)(Display*, Window*, int*);

// From the Xlib that SDL's X11 driver has loaded already.
GetInputFocusFunction XGetInputFocusOfSdl()
{
    static const GetInputFocusFunction function = [] {
        void* const library = SDL_LoadObject("libX11.so.6");
        return library != nullptr
            ? reinterpret_cast<GetInputFocusFunction>(SDL_LoadFunction(library, "XGetInputFocus"))
            : nullptr;
    }();
    return function;
}

// Without a window manager the keyboard goes to no window (None), to the one under the pointer
// (PointerRoot, or the root window), or to the window last given it; a window manager keeps it on
// a window of its own or of a client.
bool SystemKeyboardFocusIsFree(SDL_Window* const window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
        return false;
    }
    const GetInputFocusFunction getInputFocus = XGetInputFocusOfSdl();
    if (getInputFocus == nullptr) {
        return false;
    }
    Display* const display = info.info.x11.display;
    Window focus = 0;
    int revertTo = 0;
    getInputFocus(display, &focus, &revertTo);
    return focus == None || focus == PointerRoot || focus == DefaultRootWindow(display) ||
        focus == info.info.x11.window;
}

#else

bool SystemKeyboardFocusIsFree(SDL_Window* /*window*/)
{
    return false;
}

#endif

bool (*g_probe)(SDL_Window*) = SystemKeyboardFocusIsFree;

}  // namespace

bool Win32KeyboardFocusIsFree(SDL_Window* const window)
{
    return window != nullptr && g_probe(window);
}

void Win32SetKeyboardFocusProbeForTesting(bool (*const probe)(SDL_Window* window))
{
    g_probe = probe != nullptr ? probe : SystemKeyboardFocusIsFree;
}
