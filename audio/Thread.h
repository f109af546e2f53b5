#pragma once

#include "platform/Types.h"

#include <atomic>
#include <thread>

// Base of every worker thread: Run polls the stop flag. The base never stops or joins the
// thread; each derived class stops it in its own destructor before its members go.
class Thread {
public:
    Thread() = default;
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;
    // A thread that was never joined is detached.
    virtual ~Thread();

    virtual void Run(u32 arg) = 0;

protected:
    // Starts Run(runArg) on a new thread; false when the system refuses one.
    bool StartThread();
    // Untimed wait for the thread's end; nothing when none was started.
    void JoinThread();
    bool HasThread() const { return handle.joinable(); }

    bool IsStopRequested() const { return stopRequested.load() != 0; }
    void RequestStop() { stopRequested.store(1); }

    u32 runArg = 0;
    std::atomic<u8> stopRequested{0};

private:
    static u32 ThreadProc(Thread* thread);

    std::thread handle;
};
