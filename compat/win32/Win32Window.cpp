/*
 * Provides a set of Win32 window calls on top of SDL. A class registered by name supplies the
 * procedure and cursor for windows made from it, and a handle points to a record that pairs an SDL
 * window with that procedure. Messages sent from here go straight to the procedure, which may
 * destroy the window, so handles are checked again before later use. Shared state sits in one
 * WindowLayer, including the hold on SDL video, which is taken on demand and given back with the
 * last window. Mouse positions pass through the drawable's letterbox into the 800 x 600 picture.
 */
#include "compat/win32/Win32Window.h"

#include "compat/win32/Win32KeysSdl.h"
#include "compat/win32/Win32WindowInternal.h"
#include "compat/win32/Win32WindowSdl.h"

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Handles of the resources the program uses: small numbers of our own, never dereferenced.
constexpr std::uintptr_t kProgramModule = 0x400000;
constexpr std::uintptr_t kArrowCursor = 0x10000;
// The bases lie 0x10000 apart and resource ids stay below that, so the ranges cannot overlap:
// cursor id 5 becomes 0x20005, icon id 5 becomes 0x30005.
constexpr std::uintptr_t kProgramCursorBase = 0x20000;
constexpr std::uintptr_t kProgramIconBase = 0x30000;
constexpr std::uintptr_t kStockObjectBase = 0x40000;
constexpr std::uintptr_t kResourceIdLimit = 0x10000;

struct WindowClass {
    std::string name;
    WNDPROC procedure;
    HCURSOR cursor;
};

struct WindowLayer {
    std::vector<WindowClass> classes;
    // Oldest first. A handle is the address of its record, so the records are held by pointer and
    // stay put when the vector grows.
    std::vector<std::unique_ptr<HWND__>> windows;
    // A flag, not a count: however often video is asked for, one SDL_QuitSubSystem balances it.
    bool videoHeld = false;
    std::string failure;
};

WindowLayer& Layer()
{
    static WindowLayer layer;
    return layer;
}

bool SameName(const std::string_view left, const std::string_view right)
{
    // The four-iterator form also compares lengths, so a prefix does not match. The casts keep
    // bytes above 127 from reaching SDL_tolower as negative values.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const char a, const char b) {
        return SDL_tolower(static_cast<unsigned char>(a)) == SDL_tolower(static_cast<unsigned char>(b));
    });
}

bool SameClassName(const std::string& left, const char* right)
{
    return SameName(left, right);
}

// The result points into the class vector, so it must not be used after a class has been
// registered or unregistered.
const WindowClass* FindClass(const char* name)
{
    if (name == nullptr) {
        return nullptr;
    }
    for (const WindowClass& windowClass : Layer().classes) {
        if (SameClassName(windowClass.name, name)) {
            return &windowClass;
        }
    }
    return nullptr;
}

// SDL_VIDEODRIVER (a comma-separated list) names the driver.
bool DriverAskedFor(const char* const driver)
{
    const char* const asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string_view rest(asked != nullptr ? asked : "");
    while (!rest.empty()) {
        // For "x11,dummy" the first pass compares "x11" and leaves "dummy"; the second finds no
        // comma, compares the whole remainder and empties it, which ends the loop.
        const std::size_t comma = rest.find(',');
        if (SameName(rest.substr(0, comma), driver)) {
            return true;
        }
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    return false;
}

// Drivers without a display: SDL falls back to them when no display answers, which leaves a
// program running that nobody can see.
bool IsHeadlessDriver(const char* const driver)
{
    return driver != nullptr && (SameName(driver, "offscreen") || SameName(driver, "dummy"));
}

bool AcquireVideo()
{
    WindowLayer& layer = Layer();
    if (layer.videoHeld) {
        return true;
    }
    // Otherwise SDL would post a quit event of its own when the last window is closed.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Motion keeps coming, also outside the window, while a button is held.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        layer.failure = SDL_GetError();
        return false;
    }
    const char* const driver = SDL_GetCurrentVideoDriver();
    if (IsHeadlessDriver(driver) && !DriverAskedFor(driver)) {
        // videoHeld is not set yet, so ReleaseVideo would do nothing here; the successful init has
        // to be undone directly.
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        layer.failure = "no display can be reached (DISPLAY or WAYLAND_DISPLAY names none that answers)";
        return false;
    }
    Win32HandleHangUp();
    layer.videoHeld = true;
    return true;
}

