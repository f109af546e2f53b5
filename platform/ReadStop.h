#pragma once

#include "platform/Types.h"

#include <functional>
#include <utility>

// Whether a long read is to stop (the program has been asked to close): a check asked now and then
// while the read goes on, whose yes stays. Without a check the read never stops.
class ReadStop {
public:
    // Entries read between two questions: a few milliseconds of work, however large they are.
    static constexpr u32 kEntriesPerQuestion = 1u << 16;

    ReadStop() = default;
    explicit ReadStop(std::function<bool()> check) : check(std::move(check)) {}

    // Asks the check now.
    bool Now()
    {
        if (!stopped && check) {
            stopped = check();
        }
        return stopped;
    }
    // Asks the check at every kEntriesPerQuestion-th entry.
    bool AfterEntry()
    {
        if (++entries < kEntriesPerQuestion) {
            return stopped;
        }
        entries = 0;
        return Now();
    }
    bool Stopped() const { return stopped; }

private:
    std::function<bool()> check;
    u32 entries = 0;
    bool stopped = false;
};
