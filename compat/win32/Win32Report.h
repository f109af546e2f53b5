#pragma once

// Modal boxes: the message box and the exception report, shown over the main window.

#include "compat/win32/Win32Window.h"

#include <atomic>
#include <functional>
#include <string>

enum class Win32BoxKind { Information, Warning, Error };

// Texts in UTF-8, ready to show.
struct Win32ModalBox {
    Win32BoxKind kind;
    std::string title;
    std::string text;
    std::string button;
    HWND owner;
    // Becomes true when the program is asked to close while the box is up: the box then goes.
    const std::atomic<bool>* closing = nullptr;
};

// Shows the box and returns when it is closed. The default shows an SDL message box, or writes the
// title and the text to stderr when no display can show one. Tests put their own in place. It
// runs on a thread of its own, while the caller's thread watches for a close request; a presenter
// returns soon after `closing` turns true.
using Win32ModalBoxPresenter = std::function<void(const Win32ModalBox&)>;
// Returns the presenter in place before; an empty one restores the default.
Win32ModalBoxPresenter Win32SetModalBoxPresenter(Win32ModalBoxPresenter presenter);

// The exception report "Exception": "Software Exception", then the method, the location and the
// message on lines of their own, and one button "Finish" (Enter and Esc press it; closing the box
// counts as Finish). Over the main window; returns once it is gone.
void Win32ShowExceptionReport(const char* method, const char* location, const char* message);