void ReleaseVideo()
{
    WindowLayer& layer = Layer();
    if (layer.videoHeld) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        layer.videoHeld = false;
    }
}

// Goes by the number LoadCursorA made: the arrow shows the system pointer, a program cursor hides
// it, and a null or other value leaves it as it is.
void ApplyClassCursor(const HCURSOR cursor)
{
    const auto value = reinterpret_cast<std::uintptr_t>(cursor);
    if (value == kArrowCursor) {
        SDL_ShowCursor(SDL_ENABLE);
    } else if (value >= kProgramCursorBase && value < kProgramCursorBase + kResourceIdLimit) {
        SDL_ShowCursor(SDL_DISABLE);
    }
}

// Real string pointers lie above the 16-bit range that MAKEINTRESOURCEA produces. Null counts as
// id 0.
bool IsResourceId(const LPCSTR name)
{
    return reinterpret_cast<std::uintptr_t>(name) < kResourceIdLimit;
}

// Rounds down where plain division rounds towards zero; the denominator must be positive. For -800
// / 1440 the quotient is 0 with a remainder, so the result is -1.
int FloorDivide(const int numerator, const int denominator)
{
    const int quotient = numerator / denominator;
    return (numerator % denominator != 0 && numerator < 0) ? quotient - 1 : quotient;
}

// Rounding down keeps a point just left of or above the box out of logical pixel 0: with a box
// from 240, 1440 wide, position 239 gives -1 and 240 gives 0.
int MapToLogical(const int position, const int boxStart, const int boxSize, const int logicalSize)
{
    return FloorDivide((position - boxStart) * logicalSize, boxSize);
}

} // namespace

// Compares addresses without reading through the handle, so one whose window is already gone can
// be passed in.
bool Win32IsWindow(const HWND window)
{
    if (window == nullptr) {
        return false;
    }
    const auto& windows = Layer().windows;
    return std::any_of(windows.begin(), windows.end(), [window](const auto& record) { return record.get() == window; });
}

HWND Win32FindWindow(const Uint32 sdlWindowId)
{
    for (const auto& record : Layer().windows) {
        if (record->sdlWindowId == sdlWindowId) {
            return record.get();
        }
    }
    return nullptr;
}

HWND Win32MainWindow()
{
    const auto& windows = Layer().windows;
    // Windows are appended when made and removal keeps their order, so the front one is the
    // oldest.
    return windows.empty() ? nullptr : windows.front().get();
}

// The procedure runs before this returns and may destroy the window; a caller must check the
// handle again before using it.
LRESULT Win32SendMessage(const HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    if (!Win32IsWindow(window)) {
        return 0;
    }
    if (window->procedure == nullptr) {
        return DefWindowProcA(window, message, wParam, lParam);
    }
    return window->procedure(window, message, wParam, lParam);
}

// Compares the shapes by cross-multiplying, then fills the tighter side. For 1920 x 1080, 1152000
// exceeds 864000, so the height is filled: width 1440, x 240. For 1000 x 1000 the width is filled:
// height 750, y 125. An area without size gives the plain 800 x 600 box.
Win32Letterbox Win32ComputeLetterbox(const int areaWidth, const int areaHeight)
{
    if (areaWidth <= 0 || areaHeight <= 0) {
        return { 0, 0, kWin32LogicalWidth, kWin32LogicalHeight };
    }
    if (areaWidth * kWin32LogicalHeight <= areaHeight * kWin32LogicalWidth) {
        const int height = areaWidth * kWin32LogicalHeight / kWin32LogicalWidth;
        return { 0, (areaHeight - height) / 2, areaWidth, height };
    }
    const int width = areaHeight * kWin32LogicalWidth / kWin32LogicalHeight;
    return { (areaWidth - width) / 2, 0, width, areaHeight };
}

