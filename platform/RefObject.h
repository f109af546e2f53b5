#pragma once

#include "platform/Types.h"

// Reference-counted base of shared engine objects: released, never deleted directly.
class RefObject {
public:
    RefObject() = default;
    RefObject(const RefObject&) = delete;
    RefObject& operator=(const RefObject&) = delete;

    // Decrements the count; at 0 or below deletes the object and returns 0.
    i32 Release()
    {
        --refCount;
        if (refCount <= 0) {
            delete this;
            return 0;
        }
        return refCount;
    }

    i32 RefCount() const { return refCount; }

protected:
    virtual ~RefObject() = default;

private:
    i32 refCount = 1;
};
