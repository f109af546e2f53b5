/*
 * Builds the exception object, throws it as a pointer and shows its report. ThrowSoftwareException
 * goes through Create and Set, which store the texts and format the source location that Show
 * later passes on.
 */
#include "platform/Exception.h"

#include "compat/win32/Win32Report.h"

#include <cstdio>
#include <cstring>

namespace {

constexpr int kLocationComponents = 3;

// The last three components of a path, separated by '/' or '\'; the whole path when it has fewer
// separators.
const char* PathTail(const char* const path)
{
    int separators = 0;
    // Walks back from the end: "/src/app/platform/Exception.cpp" meets its third separator before
    // "app" and yields "app/platform/Exception.cpp".
    for (const char* cursor = path + std::strlen(path); cursor != path;) {
        --cursor;
        if (*cursor == '/' || *cursor == '\\') {
            ++separators;
            if (separators == kLocationComponents) {
                return cursor + 1;
            }
        }
    }
    return path;
}

} // namespace

SoftwareException* SoftwareException::Create(
    const char* const method, const char* const message, const char* const file, const i32 line)
{
    auto* const exception = new SoftwareException();
    exception->Set(method, message, file, line);
    return exception;
}

void SoftwareException::Set(const char* const method, const char* const message, const char* const file, const i32 line)
{
    this->method = method;
    this->message = message;
    // The location is formatted into the object's own buffer, so file need not outlive this call;
    // a text too long for the buffer is cut and still terminated.
    std::snprintf(location, sizeof location, "(%d) %s", static_cast<int>(line), PathTail(file != nullptr ? file : ""));
}

void SoftwareException::Show()
{
    Win32ShowExceptionReport(method, location, message);
}

void ThrowSoftwareException(const char* const method, const char* const message, const char* const file, const i32 line)
{
    IException* const exception = SoftwareException::Create(method, message, file, line);
    // Only the pointer is copied by the throw; the object stays on the heap until the catcher
    // releases it.
    throw exception;
}