SDL_Window* Win32GetSdlWindow(const HWND window)
{
    return Win32IsWindow(window) ? window->sdlWindow : nullptr;
}

SDL_Window* Win32RebuildSdlWindow(const HWND window)
{
    if (!Win32IsWindow(window)) {
        return nullptr;
    }
    SDL_Window* const old = window->sdlWindow;
    // Only these flags carry over; state that SDL reports in the same word, such as focus, is left
    // out of the creation flags.
    constexpr Uint32 kKeptFlags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_SHOWN | SDL_WINDOW_BORDERLESS
        | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    SDL_GetWindowPosition(old, &x, &y);
    SDL_GetWindowSize(old, &width, &height);
    SDL_Window* const rebuilt
        = SDL_CreateWindow(SDL_GetWindowTitle(old), x, y, width, height, SDL_GetWindowFlags(old) & kKeptFlags);
    if (rebuilt == nullptr) {
        return nullptr;
    }
    window->sdlWindow = rebuilt;
    // The new SDL window has its own id, and Win32FindWindow matches events by it, so it must
    // change together with the pointer.
    window->sdlWindowId = SDL_GetWindowID(rebuilt);
    // The old window goes only after the new one exists, so a failed creation leaves the handle
    // usable.
    SDL_DestroyWindow(old);
    return rebuilt;
}

HINSTANCE GetModuleHandleA(const LPCSTR moduleName)
{
    return moduleName == nullptr ? reinterpret_cast<HINSTANCE>(kProgramModule) : nullptr;
}

HCURSOR LoadCursorA(const HINSTANCE instance, const LPCSTR name)
{
    if (!IsResourceId(name)) {
        return nullptr;
    }
    if (instance == nullptr) {
        return name == IDC_ARROW ? reinterpret_cast<HCURSOR>(kArrowCursor) : nullptr;
    }
    return reinterpret_cast<HCURSOR>(kProgramCursorBase + reinterpret_cast<std::uintptr_t>(name));
}

HICON LoadIconA(const HINSTANCE instance, const LPCSTR name)
{
    if (instance == nullptr || !IsResourceId(name)) {
        return nullptr;
    }
    return reinterpret_cast<HICON>(kProgramIconBase + reinterpret_cast<std::uintptr_t>(name));
}

HGDIOBJ GetStockObject(const int object)
{
    return reinterpret_cast<HGDIOBJ>(kStockObjectBase + static_cast<std::uintptr_t>(object));
}

ATOM RegisterClassA(const WNDCLASSA* const windowClass)
{
    if (windowClass == nullptr || windowClass->lpszClassName == nullptr || windowClass->lpfnWndProc == nullptr
        || FindClass(windowClass->lpszClassName) != nullptr) {
        return 0;
    }
    auto& classes = Layer().classes;
    classes.push_back({ windowClass->lpszClassName, windowClass->lpfnWndProc, windowClass->hCursor });
    // The count after the addition, so the first class gets 1. Windows find their class by name,
    // not by this number.
    return static_cast<ATOM>(classes.size());
}

BOOL UnregisterClassA(const LPCSTR className, HINSTANCE)
{
    WindowLayer& layer = Layer();
    const WindowClass* const windowClass = FindClass(className);
    if (windowClass == nullptr) {
        return FALSE;
    }
    const bool inUse = std::any_of(layer.windows.begin(), layer.windows.end(),
        [className](const auto& record) { return SameClassName(record->className, className); });
    if (inUse) {
        return FALSE;
    }
    std::erase_if(layer.classes, [windowClass](const WindowClass& entry) { return &entry == windowClass; });
    return TRUE;
}

