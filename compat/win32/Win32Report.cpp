#include "compat/win32/Win32Report.h"

#include "compat/win32/Win32BoxLayout.h"
#include "compat/win32/Win32KeysSdl.h"
#include "compat/win32/Win32Stderr.h"
#include "compat/win32/Win32WindowInternal.h"
#include "compat/win32/Win32WindowSdl.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <string>
#include <sys/syscall.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <utility>

namespace {

Win32ModalBoxPresenter& Presenter()
{
    static Win32ModalBoxPresenter presenter;
    return presenter;
}

Uint32 SdlBoxFlags(const Win32BoxKind kind)
{
    switch (kind) {
    case Win32BoxKind::Error: return SDL_MESSAGEBOX_ERROR;
    case Win32BoxKind::Warning: return SDL_MESSAGEBOX_WARNING;
    case Win32BoxKind::Information: return SDL_MESSAGEBOX_INFORMATION;
    }
    return SDL_MESSAGEBOX_INFORMATION;
}

Win32DeskRect DeskRectOf(const SDL_Rect& rect)
{
    return {rect.x, rect.y, rect.w, rect.h};
}

// The displays and the owner window as they are now, read on the thread that runs the window. Before
// the video is up the box is laid out for a display of the game's own size.
Win32BoxDesk DeskOf(SDL_Window* const owner)
{
    Win32BoxDesk desk {{0, 0, kWin32LogicalWidth, kWin32LogicalHeight}, std::nullopt, {}};
    SDL_Rect bounds {};
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0 && SDL_GetDisplayBounds(0, &bounds) == 0) {
        desk.firstDisplay = DeskRectOf(bounds);
    }
    desk.ownerDisplay = desk.firstDisplay;
    const Uint32 flags = owner != nullptr ? SDL_GetWindowFlags(owner) : 0;
    if ((flags & SDL_WINDOW_SHOWN) == 0 || (flags & SDL_WINDOW_MINIMIZED) != 0) {
        return desk;
    }
    Win32DeskRect window {};
    SDL_GetWindowPosition(owner, &window.x, &window.y);
    SDL_GetWindowSize(owner, &window.width, &window.height);
    desk.owner = window;
    const int display = SDL_GetWindowDisplayIndex(owner);
    if (display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0) {
        desk.ownerDisplay = DeskRectOf(bounds);
    }
    return desk;
}

void ShowSdlBox(const Win32ModalBox& box, const Win32BoxDesk& desk, SDL_Window* const owner)
{
    const Win32BoxLayout layout = Win32LayOutBox(box.text, desk);
    const SDL_MessageBoxButtonData button {
        SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, box.button.c_str()
    };
    const SDL_MessageBoxData data {
        SdlBoxFlags(box.kind), layout.overOwner ? owner : nullptr, box.title.c_str(), layout.text.c_str(), 1, &button,
        nullptr
    };
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        SayOnStderr("caldrevin: %s\n", box.title.c_str());
        SayLinesOnStderr(box.text);
    }
}

constexpr Uint32 kCloseWatchMilliseconds = 10;

void Show(const Win32ModalBox& box, const Win32BoxDesk& desk, SDL_Window* const owner)
{
    const Win32ModalBoxPresenter& presenter = Presenter();
    if (presenter) {
        presenter(box);
    } else {
        ShowSdlBox(box, desk, owner);
    }
}

// The processes the thread started (the SDL box runs in one) are ended: the box goes away.
void EndProcessesStartedBy(const pid_t thread)
{
    const std::string list = "/proc/self/task/" + std::to_string(thread) + "/children";
    const int descriptor = ::open(list.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return;
    }
    char text[256] = {};
    const ssize_t length = ::read(descriptor, text, sizeof text - 1);
    ::close(descriptor);
    const char* cursor = text;
    const char* const end = text + (length > 0 ? length : 0);
    while (cursor < end) {
        char* after = nullptr;
        const long child = std::strtol(cursor, &after, 10);
        if (after == cursor) {
            break;
        }
        if (child > 0) {
            ::kill(static_cast<pid_t>(child), SIGKILL);
        }
        cursor = after;
    }
}

// The box is shown on a thread of its own while this one watches for a close request (the close
// button, SIGINT, SIGTERM, SIGHUP): one ends the box, and the request stays queued for the program.
void Present(Win32ModalBox box)
{
    std::atomic<bool> closing {false};
    std::atomic<bool> shown {false};
    std::atomic<pid_t> shower {0};
    box.closing = &closing;
    SDL_Window* const owner = Win32GetSdlWindow(box.owner);
    const Win32BoxDesk desk = DeskOf(owner);
    std::thread worker;
    try {
        worker = std::thread([&box, &desk, owner, &shown, &shower] {
            shower = static_cast<pid_t>(::syscall(SYS_gettid));
            Show(box, desk, owner);
            // SDL keeps per-thread data (its error text) that only this call frees.
            SDL_TLSCleanup();
            shown = true;
        });
    } catch (const std::system_error&) {
        Show(box, desk, owner);
        return;
    }
    while (!shown) {
        if (closing || Win32PollCloseRequest()) {
            closing = true;
            EndProcessesStartedBy(shower);
        }
        SDL_Delay(kCloseWatchMilliseconds);
    }
    worker.join();
}

std::string Utf8(const char* const ansi)
{
    return Win32AnsiToUtf8(ansi != nullptr ? ansi : "");
}

Win32BoxKind KindOf(const UINT type)
{
    constexpr UINT kIconMask = 0x00F0;
    switch (type & kIconMask) {
    case MB_ICONERROR: return Win32BoxKind::Error;
    case MB_ICONWARNING: return Win32BoxKind::Warning;
    default: return Win32BoxKind::Information;
    }
}

} // namespace

Win32ModalBoxPresenter Win32SetModalBoxPresenter(Win32ModalBoxPresenter presenter)
{
    return std::exchange(Presenter(), std::move(presenter));
}

int MessageBoxA(const HWND owner, const LPCSTR text, const LPCSTR caption, const UINT type)
{
    // A box without an owner still goes over the main window, so full screen cannot hide it.
    Present({ KindOf(type), Utf8(caption), Utf8(text), "OK", owner != nullptr ? owner : Win32MainWindow(), nullptr });
    return IDOK;
}

void Win32ShowExceptionReport(const char* const method, const char* const location, const char* const message)
{
    const std::string text = "Software Exception\nMethod: " + Utf8(method) + "\nLocate: " + Utf8(location)
        + "\nMessage: " + Utf8(message);
    Present({ Win32BoxKind::Warning, "Exception", text, "Finish", Win32MainWindow(), nullptr });
}
