#pragma once

#include "platform/RefObject.h"
#include "platform/Types.h"

// The one exception type: thrown as a pointer; the catcher shows it, then releases it.
class IException : public RefObject {
public:
    virtual void Set(const char* method, const char* message, const char* file, i32 line) = 0;
    // Shows the modal report and returns once it is closed.
    virtual void Show() = 0;
};

class SoftwareException final : public IException {
public:
    // Method and message are kept as pointers: pass texts that outlive the exception.
    static SoftwareException* Create(const char* method, const char* message, const char* file, i32 line);

    void Set(const char* method, const char* message, const char* file, i32 line) override;
    void Show() override;

private:
    static constexpr int kLocationSize = 256;

    SoftwareException() = default;
    ~SoftwareException() override = default;

    const char* method = nullptr;
    const char* message = nullptr;
    char location[kLocationSize] = {};
};

// Throws a new SoftwareException as an IException pointer, located at the caller.
[[noreturn]] void ThrowSoftwareException(
    const char* method, const char* message, const char* file = __builtin_FILE(), i32 line = __builtin_LINE());