HWND CreateWindowExA(DWORD, const LPCSTR className, const LPCSTR windowName, const DWORD style, const int x,
    const int y, const int width, const int height, HWND, HMENU, HINSTANCE, void*)
{
    const WindowClass* const windowClass = FindClass(className);
    if (windowClass == nullptr) {
        Layer().failure = "the window class is not registered";
        return nullptr;
    }
    if (!AcquireVideo()) {
        return nullptr;
    }
    WindowLayer& layer = Layer();
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if ((style & WS_POPUP) != 0) {
        flags |= SDL_WINDOW_BORDERLESS;
    }
    if ((style & WS_THICKFRAME) != 0) {
        flags |= SDL_WINDOW_RESIZABLE;
    }
    const std::string title = Win32AnsiToUtf8(windowName != nullptr ? windowName : "");
    // The pixel format of the Direct3D layer's frames, so they can be drawn into the window itself.
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // SDL reads the GL attributes while it creates an OpenGL window, so they have to be set before
    // this call.
    SDL_Window* const sdlWindow = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (sdlWindow == nullptr) {
        layer.failure = SDL_GetError();
        // Video may have been taken just for this window; with others open it must stay.
        if (layer.windows.empty()) {
            ReleaseVideo();
        }
        return nullptr;
    }
    auto record = std::make_unique<HWND__>();
    record->sdlWindow = sdlWindow;
    record->sdlWindowId = SDL_GetWindowID(sdlWindow);
    record->procedure = windowClass->procedure;
    record->className = windowClass->name;
    const HWND window = record.get();
    // The record is listed before WM_CREATE is sent, because Win32SendMessage ignores handles that
    // are not in the list.
    layer.windows.push_back(std::move(record));
    ApplyClassCursor(windowClass->cursor);

    Win32SendMessage(window, WM_CREATE, 0, 0);
    // The procedure may have destroyed the window during WM_CREATE; its record is then freed and
    // the handle must not be given out.
    if (!Win32IsWindow(window)) {
        return nullptr;
    }
    SDL_StartTextInput();
    SDL_DisableScreenSaver();
    return window;
}

// The pointer is good until the next failure text is stored. Success does not clear the text, and
// GetSystemMetrics can set it too when video cannot be acquired.
const char* Win32WindowFailure()
{
    return Layer().failure.c_str();
}

BOOL ShowWindow(const HWND window, int)
{
    if (!Win32IsWindow(window)) {
        return FALSE;
    }
    // Read before the change and kept in a local: the result tells the earlier state, and the
    // procedure may destroy the window during WM_ACTIVATE.
    const bool wasVisible = window->visible;
    SDL_ShowWindow(window->sdlWindow);
    SDL_RaiseWindow(window->sdlWindow);
    window->visible = true;
    window->inactive = false;
    Win32SendMessage(window, WM_ACTIVATE, WA_ACTIVE, 0);
    return wasVisible ? TRUE : FALSE;
}

BOOL UpdateWindow(const HWND window)
{
    return Win32IsWindow(window) ? TRUE : FALSE;
}

BOOL DestroyWindow(const HWND window)
{
    if (!Win32IsWindow(window)) {
        return FALSE;
    }
    Win32SendMessage(window, WM_DESTROY, 0, 0);
    // If the window went away while WM_DESTROY was handled, its record is freed and the steps
    // below must not touch it.
    if (!Win32IsWindow(window)) {
        return TRUE;
    }
    SDL_DestroyWindow(window->sdlWindow);
    Win32ForgetWindow(window);
    auto& windows = Layer().windows;
    std::erase_if(windows, [window](const auto& record) { return record.get() == window; });
    // Input and text input are shut down first, while the video subsystem is still held.
    if (windows.empty()) {
        Win32ResetInput();
        SDL_StopTextInput();
        ReleaseVideo();
    }
    return TRUE;
}

BOOL SetWindowTextA(const HWND window, const LPCSTR text)
{
    if (!Win32IsWindow(window)) {
        return FALSE;
    }
    SDL_SetWindowTitle(window->sdlWindow, Win32AnsiToUtf8(text != nullptr ? text : "").c_str());
    return TRUE;
}

