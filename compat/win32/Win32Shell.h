#pragma once

// Opening a document with the desktop's program for it: the one shell call the engine makes.

#include "compat/win32/Win32Types.h"
#include "compat/win32/Win32Window.h"

#include <cstdint>

// Results of ShellExecuteA at or below 32 are errors.
inline constexpr std::intptr_t SE_ERR_FNF = 2;
inline constexpr std::intptr_t SE_ERR_NOASSOC = 31;
inline constexpr std::intptr_t kShellExecuteStarted = 42;

// The verb "open" (or null) on a file in Windows form: the opener ("xdg-open") is started without
// a shell, with the file's absolute disk path as its only argument, and reaped when it ends.
// Answers kShellExecuteStarted once the opener runs; SE_ERR_FNF when the file does not exist (or
// is a folder); SE_ERR_NOASSOC for another verb, for parameters, or when no opener could be
// started. Window, folder and show mode are not used.
HINSTANCE ShellExecuteA(HWND window, const char* verb, const char* file, const char* parameters,
                        const char* folder, int show);

// The result of ShellExecuteA as a number.
inline std::intptr_t ShellExecuteResult(const HINSTANCE result)
{
    return reinterpret_cast<std::intptr_t>(result);
}

// Tests: the program started in place of "xdg-open" (sought on PATH unless it has a slash);
// null restores "xdg-open".
void SetShellOpenerForTesting(const char* program);
