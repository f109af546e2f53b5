/*
 * Overrides one environment variable for a scope: the constructor saves the old value before
 * setting the new one, and the destructor restores it through the same Set.
 */
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

// An environment variable set (or removed, for no value) for the life of the object, then put back.
class ScopedVariable {
public:
    ScopedVariable(const char* const variableName, const std::optional<std::string>& value) : name(variableName)
    {
        // Copied into a string because a later setenv may invalidate getenv's pointer.
        if (const char* const old = std::getenv(name)) {
            previous = old;
        }
        Set(value);
    }
    ScopedVariable(const char* const variableName, const char* const value)
        : ScopedVariable(variableName, value != nullptr ? std::optional<std::string>(value) : std::nullopt)
    {
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;
    ~ScopedVariable() { Set(previous); }

private:
    void Set(const std::optional<std::string>& value) const
    {
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }

    // Only the pointer is kept, so the text must outlive the object.
    const char* name;
    std::optional<std::string> previous;
};
