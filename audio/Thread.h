#pragma once

#include "platform/Types.h"

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

    // For tests that count frames (the plays): the workers started whose first result (a movie's
    // first frame, a movie player's first chunks, a stream's voice) is not in yet. It comes in real
    // time, late on a loaded machine.
    static i32 PendingFirstResultsForTesting();
    // For their reports: what those workers are, each by its kind and file ("movie <path>"), as
    // named when they were started.
    static std::vector<std::string> PendingFirstResultNamesForTesting();

protected:
    // Starts Run(runArg) on a new thread; false when the system refuses one. With
    // awaitsFirstResult the start is pending until FirstResultIn or the join.
    bool StartThread(bool awaitsFirstResult = false);
    // What the worker is, for the tests' reports of awaited starts: its kind and file. Taken by
    // the next StartThread.
    void NameWorker(std::string kindAndFile) { workerName = std::move(kindAndFile); }
    // Untimed wait for the thread's end; nothing when none was started.
    void JoinThread();
    // The first result of the started thread is in (or will never come).
    void FirstResultIn();
    bool HasThread() const { return handle.joinable(); }

    bool IsStopRequested() const { return stopRequested.load() != 0; }
    void RequestStop() { stopRequested.store(1); }

    u32 runArg = 0;
    std::atomic<u8> stopRequested{0};

private:
    std::atomic<bool> firstResultPending{false};
    std::string workerName;
    static u32 ThreadProc(Thread* thread);

    std::thread handle;
};
