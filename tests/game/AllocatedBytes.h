#pragma once

// The bytes the calling thread has asked of the global new: what a step may hold at most, counted
// without measuring the process. The global new of this test program counts them.

#include <cstdint>

std::uint64_t AllocatedBytesOfThisThread();

// The bytes asked of new on this thread since the count began.
class AllocationCount {
public:
    AllocationCount() : start(AllocatedBytesOfThisThread()) {}
    std::uint64_t Bytes() const { return AllocatedBytesOfThisThread() - start; }

private:
    std::uint64_t start;
};