// The returned procedure lets a subclass pass messages on through CallWindowProcA. After a value
// of 0, Win32SendMessage falls back to DefWindowProcA.
LONG_PTR SetWindowLongPtrA(const HWND window, const int index, const LONG_PTR value)
{
    if (!Win32IsWindow(window) || index != GWLP_WNDPROC) {
        return 0;
    }
    const WNDPROC previous = window->procedure;
    window->procedure = reinterpret_cast<WNDPROC>(value);
    return reinterpret_cast<LONG_PTR>(previous);
}

LRESULT CallWindowProcA(
    const WNDPROC procedure, const HWND window, const UINT message, const WPARAM wParam, const LPARAM lParam)
{
    return procedure != nullptr ? procedure(window, message, wParam, lParam) : 0;
}

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM)
{
    return 0;
}

Win32DisplaySize Win32GetDisplaySize(SDL_Window* const window)
{
    Win32DisplaySize size {};
    SDL_GetWindowSize(window, &size.windowWidth, &size.windowHeight);
    SDL_GL_GetDrawableSize(window, &size.drawableWidth, &size.drawableHeight);
    return size;
}

// Scales to drawable pixels, then maps through the letterbox. With a 1920 x 1080 window and a 3840
// x 2160 drawable, x 960 becomes pixel 1920; the box starts at 480 and is 2880 wide, so the
// logical x is 400. If a size is missing, the position is used unscaled.
POINT Win32MapToLogical(const Win32DisplaySize& size, const int windowX, const int windowY, const bool clamp)
{
    const bool scaled = size.windowWidth > 0 && size.windowHeight > 0 && size.drawableWidth > 0
        && size.drawableHeight > 0;
    // Window units to drawable pixels, where the picture's letterbox lies.
    const long long pixelX
        = scaled ? static_cast<long long>(windowX) * size.drawableWidth / size.windowWidth : windowX;
    const long long pixelY
        = scaled ? static_cast<long long>(windowY) * size.drawableHeight / size.windowHeight : windowY;
    const Win32Letterbox box = Win32ComputeLetterbox(size.drawableWidth, size.drawableHeight);
    int x = MapToLogical(static_cast<int>(pixelX), box.x, box.width, kWin32LogicalWidth);
    int y = MapToLogical(static_cast<int>(pixelY), box.y, box.height, kWin32LogicalHeight);
    if (clamp) {
        x = std::clamp(x, 0, kWin32LogicalWidth - 1);
        y = std::clamp(y, 0, kWin32LogicalHeight - 1);
    }
    return {x, y};
}

BOOL ScreenToClient(const HWND window, POINT* const point)
{
    if (!Win32IsWindow(window) || point == nullptr) {
        return FALSE;
    }
    int windowX = 0;
    int windowY = 0;
    SDL_GetWindowPosition(window->sdlWindow, &windowX, &windowY);
    // SDL's desktop full-screen flag includes this bit, so both full-screen modes clamp. In a
    // window, a point outside the picture keeps a value outside 800 x 600.
    const bool fullScreen = (SDL_GetWindowFlags(window->sdlWindow) & SDL_WINDOW_FULLSCREEN) != 0;
    *point = Win32MapToLogical(
        Win32GetDisplaySize(window->sdlWindow), point->x - windowX, point->y - windowY, fullScreen);
    return TRUE;
}

int GetSystemMetrics(const int index)
{
    if (index != SM_CXSCREEN && index != SM_CYSCREEN) {
        return 0;
    }
    SDL_DisplayMode mode {};
    // Lets the size be asked for before any window exists. Video then stays held for the windows
    // that follow.
    if (!AcquireVideo() || SDL_GetDesktopDisplayMode(0, &mode) != 0) {
        return 0;
    }
    return index == SM_CXSCREEN ? mode.w : mode.h;
}
