#pragma once

// The read calls the calling thread has made so far and the bytes they moved, as Linux counts
// them per thread: what a step costs in system calls, without timing it.

#include <fstream>
#include <string>

struct ThreadReads {
    long long calls = 0;
    long long bytes = 0;
};

inline ThreadReads ReadsOfThisThread()
{
    ThreadReads reads;
    std::ifstream io("/proc/thread-self/io");
    std::string key;
    long long value = 0;
    while (io >> key >> value) {
        if (key == "syscr:") {
            reads.calls = value;
        } else if (key == "rchar:") {
            reads.bytes = value;
        }
    }
    return reads;
}
